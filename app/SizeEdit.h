#pragma once
// The result page's size edits: a length limit on what the user types, never on the texts
// the program sets. Over the limit, typing that lengthens the text is refused, typing that
// shortens it is not.

#include <QLineEdit>
#include <QValidator>

namespace varnelo {

class TTypingLimit : public QValidator {
    Q_OBJECT
public:
    TTypingLimit(int limit, QLineEdit* edit);
    State validate(QString& input, int& position) const override;

private:
    int limit_;
    qsizetype lastLength_ = 0;  // of the text the edit held before the change
};

class TSizeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSizeEdit(int typingLimit);
    // Sets the text whole, whatever its length. Hides QLineEdit::setText, which the limit
    // would otherwise leave marked invalid, so that the next keystroke went unchecked.
    void setText(const QString& text);
    // The whole number in the text as the pipeline takes it: a negative number stays
    // negative, a text that is no number counts 0.
    int Integer() const;

private:
    TTypingLimit* limit_;
};

}  // namespace varnelo

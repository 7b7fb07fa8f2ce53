#include "app/SizeEdit.h"

#include "app/SizeConversion.h"

namespace varnelo {

TTypingLimit::TTypingLimit(int limit, QLineEdit* edit) : QValidator(edit), limit_(limit), lastLength_(edit->text().size()) {
    // The edit asks before it takes a change, so the length before it is remembered here.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { lastLength_ = text.size(); });
}

QValidator::State TTypingLimit::validate(QString& input, int& /*position*/) const {
    return input.size() <= limit_ || input.size() < lastLength_ ? Acceptable : Invalid;
}

TSizeEdit::TSizeEdit(int typingLimit) : limit_(new TTypingLimit(typingLimit, this)) { setValidator(limit_); }

void TSizeEdit::setText(const QString& text) {
    setValidator(nullptr);
    QLineEdit::setText(text);
    setValidator(limit_);
}

int TSizeEdit::Integer() const { return ParseInteger(text()).value_or(0); }

}  // namespace varnelo

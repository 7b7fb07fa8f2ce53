#pragma once
// The modal message dialog of the application's warnings, questions and messages,
// titled and labelled in German or English by Language.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class QPushButton;

namespace varnelo {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// In the order the buttons stand from left to right.
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp };

class TMsgDlgButtons {
public:
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn button : buttons) bits_ |= Bit(button);
    }
    bool Contains(TMsgDlgBtn button) const { return (bits_ & Bit(button)) != 0; }

private:
    static std::uint16_t Bit(TMsgDlgBtn button) { return static_cast<std::uint16_t>(1u << static_cast<int>(button)); }
    std::uint16_t bits_ = 0;
};

enum class TModalResult { mrNone, mrOK, mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo, mrAll };

// The window title of a dialog kind in the current Language (the custom kind: the
// application's display name).
QString MessageDialogTitle(TMsgDlgType kind);
// A button's caption in the current Language, with "&" before the access key.
QString MessageButtonCaption(TMsgDlgBtn button);

// The message form: the label "Message", the icon "Image" (not for the custom kind)
// and one push button per requested button, named "Yes", "No", "OK", "Cancel",
// "Abort", "Retry", "Ignore", "All" and "Help". A button ends the dialog with its
// result; Help opens the help instead. Escape presses the cancel button (Cancel,
// else No, else OK); closing the window answers Cancel.
class TMessageForm : public QDialog {
    Q_OBJECT
public:
    TMessageForm(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons);

    int HelpContext = 0;
    QPushButton* DefaultButton() const { return defaultButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    TModalResult Result() const { return static_cast<TModalResult>(result()); }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* defaultButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// The window a box opened now belongs to: the active modal dialog, else the active
// window; nullptr when the application has none.
QWidget* ActiveWindowOfBoxes();
// Makes the top-level widget box transient for that window, so that the window manager
// keeps it above the window and with it, without the window owning it.
void MakeTransientForActiveWindow(QWidget& box);

// The message text as the label shows it: "&&" becomes "&", a lone "&" is dropped,
// and every carriage return (with or without a line feed) breaks the line.
QString MessageLabelText(const QString& text);

// The form, laid out and centred on the screen but not shown; transient for the window
// active at the time (centred on that window's screen).
std::unique_ptr<TMessageForm> BuildMessageDialog(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons);
// Shows the form modally and gives the result of the button pressed.
TModalResult MessageDlg(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext = 0);
// A message of the custom kind with the OK button alone.
void ShowMessage(const QString& text);

// Opens the application's help at a help context; the Help button calls it when set.
inline std::function<void(int helpContext)> MessageDialogHelp;

}  // namespace varnelo

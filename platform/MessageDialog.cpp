/*
 * Builds and runs modal message boxes whose buttons, icon and title follow from the kind and the
 * button set. MessageDlg creates the form, sets its help context and runs it; the constructor
 * measures text and captions first, then sizes the window and places everything by hand. Each
 * button but Help ends the dialog with its own result, which comes back through exec. One table
 * supplies order, object names, captions and results for the buttons.
 */
#include "platform/MessageDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/ErrorBox.h"
#include "platform/Language.h"

namespace varnelo {

namespace {

struct TButtonInfo {
    TMsgDlgBtn button;
    const char* name;
    TText caption;
    TModalResult result;
};

// InfoOf indexes by the enum's value, so the rows must stand in that order; the constructor also
// walks the table, which makes it the left-to-right order of the buttons. The result of Help is
// never used, as its button does not close the box.
constexpr TButtonInfo ButtonTable[] = {
    {TMsgDlgBtn::mbYes, "Yes", {.de = "&Ja", .en = "&Yes"}, TModalResult::mrYes},
    {TMsgDlgBtn::mbNo, "No", {.de = "&Nein", .en = "&No"}, TModalResult::mrNo},
    {TMsgDlgBtn::mbOK, "OK", {.de = "OK", .en = "OK"}, TModalResult::mrOK},
    {TMsgDlgBtn::mbCancel, "Cancel", {.de = "Abbruch", .en = "Cancel"}, TModalResult::mrCancel},
    {TMsgDlgBtn::mbAbort, "Abort", {.de = "Abbruch", .en = "Abort"}, TModalResult::mrAbort},
    {TMsgDlgBtn::mbRetry, "Retry", {.de = "&Wiederholen", .en = "&Retry"}, TModalResult::mrRetry},
    {TMsgDlgBtn::mbIgnore, "Ignore", {.de = "&Ignorieren", .en = "&Ignore"}, TModalResult::mrIgnore},
    {TMsgDlgBtn::mbAll, "All", {.de = "&Alle", .en = "&All"}, TModalResult::mrAll},
    {TMsgDlgBtn::mbHelp, "Help", {.de = "&Hilfe", .en = "&Help"}, TModalResult::mrNone},
};

const TButtonInfo& InfoOf(TMsgDlgBtn button) { return ButtonTable[static_cast<int>(button)]; }

// a × b / c, rounded to the nearest.
int MulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }

QStyle::StandardPixmap IconOf(TMsgDlgType kind) {
    switch (kind) {
        case TMsgDlgType::mtWarning: return QStyle::SP_MessageBoxWarning;
        case TMsgDlgType::mtError: return QStyle::SP_MessageBoxCritical;
        case TMsgDlgType::mtInformation: return QStyle::SP_MessageBoxInformation;
        // Confirmation and custom kinds land here, but a custom box shows no icon at all.
        default: return QStyle::SP_MessageBoxQuestion;
    }
}

}  // namespace

QWidget* ActiveWindowOfBoxes() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

void MakeTransientForActiveWindow(QWidget& box) {
    const QWidget* owner = ActiveWindowOfBoxes();
    // A box that is itself the active window cannot be its own parent, and an owner without a
    // native window has nothing to link to.
    if (owner == nullptr || owner == &box || owner->windowHandle() == nullptr) return;
    box.winId();  // makes the box's window, which carries the link
    box.windowHandle()->setTransientParent(owner->windowHandle());
}

QString MessageDialogTitle(TMsgDlgType kind) {
    switch (kind) {
        case TMsgDlgType::mtWarning: return UiText({.de = "Warnung", .en = "Warning"});
        case TMsgDlgType::mtError: return UiText({.de = "Fehler", .en = "Error"});
        case TMsgDlgType::mtInformation: return "Information";
        case TMsgDlgType::mtConfirmation: return UiText({.de = "Bestätigung", .en = "Confirmation"});
        case TMsgDlgType::mtCustom: break;
    }
    return QGuiApplication::applicationDisplayName();
}

QString MessageButtonCaption(TMsgDlgBtn button) { return UiText(InfoOf(button).caption); }

// Drops access-key marks and unifies line ends: "Save && &quit" becomes "Save & quit", and CR LF
// or a lone CR becomes one LF. A single & at the end vanishes.
QString MessageLabelText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                shown += '&';
                ++i;
            }
        } else if (c == '\r') {
            shown += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            shown += c;
        }
    }
    return shown;
}

// Amounts in dialog units: horizontally quarters of the average character width,
// vertically eighths of the line height.
TMessageForm::TMessageForm(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons) : QDialog(nullptr) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(MessageDialogTitle(kind));

    const QFontMetrics metrics(font());
    const int averageWidth = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    const int lineHeight = metrics.height();
    // With an average width of 7 and a line height of 16, the margins come to 14 and 16, the
    // spacings to 18 and 20, the button gap to 7 and the least button size to 88 by 28.
    const int horzMargin = MulDiv(8, averageWidth, 4);
    const int vertMargin = MulDiv(8, lineHeight, 8);
    const int horzSpacing = MulDiv(10, averageWidth, 4);
    const int vertSpacing = MulDiv(10, lineHeight, 8);
    const int buttonSpacing = MulDiv(4, averageWidth, 4);
    int buttonWidth = MulDiv(50, averageWidth, 4);
    int buttonHeight = MulDiv(14, lineHeight, 8);

    const QWidget* owner = ActiveWindowOfBoxes();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    auto* message = new QLabel(MessageLabelText(text), this);
    message->setObjectName("Message");
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    // Text wraps at half the screen's width, measured on the label's converted text and not on the
    // raw argument.
    const QRect textRect = metrics.boundingRect(QRect(0, 0, screenArea.width() / 2, 0), Qt::TextWordWrap | Qt::AlignLeft, message->text());
    const int textWidth = textRect.width();
    // The label may break lines differently from the font metrics, so the larger height is taken.
    const int textHeight = std::max(textRect.height(), message->heightForWidth(textWidth));

    const bool withIcon = kind != TMsgDlgType::mtCustom;
    const int iconSize = 32;
    const int iconTextWidth = textWidth + (withIcon ? iconSize + horzSpacing : 0);
    const int iconTextHeight = withIcon ? std::max(iconSize, textHeight) : textHeight;

    // The buttons share the widest and tallest size found, so they are placed in a second pass,
    // once the whole row is known.
    std::vector<QPushButton*> row;
    for (const TButtonInfo& info : ButtonTable) {
        if (!buttons.Contains(info.button)) continue;
        auto* button = new QPushButton(MessageButtonCaption(info.button), this);
        button->setObjectName(info.name);
        // Captions are never cut, whatever the font.
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
        buttonHeight = std::max(buttonHeight, button->sizeHint().height());
        if (info.button == TMsgDlgBtn::mbHelp) {
            // HelpContext is read at the click, since MessageDlg sets it after construction;
            // without a handler the click does nothing.
            connect(button, &QPushButton::clicked, this, Guard([this] {
                if (MessageDialogHelp) MessageDialogHelp(HelpContext);
            }));
        } else {
            const TModalResult result = info.result;
            connect(button, &QPushButton::clicked, this, [this, result] { done(static_cast<int>(result)); });
        }
        row.push_back(button);
    }
    auto find = [this](const char* name) { return findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly); };
    // Looked up by object name, as captions change with the language. Abort, Retry and Ignore give
    // Retry as default and no cancel button; Yes and No give Yes as default and No for cancelling.
    defaultButton_ = find("OK") ? find("OK") : find("Yes") ? find("Yes") : find("Retry");
    cancelButton_ = find("Cancel") ? find("Cancel") : find("No") ? find("No") : find("OK");

    const int count = static_cast<int>(row.size());
    const int rowWidth = count * buttonWidth + std::max(0, count - 1) * buttonSpacing;
    const int clientWidth = std::max(iconTextWidth, rowWidth) + 2 * horzMargin;
    // In the example sizes above, with an icon and short text, the height is 32 + 28 + 20 + 2 × 16
    // = 112; the buttons start at 68 and end at 96, which leaves the bottom margin of 16.
    const int clientHeight = iconTextHeight + buttonHeight + vertSpacing + 2 * vertMargin;
    setFixedSize(clientWidth, clientHeight);
    move(screenArea.center() - QPoint(clientWidth / 2, clientHeight / 2));

    int textLeft = horzMargin;
    if (withIcon) {
        auto* image = new QLabel(this);
        image->setObjectName("Image");
        image->setPixmap(style()->standardIcon(IconOf(kind), nullptr, this).pixmap(iconSize, iconSize));
        image->setGeometry(horzMargin, vertMargin, iconSize, iconSize);
        textLeft += iconSize + horzSpacing;
    }
    message->setGeometry(textLeft, vertMargin, textWidth, textHeight);

    int x = (clientWidth - rowWidth) / 2;
    const int y = iconTextHeight + vertMargin + vertSpacing;
    for (QPushButton* button : row) {
        button->setGeometry(x, y, buttonWidth, buttonHeight);
        x += buttonWidth + buttonSpacing;
    }
    if (defaultButton_) {
        defaultButton_->setDefault(true);
        defaultButton_->setFocus();
    }
    MakeTransientForActiveWindow(*this);
}

// Closing the window comes through here and yields mrCancel even when no Cancel button is offered,
// not QDialog's own 0.
void TMessageForm::reject() { done(static_cast<int>(TModalResult::mrCancel)); }

void TMessageForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape acts as a click on Cancel, else No, else OK; with none of them it is swallowed,
        // so QDialog's own Escape handling does not close the box.
        if (cancelButton_) cancelButton_->click();
        event->accept();
        return;
    }
    // A button's access key needs no Alt while a button has the focus: the keys reach the
    // dialog only when the focused button leaves them.
    if ((event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier) {
        for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            const QKeySequence keys = QKeySequence::mnemonic(button->text());
            // The mnemonic of "&Ja" is Alt+J; comparing only its key lets a plain J match.
            // Captions without a mark, such as OK, give an empty sequence.
            if (!keys.isEmpty() && keys[0].key() == event->key()) {
                button->click();
                event->accept();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

std::unique_ptr<TMessageForm> BuildMessageDialog(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons) {
    return std::make_unique<TMessageForm>(text, kind, buttons);
}

TModalResult MessageDlg(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext) {
    const std::unique_ptr<TMessageForm> form = BuildMessageDialog(text, kind, buttons);
    form->HelpContext = helpContext;
    return static_cast<TModalResult>(form->exec());
}

void ShowMessage(const QString& text) { MessageDlg(text, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK}); }

}  // namespace varnelo

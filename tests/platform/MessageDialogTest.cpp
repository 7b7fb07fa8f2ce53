/*
 * Checks the message dialogs, the warning boxes built on them or on QMessageBox, and the language
 * that their texts follow. Layout and captions are read from forms that BuildMessageDialog returns
 * without running them. Calls that block until the user answers are tested from inside their own
 * event loop: WhenShown queues the answer first, then the call opens the dialog and the answer
 * closes it. The object held from LanguageFor sets the language for the scope around it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/WarningBox.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"
#include "tests/LanguageFor.h"

namespace varnelo {
namespace {

// Runs answer on the modal dialog as soon as it is shown.
void WhenShown(std::function<void(QWidget&)> answer) {
    // The timer fires only once an event loop runs, which is normally the loop of the dialog
    // opened next. If no modal widget is active yet, a new timer is queued, so the waiting does
    // not nest calls. The function is captured by copy because the caller's argument is gone by
    // then.
    QTimer::singleShot(0, [answer] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            answer(*dialog);
        else
            WhenShown(answer);
    });
}

// Finds the button by object name, not by caption, so the same call works in either language. A
// missing button ends only this function; the caller goes on.
void Press(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

std::vector<std::string> CaptionsLeftToRight(const QWidget& form) {
    auto buttons = form.findChildren<QPushButton*>();
    // findChildren returns the buttons in the order of the object tree, which says nothing about
    // their places, so they are sorted by position. x() is relative to the parent, so the
    // comparison needs buttons that share one.
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    std::vector<std::string> captions;
    for (auto* button : buttons) captions.push_back(button->text().toStdString());
    return captions;
}

struct FormCase {
    const char* name;
    int language;
    TMsgDlgType kind;
    // A set: the order in which a case lists its buttons does not matter. Cancel before OK still
    // gives the captions OK, Cancel.
    TMsgDlgButtons buttons;
    const char* title;
    std::vector<std::string> captions;
    const char* defaultButton;  // object names, or "" for none
    const char* cancelButton;
};

class MessageFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(MessageFormTest, TitleButtonsAndTheirRolesFollowTheLanguage) {
    const FormCase& c = GetParam();
    const auto language = LanguageFor(c.language);
    // Covers both conversions of the text at once: the doubled ampersand stands for one literal &,
    // and the two kinds of line break become the same one.
    const auto form = BuildMessageDialog("Text &&\rmore\r\nlast", c.kind, c.buttons);
    EXPECT_EQ(form->windowTitle().toStdString(), c.title);
    EXPECT_EQ(CaptionsLeftToRight(*form), c.captions);
    // A form may lack a default or cancel button; the null pointer is then compared as an empty
    // name.
    EXPECT_EQ(form->DefaultButton() ? form->DefaultButton()->objectName().toStdString() : "", c.defaultButton);
    EXPECT_EQ(form->CancelButton() ? form->CancelButton()->objectName().toStdString() : "", c.cancelButton);
    auto* message = form->findChild<QLabel*>("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text().toStdString(), "Text &\nmore\nlast");  // CR and CR LF: one line break each
    EXPECT_EQ(form->findChild<QLabel*>("Image") != nullptr, c.kind != TMsgDlgType::mtCustom);
    // The icon of the kind: warning, error, information or question.
    if (const auto* image = form->findChild<QLabel*>("Image")) {
        const QStyle::StandardPixmap icon = c.kind == TMsgDlgType::mtWarning       ? QStyle::SP_MessageBoxWarning
                                            : c.kind == TMsgDlgType::mtError       ? QStyle::SP_MessageBoxCritical
                                            : c.kind == TMsgDlgType::mtInformation ? QStyle::SP_MessageBoxInformation
                                                                                   : QStyle::SP_MessageBoxQuestion;
        // The expected icon comes from the form's own style at 32 by 32, so both images have the
        // same source and size and can be compared by their pixels.
        EXPECT_EQ(image->pixmap().toImage(), form->style()->standardIcon(icon, nullptr, form.get()).pixmap(32, 32).toImage());
    }
}

using B = TMsgDlgBtn;
using K = TMsgDlgType;

// Only 7 selects German here; 0 and even 1031 give English. The cases also pin which button takes
// a role. OK is the default before Yes, as in OKBeforeYes, where Yes still stands first in the
// row. No is the cancel button when there is no Cancel, and OK when there is neither. Abort, Retry
// and Ignore leave that role empty. The last argument names each test after its case, so the names
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    MessageDialog, MessageFormTest,
    testing::Values(FormCase{"GermanConfirmation", 7, K::mtConfirmation, {B::mbYes, B::mbNo}, "Bestätigung", {"&Ja", "&Nein"}, "Yes", "No"},
                    FormCase{"EnglishConfirmation", 9, K::mtConfirmation, {B::mbYes, B::mbNo}, "Confirmation", {"&Yes", "&No"}, "Yes", "No"},
                    FormCase{"GermanWarning", 7, K::mtWarning, {B::mbOK, B::mbCancel}, "Warnung", {"OK", "Abbruch"}, "OK", "Cancel"},
                    FormCase{"FullLanguageIdIsEnglish", 1031, K::mtWarning, {B::mbCancel, B::mbOK}, "Warning", {"OK", "Cancel"}, "OK", "Cancel"},
                    FormCase{"ZeroIsEnglish", 0, K::mtError, {B::mbAbort, B::mbRetry, B::mbIgnore}, "Error", {"Abort", "&Retry", "&Ignore"}, "Retry", ""},
                    FormCase{"GermanRest", 7, K::mtInformation, {B::mbHelp, B::mbAll, B::mbIgnore, B::mbRetry, B::mbAbort}, "Information",
                             {"Abbruch", "&Wiederholen", "&Ignorieren", "&Alle", "&Hilfe"}, "Retry", ""},
                    FormCase{"OKBeforeYes", 9, K::mtConfirmation, {B::mbNo, B::mbOK, B::mbYes}, "Confirmation", {"&Yes", "&No", "OK"}, "OK", "No"},
                    FormCase{"GermanError", 7, K::mtError, {B::mbOK}, "Fehler", {"OK"}, "OK", "OK"},
                    FormCase{"CustomTakesTheApplicationTitle", 7, K::mtCustom, {B::mbOK}, "Varnelo", {"OK"}, "OK", "OK"}),
    [](const testing::TestParamInfo<FormCase>& info) { return info.param.name; });

TEST(MessageDialog, ButtonsStandInOneCentredRowBelowTheText) {
    // The text is wider than the two buttons, so it sets the width of the form and leaves room on
    // both sides in which the row could be off centre.
    const auto form = BuildMessageDialog("A line of text that is long enough to be wider than two buttons side by side.", K::mtWarning,
                                         {B::mbYes, B::mbNo});
    auto* yes = form->findChild<QPushButton*>("Yes");
    auto* no = form->findChild<QPushButton*>("No");
    auto* message = form->findChild<QLabel*>("Message");
    EXPECT_EQ(yes->y(), no->y());
    EXPECT_GT(yes->y(), message->geometry().bottom());
    EXPECT_LT(yes->geometry().right(), no->x());
    // Compares the left and right gaps. right() is the last column inside a button, hence the - 1:
    // in a form 300 wide, a button ending at column 229 leaves 300 - 1 - 229 = 70, to match a left
    // button at x = 70. An odd remainder may put them one pixel apart.
    EXPECT_NEAR(yes->x(), form->width() - 1 - no->geometry().right(), 1);
    EXPECT_GT(message->x(), form->findChild<QLabel*>("Image")->geometry().right());
}

// Sizes are in dialog units of the font: quarters of its average letter width across. A
// button is never narrower than its caption needs, however small the font.
TEST(MessageDialog, TheBoxIsMeasuredInDialogUnitsAndNeverCutsACaption) {
    const auto plain = BuildMessageDialog("x", K::mtCustom, {B::mbOK});
    // The mean width of the 52 letters. Four units make one such width, so a margin of 8 units is
    // twice the average: 14 pixels for an average of 7. The form is of kind mtCustom, which has no
    // icon, so the message starts right at the margin.
    const int average = QFontMetrics(plain->font()).horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    EXPECT_NEAR(plain->findChild<QLabel*>("Message")->x(), 2 * average, 1);  // a margin of 8

    const QFont before = QApplication::font();
    QFont tiny = before;
    tiny.setPixelSize(4);
    // This changes the font of the whole application, so the old one is put back as soon as the
    // form is built; later tests would otherwise measure with the tiny one.
    QApplication::setFont(tiny);
    const auto small = BuildMessageDialog("x", K::mtError, {B::mbAbort, B::mbRetry, B::mbIgnore});
    QApplication::setFont(before);
    for (const QPushButton* button : small->findChildren<QPushButton*>())
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
}

struct AnswerCase {
    const char* name;
    std::function<void(QWidget&)> answer;
    TModalResult expected;
};

class MessageAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(MessageAnswerTest, GivesTheResultOfTheAnswer) {
    // Must come before MessageDlg, which does not return until the dialog is answered.
    WhenShown(GetParam().answer);
    EXPECT_EQ(MessageDlg("Question?", K::mtConfirmation, {B::mbYes, B::mbNo, B::mbCancel}), GetParam().expected);
}

// Sends the key to the dialog itself rather than to the focused button, so the dialog's own
// handling of Escape and Return is tested. sendEvent delivers at once and takes no ownership, so
// the event can live on the stack.
void PressKey(QWidget& dialog, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
}

// With Yes, No and Cancel present, Escape goes to Cancel and not to No, and closing the window
// gives the same result.
INSTANTIATE_TEST_SUITE_P(
    MessageDialog, MessageAnswerTest,
    testing::Values(AnswerCase{"Yes", [](QWidget& d) { Press(d, "Yes"); }, TModalResult::mrYes},
                    AnswerCase{"No", [](QWidget& d) { Press(d, "No"); }, TModalResult::mrNo},
                    AnswerCase{"EscapePressesCancel", [](QWidget& d) { PressKey(d, Qt::Key_Escape); }, TModalResult::mrCancel},
                    AnswerCase{"ReturnPressesTheDefault", [](QWidget& d) { PressKey(d, Qt::Key_Return); }, TModalResult::mrYes},
                    AnswerCase{"ClosingTheWindowIsCancel", [](QWidget& d) { d.close(); }, TModalResult::mrCancel}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

// OK is the only button, so it also plays the cancel role and Escape gives mrOK, not mrCancel.
TEST(MessageDialog, EscapeWithoutCancelOrNoPressesOK) {
    WhenShown([](QWidget& d) { PressKey(d, Qt::Key_Escape); });
    EXPECT_EQ(MessageDlg("Note", K::mtWarning, {B::mbOK}), TModalResult::mrOK);
}

TEST(MessageDialog, AButtonsAccessKeyNeedsNoAltWhileAButtonHasTheFocus) {
    struct Case {
        int language;
        int key;
        TModalResult expected;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;  // Shift gives the capital letter, the same key
    };
    // The keys follow the captions of each language: Yes has Y in English but J in German, from
    // "&Ja", while N means No in both.
    for (const Case& c : {Case{LangEnglish, Qt::Key_N, TModalResult::mrNo}, Case{LangEnglish, Qt::Key_Y, TModalResult::mrYes},
                          Case{LangGerman, Qt::Key_J, TModalResult::mrYes}, Case{LangGerman, Qt::Key_N, TModalResult::mrNo},
                          Case{LangGerman, Qt::Key_J, TModalResult::mrYes, Qt::ShiftModifier}}) {
        const auto language = LanguageFor(c.language);
        WhenShown([&c](QWidget& d) {
            // A letter that is no access key does nothing; then the key goes to the focused button.
            QWidget* focused = d.focusWidget();
            ASSERT_TRUE(qobject_cast<QPushButton*>(focused) != nullptr);
            QKeyEvent other(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
            // A key event that the button ignores is passed on to its parents, which is how the
            // letter can reach the dialog.
            QApplication::sendEvent(focused, &other);
            EXPECT_TRUE(d.isVisible());
            const QString letter = QKeySequence(c.key).toString();
            // The event carries the text a keyboard would give: for Key_J that is "j", or "J" with
            // Shift.
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.modifiers ? letter : letter.toLower());
            QApplication::sendEvent(focused, &press);
            // If the key had no effect, this ends the modal loop, so MessageDlg returns instead of
            // waiting on.
            if (d.isVisible()) d.close();
        });
        EXPECT_EQ(MessageDlg("Question?", K::mtConfirmation, {B::mbYes, B::mbNo}), c.expected) << c.language << " " << c.key;
    }
}

TEST(MessageDialog, HelpOpensTheHelpContextAndKeepsTheDialogOpen) {
    int opened = 0;
    // The handler is global and refers to a local variable, so it has to be cleared before this
    // test ends.
    MessageDialogHelp = [&](int context) { opened = context; };
    WhenShown([](QWidget& d) {
        Press(d, "Help");
        EXPECT_TRUE(d.isVisible());
        // Help does not close the dialog, so a second button is needed to end the call; the result
        // is that of OK.
        Press(d, "OK");
    });
    EXPECT_EQ(MessageDlg("Help?", K::mtInformation, {B::mbOK, B::mbHelp}, 42), TModalResult::mrOK);
    EXPECT_EQ(opened, 42);
    MessageDialogHelp = nullptr;
}

TEST(WarningBox, SaveWarningIsAGermanWarningDialogWhenLanguageIsGerman) {
    const auto german = LanguageFor(7);
    std::string title, cancel;
    WhenShown([&](QWidget& d) {
        // The texts are copied while the dialog is open, because they are compared only after the
        // call has returned.
        title = d.windowTitle().toStdString();
        cancel = d.findChild<QPushButton*>("Cancel")->text().toStdString();
        Press(d, "Cancel");
    });
    EXPECT_FALSE(WarningMessageDlg("Farbtiefe?", TWarningButtons::OKCancel));
    EXPECT_EQ(title, "Warnung");
    EXPECT_EQ(cancel, "Abbruch");
    // Each WhenShown answers one dialog, so the second call needs its own.
    WhenShown([](QWidget& d) { Press(d, "OK"); });
    EXPECT_TRUE(WarningMessageDlg("Farbtiefe?", TWarningButtons::OK));
}

TEST(WarningBox, LibraryWarningKeepsItsEnglishTitleAndTheExclamationIcon) {
    const auto german = LanguageFor(7);
    std::string title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenShown([&](QWidget& d) {
        // The cast holds only because WarningMessageBox shows a QMessageBox; the forms of
        // MessageDlg must not be treated this way.
        auto& box = static_cast<QMessageBox&>(d);
        title = box.windowTitle().toStdString();
        text = box.text().toStdString();
        icon = box.icon();
        Press(d, "Cancel");
    });
    EXPECT_FALSE(WarningMessageBox("PNG-Warning", "PNG: bad chunk", TWarningButtons::OKCancel));
    EXPECT_EQ(title, "PNG-Warning");
    EXPECT_EQ(text, "PNG: bad chunk");
    EXPECT_EQ(icon, QMessageBox::Warning);
    WhenShown([](QWidget& d) { Press(d, "OK"); });
    EXPECT_TRUE(WarningMessageBox("JPG-Warning", "JPG: odd marker", TWarningButtons::OK));
}

// Boxes belong to the window the user works in: the window manager keeps them above it,
// and the form still stands centred on the screen.
TEST(MessageDialog, BoxesAreTransientForTheActiveWindow) {
    QWidget window;
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    // The checks below compare with this window, so without an active window they would mean
    // nothing.
    ASSERT_EQ(QApplication::activeWindow(), &window);

    const auto form = BuildMessageDialog("Text", K::mtWarning, {B::mbOK});
    // The form must already have its native window, though it has not been shown, because the
    // transient parent is kept there.
    ASSERT_NE(form->windowHandle(), nullptr);
    EXPECT_EQ(form->windowHandle()->transientParent(), window.windowHandle());
    // The tie exists between the native windows only. The form has no QObject parent, so closing
    // or deleting the window does not delete it, and the returned pointer stays its owner.
    EXPECT_EQ(form->parent(), nullptr);
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_NEAR(form->frameGeometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(form->frameGeometry().center().y(), screen.center().y(), 2);

    const QWindow* libraryBoxOwner = nullptr;
    WhenShown([&](QWidget& d) {
        libraryBoxOwner = d.windowHandle()->transientParent();
        Press(d, "OK");
    });
    EXPECT_TRUE(WarningMessageBox("PNG-Warning", "PNG: bad chunk", TWarningButtons::OK));
    // Only the address is compared, after the box is gone; the window it belongs to is still alive
    // here.
    EXPECT_EQ(libraryBoxOwner, window.windowHandle());
}

// Qt's own dialogs and standard buttons speak German while Language is German, and turn
// back at once when it changes.
TEST(Language, QtTextsFollowTheLanguage) {
    // Builds a new button box on each call, so the caption comes from the translations in force at
    // that moment.
    const auto cancelText = [] { return QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(); };
    const auto fileDialogText = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    {
        const auto german = LanguageFor(7);
        ApplyQtTranslations();
        EXPECT_EQ(cancelText(), "Abbrechen");
        EXPECT_EQ(fileDialogText(), "Suchen in:");
    }
    // Leaving the block ends German; this call brings Qt's texts in line again, for the checks
    // below and for later tests.
    ApplyQtTranslations();
    EXPECT_EQ(cancelText(), "Cancel");
    EXPECT_EQ(fileDialogText(), "Look in:");
}

// The country plays no part: German as used in Austria gives 7. A language that is neither German
// nor English, such as French, falls back to 9, English.
TEST(Language, OnlyAGermanLocaleGivesGerman) {
    EXPECT_EQ(LanguageOfLocale(QLocale(QLocale::German, QLocale::Austria)), 7);
    EXPECT_EQ(LanguageOfLocale(QLocale(QLocale::French, QLocale::France)), 9);
    EXPECT_EQ(LanguageOfLocale(QLocale(QLocale::English, QLocale::UnitedStates)), 9);
}

}  // namespace
}  // namespace varnelo

/*
 * Checks the main window, its status bar and the about box by building them and reading their
 * public controls. Globals steer the window: Language and AppSettings are set first, and
 * ApplyLanguage or FormCreate then carries them into the controls. The fixture resets these
 * globals because they outlive any one form. Tests that depend on layout, focus or keys show the
 * form and let the event loop run before they look, while the modal about box is operated from a
 * timer queued before exec. The StatusBar and AboutForm tests have no fixture and set Language
 * themselves where they need it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/Settings.h"
#include "app/SizeEdit.h"
#include "app/StatusBar.h"
#include "app/VNAboutForm.h"
#include "app/VNMainForm.h"
#include "components/dialogs/PreviewFileDialog.h"
#include "components/viewer/PGImage.h"
#include "engine/core/Errors.h"
#include "engine/formats/LoadSave.h"
#include "platform/Language.h"

using namespace varnelo;

namespace {

class MainFormTest : public testing::Test {
protected:
    // Runs before the test body builds its form, so a test starts from default settings and
    // English. A test that wants other values has to change the globals before the call that reads
    // them, which is FormCreate or ApplyLanguage.
    void SetUp() override {
        SetDefaultSettings();
        Language = LangEnglish;
    }
    // PGGermanMessages is cleared too because ApplyLanguage sets it along with the captions. Left
    // true by a German case, it would carry over into whichever test runs next.
    void TearDown() override {
        Language = LangEnglish;
        PGGermanMessages = false;
    }
};

// Tries the four types that carry a caption in turn; qobject_cast gives null where the type
// doesn't match. Any other object, such as an edit or a panel, yields an empty string, so it never
// counts as changed in the language test and is passed over in the width test. Tab captions aren't
// reached this way and need tabText.
QString TextOf(QObject* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* menu = qobject_cast<QMenu*>(control)) return menu->title();
    if (auto* action = qobject_cast<QAction*>(control)) return action->text();
    return {};
}

TEST_F(MainFormTest, EveryControlCarriesItsName) {
    TVNMainForm form;
    const char* names[] = {
        "FormTopBorderPanel", "Bevel1", "PageControl", "FormBottomBorderPanel", "StatusBar", "SourceTabSheet",
        "SourcePGImage", "SourceButtonPanel", "SourceSizeLabel", "SourceColorLabel", "SourceOpenBitBtn",
        "SourceLoadFromClipboardBitBtn", "ResultTabSheet", "ResultPGImage", "ResultColorPanel",
        "ResultInnerColorPanel", "Result1BitRB", "ResultPalette1BitComboBox", "Result4BitRB",
        "ResultPalette4BitComboBox", "Result8BitRB", "ResultPalette8BitComboBox", "Result24BitRB",
        "ResultRGBWeightingCB", "ResultDitheringCB", "ResultWidthHeightPanel", "ResultWidthLabel",
        "ResultWidthPercentEdit", "ResultWidthPercentLabel", "ResultWidthPixelsEdit", "ResultWidthPixelsLabel",
        "ResultHeightLabel", "ResultHeightPercentEdit", "ResultHeightPercentLabel", "ResultHeightPixelsEdit",
        "ResultHeightPixelsLabel", "ResultKeepAspectRatioCB", "ResultButtonPanel", "PrecisionPanel",
        "ResultPrecisionLabel", "ResultStretchModePreciseRB", "ResultStretchModeFastRB", "SharpenPanel",
        "SharpenLabel", "SharpenTrackBar", "SharpenPercentLabel", "FramePanel", "BorderLabel", "NoBorderRB",
        "RectBorderRB", "OvalBorderRB", "InterferencePanel", "InterferenceLabel", "InterferenceCB",
        "ResultRightButtonPanel", "ResultSaveToFileAsBitBtn", "ResultSaveToClipboardBitBtn", "PGOpenDialog", "PalettePGOpenDialog", "PGSaveDialog",
        "ThreadStartTimer", "FileMainMenuItem", "FileOpenMainMenuItem", "FileSaveAsMainMenuItem",
        "PaletteOpenMainMenuItem", "FilePrintSourceMainMenuItem", "FilePrintResultMainMenuItem",
        "EndMainMenuItem", "EditMainMenuItem", "CopyMenuItem", "PasteMenuItem", "OptionsMainMenuItem",
        "HelpMainMenuItem", "HilfeInhaltMenuItem", "Info2"};
    for (const char* name : names) {
        // findChildren searches the whole object tree, so the nesting depth doesn't matter.
        // Exactly one match is wanted: 0 means the name is missing, 2 that it was given twice.
        const auto found = form.findChildren<QObject*>(name);
        EXPECT_EQ(found.size(), 1) << name;
    }
    // The page order is pinned because other code here addresses pages by number: tabText(1) has
    // to be the result page.
    EXPECT_EQ(form.PageControl->widget(0), form.SourceTabSheet);
    EXPECT_EQ(form.PageControl->widget(1), form.ResultTabSheet);
    // A QLabel hands the focus to its buddy when its access key is pressed, so a wrong buddy would
    // send the key to another control without any visible sign.
    EXPECT_EQ(form.ResultWidthLabel->buddy(), form.ResultWidthPercentEdit);
    EXPECT_EQ(form.ResultHeightLabel->buddy(), form.ResultHeightPercentEdit);
    EXPECT_EQ(form.ResultPrecisionLabel->buddy(), form.ResultStretchModePreciseRB);
    EXPECT_EQ(form.SharpenLabel->buddy(), form.SharpenTrackBar);
    EXPECT_EQ(form.BorderLabel->buddy(), form.NoBorderRB);
}

TEST_F(MainFormTest, TheBuiltStateBeforeAnySource) {
    TVNMainForm form;
    // Neither FormCreate nor ApplyLanguage has run, so this is the state that construction alone
    // leaves behind. The object name is streamed because the loop would otherwise not tell which
    // control failed.
    for (QWidget* control :
         std::initializer_list<QWidget*>{form.SourceLoadFromClipboardBitBtn, form.Result1BitRB, form.Result24BitRB,
                                         form.ResultPalette8BitComboBox, form.ResultWidthPercentEdit,
                                         form.ResultHeightPixelsEdit, form.ResultKeepAspectRatioCB,
                                         form.ResultStretchModeFastRB, form.SharpenTrackBar,
                                         form.ResultSaveToFileAsBitBtn, form.ResultSaveToClipboardBitBtn})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(form.SourceOpenBitBtn->isEnabled());
    EXPECT_TRUE(form.Result24BitRB->isChecked());
    EXPECT_TRUE(form.ResultKeepAspectRatioCB->isChecked());
    // Six characters for typing; the program sets longer texts whole.
    for (TSizeEdit* edit : {form.ResultWidthPercentEdit, form.ResultWidthPixelsEdit, form.ResultHeightPercentEdit,
                            form.ResultHeightPixelsEdit}) {
        // The edits are built disabled; they are enabled just for the typing and disabled again at
        // the end of the round.
        edit->setEnabled(true);
        // Five characters leave room for one: the 6 is taken and the 7 is refused. setText then
        // puts in eight, past the limit, and nothing is cut. At that length insert adds nothing,
        // but backspace still works and leaves seven. A percentage of 15 digits, as FormCreate
        // shows it, depends on a set text staying whole.
        edit->setText("12345");
        // Moves the cursor to the end without selecting; a selection would be replaced by the
        // insert instead of extended.
        edit->end(false);
        edit->insert("6");
        edit->insert("7");
        EXPECT_EQ(edit->text(), "123456");
        edit->setText("33333300");
        EXPECT_EQ(edit->text(), "33333300");
        edit->end(false);
        edit->insert("1");
        EXPECT_EQ(edit->text(), "33333300");
        edit->backspace();
        EXPECT_EQ(edit->text(), "3333330");
        edit->setEnabled(false);
    }
    EXPECT_EQ(form.ResultWidthPercentEdit->toolTip(),
              QString::fromUtf8("prozentuale Breite der Ergebnisbitmap auf die Quellbitmap bezogen"));
    EXPECT_EQ(form.SharpenTrackBar->minimum(), 0);
    EXPECT_EQ(form.SharpenTrackBar->maximum(), 100);
    EXPECT_EQ(form.SharpenTrackBar->tickInterval(), 10);
    EXPECT_EQ(form.SharpenTrackBar->tickPosition(), QSlider::TicksBelow);
    EXPECT_FALSE(form.ResultPalette1BitComboBox->isEditable());
    EXPECT_FALSE(form.ThreadStartTimer->isActive());
    EXPECT_EQ(form.windowTitle(), "Varnelo");
    EXPECT_EQ(form.size(), QSize(600, 475));
    // The save dialog asks before it overwrites; the open dialogs want a file that exists.
    using enum TOpenOption;
    const TOpenOptions open = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofShareAware;
    EXPECT_EQ(form.PGOpenDialog->GetOptions(), open);
    EXPECT_EQ(form.PalettePGOpenDialog->GetOptions(), open);
    // ofFileMustExist is left out, as a name to save under need not exist yet. ofPathMustExist
    // stays, so the folder still has to be there.
    EXPECT_EQ(form.PGSaveDialog->GetOptions(),
              ofOverwritePrompt | ofHideReadOnly | ofExtensionDifferent | ofPathMustExist | ofShareAware);

    // The menu bar: three menus and the options command between them.
    const QList<QAction*> bar = form.menuBar()->actions();
    // An ASSERT and not an EXPECT, because the lines below index bar up to 3 and would read past
    // the end of a shorter list.
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[0]->menu(), form.FileMainMenuItem);
    EXPECT_EQ(bar[1]->menu(), form.EditMainMenuItem);
    EXPECT_EQ(bar[2], form.OptionsMainMenuItem);
    EXPECT_EQ(bar[2]->menu(), nullptr);
    EXPECT_EQ(bar[3]->menu(), form.HelpMainMenuItem);
    QStringList file;
    // Separators become "-", so one string comparison checks the commands, their order and their
    // grouping together.
    for (QAction* item : form.FileMainMenuItem->actions()) file << (item->isSeparator() ? "-" : item->objectName());
    EXPECT_EQ(file.join(' '), "FileOpenMainMenuItem FileSaveAsMainMenuItem - PaletteOpenMainMenuItem - "
                              "FilePrintSourceMainMenuItem FilePrintResultMainMenuItem - EndMainMenuItem");
    QStringList help;
    for (QAction* item : form.HelpMainMenuItem->actions()) help << (item->isSeparator() ? "-" : item->objectName());
    EXPECT_EQ(help.join(' '), "HilfeInhaltMenuItem - Info2");
}

TEST_F(MainFormTest, ApplyLanguageWritesEveryCaptionAndTheEnginesLanguage) {
    TVNMainForm form;
    // One row for each tried value of Language, with the captions and the engine flag it must lead
    // to. 7 gives German; 0 and 1031 are expected in English just like 9. In English the width
    // label has the plural and the height label the singular, which would show the two swapped.
    struct TCase {
        int language;
        const char* widthPixels;
        const char* heightPixels;
        const char* end;
        const char* resultTab;
        bool german;
    };
    // The German row has to stay last, since the captions collected after the loop are taken as
    // the German ones. One form goes through all the rows, so ApplyLanguage must overwrite
    // captions that are already set.
    for (const TCase& c : {TCase{9, "pixels", "pixel", "E&xit", "Result", false},
                           TCase{0, "pixels", "pixel", "E&xit", "Result", false},
                           TCase{1031, "pixels", "pixel", "E&xit", "Result", false},
                           TCase{7, "Pixel", "Pixel", "&Beenden", "Ergebnis", true}}) {
        Language = c.language;
        form.ApplyLanguage();
        EXPECT_EQ(form.ResultWidthPixelsLabel->text(), c.widthPixels) << c.language;
        EXPECT_EQ(form.ResultHeightPixelsLabel->text(), c.heightPixels) << c.language;
        EXPECT_EQ(form.EndMainMenuItem->text(), c.end) << c.language;
        EXPECT_EQ(form.PageControl->tabText(1), c.resultTab) << c.language;
        EXPECT_EQ(PGGermanMessages, c.german) << c.language;
        // The same in both languages.
        EXPECT_EQ(form.Info2->text(), "In&fo...");
        EXPECT_EQ(form.ResultWidthPercentLabel->text(), "%");
        EXPECT_EQ(form.windowTitle(), "Varnelo");
    }
    // German, then English again: every caption of the window changes back, none stays empty.
    QMap<QString, QString> german;
    // Keyed by object name, so that the second pass compares a control with itself whatever order
    // findChildren returns.
    for (QObject* control : form.findChildren<QObject*>()) german[control->objectName()] = TextOf(control);
    Language = LangEnglish;
    form.ApplyLanguage();
    int changed = 0;
    for (QObject* control : form.findChildren<QObject*>()) {
        const QString text = TextOf(control);
        // Objects without a name all share the empty key, where the last one stored wins, so a
        // comparison would mix up different objects.
        if (control->objectName().isEmpty()) continue;
        if (text != german[control->objectName()]) ++changed;
    }
    EXPECT_EQ(changed, 37);  // the table but "o&val", which reads the same, and the two tabs
    EXPECT_EQ(form.SourceOpenBitBtn->text(), "O&pen file...");
    EXPECT_EQ(form.RectBorderRB->text(), "re&ctangle");
    EXPECT_EQ(form.ResultSaveToClipboardBitBtn->text(), "Copy to &clipboard");
}

// Each caption gets at least the room it asks for, in either language.
TEST_F(MainFormTest, NoCaptionIsClipped) {
    for (int language : {LangGerman, LangEnglish}) {
        Language = language;
        // Built anew after Language is set, so that a round starts with its own layout and not
        // with one already widened for the captions of the round before.
        TVNMainForm form;
        form.ApplyLanguage();
        form.show();
        for (int page = 0; page < 2; ++page) {
            form.PageControl->setCurrentIndex(page);
            // Works off the pending layout and show events of the page just selected; until then a
            // control can still have an outdated width.
            QApplication::processEvents();
            for (QWidget* control : form.PageControl->currentWidget()->findChildren<QWidget*>()) {
                // A control that isn't shown may never have been laid out, so its width would say
                // nothing about clipping.
                if (!control->isVisible() || TextOf(control).isEmpty()) continue;
                EXPECT_GE(control->width(), control->sizeHint().width())
                    << language << " " << control->objectName().toStdString();
            }
        }
    }
}

TEST_F(MainFormTest, FormCreateShowsTheSettingsAndLoadsTheNamedPicture) {
    struct TCase {
        TStretchMode stretch;  // smMedium is shown as precise: exclusive radios can't all be off
        int sharpen;
        bool border, oval, keep, interference, weighting, dithering;
        long double width, height;
        // A pointer to member names the radio button before any form exists; the loop applies it
        // to the form it has just built.
        QRadioButton* TVNMainForm::* stretchRadio;
        QRadioButton* TVNMainForm::* borderRadio;
    };
    // The rows cross the options so that precedence shows. In the third, BorderEllipse is true but
    // DoBorder is false, and NoBorderRB must win. In the second the aspect ratio is kept, so the
    // height shows 12.5 from the width and not its own 200. In the first it isn't kept, and the
    // height shows its own 25.
    const TCase cases[] = {
        {TStretchMode::smMedium, 37, true, true, false, false, false, true, 100.0L / 3.0L, 25.0L,
         &TVNMainForm::ResultStretchModePreciseRB, &TVNMainForm::OvalBorderRB},
        {TStretchMode::smFast, 100, true, false, true, true, true, false, 12.5L, 200.0L, &TVNMainForm::ResultStretchModeFastRB,
         &TVNMainForm::RectBorderRB},
        {TStretchMode::smPrecise, 0, false, true, true, true, false, true, 50.0L, 50.0L,
         &TVNMainForm::ResultStretchModePreciseRB, &TVNMainForm::NoBorderRB},
    };
    for (const TCase& c : cases) {
        // The sharpen value differs from row to row (37, 100, 0), so it can name the row in a
        // failure message.
        SCOPED_TRACE(c.sharpen);
        AppSettings.StretchMode = c.stretch;
        AppSettings.Sharpen = c.sharpen;
        AppSettings.DoBorder = c.border;
        AppSettings.BorderEllipse = c.oval;
        AppSettings.KeepAspectRatio = c.keep;
        AppSettings.MinimizeInterference = c.interference;
        AppSettings.RGBWeighting = c.weighting;
        AppSettings.Dithering = c.dithering;
        AppSettings.WidthPercent = c.width;
        AppSettings.HeightPercent = c.height;
        TVNMainForm form;
        form.FormCreate({});
        EXPECT_TRUE((form.*c.stretchRadio)->isChecked());
        EXPECT_EQ(form.SharpenTrackBar->value(), c.sharpen);
        EXPECT_EQ(form.SharpenPercentLabel->text(), QString::number(c.sharpen) + "%");
        EXPECT_TRUE((form.*c.borderRadio)->isChecked());
        EXPECT_EQ(form.ResultKeepAspectRatioCB->isChecked(), c.keep);
        EXPECT_EQ(form.InterferenceCB->isChecked(), c.interference);
        EXPECT_EQ(form.ResultRGBWeightingCB->isChecked(), c.weighting);
        EXPECT_EQ(form.ResultDitheringCB->isChecked(), c.dithering);
        // The setting is shown with up to 15 significant digits: 100/3 becomes 33.3333333333333,
        // or the same with a comma. Making the expected text through QLocale keeps the check
        // independent of the machine's decimal separator.
        EXPECT_EQ(form.ResultWidthPercentEdit->text(), QLocale().toString(static_cast<double>(c.width), 'g', 15));
        // A kept aspect ratio couples the height to the width at once.
        EXPECT_EQ(form.ResultHeightPercentEdit->text(), QLocale().toString(static_cast<double>(c.keep ? c.width : c.height), 'g', 15));
        EXPECT_EQ(form.PageControl->currentWidget(), form.SourceTabSheet);
        EXPECT_TRUE(form.SourcePGImage->GetPixelGraphic()->GetEmpty());
    }

    QTemporaryDir folder;
    TPixelGraphic picture;
    picture.SetSize(5, 3, DepthClass::Bits24);
    const QString good = folder.filePath("good.bmp");
    SaveToFile(picture, good.toStdString());
    TVNMainForm loaded;
    // good.bmp is 5 pixels wide and second.bmp is never written, so a width of 5 shows which name
    // was loaded.
    loaded.FormCreate({good, folder.filePath("second.bmp")});  // the first parameter counts
    EXPECT_EQ(loaded.SourcePGImage->GetPixelGraphic()->GetWidth(), 5);
    EXPECT_EQ(AppSettings.OpenDir, folder.path());

    // A picture that can't be read: its error passes on, the window stands with an empty
    // source, and the folder is remembered all the same.
    QFile bad(folder.filePath("sub/bad.png"));
    // The QFile above only holds a name. The folder has to exist before open is called, as open
    // creates a file but no folder.
    QDir(folder.path()).mkdir("sub");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    TVNMainForm failed;
    // FormCreate lets the exception out, so its caller has to handle it. The form must remain
    // usable after the throw, which the next check relies on.
    EXPECT_THROW(failed.FormCreate({bad.fileName()}), std::exception);
    EXPECT_TRUE(failed.SourcePGImage->GetPixelGraphic()->GetEmpty());
    EXPECT_EQ(AppSettings.OpenDir, folder.filePath("sub"));
    // A name without a file part loads nothing and says nothing.
    TVNMainForm folderOnly;
    // With the slash at the end the part after the last separator is empty, so there is no picture
    // name to load.
    EXPECT_NO_THROW(folderOnly.FormCreate({folder.path() + "/"}));
    EXPECT_TRUE(folderOnly.SourcePGImage->GetPixelGraphic()->GetEmpty());
}

// "re&ctangle" and "Copy to &clipboard" share Alt+C on the result page: Qt presses neither
// but moves the focus to each in turn, and Space then presses the focused one.
TEST_F(MainFormTest, TheSharedEnglishAccessKeyMovesTheFocusInTurn) {
    TVNMainForm form;
    form.ApplyLanguage();
    // An access key reaches only controls that are visible and enabled. The result page is
    // therefore made current, and the clipboard button, which is built disabled, is enabled by
    // hand.
    form.PageControl->setCurrentWidget(form.ResultTabSheet);
    form.ResultSaveToClipboardBitBtn->setEnabled(true);
    // RectBorderRB has to start unticked; otherwise the check at the end couldn't tell whether the
    // key had pressed it.
    form.NoBorderRB->setChecked(true);
    form.show();
    form.activateWindow();
    // focusWidget is null while no window of the program is active, so going on without an active
    // window would be pointless.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QSignalSpy copied(form.ResultSaveToClipboardBitBtn, &QPushButton::clicked);
    QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
    QWidget* first = QApplication::focusWidget();
    QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
    QWidget* second = QApplication::focusWidget();
    // Which control comes first is left open. What counts is that both presses land on one of the
    // two and that the second goes to the other.
    const QSet<QWidget*> both{form.RectBorderRB, form.ResultSaveToClipboardBitBtn};
    EXPECT_TRUE(both.contains(first));
    EXPECT_TRUE(both.contains(second));
    EXPECT_NE(first, second);
    EXPECT_FALSE(form.RectBorderRB->isChecked());
    EXPECT_EQ(copied.count(), 0);
}

TEST(StatusBar, CellsAndTheProgressBar) {
    TStatusBar bar;
    bar.SetPanelText(0, "READY");
    bar.SetPanelText(2, "33");
    EXPECT_EQ(bar.PanelText(0), "READY");
    EXPECT_EQ(bar.PanelText(2), "33");
    // Widths and styles from left to right; the last cell takes the rest of the bar.
    const std::pair<int, Qt::Alignment> cells[] = {{90, Qt::AlignCenter}, {40, Qt::AlignCenter}, {100, {}}, {50, Qt::AlignLeft}};
    for (int panel = 0; panel < 4; ++panel) {
        EXPECT_EQ(bar.Panel(panel)->minimumWidth(), cells[panel].first) << panel;
        // The cast lets a cell that is no label skip the alignment check, which is how the third
        // entry can list no alignment. The mask then drops the vertical part, so only left, centre
        // or right is compared.
        if (const auto* label = qobject_cast<const QLabel*>(bar.Panel(panel))) {
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, cells[panel].second & Qt::AlignHorizontal_Mask) << panel;
        }
    }
    // Left + 2 to Left + 2 + P × (width − 4) div 100, exclusive; Top + 2 to Bottom − 2.
    const std::pair<int, int> cases[] = {{33, 33}, {100, 98}, {1, 2}, {50, 50}};
    // With a width of 100, 96 pixels can be filled. 33 percent gives 31.68, cut to 31, so the
    // exclusive right edge is 2 + 31 = 33; 1 percent gives 0.96, cut to 0, and the edge stays at
    // 2. The rectangle starts at x = 10, which is added to both edges.
    for (auto [percent, rightExclusive] : cases) {
        const QRect r = ProgressBarRect(QRect(10, 0, 100, 19), percent);
        EXPECT_EQ(r.left(), 12) << percent;
        // QRect::right() is the last column inside the rectangle, so 1 is added to get the
        // exclusive edge.
        EXPECT_EQ(r.right() + 1, 10 + rightExclusive) << percent;
        EXPECT_EQ(r.top(), 2);
        EXPECT_EQ(r.bottom() + 1, 17);
    }
    // At 0 percent the left and the exclusive right edge are both 2, which leaves no width.
    EXPECT_TRUE(ProgressBarRect(QRect(0, 0, 100, 19), 0).isEmpty());
}

// While a run reports, the last cell names its stage and the quality hint waits for the end;
// the bar is redrawn at most every 20 ms, but always when it is full.
TEST(StatusBar, ABusyRunShowsItsStageAndItsEnd) {
    // The hint's text below depends on the language, and there is no fixture here to set it.
    Language = LangEnglish;
    TStatusBar bar;
    // Step 1 of 4 makes 25 percent, written with the sign in cell 1 and without it in cell 2.
    bar.ShowStatus(TProcessingState::stBusy, 1, 4, "Stretching");
    bar.ShowQualityHint(true);
    EXPECT_EQ(bar.PanelText(1), "25%");
    EXPECT_EQ(bar.PanelText(2), "25");
    EXPECT_EQ(bar.PanelText(3), "Stretching");
    // Follows the first report without a wait, so a plain time limit could hold it back; the full
    // state has to get through.
    bar.ShowStatus(TProcessingState::stBusy, 4, 4, "Stretching");
    EXPECT_EQ(bar.PanelText(2), "100");
    // The end of the run clears the stage. The hint requested during the run doesn't appear by
    // itself: it takes another ShowQualityHint(true) after stReady, as the next lines show.
    bar.ShowStatus(TProcessingState::stReady, 0, 0, "Stretching");
    EXPECT_EQ(bar.PanelText(3), "");
    bar.ShowQualityHint(true);
    EXPECT_EQ(bar.PanelText(3), "Quality of picture is better than displayed!");
    bar.ShowQualityHint(false);
    EXPECT_EQ(bar.PanelText(3), "");
}

TEST(AboutForm, TitleTextCentredOKAndBothKeysClose) {
    for (int language : {LangGerman, LangEnglish}) {
        Language = language;
        // QDialog by itself answers Escape with reject, yet Accepted is expected for both keys, so
        // the form has to handle Escape in its own way.
        for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
            TVNAboutForm about;
            // exec doesn't return until the form closes, so the checks and the key press are
            // queued beforehand and run inside its event loop.
            QTimer::singleShot(0, &about, [&] {
                EXPECT_EQ(about.PNameLabel->text(), "Varnelo Version 1.0 beta 4");
                EXPECT_EQ(about.OKButton->x(), (about.width() - about.OKButton->width()) / 2);
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(&about, &press);
            });
            EXPECT_EQ(about.exec(), QDialog::Accepted) << key;
            EXPECT_EQ(about.windowTitle(), "Info");
            EXPECT_EQ(about.OKButton->text(), "OK");
        }
    }
    // Puts English back by hand, as no TearDown does it for this test.
    Language = LangEnglish;
}

}  // namespace

/*
 * Covers the options dialog from its plain values up to the main window's command. Settings travel
 * in a circle: OptionsFromSettings makes values of the globals, SetValues puts them into the
 * controls, Values reads them back, and TakeOverOptions parses the texts and writes the globals,
 * or throws and writes nothing. ValidateOptions judges the same texts without writing. The second
 * subject is RunJPEGTest, which changes the global JPEG settings while it writes and reads a
 * temporary file; its tests check that settings and file are cleared up after success and failure
 * alike. The fixtures reset the globals between tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <map>
#include <tuple>

#include "app/MultiRowTabs.h"
#include "app/OptionsValues.h"
#include "app/Settings.h"
#include "app/VNJPEGPreviewForm.h"
#include "app/VNMainForm.h"
#include "app/VNOptionsForm.h"
#include "components/viewer/PGImage.h"
#include "engine/core/Errors.h"
#include "engine/core/Settings.h"
#include "engine/image/PixelGraphic.h"
#include "platform/Language.h"
#include "tests/TempFolder.h"

using namespace varnelo;

namespace {

// Fixed locales make the number texts independent of the machine: English separates decimals with
// a point, German with a comma.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

class OptionsTest : public testing::Test {
protected:
    // Application and engine settings are reset by separate calls, and Language is set on its own.
    // The dialog edits values from all three, so leaving one out would let an earlier test show
    // through.
    void SetUp() override {
        SetDefaultSettings();
        RestoreEngineDefaults();
        Language = LangEnglish;
    }
    // AppSettings isn't reset here; SetUp does that before the next test of this fixture. The
    // engine's values, the language and the message flag are put back at once.
    void TearDown() override {
        RestoreEngineDefaults();
        Language = LangEnglish;
        PGGermanMessages = false;
    }
};

// Every setting the dialog edits, to see that a take-over changed all or nothing.
auto EditedSettings() {
    // make_tuple copies the values, so a stored result is a snapshot that later changes to the
    // globals don't touch. A setting newly added to the dialog has to be added here too, or the
    // all-or-nothing tests won't notice it.
    return std::make_tuple(Language, AppSettings.OptimizedPaletteSize, AppSettings.OptimizedPaletteIncludeSys, AppSettings.FastUnknownPalette, JPEGCompMethod,
                           JPEGCompQuality, JPEGDecompMethod, PXMWriteBinary, GammaCorrectionOnRead, PNGWriteGamma,
                           ScreenGamma, AppSettings.BorderColor, AppSettings.BorderWidth, AppSettings.MemWarning);
}

// A valid set to take over, in the text order quality, frame, memory, palette, gamma. The blanks
// around 55 are intended to be accepted. The gamma is written with a point, so the set has to be
// parsed with the English locale.
TOptionsDialogValues Changed() {
    TOptionsDialogValues values;
    values.Language = LangGerman;
    values.Texts = {" 55 ", "30", "64", "17", "2.2"};
    values.OptimizedPaletteIncludeSys = false;
    values.FastUnknownPalette = false;
    values.JPEGCompMethod = 1;
    values.JPEGDecompMethod = 2;
    values.PXMWriteBinary = true;
    values.GammaCorrectionOnRead = false;
    values.PNGWriteGamma = false;
    values.BorderColor = MakeRGB(1, 2, 3);
    return values;
}

TEST_F(OptionsTest, ValidationInItsOrderStopsAtTheFirstTextThatIsNoNumber) {
    struct Case {
        TOptionsTexts texts;  // quality, frame, memory, palette, gamma
        bool haveResult;
        TOptionsValidity expected;  // OK, test, system colours
    };
    // The limits appear in pairs: palette 256 passes and 257 fails, frame 1 fails and 1000 passes.
    // System colours need a palette of at least 17, so 16 gives false there but stays valid for
    // OK. A quality of 101 fails both OK and the test, yet the palette is still judged. Without a
    // result the test flag is false even if all the texts are good.
    const Case cases[] = {
        {{"80", "20", "8", "252", "1.8"}, true, {true, true, true}},
        {{" 80 ", "20", "8", "252", "1.8"}, true, {true, true, true}},
        {{"80", "20", "8", "16", "1.8"}, true, {true, true, false}},
        {{"80", "20", "8", "17", "1.8"}, true, {true, true, true}},
        {{"80", "20", "8", "256", "1.8"}, true, {true, true, true}},
        {{"80", "20", "8", "257", "1.8"}, true, {false, true, false}},
        {{"80", "1", "8", "252", "1.8"}, true, {false, true, true}},
        {{"80", "20", "0", "252", "1.8"}, true, {false, true, true}},
        {{"0", "1000", "1024", "2", "10"}, true, {true, true, false}},
        {{"101", "20", "8", "252", "1.8"}, true, {false, false, true}},
        {{"80", "20", "8", "252", "0"}, true, {false, true, true}},
        {{"80", "20", "8", "252", "10.0001"}, true, {false, true, true}},
        // A text that is no number leaves everything after it undecided, so false.
        {{"80", "20", "8", "252", "x"}, true, {false, false, false}},
        {{"80", "abc", "8", "252", "1.8"}, true, {false, false, false}},
        {{"", "20", "8", "252", "1.8"}, true, {false, false, false}},
        // A range failure stops the OK checks before the text that is no number is read.
        {{"80", "1", "8", "x", "1.8"}, true, {false, true, false}},
        {{"80", "20", "8", "252", "1.8"}, false, {true, false, true}},
        {{"0", "20", "8", "252", "1.8"}, false, {true, false, true}},
    };
    for (const Case& c : cases) {
        // The five texts and the result flag name the row in a failure message, since many rows
        // differ in a single text.
        SCOPED_TRACE((QStringList{c.texts.JPEGQuality, c.texts.FrameWidth, c.texts.MemWarning, c.texts.OptPalSize,
                                  c.texts.ScreenGamma}.join('|') + (c.haveResult ? " result" : " none")).toStdString());
        EXPECT_EQ(ValidateOptions(c.texts, c.haveResult, English), c.expected);
    }
    // The gamma takes the locale's separator.
    EXPECT_TRUE(ValidateOptions({"80", "20", "8", "252", "2,5"}, true, German).OK);
    // The same text must fail in English, where the comma isn't the decimal separator; it may be
    // read neither as 2.5 nor as 25.
    EXPECT_FALSE(ValidateOptions({"80", "20", "8", "252", "2,5"}, true, English).OK);
}

TEST_F(OptionsTest, TakeOverSetsEveryValue) {
    TakeOverOptions(Changed(), English);
    // The expected values follow the order of EditedSettings and not that of the texts: palette 17
    // comes early, frame 30 and memory 64 last, and " 55 " has become 55. The gamma is compared
    // with 2.2L, so a value rounded to double on the way would fail wherever long double is more
    // precise.
    EXPECT_EQ(EditedSettings(), std::make_tuple(LangGerman, 17, false, false, std::uint8_t{1}, std::uint8_t{55}, std::uint8_t{2},
                                                true, false, false, 2.2L, MakeRGB(1, 2, 3), 30, 64));
    // A method or language without a ticked radio button keeps its setting.
    TOptionsDialogValues unticked = Changed();
    // An empty optional stands for a group in which no button is ticked.
    unticked.Language.reset();
    unticked.JPEGCompMethod.reset();
    unticked.JPEGDecompMethod.reset();
    // These values differ from the 1, 2 and German in Changed(), so a take-over that ignored the
    // empty optionals would show.
    JPEGCompMethod = 0;
    JPEGDecompMethod = 1;
    Language = LangEnglish;
    TakeOverOptions(unticked, English);
    EXPECT_EQ(JPEGCompMethod, 0);
    EXPECT_EQ(JPEGDecompMethod, 1);
    EXPECT_EQ(Language, LangEnglish);
}

TEST_F(OptionsTest, ABadValueAnywhereTakesOverNothing) {
    // The pointer to member picks the one text that each row spoils; the other four stay valid.
    struct Case {
        QString TOptionsTexts::* field;
        QString text;
    };
    // The bad text stands in each of the five fields in turn, so a setting written before a later
    // text is parsed would be caught. The kinds vary as well: no number, out of range, the wrong
    // separator, an exponent, and 99999999999, which doesn't fit into 32 bits.
    const Case cases[] = {
        {&TOptionsTexts::OptPalSize, "x"},   {&TOptionsTexts::OptPalSize, "257"}, {&TOptionsTexts::JPEGQuality, "101"},
        {&TOptionsTexts::JPEGQuality, ""},   {&TOptionsTexts::ScreenGamma, "0"},  {&TOptionsTexts::ScreenGamma, "1,5"},
        {&TOptionsTexts::FrameWidth, "1"},   {&TOptionsTexts::FrameWidth, "2x"},  {&TOptionsTexts::MemWarning, "0"},
        {&TOptionsTexts::MemWarning, "1e3"}, {&TOptionsTexts::MemWarning, "99999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Every round starts from the defaults again, so a partial take-over in one round can't
        // pass as the starting state of the next.
        SetDefaultSettings();
        RestoreEngineDefaults();
        const auto before = EditedSettings();
        TOptionsDialogValues values = Changed();
        values.Texts.*c.field = c.text;
        EXPECT_THROW(TakeOverOptions(values, English), std::exception);
        EXPECT_EQ(EditedSettings(), before);
    }
}

// What a bad value raises names the text and the range it must be in, in the current language.
TEST_F(OptionsTest, ABadValuesMessageNamesItsRange) {
    struct Case {
        QString TOptionsTexts::* field;
        QString text;
        int language;
        const char* message;
    };
    const Case cases[] = {
        {&TOptionsTexts::OptPalSize, "257", LangEnglish, "'257': the palette size must be a whole number from 2 to 256"},
        {&TOptionsTexts::JPEGQuality, "101", LangEnglish, "'101': the JPEG quality must be a whole number from 0 to 100"},
        {&TOptionsTexts::ScreenGamma, "0", LangEnglish, "'0': the screen gamma must be a number above 0 up to 10"},
        {&TOptionsTexts::FrameWidth, "1", LangEnglish, "'1': the frame width must be a whole number from 2 to 1000"},
        {&TOptionsTexts::MemWarning, "0", LangEnglish, "'0': the memory warning must be a whole number from 1 to 1024"},
        {&TOptionsTexts::FrameWidth, "1001", LangGerman, "'1001': die Rahmenbreite muss eine ganze Zahl von 2 bis 1000 sein"},
        {&TOptionsTexts::ScreenGamma, "11", LangGerman, "'11': das Bildschirm-Gamma muss eine Zahl über 0 bis 10 sein"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Language = c.language;
        const bool german = c.language == LangGerman;
        TOptionsDialogValues values = Changed();
        // The German locale doesn't read "2.2" as a number, so the valid gamma is rewritten first;
        // otherwise the German frame row could fail over the gamma. The row's own bad text is set
        // after this, because it may be the gamma itself.
        if (german) values.Texts.ScreenGamma = "2,2";
        values.Texts.*c.field = c.text;
        try {
            TakeOverOptions(values, german ? German : English);
            // Reached only if nothing was thrown. The plain try block is used in place of
            // EXPECT_THROW because the message has to be compared too.
            ADD_FAILURE() << "taken over";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST_F(OptionsTest, TheDialogShowsTheSettingsAndGivesThemBack) {
    // The settings are changed before OptionsFromSettings is called, since it reads the globals at
    // that moment.
    ScreenGamma = 2.2L;
    JPEGCompMethod = 1;
    AppSettings.BorderColor = MakeRGB(10, 20, 30);
    TVNOptionsForm form(nullptr);
    const TOptionsDialogValues values = OptionsFromSettings(QLocale());
    form.SetValues(values);
    EXPECT_EQ(form.ScreenGammaEdit->text(), QLocale().toString(2.2));
    EXPECT_TRUE(form.JPEGWIntFastRB->isChecked());
    // Nothing is parsed on the way back: the gamma is compared as text, just as it stood in the
    // edit.
    const TOptionsDialogValues back = form.Values();
    EXPECT_EQ(back.Texts.ScreenGamma, values.Texts.ScreenGamma);
    EXPECT_EQ(back.JPEGCompMethod, 1);
    EXPECT_EQ(back.JPEGDecompMethod, JPEGDecompMethod);
    EXPECT_EQ(back.BorderColor, MakeRGB(10, 20, 30));
    EXPECT_EQ(back.Language, LangEnglish);
}

// Each of the dialog's values, to compare two sets of them whole.
auto DialogFields(const TOptionsDialogValues& v) {
    // The texts are compared as typed, not as numbers, so even a changed blank or separator counts
    // as a difference.
    return std::make_tuple(v.Language, v.Texts.JPEGQuality, v.Texts.FrameWidth, v.Texts.MemWarning, v.Texts.OptPalSize,
                           v.Texts.ScreenGamma, v.OptimizedPaletteIncludeSys, v.FastUnknownPalette, v.JPEGCompMethod,
                           v.JPEGDecompMethod, v.PXMWriteBinary, v.GammaCorrectionOnRead, v.PNGWriteGamma, v.BorderColor);
}

TEST_F(OptionsTest, EveryValueGoesIntoItsControlsAndComesBack) {
    // Changed() and a set in which every value differs from it, so that a value no control
    // holds shows in one of them.
    TOptionsDialogValues other;
    // "0,5" can stand here whatever the locale, because SetValues and Values pass the text through
    // without parsing it.
    other.Language = LangEnglish;
    other.Texts = {"7", "1000", "1", "2", "0,5"};
    other.OptimizedPaletteIncludeSys = true;
    other.FastUnknownPalette = true;
    other.JPEGCompMethod = 0;
    other.JPEGDecompMethod = 1;
    other.PXMWriteBinary = false;
    other.GammaCorrectionOnRead = true;
    other.PNGWriteGamma = true;
    other.BorderColor = MakeRGB(250, 128, 7);
    // Each set in a new dialog, then both in turn in one.
    for (const TOptionsDialogValues& values : {Changed(), other}) {
        TVNOptionsForm form(nullptr);
        form.SetValues(values);
        EXPECT_EQ(DialogFields(form.Values()), DialogFields(values));
    }
    // One dialog takes several sets in a row, so a radio button or tick left over from the set
    // before would show. Going back to Changed() at the end tries the switch in both directions.
    TVNOptionsForm form(nullptr);
    for (const TOptionsDialogValues& values : {Changed(), other, Changed()}) {
        form.SetValues(values);
        EXPECT_EQ(DialogFields(form.Values()), DialogFields(values));
    }

    // Each value in its own control: the yes/no values alternate, so that two controls
    // swapped show.
    TOptionsDialogValues mixed = other;
    // A round trip alone can't see two controls swapped in both SetValues and Values, since the
    // errors cancel out. The expected state of the single buttons and edits is therefore listed
    // below.
    mixed.FastUnknownPalette = false;
    mixed.PXMWriteBinary = true;
    mixed.PNGWriteGamma = false;
    form.SetValues(mixed);
    // Numbers map to buttons here: writing method 0 is JPEGWIntPreciseRB, while reading method 1
    // is JPEGRIntFastRB.
    const std::pair<const QAbstractButton*, bool> ticks[] = {
        {form.OptionsEnglishRB, true},           {form.OptionsDeutschRB, false},
        {form.OptPalIncludeSysColCB, true},      {form.SearchColorFastRB, false},
        {form.SearchColorPreciseRB, true},       {form.JPEGWIntFastRB, false},
        {form.JPEGWIntPreciseRB, true},          {form.JPEGWFloatRB, false},
        {form.JPEGRIntFastRB, true},             {form.JPEGRIntPreciseRB, false},
        {form.JPEGRFloatRB, false},              {form.PXMBinaryRB, true},
        {form.PXMASCIIRB, false},                {form.PNGGammaCorrectionOnReadCB, true},
        {form.PNGWriteGammaCB, false},
    };
    for (const auto& [button, ticked] : ticks) EXPECT_EQ(button->isChecked(), ticked) << button->objectName().toStdString();
    const std::pair<const QLineEdit*, QString> edits[] = {
        {form.JPEGWQualityEdit, "7"}, {form.FrameEdit, "1000"},      {form.MemEdit, "1"},
        {form.OptPalSizeEdit, "2"},   {form.ScreenGammaEdit, "0,5"},
    };
    for (const auto& [edit, text] : edits) EXPECT_EQ(edit->text(), text) << edit->objectName().toStdString();
    EXPECT_EQ(form.FrameColor(), MakeRGB(250, 128, 7));
}

// Every setting the dialog edits comes back unchanged through its controls, whichever way
// each one is set.
TEST_F(OptionsTest, EverySettingGoesThroughTheDialogAndBack) {
    // Writes one of two complete sets that differ in every edited setting. Frame width and memory
    // take both ends of their ranges, 2 and 1000, 1 and 1024. The gammas 2.5 and 1.25 are exact in
    // binary, so the trip through text can't change them by rounding.
    const auto setAll = [](bool flip) {
        SetDefaultSettings();
        RestoreEngineDefaults();
        Language = flip ? LangGerman : LangEnglish;
        AppSettings.OptimizedPaletteSize = flip ? 17 : 200;
        AppSettings.OptimizedPaletteIncludeSys = flip;
        AppSettings.FastUnknownPalette = flip;
        JPEGCompMethod = flip ? 2 : 0;
        JPEGCompQuality = flip ? 5 : 95;
        JPEGDecompMethod = flip ? 1 : 2;
        PXMWriteBinary = flip;
        GammaCorrectionOnRead = flip;
        PNGWriteGamma = flip;
        ScreenGamma = flip ? 2.5L : 1.25L;
        AppSettings.BorderColor = flip ? MakeRGB(200, 100, 50) : MakeRGB(1, 2, 3);
        AppSettings.BorderWidth = flip ? 1000 : 2;
        AppSettings.MemWarning = flip ? 1 : 1024;
    };
    for (const bool flip : {false, true}) {
        SCOPED_TRACE(flip);
        setAll(flip);
        const auto chosen = EditedSettings();
        TVNOptionsForm form(nullptr);
        // Texts made with the English locale have to be parsed with it again in TakeOverOptions,
        // or the gamma's point would be misread.
        form.SetValues(OptionsFromSettings(English));
        // Each group of radio buttons shows its choice: one of them, and only one, is ticked.
        std::map<const QObject*, int> ticked;
        // Buttons are counted by parent, since radio buttons exclude each other among siblings.
        // isChecked adds 0 or 1, so a group with nothing ticked still gets an entry, with the
        // count 0.
        for (const QRadioButton* radio : form.findChildren<QRadioButton*>()) ticked[radio->parent()] += radio->isChecked();
        for (const auto& [group, count] : ticked) EXPECT_EQ(count, 1) << group->objectName().toStdString();
        const TOptionsDialogValues shown = form.Values();
        // Turns every setting to its opposite before the take-over, so one that TakeOverOptions
        // forgot to write would keep the wrong value and be seen.
        setAll(!flip);
        TakeOverOptions(shown, English);
        EXPECT_EQ(EditedSettings(), chosen);
    }
}

TEST_F(OptionsTest, TheDialogEnablesAsItsEditsChange) {
    TPGImage result;
    // The result has a picture without pixels. The dialog gets only the address of result, which
    // is declared first and so outlives the form.
    result.SetPixelGraphic(std::make_unique<TPixelGraphic>());
    TVNOptionsForm form(&result);
    // Created on the placeholder texts, nothing is valid.
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_EQ(form.JPEGPrevActionLabel->text(), "");
    form.SetValues(OptionsFromSettings());
    form.show();
    EXPECT_EQ(form.OptionsPageControl->indexOf(form.LangTabSheet), 0);
    EXPECT_EQ(form.OptionsPageControl->currentWidget(), form.LangTabSheet);
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.JPEGPrevButton->isEnabled());  // no result yet
    // 16 and 17 are the two sides of the limit for system colours. isHidden is asked and not
    // isVisible, because the box stands on a page that isn't current and would count as invisible
    // in both cases.
    form.OptPalSizeEdit->setText("16");
    EXPECT_TRUE(form.OptPalIncludeSysColCB->isHidden());
    form.OptPalSizeEdit->setText("17");
    EXPECT_FALSE(form.OptPalIncludeSysColCB->isHidden());
    form.OptPalSizeEdit->setText("257");
    EXPECT_FALSE(form.OKButton->isEnabled());
    // Back to a valid size, so that the loop below sees the effect of one bad edit at a time.
    form.OptPalSizeEdit->setText("252");
    // Every edit checks as it changes.
    const std::tuple<QLineEdit*, const char*, const char*> edits[] = {{form.MemEdit, "0", "1024"}, {form.FrameEdit, "1", "1000"}};
    for (const auto& [edit, bad, good] : edits) {
        edit->setText(bad);
        EXPECT_FALSE(form.OKButton->isEnabled()) << edit->objectName().toStdString();
        edit->setText(good);
        EXPECT_TRUE(form.OKButton->isEnabled()) << edit->objectName().toStdString();
    }
    // A result without pixels can't be tested, whichever extent is 0.
    result.GetPixelGraphic()->SetSize(0, 2, DepthClass::Bits24);
    // Changing the picture's size doesn't reach the dialog by itself; the check runs when an edit
    // changes. QLineEdit reports a change only if the text differs, so " 80 " here and "80" below
    // each cause a new one.
    form.JPEGWQualityEdit->setText(" 80 ");
    EXPECT_FALSE(form.JPEGPrevButton->isEnabled());
    result.GetPixelGraphic()->SetSize(3, 2, DepthClass::Bits24);
    form.JPEGWQualityEdit->setText("80");
    EXPECT_TRUE(form.JPEGPrevButton->isEnabled());
    EXPECT_TRUE(form.OKButton->isEnabled());
    // A gamma that is no number turns all three answers to false, so the system colours box
    // disappears although the palette size is still 252.
    form.ScreenGammaEdit->setText("gamma");
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.JPEGPrevButton->isEnabled());
    EXPECT_TRUE(form.OptPalIncludeSysColCB->isHidden());
    // Shown again, it opens on its first page.
    form.OptionsPageControl->setCurrentWidget(form.PNGTabSheet);
    form.hide();
    form.show();
    EXPECT_EQ(form.OptionsPageControl->currentWidget(), form.LangTabSheet);
}

TEST_F(OptionsTest, TheLanguageRadioButtonsSwitchTheCaptionsAtOnce) {
    // Set before the form is built: its captions are expected in German without any further call.
    Language = LangGerman;
    TVNOptionsForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Optionen");
    EXPECT_EQ(form.CancelButton->text(), "Abbruch");
    EXPECT_EQ(form.ScreenGammaLabel->text(), "Bidschirm-Gamma:");
    EXPECT_EQ(form.OKButton->text(), "OK");
    EXPECT_EQ(form.MB->text(), "MB");
    form.SetValues(OptionsFromSettings());
    EXPECT_TRUE(form.OptionsDeutschRB->isChecked());
    form.OptionsEnglishRB->click();
    EXPECT_EQ(form.windowTitle(), "Options");
    EXPECT_EQ(form.OptionsPageControl->tabText(form.OptionsPageControl->indexOf(form.PXMTabSheet)),
              "PBM, PGM, PPM-file-formats");
    EXPECT_EQ(form.JPEGRIntFastRB->text(), "Integer, fast");
    EXPECT_EQ(form.ScreenGammaLabel->text(), "Screen-gamma:");
    EXPECT_EQ(Language, LangGerman);  // the dialog itself changes no setting
    form.OptionsDeutschRB->click();
    EXPECT_EQ(form.FrameChooseColorBtn->text(), QString::fromUtf8("Wählen..."));
}

// The tabs stand in rows; a click on one shows its page and brings its row next to the pages.
TEST_F(OptionsTest, TheTabsStandInRowsAndAClickedTabStaysUnderThePointer) {
    TVNOptionsForm form(nullptr);
    // The narrow width forces the tabs to wrap into rows, which the checks on the second and third
    // row need.
    form.resize(352, 400);
    form.show();
    form.activateWindow();
    // The focus check further down needs an active window, so the test stops here if the window
    // doesn't become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TMultiRowTabs& tabs = *form.OptionsTabs;
    const std::vector<QRect> before = tabs.TabRects();
    const int pxm = form.OptionsPageControl->indexOf(form.PXMTabSheet);
    // More than two row heights means at least three rows, so the click two rows below the first
    // tab has something to hit.
    EXPECT_GT(tabs.height(), 2 * before[0].height());
    // The rows stand in the order of the tabs, the first at the top.
    EXPECT_EQ(before[0].top(), 0);
    EXPECT_EQ(before[static_cast<std::size_t>(pxm)].bottom(), tabs.height() - 1);
    // A second click at the same spot hits the same tab.
    for (int click = 0; click < 2; ++click) {
        // Aims at the middle of the first tab, moved down by two row heights, which is a point in
        // the third row. The rectangles must be the same after each click, so the second one meets
        // the same tab.
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, before[0].center() + QPoint(0, before[0].height() * 2));
        EXPECT_EQ(tabs.TabRects(), before);
    }
    // Looks for the first tab whose top lies two row heights down. Its position in the list is
    // also its page index, because the rectangles are in tab order.
    const auto third = std::find_if(before.begin(), before.end(), [&](const QRect& r) { return r.top() == 2 * before[0].height(); });
    EXPECT_EQ(form.OptionsPageControl->currentIndex(), third - before.begin());
    EXPECT_TRUE(tabs.hasFocus());
    // Every tab keeps inside the width, and the rows fill it.
    for (const QRect& rect : tabs.TabRects()) EXPECT_LE(rect.right(), tabs.width() - 1);
}

TEST_F(OptionsTest, TheKeyboardSwitchesPagesAndWalksEveryControl) {
    TVNOptionsForm form(nullptr);
    form.SetValues(OptionsFromSettings());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTabWidget& pages = *form.OptionsPageControl;
    const int count = pages.count();
    // It opens on the first page with the keyboard on the tab rows.
    EXPECT_EQ(pages.currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form.OptionsTabs);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;  // where it leads from page 0
    };
    // Each key starts from page 0. Ctrl+Shift+Tab and Ctrl+PageUp wrap round to the last page,
    // while the plain Left key stops at the first.
    for (const Key& k : {Key{Qt::Key_Tab, Qt::ControlModifier, 1}, Key{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, count - 1},
                         Key{Qt::Key_PageDown, Qt::ControlModifier, 1}, Key{Qt::Key_PageUp, Qt::ControlModifier, count - 1},
                         Key{Qt::Key_Right, {}, 1}, Key{Qt::Key_Down, {}, 1}, Key{Qt::Key_Left, {}, 0}, Key{Qt::Key_End, {}, count - 1}}) {
        // Page and focus are both put back, as the key before has moved on and may have changed
        // either.
        pages.setCurrentIndex(0);
        form.OptionsTabs->setFocus();
        QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
        EXPECT_EQ(pages.currentIndex(), k.page) << k.key;
        EXPECT_EQ(QApplication::focusWidget(), form.OptionsTabs) << k.key;
    }
    // From a page's control, Ctrl+Tab moves to the next page's first control.
    pages.setCurrentWidget(form.MemTabSheet);
    form.MemEdit->setFocus();
    // Memory is left for the palette page, and the focus goes into that page's edit and not to the
    // tab rows, unlike above where it started on the rows.
    QTest::keyClick(form.MemEdit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages.currentWidget(), form.OptPalTabSheet);
    EXPECT_EQ(QApplication::focusWidget(), form.OptPalSizeEdit);
    // Tab walks the rows, the page's controls, OK and Cancel, and comes round.
    pages.setCurrentWidget(form.FrameTabSheet);
    form.OptionsTabs->setFocus();
    std::vector<QWidget*> walked;
    // Five steps make one full round on this page: two controls, OK, Cancel and the tab rows
    // again. The key goes to whichever control has the focus at that moment.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(walked, (std::vector<QWidget*>{form.FrameEdit, form.FrameChooseColorBtn, form.OKButton, form.CancelButton,
                                             form.OptionsTabs}));
    // Enter in an edit is OK (and opens no other dialog, which would be closed here).
    form.FrameEdit->setFocus();
    // A guard against hanging: a modal dialog opened by Enter would block keyClick for good. The
    // timer fires in that dialog's event loop and rejects it; if none was opened, it finds nothing
    // to do.
    QTimer::singleShot(0, &form, [] {
        if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
    });
    QTest::keyClick(form.FrameEdit, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(OptionsTest, TheFrameColourComesFromTheColourDialogOnlyOnOK) {
    TVNOptionsForm form(nullptr);
    form.SetFrameColor(MakeRGB(255, 0, 0));
    for (bool accept : {false, true}) {
        // Queued before the click, because the click returns only once the colour dialog is
        // closed.
        QTimer::singleShot(0, &form, [&] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->currentColor(), QColor(255, 0, 0));
            dialog->setCurrentColor(QColor(0, 128, 255));
            accept ? dialog->accept() : dialog->reject();
        });
        form.FrameChooseColorBtn->click();
        // Cancel comes first and must leave red in place, which is why the second round opens on
        // red as well.
        EXPECT_EQ(form.FrameColor(), accept ? MakeRGB(0, 128, 255) : MakeRGB(255, 0, 0));
    }
    EXPECT_EQ(form.FrameShape->palette().color(QPalette::Window), QColor(0, 128, 255));
}

// The main window's command: Cancel keeps everything, OK takes every value over and the
// window follows the language.
TEST_F(OptionsTest, TheOptionsCommandTakesOverOnOKOnly) {
    Language = LangGerman;
    TVNMainForm main;
    main.FormCreate({});
    main.ApplyLanguage();
    // Runs the command once and answers the dialog with OK or Cancel after changing the language
    // and the memory limit, so both answers start from the same edits.
    const auto answer = [&](bool ok) {
        bool answered = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &main, [&] {
            auto* options = qobject_cast<TVNOptionsForm*>(QApplication::activeModalWidget());
            // The command is deferred, so the dialog may not be open yet at the first tick. The
            // timer repeats until it is, where a single shot could come too early.
            if (options == nullptr) return;
            // Stopped before the buttons are clicked, so that no further tick can answer the
            // dialog a second time.
            timer.stop();
            EXPECT_EQ(options->windowTitle(), "Optionen");
            options->OptionsEnglishRB->click();
            options->MemEdit->setText("100");
            ok ? options->OKButton->click() : options->CancelButton->click();
            answered = true;
        });
        timer.start(0);
        // The command runs once the menu has let go of the item.
        main.OptionsMainMenuItem->trigger();
        // Waits with the event loop running, which both the deferred command and the timer need.
        // The timer's function refers to the local flag, so the lambda mustn't return while the
        // timer could still fire.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }));
        QCoreApplication::processEvents();
    };
    // The dialog was edited just as for OK, so German and the default of 8 show that Cancel
    // dropped the edits.
    answer(false);
    EXPECT_EQ(Language, LangGerman);
    EXPECT_EQ(AppSettings.MemWarning, 8);
    answer(true);
    EXPECT_EQ(Language, LangEnglish);
    EXPECT_EQ(AppSettings.MemWarning, 100);
    EXPECT_EQ(main.OptionsMainMenuItem->text(), "&Options...");
    main.StopProcessing();
}

// A picture with every pixel set, so that the JPEG file has something to hold.
std::unique_ptr<TPixelGraphic> Picture(int width, int height, DepthClass depth) {
    auto picture = std::make_unique<TPixelGraphic>();
    picture->SetSize(width, height, depth);
    // Pictures of 1 and 4 bits store palette indices, so they are given a palette to have colours
    // at all.
    if (depth == DepthClass::Bits1) picture->SetPaletteIdent(TPaletteIdent::pBlackWhite);
    if (depth == DepthClass::Bits4) picture->SetPaletteIdent(TPaletteIdent::pSys16);
    // Keeps a raw value inside the pixel's depth: the mask is 1 for 1 bit, 15 for 4 bits. The
    // pixel at x = 3, y = 2 starts as 111 + 202 = 313 and becomes 1, 9 or, with 24 bits, stays
    // 313.
    const std::uint32_t mask = depth == DepthClass::Bits24 ? 0xFFFFFF : (1u << picture->GetBitsPerPixel()) - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture->SetRawPixel(x, y, static_cast<std::uint32_t>(x * 37 + y * 101) & mask);
    return picture;
}

// The temporary folder the program's maker uses, for one scope; unset again where it was unset.
class TTempDirFor {
public:
    // The old state is read in the initialiser list, before qputenv overwrites it.
    explicit TTempDirFor(const std::filesystem::path& folder)
        : wasSet_(qEnvironmentVariableIsSet("TMPDIR")), before_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QByteArray::fromStdString(folder.string()));
    }
    // Runs when an exception leaves the scope too, so a failed test doesn't pass its folder on to
    // the next one.
    ~TTempDirFor() { wasSet_ ? qputenv("TMPDIR", before_) : qunsetenv("TMPDIR"); }

private:
    // Needed beside before_, because qgetenv returns an empty array both for an unset variable and
    // for one set to nothing.
    bool wasSet_;
    QByteArray before_;
};

// Adds what RunJPEGTest needs: a preview to fill, a record of the stages reported, and the name of
// the file handed out. Tests end with ExpectPutBack to compare with the values from SetUp.
struct OptionsJPEGTest : OptionsTest {
    TTempFolder folder;
    TVNJPEGPreviewForm preview;
    std::vector<TJPEGTestStage> stages;
    QString fileName;

    // The callback holds this, so it may be used only while the test object lives; the stages pile
    // up until a test clears them.
    std::function<void(TJPEGTestStage)> Stage() {
        return [this](TJPEGTestStage stage) { stages.push_back(stage); };
    }
    // A reserved file in the test's folder, as the program's maker gives one.
    std::function<QString()> Maker() {
        // The name is stored in the member so that ExpectPutBack can later look whether the file
        // is gone. The file is created empty and closed when the local QFile goes out of scope.
        return [this] {
            fileName = QString::fromStdString((folder / "VNLtest").string());
            QFile file(fileName);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            return fileName;
        };
    }
    void ExpectPutBack() {
        EXPECT_EQ(JPEGCompMethod, 0);
        EXPECT_EQ(JPEGDecompMethod, 1);
        EXPECT_EQ(JPEGCompQuality, 77);
        // The name is empty if the maker failed or the program's own maker was used; there is then
        // no file to look for, and just the settings are compared.
        EXPECT_TRUE(fileName.isEmpty() || !QFile::exists(fileName));
    }
    // The base version has to come first, since it restores the engine's defaults and would
    // overwrite these values. 0, 1 and 77 differ from the explicit choices in the tests, so a
    // setting that isn't put back shows.
    void SetUp() override {
        OptionsTest::SetUp();
        JPEGCompMethod = 0;
        JPEGDecompMethod = 1;
        JPEGCompQuality = 77;
    }
};

TEST_F(OptionsJPEGTest, WritesReadsAndPutsEverythingBack) {
    for (DepthClass depth : {DepthClass::Bits24, DepthClass::Bits1, DepthClass::Bits4}) {
        // The record would otherwise still hold the stages of the depth before, and the comparison
        // wants exactly two.
        stages.clear();
        const auto result = Picture(40, 30, depth);
        const auto figures = RunJPEGTest(preview, result.get(), {2, 0, 90}, Stage(), Maker());
        EXPECT_EQ(stages, (std::vector{TJPEGTestStage::Writing, TJPEGTestStage::Reading}));
        EXPECT_GT(figures.FileSize, 100);
        const TPixelGraphic* shown = preview.JPEGPrevPGImage->GetPixelGraphic();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetWidth(), 40);
        EXPECT_EQ(shown->GetHeight(), 30);
        EXPECT_EQ(result->GetDepthClass(), depth);  // the result itself is untouched
        ExpectPutBack();
    }
}

// The chosen methods and quality are in force when the file is read back.
TEST_F(OptionsJPEGTest, TheReadWorksWithTheChosenSettings) {
    const auto result = Picture(16, 16, DepthClass::Bits24);
    // Filled only at the Reading stage, so it would stay at three zeros if that stage were never
    // reported. The choices are passed as writing method, reading method, quality, but compared in
    // another order.
    std::tuple<int, int, int> reading;
    const auto stage = [&reading](TJPEGTestStage now) {
        if (now == TJPEGTestStage::Reading) reading = {JPEGCompMethod, JPEGCompQuality, JPEGDecompMethod};
    };
    RunJPEGTest(preview, result.get(), {2, 0, 90}, stage, Maker());
    EXPECT_EQ(reading, std::make_tuple(2, 90, 0));
    ExpectPutBack();
}

TEST_F(OptionsJPEGTest, TheFileIsWrittenWithTheChosenQuality) {
    const auto result = Picture(64, 64, DepthClass::Bits24);
    // The empty optionals leave both methods as they are, so the quality alone can account for the
    // difference in size.
    const auto low = RunJPEGTest(preview, result.get(), {std::nullopt, std::nullopt, 5}, Stage(), Maker());
    const auto high = RunJPEGTest(preview, result.get(), {std::nullopt, std::nullopt, 98}, Stage(), Maker());
    EXPECT_LT(2 * low.FileSize, high.FileSize);
    ExpectPutBack();
}

TEST_F(OptionsJPEGTest, AFailureAnywherePutsEverythingBack) {
    const auto result = Picture(8, 8, DepthClass::Bits24);
    // No file can be made.
    EXPECT_THROW(RunJPEGTest(preview, result.get(), {1, 2, 50}, Stage(), [] () -> QString { throw std::runtime_error("full"); }),
                 std::exception);
    ExpectPutBack();
    // The reserved file went away: it is not made anew.
    EXPECT_THROW(RunJPEGTest(preview, result.get(), {1, 2, 50}, Stage(),
                             [this] {
                                 // Reserves the file and removes it again, so the test gets a name
                                 // behind which there is nothing. ExpectPutBack then also proves
                                 // that no new file was written there.
                                 Maker()();
                                 QFile::remove(fileName);
                                 return fileName;
                             }),
                 std::exception);
    ExpectPutBack();
    // The writer refuses an empty picture.
    const TPixelGraphic empty;
    // Fails in the writer, after the settings were changed, with Writing as the last stage
    // reported.
    EXPECT_THROW(RunJPEGTest(preview, &empty, {1, 2, 50}, Stage(), Maker()), std::exception);
    EXPECT_EQ(stages.back(), TJPEGTestStage::Writing);
    ExpectPutBack();
}

// The program's own maker in a temporary folder the user may not write. Root may write
// anywhere, so this needs an ordinary user.
TEST_F(OptionsJPEGTest, AFolderTheUserCannotWriteGivesAnErrorAndPutsEverythingBack) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    const auto closed = folder / "closed";
    std::filesystem::create_directory(closed);
    // Reading and entering stay allowed, which is_empty needs at the end; only creating a file is
    // refused.
    std::filesystem::permissions(closed, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto result = Picture(8, 8, DepthClass::Bits24);
    {
        // The inner scope limits the changed TMPDIR to this one call.
        const TTempDirFor closedFolder(closed);
        EXPECT_THROW(RunJPEGTest(preview, result.get(), {1, 2, 50}, Stage(), MakeTempFileName), std::exception);
    }
    ExpectPutBack();
    EXPECT_TRUE(std::filesystem::is_empty(closed));
}

// The test button: the preview at the picture's own size with the figures in the language,
// and, when no temporary file can be made, an error with the step's text left standing.
TEST_F(OptionsJPEGTest, TheButtonShowsThePreviewOrLeavesTheStepThatFailed) {
    Language = LangGerman;
    TPGImage result;
    // Larger than the preview's window, and at the highest quality.
    result.SetPixelGraphic(Picture(600, 400, DepthClass::Bits24));
    TVNOptionsForm form(&result);
    form.SetValues(OptionsFromSettings());
    form.JPEGWIntPreciseRB->setChecked(true);
    form.JPEGWQualityEdit->setText(" 100 ");
    ASSERT_TRUE(form.JPEGPrevButton->isEnabled());
    bool shown = false;
    // The click on the test button blocks while the preview is open, so the checks are queued
    // first and run in the preview's own event loop.
    QTimer::singleShot(0, &form, [&] {
        auto* preview = qobject_cast<TVNJPEGPreviewForm*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        shown = true;
        EXPECT_EQ(preview->windowTitle(), "Test der JPEG-Einstellungen");
        EXPECT_TRUE(preview->WTimeLabel->text().startsWith("Schreiben: "));
        EXPECT_TRUE(preview->RTimeLabel->text().startsWith("Lesen: "));
        EXPECT_TRUE(preview->FSizeLabel->text().endsWith(" KB."));
        EXPECT_EQ(preview->JPEGPrevPGImage->ActualZoomFactor(), 1.0L);
        EXPECT_TRUE(preview->JPEGPrevPGImage->GetCenter());
        EXPECT_EQ(preview->JPEGPrevPGImage->GetPixelGraphic()->GetWidth(), 600);
        EXPECT_EQ(JPEGCompQuality, 77);  // put back before the preview shows
        // Closes the preview; without this the click below would never return.
        preview->Button1->click();
    });
    form.JPEGPrevButton->click();
    // Guards against a preview that never opened, in which case the checks in the timer's function
    // would have been left out in silence.
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.JPEGPrevActionLabel->text(), "");
    ExpectPutBack();

    // Without a temporary folder no file can be made.
    {
        // This folder is never created, so the program's maker has nowhere to put a file.
        const TTempDirFor missing(folder / "missing");
        // Called directly and not through a click, because Qt doesn't support exceptions passing
        // through its signal delivery.
        EXPECT_THROW(form.JPEGPrevButtonClick(), std::exception);
    }
    EXPECT_EQ(form.JPEGPrevActionLabel->text(), "Schreibe Test-Datei!");
    ExpectPutBack();
}

TEST_F(OptionsTest, TheTestsFiguresInBothLanguages) {
    struct Case {
        TJPEGTestFigures figures;
        bool german;
        TJPEGTestCaptions expected;
    };
    // The figures are milliseconds for writing, milliseconds for reading, and bytes. 64 bytes are
    // 0.0625 KB, exactly between two thousandths, and 0.062 is expected. Zeros at the end are
    // dropped, so 1000 ms reads 1 and 2048 bytes read 2.
    const Case cases[] = {
        {{1500, 20, 64}, false, {"Test of JPEG-settings", "Write: 1.5 sec.", "Read: 0.02 sec.", "File-size: 0.062 KB."}},
        {{0, 1000, 2048}, false, {"Test of JPEG-settings", "Write: 0 sec.", "Read: 1 sec.", "File-size: 2 KB."}},
        {{1500, 20, 64},
         true,
         {"Test der JPEG-Einstellungen", "Schreiben: 1,5 Sek.", "Lesen: 0,02 Sek.", QString::fromUtf8("Datei-Größe: 0,062 KB.")}},
        // 1 byte is 0.9765625 thousandths: 0.001 KB; 3 bytes 2.9296875: 0.003 KB.
        {{1, 1, 3}, false, {"Test of JPEG-settings", "Write: 0.001 sec.", "Read: 0.001 sec.", "File-size: 0.003 KB."}},
    };
    for (const Case& c : cases) {
        Language = c.german ? LangGerman : LangEnglish;
        // The words follow the global Language and the separator follows the locale passed in, so
        // both have to be switched together.
        const TJPEGTestCaptions captions = JPEGTestCaptions(c.figures, c.german ? German : English);
        EXPECT_EQ(captions.Title, c.expected.Title);
        EXPECT_EQ(captions.WriteTime, c.expected.WriteTime);
        EXPECT_EQ(captions.ReadTime, c.expected.ReadTime);
        EXPECT_EQ(captions.FileSize, c.expected.FileSize);
    }
    Language = LangGerman;
    EXPECT_EQ(JPEGTestStageText(TJPEGTestStage::Reading), "Lese Test-Datei!");
    Language = LangEnglish;
    EXPECT_EQ(JPEGTestStageText(TJPEGTestStage::Writing), "Writing test-file!");
}

}  // namespace

/*
 * Checks the way from a typed size and a chosen palette to the finished result picture, first
 * through free functions and then through the main window. ByHand repeats the stages with direct
 * engine calls, and SamePicture compares pictures byte by byte. The tests on the WindowPipeline
 * fixture change an edit, a button or the source, read what the controls show, and call
 * ThreadStartTimerTimer themselves instead of waiting for the timer. AppSettings, Language and
 * ComboPaletteSelection are shared between tests, so their values have to be set before use. The
 * last test compares files from a run of the whole program.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "app/PaletteChoice.h"
#include "app/Pipeline.h"
#include "app/Settings.h"
#include "app/SizeConversion.h"
#include "app/SizeEdit.h"
#include "app/SettingsStore.h"
#include "app/StatusBar.h"
#include "app/VNMainForm.h"
#include "components/viewer/PGImage.h"
#include "engine/color/StandardPalettes.h"
#include "engine/formats/LoadSave.h"
#include "engine/processing/Filter.h"
#include "engine/processing/Frame.h"
#include "engine/processing/Quantize.h"
#include "engine/processing/Resample.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"
#include "tests/LanguageFor.h"
#include "tests/TempFolder.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one, and not in the anonymous namespace below. The quotes make an empty
// text or a trailing space visible in a failure message.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using namespace varnelo;

namespace {

// value() throws on a text that is no number, so a mistyped literal ends the test with an
// exception instead of passing as 0.
TDecimal Percent(const char* text) { return ParseDecimal(text, QLocale::c()).value(); }

// Covers both directions. Percent to pixels drops the fraction: 50 % of 101 is 50.5 and gives 50.
// Pixels to percent rounds up at the second decimal: 100 of 300 gives 33.34, because 33.33 % of
// 300 would be 99.99 and fall to 99 on the way back.
TEST(SizeConversion, PercentAndPixelsExactly) {
    struct TCase {
        int dimension;
        const char* percent;
        int pixels;
    };
    // The arithmetic has to be decimal: 0.29 × 100 in double comes out just below 29 and would be
    // cut to 28. Negative percentages give 0, and a product beyond int, as with 9e9999, stops at
    // 2147483647. 33.3333333333333 % of 3 stays just under 1 and so gives 0.
    for (const TCase& c : {TCase{100, "29", 29}, TCase{50, "58", 29}, TCase{1000, "32.3", 323}, TCase{100, "10", 10},
                           TCase{640, "5", 32}, TCase{101, "50", 50}, TCase{300, "33.34", 100}, TCase{480, "15.63", 75},
                           TCase{3, "999999", 29999},  // 999999 % of 3 pixels
                           TCase{100, "0", 0}, TCase{100, "-5", 0}, TCase{100, "1e2", 100}, TCase{100, "2.5e-1", 0},
                           TCase{2147483647, "100", 2147483647}, TCase{2147483647, "9e9999", 2147483647},
                           TCase{1000, "1e-9999", 0}, TCase{3, "33.3333333333333", 0}})
        EXPECT_EQ(PercentToPixels(c.dimension, Percent(c.percent)), c.pixels) << c.percent << " of " << c.dimension;

    struct TBack {
        int pixels;
        int dimension;
        const char* percent;
    };
    // Exact quotients stay short: 1 of 400 is 0.25, and 3 of 10 is 30 without a separator. 100 of
    // 640 is 15.625 and goes up to 15.63. The largest int taken of 1 pixel needs more than 32 bits
    // for its percentage.
    for (const TBack& c : {TBack{100, 300, "33.34"}, TBack{3, 10, "30"}, TBack{333, 1000, "33.3"}, TBack{100, 640, "15.63"},
                           TBack{999999, 3, "33333300"}, TBack{0, 10, "0"}, TBack{2147483647, 1, "214748364700"},
                           TBack{1, 400, "0.25"}, TBack{1, 10000, "0.01"}})
        EXPECT_EQ(DecimalToText(PixelsToPercent(c.pixels, c.dimension), QLocale::c()), c.percent) << c.pixels;
    // At most 15 significant digits are written, the last one rounded.
    EXPECT_EQ(DecimalToText({1234567890123456, -2}, QLocale::c()), "12345678901234.6");
    // The pair is a whole number and a power of ten, so -25 and -2 mean -0.25. The sign must
    // survive although the part before the separator is 0.
    EXPECT_EQ(DecimalToText({-25, -2}, QLocale::c()), "-0.25");
    // Digits beyond the eighteenth still count their places before the separator.
    EXPECT_EQ(ToLongDouble(Percent("12345678901234567890")), 12345678901234567800.0L);
    // The 5 lies past the eighteenth digit too, but behind the separator: it is dropped and must
    // not move the value up by another factor of ten, so the result equals the one above.
    EXPECT_EQ(ToLongDouble(Percent("12345678901234567890.5")), 12345678901234567800.0L);

    // Texts that are no number, in the locale's notation.
    for (const char* text : {"", "abc", "nan", "inf", "-inf", "1e", "1.2.3", "1,5", "--1", "5%", "0x10"})
        EXPECT_EQ(ParseDecimal(text, QLocale::c()), std::nullopt) << text;
    const QLocale german(QLocale::German);
    EXPECT_EQ(PercentToPixels(1000, ParseDecimal("32,3", german).value()), 323);
    // The point is not the German decimal separator. The text has to be refused, since reading it
    // as 323 would give a size ten times too large.
    EXPECT_EQ(ParseDecimal("32.3", german), std::nullopt);
    EXPECT_EQ(DecimalToText(PixelsToPercent(100, 640), german), "15,63");
    EXPECT_EQ(FloatToText(1234567.5L, german), "1234567,5");  // no group separators
    EXPECT_EQ(FloatToText(100.0L / 3.0L, QLocale::c()), "33.3333333333333");
    // 2147483648 is one more than an int holds, and the exponent form that ParseDecimal takes is
    // refused for whole numbers.
    for (const char* bad : {"1.5", "x", "", " 1", "2147483648", "1e3"}) EXPECT_EQ(ParseInteger(bad), std::nullopt) << bad;
    EXPECT_EQ(ParseInteger("-12"), -12);
}

TEST(PaletteChoice, ListsFollowThePaletteSizes) {
    struct TCase {
        // The sizes decide the list in which Source, Individual and Optimized appear: 2 colours go
        // to 1 bit, 16 to 4 bits, and 216 to 256 to 8 bits. A source size of 0 stands for a 24-bit
        // source and gives no Source row.
        int source, individual, optimized;
        const char* bits1;
        const char* bits4;
        const char* bits8;
    };
    const TCase cases[] = {
        {2, 216, 252, "Black&White|Source", "Gray 16|Gray 4|System 16|System Gray 4",
         "Gray 236|Gray 256|Individual|Optimized|Special 125|Special 216 (CLUT)|Special 252"},
        {16, 16, 16, "Black&White", "Gray 16|Gray 4|Individual|Optimized|Source|System 16|System Gray 4",
         "Gray 236|Gray 256|Special 125|Special 216 (CLUT)|Special 252"},
        {256, 216, 2, "Black&White|Optimized", "Gray 16|Gray 4|System 16|System Gray 4",
         "Gray 236|Gray 256|Individual|Source|Special 125|Special 216 (CLUT)|Special 252"},
        {0, 216, 252, "Black&White", "Gray 16|Gray 4|System 16|System Gray 4",
         "Gray 236|Gray 256|Individual|Optimized|Special 125|Special 216 (CLUT)|Special 252"},
    };
    const auto english = LanguageFor(LangEnglish);
    for (const TCase& c : cases) {
        // One remembered palette row for each of the 1, 4 and 8-bit lists; 7 is System 16 and 14
        // is Special 216 (CLUT), as the checks below show. Setting them in each pass keeps the
        // cases independent of each other.
        ComboPaletteSelection = {0, 7, 14};
        AppSettings.PaletteSelection = TrueColorSelection;
        TPaletteCombos combos;
        FillPaletteCombos(combos, c.source, c.individual, c.optimized);
        // Items and Selected are indexed by depth, 0 for 1 bit, 1 for 4 bits and 2 for 8 bits, and
        // CheckedDepth goes on with 3 for 24 bits. Joining the names pins their order as well as
        // their presence.
        EXPECT_EQ(combos.Items[0].join('|'), c.bits1) << c.source;
        EXPECT_EQ(combos.Items[1].join('|'), c.bits4) << c.source;
        EXPECT_EQ(combos.Items[2].join('|'), c.bits8) << c.source;
        // The remembered rows win over the defaults; the 24-bit radio stays ticked.
        EXPECT_EQ(combos.Items[2][combos.Selected[2]], "Special 216 (CLUT)");
        EXPECT_EQ(combos.Items[1][combos.Selected[1]], "System 16");
        EXPECT_EQ(combos.CheckedDepth, 3);
    }

    // A chosen individual palette moves to the depth its size fits, and its radio with it.
    ComboPaletteSelection = {0, 7, 14};
    // Row 17 is the individual palette at 8 bits. With 16 colours it is listed at 4 bits instead,
    // so CheckedDepth becomes 1 and ReadPaletteSelection stores row 9, the same choice at the
    // other depth.
    AppSettings.PaletteSelection = 17;
    TPaletteCombos combos;
    Language = LangGerman;
    FillPaletteCombos(combos, 0, 16, 252);
    EXPECT_EQ(combos.CheckedDepth, 1);
    EXPECT_EQ(combos.Items[1][combos.Selected[1]], "Individuell");
    ReadPaletteSelection(combos);
    EXPECT_EQ(AppSettings.PaletteSelection, 9);
    // Rows are matched by either name, so a list refilled in the other language keeps its choice.
    Language = LangEnglish;
    FillPaletteCombos(combos, 0, 16, 252);
    EXPECT_EQ(combos.Items[1][combos.Selected[1]], "Individual");
    ReadPaletteSelection(combos);
    EXPECT_EQ(AppSettings.PaletteSelection, 9);
    EXPECT_EQ(ComboPaletteSelection[1], 9);
    // A source choice with a 24-bit source is listed nowhere: the radios stay as they were.
    AppSettings.PaletteSelection = 16;
    // The earlier fills left 1 here. Setting 3 by hand first makes it visible that the next fill
    // does not touch the radios.
    combos.CheckedDepth = 3;
    FillPaletteCombos(combos, 0, 216, 252);
    EXPECT_EQ(combos.CheckedDepth, 3);
    // Both globals outlive the test, so they go back to the values it started with.
    ComboPaletteSelection = {0, 7, 14};
    AppSettings.PaletteSelection = TrueColorSelection;
}

TEST(Pipeline, MemoryNeedAndItsQuestion) {
    // The figures fit the larger of two sums: 3 bytes for each source and result pixel together,
    // or 6 bytes for each result pixel. So 4,000,000 + 1,000,000 pixels need 15,000,000 bytes by
    // the first, and 1,000,000 pixels enlarged to 4,000,000 need 24,000,000 by the second.
    EXPECT_EQ(MemoryNeed(2000 * 2000, 1000, 1000), 15000000);
    EXPECT_EQ(MemoryNeed(1000 * 1000, 500, 500), 3750000);
    EXPECT_EQ(MemoryNeed(1000 * 1000, 2000, 2000), 24000000);
    EXPECT_EQ(MemoryNeed(60000LL * 60000, 60000, 60000), 6LL * 60000 * 60000);  // 64 bits
    // 6 × 2147483647 × 2147483647 is about 2.8e19, more than the 9.2e18 a signed 64-bit integer
    // holds. The need has to stop at the maximum, since a wrapped value could look small and slip
    // under the memory limit.
    EXPECT_EQ(MemoryNeed(6000 * 4000, 2147483647, 2147483647), std::numeric_limits<std::int64_t>::max());
    // Such a size, asked for anyway, is refused with both its extents.
    TPixelGraphic photo;
    photo.SetSize(4, 4, DepthClass::Bits24);
    TPipelineSettings huge;
    huge.Width = huge.Height = 2147483647;
    try {
        RunPipeline(photo, huge, {});
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("2147483647 × 2147483647"), std::string::npos) << e.what();
    }
    const auto english = LanguageFor(LangEnglish);
    // A megabyte is 1,048,576 bytes here: 15,000,000 bytes are 14.305 MB and are shown with one
    // decimal, while 8,388,608 are exactly 8 and are shown with none. The separator comes from the
    // locale passed in, not from Language.
    EXPECT_TRUE(MemoryWarningText(15000000, QLocale::c()).contains("is 14.3 MB. "));
    EXPECT_TRUE(MemoryWarningText(8388608, QLocale::c()).contains(" is 8 MB. "));
    Language = LangGerman;
    EXPECT_TRUE(MemoryWarningText(24000000, QLocale(QLocale::German)).contains("bei 22,9 MB. "));
}

// The same size, depth, palette and pixel bytes.
testing::AssertionResult SamePicture(const TPixelGraphic& a, const TPixelGraphic& b) {
    // Size and depth are compared first, because the loop reads the lines of both pictures up to
    // the height of a. The palette counts too: equal indexes mean other colours under another
    // palette.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetDepthClass() != b.GetDepthClass())
        return testing::AssertionFailure() << a.GetWidth() << " x " << a.GetHeight() << " against " << b.GetWidth() << " x "
                                           << b.GetHeight() << ", or another depth";
    if (!std::ranges::equal(a.Palette(), b.Palette())) return testing::AssertionFailure() << "another palette";
    for (int y = 0; y < a.GetHeight(); ++y)
        if (!std::ranges::equal(a.ScanLine(y), b.ScanLine(y))) return testing::AssertionFailure() << "line " << y << " differs";
    return testing::AssertionSuccess();
}

// The stages as the engine's own calls, for comparison.
std::unique_ptr<TPixelGraphic> ByHand(const TPixelGraphic& source, const TPipelineSettings& s) {
    // The order of the stages matters: scale in 24 bits, sharpen, draw the border, map to the
    // palette. Sharpening before the border keeps the border's edge out of the filter, and mapping
    // last lets the filter work on colours instead of palette indexes.
    auto current = std::make_unique<TPixelGraphic>();
    current->SetSize(s.Width, s.Height, DepthClass::Bits24);
    current->SetStretchMode(s.StretchMode);
    int sw = source.GetWidth(), sh = source.GetHeight();
    // A source extent of 2n + 1 is read only up to 2n. For a width of 50, 101 columns become 100,
    // which is exactly two source columns for each result column, and the last one is left out.
    // Width and height are decided separately.
    if (s.MinimizeInterference && sw == 2 * s.Width + 1) sw = 2 * s.Width;
    if (s.MinimizeInterference && sh == 2 * s.Height + 1) sh = 2 * s.Height;
    StretchRect(*current, {0, 0, s.Width, s.Height}, source, {0, 0, sw, sh});
    if (s.Sharpen > 0) {
        auto next = std::make_unique<TPixelGraphic>();
        next->SetSize(s.Width, s.Height, DepthClass::Bits24);
        TConvFilter filter;
        filter.SetSharpenKernel(TBlurKind::bkTriangle, false, 0.75L, s.Sharpen);
        ApplyFilter(*next, filter, *current);
        // The stage reads the old picture while it writes the new one, so the old one may be
        // released only here, after the filter is done.
        current = std::move(next);
    }
    if (s.DoBorder) {
        auto next = std::make_unique<TPixelGraphic>();
        next->SetSize(s.Width, s.Height, DepthClass::Bits24);
        BorderFrom(*next, s.BorderEllipse, s.BorderWidth, s.BorderColor, *current);
        current = std::move(next);
    }
    if (s.Row.Depth == DepthClass::Bits24) return current;
    auto mapped = std::make_unique<TPixelGraphic>();
    mapped->SetSize(s.Width, s.Height, s.Row.Depth);
    mapped->SetDither(s.Dithering);
    mapped->SetRGBWeighting(s.RGBWeighting);
    // The palette is built from the scaled, sharpened and bordered picture, so the border colour
    // is counted too. System colours go in only above 16 entries, even when the setting asks for
    // them.
    if (s.Row.Optimized)
        CreateOptimizedPalette(*mapped, *current, s.OptimizedPaletteSize, s.OptimizedPaletteIncludeSys && s.OptimizedPaletteSize > 16);
    else if (s.Row.Individual) {
        // The count has to come before the entries, since the loop takes its bound from it.
        mapped->SetPaletteCount(static_cast<int>(s.IndividualPalette.size()));
        for (int i = 0; i < mapped->GetPaletteCount(); ++i) mapped->SetPaletteEntry(i, s.IndividualPalette[i]);
    } else
        mapped->SetPaletteIdent(s.Row.Ident);
    mapped->SetFastUnknownPalette(s.FastUnknownPalette);
    // Both pictures have the same size, so nothing is scaled here and the call only maps colours.
    // Palette, dithering and weighting therefore have to be set on the target beforehand.
    StretchFrom(*mapped, *current);
    return mapped;
}

// Gives a repeatable picture whose channels vary with both coordinates, so that a shifted line or
// a swapped channel shows up. The masks wrap each value into 0 to 255: at (10, 10) red is 480 &
// 255 = 224, green 100 and blue 235.
void FillPhoto(TPixelGraphic& photo, int width, int height) {
    photo.SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            photo.SetPixelColor(x, y, MakeRGB((x * 37 + y * 11) & 255, (x * y) & 255, (255 - x * 5 + y * 3) & 255));
}

TEST(Pipeline, StagesGiveTheEnginesPixels) {
    TPixelGraphic photo;
    // 101 is 2 × 50 + 1 and 61 is 2 × 30 + 1, so the 50 × 30 cases with interference minimising on
    // cut a column and a line from the source.
    FillPhoto(photo, 101, 61);
    struct TCase {
        int width, height, sharpen, row, optimized;
        bool border, oval, interference, dither;
        TStretchMode mode;
    };
    // Row 19 is 24 bits and skips the mapping, 12 is Gray 256, 14 is Special 216 (CLUT) and 17 is
    // the individual palette. Sharpen 0 leaves the filter out and 1 is the least that runs it. A
    // width of 0 must still give a picture object, not a null pointer.
    const TCase cases[] = {
        {50, 30, 50, 19, 252, false, false, true, true, TStretchMode::smPrecise},
        {50, 30, 0, 19, 252, false, false, false, true, TStretchMode::smFast},
        {120, 70, 100, 18, 252, true, true, false, true, TStretchMode::smPrecise},
        {40, 25, 30, 10, 16, true, false, false, false, TStretchMode::smPrecise},
        {33, 20, 1, 3, 2, false, false, false, true, TStretchMode::smFast},
        {50, 30, 50, 12, 252, false, false, true, true, TStretchMode::smPrecise},
        {50, 30, 50, 17, 252, false, false, true, true, TStretchMode::smPrecise},
        {0, 30, 50, 14, 252, false, false, true, true, TStretchMode::smPrecise},
    };
    for (const TCase& c : cases) {
        TPipelineSettings s;
        s.Width = c.width;
        s.Height = c.height;
        s.MinimizeInterference = c.interference;
        s.StretchMode = c.mode;
        s.Sharpen = c.sharpen;
        s.DoBorder = c.border;
        s.BorderWidth = 7;
        s.BorderColor = 0x3366CC;
        s.BorderEllipse = c.oval;
        s.Row = PaletteTable[c.row];
        s.OptimizedPaletteSize = c.optimized;
        s.Dithering = c.dither;
        // The standard palette's 216 colours serve as the individual palette, so that row 17 has
        // real entries to map to. For the other rows ByHand does not read them.
        const auto special = StandardPalette(TPaletteIdent::pSpecial216);
        s.IndividualPalette.assign(special.begin(), special.end());
        const auto result = RunPipeline(photo, s, {});
        const auto expected = ByHand(photo, s);
        ASSERT_TRUE(result);
        EXPECT_TRUE(SamePicture(*result, *expected)) << "palette row " << c.row;
    }
}

// The window's pipeline, its timer driven from the test.
class WindowPipeline : public testing::Test {
protected:
    // The defaults are set before FormCreate so that the form does not start with what an earlier
    // test left in AppSettings. UpdateControls comes after the picture is in the viewer; it leaves
    // a run waiting for half the size, 150 × 100.
    void SetUp() override {
        SetDefaultSettings();
        Language = LangEnglish;
        FillPhoto(photo, 300, 200);
        form.FormCreate({});
        form.ApplyLanguage();
        form.SourcePGImage->AssignPixelGraphic(&photo);
        form.UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
    }
    // AppSettings is not part of the fixture, and one test lowers and raises this limit. Putting
    // it back keeps the memory question from appearing, or staying away, in tests that do not
    // expect it.
    void TearDown() override { AppSettings.MemWarning = 8; }
    // Members are destroyed in reverse order, so the form goes first and photo, whose address the
    // viewer was given, outlives it.
    TPixelGraphic photo;
    TVNMainForm form;
};

TEST_F(WindowPipeline, AChangeWaitsThenOneRunGivesTheResult) {
    EXPECT_EQ(form.ResultWidthPixelsEdit->text(), "150");
    EXPECT_EQ(form.ResultHeightPixelsEdit->text(), "100");
    EXPECT_TRUE(form.ThreadStartTimer->isActive());
    EXPECT_EQ(form.ThreadStartTimer->interval(), 1500);
    EXPECT_EQ(form.StatusBar->PanelText(0), "WAITING");
    EXPECT_FALSE(form.ResultSaveToFileAsBitBtn->isEnabled());

    form.ResultWidthPercentEdit->setFocus();
    form.ResultWidthPercentEdit->setText("10");  // typed: the handler runs with the edit as sender
    // 10 % of 300 is 30. The aspect ratio is kept, so the height takes over the 10 % and becomes
    // 20 of 200.
    EXPECT_EQ(form.ResultWidthPixelsEdit->text(), "30");
    EXPECT_EQ(form.ResultHeightPercentEdit->text(), "10");
    EXPECT_EQ(form.ResultHeightPixelsEdit->text(), "20");
    EXPECT_EQ(form.ThreadStartTimer->interval(), 1500);

    // Stands for the timeout. The run is finished when the call returns, so the result can be read
    // at once.
    form.ThreadStartTimerTimer();
    EXPECT_FALSE(form.ThreadStartTimer->isActive());
    const TPixelGraphic* result = form.ResultPGImage->GetPixelGraphic();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetWidth(), 30);
    EXPECT_EQ(result->GetHeight(), 20);
    EXPECT_EQ(form.StatusBar->PanelText(0), "READY");
    EXPECT_TRUE(form.ResultSaveToFileAsBitBtn->isEnabled());
    EXPECT_EQ(AppSettings.WidthPercent, 10.0L);

    // A letter typed into a percent edit: "0", selected, and 0 pixels. The change alone turns
    // the buttons of the result off until its run.
    form.ResultWidthPercentEdit->setText("1x");
    EXPECT_FALSE(form.ResultSaveToFileAsBitBtn->isEnabled());
    EXPECT_FALSE(form.ResultSaveToClipboardBitBtn->isEnabled());
    EXPECT_EQ(form.ResultWidthPercentEdit->text(), "0");
    // With the 0 selected, the next digit typed replaces it instead of being added to it.
    EXPECT_EQ(form.ResultWidthPercentEdit->selectedText(), "0");
    EXPECT_EQ(form.ResultWidthPixelsEdit->text(), "0");
    // A 0-pixel result ends ready, with every command of the result off: the menu's too, which
    // a change leaves as they were.
    ASSERT_TRUE(form.FileSaveAsMainMenuItem->isEnabled());
    form.ThreadStartTimerTimer();
    EXPECT_EQ(form.StatusBar->PanelText(0), "READY");
    EXPECT_FALSE(form.ResultSaveToFileAsBitBtn->isEnabled());
    EXPECT_FALSE(form.ResultSaveToClipboardBitBtn->isEnabled());
    for (const QAction* item : {form.FileSaveAsMainMenuItem, form.CopyMenuItem, form.FilePrintResultMainMenuItem})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
}

TEST_F(WindowPipeline, AChangeDuringARunAbortsItAndTheTimerRetries) {
    bool changed = false;
    // Queued with no delay, the lambda cannot run before the slot called below handles events
    // during its run. It thus changes the size in the middle of that run, and the flag proves that
    // this happened.
    QTimer::singleShot(0, &form, [&] {
        form.ResultWidthPercentEdit->setFocus();
        form.ResultWidthPercentEdit->setText("20");
        changed = true;
        form.ThreadStartTimerTimer();  // fires while the first run is still on the stack
        // The nested call must not start a second run. It only arms the timer with the short
        // interval, to try again when the first run has left the stack.
        EXPECT_TRUE(form.ThreadStartTimer->isActive());
        EXPECT_EQ(form.ThreadStartTimer->interval(), 100);
    });
    form.ThreadStartTimerTimer();
    EXPECT_TRUE(changed);
    EXPECT_EQ(form.StatusBar->PanelText(0), "WAITING");
    EXPECT_TRUE(form.ResultPGImage->GetPixelGraphic()->GetEmpty());  // the aborted run is dropped
    EXPECT_TRUE(form.ThreadStartTimer->isActive());
    // The retry takes the size typed in the meantime: 20 % of 300 is 60.
    form.ThreadStartTimerTimer();
    EXPECT_EQ(form.ResultPGImage->GetPixelGraphic()->GetWidth(), 60);
    EXPECT_EQ(form.StatusBar->PanelText(0), "READY");
}

// A run copies the source only when it has changed since the last run, and every change the
// source viewer hears of counts: a new picture of the same size, and one changed in place.
TEST_F(WindowPipeline, EachRunSeesTheSourceAsItIsNow) {
    // The expected size is fixed at 150 × 100, half of 300 × 200, so the pictures passed in need
    // that size. UpdateControls is not called between the runs: the viewer's own notice of the
    // change has to be enough.
    const auto expectRunOf = [&](const TPixelGraphic& source) {
        form.ThreadStartTimerTimer();
        const TPixelGraphic* result = form.ResultPGImage->GetPixelGraphic();
        ASSERT_NE(result, nullptr);
        const auto expected = RunPipeline(source, CurrentPipelineSettings(150, 100, form.InterferenceCB->isChecked()), {});
        EXPECT_TRUE(SamePicture(*result, *expected));
    };
    expectRunOf(photo);
    // Nothing has changed since the run before, so this one works from the copy already made and
    // has to give the same pixels.
    expectRunOf(photo);
    TPixelGraphic other;
    FillPhoto(other, 300, 200);
    // One flat colour over the upper half makes a run on an outdated copy fail the comparison,
    // although both pictures have the same size.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) other.SetPixelColor(x, y, MakeRGB(200, 10, 10));
    form.SourcePGImage->AssignPixelGraphic(&other);
    expectRunOf(other);
    form.SourcePGImage->WaitForPixelGraphic()->Assign(photo);  // in place, announced by the picture
    expectRunOf(photo);
}

TEST_F(WindowPipeline, NoToTheMemoryQuestionAndAnErrorRunNothing) {
    // 400 % gives 1200 × 800, and 6 × 960,000 bytes are about 5.5 MB, well over a limit of 1 MB.
    AppSettings.MemWarning = 1;
    form.ResultWidthPercentEdit->setFocus();
    form.ResultWidthPercentEdit->setText("400");
    // The question is modal and holds the slot until it is answered, so the answer has to be
    // queued before the slot is called. Rejecting the dialog means No.
    QTimer::singleShot(0, &form, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
    });
    form.ThreadStartTimerTimer();
    EXPECT_FALSE(form.ThreadStartTimer->isActive());
    EXPECT_EQ(form.StatusBar->PanelText(0), "WAITING");
    EXPECT_TRUE(form.ResultPGImage->GetPixelGraphic()->GetEmpty());

    // The question comes from a need of exactly the limit on: 6 × 1024 × 512 bytes are 3 MB.
    AppSettings.MemWarning = 3;
    // With the ratio kept, typing the height would move the width away from 1024 again.
    form.ResultKeepAspectRatioCB->setChecked(false);
    // One line less makes the difference: 6 × 1024 × 511 is 3,139,584 bytes, 6144 below the limit
    // of 3,145,728.
    for (const auto& [height, asked] : {std::pair{512, true}, std::pair{511, false}}) {
        form.ResultWidthPixelsEdit->setFocus();
        form.ResultWidthPixelsEdit->setText("1024");
        form.ResultHeightPixelsEdit->setFocus();
        form.ResultHeightPixelsEdit->setText(QString::number(height));
        // The lambda holds a reference to this variable, which ends with the pass. Handling the
        // events below makes sure that the lambda has run by then, even when no dialog opened.
        bool shown = false;
        QTimer::singleShot(0, &form, [&shown] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = true;
                box->reject();
            }
        });
        form.ThreadStartTimerTimer();
        QApplication::processEvents();  // the check above runs also when no box came
        EXPECT_EQ(shown, asked) << height;
        EXPECT_EQ(form.ResultPGImage->GetPixelGraphic()->GetEmpty(), asked) << height;
    }

    // A negative size reaches the engine, which refuses it; no retry follows.
    AppSettings.MemWarning = 1024;
    form.ResultWidthPixelsEdit->setFocus();
    form.ResultWidthPixelsEdit->setText("-5");
    EXPECT_EQ(form.ResultWidthPixelsEdit->text(), "-5");
    // The engine's exception passes through the slot to the caller. The timer has to stay off,
    // since the same size would fail again at every retry.
    EXPECT_THROW(form.ThreadStartTimerTimer(), std::exception);
    EXPECT_FALSE(form.ThreadStartTimer->isActive());
    EXPECT_EQ(form.StatusBar->PanelText(0), "WAITING");
}

TEST_F(WindowPipeline, ControlsFollowTheSourceAndThePalette) {
    EXPECT_TRUE(form.Result8BitRB->isEnabled());
    EXPECT_EQ(form.SourceSizeLabel->text(), "Width: 300; Height: 200");
    EXPECT_EQ(form.SourceColorLabel->text(), "Bits per pixel: 24; Max. colors: 16777216");
    EXPECT_EQ(form.ResultPalette8BitComboBox->currentText(), "Special 216 (CLUT)");
    EXPECT_FALSE(form.ResultDitheringCB->isVisible() && form.isVisible());
    // Choosing a grey palette shows the weighting box, a 24-bit result hides dithering.
    form.ResultPalette8BitComboBox->setFocus();
    form.ResultPalette8BitComboBox->setCurrentText("Gray 256");
    EXPECT_TRUE(form.Result8BitRB->isChecked());
    EXPECT_EQ(AppSettings.PaletteSelection, 12);
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false whenever
    // the window around it is not shown, and so could not tell the two cases apart.
    EXPECT_FALSE(form.ResultRGBWeightingCB->isHidden());
    EXPECT_FALSE(form.ResultDitheringCB->isHidden());
    form.Result24BitRB->setFocus();
    form.Result24BitRB->click();
    EXPECT_EQ(AppSettings.PaletteSelection, 19);
    EXPECT_TRUE(form.ResultDitheringCB->isHidden());
    // A 301-pixel-wide source at 150 pixels offers interference minimising.
    EXPECT_TRUE(form.InterferenceCB->isHidden());
    TPixelGraphic odd;
    FillPhoto(odd, 301, 200);
    form.SourcePGImage->AssignPixelGraphic(&odd);
    form.UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
    // 50 % of 301 is 150.5 and is cut to 150, and 2 × 150 + 1 is 301 again, the case the box is
    // meant for.
    EXPECT_EQ(form.ResultWidthPixelsEdit->text(), "150");
    EXPECT_FALSE(form.InterferenceCB->isHidden());
    // An empty source disables the result page and hides the box again.
    form.SourcePGImage->SetPixelGraphic(std::make_unique<TPixelGraphic>());
    form.UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
    EXPECT_FALSE(form.Result8BitRB->isEnabled());
    EXPECT_TRUE(form.InterferenceCB->isHidden());
    EXPECT_TRUE(form.SourceSizeLabel->text().isEmpty());
}

// A decimal as the edits show it, in the locale's notation.
QString Shown(const char* decimal) { return QString::fromLatin1(decimal).replace('.', QLocale().decimalPoint()); }

// With the aspect ratio kept, a size typed in either dimension, in pixels or in percent, moves
// the other, each percentage taken of its own dimension; ticking the box brings the height back
// to the width's percentage.
TEST_F(WindowPipeline, KeepingTheAspectRatioCouplesTheDimensions) {
    // The steps run on one form and each starts from the sizes the one before has left, so adding,
    // moving or dropping a row changes what the later ones must expect.
    struct TStep {
        QWidget* control;
        const char* typed;  // nullptr: clicked
        const char* widthPercent;
        const char* widthPixels;
        const char* heightPercent;
        const char* heightPixels;
    };
    // In the second row 50 of 200 is 25 %, and 25 % of 300 is 75. With the box off, 80 % gives a
    // height of 160 and leaves the width alone, and 30 pixels give 10 % and leave the height
    // alone. Ticking the box hands the 10 % to the height, 20 of 200.
    const TStep steps[] = {
        {form.ResultWidthPixelsEdit, "100", "33.34", "100", "33.34", "66"},  // 100 of 300; 33.34 % of 200
        {form.ResultHeightPixelsEdit, "50", "25", "75", "25", "50"},
        {form.ResultKeepAspectRatioCB, nullptr, "25", "75", "25", "50"},  // off: nothing moves
        {form.ResultHeightPercentEdit, "80", "25", "75", "80", "160"},
        {form.ResultWidthPixelsEdit, "30", "10", "30", "80", "160"},
        {form.ResultKeepAspectRatioCB, nullptr, "10", "30", "10", "20"},  // on: the width wins
        {form.ResultHeightPercentEdit, "40", "40", "120", "40", "80"},
    };
    for (const TStep& step : steps) {
        step.control->setFocus();
        // The text also tells the class of the control. static_cast checks nothing, so a row for a
        // size edit needs a text and a row for the check box needs nullptr.
        if (step.typed != nullptr)
            static_cast<TSizeEdit*>(step.control)->setText(step.typed);
        else
            static_cast<QCheckBox*>(step.control)->click();
        const std::string at = step.control->objectName().toStdString() + " " + (step.typed ? step.typed : "clicked");
        EXPECT_EQ(form.ResultWidthPercentEdit->text(), Shown(step.widthPercent)) << at;
        EXPECT_EQ(form.ResultWidthPixelsEdit->text(), step.widthPixels) << at;
        EXPECT_EQ(form.ResultHeightPercentEdit->text(), Shown(step.heightPercent)) << at;
        EXPECT_EQ(form.ResultHeightPixelsEdit->text(), step.heightPixels) << at;
    }
    form.ThreadStartTimerTimer();
    EXPECT_EQ(form.ResultPGImage->GetPixelGraphic()->GetWidth(), 120);
    EXPECT_EQ(form.ResultPGImage->GetPixelGraphic()->GetHeight(), 80);
}

// Without the aspect ratio kept, each percentage is stored from its own edit by the finished
// run, and the next start shows both as they were.
TEST_F(WindowPipeline, BothPercentagesOutlastARestart) {
    form.ResultKeepAspectRatioCB->setFocus();
    form.ResultKeepAspectRatioCB->click();
    ASSERT_FALSE(form.ResultKeepAspectRatioCB->isChecked());
    for (auto [edit, percent] : {std::pair{form.ResultWidthPercentEdit, "30"}, std::pair{form.ResultHeightPercentEdit, "70"}}) {
        edit->setFocus();
        edit->setText(percent);
    }
    // Has to come before WriteSettings, which is handed only the store and saves AppSettings, not
    // what the edits show. 30 % of 300 is 90, and 70 % of 200 is 140.
    form.ThreadStartTimerTimer();
    ASSERT_EQ(form.ResultPGImage->GetPixelGraphic()->GetWidth(), 90);
    ASSERT_EQ(form.ResultPGImage->GetPixelGraphic()->GetHeight(), 140);
    const TTempFolder folder;
    const QString file = QString::fromStdString((folder.Path() / "Varnelo.conf").string());
    {
        // The block ends this QSettings before the next one is opened; its destructor writes
        // pending changes to the file.
        QSettings store(file, QSettings::IniFormat);
        WriteSettings(store);
    }
    // Wipes the percentages held in memory, so that the 30 and 70 checked below can only come from
    // the file.
    SetDefaultSettings();
    QSettings store(file, QSettings::IniFormat);
    ReadSettings(store);
    EXPECT_EQ(AppSettings.WidthPercent, 30.0L);
    EXPECT_EQ(AppSettings.HeightPercent, 70.0L);
    TVNMainForm restarted;
    restarted.FormCreate({});
    restarted.SourcePGImage->AssignPixelGraphic(&photo);
    restarted.UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
    EXPECT_EQ(restarted.ResultWidthPercentEdit->text(), "30");
    EXPECT_EQ(restarted.ResultHeightPercentEdit->text(), "70");
    EXPECT_EQ(restarted.ResultWidthPixelsEdit->text(), "90");
    EXPECT_EQ(restarted.ResultHeightPixelsEdit->text(), "140");
}

// A new source empties the result and disables what acts on it until the next run has finished;
// what acts on the source follows whether there is one.
TEST_F(WindowPipeline, ANewSourceEmptiesTheResultAndSwitchesTheCommands) {
    // The names of those enabled.
    const auto enabled = [](const std::vector<QObject*>& controls) {
        // The lists hold QObject pointers because menu items are QActions and not widgets, so one
        // of the two casts gives null for each control. Returning names instead of a count lets a
        // failure show which control is wrong.
        QStringList on;
        for (const QObject* control : controls) {
            const auto* widget = qobject_cast<const QWidget*>(control);
            const auto* item = qobject_cast<const QAction*>(control);
            if ((widget != nullptr && widget->isEnabled()) || (item != nullptr && item->isEnabled())) on << control->objectName();
        }
        return on.join(' ');
    };
    const auto all = [](const std::vector<QObject*>& controls) {
        QStringList names;
        for (const QObject* control : controls) names << control->objectName();
        return names.join(' ');
    };
    const std::vector<QObject*> resultCommands = {form.FileSaveAsMainMenuItem, form.ResultSaveToFileAsBitBtn,
                                                  form.CopyMenuItem, form.ResultSaveToClipboardBitBtn,
                                                  form.FilePrintResultMainMenuItem};
    const std::vector<QObject*> sourceControls = {
        form.Result1BitRB, form.ResultPalette1BitComboBox, form.Result4BitRB, form.ResultPalette4BitComboBox,
        form.Result8BitRB, form.ResultPalette8BitComboBox, form.Result24BitRB, form.ResultWidthPercentEdit,
        form.ResultWidthPixelsEdit, form.ResultHeightPercentEdit, form.ResultHeightPixelsEdit,
        form.ResultKeepAspectRatioCB, form.ResultStretchModeFastRB, form.ResultStretchModePreciseRB,
        form.SharpenTrackBar, form.NoBorderRB, form.RectBorderRB, form.OvalBorderRB, form.FilePrintSourceMainMenuItem};
    form.ThreadStartTimerTimer();
    // Stops the test unless all the commands start enabled, since otherwise finding them off below
    // would prove nothing.
    ASSERT_EQ(enabled(resultCommands), all(resultCommands));

    TPixelGraphic other;
    FillPhoto(other, 40, 30);
    form.SourcePGImage->AssignPixelGraphic(&other);
    form.UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
    // Checked before any further run: the old result has to be gone as soon as the source changes,
    // so that it cannot be saved or printed as the new one's.
    EXPECT_EQ(form.ResultPGImage->GetPixelGraphic()->GetWidth(), 0);
    EXPECT_EQ(form.ResultPGImage->GetPixelGraphic()->GetHeight(), 0);
    EXPECT_EQ(enabled(resultCommands), "");
    EXPECT_EQ(enabled(sourceControls), all(sourceControls));
    form.ThreadStartTimerTimer();
    EXPECT_EQ(enabled(resultCommands), all(resultCommands));

    // No source is expressed by an empty picture, not by a null pointer.
    form.SourcePGImage->SetPixelGraphic(std::make_unique<TPixelGraphic>());
    form.UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
    EXPECT_EQ(enabled(resultCommands), "");
    EXPECT_EQ(enabled(sourceControls), "");
}

// The interference box is offered when either extent shrinks from 2n + 1 to n, for a source of
// at least 2 × 2.
TEST(ResultPage, TheInterferenceBoxFollowsTheWidthAndTheHeight) {
    struct TCase {
        int width, height;
        const char* widthPercent;
        const char* heightPercent;
        bool shown;
    };
    // 101 at 50 % gives 50, and 2 × 50 + 1 is 101, so the box shows; 81 at 49 % gives 39, and 79
    // is not 81, so the height alone does not show it. In the last two rows one extent does shrink
    // from 3 to 1, but the other is below 2 and keeps the box hidden.
    const TCase cases[] = {
        {101, 80, "50", "50", true},  {100, 80, "50", "50", false}, {100, 81, "50", "50", true},
        {101, 81, "50", "49", true},  {100, 81, "50", "49", false}, {3, 3, "50", "50", true},
        {1, 3, "100", "50", false},   {3, 1, "50", "100", false},
    };
    for (const TCase& c : cases) {
        SetDefaultSettings();
        Language = LangEnglish;
        // Switched off before the form is created, because otherwise the height percentage typed
        // second would overwrite the width's: 50 and 49 would end as 49 and 49.
        AppSettings.KeepAspectRatio = false;
        TPixelGraphic source;
        FillPhoto(source, c.width, c.height);
        TVNMainForm form;
        form.FormCreate({});
        form.SourcePGImage->AssignPixelGraphic(&source);
        form.UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
        for (auto [edit, percent] : {std::pair{form.ResultWidthPercentEdit, c.widthPercent}, std::pair{form.ResultHeightPercentEdit, c.heightPercent}}) {
            edit->setFocus();
            edit->setText(percent);
        }
        EXPECT_EQ(!form.InterferenceCB->isHidden(), c.shown) << c.width << " x " << c.height;
        EXPECT_EQ(!form.InterferenceLabel->isHidden(), c.shown) << c.width << " x " << c.height;
        // Typing leaves a run waiting that this test does not want, so processing is stopped
        // before the form and then the source go out of scope.
        form.StopProcessing();
    }
}

// The weighting box stands beside the grey palettes alone, the dithering box beside every palette.
TEST_F(WindowPipeline, TheMappingBoxesFollowThePalette) {
    struct TCase {
        QComboBox* combo;  // nullptr: the 24-bit radio
        QRadioButton* depth;
        const char* name;
        bool weighting;
        bool dithering;
    };
    const TCase cases[] = {
        {form.ResultPalette1BitComboBox, form.Result1BitRB, "Black&White", true, true},
        {form.ResultPalette4BitComboBox, form.Result4BitRB, "Gray 4", true, true},
        {form.ResultPalette4BitComboBox, form.Result4BitRB, "Gray 16", true, true},
        {form.ResultPalette4BitComboBox, form.Result4BitRB, "System Gray 4", true, true},
        {form.ResultPalette4BitComboBox, form.Result4BitRB, "System 16", false, true},
        {form.ResultPalette8BitComboBox, form.Result8BitRB, "Gray 236", true, true},
        {form.ResultPalette8BitComboBox, form.Result8BitRB, "Gray 256", true, true},
        {form.ResultPalette8BitComboBox, form.Result8BitRB, "Special 125", false, true},
        {form.ResultPalette8BitComboBox, form.Result8BitRB, "Special 216 (CLUT)", false, true},
        {form.ResultPalette8BitComboBox, form.Result8BitRB, "Special 252", false, true},
        {form.ResultPalette8BitComboBox, form.Result8BitRB, "Optimized", false, true},
        {nullptr, form.Result24BitRB, "True-Color", false, false},
    };
    for (const TCase& c : cases) {
        if (c.combo != nullptr) {
            c.combo->setFocus();
            c.combo->setCurrentText(c.name);
            // On a list that is not editable, setCurrentText() leaves the current row alone when
            // the name is missing. Without this check the case would then test the previous
            // palette under the new name.
            ASSERT_EQ(c.combo->currentText(), c.name);
        }
        c.depth->setFocus();  // clicked, as a user does
        c.depth->click();
        EXPECT_EQ(!form.ResultRGBWeightingCB->isHidden(), c.weighting) << c.name;
        EXPECT_EQ(!form.ResultDitheringCB->isHidden(), c.dithering) << c.name;
    }
}

TEST(SaveHints, AtMostOneHintByFormatAndPicture) {
    struct TCase {
        const char* ext;
        DepthClass depth;
        TPaletteIdent ident;
        const char* starts;  // empty: no hint
    };
    using enum TPaletteIdent;
    // The same picture is judged by the extension: 8-bit Gray 256 suits jpg and pgm but draws a
    // hint for ppm. Being grey is not enough for pgm, as Gray 236 shows, nor is 1 bit enough for
    // pbm when the two colours are not Black&White.
    const TCase cases[] = {
        {"jpg", DepthClass::Bits24, pTrueColor, ""},      {"jpg", DepthClass::Bits8, pGray256, ""},
        {"jpeg", DepthClass::Bits4, pSys16, "The JPG"},   {"jif", DepthClass::Bits8, pSpecial216, "The JPG"},
        {"ppm", DepthClass::Bits8, pGray256, "The PPM"},  {"ppm", DepthClass::Bits24, pTrueColor, ""},
        {"pgm", DepthClass::Bits8, pGray256, ""},         {"pgm", DepthClass::Bits8, pGray236, "The PGM"},
        {"pgm", DepthClass::Bits24, pTrueColor, "The PGM"}, {"pbm", DepthClass::Bits1, pBlackWhite, ""},
        {"pbm", DepthClass::Bits1, pUnknown, "The PBM"},  {"bmp", DepthClass::Bits4, pSys16, ""},
        {"png", DepthClass::Bits1, pUnknown, ""},
    };
    const auto english = LanguageFor(LangEnglish);
    for (const TCase& c : cases) {
        TPixelGraphic result;
        result.SetSize(2, 2, c.depth);
        // An unknown palette cannot be asked for by its ident. It is made from Black&White by
        // changing one entry, after which it no longer matches that palette. The ident therefore
        // has to be set before the entry.
        if (c.depth != DepthClass::Bits24) result.SetPaletteIdent(c.ident == pUnknown ? pBlackWhite : c.ident);
        if (c.ident == pUnknown) result.SetPaletteEntry(0, 0x123456);
        const QString hint = TVNMainForm::SaveHint(c.ext, result);
        // The first character of an empty text is the terminating zero, so such a row demands that
        // there is no hint at all. startsWith("") alone would accept any hint.
        EXPECT_TRUE(*c.starts ? hint.startsWith(c.starts) : hint.isEmpty()) << c.ext << " " << hint.toStdString();
    }
    TPixelGraphic oneBit;
    oneBit.SetSize(2, 2, DepthClass::Bits1);
    oneBit.SetPaletteIdent(TPaletteIdent::pBlackWhite);
    oneBit.SetPaletteEntry(0, 0x123456);
    EXPECT_EQ(MessageLabelText(TVNMainForm::SaveHint("pbm", oneBit)),
              "The PBM-format is specially suited to save Black&White graphics.\n\nSave anyway?");
    Language = LangGerman;
    EXPECT_TRUE(TVNMainForm::SaveHint("pbm", oneBit).startsWith(QString::fromUtf8("Das PBM-Format")));
}

}  // namespace

namespace {

// Run by tests/app/program-test.sh after the program has saved a result: the saved file holds
// the engine's stages for the source and the settings the program stored at exit.
TEST(WholeProgram, TheSavedResultHasTheStagesPixels) {
    const QString source = qEnvironmentVariable("VARNELO_PROGRAM_SOURCE");
    const QString saved = qEnvironmentVariable("VARNELO_PROGRAM_RESULT");
    const QString settingsFile = qEnvironmentVariable("VARNELO_PROGRAM_SETTINGS");
    // An ordinary run of the tests has none of these variables, so the test is skipped there and
    // not counted as failed.
    if (source.isEmpty() || saved.isEmpty() || settingsFile.isEmpty()) GTEST_SKIP() << "run by the program test";
    SetDefaultSettings();
    QSettings store(settingsFile, QSettings::NativeFormat);
    ReadSettings(store);
    TPixelGraphic photo, result;
    LoadFromFile(photo, source.toStdString());
    LoadFromFile(result, saved.toStdString());
    const QLocale c = QLocale::c();
    // The percentages are stored as floating point, where 32.3 has no exact value. Writing them as
    // text with at most 15 digits and parsing that brings back the decimal, so 32.3 % of 1000
    // gives 323 pixels here just as it does when typed.
    TPipelineSettings s = CurrentPipelineSettings(
        PercentToPixels(photo.GetWidth(), ParseDecimal(FloatToText(AppSettings.WidthPercent, c), c).value()),
        PercentToPixels(photo.GetHeight(), ParseDecimal(FloatToText(AppSettings.HeightPercent, c), c).value()), AppSettings.MinimizeInterference);
    // Uses the separate engine calls and not RunPipeline, so that a mistake in the pipeline cannot
    // appear on both sides of the comparison.
    const auto expected = ByHand(photo, s);
    // The result has been through a file, so the comparison holds only for a format that keeps
    // depth, palette and pixels without loss.
    EXPECT_TRUE(SamePicture(result, *expected));
}

}  // namespace

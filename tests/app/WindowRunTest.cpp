// The window's run as a user drives it: the result controls and the options reach the stages,
// a change, a new source or closing stops the stage that runs, the questions and the status bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>

#include "app/Settings.h"
#include "app/SizeEdit.h"
#include "app/StatusBar.h"
#include "app/VNMainForm.h"
#include "app/VNOptionsForm.h"
#include "components/viewer/PGImage.h"
#include "engine/core/Errors.h"
#include "engine/formats/LoadSave.h"
#include "engine/image/PixelGraphic.h"
#include "platform/Clock.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"
#include "tests/TempFolder.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using namespace varnelo;

namespace {

std::unique_ptr<TPixelGraphic> Filled(int width, int height, const std::function<TRGB(int x, int y)>& color) {
    auto picture = std::make_unique<TPixelGraphic>();
    picture->SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture->SetPixelColor(x, y, color(x, y));
    return picture;
}

std::unique_ptr<TPixelGraphic> Uniform(int width, int height, TRGB color) {
    return Filled(width, height, [color](int, int) { return color; });
}

// Colours that differ from pixel to pixel, so that every stage has work in every row.
std::unique_ptr<TPixelGraphic> Photo(int width, int height) {
    return Filled(width, height, [](int x, int y) { return MakeRGB((x * 37 + y * 11) & 255, (x * y) & 255, (255 - x * 5 + y * 3) & 255); });
}

// Makes every progress report of the window's run handle events once, by moving the clock on
// before each, and calls onReport there with the number of the report, from 1.
class TEveryReport {
public:
    TEveryReport(TVNMainForm& form, std::function<void(int report)> onReport)
        : form_(form), onReport_(std::move(onReport)) {
        SetTickCountOverride(clock_);
        Post();
    }
    ~TEveryReport() { SetTickCountOverride(std::nullopt); }
    int Reports() const { return reports_; }

private:
    void Post() {
        QTimer::singleShot(0, &context_, [this] {
            if (!form_.Busy()) return;  // the run has ended
            ++reports_;
            onReport_(reports_);
            clock_ += 1000;
            SetTickCountOverride(clock_);
            Post();
        });
    }
    TVNMainForm& form_;
    std::function<void(int)> onReport_;
    QObject context_;  // takes a call still posted along when this ends
    std::int64_t clock_ = TickCount() + 1000000;
    int reports_ = 0;
};

// Answers the next message box with the named button ("Yes", "No", "OK") and keeps its text.
void Answer(const char* button, QString* text = nullptr) {
    QTimer::singleShot(0, [button, text] {
        auto* box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        if (text != nullptr) *text = box->findChild<QLabel*>("Message")->text();
        box->findChild<QPushButton*>(button)->click();
    });
}

// Chooses a palette by name and ticks its depth, as a user does with the list and the radio.
void Select(QComboBox* combo, QRadioButton* depth, const char* name) {
    combo->setFocus();  // the handler takes the focused control as the one changed
    combo->setCurrentText(name);
    depth->click();
}

void Tick(QAbstractButton* box, bool on) {
    if (box->isChecked() != on) box->click();
}

class WindowRun : public testing::Test {
protected:
    void SetUp() override {
        SetDefaultSettings();
        Language = LangEnglish;
        AppSettings.WidthPercent = AppSettings.HeightPercent = 100.0L;
        AppSettings.Sharpen = 0;
        DisplayDepthClass = 3;
    }
    void TearDown() override {
        SetDefaultSettings();
        Language = LangEnglish;
        PGGermanMessages = false;
    }
    // A window built from the settings of now, with source as its source.
    static std::unique_ptr<TVNMainForm> Window(const TPixelGraphic& source) {
        auto form = std::make_unique<TVNMainForm>();
        form->FormCreate({});
        form->ApplyLanguage();
        form->SourcePGImage->AssignPixelGraphic(&source);
        form->UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
        return form;
    }
    static TPixelGraphic& Result(TVNMainForm& form) { return *form.ResultPGImage->WaitForPixelGraphic(); }
};

// The settings a user gives on the result page and in the options reach the stages: each case
// sets controls on a small picture and knows pixels of the result from the stage's rule.
TEST_F(WindowRun, TheResultControlsSetWhatTheStagesDo) {
    // Columns of grey 0 and 200 in turn.
    const auto stripes = Filled(8, 6, [](int x, int) { return Gray(x % 2 == 0 ? 0 : 200); });
    const auto black = Uniform(101, 61, Gray(0));
    const auto grey = Uniform(16, 16, Gray(128));
    const auto blue = Uniform(8, 8, MakeRGB(0, 0, 255));
    const auto red = Uniform(8, 8, MakeRGB(22, 0, 0));
    struct TPixel {
        int x, y;
        std::uint32_t value;  // the palette index, or the grey of a true-colour result
    };
    struct TCase {
        const char* name;
        const TPixelGraphic* source;
        std::function<void(TVNMainForm&)> set;
        std::vector<TPixel> expected;
        int distinctValues;  // over the whole result
    };
    const auto size50 = [](TVNMainForm& f) {
        f.ResultWidthPercentEdit->setFocus();
        f.ResultWidthPercentEdit->setText("50");
    };
    // 8 → 4 columns: the nearest pixel takes every even column; the area average takes a pair.
    // The 101 × 61 frames of BorderWidth 5, white on black: solid at the edge, fading inwards,
    // the corners blended twice; the oval's corner outside, its axes by their distance to the rim.
    // Grey 128 onto black and white is white when nearest, and a mixture when dithered.
    // Pure blue has brightness 255, or 87 weighted: grey 85 or 29 of 256, 5 or 2 of 16.
    // (22, 0, 0) between black and (40, 0, 0) is nearer the second; the colour cache's cell of it
    // is seeded from black, two cells away, before the second entry's three.
    const TCase cases[] = {
        {"precise", stripes.get(), [&](TVNMainForm& f) { f.ResultStretchModePreciseRB->click(); size50(f); },
         {{0, 0, 100}, {3, 2, 100}}, 1},
        {"fast", stripes.get(), [&](TVNMainForm& f) { f.ResultStretchModeFastRB->click(); size50(f); },
         {{0, 0, 0}, {3, 2, 0}}, 1},
        {"no frame", black.get(), [](TVNMainForm& f) { f.NoBorderRB->click(); }, {{0, 0, 0}, {1, 30, 0}, {50, 1, 0}}, 1},
        {"rectangle", black.get(), [](TVNMainForm& f) { f.RectBorderRB->click(); },
         {{0, 0, 255}, {0, 30, 255}, {1, 30, 191}, {1, 1, 239}, {50, 1, 191}, {50, 30, 0}, {99, 59, 239}}, 0},
        {"oval", black.get(), [](TVNMainForm& f) { f.OvalBorderRB->click(); },
         {{0, 0, 255}, {1, 30, 205}, {50, 1, 172}, {6, 30, 0}, {100, 60, 255}}, 0},
        {"nearest", grey.get(), [](TVNMainForm& f) { Select(f.ResultPalette1BitComboBox, f.Result1BitRB, "Black&White"); Tick(f.ResultDitheringCB, false); },
         {{0, 0, 1}, {15, 15, 1}}, 1},
        {"dithered", grey.get(), [](TVNMainForm& f) { Select(f.ResultPalette1BitComboBox, f.Result1BitRB, "Black&White"); Tick(f.ResultDitheringCB, true); },
         {}, 2},
        {"gray 256 weighted", blue.get(), [](TVNMainForm& f) {
             Select(f.ResultPalette8BitComboBox, f.Result8BitRB, "Gray 256"); Tick(f.ResultDitheringCB, false); Tick(f.ResultRGBWeightingCB, true); },
         {{0, 0, 29}, {7, 7, 29}}, 1},
        {"gray 256 plain", blue.get(), [](TVNMainForm& f) {
             Select(f.ResultPalette8BitComboBox, f.Result8BitRB, "Gray 256"); Tick(f.ResultDitheringCB, false); Tick(f.ResultRGBWeightingCB, false); },
         {{0, 0, 85}, {7, 7, 85}}, 1},
        {"gray 16 weighted", blue.get(), [](TVNMainForm& f) {
             Select(f.ResultPalette4BitComboBox, f.Result4BitRB, "Gray 16"); Tick(f.ResultDitheringCB, false); Tick(f.ResultRGBWeightingCB, true); },
         {{0, 0, 2}}, 1},
        {"gray 16 plain", blue.get(), [](TVNMainForm& f) {
             Select(f.ResultPalette4BitComboBox, f.Result4BitRB, "Gray 16"); Tick(f.ResultDitheringCB, false); Tick(f.ResultRGBWeightingCB, false); },
         {{0, 0, 5}}, 1},
        {"fast search", red.get(), [](TVNMainForm& f) {
             AppSettings.FastUnknownPalette = true; Select(f.ResultPalette1BitComboBox, f.Result1BitRB, "Individual"); Tick(f.ResultDitheringCB, false); },
         {{0, 0, 0}, {7, 7, 0}}, 1},
        {"precise search", red.get(), [](TVNMainForm& f) {
             AppSettings.FastUnknownPalette = false; Select(f.ResultPalette1BitComboBox, f.Result1BitRB, "Individual"); Tick(f.ResultDitheringCB, false); },
         {{0, 0, 1}, {7, 7, 1}}, 1},
    };
    for (const TCase& c : cases) {
        SetDefaultSettings();
        AppSettings.WidthPercent = AppSettings.HeightPercent = 100.0L;
        AppSettings.Sharpen = 0;
        AppSettings.BorderWidth = 5;
        IndividualPalette->SetDepthClass(DepthClass::Bits1);
        IndividualPalette->SetPaletteCount(2);
        IndividualPalette->SetPaletteEntry(0, Gray(0));
        IndividualPalette->SetPaletteEntry(1, MakeRGB(40, 0, 0));
        const auto form = Window(*c.source);
        c.set(*form);
        form->ThreadStartTimerTimer();
        ASSERT_EQ(form->StatusBar->PanelText(0), "READY") << c.name;
        TPixelGraphic& result = Result(*form);
        const bool trueColor = result.GetDepthClass() == DepthClass::Bits24;
        const auto value = [&](int x, int y) { return trueColor ? RedOf(result.GetPixelColor(x, y)) : result.GetRawPixel(x, y); };
        for (const TPixel& p : c.expected) EXPECT_EQ(value(p.x, p.y), p.value) << c.name << " at " << p.x << ", " << p.y;
        if (c.distinctValues > 0) {
            std::set<std::uint32_t> values;
            for (int y = 0; y < result.GetHeight(); ++y)
                for (int x = 0; x < result.GetWidth(); ++x) values.insert(value(x, y));
            EXPECT_EQ(static_cast<int>(values.size()), c.distinctValues) << c.name;
        }
    }
}

// With the precise stretch, an extent of 2n + 1 shrunk to n leaves its last column or row out
// while interference is minimised, exactly 2:1, and keeps it when the box is off. The sources
// are black but for that last column or row, in white.
TEST_F(WindowRun, MinimizingInterferenceLeavesOutTheLastColumnOrRowOfAnOddExtent) {
    const auto lastColumn = Filled(9, 8, [](int x, int) { return Gray(x == 8 ? 255 : 0); });
    const auto lastRow = Filled(8, 9, [](int, int y) { return Gray(y == 8 ? 255 : 0); });
    struct TCase {
        const char* name;
        const TPixelGraphic* source;
        bool minimize;
    };
    for (const TCase& c : {TCase{"columns, on", lastColumn.get(), true}, TCase{"columns, off", lastColumn.get(), false},
                           TCase{"rows, on", lastRow.get(), true}, TCase{"rows, off", lastRow.get(), false}}) {
        SetUp();
        const auto form = Window(*c.source);
        form->ResultStretchModePreciseRB->click();
        form->ResultWidthPercentEdit->setFocus();
        form->ResultWidthPercentEdit->setText("50");
        ASSERT_FALSE(form->InterferenceCB->isHidden()) << c.name;
        Tick(form->InterferenceCB, c.minimize);
        form->ThreadStartTimerTimer();
        TPixelGraphic& result = Result(*form);
        ASSERT_EQ(result.GetWidth(), 4) << c.name;
        ASSERT_EQ(result.GetHeight(), 4) << c.name;
        const bool columns = c.source == lastColumn.get();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Only the last result column (row) reaches the white source column (row).
                const bool reached = !c.minimize && (columns ? x : y) == 3;
                const int red = RedOf(result.GetPixelColor(x, y));
                if (reached)
                    EXPECT_GT(red, 0) << c.name << " at " << x << ", " << y;
                else
                    EXPECT_EQ(red, 0) << c.name << " at " << x << ", " << y;
            }
    }
}

// A change, a new source, closing the window or File ▸ Exit during any stage stops that stage at its next
// row: the report that follows the request is the run's last, and its result is dropped.
TEST_F(WindowRun, AChangeANewSourceOrClosingStopsTheStageAtItsNextRow) {
    TTempFolder folder;
    const std::string other = (folder.Path() / "other.bmp").string();
    SaveToFile(*Photo(30, 20), other);
    const auto photo = Photo(300, 200);
    AppSettings.WidthPercent = AppSettings.HeightPercent = 50.0L;  // at 100 % the stretching is a copy, which reports no rows
    AppSettings.Sharpen = 50;
    AppSettings.DoBorder = true;
    AppSettings.BorderWidth = 5;
    AppSettings.PaletteSelection = 18;  // optimized, 8 bits
    struct TTrigger {
        const char* name;
        std::function<void(TVNMainForm&)> request;
    };
    const TTrigger triggers[] = {
        {"change", [](TVNMainForm& f) { f.ResultWidthPercentEdit->setFocus(); f.ResultWidthPercentEdit->setText("90"); }},
        {"new source", [&](TVNMainForm& f) { f.LoadSource(QString::fromStdString(other)); }},
        {"close", [](TVNMainForm& f) { f.close(); }},
        {"exit", [](TVNMainForm& f) { f.EndMainMenuItem->trigger(); }},
    };
    for (const char* stage : {"Stretching", "Sharpening", "Border", "Create optimized palette", "Map to palette"}) {
        for (const TTrigger& trigger : triggers) {
            const auto form = Window(*photo);
            form->show();
            int requestedAt = 0;
            TEveryReport reports(*form, [&](int report) {
                if (requestedAt == 0 && form->StatusBar->PanelText(3) == stage) {
                    requestedAt = report;
                    trigger.request(*form);
                }
            });
            form->ThreadStartTimerTimer();
            ASSERT_GT(requestedAt, 0) << stage;
            EXPECT_EQ(reports.Reports(), requestedAt + 1) << stage << ", " << trigger.name;
            EXPECT_EQ(form->StatusBar->PanelText(0), "WAITING") << stage << ", " << trigger.name;
            EXPECT_TRUE(Result(*form).GetEmpty()) << stage << ", " << trigger.name;
            const bool closes = std::string(trigger.name) == "close" || std::string(trigger.name) == "exit";
            EXPECT_EQ(form->isVisible(), !closes) << stage << ", " << trigger.name;
        }
    }
}

TEST_F(WindowRun, YesToTheMemoryQuestionRunsTheComputation) {
    AppSettings.MemWarning = 1;
    const auto form = Window(*Photo(300, 200));
    form->ResultWidthPercentEdit->setFocus();
    form->ResultWidthPercentEdit->setText("400");
    QString question;
    Answer("Yes", &question);
    form->ThreadStartTimerTimer();
    // 3 × 60 000 + 3 × 960 000 against 6 × 960 000 bytes: 5 760 000, 5.5 MB.
    EXPECT_TRUE(question.startsWith("The estimated memory consumption for this calculation is " +
                                    QLocale().toString(5.5) + " MB."))
        << question.toStdString();
    EXPECT_EQ(form->StatusBar->PanelText(0), "READY");
    EXPECT_EQ(Result(*form).GetWidth(), 1200);
    EXPECT_EQ(Result(*form).GetHeight(), 800);
    EXPECT_TRUE(form->FileSaveAsMainMenuItem->isEnabled());
}

// The state texts and the stage names, in the order of a run through every stage, and the hint
// that the screen shows fewer colours than the picture holds.
TEST_F(WindowRun, TheStatusBarInBothLanguages) {
    struct TCase {
        int language;
        const char* busy;
        const char* ready;
        const char* waiting;
        QStringList stages;
        const char* hint;
    };
    const TCase cases[] = {
        {LangGerman, "BESCHÄFTIGT", "FERTIG", "WARTE",
         {"Strecken/schrumpfen", "Schärfen", "Rand bearbeiten", "Optimale Palette bestimmen", "Auf Palette abbilden"},
         "Bildqualität ist besser als angezeigt!"},
        {LangEnglish, "BUSY", "READY", "WAITING",
         {"Stretching", "Sharpening", "Border", "Create optimized palette", "Map to palette"},
         "Quality of picture is better than displayed!"},
    };
    const auto photo = Photo(60, 40);
    for (const TCase& c : cases) {
        SetDefaultSettings();
        Language = c.language;
        DisplayDepthClass = 2;  // a screen of 8 bits per pixel
        AppSettings.DoBorder = true;
        AppSettings.PaletteSelection = 18;  // optimized, 8 bits
        const auto form = Window(*photo);
        EXPECT_EQ(form->StatusBar->PanelText(0), QString::fromUtf8(c.waiting));
        // On the source page, a 24-bit source.
        EXPECT_EQ(form->StatusBar->PanelText(3), QString::fromUtf8(c.hint));
        QStringList stages;
        QStringList states;
        TEveryReport reports(*form, [&](int) {
            if (stages.isEmpty() || stages.last() != form->StatusBar->PanelText(3)) stages << form->StatusBar->PanelText(3);
            states << form->StatusBar->PanelText(0);
        });
        form->ThreadStartTimerTimer();
        states.removeDuplicates();
        EXPECT_EQ(stages, c.stages);
        EXPECT_EQ(states, QStringList{QString::fromUtf8(c.busy)});
        EXPECT_EQ(form->StatusBar->PanelText(0), QString::fromUtf8(c.ready));
        // The 8-bit result on its page needs no hint; the 24-bit source on its page does.
        form->PageControl->setCurrentWidget(form->ResultTabSheet);
        EXPECT_EQ(form->StatusBar->PanelText(3), "");
        form->PageControl->setCurrentWidget(form->SourceTabSheet);
        EXPECT_EQ(form->StatusBar->PanelText(3), QString::fromUtf8(c.hint));
        // A 24-bit result does, on the screen of 8 bits but not on one of 24.
        form->PageControl->setCurrentWidget(form->ResultTabSheet);
        form->Result24BitRB->click();
        form->ThreadStartTimerTimer();
        EXPECT_EQ(form->StatusBar->PanelText(3), QString::fromUtf8(c.hint));
        DisplayDepthClass = 3;
        form->PageControl->setCurrentWidget(form->SourceTabSheet);
        EXPECT_EQ(form->StatusBar->PanelText(3), "");
    }
}

// OK in the options dialog computes the result anew with the options taken over.
TEST_F(WindowRun, OKInTheOptionsRecomputesTheResult) {
    AppSettings.DoBorder = true;  // a rectangle of BorderWidth 20
    const auto form = Window(*Uniform(60, 40, Gray(0)));
    form->ThreadStartTimerTimer();
    // The second column of a fade over 20 pixels.
    ASSERT_EQ(RedOf(Result(*form).GetPixelColor(1, 20)), 255 * (18 * 1024 / 19) / 1024);
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, form.get(), [&] {
        auto* options = qobject_cast<TVNOptionsForm*>(QApplication::activeModalWidget());
        if (options == nullptr) return;
        answer.stop();
        options->FrameEdit->setText("2");
        options->OKButton->click();
        answered = true;
    });
    answer.start(0);
    form->OptionsMainMenuItem->trigger();  // the dialog may open once the menu has let go of the item
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }));
    EXPECT_TRUE(form->ThreadStartTimer->isActive());
    EXPECT_EQ(form->StatusBar->PanelText(0), "WAITING");
    form->ThreadStartTimerTimer();
    // A frame of 2 colours only the edge.
    EXPECT_EQ(RedOf(Result(*form).GetPixelColor(0, 20)), 255);
    EXPECT_EQ(RedOf(Result(*form).GetPixelColor(1, 20)), 0);
}

}  // namespace

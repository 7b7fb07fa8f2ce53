#include "components/viewer/PaintWorker.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <semaphore>
#include <set>
#include <vector>

#include "ViewerFixture.h"
#include "tests/components/ClockPixels.h"
#include "engine/color/StandardPalettes.h"
#include "engine/core/ScopeExit.h"
#include "platform/Clock.h"
#include "platform/HandOver.h"
#include "platform/Screen.h"

namespace varnelo {
namespace {

using namespace testing_viewer;
using P = TPaletteIdent;

// The screen's depth for one test.
class ScreenDepth {
public:
    explicit ScreenDepth(int bits) { SetScreenBitsPerPixelOverride(bits); }
    ~ScreenDepth() { SetScreenBitsPerPixelOverride(0); }
};

bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

struct DecisionCase {
    int screen;
    int bits;
    P ident;
    TStretchMode mode = TStretchMode::smFast;
    bool boxDiffers = false;
    P for24 = P::pOptimized252Sys16;
    P for8 = P::pOptimized252Sys16;
    bool allow24 = false;
    // Expected:
    bool needed = false;
    DepthClass depth = DepthClass::Bits24;
    P standard = P::pNone;
    bool optimize = false;
    bool copySource = false;
    bool help = false;
};

TEST(PaintWorker, DisplayCopyDecisionForScreensOf1To24Bits) {
    using D = DepthClass;
    using M = TStretchMode;
    const DecisionCase cases[] = {
        {.screen = 24, .bits = 24, .ident = P::pTrueColor},
        {.screen = 24, .bits = 24, .ident = P::pTrueColor, .mode = M::smPrecise, .boxDiffers = true, .needed = true},
        {.screen = 24, .bits = 24, .ident = P::pTrueColor, .mode = M::smPrecise},
        {.screen = 24, .bits = 8, .ident = P::pGray256},
        {.screen = 8, .bits = 8, .ident = P::pUnknown, .for8 = P::pSource},
        {.screen = 8, .bits = 8, .ident = P::pUnknown, .needed = true, .depth = D::Bits8, .optimize = true},
        {.screen = 8, .bits = 8, .ident = P::pSpecial216, .for8 = P::pSpecial216},
        {.screen = 8, .bits = 8, .ident = P::pUnknown, .for8 = P::pSpecial216, .needed = true, .depth = D::Bits8, .standard = P::pSpecial216},
        {.screen = 8, .bits = 4, .ident = P::pUnknown, .mode = M::smMedium, .boxDiffers = true, .for8 = P::pSource,
         .needed = true, .depth = D::Bits8, .copySource = true},
        {.screen = 8, .bits = 24, .ident = P::pTrueColor, .needed = true, .depth = D::Bits8, .optimize = true},
        {.screen = 8, .bits = 24, .ident = P::pTrueColor, .for24 = P::pSpecial252, .needed = true, .depth = D::Bits8, .standard = P::pSpecial252},
        {.screen = 8, .bits = 24, .ident = P::pTrueColor, .mode = M::smPrecise, .boxDiffers = true, .allow24 = true,
         .needed = true, .depth = D::Bits8, .optimize = true, .help = true},
        {.screen = 8, .bits = 24, .ident = P::pTrueColor, .allow24 = true, .needed = true, .depth = D::Bits8, .optimize = true},
        // The help copy is 24-bit, so a palette picture behind it takes the true-colour choice.
        {.screen = 8, .bits = 8, .ident = P::pUnknown, .mode = M::smPrecise, .boxDiffers = true, .for8 = P::pSpecial216, .allow24 = true,
         .needed = true, .depth = D::Bits8, .optimize = true, .help = true},
        {.screen = 4, .bits = 4, .ident = P::pSys16},
        {.screen = 4, .bits = 24, .ident = P::pTrueColor, .needed = true, .depth = D::Bits4, .standard = P::pSys16},
        {.screen = 4, .bits = 8, .ident = P::pGray256, .needed = true, .depth = D::Bits4, .standard = P::pSys16},
        {.screen = 1, .bits = 1, .ident = P::pBlackWhite, .needed = true, .depth = D::Bits4, .standard = P::pSys16},
        {.screen = 1, .bits = 24, .ident = P::pTrueColor, .needed = true, .depth = D::Bits4, .standard = P::pSys16},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const DecisionCase& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        TDisplayCopyInput in;
        in.screenBits = c.screen;
        in.hasPicture = true;
        in.pictureBits = c.bits;
        in.pictureIdent = c.ident;
        in.stretchMode = c.mode;
        in.boxDiffersFromPicture = c.boxDiffers;
        in.palette8BitSys24BitGraphic = c.for24;
        in.palette8BitSys8BitGraphic = c.for8;
        in.allow24BitStretch = c.allow24;
        EXPECT_EQ(DisplayCopyNeeded(in), c.needed);
        if (!c.needed) continue;
        const TDisplayCopyPlan plan = PlanDisplayCopy(in);
        EXPECT_EQ(plan.depth, c.depth);
        EXPECT_EQ(plan.standardPalette, c.standard);
        EXPECT_EQ(plan.optimizePalette, c.optimize);
        EXPECT_EQ(plan.copySourcePalette, c.copySource);
        EXPECT_EQ(plan.helpCopy, c.help);
        EXPECT_EQ(plan.boxSize, c.mode != TStretchMode::smFast);
    }
    // No picture needs no copy; a kept copy on an 8-bit screen is no longer needed after ReduceOnLoad.
    EXPECT_FALSE(DisplayCopyNeeded({.screenBits = 8, .hasPicture = false}));
    EXPECT_FALSE(DisplayCopyNeeded({.screenBits = 8, .hasPicture = true, .pictureBits = 8, .pictureIdent = P::pUnknown, .reduceOnLoad = true}));
    EXPECT_TRUE(DisplayCopyNeeded(
        {.screenBits = 8, .hasPicture = true, .pictureBits = 8, .pictureIdent = P::pUnknown, .reduceOnLoad = true, .stale = true}));
}

TEST(PaintWorker, ProgressGoesOutOncePerBucketAndChangedPercent) {
    TProgressThrottle throttle(1000);
    struct Step {
        int step, max;
        std::int64_t tick;
        int reported;
    };
    const Step steps[] = {
        {0, 10, 1000, -1},   // 0 % is counted as reported already
        {5, 10, 1010, -1},   // the same bucket as the start
        {5, 10, 1050, 50},
        {6, 10, 1099, -1},   // still the bucket of the last report
        {5, 10, 1200, -1},   // the percent did not change
        {0, 10, 1250, 0},    // a later phase starts again at 0 %
        {3, 0, 1300, 100},   // no maximum: 100 %
        {2147483647, 2147483647, 1400, -1},
    };
    for (const Step& s : steps) EXPECT_EQ(throttle.Report(s.step, s.max, s.tick), s.reported) << s.tick;
}

TEST(PaintWorker, EightBitScreenShowsAnOptimizedCopyBuiltByTheWorker) {
    const ScreenDepth depth(8);
    for (const bool useThread : {true, false}) {
        SCOPED_TRACE(useThread);
        auto viewer = MakeViewer(60, 50);
        viewer->SetUseThread(useThread);
        // A few colours: the optimized palette holds each of them exactly.
        auto picture = std::make_unique<TPixelGraphic>();
        picture->SetSize(30, 20, DepthClass::Bits24);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) picture->SetPixelColor(x, y, MakeRGB(x < 15 ? 200 : 10, y < 10 ? 40 : 160, 90));
        viewer->SetPixelGraphic(std::move(picture));
        ASSERT_TRUE(WaitFor([&] {
            viewer->viewport()->repaint();
            return viewer->PaintPixelGraphic() != nullptr;
        }));
        const TPixelGraphic* copy = viewer->PaintPixelGraphic();
        EXPECT_EQ(copy->GetDepthClass(), DepthClass::Bits8);
        EXPECT_EQ(copy->GetWidth(), 30);
        TPixelGraphic shownCopy;
        shownCopy.Assign(copy);
        // The copy is what shows, not the picture: its palette is the optimized one.
        const QImage shown = Shown(*viewer);
        EXPECT_NE(shown.pixel(0, 0), qRgb(200, 40, 90));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) ASSERT_EQ(shown.pixel(x, y), ToQRgb(shownCopy.GetPixelColor(x, y))) << x << "," << y;
    }
}

TEST(PaintWorker, EightBitPictureIsRemappedThroughItsPalette) {
    const ScreenDepth depth(8);
    auto viewer = MakeViewer(60, 50);
    auto picture = std::make_unique<TPixelGraphic>();
    picture->SetSize(16, 16, DepthClass::Bits8);
    picture->SetPaletteCount(4);
    const TRGB colors[4] = {MakeRGB(250, 0, 0), MakeRGB(0, 250, 0), MakeRGB(0, 0, 250), MakeRGB(120, 120, 10)};
    for (int i = 0; i < 4; ++i) picture->SetPaletteEntry(i, colors[i]);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) picture->SetRawPixel(x, y, static_cast<std::uint32_t>((x + y) % 4));
    viewer->SetPixelGraphic(std::move(picture));
    ASSERT_TRUE(WaitFor([&] {
        viewer->viewport()->repaint();
        return viewer->PaintPixelGraphic() != nullptr;
    }));
    TPixelGraphic copy;
    copy.Assign(viewer->PaintPixelGraphic());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(copy.GetPixelColor(x, y), colors[(x + y) % 4]);
}

TEST(PaintWorker, SecondLoadNeverShowsTheFirstOnesCopy) {
    const ScreenDepth depth(8);
    for (const bool keepOld : {false, true}) {
        auto viewer = MakeViewer(300, 200);
        viewer->SetKeepOldPaintPixelGraphic(keepOld);
        auto plain = [](TRGB color) {
            auto picture = std::make_unique<TPixelGraphic>();
            picture->SetSize(120, 90, DepthClass::Bits24);
            picture->SetBackGroundColor(color);
            picture->Clear();
            return picture;
        };
        viewer->SetPixelGraphic(plain(MakeRGB(255, 0, 0)));
        // The first build runs to its end and posts its copy, which is not taken yet.
        viewer->viewport()->repaint();
        QThread::msleep(300);
        viewer->SetPixelGraphic(plain(MakeRGB(0, 0, 255)));
        bool sawRed = false;
        ASSERT_TRUE(WaitFor([&] {
            const QImage shown = viewer->viewport()->grab().toImage();
            const QRgb pixel = shown.pixel(10, 10);
            if (qRed(pixel) > 128 && qBlue(pixel) < 128) sawRed = true;
            return viewer->PaintPixelGraphic() != nullptr && qBlue(pixel) > 128 && qRed(pixel) < 128;
        }));
        EXPECT_FALSE(sawRed) << keepOld;
    }
}

TEST(PaintWorker, EmptyFrameAndClocksWhileTheCopyIsBuilt) {
    const ScreenDepth depth(8);
    const QColor line(10, 20, 30), face(200, 210, 220), frame(0, 0, 255), boxColor(250, 250, 0);
    const std::pair<int, bool> cases[] = {{20, true}, {21, true}, {101, true}, {101, false}};  // box side, five clocks
    for (const auto& [side, fiveClocks] : cases) {
        SCOPED_TRACE(testing::Message() << side << (fiveClocks ? ", five clocks" : ", one clock"));
        auto viewer = MakeViewer(200, 200);
        viewer->SetProgress5Clocks(fiveClocks);
        viewer->SetProgressClockLineColor(line);
        viewer->SetProgressClockBkColor(face);
        viewer->SetPicBoxFrameColor(frame);
        viewer->SetPicBoxColor(boxColor);
        viewer->SetPixelGraphic(PatternPicture(side, side));
        // Painted at once, before the worker can deliver.
        const QImage shown = viewer->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.pixel(0, 0), frame.rgb());
        EXPECT_EQ(shown.pixel(side - 1, side - 1), frame.rgb());
        EXPECT_EQ(shown.pixel(1, 1), boxColor.rgb());
        std::vector<QPoint> centres;
        if (side > 20) centres.emplace_back(side / 2, side / 2);
        const std::vector<QPoint> corners = {{12, 12}, {side - 13, 12}, {12, side - 13}, {side - 13, side - 13}};
        if (side > 100 && fiveClocks) centres.insert(centres.end(), corners.begin(), corners.end());
        if (side > 100 && !fiveClocks) {
            for (const QPoint c : corners) EXPECT_EQ(shown.pixel(c), boxColor.rgb()) << "no clock at " << c.x() << "," << c.y();
        }
        int lineBelowCentres = 0;
        for (int y = 1; y < side - 1; ++y)
            for (int x = 1; x < side - 1; ++x) lineBelowCentres += shown.pixel(x, y) == line.rgb();
        EXPECT_EQ(lineBelowCentres > 0, !centres.empty()) << side;
        for (const QPoint c : centres) {
            // At 0 % in phase 1 both hands point up from the centre; the face is around them.
            for (int dy = 0; dy < 7; ++dy) EXPECT_EQ(shown.pixel(c.x(), c.y() - dy), line.rgb()) << side << " " << dy;
            EXPECT_EQ(shown.pixel(c.x() + 3, c.y() + 3), face.rgb());
            EXPECT_EQ(shown.pixel(c.x() + 7, c.y()), line.rgb());    // the rim
            EXPECT_EQ(shown.pixel(c.x() + 8, c.y()), boxColor.rgb()); // just outside it
        }
    }
}

// The display copy is made with the viewer's dithering, and made again when it changes: a grey
// between two of the 216 colours is mixed from both with dithering, one of them without.
TEST(PaintWorker, DisplayCopyTakesTheViewersDithering) {
    const ScreenDepth depth(8);
    auto viewer = MakeViewer(60, 50);
    viewer->SetUseThread(false);
    viewer->SetPalette8BitSys24BitGraphic(P::pSpecial216);
    auto grey = std::make_unique<TPixelGraphic>();
    grey->SetSize(20, 10, DepthClass::Bits24);
    grey->SetBackGroundColor(MakeRGB(128, 128, 128));
    grey->Clear();
    viewer->SetPixelGraphic(std::move(grey));
    for (const bool dither : {true, false}) {
        SCOPED_TRACE(dither);
        viewer->SetDither(dither);
        viewer->viewport()->repaint();
        ASSERT_NE(viewer->PaintPixelGraphic(), nullptr);
        TPixelGraphic copy;
        copy.Assign(viewer->PaintPixelGraphic());
        std::set<TRGB> colours;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) colours.insert(copy.GetPixelColor(x, y));
        EXPECT_EQ(colours.size() > 1, dither);
    }
}

// Under a resampling stretch mode the copy has the box's size, also after the box grew.
TEST(PaintWorker, ResizedBoxUnderAResamplingModeGetsACopyOfItsNewSize) {
    auto viewer = MakeViewer(60, 50);
    viewer->SetUseThread(false);
    viewer->SetStretch(TStretch::sAlways);
    viewer->SetStretchMode(TStretchMode::smPrecise);
    viewer->SetPixelGraphic(PatternPicture(30, 20));
    viewer->viewport()->repaint();
    ASSERT_NE(viewer->PaintPixelGraphic(), nullptr);
    EXPECT_EQ(viewer->PaintPixelGraphic()->GetWidth(), 60);
    viewer->resize(80, 70);
    viewer->viewport()->repaint();
    ASSERT_NE(viewer->PaintPixelGraphic(), nullptr);
    EXPECT_EQ(viewer->PaintPixelGraphic()->GetWidth(), 80);
    EXPECT_EQ(viewer->PaintPixelGraphic()->GetHeight(), 70);
}

TEST(PaintWorker, CopyThatCannotBeMadeShowsTheEmptyFrameWithoutAClock) {
    const ScreenDepth depth(8);
    const QColor line(10, 20, 30), boxColor(250, 250, 0);
    // An index beyond the palette stops the mapping, as it stops a resampling.
    auto viewer = MakeViewer(200, 200);
    viewer->SetProgressClockLineColor(line);
    viewer->SetPicBoxColor(boxColor);
    auto picture = std::make_unique<TPixelGraphic>();
    picture->SetSize(150, 150, DepthClass::Bits8);
    picture->SetPaletteCount(2);
    picture->SetRawPixel(3, 3, 7);
    viewer->SetPixelGraphic(std::move(picture));
    viewer->viewport()->repaint();
    QApplication::processEvents();
    QTest::qWait(200);
    QImage shown = Shown(*viewer);
    EXPECT_EQ(viewer->PaintPixelGraphic(), nullptr);
    EXPECT_EQ(shown.pixel(75, 75), boxColor.rgb());
    EXPECT_EQ(shown.pixel(12, 12), boxColor.rgb());

    // A box too large for any copy: prepared once, not again at every paint.
    auto huge = MakeViewer(200, 200);
    huge->SetProgressClockLineColor(line);
    huge->SetPicBoxColor(boxColor);
    huge->SetStretchMode(TStretchMode::smPrecise);
    huge->SetStretch(TStretch::sZoomKAR);
    huge->SetZoomFactor(100000);
    huge->SetPixelGraphic(PatternPicture(1000, 1000));
    shown = Shown(*huge);
    EXPECT_EQ(shown.pixel(100, 100), boxColor.rgb());
    EXPECT_EQ(huge->PaintPixelGraphic(), nullptr);
}

TEST(PaintWorker, ChangeOfDisplayDepthDecidesAgain) {
    auto viewer = MakeViewer(60, 50);
    viewer->SetPixelGraphic(PatternPicture(30, 20));
    viewer->viewport()->repaint();
    EXPECT_EQ(viewer->PaintPixelGraphic(), nullptr);  // 24 bits on a true-colour screen: drawn as it is
    const ScreenDepth depth(4);
    viewer->DisplayChanged();
    ASSERT_TRUE(WaitFor([&] {
        viewer->viewport()->repaint();
        return viewer->PaintPixelGraphic() != nullptr;
    }));
    EXPECT_EQ(viewer->PaintPixelGraphic()->GetDepthClass(), DepthClass::Bits4);
    EXPECT_EQ(viewer->PaintPixelGraphic()->GetPaletteIdent(), P::pSys16);
    // UseThread off stops the worker; the next paint builds the copy inside itself.
    viewer->SetUseThread(false);
    EXPECT_EQ(viewer->PaintPixelGraphic() != nullptr, true);
    viewer->SetPixelGraphic(PatternPicture(31, 20));
    viewer->viewport()->repaint();
    ASSERT_NE(viewer->PaintPixelGraphic(), nullptr);
    EXPECT_EQ(viewer->PaintPixelGraphic()->GetWidth(), 31);
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

using namespace testing_viewer;

TEST(PaintWorker, BuildsNumberTheirPhasesAndThrottleAcrossThem) {
    struct Case {
        const char* name;
        bool help, optimize;
        std::vector<int> phases;
    };
    const Case cases[] = {
        {"help copy, optimized palette, mapping", true, true, {1, 2, 3}},
        {"optimized palette, mapping", false, true, {1, 2}},
        {"mapping only", false, false, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = PatternPicture(40, 30);
        TCreatePaintPGThread::TJob job;
        job.picture = picture.get();
        job.optimizePalette = c.optimize;
        if (c.help) {
            job.helpCopy = std::make_unique<TPixelGraphic>();
            job.helpCopy->SetSize(80, 60, DepthClass::Bits24);
        }
        job.paintCopy = std::make_unique<TPixelGraphic>();
        job.paintCopy->SetSize(80, 60, c.optimize ? DepthClass::Bits8 : DepthClass::Bits24);
        TPixelGraphic* copies[] = {job.paintCopy.get(), job.helpCopy.get()};
        std::int64_t tick = 1000;
        SetTickCountOverride(tick);
        TCreatePaintPGThread worker(std::move(job), nullptr, 1);
        // Every report the engine makes comes a bucket after the last one, so that only the
        // percent decides what goes out.
        for (TPixelGraphic* copy : copies) {
            if (copy == nullptr) continue;
            copy->OnProgress = [&tick, inner = copy->OnProgress](void* sender, int step, int max, bool& abort) {
                SetTickCountOverride(tick += 50);
                inner(sender, step, max, abort);
            };
        }
        std::vector<std::pair<int, int>> reports;
        worker.OnProgress = [&](int phase, int percent) { reports.emplace_back(phase, percent); };
        bool delivered = false;
        worker.OnReady = [&](std::unique_ptr<TPixelGraphic> copy) { delivered = copy != nullptr; };
        worker.DoTheWork();
        SetTickCountOverride(std::nullopt);
        EXPECT_TRUE(delivered);
        ASSERT_FALSE(reports.empty());
        EXPECT_GT(reports.front().second, 0);  // 0 % counts as reported at the start
        std::vector<int> phases;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            if (phases.empty() || phases.back() != reports[i].first) {
                phases.push_back(reports[i].first);
                if (i > 0) {
                    EXPECT_EQ(reports[i].second, 0) << "a later phase is reported from 0 %, phase " << reports[i].first;
                }
            }
            if (i > 0) {
                EXPECT_NE(reports[i].second, reports[i - 1].second) << "report " << i;
            }
        }
        EXPECT_EQ(phases, c.phases);
    }
}

// Eats the viewer's deliveries once told to, so that their build stays the live one, and
// keeps the number of the build.
struct THoldDeliveries : QObject {
    bool holding = false;
    std::uint64_t held = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        TakeOver(event);
        if (!holding || event->type() != TPaintReadyEvent::EventType()) return false;
        held = static_cast<TPaintReadyEvent*>(event)->Build;
        return true;
    }
    // The build a new picture of the viewer starts, once its delivery is held.
    std::uint64_t HoldBuildOf(TPGImage& viewer, std::unique_ptr<TPixelGraphic> picture) {
        const std::uint64_t before = held;
        holding = true;
        viewer.SetPixelGraphic(std::move(picture));
        viewer.viewport()->repaint();
        EXPECT_TRUE(WaitFor([&] { return held != before; }));
        return held;
    }
};

// A copy that arrives for a build the viewer has since replaced is dropped; the live build's
// copy is taken.
TEST(PaintWorker, ADeliveryOfAnEarlierBuildIsDropped) {
    const ScreenDepth depth(8);
    auto viewer = MakeViewer(300, 200);
    THoldDeliveries hold;
    viewer->installEventFilter(&hold);
    const std::uint64_t earlier = hold.HoldBuildOf(*viewer, PatternPicture(150, 100));
    const std::uint64_t live = hold.HoldBuildOf(*viewer, PatternPicture(120, 90));
    ASSERT_NE(live, earlier);
    hold.holding = false;
    const auto copy = [](int width) {
        auto picture = std::make_unique<TPixelGraphic>();
        picture->SetSize(width, 3, DepthClass::Bits8);
        return picture;
    };
    QCoreApplication::postEvent(viewer.get(), new TPaintReadyEvent(earlier, copy(7)));
    QCoreApplication::sendPostedEvents(viewer.get());
    EXPECT_EQ(viewer->PaintPixelGraphic(), nullptr);
    QCoreApplication::postEvent(viewer.get(), new TPaintReadyEvent(live, copy(9)));
    QCoreApplication::sendPostedEvents(viewer.get());
    ASSERT_NE(viewer->PaintPixelGraphic(), nullptr);
    EXPECT_EQ(viewer->PaintPixelGraphic()->GetWidth(), 9);
}

TEST(PaintWorker, ProgressDrawsTheClocksOverTheKeptCopy) {
    const ScreenDepth depth(8);
    const QColor line(255, 0, 255);
    auto viewer = MakeViewer(300, 200);
    viewer->SetKeepOldPaintPixelGraphic(true);
    viewer->SetStretch(TStretch::sAlways);
    viewer->SetProgressClockLineColor(line);
    viewer->SetPixelGraphic(PatternPicture(150, 100));
    ASSERT_TRUE(WaitFor([&] {
        viewer->viewport()->repaint();
        return viewer->PaintPixelGraphic() != nullptr;
    }));
    THoldDeliveries hold;
    viewer->installEventFilter(&hold);
    ASSERT_NE(hold.HoldBuildOf(*viewer, PatternPicture(150, 100)), 0u);
    // Half of phase 2, as the build reports it: the minute hand points down.
    QCoreApplication::postEvent(viewer.get(), new TPaintProgressEvent(hold.held, 2, 50));
    const QImage shown = Shown(*viewer);
    EXPECT_NE(viewer->PaintPixelGraphic(), nullptr);  // the old copy is what shows around the clocks
    for (const QPoint c : {QPoint(150, 100), QPoint(12, 12), QPoint(287, 12), QPoint(12, 187), QPoint(287, 187)})
        for (int dy = 0; dy < 7; ++dy) EXPECT_EQ(shown.pixel(c + QPoint(0, dy)), line.rgb()) << c.x() << "," << c.y() << " " << dy;
    EXPECT_NE(shown.pixel(150, 50), line.rgb());
}

// The clock of a build in phase 2 at 50 %: the minute hand points down, the hour hand a
// twelfth of a turn and half of one more on, to the upper right. The worker reports nothing
// of its own while the clock stands still; the test hands the viewer the report for the build
// whose delivery it holds. The paint after it starts no second build, which would set the
// clock back to 0.
TEST(PaintWorker, ClockHandsShowThePhaseAndPercentOfTheBuild) {
    const ScreenDepth depth(8);
    SetTickCountOverride(1000);
    const TScopeExit realClock([] { SetTickCountOverride(std::nullopt); });
    const QColor line(10, 20, 30), face(200, 210, 220);
    auto viewer = MakeViewer(200, 200);
    viewer->SetProgressClockLineColor(line);
    viewer->SetProgressClockBkColor(face);
    THoldDeliveries hold;
    viewer->installEventFilter(&hold);
    hold.holding = true;
    viewer->SetPixelGraphic(PatternPicture(60, 60));
    viewer->viewport()->repaint();  // the first paint starts the build
    ASSERT_TRUE(WaitFor([&] { return hold.held != 0; }));
    QCoreApplication::postEvent(viewer.get(), new TPaintProgressEvent(hold.held, 2, 50));
    const QImage shown = Shown(*viewer);
    ASSERT_EQ(viewer->PaintPixelGraphic(), nullptr);
    testing_clock::ExpectClockAtHalfOfPhase2(shown, QPoint(30, 30), line, face);
}

// Every engine setting other than its default.
constexpr TEngineSettings OtherEngineSettings{.JPEGDecompMethod = 2, .JPEGCompMethod = 0, .JPEGCompQuality = 10,
                                              .ScreenGamma = 1.0L, .GammaCorrectionOnRead = false,
                                              .PNGUseFileBackground = false, .PNGWriteGamma = false, .PXMWriteBinary = true};

bool SameSettings(const TEngineSettings& a, const TEngineSettings& b) {
    return a.JPEGDecompMethod == b.JPEGDecompMethod && a.JPEGCompMethod == b.JPEGCompMethod && a.JPEGCompQuality == b.JPEGCompQuality &&
           a.ScreenGamma == b.ScreenGamma && a.GammaCorrectionOnRead == b.GammaCorrectionOnRead &&
           a.PNGUseFileBackground == b.PNGUseFileBackground && a.PNGWriteGamma == b.PNGWriteGamma && a.PXMWriteBinary == b.PXMWriteBinary;
}

// The options dialog's OK writes every engine setting on the interface thread, also while a
// display copy is being built. The build runs the engine on the worker's thread, and there the
// engine's settings are those the worker was made with: each progress report, which the engine
// makes from inside every phase (help copy, palette, mapping), reads them as the engine would.
// Under the thread sanitizer a read of the globals shows as a race with the write after the hold.
TEST(PaintWorker, BuildReadsTheEngineSettingsItWasMadeWithWhateverIsWrittenMeanwhile) {
    const TScopeExit defaults([] { RestoreEngineDefaults(); });
    RestoreEngineDefaults();
    const auto picture = PatternPicture(400, 300);
    TCreatePaintPGThread::TJob job;
    job.picture = picture.get();
    job.optimizePalette = true;
    job.helpCopy = std::make_unique<TPixelGraphic>();
    job.helpCopy->SetSize(150, 100, DepthClass::Bits24);
    job.helpCopy->SetStretchMode(TStretchMode::smPrecise);
    job.paintCopy = std::make_unique<TPixelGraphic>();
    job.paintCopy->SetSize(150, 100, DepthClass::Bits8);
    TPixelGraphic* help = job.helpCopy.get();
    TPixelGraphic* paint = job.paintCopy.get();

    struct TDelivery : QObject {
        std::vector<std::unique_ptr<TPixelGraphic>> copies;
        bool event(QEvent* event) override {
            if (auto* ready = WorkerEventOf<TPaintReadyEvent>(event)) {
                copies.push_back(std::move(ready->Picture));
                return true;
            }
            return WorkerEventOf<TPaintProgressEvent>(event) != nullptr || QObject::event(event);
        }
    } delivery;
    TCreatePaintPGThread worker(std::move(job), std::make_shared<TWorkerInbox>(&delivery), 1);
    // Written on the worker's thread only, read here after the join.
    std::counting_semaphore<> entered{0}, gate{0};
    bool holding = true;
    int helpReports = 0, paintReports = 0, otherReads = 0;
    for (TPixelGraphic* copy : {help, paint}) {
        copy->OnProgress = [&, copy, inner = copy->OnProgress](void* sender, int step, int max, bool& abort) {
            if (holding) {
                holding = false;
                entered.release();
                gate.acquire();
            }
            ++(copy == help ? helpReports : paintReports);
            otherReads += !SameSettings(EngineSettings(), EngineDefaults);
            inner(sender, step, max, abort);
        };
    }
    worker.start();
    const TScopeExit letGo([&] {
        gate.release();
        worker.Join(QDeadlineTimer(QDeadlineTimer::Forever));
    });
    ASSERT_TRUE(entered.try_acquire_for(std::chrono::seconds(20)));  // held at the help copy's first report
    SetGlobalEngineSettings(OtherEngineSettings);                     // while the build is held up
    gate.release();
    SetGlobalEngineSettings(OtherEngineSettings);  // and while it goes on
    ASSERT_TRUE(worker.Join(QDeadlineTimer(20000)));
    QCoreApplication::sendPostedEvents(&delivery);

    ASSERT_EQ(delivery.copies.size(), 1u);
    ASSERT_NE(delivery.copies[0], nullptr);
    EXPECT_GT(helpReports, 1);
    EXPECT_GT(paintReports, 1);  // the palette and the mapping report on the copy itself
    EXPECT_EQ(otherReads, 0) << "of " << helpReports + paintReports << " reports";
}

}  // namespace
}  // namespace varnelo

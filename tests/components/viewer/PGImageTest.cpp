#include "components/viewer/PGImage.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QtTest/qtestspontaneevent.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FitCases.h"
#include "components/viewer/Painting.h"
#include "ViewerFixture.h"
#include "tests/TempFolder.h"
#include "engine/formats/LoadSave.h"
#include "engine/core/Errors.h"
#include "engine/processing/Resample.h"
#include "platform/Cursors.h"

namespace varnelo {
namespace {

using namespace testing_viewer;

TEST(Viewer, LayoutPlacesTheBoxAndTheScrollBarsTheFitAsks) {
    auto viewer = MakeViewer(400, 300);
    viewer->SetPixelGraphic(PatternPicture(500, 200));
    EXPECT_EQ(viewer->GetPicBox()->geometry(), QRect(0, 0, 500, 200));
    EXPECT_TRUE(viewer->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(viewer->verticalScrollBar()->isVisible());
    EXPECT_EQ(viewer->viewport()->size(), QSize(400, 284));
    EXPECT_EQ(viewer->horizontalScrollBar()->maximum(), 100);

    // Centred with both bars: the scroll positions start in the middle, the box moved by them.
    viewer->SetPixelGraphic(PatternPicture(500, 400));
    viewer->SetCenter(true);
    EXPECT_EQ(viewer->viewport()->size(), QSize(384, 284));
    EXPECT_EQ(viewer->horizontalScrollBar()->value(), 58);
    EXPECT_EQ(viewer->verticalScrollBar()->value(), 58);
    EXPECT_EQ(viewer->GetPicBox()->geometry(), QRect(-58, -58, 500, 400));
}

// The fitting table through real viewers: the client is the inside of the border, whatever
// the border is, and the box, the bars, the zoom and the scroll positions follow the fit.
TEST(Viewer, LayoutFollowsTheFittingTableWithAndWithoutABorder) {
    for (const TBorder border : {TBorder::None, TBorder::Default}) {
        const int frame = MakeViewer(10, 10, border)->GetFrameWidth();
        if (border == TBorder::Default) {
            ASSERT_GT(frame, 0);
        }
        const std::vector<FitCase> cases = FitCases();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const FitCase& c = cases[i];
            if (c.pw * c.ph > 10'000'000) continue;  // no picture of that size is made here
            SCOPED_TRACE(testing::Message() << "border " << frame << ", case " << i << ": " << c.pw << "x" << c.ph << ", mode "
                                            << int(c.stretch));
            auto viewer = MakeViewer(static_cast<int>(c.cw) + 2 * frame, static_cast<int>(c.ch) + 2 * frame, border);
            viewer->SetStretch(c.stretch);
            viewer->SetZoomFactor(c.zoom);
            viewer->SetCenter(c.center);
            if (c.pw > 0) viewer->SetPixelGraphic(PatternPicture(static_cast<int>(c.pw), static_cast<int>(c.ph)));
            EXPECT_EQ(viewer->GetPicBox()->geometry(), QRect(static_cast<int>(c.left - c.hPosition), static_cast<int>(c.top - c.vPosition),
                                                             static_cast<int>(c.width), static_cast<int>(c.height)));
            EXPECT_EQ(viewer->horizontalScrollBar()->isVisible(), c.hBar);
            EXPECT_EQ(viewer->verticalScrollBar()->isVisible(), c.vBar);
            if (c.cw > 0 && c.ch > 0) {
                EXPECT_EQ(viewer->viewport()->size(), QSize(static_cast<int>(c.cw) - (c.vBar ? 16 : 0), static_cast<int>(c.ch) - (c.hBar ? 16 : 0)));
            }
            EXPECT_EQ(viewer->horizontalScrollBar()->value(), c.hPosition);
            EXPECT_EQ(viewer->verticalScrollBar()->value(), c.vPosition);
            if (std::isinf(c.expectedZoom)) {
                EXPECT_EQ(viewer->ActualZoomFactor(), c.expectedZoom);
            } else {
                EXPECT_NEAR(static_cast<double>(viewer->ActualZoomFactor()), static_cast<double>(c.expectedZoom), 1e-12);
            }
        }
    }
}

// The viewer sizes itself to the picture and its border, a scroll bar added where a limit cuts.
TEST(Viewer, AutoSizeTakesThePictureAndTheBorder) {
    for (const TBorder border : {TBorder::None, TBorder::Default}) {
        auto viewer = MakeViewer(300, 200, border);
        const int frame = viewer->GetFrameWidth();
        SCOPED_TRACE(frame);
        std::vector<QSize> announced;
        viewer->OnNewAutoSize = [&](void*, int w, int h) { announced.emplace_back(w, h); };
        viewer->SetPixelGraphic(PatternPicture(100, 50));
        viewer->SetAutoSize(true);
        EXPECT_EQ(viewer->size(), QSize(100 + 2 * frame, 50 + 2 * frame));
        EXPECT_EQ(viewer->viewport()->size(), QSize(100, 50));
        EXPECT_EQ(viewer->GetPicBox()->geometry(), QRect(0, 0, 100, 50));
        EXPECT_FALSE(viewer->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(viewer->verticalScrollBar()->isVisible());
        // Cut to 80 wide: one horizontal bar more in height, and only that bar.
        viewer->SetAutoSizeMaxWidth(80);
        EXPECT_EQ(viewer->size(), QSize(80, 50 + 2 * frame + 16));
        EXPECT_TRUE(viewer->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(viewer->verticalScrollBar()->isVisible());
        EXPECT_EQ(announced, (std::vector<QSize>{{100 + 2 * frame, 50 + 2 * frame}, {100 + 2 * frame, 50 + 2 * frame},
                                                 {80, 50 + 2 * frame + 16}}));
    }
}

// A move or a resize lays the viewer out again, even where the box keeps its size: the scroll
// positions go back to 0, or to the middle when centring.
TEST(Viewer, MoveOrResizeSetsTheScrollPositionsBack) {
    for (const bool center : {false, true})
        for (const bool move : {false, true}) {
            SCOPED_TRACE(testing::Message() << "center " << center << ", move " << move);
            QWidget window;
            window.resize(400, 300);
            auto* viewer = new TPGImage(&window);
            UseSixteenPixelBars(*viewer, TBorder::Default);
            const int frame = viewer->GetFrameWidth();
            viewer->setGeometry(10, 10, 200 + 2 * frame, 150 + 2 * frame);
            window.show();
            viewer->SetCenter(center);
            viewer->SetPixelGraphic(PatternPicture(500, 400));
            QApplication::processEvents();
            viewer->horizontalScrollBar()->setValue(30);
            viewer->verticalScrollBar()->setValue(40);
            ASSERT_EQ(viewer->GetPicBox()->pos(), QPoint(-30, -40));
            if (move)
                viewer->move(20, 30);
            else
                viewer->resize(viewer->width() + 10, viewer->height() + 20);
            QApplication::processEvents();
            // Centred: half of what the client leaves beside the bars, (500 - 184) / 2 and (400 - 134) / 2.
            const QPoint start = !center ? QPoint(0, 0) : move ? QPoint(158, 133) : QPoint(153, 123);
            EXPECT_EQ(viewer->horizontalScrollBar()->value(), start.x());
            EXPECT_EQ(viewer->verticalScrollBar()->value(), start.y());
            EXPECT_EQ(viewer->GetPicBox()->geometry(), QRect(-start, QSize(500, 400)));
        }
}

TEST(Viewer, PaintsTheBackgroundAndThePictureStretchedIntoTheBox) {
    auto viewer = MakeViewer(40, 30);
    viewer->SetColor(QColor(1, 2, 3));
    viewer->SetStretch(TStretch::sZoomKAR);
    viewer->SetZoomFactor(2);
    viewer->SetCenter(true);
    viewer->SetPixelGraphic(PatternPicture(5, 4));
    const QImage shown = Shown(*viewer);
    ASSERT_EQ(shown.size(), QSize(40, 30));
    const QRect box(15, 11, 10, 8);
    EXPECT_EQ(viewer->GetPicBox()->geometry(), box);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const QRgb expected = box.contains(x, y) ? ToQRgb(PatternColor((x - 15) / 2, (y - 11) / 2)) : qRgb(1, 2, 3);
            ASSERT_EQ(shown.pixel(x, y), expected) << x << "," << y;
        }
}

// The 3 x 2 picture ABC over DEF in a centred box, tiled over the client: odd columns and
// rows (-1 as well as 1) mirrored by the mirror modes, every tile by the flips, "." the
// viewer's colour. Nine tiles go as one pattern, three are drawn one by one.
TEST(Viewer, EveryTilingDrawsEachTileMirroredByItsRowAndColumn) {
    struct Case {
        TTiling tiling;
        bool flipHorizontal, flipVertical;
        std::vector<const char*> shown;
    };
    using T = TTiling;
    const Case cases[] = {
        {T::tRepeat, false, false, {"ABCABCABC", "DEFDEFDEF", "ABCABCABC", "DEFDEFDEF", "ABCABCABC", "DEFDEFDEF"}},
        {T::tMirrorHorizontal, false, false, {"CBAABCCBA", "FEDDEFFED", "CBAABCCBA", "FEDDEFFED", "CBAABCCBA", "FEDDEFFED"}},
        {T::tMirrorVertical, false, false, {"DEFDEFDEF", "ABCABCABC", "ABCABCABC", "DEFDEFDEF", "DEFDEFDEF", "ABCABCABC"}},
        {T::tMirror, false, false, {"FEDDEFFED", "CBAABCCBA", "CBAABCCBA", "FEDDEFFED", "FEDDEFFED", "CBAABCCBA"}},
        {T::tMirror, true, false, {"DEFFEDDEF", "ABCCBAABC", "ABCCBAABC", "DEFFEDDEF", "DEFFEDDEF", "ABCCBAABC"}},
        {T::tRepeat, false, true, {"DEFDEFDEF", "ABCABCABC", "DEFDEFDEF", "ABCABCABC", "DEFDEFDEF", "ABCABCABC"}},
        {T::tMirrorHorizontal, false, false, {"AABCC", "DDEFF"}},
        {T::tMirrorHorizontal, true, false, {"CCBAA", "FFEDD"}},
        {T::tNone, true, false, {".CBA.", ".FED."}},
        {T::tNone, false, true, {".....", ".DEF.", ".ABC.", "....."}},
    };
    for (const Case& c : cases) {
        const int width = static_cast<int>(std::strlen(c.shown[0])), height = static_cast<int>(c.shown.size());
        SCOPED_TRACE(testing::Message() << "tiling " << int(c.tiling) << ", flips " << c.flipHorizontal << c.flipVertical << ", client "
                                        << width << "x" << height);
        auto viewer = MakeViewer(width, height);
        viewer->SetColor(QColor(1, 2, 3));
        viewer->SetCenter(true);
        viewer->SetTiling(c.tiling);
        viewer->SetFlipHorizontal(c.flipHorizontal);
        viewer->SetFlipVertical(c.flipVertical);
        viewer->SetPixelGraphic(PatternPicture(3, 2));
        const QImage shown = Shown(*viewer);
        ASSERT_EQ(shown.size(), QSize(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const char letter = c.shown[y][x];
                const QRgb expected = letter == '.' ? qRgb(1, 2, 3) : ToQRgb(PatternColor((letter - 'A') % 3, (letter - 'A') / 3));
                EXPECT_EQ(shown.pixel(x, y), expected) << x << "," << y << " should be " << letter;
            }
    }
}

// A flip or a new tiling of a picture already on screen reaches the screen without anything
// else asking for a paint. The 3 x 2 picture ABC over DEF, centred in a client of 5 x 2.
TEST(Viewer, AFlipOrATilingChangeOfAShownPictureRepaintsIt) {
    struct Case {
        const char* change;
        std::function<void(TPGImage&)> apply;
        std::vector<const char*> shown;
    };
    const Case cases[] = {
        {"flip left-right", [](TPGImage& v) { v.SetFlipHorizontal(true); }, {".CBA.", ".FED."}},
        {"flip top-bottom", [](TPGImage& v) { v.SetFlipVertical(true); }, {".DEF.", ".ABC."}},
        {"repeat", [](TPGImage& v) { v.SetTiling(TTiling::tRepeat); }, {"CABCA", "FDEFD"}},
        {"mirror the columns", [](TPGImage& v) { v.SetTiling(TTiling::tMirrorHorizontal); }, {"AABCC", "DDEFF"}},
    };
    const auto rows = [](const QImage& image) {
        std::vector<std::string> letters(static_cast<std::size_t>(image.height()));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                char letter = '?';
                if (image.pixel(x, y) == qRgb(1, 2, 3)) letter = '.';
                for (int i = 0; i < 6; ++i)
                    if (image.pixel(x, y) == ToQRgb(PatternColor(i % 3, i / 3))) letter = static_cast<char>('A' + i);
                letters[static_cast<std::size_t>(y)] += letter;
            }
        return letters;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        auto viewer = MakeViewer(5, 2);
        viewer->SetColor(QColor(1, 2, 3));
        viewer->SetCenter(true);
        viewer->SetPixelGraphic(PatternPicture(3, 2));
        const QImage before = OnScreen(*viewer);
        if (before.isNull()) GTEST_SKIP() << "this platform keeps its windows elsewhere than in an image";
        ASSERT_EQ(rows(before), (std::vector<std::string>{".ABC.", ".DEF."}));
        c.apply(*viewer);
        EXPECT_EQ(rows(OnScreen(*viewer)), std::vector<std::string>(c.shown.begin(), c.shown.end()));
    }
}

// No clock up to 20 pixels in either extent; one in the middle from 21 × 21; the four in
// the corners from 101 × 101, and only when five are asked for.
TEST(Viewer, TheProgressClocksNeedRoomInBothExtents) {
    struct Case {
        TEdgeRect box;
        bool five;
        std::vector<QPoint> origins;
    };
    const Case cases[] = {
        {{0, 0, 20, 20}, true, {}},
        {{0, 0, 100, 20}, true, {}},
        {{0, 0, 20, 100}, true, {}},
        {{10, 20, 31, 41}, true, {{13, 23}}},
        {{0, 0, 101, 100}, true, {{43, 43}}},
        {{0, 0, 101, 101}, false, {{43, 43}}},
        {{0, 0, 101, 101}, true, {{43, 43}, {5, 5}, {81, 5}, {5, 81}, {81, 81}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClockOrigins(c.box, c.five), c.origins) << c.box.Right - c.box.Left << " x " << c.box.Bottom - c.box.Top;
}

TEST(Viewer, PictureChangeFiresAutoSizeThenChangeAndReportsTheZoom) {
    auto viewer = MakeViewer(400, 300);
    std::vector<std::string> events;
    viewer->OnNewAutoSize = [&](void*, int w, int h) { events.push_back("autosize " + std::to_string(w) + "x" + std::to_string(h)); };
    viewer->OnPixelGraphicChange = [&](void*) { events.push_back("change"); };
    viewer->OnZoomFactorChange = [&](void*) {
        events.push_back("zoom " + std::to_string(static_cast<double>(viewer->ActualZoomFactor())));
    };
    viewer->SetPixelGraphic(PatternPicture(100, 50));
    viewer->SetStretch(TStretch::sAlways);
    viewer->SetStretch(TStretch::sAlwaysKAR);
    EXPECT_EQ(events, (std::vector<std::string>{"autosize 100x50", "change", "zoom -1.000000", "zoom 4.000000"}));

    // AutoSize reacts also when unchanged; the limits only while it is on.
    events.clear();
    viewer->SetAutoSizeMaxWidth(80);
    EXPECT_TRUE(events.empty());
    viewer->SetAutoSize(false);
    EXPECT_EQ(events, (std::vector<std::string>{"autosize 80x66", "change"}));
    viewer->SetAutoSize(true);
    EXPECT_EQ(viewer->size(), QSize(80, 66));
}

// An operation on the viewer's picture reports through the viewer's events, with the picture
// as sender, and an abort set there stops it at the next row.
TEST(Viewer, PassesThePicturesProgressOnAndItsAbortBack) {
    auto viewer = MakeViewer(100, 100);
    viewer->SetPixelGraphic(PatternPicture(10, 8));
    TPixelGraphic* picture = viewer->WaitForPixelGraphic();
    std::vector<std::string> events;
    const auto who = [&](void* sender) { return std::string(sender == picture ? "" : " from another"); };
    viewer->OnPixelGraphicProgressStart = [&](void* sender) { events.push_back("start" + who(sender)); };
    viewer->OnPixelGraphicProgress = [&](void* sender, int step, int max, bool& abort) {
        events.push_back("row " + std::to_string(step) + " of " + std::to_string(max) + who(sender));
        abort = step == 2;
    };
    viewer->OnPixelGraphicProgressEnd = [&](void* sender) { events.push_back("end" + who(sender)); };
    const auto larger = PatternPicture(20, 16);
    StretchFrom(*picture, *larger);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "row 0 of 7", "row 1 of 7", "row 2 of 7", "end"}));
    // The rows after the stop keep what they held.
    EXPECT_EQ(picture->GetPixelColor(3, 7), PatternColor(3, 7));
}

TEST(Viewer, SavingAnEmptyViewerRaisesAndClearsTheName) {
    auto viewer = MakeViewer(100, 100);
    viewer->LoadFromFile("folder/");
    EXPECT_EQ(viewer->GetFileName(), "folder/");
    EXPECT_EQ(viewer->GetPixelGraphic(), nullptr);
    try {
        viewer->SaveToFile("x.bmp");
        FAIL();
    } catch (const EPGEmpty& error) {
        EXPECT_STREQ(error.what(), "PixelGraphic is empty");
    }
    EXPECT_EQ(viewer->GetFileName(), "");
    PGGermanMessages = true;
    EXPECT_THROW(
        try { viewer->SaveToFile("x.bmp"); } catch (const EPGEmpty& error) {
            EXPECT_STREQ(error.what(), "PixelGraphic ist leer");
            throw;
        },
        EPGEmpty);
    PGGermanMessages = false;
}

TEST(Viewer, AssigningItsOwnPictureKeepsThePixels) {
    auto viewer = MakeViewer(100, 100);
    viewer->SetPixelGraphic(PatternPicture(7, 5));
    viewer->AssignPixelGraphic(viewer->GetPixelGraphic());
    ASSERT_NE(viewer->GetPixelGraphic(), nullptr);
    EXPECT_EQ(viewer->GetPixelGraphic()->GetPixelColor(6, 4), PatternColor(6, 4));
    // Its own picture handed over again stays and is only announced.
    int changes = 0;
    viewer->OnPixelGraphicChange = [&](void*) { ++changes; };
    TPixelGraphic* own = viewer->GetPixelGraphic();
    viewer->SetPixelGraphic(std::unique_ptr<TPixelGraphic>(own));
    EXPECT_EQ(viewer->GetPixelGraphic(), own);
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

using namespace testing_viewer;

TEST(Viewer, WheelTouchpadAndKeysScrollAFocusedViewer) {
    auto viewer = MakeViewer(200, 150);
    viewer->SetPixelGraphic(PatternPicture(800, 600));
    QScrollBar* h = viewer->horizontalScrollBar();
    QScrollBar* v = viewer->verticalScrollBar();
    const QPoint at(50, 50);
    const auto wheel = [&](QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, viewer->viewport()->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer->viewport(), &event);
    };
    wheel({-7, -30}, {}, {});  // a touchpad: pixel deltas on both axes
    EXPECT_EQ(h->value(), 7);
    EXPECT_EQ(v->value(), 30);
    wheel({}, {0, -120}, {});  // one notch of a wheel
    EXPECT_EQ(v->value(), 30 + 20 * QApplication::wheelScrollLines());
    wheel({}, {0, -120}, Qt::ShiftModifier);  // with Shift: sideways
    EXPECT_EQ(h->value(), 7 + 20 * QApplication::wheelScrollLines());
    viewer->setFocus();
    const int before = v->value();
    QTest::keyClick(viewer.get(), Qt::Key_Down);
    EXPECT_GT(v->value(), before);
    QTest::keyClick(viewer.get(), Qt::Key_Home);
    QTest::keyClick(viewer.get(), Qt::Key_PageDown);
    EXPECT_GT(v->value(), 0);
}

// The widget the viewer stands on, which hears what the viewer leaves of the wheel.
class TWheelCatcher final : public QWidget {
public:
    int received = 0;

protected:
    void wheelEvent(QWheelEvent* event) override {
        ++received;
        event->accept();
    }
};

// The wheel scrolls the viewer while it can move that way, even by less than the step; at the
// end it passes to the parent, as does any wheel over a picture that fits. The viewer of
// 200 x 150 shows 184 x 134 of 800 x 600, so its ends are 616 and 466.
TEST(Viewer, TheWheelAtAScrollEndReachesTheParentAndIsTakenBeforeIt) {
    const int step = 20 * QApplication::wheelScrollLines();
    const QPoint up(0, 120), down(0, -120);
    struct Case {
        const char* name;
        QPoint start;
        QPoint pixels, angle;
        Qt::KeyboardModifiers modifiers;
        bool reachesParent;
        QPoint end;
        int pictureWidth = 800, pictureHeight = 600;
    };
    const Case cases[] = {
        {"up at the top", {0, 0}, {}, up, {}, true, {0, 0}},
        {"down at the top", {0, 0}, {}, down, {}, false, {0, step}},
        {"down at the bottom", {0, 466}, {}, down, {}, true, {0, 466}},
        {"up at the bottom", {0, 466}, {}, up, {}, false, {0, 466 - step}},
        {"down one pixel above the bottom", {0, 465}, {}, down, {}, false, {0, 466}},
        {"left at the left end", {0, 0}, {}, up, Qt::ShiftModifier, true, {0, 0}},
        {"right at the right end", {616, 0}, {}, down, Qt::ShiftModifier, true, {616, 0}},
        {"left at the right end", {616, 0}, {}, up, Qt::ShiftModifier, false, {616 - step, 0}},
        {"touchpad towards the top-left corner from it", {0, 0}, {5, 5}, {}, {}, true, {0, 0}},
        {"touchpad along the top edge", {0, 0}, {-5, 5}, {}, {}, false, {5, 0}},
        {"down over a picture that fits", {0, 0}, {}, down, {}, true, {0, 0}, 100, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWheelCatcher parent;
        parent.resize(300, 200);
        TPGImage* viewer = &ShowInWindow(parent, {0, 0, 200, 150}, PatternPicture(c.pictureWidth, c.pictureHeight));
        viewer->horizontalScrollBar()->setValue(c.start.x());
        viewer->verticalScrollBar()->setValue(c.start.y());
        // Through the window, as from the desktop (only such a wheel travels on to the
        // parents): Qt hands it to the box under the pointer first.
        const QPoint at(50, 40);
        QWheelEvent event(at, parent.mapToGlobal(at), c.pixels, c.angle, Qt::NoButton, c.modifiers, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(parent.windowHandle(), &event);
        EXPECT_EQ(parent.received, c.reachesParent ? 1 : 0);
        EXPECT_EQ(QPoint(viewer->horizontalScrollBar()->value(), viewer->verticalScrollBar()->value()), c.end);
    }
}

TEST(Viewer, CursorIsTheBoxsOwnUntilThePictureCanScroll) {
    auto viewer = MakeViewer(200, 150);
    viewer->SetPicBoxCursor(QCursor(Qt::IBeamCursor));
    viewer->SetPixelGraphic(PatternPicture(100, 80));
    QTest::mouseMove(viewer->GetPicBox(), QPoint(10, 10));
    EXPECT_EQ(viewer->GetPicBox()->cursor().shape(), Qt::IBeamCursor);
    viewer->SetPixelGraphic(PatternPicture(800, 600));
    QTest::mouseMove(viewer->GetPicBox(), QPoint(20, 20));
    EXPECT_TRUE(SameCursor(viewer->GetPicBox()->cursor(), PGHandCursor()));
    QTest::mousePress(viewer->GetPicBox(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(SameCursor(viewer->GetPicBox()->cursor(), PGGrabCursor()));
    QTest::mouseRelease(viewer->GetPicBox(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(SameCursor(viewer->GetPicBox()->cursor(), PGHandCursor()));
    // The handler has the last word.
    viewer->PicBoxOnSetCursor = [](void*, QCursor& cursor) { cursor = QCursor(Qt::WaitCursor); };
    QTest::mouseMove(viewer->GetPicBox(), QPoint(30, 30));
    EXPECT_EQ(viewer->GetPicBox()->cursor().shape(), Qt::WaitCursor);
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

using namespace testing_viewer;

TEST(Viewer, LoadingAndSavingFilesKeepTheNameOnlyOnSuccess) {
    const TTempFolder folder;
    const QString picturePath = QString::fromStdString((folder / "picture.bmp").string());
    SaveToFile(*PatternPicture(6, 4), folder / "picture.bmp");
    auto viewer = MakeViewer(100, 100);
    viewer->SetBackGroundColor(MakeRGB(1, 2, 3));
    viewer->SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    int progress = 0;
    viewer->OnPixelGraphicProgress = [&](void*, int, int, bool&) { ++progress; };
    viewer->SetFileName(picturePath);  // writing the name loads the file
    ASSERT_NE(viewer->GetPixelGraphic(), nullptr);
    EXPECT_EQ(viewer->GetPixelGraphic()->GetPixelColor(5, 3), PatternColor(5, 3));
    EXPECT_EQ(viewer->GetPixelGraphic()->GetBackGroundColor(), MakeRGB(1, 2, 3));
    EXPECT_EQ(viewer->GetPixelGraphic()->GetReadWarningAction(), TPGWarningAction::pgwaIgnore);
    EXPECT_EQ(progress, 0);  // the load's own progress is not passed on
    EXPECT_EQ(viewer->GetFileName(), picturePath);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A failed load leaves the viewer empty, without a name, and the cursor as it was.
    EXPECT_ANY_THROW(viewer->LoadFromFile(QString::fromStdString((folder / "missing.bmp").string())));
    EXPECT_EQ(viewer->GetPixelGraphic(), nullptr);
    EXPECT_EQ(viewer->GetFileName(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(viewer->GetPicBox()->size(), QSize(0, 0));

    viewer->SetPixelGraphic(PatternPicture(3, 2));
    const QString saved = QString::fromStdString((folder / "saved.png").string());
    viewer->SaveToFile(saved);
    EXPECT_EQ(viewer->GetFileName(), saved);
    EXPECT_ANY_THROW(viewer->SaveToFile(QString::fromStdString((folder / "no-such-folder" / "x.png").string())));
    EXPECT_EQ(viewer->GetFileName(), "");
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

using namespace testing_viewer;

// Inside a window, away from its corner, as the main window holds it.
TEST(Viewer, PaintsThePictureAsAChildOfAWindow) {
    QWidget window;
    window.resize(300, 250);
    TPGImage* viewer = &ShowInWindow(window, {40, 30, 200, 150}, PatternPicture(400, 300));
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QSize client = viewer->viewport()->size();
    ASSERT_EQ(client, QSize(184, 134));
    for (int y = 0; y < client.height(); ++y)
        for (int x = 0; x < client.width(); ++x)
            ASSERT_EQ(shown.pixel(40 + x, 30 + y), ToQRgb(PatternColor(x, y))) << x << "," << y;
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

using namespace testing_viewer;

// At a device pixel ratio of 2, zoom 1 shows each picture pixel as 2 x 2 device pixels, unblended.
TEST(Viewer, DevicePixelRatioTwoShowsEachPixelAsABlockOfFour) {
    auto viewer = MakeViewer(60, 50);
    viewer->SetPixelGraphic(PatternPicture(50, 40));
    QImage target(120, 100, QImage::Format_RGB32);
    target.setDevicePixelRatio(2);
    viewer->viewport()->render(&target);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(target.pixel(x, y), ToQRgb(PatternColor(x / 2, y / 2))) << x << "," << y;
}

}  // namespace
}  // namespace varnelo

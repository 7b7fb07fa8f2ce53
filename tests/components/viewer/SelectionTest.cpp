#include "components/viewer/Selection.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "platform/Cursors.h"

namespace varnelo {
namespace {

using namespace testing_viewer;

struct Step {
    char what;  // 'p' press, 'm' move, 'r' release, 't' a tick of the scroll timer
    Qt::MouseButton button;
    int x, y;   // client pixels
};

struct MouseCase {
    const char* name;
    long double zoom;
    TActionMode mode;
    std::vector<Step> steps;
    TSelectionBounds selection;
    std::string events;
    int hPosition = 0, vPosition = 0;
    bool startSelected = false;  // a selection (10, 10, 10, 10) is on before the steps
};

class Mouse : public testing::Test {
protected:
    // The events go through the window, as the desktop's would: the button state, the
    // implicit grab of the pressed box and the press-move-release order are Qt's own.
    static void Send(TPGImage& viewer, const Step& s) {
        QWindow* window = viewer.window()->windowHandle();
        const QPoint at = viewer.viewport()->mapTo(viewer.window(), QPoint(s.x, s.y));
        switch (s.what) {
            case 'p': QTest::mousePress(window, s.button, {}, at); break;
            case 'm': QTest::mouseMove(window, at); break;
            case 'r': QTest::mouseRelease(window, s.button, {}, at); break;
            case 't': viewer.ScrollTimerTick(); break;
        }
    }
};

constexpr auto L = Qt::LeftButton;
constexpr auto R = Qt::RightButton;
constexpr auto N = Qt::NoButton;
using A = TActionMode;

TEST_F(Mouse, SequencesGiveTheSelectionEventsAndScrollPositions) {
    const MouseCase cases[] = {
        {"click makes 1 x 1", 1, A::amMoveResizeCreateSelection, {{'p', L, 10, 10}, {'r', L, 10, 10}}, {10, 10, 1, 1}, "on change made "},
        {"span", 1, A::amMoveResizeCreateSelection, {{'p', L, 10, 10}, {'m', N, 30, 20}, {'r', L, 30, 20}}, {10, 10, 21, 11},
         "on change change made "},
        {"span backwards", 1, A::amMoveResizeCreateSelection, {{'p', L, 30, 20}, {'m', N, 10, 5}, {'r', L, 10, 5}}, {10, 5, 21, 16},
         "on change change made "},
        {"span at zoom 8", 8, A::amMoveResizeCreateSelection, {{'p', L, 15, 15}, {'m', N, 100, 60}, {'r', L, 100, 60}}, {1, 1, 12, 7},
         "on change change made "},
        {"span at zoom 0.25", 0.25L, A::amMoveResizeCreateSelection, {{'p', L, 5, 5}, {'m', N, 10, 15}, {'r', L, 10, 15}},
         {20, 20, 21, 41}, "on change change made "},
        {"right release ends a left drag", 1, A::amMoveResizeCreateSelection,
         {{'p', L, 10, 10}, {'m', N, 20, 20}, {'r', R, 20, 20}, {'m', N, 40, 40}}, {10, 10, 11, 11}, "on change change made "},
        {"right press is ignored", 1, A::amMoveResizeCreateSelection, {{'p', R, 10, 10}, {'m', N, 20, 20}, {'r', R, 20, 20}}, {0, 0, 1, 1},
         ""},
        {"drag the picture", 8, A::amMoveImage, {{'p', L, 100, 100}, {'m', N, 60, 70}, {'r', L, 60, 70}}, {0, 0, 1, 1}, "", 40, 30},
        {"nothing to drag at zoom 1", 1, A::amMoveImage, {{'p', L, 50, 50}, {'m', N, 10, 10}, {'r', L, 10, 10}}, {0, 0, 1, 1}, ""},
        {"moved selection keeps a pixel on the picture", 1, A::amMoveSelection,
         {{'p', L, 15, 15}, {'m', N, -50, -50}, {'r', L, -50, -50}}, {-9, -9, 10, 10}, "change made ", 0, 0, true},
        {"moved to the far side", 1, A::amMoveSelection, {{'p', L, 15, 15}, {'m', N, 500, 500}, {'r', L, 500, 500}}, {99, 79, 10, 10},
         "change made ", 0, 0, true},
        {"top-left handle stops at one pixel", 1, A::amMoveResizeCreateSelection,
         {{'p', L, 4, 4}, {'m', N, 50, 50}, {'r', L, 50, 50}}, {19, 19, 1, 1}, "change made ", 0, 0, true},
        {"bottom-right handle", 1, A::amMoveResizeCreateSelection, {{'p', L, 24, 24}, {'m', N, 40, 30}, {'r', L, 40, 30}},
         {10, 10, 26, 16}, "change made ", 0, 0, true},
        {"press beside the selection starts a new one", 1, A::amMoveResizeCreateSelection, {{'p', L, 60, 60}, {'r', L, 60, 60}},
         {60, 60, 1, 1}, "change made ", 0, 0, true},
        {"outside the client the viewer scrolls by 5 a tick", 8, A::amMoveResizeCreateSelection,
         {{'p', L, 10, 10}, {'m', N, 300, 200}, {'t', N, 0, 0}, {'t', N, 0, 0}, {'r', L, 300, 200}}, {1, 1, 37, 25},
         "on change change made ", 10, 10},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto viewer = MakeViewer(200, 150);
        viewer->SetStretch(TStretch::sZoomKAR);
        viewer->SetZoomFactor(c.zoom);
        viewer->SetPixelGraphic(PatternPicture(100, 80));
        viewer->SetActionMode(c.mode);
        if (c.startSelected) {
            viewer->SetSelectionBounds(10, 10, 10, 10);
            viewer->SetSelection(true);
        }
        QApplication::processEvents();
        std::string events;
        viewer->OnSelectionChange = [&](void*) { events += viewer->GetSelection() && events.empty() && !c.startSelected ? "on " : "change "; };
        viewer->OnSelectionMade = [&](void*) { events += "made "; };
        for (const Step& s : c.steps) Send(*viewer, s);
        EXPECT_EQ(viewer->GetSelectionLeft(), c.selection.left);
        EXPECT_EQ(viewer->GetSelectionTop(), c.selection.top);
        EXPECT_EQ(viewer->GetSelectionWidth(), c.selection.width);
        EXPECT_EQ(viewer->GetSelectionHeight(), c.selection.height);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(viewer->horizontalScrollBar()->value(), c.hPosition);
        EXPECT_EQ(viewer->verticalScrollBar()->value(), c.vPosition);
        EXPECT_EQ(viewer->GetDragAction(), TDragAction::daNone);
    }
}

// While a selection is dragged with the pointer beyond an edge of the client, each tick
// scrolls 5 pixels towards the pointer on that axis; inside the client nothing scrolls.
TEST_F(Mouse, DragBeyondAnEdgeScrollsTowardsThePointer) {
    struct Case {
        const char* where;
        int x, y;  // client pixels of a 200 x 150 viewer with both bars: 184 x 134
        int h, v;  // the scroll positions after two ticks, from 50 and 50
    };
    const Case cases[] = {
        {"left", -10, 60, 40, 50},  {"above", 60, -1, 50, 40},        {"right", 184, 60, 60, 50},
        {"below", 60, 134, 50, 60}, {"above left", -5, -5, 40, 40},  {"below right", 300, 200, 60, 60},
        {"inside", 183, 133, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto viewer = MakeViewer(200, 150);
        viewer->SetStretch(TStretch::sZoomKAR);
        viewer->SetZoomFactor(8);
        viewer->SetPixelGraphic(PatternPicture(100, 80));
        viewer->SetActionMode(TActionMode::amMoveResizeCreateSelection);
        viewer->horizontalScrollBar()->setValue(50);
        viewer->verticalScrollBar()->setValue(50);
        QApplication::processEvents();
        ASSERT_EQ(viewer->viewport()->size(), QSize(184, 134));
        Send(*viewer, {'p', L, 90, 70});
        Send(*viewer, {'m', N, c.x, c.y});
        viewer->ScrollTimerTick();
        viewer->ScrollTimerTick();
        EXPECT_EQ(viewer->horizontalScrollBar()->value(), c.h);
        EXPECT_EQ(viewer->verticalScrollBar()->value(), c.v);
        Send(*viewer, {'r', L, c.x, c.y});
    }
}

// The box's click is a left press and release on the box, the viewer's one beside the box
// within the viewer; a double click is the left button's.
TEST_F(Mouse, ClicksAreTheLeftButtonsWhereItWasPressed) {
    struct Case {
        const char* name;
        std::vector<Step> steps;  // 'd' a double click
        std::string events;
    };
    const Case cases[] = {
        {"left click", {{'p', L, 10, 10}, {'r', L, 10, 10}}, "click "},
        {"right click", {{'p', R, 10, 10}, {'r', R, 10, 10}}, ""},
        {"released beside the box", {{'p', L, 10, 10}, {'m', N, 150, 120}, {'r', L, 150, 120}}, ""},
        {"left double click", {{'d', L, 10, 10}}, "click dbl click "},
        {"right double click", {{'d', R, 10, 10}}, ""},
        {"left click beside the box", {{'p', L, 150, 120}, {'r', L, 150, 120}}, "viewer-click "},
        {"released beyond the viewer", {{'p', L, 150, 120}, {'m', N, 190, 400}, {'r', L, 190, 400}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto viewer = MakeViewer(200, 150);
        viewer->SetPixelGraphic(PatternPicture(100, 80));
        std::string events;
        viewer->SetPicBoxOnClick([&](void*) { events += "click "; });
        viewer->SetPicBoxOnDblClick([&](void*) { events += "dbl "; });
        viewer->OnClick = [&](void*) { events += "viewer-click "; };
        QApplication::processEvents();
        for (const Step& s : c.steps) {
            if (s.what == 'd')
                QTest::mouseDClick(viewer->window()->windowHandle(), s.button, {},
                                   viewer->viewport()->mapTo(viewer->window(), QPoint(s.x, s.y)));
            else
                Send(*viewer, s);
        }
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(Mouse, BoxHandsMouseUpToTheUserFirstAndTheRestToTheViewerFirst) {
    auto viewer = MakeViewer(200, 150);
    viewer->SetPixelGraphic(PatternPicture(100, 80));
    viewer->SetActionMode(TActionMode::amMoveResizeCreateSelection);
    std::string order;
    viewer->OnSelectionChange = [&](void*) { order += "viewer "; };
    viewer->OnSelectionMade = [&](void*) { order += "viewer-up "; };
    viewer->SetPicBoxOnMouseDown([&](void*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { order += "user-down "; });
    viewer->SetPicBoxOnMouseMove([&](void*, Qt::MouseButtons, Qt::KeyboardModifiers, int, int) { order += "user-move "; });
    viewer->SetPicBoxOnMouseUp([&](void*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { order += "user-up "; });
    Send(*viewer, {'m', N, 10, 10});
    order.clear();
    Send(*viewer, {'p', L, 10, 10});
    Send(*viewer, {'m', N, 20, 20});
    Send(*viewer, {'r', L, 20, 20});
    EXPECT_EQ(order, "viewer viewer user-down viewer user-move user-up viewer-up ");
}

TEST_F(Mouse, ModalBoxDuringADragEndsItAtTheNextTick) {
    auto viewer = MakeViewer(200, 150);
    viewer->SetStretch(TStretch::sZoomKAR);
    viewer->SetZoomFactor(8);
    viewer->SetPixelGraphic(PatternPicture(100, 80));
    viewer->SetActionMode(TActionMode::amMoveResizeCreateSelection);
    int made = 0;
    viewer->OnSelectionMade = [&](void*) { ++made; };
    Send(*viewer, {'p', L, 10, 10});
    Send(*viewer, {'m', N, 300, 200});
    // The box takes the mouse; the button goes up over it, so the viewer sees no release.
    QDialog box(viewer.get());
    box.resize(100, 100);
    QTimer::singleShot(0, &box, [&] {
        QTest::mouseRelease(box.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
        box.accept();
    });
    box.exec();
    viewer->ScrollTimerTick();
    viewer->ScrollTimerTick();
    EXPECT_EQ(viewer->GetDragAction(), TDragAction::daNone);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(viewer->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(viewer->verticalScrollBar()->value(), 0);
}

// The frame one pixel around a 10 x 8 selection, in the first colour W and the second R:
// diagonal stripes of four pixels each, anchored at the client's origin, one pixel further
// at each tick of the timer. A frame one pixel further right and down takes its stripes along.
// Each handle moves its own edges with the pointer, wherever on the handle it was pressed,
// and keeps the opposite ones; none makes the selection narrower or lower than one pixel.
TEST(SelectionDrag, EachHandleMovesItsEdgesAndKeepsTheOthers) {
    using D = TDragAction;
    const TSelectionBounds s{10, 20, 33, 40};  // right edge 43, bottom edge 60
    struct Case {
        D drag;
        TPoint64 to;  // pressed at (25, 35)
        TSelectionBounds expected;
    };
    const Case cases[] = {
        {D::daSizeTopLeft, {30, 28}, {15, 13, 28, 47}},  {D::daSizeTop, {30, 28}, {10, 13, 33, 47}},
        {D::daSizeTopRight, {30, 28}, {10, 13, 38, 47}}, {D::daSizeLeft, {30, 28}, {15, 20, 28, 40}},
        {D::daSizeRight, {30, 28}, {10, 20, 38, 40}},    {D::daSizeBottomLeft, {30, 28}, {15, 20, 28, 33}},
        {D::daSizeBottom, {30, 28}, {10, 20, 33, 33}},   {D::daSizeBottomRight, {30, 28}, {10, 20, 38, 33}},
        // Far past the opposite edges: one pixel remains, at the fixed edge.
        {D::daSizeTopLeft, {500, 500}, {42, 59, 1, 1}},  {D::daSizeBottomRight, {-500, -500}, {10, 20, 1, 1}},
        {D::daSizeTopRight, {-500, 500}, {10, 59, 1, 1}}, {D::daSizeBottomLeft, {500, -500}, {42, 20, 1, 1}},
    };
    for (const Case& c : cases) {
        const TPoint64 offset = DragOffset(c.drag, {25, 35}, s);
        EXPECT_EQ(DraggedSelection(c.drag, c.to, offset, s, 100, 100), c.expected)
            << static_cast<int>(c.drag) << " to " << c.to.x << ", " << c.to.y;
    }
}

// The stripes' phase runs 0 to 7 also for a frame whose box lies left of or above the client.
TEST(SelectionFrame, TheStripePhaseStaysInItsEightStepsForAnyBoxPosition) {
    struct Case {
        int phase;
        std::int64_t left, top;
        int expected;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{7, 1, 0, 0}, Case{3, 4, 5, 4}, Case{0, -3, 0, 5}, Case{2, -20, 5, 3},
                          Case{0, -2147483648LL, -8, 0}})
        EXPECT_EQ(StripePhase(c.phase, c.left, c.top), c.expected) << c.phase << " at " << c.left << ", " << c.top;
}

TEST(SelectionFrame, StripesMarchOnePixelPerTickAndSitJustOutsideTheSelection) {
    const std::vector<const char*> atStart = {
        "RWWWWRRRRWWW", "W..........W", "W..........R", "W..........R", "W..........R",
        "R..........R", "R..........W", "R..........W", "R..........W", "WWWWRRRRWWWW",
    };
    const std::vector<const char*> afterATick = {
        "RRWWWWRRRRWW", "R..........W", "W..........W", "W..........R", "W..........R",
        "W..........R", "R..........R", "R..........W", "R..........W", "RWWWWRRRRWWW",
    };
    struct Case {
        int ticks, left, top;
        const std::vector<const char*>& frame;
    };
    const Case cases[] = {{0, 5, 6, atStart}, {1, 5, 6, afterATick}, {0, 6, 7, atStart}, {9, 6, 7, afterATick}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ticks << " ticks at " << c.left << "," << c.top);
        auto viewer = MakeViewer(70, 50);
        viewer->SetCenter(true);
        viewer->SetPixelGraphic(PatternPicture(40, 30));
        viewer->SetSelectionColor1(QColor(255, 255, 255));
        viewer->SetSelectionColor2(QColor(255, 0, 0));
        viewer->SetSelectionBounds(c.left, c.top, 10, 8);
        viewer->SetSelection(true);
        for (int i = 0; i < c.ticks; ++i) viewer->SelectionTimerTick();
        const QPoint box = viewer->GetPicBox()->pos();
        ASSERT_EQ(box, QPoint(15, 10));
        const QImage shown = Shown(*viewer);
        const QPoint frame = box + QPoint(c.left - 1, c.top - 1);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 70; ++x) {
                const int fx = x - frame.x(), fy = y - frame.y();
                const char mark = fx >= 0 && fx < 12 && fy >= 0 && fy < 10 ? c.frame[fy][fx] : '.';
                if (mark == '.') {
                    if (QRect(box, QSize(40, 30)).contains(x, y)) {
                        ASSERT_EQ(shown.pixel(x, y), ToQRgb(PatternColor(x - box.x(), y - box.y()))) << x << "," << y;
                    }
                    continue;
                }
                ASSERT_EQ(shown.pixel(x, y), mark == 'R' ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
            }
    }
}

// What the window holds now, without painting it again: a frame left behind shows here.
QImage OnScreen(TPGImage& viewer) {
    QWidget* window = viewer.window();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Moved by the mouse, the selection leaves no trace of its old frame and handles; the new
// frame and its eight handles stand in the stripes' colours, the picture everywhere else.
TEST_F(Mouse, MovedSelectionErasesItsOldFrameAndDrawsTheHandles) {
    auto viewer = MakeViewer(120, 100);
    viewer->SetPixelGraphic(PatternPicture(100, 80));
    viewer->SetActionMode(TActionMode::amMoveResizeCreateSelection);
    viewer->SetSelectionColor1(QColor(255, 255, 255));
    viewer->SetSelectionColor2(QColor(255, 0, 0));
    viewer->SetSelectionBounds(20, 20, 30, 20);
    viewer->SetSelection(true);
    QApplication::processEvents();
    ASSERT_EQ(qRed(OnScreen(*viewer).pixel(12, 12)), 255);  // the old top-left handle
    Send(*viewer, {'p', L, 30, 30});
    Send(*viewer, {'m', N, 60, 50});
    ASSERT_EQ(viewer->GetSelectionRect().left, 50);
    // The frame (49, 39) to (81, 61) and the handles, right and bottom exclusive.
    const QRect rings[] = {{QPoint(49, 39), QPoint(80, 60)}, {42, 32, 5, 5}, {63, 32, 5, 5}, {83, 32, 5, 5}, {42, 48, 5, 5},
                           {83, 48, 5, 5}, {42, 63, 5, 5},   {63, 63, 5, 5}, {83, 63, 5, 5}};
    const QImage shown = OnScreen(*viewer);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            bool onRing = false;
            for (const QRect& r : rings) onRing |= r.contains(x, y) && !r.adjusted(1, 1, -1, -1).contains(x, y);
            if (onRing)
                EXPECT_EQ(qRed(shown.pixel(x, y)), 255) << x << "," << y;
            else
                EXPECT_EQ(shown.pixel(x, y), ToQRgb(PatternColor(x, y))) << x << "," << y;
        }
    Send(*viewer, {'r', L, 60, 50});
}

TEST(SelectionFrame, SettingTheSameRectangleFiresNothing) {
    auto viewer = MakeViewer(70, 50);
    int changes = 0;
    viewer->OnSelectionChange = [&](void*) { ++changes; };
    viewer->SetSelectionLeft(0);
    viewer->SetSelectionBounds(0, 0, 1, 1);
    EXPECT_EQ(changes, 0);
    viewer->SetSelectionLeft(3);
    EXPECT_EQ(changes, 1);
    // Any one of the four changed is a change.
    const TSelectionBounds steps[] = {{3, 4, 1, 1}, {3, 4, 5, 1}, {3, 4, 5, 6}, {2, 4, 5, 6}};
    for (const TSelectionBounds& b : steps) {
        viewer->SetSelectionBounds(static_cast<int>(b.left), static_cast<int>(b.top), static_cast<int>(b.width), static_cast<int>(b.height));
        EXPECT_EQ(viewer->GetSelectionHeight(), b.height);
        EXPECT_EQ(viewer->GetSelectionWidth(), b.width);
        EXPECT_EQ(viewer->GetSelectionTop(), b.top);
        EXPECT_EQ(viewer->GetSelectionLeft(), b.left);
    }
    EXPECT_EQ(changes, 5);
}

// Near 2^31 and at the widget limit: sums and zoomed coordinates in 64 bits, drawn clipped.
TEST(SelectionFrame, SelectionNear2To31AtALargeZoomDoesNotWrap) {
    auto viewer = MakeViewer(200, 150);
    viewer->SetStretch(TStretch::sZoomKAR);
    viewer->SetZoomFactor(100000);
    viewer->SetPixelGraphic(PatternPicture(200, 200));
    EXPECT_EQ(viewer->GetPicBox()->width(), MaxBoxExtent);
    viewer->SetActionMode(TActionMode::amMoveResizeCreateSelection);
    viewer->SetSelectionBounds(2147483000, 2147483000, 647, 647);
    viewer->SetSelection(true);
    viewer->SelectionTimerTick();
    Shown(*viewer);
    const TRect64 r = viewer->GetSelectionRect();
    EXPECT_EQ(r.right, std::int64_t{2147483647});
    const TBoxScale scale{200, 200, MaxBoxExtent, MaxBoxExtent};
    EXPECT_EQ(SelectionBoxRect({2147483000, 0, 647, 1}, scale).right, std::int64_t{2147483647} * MaxBoxExtent / 200);
    // A far move of the selection stays clamped to the picture.
    const TSelectionBounds moved =
        DraggedSelection(TDragAction::daMoveSelection, {2147483647, 2147483647}, {-2147483647, 0}, {0, 0, 2147483647, 2147483647}, 200, 200);
    EXPECT_EQ(moved.left, 199);
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

using namespace testing_viewer;

TEST(DragAndDrop, AutomaticModeTakesThePressAndADragOverHandlerMakesADropTarget) {
    auto viewer = MakeViewer(200, 150);
    viewer->SetPixelGraphic(PatternPicture(100, 80));
    viewer->SetActionMode(TActionMode::amMoveResizeCreateSelection);
    viewer->SetPicBoxDragMode(TDragMode::dmAutomatic);
    QTest::mousePress(viewer->GetPicBox(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(viewer->GetPicBox(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(viewer->GetSelection());  // the press went to the drag, not to the selection

    EXPECT_FALSE(viewer->GetPicBox()->acceptDrops());
    int overs = 0, drops = 0;
    viewer->SetPicBoxOnDragOver([&](void* sender, QDragMoveEvent&, bool& accept) {
        EXPECT_EQ(sender, viewer->GetPicBox());
        ++overs;
        accept = true;
    });
    viewer->SetPicBoxOnDragDrop([&](void*, QDropEvent&) { ++drops; });
    EXPECT_TRUE(viewer->GetPicBox()->acceptDrops());
    QMimeData data;
    data.setText("x");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewer->GetPicBox(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewer->GetPicBox(), &drop);
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(drops, 1);
}

// The automatic drag, of the box and of the viewer beside it, starts once the pointer has
// moved the desktop's start-drag distance from the press (counted along both axes together),
// and not a pixel before.
TEST(DragAndDrop, AutomaticDragStartsAtExactlyTheStartDragDistance) {
    const int d = QApplication::startDragDistance();
    ASSERT_GT(d, 1);
    struct Case {
        QPoint by;
        bool starts;
    };
    const Case cases[] = {
        {{d - 1, 0}, false}, {{0, d - 1}, false}, {{-(d - 1), 0}, false}, {{d / 2, d - 1 - d / 2}, false},
        {{d, 0}, true},      {{0, d}, true},      {{-d, 0}, true},        {{d / 2, d - d / 2}, true},
    };
    for (const bool onBox : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (onBox ? "box" : "viewer") << ", moved by " << c.by.x() << "," << c.by.y());
            auto viewer = MakeViewer(200, 150);
            viewer->SetPixelGraphic(PatternPicture(100, 80));
            int starts = 0, ends = 0;
            const auto start = [&](void*, QDrag&) { ++starts; };
            const auto end = [&](void*, Qt::DropAction) { ++ends; };
            if (onBox) {
                viewer->SetPicBoxDragMode(TDragMode::dmAutomatic);
                viewer->SetPicBoxOnStartDrag(start);
                viewer->SetPicBoxOnEndDrag(end);
            } else {
                viewer->SetDragMode(TDragMode::dmAutomatic);
                viewer->SetOnStartDrag(start);
                viewer->SetOnEndDrag(end);
            }
            // Over the box, or beside it on the viewer; both stay where they are after the move.
            const QPoint press = onBox ? QPoint(50, 40) : QPoint(150, 110);
            QWindow* window = viewer->window()->windowHandle();
            const auto at = [&](QPoint p) { return viewer->viewport()->mapTo(viewer->window(), p); };
            QTest::mousePress(window, Qt::LeftButton, {}, at(press));
            QTest::mouseMove(window, at(press + c.by));
            EXPECT_EQ(starts, c.starts ? 1 : 0);
            EXPECT_EQ(ends, starts);
            QTest::mouseRelease(window, Qt::LeftButton, {}, at(press + c.by));
        }
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

using namespace testing_viewer;

// A cursor by the name of what it promises; the engine's cursors are told apart by their pictures.
std::string CursorName(const QCursor& cursor) {
    if (cursor.shape() != Qt::BitmapCursor) {
        switch (cursor.shape()) {
            case Qt::SizeFDiagCursor: return "nwse";
            case Qt::SizeBDiagCursor: return "nesw";
            case Qt::SizeVerCursor: return "ns";
            case Qt::SizeHorCursor: return "we";
            case Qt::IBeamCursor: return "own";
            case Qt::WaitCursor: return "handler";
            default: return "shape " + std::to_string(cursor.shape());
        }
    }
    if (SameCursor(cursor, PGMoveCursor())) return "move";
    if (SameCursor(cursor, PGCrossCursor())) return "cross";
    if (SameCursor(cursor, PGHandCursor())) return "hand";
    if (SameCursor(cursor, PGGrabCursor())) return "grab";
    return "other bitmap";
}

TEST(Cursor, FollowsTheModeTheSelectionAndItsHandles) {
    // The selection (20, 20, 40, 30) at zoom 1: its box runs from (20, 20) to (60, 50), the
    // handles sit 3 to 8 pixels outside it, at the corners and the middles of the sides.
    struct Spot {
        const char* where;
        int x, y;
        const char* resize;  // with handles
        const char* move;    // moving the selection only
        const char* image;   // moving the picture only
    };
    const Spot spots[] = {
        {"top left", 14, 14, "nwse", "own", "own"},    {"top", 40, 14, "ns", "own", "own"},
        {"top right", 65, 14, "nesw", "own", "own"},   {"left", 14, 35, "we", "own", "own"},
        {"right", 65, 35, "we", "own", "own"},         {"bottom left", 14, 55, "nesw", "own", "own"},
        {"bottom", 40, 55, "ns", "own", "own"},        {"bottom right", 65, 55, "nwse", "own", "own"},
        {"inside", 30, 30, "move", "move", "own"},     {"elsewhere", 90, 70, "cross", "own", "own"},
    };
    auto viewer = MakeViewer(200, 150);
    viewer->SetPicBoxCursor(QCursor(Qt::IBeamCursor));
    viewer->SetPixelGraphic(PatternPicture(100, 80));
    viewer->SetSelectionBounds(20, 20, 40, 30);
    viewer->SetSelection(true);
    const std::pair<TActionMode, const char* Spot::*> modes[] = {{TActionMode::amMoveResizeCreateSelection, &Spot::resize},
                                                                 {TActionMode::amMoveSelection, &Spot::move},
                                                                 {TActionMode::amMoveImage, &Spot::image},
                                                                 {TActionMode::amNone, &Spot::image}};
    for (const auto& [mode, expected] : modes) {
        viewer->SetActionMode(mode);
        for (const Spot& s : spots) {
            QTest::mouseMove(viewer->GetPicBox(), QPoint(s.x, s.y));
            EXPECT_EQ(CursorName(viewer->GetPicBox()->cursor()), s.*expected)
                << "mode " << static_cast<int>(mode) << ", " << s.where;
        }
    }
    // Without a selection no handle or inside counts.
    viewer->SetActionMode(TActionMode::amMoveResizeCreateSelection);
    viewer->SetSelection(false);
    QTest::mouseMove(viewer->GetPicBox(), QPoint(14, 14));
    EXPECT_EQ(CursorName(viewer->GetPicBox()->cursor()), "cross");
    QTest::mouseMove(viewer->GetPicBox(), QPoint(30, 30));
    EXPECT_EQ(CursorName(viewer->GetPicBox()->cursor()), "cross");
}

TEST(Cursor, TheViewersOwnHandlerDecidesBesideTheBoxAndOnlyThere) {
    auto viewer = MakeViewer(200, 150);
    viewer->setCursor(Qt::IBeamCursor);
    viewer->SetPixelGraphic(PatternPicture(100, 80));
    int calls = 0;
    viewer->OnSetCursor = [&](void* sender, QCursor& cursor) {
        EXPECT_EQ(sender, viewer.get());
        EXPECT_EQ(CursorName(cursor), "own");  // it starts as the viewer's own
        ++calls;
        cursor = QCursor(Qt::WaitCursor);
    };
    QTest::mouseMove(viewer->viewport(), QPoint(150, 120));  // beside the box
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(CursorName(viewer->viewport()->cursor()), "handler");
    QTest::mouseMove(viewer->GetPicBox(), QPoint(10, 10));  // over the box: the box's rules
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace varnelo

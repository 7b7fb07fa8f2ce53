// What the viewer keeps of the scroll area it is: automatic scroll bars, a context menu of
// its own, hints that follow the parent, and scrolling that reaches every edge.

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolTip>

#include "ViewerFixture.h"
#include "components/viewer/PGImage.h"

namespace varnelo {
namespace {

using namespace testing_viewer;

// With a frame width of 0, the view is 178 x 128, so a 300 x 250 picture must scroll by up to 122
// on both axes. If the 6 pixels of spacing were left out of the range, the last columns and rows
// could never come into view.
TEST(ScrollBox, ScrollingReachesTheLastRowAndColumnWhateverTheBarsSpacing) {
    TSixteenPixelBars style(6);
    for (const bool center : {false, true}) {
        SCOPED_TRACE(center);
        auto viewer = std::make_unique<TPGImage>();
        // QWidget::setStyle does not reach child widgets and does not take ownership, so each bar
        // gets the style itself, and the style is declared outside the loop to outlive every
        // viewer.
        for (QWidget* widget : {static_cast<QWidget*>(viewer.get()), static_cast<QWidget*>(viewer->horizontalScrollBar()),
                                static_cast<QWidget*>(viewer->verticalScrollBar())})
            widget->setStyle(&style);
        viewer->resize(200, 150);
        viewer->SetCenter(center);
        viewer->show();
        viewer->SetPixelGraphic(PatternPicture(300, 250));
        const QSize view = viewer->viewport()->size();
        const int frame = viewer->GetFrameWidth();
        ASSERT_EQ(view, QSize(200 - 2 * frame - 16 - 6, 150 - 2 * frame - 16 - 6));
        QScrollBar* h = viewer->horizontalScrollBar();
        QScrollBar* v = viewer->verticalScrollBar();
        if (center) {
            // For a frame width of 0 this is (300 - 178) / 2 = 61: a centred picture larger than
            // the view starts scrolled to its middle.
            EXPECT_EQ(h->value(), (300 - view.width()) / 2);
            EXPECT_EQ(v->value(), (250 - view.height()) / 2);
        }
        h->setValue(h->maximum());
        v->setValue(v->maximum());
        // The box's right and bottom edges lie on the view's.
        EXPECT_EQ(viewer->GetPicBox()->geometry().bottomRight() + QPoint(1, 1), QPoint(view.width(), view.height()));
        const QImage shown = Shown(*viewer);
        // View column 177 plus the scroll position 122 is picture column 299, again for a frame
        // width of 0.
        EXPECT_EQ(shown.pixel(view.width() - 1, view.height() - 1), ToQRgb(PatternColor(299, 249)));
    }
}

TEST(ScrollBox, AutoScrollOffShowsNoBarsAndScrollsNothing) {
    auto viewer = MakeViewer(200, 150);
    EXPECT_TRUE(viewer->GetAutoScroll());
    viewer->SetPixelGraphic(PatternPicture(300, 250));
    // The bars must be up first, or the checks that they vanish would prove nothing.
    ASSERT_TRUE(viewer->horizontalScrollBar()->isVisible());
    viewer->SetAutoScroll(false);
    EXPECT_FALSE(viewer->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(viewer->verticalScrollBar()->isVisible());
    // A range of 0 pins the position at 0, so hiding the bars alone would not be enough.
    EXPECT_EQ(viewer->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(viewer->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(viewer->GetPicBox()->geometry(), QRect(0, 0, 300, 250));
    // Dragging the picture moves nothing either.
    viewer->PicBoxMouseDown(Qt::LeftButton, {}, 100, 100);
    viewer->PicBoxMouseMove(Qt::LeftButton, {}, 50, 50);
    viewer->PicBoxMouseUp(Qt::LeftButton, {}, 50, 50);
    EXPECT_EQ(viewer->GetPicBox()->pos(), QPoint(0, 0));
    viewer->SetAutoScroll(true);
    EXPECT_TRUE(viewer->horizontalScrollBar()->isVisible());
    // 184 is the width of 200 less the 16 pixels of the vertical bar, which gives a maximum of
    // 116.
    EXPECT_EQ(viewer->horizontalScrollBar()->maximum(), 300 - 184);
}

TEST(ScrollBox, RightClickOpensTheViewersMenuUnlessTheBoxHasOneOfItsOwn) {
    auto viewer = MakeViewer(200, 150);
    viewer->SetPixelGraphic(PatternPicture(50, 40));
    QMenu viewerMenu, boxMenu;
    viewer->SetPopupMenu(&viewerMenu);
    EXPECT_EQ(viewer->GetPopupMenu(), &viewerMenu);
    struct Click {
        QPoint at;  // in the viewport
        bool boxMenuSet;
        // The one menu that must be visible after the click; the other must stay hidden.
        QMenu* opened;
    };
    const Click clicks[] = {
        {{150, 100}, false, &viewerMenu},  // beside the box
        {{10, 10}, false, &viewerMenu},    // on the box, which has no menu
        {{10, 10}, true, &boxMenu},
        {{150, 100}, true, &viewerMenu},
    };
    for (const Click& click : clicks) {
        viewer->SetPicBoxPopupMenu(click.boxMenuSet ? &boxMenu : nullptr);
        // childAt gives null where no child lies, and there the viewport itself receives the
        // click.
        QWidget* target = viewer->viewport()->childAt(click.at) ? viewer->viewport()->childAt(click.at) : viewer->viewport();
        // Event positions are relative to the receiving widget, so the viewport point is mapped
        // into the target.
        const QPoint local = target->mapFrom(viewer->viewport(), click.at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
        // sendEvent returns only after the handler does, so the menu has to open without blocking
        // for the checks below to run while it is up.
        QApplication::sendEvent(target, &event);
        EXPECT_EQ(viewerMenu.isVisible(), click.opened == &viewerMenu) << click.at.x();
        EXPECT_EQ(boxMenu.isVisible(), click.opened == &boxMenu) << click.at.x();
        // Both menus are closed so that the next row sees only what its own click opens.
        viewerMenu.hide();
        boxMenu.hide();
    }
    // With no menu set on either, the same click beside the box must open nothing.
    viewer->SetPopupMenu(nullptr);
    viewer->SetPicBoxPopupMenu(nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(150, 100), viewer->viewport()->mapToGlobal(QPoint(150, 100)));
    QApplication::sendEvent(viewer->viewport(), &event);
    EXPECT_FALSE(viewerMenu.isVisible());
}

TEST(ScrollBox, ShowHintFollowsTheParentUntilItIsSet) {
    auto outer = MakeViewer(300, 300);
    // The direct parent is the outer viewer's viewport, a plain widget, so following has to reach
    // the viewer beyond it.
    auto* inner = new TPGImage(outer->viewport());
    EXPECT_TRUE(inner->GetParentShowHint());
    outer->SetShowHint(false);
    EXPECT_FALSE(outer->GetParentShowHint());
    EXPECT_FALSE(inner->GetShowHint());
    outer->SetShowHint(true);
    EXPECT_TRUE(inner->GetShowHint());
    // Setting it directly ends the following; a plain parent shows hints, as Qt does.
    inner->SetShowHint(false);
    EXPECT_FALSE(inner->GetParentShowHint());
    EXPECT_FALSE(inner->GetShowHint());
    // Following again drops the false set directly above: the outer viewer's true counts once
    // more.
    inner->SetParentShowHint(true);
    EXPECT_TRUE(inner->GetShowHint());
    QWidget plain;
    // Reparenting also passes ownership: plain now deletes inner when it goes out of scope.
    inner->setParent(&plain);
    EXPECT_TRUE(inner->GetShowHint());

    // The box's tip shows as its viewer's switch says, at the moment it is asked for.
    auto viewer = MakeViewer(200, 150);
    viewer->SetPixelGraphic(PatternPicture(50, 40));
    viewer->SetPicBoxHint("the picture");
    // False comes first because the tooltip is shared by the whole application: a tip shown by the
    // true pass could still be up and spoil the check for none.
    for (const bool show : {false, true}) {
        viewer->SetShowHint(show);
        QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), viewer->GetPicBox()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(viewer->GetPicBox(), &help);
        EXPECT_EQ(QToolTip::text() == "the picture", show) << show;
    }
}

}  // namespace
}  // namespace varnelo

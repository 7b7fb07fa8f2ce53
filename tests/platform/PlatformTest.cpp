/*
 * Shuts the platform down while a canvas is live, checks what goes and what survives, then starts
 * it again and checks that its services return.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "engine/core/WarningBox.h"
#include "platform/Canvas.h"
#include "platform/Cursors.h"
#include "platform/Platform.h"

namespace varnelo {
namespace {

TEST(Platform, ShutDownReleasesSurfacesAndUninstallsTheFloor) {
    TPixelGraphic drawn;
    drawn.SetSize(2, 2, DepthClass::Bits24);
    TPGCanvas* canvas = GetPGCanvas(drawn);
    canvas->Paint([](QPainter& p) { p.fillRect(0, 0, 1, 1, Qt::white); });
    ASSERT_TRUE(canvas->HandleAllocated());

    FinalizePlatform();
    EXPECT_TRUE(LivePGCanvases().empty());
    EXPECT_FALSE(canvas->HandleAllocated());
    EXPECT_EQ(GetWarningBox(), nullptr);
    EXPECT_EQ(PGHandCursor().shape(), Qt::ArrowCursor);
    TPixelGraphic later;
    EXPECT_EQ(later.GetCanvas(), nullptr);
    // The white painted through the canvas is still in the picture after its handle has gone.
    EXPECT_EQ(drawn.GetPixelColor(0, 0), MakeRGB(255, 255, 255));

    InitializePlatform();
    EXPECT_NE(GetWarningBox(), nullptr);
    EXPECT_EQ(PGHandCursor().shape(), Qt::BitmapCursor);
    // The same picture that got no canvas during the shutdown gets one now.
    EXPECT_NE(later.GetCanvas(), nullptr);
}

}  // namespace
}  // namespace varnelo

/*
 * Compares the cursor masks and the Qt cursors made from them with known shapes. The mask tests
 * read pixels directly, without any Qt drawing, and pin outlines, extents and hot spots. The last
 * test turns each QCursor back into pixels and compares it with its mask, so a failure there alone
 * points to the conversion and not to the mask.
 */
#include <gtest/gtest.h>

#include <QBitmap>
#include <QImage>
#include <string>

#include "engine/core/CursorMasks.h"
#include "platform/Cursors.h"

namespace varnelo {
namespace {

char Letter(TCursorPixel pixel) { return pixel == TCursorPixel::Black ? 'B' : pixel == TCursorPixel::White ? 'W' : '.'; }

// Scans downwards and stops at the first row holding a black or white pixel. An empty mask gives
// -1, which no expected row can match.
int TopRow(const TCursorMask& mask) {
    for (int y = 0; y < CursorSize; ++y)
        for (int x = 0; x < CursorSize; ++x)
            if (mask.Pixel(x, y) != TCursorPixel::Transparent) return y;
    return -1;
}

int BottomRow(const TCursorMask& mask) {
    for (int y = CursorSize - 1; y >= 0; --y)
        for (int x = 0; x < CursorSize; ++x)
            if (mask.Pixel(x, y) != TCursorPixel::Transparent) return y;
    return -1;
}

TEST(CursorMasks, CrossIsTwoDashedLinesThroughItsHotSpot) {
    const TCursorMask& cross = PGCrossCursorMask;
    const std::string dashes = "BBBWWWBBBWWWBB...BBWWWBBBWWWBBB.";
    for (int y = 0; y < CursorSize; ++y)
        for (int x = 0; x < CursorSize; ++x) {
            // Column 15 and row 15 share one pattern. Where they cross, both read dashes[15], a
            // dot, so the hot spot itself stays see-through; the gap runs from 14 to 16.
            const char expected = x == 15 ? dashes[y] : y == 15 ? dashes[x] : '.';
            ASSERT_EQ(Letter(cross.Pixel(x, y)), expected) << "at " << x << ", " << y;
        }
    EXPECT_EQ(cross.HotX, 15);
    EXPECT_EQ(cross.HotY, 15);
}

TEST(CursorMasks, MoveArrowsAreBlackOutlinedInWhite) {
    const TCursorMask& move = PGMoveCursorMask;
    // Each outline tip, with the direction that points outward.
    const struct { int x, y, dx, dy; } tips[] = {{16, 4, 0, -1}, {16, 26, 0, 1}, {5, 15, -1, 0}, {27, 15, 1, 0}};
    for (const auto& tip : tips) {
        EXPECT_EQ(move.Pixel(tip.x, tip.y), TCursorPixel::White) << tip.x << ", " << tip.y;
        // For the top tip (16, 4) with direction (0, -1) this is (16, 3), outside the arrow; the
        // next check takes (16, 5), inside it. So the outline is one pixel thick at each tip.
        EXPECT_EQ(move.Pixel(tip.x + tip.dx, tip.y + tip.dy), TCursorPixel::Transparent) << tip.x << ", " << tip.y;
        EXPECT_EQ(move.Pixel(tip.x - tip.dx, tip.y - tip.dy), TCursorPixel::Black) << tip.x << ", " << tip.y;
    }
    for (int y = 0; y < CursorSize; ++y)
        for (int x = 0; x < CursorSize; ++x) {
            if (move.Pixel(x, y) != TCursorPixel::Black) continue;
            // A transparent side neighbour would be a hole in the white outline. Diagonal
            // neighbours are not looked at.
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                ASSERT_NE(move.Pixel(x + dx, y + dy), TCursorPixel::Transparent) << x << ", " << y;
        }
    EXPECT_EQ(move.Pixel(16, 15), TCursorPixel::Black);
    // The hot spot lies midway between the tips: (5 + 27) / 2 = 16 across and (4 + 26) / 2 = 15
    // down.
    EXPECT_EQ(move.HotX, 16);
    EXPECT_EQ(move.HotY, 15);
}

TEST(CursorMasks, HandsReachFromTheirFingersToTheWrist) {
    EXPECT_EQ(TopRow(PGHandCursorMask), 4);
    EXPECT_EQ(TopRow(PGGrabCursorMask), 8);
    EXPECT_EQ(BottomRow(PGHandCursorMask), 29);
    EXPECT_EQ(BottomRow(PGGrabCursorMask), 29);
    for (const TCursorMask* hand : {&PGHandCursorMask, &PGGrabCursorMask}) {
        EXPECT_EQ(hand->HotX, 16);
        EXPECT_EQ(hand->HotY, 12);
        EXPECT_EQ(hand->Pixel(16, 20), TCursorPixel::White);  // the palm
    }
}

TEST(Cursors, QtCursorsShowTheMaskPixelsAtTheirHotSpots) {
    const std::pair<QCursor, const TCursorMask*> cursors[] = {
        {PGHandCursor(), &PGHandCursorMask},
        {PGGrabCursor(), &PGGrabCursorMask},
        {PGCrossCursor(), &PGCrossCursorMask},
        {PGMoveCursor(), &PGMoveCursorMask},
    };
    for (const auto& [cursor, mask] : cursors) {
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), QPoint(mask->HotX, mask->HotY));
        const QImage black = cursor.bitmap().toImage().convertToFormat(QImage::Format_Mono);
        const QImage opaque = cursor.mask().toImage().convertToFormat(QImage::Format_Mono);
        ASSERT_EQ(black.size(), QSize(CursorSize, CursorSize));
        for (int y = 0; y < CursorSize; ++y)
            for (int x = 0; x < CursorSize; ++x) {
                // In a bitmap colour 1 (black) is pixel index 1.
                const bool isBlack = black.pixelIndex(x, y) == 1, isOpaque = opaque.pixelIndex(x, y) == 1;
                // The mask bit decides first: 0 is transparent whatever the bitmap holds; with 1,
                // the bitmap bit picks black or white.
                const TCursorPixel shown = !isOpaque ? TCursorPixel::Transparent : isBlack ? TCursorPixel::Black : TCursorPixel::White;
                ASSERT_EQ(shown, mask->Pixel(x, y)) << "at " << x << ", " << y;
            }
    }
}

}  // namespace
}  // namespace varnelo

/*
 * Works out which tiles of the picture cover the viewer's client area, how each is mirrored and
 * into which rectangle it is drawn, and paints them. DrawTiles leads: it takes the range from
 * TileRange, then either fills the area with one prepared pattern or draws tile by tile through
 * TileFlip and TileDrawRect. Both ways must use the same flips, so that the result does not depend
 * on the number of tiles. The empty box's frame and the clock positions are independent helpers.
 */
#include "components/viewer/Painting.h"

#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "platform/Canvas.h"

namespace varnelo {

TTileRange TileRange(TTiling tiling, const TEdgeRect& box, int clientWidth, int clientHeight) {
    TTileRange range;
    const std::int64_t w = std::int64_t{box.Right} - box.Left, h = std::int64_t{box.Bottom} - box.Top;
    if (tiling == TTiling::tNone || w <= 0 || h <= 0) return range;
    // Division truncates toward zero, which rounds these negative quotients up to the nearest tile
    // needed. Across, a box from 30 to 130 in a client of 400 gives c0 = -129 / 100 = -1 and c1 =
    // 369 / 100 = 3, covering -70 to 430.
    if (box.Top > 0) range.r0 = static_cast<int>((1 - std::int64_t{box.Bottom}) / h);
    if (box.Bottom < clientHeight) range.r1 = static_cast<int>((std::int64_t{clientHeight} - box.Bottom + h - 1) / h);
    if (box.Left > 0) range.c0 = static_cast<int>((1 - std::int64_t{box.Right}) / w);
    if (box.Right < clientWidth) range.c1 = static_cast<int>((std::int64_t{clientWidth} - box.Right + w - 1) / w);
    return range;
}

// Odd is tested as != 0 because C++ gives -1 % 2 == -1; comparing with 1 would miss the tiles left
// of and above the box.
TTileFlip TileFlip(TTiling tiling, bool flipHorizontal, bool flipVertical, int row, int column) {
    const bool mirrorColumns = tiling == TTiling::tMirrorHorizontal || tiling == TTiling::tMirror;
    const bool mirrorRows = tiling == TTiling::tMirrorVertical || tiling == TTiling::tMirror;
    return {flipHorizontal != (mirrorColumns && column % 2 != 0), flipVertical != (mirrorRows && row % 2 != 0)};
}

// A reversed axis starts at the last pixel and ends one before the first: 0..10 becomes 9..-1, the
// same ten pixels taken backwards.
TEdgeRect TileDrawRect(const TEdgeRect& tile, TTileFlip flip) {
    TEdgeRect rect = tile;
    if (flip.horizontal) rect = {tile.Right - 1, rect.Top, tile.Left - 1, rect.Bottom};
    if (flip.vertical) rect = {rect.Left, tile.Bottom - 1, rect.Right, tile.Top - 1};
    return rect;
}

// For a box from 0 to 101 the middle origin is 50 - 7 = 43, and the corner ones lie at 5 and 81.
std::vector<QPoint> ClockOrigins(const TEdgeRect& box, bool fiveClocks) {
    std::vector<QPoint> origins;
    const int w = box.Right - box.Left, h = box.Bottom - box.Top;
    if (w > 20 && h > 20) origins.emplace_back(box.Left + w / 2 - 7, box.Top + h / 2 - 7);
    if (fiveClocks && w > 100 && h > 100) {
        origins.emplace_back(box.Left + 5, box.Top + 5);
        origins.emplace_back(box.Right - 20, box.Top + 5);
        origins.emplace_back(box.Left + 5, box.Bottom - 20);
        origins.emplace_back(box.Right - 20, box.Bottom - 20);
    }
    return origins;
}

void DrawFramedRect(QPainter& painter, const TEdgeRect& rect, const QColor& pen, const QColor& brush) {
    const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
    if (w <= 0 || h <= 0) return;
    // The outline is what the inner fill leaves uncovered. Up to two pixels wide or high there is
    // no inside, and the pen colour fills everything.
    painter.fillRect(QRect(rect.Left, rect.Top, w, h), pen);
    if (w > 2 && h > 2) painter.fillRect(QRect(rect.Left + 1, rect.Top + 1, w - 2, h - 2), brush);
}

namespace {

// Tests generously: a tile that merely touches the clip's edge counts as meeting it, which costs
// an extra draw but leaves no gap.
bool MeetsClip(const TEdgeRect& tile, const QRect& clip) {
    return tile.Bottom >= clip.top() && tile.Right >= clip.left() && tile.Top <= clip.top() + clip.height() &&
           tile.Left <= clip.left() + clip.width();
}

// The remainder takes the sign of the value in C++, so it is shifted up: -30 modulo 100 gives 70.
int PositiveModulo(std::int64_t value, std::int64_t modulus) {
    return static_cast<int>(((value % modulus) + modulus) % modulus);
}

// One period of the tiles (two tiles wide where columns mirror, two high where rows do),
// repeated to at least 64 pixels a side, as one pattern; nullopt where it would be large.
bool DrawAsPattern(QPainter& painter, const TPixelGraphic& graphic, const TEdgeRect& box, QSize client,
                   const QRect& clip, const TTilePaint& how) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    // At a fractional device ratio the pattern's size would not be sure to come out in whole
    // device pixels; returning false leaves the work to the tile loop.
    if (ratio != std::floor(ratio)) return false;
    const int w = box.Right - box.Left, h = box.Bottom - box.Top;
    const bool mirrorColumns = how.tiling == TTiling::tMirrorHorizontal || how.tiling == TTiling::tMirror;
    const bool mirrorRows = how.tiling == TTiling::tMirrorVertical || how.tiling == TTiling::tMirror;
    const int periodX = mirrorColumns ? 2 : 1, periodY = mirrorRows ? 2 : 1;
    // A 10-pixel tile with mirrored columns has a period of 20 and is repeated 64 / 20 = 3 times,
    // 60 pixels in all. Whole periods are needed for the mirroring to continue across the seam.
    const int repeatX = std::max(1, 64 / (w * periodX)), repeatY = std::max(1, 64 / (h * periodY));
    const std::int64_t patternWidth = std::int64_t{w} * periodX * repeatX, patternHeight = std::int64_t{h} * periodY * repeatY;
    // Counted in device pixels and checked before the image is allocated. At ratio 2 a 500 × 500
    // pattern makes 1000000 and passes; 600 × 600 makes 1440000 and is refused.
    if (patternWidth * patternHeight * static_cast<std::int64_t>(ratio * ratio) > (std::int64_t{1} << 20)) return false;

    QImage pattern(static_cast<int>(patternWidth * ratio), static_cast<int>(patternHeight * ratio), QImage::Format_RGB32);
    pattern.setDevicePixelRatio(ratio);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixmap is made from it.
        QPainter tiles(&pattern);
        for (int i = 0; i < periodY * repeatY; ++i)
            for (int j = 0; j < periodX * repeatX; ++j) {
                const TEdgeRect tile{j * w, i * h, (j + 1) * w, (i + 1) * h};
                Draw(tiles, TileDrawRect(tile, TileFlip(how.tiling, how.flipHorizontal, how.flipVertical, i, j)), graphic);
            }
    }
    const QRect area = clip.intersected(QRect(QPoint(0, 0), client));
    // Nothing visible is left to paint, so this counts as done; false would send the caller
    // through the tile loop for nothing.
    if (area.isEmpty()) return true;
    // Aligns the pattern with the box: with the box at 30, the area at 0 and a pattern width of
    // 100, the fill starts at column 70 and a new period begins at 30.
    const QPoint offset(PositiveModulo(std::int64_t{area.left()} - box.Left, patternWidth),
                        PositiveModulo(std::int64_t{area.top()} - box.Top, patternHeight));
    painter.drawTiledPixmap(area, QPixmap::fromImage(pattern), offset);
    return true;
}

}  // namespace

void DrawTiles(QPainter& painter, const TPixelGraphic& graphic, const TEdgeRect& box, QSize client, const QRect& clip,
               const TTilePaint& how) {
    const TTileRange range = TileRange(how.tiling, box, client.width(), client.height());
    const int w = box.Right - box.Left, h = box.Bottom - box.Top;
    const std::int64_t tiles = (std::int64_t{range.r1} - range.r0 + 1) * (std::int64_t{range.c1} - range.c0 + 1);
    // More than four tiles imply a box with area, as TileRange gives a single tile otherwise;
    // DrawAsPattern divides by width and height and relies on that.
    if (tiles > 4 && DrawAsPattern(painter, graphic, box, client, clip, how)) return;
    for (int i = range.r0; i <= range.r1; ++i)
        for (int j = range.c0; j <= range.c1; ++j) {
            const TEdgeRect tile{box.Left + j * w, box.Top + i * h, box.Right + j * w, box.Bottom + i * h};
            if (!MeetsClip(tile, clip)) continue;
            Draw(painter, TileDrawRect(tile, TileFlip(how.tiling, how.flipHorizontal, how.flipVertical, i, j)), graphic);
        }
}

}  // namespace varnelo

#pragma once
// How the viewer paints: the tiles around the box and their mirroring, the frame of an
// empty box and the progress clock. Geometry as plain functions, drawing on a QPainter.

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

#include "components/workers/ProgressClock.h"
#include "engine/core/Rect.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// Whether and how the picture repeats around the box.
enum class TTiling : std::uint8_t { tNone, tRepeat, tMirrorHorizontal, tMirrorVertical, tMirror };

// Rows r0..r1 and columns c0..c1 of tiles; tile (i, j) is the box moved by (j × W, i × H).
struct TTileRange {
    int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
};
// The fewest tiles that cover the client; 0..0 without tiling or for a box without area.
TTileRange TileRange(TTiling tiling, const TEdgeRect& box, int clientWidth, int clientHeight);

struct TTileFlip {
    bool horizontal = false;
    bool vertical = false;
};
// The mirroring of tile (row, column): the flips, inverted on odd columns or rows by the mirror modes.
TTileFlip TileFlip(TTiling tiling, bool flipHorizontal, bool flipVertical, int row, int column);

// The rectangle the picture is drawn into for a tile: reversed on a mirrored axis.
TEdgeRect TileDrawRect(const TEdgeRect& tile, TTileFlip flip);

// The top-left corners of the clocks for a box: none up to 20 pixels, one in the middle,
// and with fiveClocks four more in the corners from 101 pixels on.
std::vector<QPoint> ClockOrigins(const TEdgeRect& box, bool fiveClocks);

// A rectangle with a one-pixel outline inside its edges, as the empty box's frame.
void DrawFramedRect(QPainter& painter, const TEdgeRect& rect, const QColor& pen, const QColor& brush);

struct TTilePaint {
    TTiling tiling = TTiling::tNone;
    bool flipHorizontal = false;
    bool flipVertical = false;
};
// Draws the graphic into the box and, with tiling, around it over the client, only where
// tiles meet clip (inclusive edges). Small tiles go as one pattern fill.
void DrawTiles(QPainter& painter, const TPixelGraphic& graphic, const TEdgeRect& box, QSize client, const QRect& clip,
               const TTilePaint& how);

}  // namespace varnelo

#pragma once
// A palette computed from the colours a picture uses.

#include "engine/image/PixelGraphic.h"

namespace varnelo {

// Gives destination a palette of at most `colors` entries (1 … 256; more count as 256) that
// suits the colours of source; destination's pixels, size and depth stay as they are.
// A 24-bit source is cut into boxes of 32 × 64 × 32 colour cells; a palette source goes
// through an octree over its used entries, each weighted by its pixels. With addSys16 the
// computed colours number at most colors − 16 and the 16 system colours follow them.
// Without any colour to compute (an empty source, or no room left beside the system
// colours) destination gets the first Min(colors, 16) system colours.
// Destination's OnProgress reports each source row counted (Step = row, Max = height − 1);
// an abort ends the counting, and the palette comes from the rows counted so far.
// Fires nothing else. destination and source must be different pictures.
void CreateOptimizedPalette(TPixelGraphic& destination, const TPixelGraphic& source, int colors, bool addSys16);

// The optimized palette of an 8-bit picture that stands for one of more colours, on a screen
// of 256 colours or in a file of 256: at most 252 computed colours, the 16 system colours last.
void CreateOptimized252Sys16Palette(TPixelGraphic& destination, const TPixelGraphic& source);

}  // namespace varnelo

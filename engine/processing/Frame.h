#pragma once
// A copy of a picture with a frame that is solid at the edge and fades linearly into the
// picture over the frame's width, along the four edges or along the inscribed ellipse.

#include "engine/color/Rgb.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// The target becomes source (a different picture) framed in color, keeping the target's
// depth. A picture of width or height 2 or less, or a borderWidth below 2, is filled with
// color alone, without progress events. Otherwise progress per row: Step y, Max height − 1.
// The target as its own source raises EPGFilter before anything changes.
void BorderFrom(TPixelGraphic& target, bool oval, int borderWidth, TRGB color, const TPixelGraphic& source);

}  // namespace varnelo

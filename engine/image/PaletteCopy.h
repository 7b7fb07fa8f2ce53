#pragma once

#include "engine/image/PixelGraphic.h"

namespace varnelo {

// dest gets source's palette entry by entry and ends pUnknown (pNone when empty, unless it
// was pTrueColor with no entries); no identification follows.
void CopyPaletteFrom(TPixelGraphic& dest, const TPixelGraphic& source);

}  // namespace varnelo

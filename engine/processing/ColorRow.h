#pragma once
// Reading a picture's row as colours, whatever its depth.

#include <span>

#include "engine/color/Rgb.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// Row y of source (0 at the top), pixel x = row[x], as GetPixelColor gives them: the stored
// bytes at 24 bits, the palette entries of the indices otherwise (an index beyond the
// palette raises EPGInvalidPaletteIndex). row holds the source's width.
void ReadColorRow(const TPixelGraphic& source, int y, std::span<Bgr> row);

}  // namespace varnelo

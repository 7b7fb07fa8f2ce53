#pragma once

#include "engine/image/PixelGraphic.h"

namespace varnelo {

// Pads a palette picture's palette with black entries up to the highest index its pixels use,
// so that a file whose pixels point past its colour table gives a picture that every later
// step can take. A full palette, as most files have, is left without looking at the pixels.
void PadPaletteToIndicesUsed(TPixelGraphic& picture);

}  // namespace varnelo

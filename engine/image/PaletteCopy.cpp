/*
 * Sizes the destination palette before filling it, since SetPaletteEntry refuses an index past the
 * count.
 */
#include "engine/image/PaletteCopy.h"

namespace varnelo {

void CopyPaletteFrom(TPixelGraphic& dest, const TPixelGraphic& source) {
    dest.SetPaletteCount(source.GetPaletteCount());
    for (int i = 0; i < dest.GetPaletteCount(); ++i) dest.SetPaletteEntry(i, source.GetPaletteEntry(i));
}

}  // namespace varnelo

#pragma once
// The fixed palettes that a palette identity stands for, and the recognition of a
// palette as one of them.

#include <span>

#include "engine/color/PaletteIdent.h"
#include "engine/color/Rgb.h"

namespace varnelo {

// The colours of a standard identity (pBlackWhite … pSpecial252); empty for any other.
std::span<const TRGB> StandardPalette(TPaletteIdent ident);

// The first standard identity whose palette equals palette entry for entry (whole
// 32-bit values), tried in the order that prefers the grey palettes; pUnknown when none.
TPaletteIdent IdentifyStandardPalette(std::span<const TRGB> palette);

}  // namespace varnelo

#pragma once
// What a picture becomes to be shown on a screen of few colours: the depth and palette of
// the viewer's display copy and of the file dialogs' preview, decided and given in one place.

#include "engine/color/PaletteIdent.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

struct TScreenColors {
    DepthClass depth = DepthClass::Bits24;
    TPaletteIdent standardPalette = TPaletteIdent::pNone;  // pNone: no standard palette
    bool optimizePalette = false;    // the optimized palette of 252 colours and the 16 system colours
    bool copySourcePalette = false;  // the picture's own palette
};

// For a picture of sourceBits (1, 4, 8 or 24) on a screen of screenBits: below 8 bits, 4 bits
// with the 16 system colours; at 8 bits, 8 bits with the palette that the choice for the
// picture's kind names (for 24 bits or for a palette): pOptimized252Sys16 computed from the
// picture, pSource the picture's own palette, any other that standard palette; above 8
// bits, 24 bits.
TScreenColors ScreenColorsFor(int screenBits, int sourceBits, TPaletteIdent palette8BitSys24BitGraphic,
                              TPaletteIdent palette8BitSys8BitGraphic);

// Gives target, already of colors' depth, the standard palette or source's own palette that
// colors names. The optimized palette is left to CreateOptimized252Sys16Palette, which the
// callers run where its time may be reported.
void SetScreenPalette(TPixelGraphic& target, const TScreenColors& colors, const TPixelGraphic& source);

}  // namespace varnelo

/*
 * ScreenColorsFor settles on at most one source for the palette, and SetScreenPalette later
 * carries that out on the target.
 */
#include "components/workers/ScreenColors.h"

#include "engine/image/PaletteCopy.h"

namespace varnelo {

TScreenColors ScreenColorsFor(int screenBits, int sourceBits, TPaletteIdent palette8BitSys24BitGraphic,
                              TPaletteIdent palette8BitSys8BitGraphic) {
    TScreenColors colors;
    if (screenBits < 8) {
        colors.depth = DepthClass::Bits4;
        colors.standardPalette = TPaletteIdent::pSys16;
    } else if (screenBits == 8) {
        colors.depth = DepthClass::Bits8;
        const bool trueColor = sourceBits == 24;
        // On an 8-bit screen a 4-bit picture with pSource sets copySourcePalette and leaves
        // standardPalette at pNone.
        const TPaletteIdent choice = trueColor ? palette8BitSys24BitGraphic : palette8BitSys8BitGraphic;
        if (choice == TPaletteIdent::pOptimized252Sys16)
            colors.optimizePalette = true;
        else if (!trueColor && choice == TPaletteIdent::pSource)
            colors.copySourcePalette = true;
        else
            colors.standardPalette = choice;
    }
    return colors;
}

void SetScreenPalette(TPixelGraphic& target, const TScreenColors& colors, const TPixelGraphic& source) {
    // When ScreenColorsFor has set optimizePalette, standardPalette is still pNone, so neither
    // branch runs and target's palette stays untouched.
    if (colors.copySourcePalette)
        CopyPaletteFrom(target, source);
    else if (colors.standardPalette != TPaletteIdent::pNone)
        target.SetPaletteIdent(colors.standardPalette);
}

}  // namespace varnelo

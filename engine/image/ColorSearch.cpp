#include <memory>

#include "engine/color/NearestColor.h"
#include "engine/core/Errors.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

namespace {

[[noreturn]] void ThrowNoPalette() { throw EPGNoPalette({.de = "Keine Palette", .en = "NoPalette"}); }

}  // namespace

int TPixelGraphic::ColorToIndex(TRGB color) {
    if (!lastColorInvalid_ && lastColor_ == color) return lastIndex_;
    // The memo is written only once the answer stands, so a failed query is asked again.
    lastColorInvalid_ = true;
    int result = 0;
    switch (paletteIdent_) {
        case TPaletteIdent::pNone: ThrowNoPalette();
        case TPaletteIdent::pTrueColor: result = static_cast<int>(color); break;
        case TPaletteIdent::pUnknown: {
            // A palette relabelled pUnknown without entries has nothing to answer with.
            if (palette_.empty()) ThrowNoPalette();
            if (!fastUnknownPalette_) {
                result = ExactNearestIndex(palette_, color);
                break;
            }
            if (colorCacheRebuild_) BuildColorCache();
            const int cell = ColorCacheCell(color);
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << (cell & 7));
            if (colorCacheValid_[cell >> 3] & bit) {
                result = colorCache_[cell];
            } else {
                // A miss lends the exact answer for this colour to its whole cell.
                result = ExactNearestIndex(palette_, color);
                colorCache_[cell] = static_cast<std::uint8_t>(result);
                colorCacheValid_[cell >> 3] |= bit;
            }
            break;
        }
        default: result = StandardNearestIndex(paletteIdent_, color, rgbWeighting_, palette_); break;
    }
    lastColor_ = color;
    lastIndex_ = result;
    lastColorInvalid_ = false;
    return result;
}

void TPixelGraphic::SetRGBWeighting(bool on) {
    if (on == rgbWeighting_) return;
    rgbWeighting_ = on;
    lastColorInvalid_ = true;
}

// The cache is kept: switching off and on again finds it as it was.
void TPixelGraphic::SetFastUnknownPalette(bool on) {
    if (on == fastUnknownPalette_) return;
    fastUnknownPalette_ = on;
    lastColorInvalid_ = true;
    DoChange();
}

void TPixelGraphic::BuildColorCache() {
    // Both tables are made before either is kept, so a failed allocation leaves the rebuild pending.
    auto cache = std::make_unique<std::uint8_t[]>(ColorCacheCells);
    auto valid = std::make_unique<std::uint8_t[]>(ColorCacheValidBytes);
    SeedColorCache(palette_, std::span<std::uint8_t, ColorCacheCells>(cache.get(), ColorCacheCells),
                   std::span<std::uint8_t, ColorCacheValidBytes>(valid.get(), ColorCacheValidBytes));
    colorCache_ = std::move(cache);
    colorCacheValid_ = std::move(valid);
    colorCacheRebuild_ = false;
}

}  // namespace varnelo

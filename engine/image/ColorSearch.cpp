#include <algorithm>
#include <memory>

#include "engine/color/NearestColor.h"
#include "engine/core/Errors.h"
#include "engine/image/ColorSearch.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

namespace {

[[noreturn]] void ThrowNoPalette() { throw EPGNoPalette({.de = "Keine Palette", .en = "NoPalette"}); }

}  // namespace

int TPixelGraphic::ColorToIndex(TRGB color) {
    return colorMemo_.Ask(color, [&] { return SearchColor(color); });
}

int TPixelGraphic::SearchColor(TRGB color) {
    switch (paletteIdent_) {
        case TPaletteIdent::pNone: ThrowNoPalette();
        case TPaletteIdent::pTrueColor: return static_cast<int>(color);
        case TPaletteIdent::pUnknown:
            // A palette relabelled pUnknown without entries has nothing to answer with.
            if (palette_.empty()) ThrowNoPalette();
            if (!fastUnknownPalette_) return ExactNearestIndex(palette_, color);
            if (colorCacheRebuild_) BuildColorCache();
            return CachedSearch{palette_, colorCache_.get(), colorCacheValid_.get()}(color);
        default: return StandardNearestIndex(paletteIdent_, color, rgbWeighting_, palette_);
    }
}

void TPixelGraphic::SetRGBWeighting(bool on) {
    if (on == rgbWeighting_) return;
    rgbWeighting_ = on;
    colorMemo_.Forget();
}

// The cache is kept: switching off and on again finds it as it was.
void TPixelGraphic::SetFastUnknownPalette(bool on) {
    if (on == fastUnknownPalette_) return;
    fastUnknownPalette_ = on;
    colorMemo_.Forget();
    DoChange();
}

void TPixelGraphic::BuildColorCache() {
    // Both tables are made before either is kept, so a failed allocation leaves the rebuild pending.
    auto cache = std::make_unique_for_overwrite<std::uint8_t[]>(ColorCacheCells);
    std::fill_n(cache.get(), ColorCacheCells, UnfilledCacheCell);
    auto valid = std::make_unique<std::uint8_t[]>(ColorCacheValidBytes);
    SeedColorCache(palette_, std::span<std::uint8_t, ColorCacheCells>(cache.get(), ColorCacheCells),
                   std::span<std::uint8_t, ColorCacheValidBytes>(valid.get(), ColorCacheValidBytes));
    colorCache_ = std::move(cache);
    colorCacheValid_ = std::move(valid);
    colorCacheRebuild_ = false;
}

}  // namespace varnelo

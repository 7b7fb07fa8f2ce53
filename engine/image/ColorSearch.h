#pragma once
// The searches that ColorToIndex and the whole-row mapping share.

#include <cstdint>
#include <span>

#include "engine/color/NearestColor.h"

namespace varnelo {

// The 5-6-5 colour cache over a palette of no standard identity; a miss lends the exact
// answer for its colour to the whole cell.
struct CachedSearch {
    static constexpr bool UsesMemo = false;
    std::span<const TRGB> palette;
    std::uint8_t* cache;
    std::uint8_t* valid;
    int operator()(TRGB color) const { return Find(RedOf(color), GreenOf(color), BlueOf(color), color); }
    // The cell straight from the channels, which dithering has at hand.
    int Find(int r, int g, int b, TRGB color) const {
        const int cell = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (cell & 7));
        if (valid[cell >> 3] & bit) return cache[cell];
        const int index = ExactNearestIndex(palette, color);
        cache[cell] = static_cast<std::uint8_t>(index);
        valid[cell >> 3] |= bit;
        return index;
    }
};

}  // namespace varnelo

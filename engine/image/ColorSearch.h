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
        const int cell = ColorCacheCell(r, g, b);
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (cell & 7));
        if (valid[cell >> 3] & bit) return cache[cell];
        return Fill(cell, color);
    }
    // A miss in cell: the exact answer, which the cell keeps from now on.
    int Fill(int cell, TRGB color) const {
        const int index = ExactNearestIndex(palette, color);
        cache[cell] = static_cast<std::uint8_t>(index);
        valid[cell >> 3] |= static_cast<std::uint8_t>(1u << (cell & 7));
        return index;
    }
};

// A cache cell not yet filled holds this; with fewer than 256 entries it is no entry's index.
inline constexpr std::uint8_t UnfilledCacheCell = 0xFF;

// The same cache over a palette of fewer than 256 entries: the cell alone tells whether it
// is filled, one load where the fill bit takes a load and a shift besides. The fill bits
// are kept all the same, for the searches that read them.
struct MarkedCachedSearch : CachedSearch {
    int operator()(TRGB color) const { return Find(RedOf(color), GreenOf(color), BlueOf(color), color); }
    int Find(int r, int g, int b, TRGB color) const {
        const int cell = ColorCacheCell(r, g, b);
        const int index = cache[cell];
        if (index != UnfilledCacheCell) [[likely]]
            return index;
        return Fill(cell, color);
    }
};

}  // namespace varnelo

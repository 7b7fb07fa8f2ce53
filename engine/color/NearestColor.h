#pragma once
// Nearest-colour rules for the standard palettes, the exact search over any palette,
// and the seeding of the 5-6-5 colour cache.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/color/PaletteIdent.h"
#include "engine/color/Rgb.h"

namespace varnelo {

// R + G + B, or with weighting (299 R + 587 G + 114 B) × 3 div 1000; 0..765 either way.
constexpr int Brightness(TRGB color, bool weighted) {
    const int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
    return weighted ? (299 * r + 587 * g + 114 * b) * 3 / 1000 : r + g + b;
}

// Squared RGB distance; the high bytes play no part.
constexpr int ColorDistance(TRGB a, TRGB b) {
    const int dr = RedOf(a) - RedOf(b), dg = GreenOf(a) - GreenOf(b), db = BlueOf(a) - BlueOf(b);
    return dr * dr + dg * dg + db * db;
}

// Three pSys16 indices per cell (R shr 6) × 16 + (G shr 6) × 4 + (B shr 6): the entries
// nearest to the cell's eight sample points at 64 k + 16 and 64 k + 48, ascending, the
// last repeated.
using TSys16Candidates = std::array<std::array<std::uint8_t, 3>, 64>;
const TSys16Candidates& Sys16Candidates();

// For every brightness 0..765 the pGray236 index whose 3 × grey is nearest, the lower on a tie.
const std::array<std::uint8_t, 766>& Gray236Nearest();

// The pSpecial252 palette in 9 × 9 × 9 cells, q = (c + 16) shr 5 per channel, cell
// qR × 81 + qG × 9 + qB. Cell n's candidates are Special252Candidates()[Special252Cells()[n]
// … Special252Cells()[n + 1] − 1]: every entry that is the single nearest to some colour
// of the cell, ascending. Built on first use.
std::span<const std::uint32_t, 730> Special252Cells();
std::span<const std::uint8_t> Special252Candidates();

// The answers of a candidate rule (pSys16, pSpecial252) over its standard palette, by
// boxes of colours: for each box of 8 × 8 × 8 the index every colour in it gets, or else,
// for each of its eight boxes of 4 × 4 × 4, the few entries that can be nearest there.
class TColorBoxes {
public:
    static constexpr int Count = 32 * 32 * 32;
    static constexpr int Mixed = 0xFF;  // no index of these palettes
    // Entries a small box keeps at most; one with more is left to the rule's own search.
    static constexpr int Few = 4;

    // candidates(r, g, b): the rule's candidates, ascending, for the cell holding the box of
    // 8 × 8 × 8 at (r, g, b); the rule's cells have bounds at multiples of 8.
    template <class Candidates>
    TColorBoxes(std::span<const TRGB> palette, Candidates candidates);

    // The index of (r, g, b), or Mixed where the rule's own search must decide.
    int Find(int r, int g, int b) const {
        const int box = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        const int whole = boxes_[static_cast<std::size_t>(box)];
        if (whole < 256) return whole;
        const std::size_t part = static_cast<std::size_t>((r >> 2 & 1) << 2 | (g >> 2 & 1) << 1 | (b >> 2 & 1));
        const std::array<std::uint8_t, Few>& few = small_[8 * static_cast<std::size_t>(whole - 256) + part];
        if (few[0] == Mixed) return Mixed;
        // The least of distance × 256 + index: the nearest, the lower index on a tie.
        const TRGB color = MakeRGB(r, g, b);
        int best = ColorDistance(color, palette_[few[0]]) << 8 | few[0];
        for (int k = 1; k < Few; ++k) best = std::min(best, ColorDistance(color, palette_[few[k]]) << 8 | few[k]);
        return best & 0xFF;
    }

private:
    std::array<TRGB, 256> palette_{};
    std::array<std::uint16_t, Count> boxes_{};  // the index, or 256 + n: the eight small boxes at small_[8 n]
    std::vector<std::array<std::uint8_t, Few>> small_;  // padded by repeating the last entry
};

// The boxes of the pSys16 and pSpecial252 rules over their standard palettes; built on first use.
const TColorBoxes& Sys16Boxes();
const TColorBoxes& Special252Boxes();

// The index of palette for color under a standard identity's rule (pBlackWhite …
// pSpecial252; 0 for pOptimized252Sys16 and pSource). palette holds the entries of the
// image, which pSys16 and pSpecial252 measure distances to; it must be the identity's palette.
int StandardNearestIndex(TPaletteIdent ident, TRGB color, bool weighted, std::span<const TRGB> palette);

// The entry nearest to color by squared distance, the lowest index among equals; palette
// must not be empty.
int ExactNearestIndex(std::span<const TRGB> palette, TRGB color);

// The 5-6-5 colour cache: one index per cell, one fill bit per cell.
inline constexpr int ColorCacheCells = 65536;
inline constexpr int ColorCacheValidBytes = ColorCacheCells / 8;
// The cell of a colour from its red, green and blue channels: 5, 6 and 5 high bits.
constexpr int ColorCacheCell(int r, int g, int b) { return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; }

// Fills every cell within 4 cells (the largest coordinate difference) of some entry's cell
// with the lowest index among the entries at the smallest such distance, and sets its
// fill bit. valid must be zeroed; the cells it does not fill keep what cache holds. palette
// holds at most 256 entries.
void SeedColorCache(std::span<const TRGB> palette, std::span<std::uint8_t, ColorCacheCells> cache,
                    std::span<std::uint8_t, ColorCacheValidBytes> valid);

}  // namespace varnelo

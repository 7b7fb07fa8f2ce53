#pragma once
// The tables and roundings of error diffusion; the run itself belongs to the picture.

#include <array>
#include <cstdint>
#include <span>

#include "engine/color/PaletteIdent.h"

namespace varnelo {

namespace detail {
inline std::array<std::int32_t, 1021> ditherClampValues{};
}

// Index −510 … 510 → the index clamped to 0 … 255. Filled by BuildDitherClampTable.
inline const std::int32_t* const DitherClampTable = detail::ditherClampValues.data() + 510;

// Fills DitherClampTable; start-up calls it, every dithering run too, so the table is
// also ready for an engine that was not started. Thread-safe; the second call does nothing.
void BuildDitherClampTable();

// The error limit a palette identity is dithered with when the limit is chosen automatically.
int AutoDitherErrorLimit(TPaletteIdent ident);

// The limited error t(e) for e = −255 … 255 at index e + 255: t(e) = min(e, limit),
// with the soft knee e div 2 + limit div 4 for limit div 2 ≤ e ≤ 3·limit div 2 (but not
// e = 255), and t(−e) = −t(e).
inline constexpr int DitherLimitTableSize = 511;
void BuildDitherLimitTable(std::span<std::int32_t, DitherLimitTableSize> table, int limit, bool soft);

// A sum of 16ths to whole levels, halves away from zero: (s + 8) div 16, or −((8 − s) div 16)
// below 0. Written on the magnitude, without a branch on the sign, which dithering flips often.
constexpr int RoundSixteenths(int s) {
    const int sign = s < 0 ? -1 : 0;
    const int level = ((s ^ sign) - sign + 8) >> 4;
    return (level ^ sign) - sign;
}

}  // namespace varnelo

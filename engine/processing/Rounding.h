#pragma once
#include <cmath>

namespace varnelo {

// x rounded to the nearest integer, halves to the even neighbour, independent of the
// floating-point environment's rounding mode.
inline long double RoundHalfEven(long double x) {
    const long double below = std::floor(x);
    const long double fraction = x - below;
    if (fraction != 0.5L) return fraction > 0.5L ? below + 1 : below;
    return std::fmod(below, 2.0L) == 0 ? below : below + 1;
}

}  // namespace varnelo

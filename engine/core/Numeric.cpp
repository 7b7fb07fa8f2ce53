#include "engine/core/Numeric.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/Errors.h"

namespace varnelo {

int Floor(long double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0L) return INT_MAX;
    if (x < -2147483648.0L) return INT_MIN;
    const long double truncated = std::trunc(x);
    const int t = static_cast<int>(truncated);
    return x - truncated < 0 ? t - 1 : t;
}

long double IntegerPower(int exponent, long double base) {
    // The magnitude in 64 bits, so that the most negative exponent has one.
    std::int64_t n = exponent < 0 ? -static_cast<std::int64_t>(exponent) : exponent;
    long double result = 1;
    while (n > 0) {
        if (n & 1) result *= base;
        n >>= 1;
        if (n > 0) base *= base;
    }
    return exponent < 0 ? 1 / result : result;
}

long double Power(long double base, long double exponent) {
    if (exponent == 0) return 1;
    if (base == 0) return 0;
    const bool whole = std::trunc(exponent) == exponent;
    if (whole && exponent < 2147483647.0L && exponent >= -2147483648.0L)
        return IntegerPower(static_cast<int>(exponent), base);
    // A whole exponent below the 32-bit range has no integer to take; its parity gives the sign.
    if (whole && exponent < 0 && base < 0) {
        const long double magnitude = std::exp(exponent * std::log(-base));
        return std::fabs(std::fmod(exponent, 2.0L)) == 1 ? -magnitude : magnitude;
    }
    if (base < 0) throw EPixelGraphic(std::string("Invalid Argument"));
    return std::exp(exponent * std::log(base));
}

}  // namespace varnelo

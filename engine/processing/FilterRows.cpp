/*
 * Turns weighted sums of source bytes into channel bytes. The caller starts the sums at a bias
 * that lifts the lowest possible sum to 0, adds one tap at a time, then maps each sum to a byte by
 * table or by multiply-and-shift division. ChannelValue fills those tables and defines the
 * rounding that the division has to reproduce.
 */
#include "engine/processing/FilterRows.h"

#include <algorithm>

#include "engine/processing/Rounding.h"
#include "engine/processing/VectorKernels.h"

namespace varnelo {

namespace {

void AddTap16Plain(std::uint16_t* sums, const std::uint8_t* source, std::size_t count, std::uint16_t weight) {
    // Negative weights arrive modulo 65536; partial sums may wrap, yet the final one is right
    // because its biased value fits 16 bits.
    for (std::size_t i = 0; i < count; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + weight * source[i]);
}

void SumTaps16Plain(std::uint16_t* sums, const std::uint8_t* const* sources, const std::uint16_t* weights, std::size_t taps,
                    std::size_t count, std::uint16_t bias) {
    std::fill_n(sums, count, bias);
    for (std::size_t t = 0; t < taps; ++t) AddTap16Plain(sums, sources[t], count, weights[t]);
}

void Divide16Plain(std::uint8_t* out, const std::uint16_t* sums, std::size_t count, const TRoundingDivision& d) {
    const std::uint32_t twice = 2u * d.weight;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t v = sums[i] > d.bias ? sums[i] - d.bias : 0u;
        const std::uint32_t n = 2 * v + d.weight;
        // The caller keeps n and the multiplier within 65535, so the product fits 32 bits.
        std::uint32_t q = (n * d.multiplier) >> (16 + d.shift);
        // Weight 2, v 5: n = 12, q = 3, and 3 × 4 = 12 marks a tie, so 2.5 gives 2.
        if (q * twice == n) q -= q & 1;  // exactly half way: to the even neighbour
        out[i] = static_cast<std::uint8_t>(q > 255 ? 255 : q);
    }
}

}  // namespace

std::uint8_t ChannelValueExtended(long double factor, long double offsetTerm, std::int64_t s, std::int64_t w) {
    const long double sum = static_cast<long double>(s);
    const long double v = RoundHalfEven(w != 0 ? factor * sum / static_cast<long double>(w) + offsetTerm : factor * sum + offsetTerm);
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(v);
}

std::uint8_t ChannelValue(long double factor, long double offsetTerm, std::int64_t s, std::int64_t w) {
    if (factor != 1 || offsetTerm != 0) return ChannelValueExtended(factor, offsetTerm, s, w);
    if (w == 0) return static_cast<std::uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
    if (w < 0) s = -s, w = -w;
    std::int64_t q = s / w, r = s % w;
    // Division truncates towards zero; this makes q the floor and r 0..w − 1, so the tie test also
    // holds for negative sums.
    if (r < 0) --q, r += w;
    // 7 / 2 has q = 3, r = 1: a tie with q odd, giving 4; 5 / 2 stays at 2.
    if (2 * r > w || (2 * r == w && (q & 1) != 0)) ++q;
    return static_cast<std::uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
}

const TFilterRowKernels& PlainFilterRowKernels() {
    static const TFilterRowKernels kernels{AddTap16Plain, SumTaps16Plain, Divide16Plain};
    return kernels;
}

const TFilterRowKernels& FilterRowKernels() {
#if VARNELO_X86_KERNELS
    if (UseVectorKernels()) return Avx2FilterRowKernels();
#endif
    return PlainFilterRowKernels();
}

void AddTap32(std::int32_t* sums, const std::uint8_t* source, std::size_t count, std::int32_t weight) {
    for (std::size_t i = 0; i < count; ++i) sums[i] += weight * source[i];
}

void Lookup16(std::uint8_t* out, const std::uint16_t* sums, std::size_t count, const std::uint8_t* table) {
    for (std::size_t i = 0; i < count; ++i) out[i] = table[sums[i]];
}

void Lookup32(std::uint8_t* out, const std::int32_t* sums, std::size_t count, const std::uint8_t* table) {
    // The bias keeps the signed sum from being a negative index.
    for (std::size_t i = 0; i < count; ++i) out[i] = table[sums[i]];
}

}  // namespace varnelo

#pragma once
// The arithmetic of the convolution filter: its rule for one channel, and the inner loops
// over a run of interleaved channel bytes. Each loop has a plain form; where the build and the
// processor have AVX2, a form for it with the same results to the byte is chosen at run time
// (VectorKernels.h).

#include <cstddef>
#include <cstdint>

namespace varnelo {

// nearest(factor × s / w + offsetTerm), or nearest(factor × s + offsetTerm) when w is 0, in
// extended precision, halves to even, limited to 0..255.
std::uint8_t ChannelValueExtended(long double factor, long double offsetTerm, std::int64_t s, std::int64_t w);
// The same value. With factor 1 and offsetTerm 0 it divides in integers: for |s| < 2^63 the
// extended quotient lies on the same side of every half-integer as s / w itself, so both round alike.
std::uint8_t ChannelValue(long double factor, long double offsetTerm, std::int64_t s, std::int64_t w);

// out[i] = min(255, nearest(max(0, sums[i] − bias) / weight)), halves to even, where the
// quotient q of n = 2·max(0, sums[i] − bias) + weight by 2·weight is (n × multiplier) >> (16 + shift)
// and n never exceeds 65535. The caller proves the division exact for every sum that occurs.
struct TRoundingDivision {
    std::uint16_t bias = 0;
    std::uint16_t weight = 1;
    std::uint16_t multiplier = 0;
    int shift = 0;
};

struct TFilterRowKernels {
    // sums[i] += weight × source[i], modulo 65536.
    void (*addTap16)(std::uint16_t* sums, const std::uint8_t* source, std::size_t count, std::uint16_t weight);
    // sums[i] = bias + Σ weights[t] × sources[t][i] over t < taps, modulo 65536.
    void (*sumTaps16)(std::uint16_t* sums, const std::uint8_t* const* sources, const std::uint16_t* weights, std::size_t taps,
                      std::size_t count, std::uint16_t bias);
    void (*divide16)(std::uint8_t* out, const std::uint16_t* sums, std::size_t count, const TRoundingDivision& division);
};

const TFilterRowKernels& PlainFilterRowKernels();
#if VARNELO_X86_KERNELS
// Only for processors with AVX2.
const TFilterRowKernels& Avx2FilterRowKernels();
#endif
// The kernels the filter uses now: the vector ones where UseVectorKernels allows them.
const TFilterRowKernels& FilterRowKernels();

// sums[i] += weight × source[i]; the caller keeps every partial sum within 32 bits.
void AddTap32(std::int32_t* sums, const std::uint8_t* source, std::size_t count, std::int32_t weight);
// out[i] = table[sums[i]].
void Lookup16(std::uint8_t* out, const std::uint16_t* sums, std::size_t count, const std::uint8_t* table);
void Lookup32(std::uint8_t* out, const std::int32_t* sums, std::size_t count, const std::uint8_t* table);

}  // namespace varnelo

// The convolution filter's row kernels for AVX2, compiled for it function by function. Built
// only for x86-64; used only where the processor reports AVX2.

#include "engine/processing/FilterRows.h"

#include <immintrin.h>

namespace varnelo {

namespace {

// Sixteen bytes are widened to 16 bits per step; the low half of each product and the wrapping
// addition give the modulo 65536 result. The last count − i elements, fewer than 16, go to the
// plain kernel.
__attribute__((target("avx2"))) void AddTap16Avx2(std::uint16_t* sums, const std::uint8_t* source, std::size_t count,
                                                   std::uint16_t weight) {
    // The cast keeps the bits: a weight of 65535 becomes −1, and 10 × −1 has the same low 16 bits,
    // 65526, as 10 × 65535.
    const __m256i w = _mm256_set1_epi16(static_cast<short>(weight));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i s = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), _mm256_add_epi16(a, _mm256_mullo_epi16(s, w)));
    }
    PlainFilterRowKernels().addTap16(sums + i, source + i, count - i, weight);
}

// Sixteen sums at a time, every tap added in a register.
__attribute__((target("avx2"))) void SumTaps16Avx2(std::uint16_t* sums, const std::uint8_t* const* sources, const std::uint16_t* weights,
                                                    std::size_t taps, std::size_t count, std::uint16_t bias) {
    const __m256i start = _mm256_set1_epi16(static_cast<short>(bias));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i a = start;
        for (std::size_t t = 0; t < taps; ++t) {
            const __m256i s = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sources[t] + i)));
            a = _mm256_add_epi16(a, _mm256_mullo_epi16(s, _mm256_set1_epi16(static_cast<short>(weights[t]))));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), a);
    }
    // The tail is summed here because sources holds one pointer per tap, and each would have to be
    // advanced by i before the plain kernel could take over.
    for (; i < count; ++i) {
        std::uint16_t a = bias;
        for (std::size_t t = 0; t < taps; ++t) a = static_cast<std::uint16_t>(a + weights[t] * sources[t][i]);
        sums[i] = a;
    }
}

// Rounds v / weight half up by dividing n = 2v + weight by 2 × weight, then lowers an odd q by one
// where the division left no remainder, which marks an exact half. With weight 2, v = 5 gives n =
// 12 and q = 3; 3 × 4 = 12, so 2.5 becomes 2. For v = 3, n = 8 and q = 2 is even, so 1.5 stays 2.
__attribute__((target("avx2"))) __m256i Quotients(__m256i sums, __m256i bias, __m256i weight, __m256i twice, __m256i multiplier,
                                                  __m128i shift) {
    // The saturating subtraction stops at 0, which is the max(0, …) of the rule.
    const __m256i v = _mm256_subs_epu16(sums, bias);
    const __m256i n = _mm256_add_epi16(_mm256_add_epi16(v, v), weight);
    const __m256i q = _mm256_srl_epi16(_mm256_mulhi_epu16(n, multiplier), shift);
    const __m256i half = _mm256_cmpeq_epi16(_mm256_mullo_epi16(q, twice), n);
    return _mm256_sub_epi16(q, _mm256_and_si256(half, _mm256_and_si256(q, _mm256_set1_epi16(1))));
}

__attribute__((target("avx2"))) void Divide16Avx2(std::uint8_t* out, const std::uint16_t* sums, std::size_t count,
                                                  const TRoundingDivision& d) {
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(d.bias));
    const __m256i weight = _mm256_set1_epi16(static_cast<short>(d.weight));
    const __m256i twice = _mm256_set1_epi16(static_cast<short>(2 * d.weight));
    const __m256i multiplier = _mm256_set1_epi16(static_cast<short>(d.multiplier));
    const __m128i shift = _mm_cvtsi32_si128(d.shift);
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        // The pack below works per 128-bit half and leaves the quarters as q0 low, q1 low, q0
        // high, q1 high; 0xD8 swaps the middle two back into the order of sums.
        const __m256i q0 = Quotients(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i)), bias, weight, twice, multiplier, shift);
        const __m256i q1 = Quotients(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 16)), bias, weight, twice, multiplier, shift);
        // Quotients stay below 32768, so the signed saturation limits them to 255.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(q0, q1), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    PlainFilterRowKernels().divide16(out + i, sums + i, count - i, d);
}

}  // namespace

// The entries are matched to the struct's fields by position, so their order must follow its
// declaration.
const TFilterRowKernels& Avx2FilterRowKernels() {
    static const TFilterRowKernels kernels{AddTap16Avx2, SumTaps16Avx2, Divide16Avx2};
    return kernels;
}

}  // namespace varnelo

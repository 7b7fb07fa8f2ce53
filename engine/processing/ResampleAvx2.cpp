// The row kernels of resampling for AVX2: the horizontal kernel samples eight output pixels
// at once and the vertical loops are vectorized by the compiler. Every operation is an exact
// integer one, so they give the plain kernels' bytes. Compiled only for x86-64; used only
// where the processor reports AVX2.

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "engine/processing/ResampleKernels.h"
#include "engine/processing/ResampleRows.h"

namespace varnelo {

namespace {

// Stores eight pixels, the low 12 bytes of lo and then of hi, without touching byte 24.
[[gnu::target("avx2")]] inline void StorePixels(std::uint8_t* o, __m128i lo, __m128i hi) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), lo);
    const int loTail = _mm_cvtsi128_si32(_mm_srli_si128(lo, 8));
    std::memcpy(o + 8, &loTail, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 12), hi);
    const int hiTail = _mm_cvtsi128_si32(_mm_srli_si128(hi, 8));
    std::memcpy(o + 20, &hiTail, 4);
}

// Exact truncating division of eight sums by the divider.
[[gnu::target("avx2")]] inline __m256i Divide8(__m256i sums, const TDivider& divider) {
    if (divider.fits32)
        return _mm256_srli_epi32(_mm256_mullo_epi32(sums, _mm256_set1_epi32(static_cast<int>(divider.multiplier32))), divider.shift32);
    const __m256i m = _mm256_set1_epi64x(static_cast<long long>(divider.multiplier));
    const __m128i s = _mm_cvtsi32_si128(divider.shift);
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(sums, m), s);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sums, 32), m), s);
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

[[gnu::target("avx2")]] void HorizontalQuads(const std::uint8_t* source, std::int64_t readable, const std::uint8_t* ahead,
                                             const THorizontalTaps& taps, std::uint8_t* out);
[[gnu::target("avx2")]] void HorizontalPairs(const std::uint8_t* source, std::int64_t readable, const std::uint8_t* ahead,
                                             const THorizontalTaps& taps, std::uint8_t* out);

// Eight output pixels at a time: each tap is one gather of the four bytes at the tap's
// pixel (blue, green, red and the byte after), so the kernel reads one byte past the last
// tap and leaves pixels whose taps end too close to readable to the plain loop.
[[gnu::target("avx2")]] void HorizontalAvx2(const std::uint8_t* source, std::int64_t readable, const std::uint8_t* ahead,
                                            const THorizontalTaps& taps, std::uint8_t* out) {
    if (taps.pairs) return HorizontalPairs(source, readable, ahead, taps, out);
    if (taps.quads > 0) return HorizontalQuads(source, readable, ahead, taps, out);
    const int pixels = static_cast<int>(taps.first.size());
    const int planes = taps.maxCount;
    // Beyond eight taps the gathers cost more than the plain loop over contiguous bytes.
    int vectorEnd = planes <= 8 ? pixels : 0;
    while (vectorEnd > 0 && taps.end[static_cast<std::size_t>(vectorEnd - 1)] + 1 > readable) --vectorEnd;
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const int* base = reinterpret_cast<const int*>(source);
    int a = 0;
    for (; a + 8 <= vectorEnd; a += 8) {
        __m256i b = _mm256_setzero_si256(), g = b, r = b;
        for (int t = 0; t < planes; ++t) {
            const std::size_t plane = static_cast<std::size_t>(t) * static_cast<std::size_t>(pixels) + static_cast<std::size_t>(a);
            const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.planeOffsets.data() + plane));
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.planeWeights.data() + plane));
            const __m256i p = _mm256_i32gather_epi32(base, at, 1);
            b = _mm256_add_epi32(b, _mm256_mullo_epi32(_mm256_and_si256(p, low), w));
            g = _mm256_add_epi32(g, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 8), low), w));
            r = _mm256_add_epi32(r, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 16), low), w));
        }
        const __m256i q = _mm256_or_si256(_mm256_or_si256(Divide8(b, taps.divider), _mm256_slli_epi32(Divide8(g, taps.divider), 8)),
                                          _mm256_slli_epi32(Divide8(r, taps.divider), 16));
        const __m128i lo = _mm_shuffle_epi8(_mm256_castsi256_si128(q), pack);
        const __m128i hi = _mm_shuffle_epi8(_mm256_extracti128_si256(q, 1), pack);
        std::uint8_t* o = out + 3 * a;
        StorePixels(o, lo, hi);
    }
    HorizontalPixels(source, taps, out, a, pixels);
}

// Eight 16-bit sums below 2^15 divided exactly.
[[gnu::target("avx2")]] inline __m256i Divide16(__m256i sums, const TDivider& divider) {
    return _mm256_srl_epi16(_mm256_mulhi_epu16(sums, _mm256_set1_epi16(static_cast<short>(divider.multiplier16))),
                            _mm_cvtsi32_si128(divider.shift16));
}

// Eight output pixels at a time with 8-bit weights: a quad is the 16 bytes from a tap's
// pixel on, its four pixels' channels shuffled next to each other and weighed in one
// multiply-add of bytes; a register holds the quads of two pixels. Sums stay below 2^15.
[[gnu::target("avx2")]] void HorizontalQuads(const std::uint8_t* source, std::int64_t readable, const std::uint8_t* ahead,
                                             const THorizontalTaps& taps, std::uint8_t* out) {
    const int pixels = static_cast<int>(taps.first.size());
    const int quads = taps.quads;
    int groups = pixels / 8;
    while (groups > 0 && taps.quadEnd[static_cast<std::size_t>(8 * groups - 1)] > readable) --groups;
    const __m256i channels = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1));
    const __m256i pack = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    const __m256i ones = _mm256_set1_epi16(1);
    const std::int32_t* offsets = taps.quadOffsets.data();
    const std::int8_t* weights = taps.quadWeights.data();
    // The lines of ahead up to those this group reads of source, one row before they are needed.
    std::int64_t fetched = groups > 0 ? 3 * std::int64_t{taps.first[0]} : 0;
    for (int g = 0; g < groups; ++g) {
        for (const std::int64_t reach = taps.quadEnd[static_cast<std::size_t>(8 * g + 7)]; fetched < reach; fetched += 64)
            _mm_prefetch(reinterpret_cast<const char*>(ahead + fetched), _MM_HINT_T0);
        __m256i sums[4];
        for (int k = 0; k < 4; ++k) {
            __m256i acc = _mm256_setzero_si256();
            for (int q = 0; q < quads; ++q) {
                const std::size_t entry = ((static_cast<std::size_t>(g) * static_cast<std::size_t>(quads) + static_cast<std::size_t>(q)) * 4 +
                                           static_cast<std::size_t>(k)) * 2;
                const __m256i p = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(source + offsets[entry + 1]),
                                                      reinterpret_cast<const __m128i*>(source + offsets[entry]));
                const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 16 * entry));
                acc = _mm256_add_epi16(acc, _mm256_maddubs_epi16(_mm256_shuffle_epi8(p, channels), w));
            }
            sums[k] = _mm256_madd_epi16(acc, ones);  // blue, green, red, 0 per pixel
        }
        const __m256i low = Divide16(_mm256_packus_epi32(sums[0], sums[1]), taps.divider);
        const __m256i high = Divide16(_mm256_packus_epi32(sums[2], sums[3]), taps.divider);
        const __m256i q = _mm256_shuffle_epi8(_mm256_packus_epi16(low, high), pack);  // pixels 0..3 | 4..7
        std::uint8_t* o = out + 24 * g;
        const __m128i lo = _mm256_castsi256_si128(q), hi = _mm256_extracti128_si256(q, 1);
        StorePixels(o, lo, hi);
    }
    HorizontalPixels(source, taps, out, 8 * groups, pixels);
}

// Eight output pixels of at most two taps each at a time: a 16-byte lane holds the taps of
// two pixels, shuffled so that one multiply-add of bytes gives every channel's sum.
[[gnu::target("avx2")]] void HorizontalPairs(const std::uint8_t* source, std::int64_t readable, const std::uint8_t* ahead,
                                             const THorizontalTaps& taps, std::uint8_t* out) {
    const int pixels = static_cast<int>(taps.first.size());
    int groups = pixels / 8;
    while (groups > 0 && taps.quadEnd[static_cast<std::size_t>(8 * groups - 1)] > readable) --groups;
    const __m256i pack = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1));
    const std::int32_t* offsets = taps.pairOffsets.data();
    const std::int8_t* shuffles = taps.pairShuffles.data();
    const std::int8_t* weights = taps.pairWeights.data();
    std::int64_t fetched = groups > 0 ? 3 * std::int64_t{taps.first[0]} : 0;
    for (int g = 0; g < groups; ++g) {
        for (const std::int64_t reach = taps.quadEnd[static_cast<std::size_t>(8 * g + 7)]; fetched < reach; fetched += 64)
            _mm_prefetch(reinterpret_cast<const char*>(ahead + fetched), _MM_HINT_T0);
        __m256i sums[2];
        for (int k = 0; k < 2; ++k) {
            const std::size_t e = 4 * static_cast<std::size_t>(g) + 2 * static_cast<std::size_t>(k);
            const __m256i p = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(source + offsets[e + 1]),
                                                  reinterpret_cast<const __m128i*>(source + offsets[e]));
            const __m256i order = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shuffles + 16 * e));
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 16 * e));
            sums[k] = Divide16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(p, order), w), taps.divider);
        }
        const __m256i q = _mm256_shuffle_epi8(_mm256_packus_epi16(sums[0], sums[1]), pack);  // pixels 0..3 | 4..7
        std::uint8_t* o = out + 24 * g;
        const __m128i lo = _mm256_castsi256_si128(q), hi = _mm256_extracti128_si256(q, 1);
        StorePixels(o, lo, hi);
    }
    HorizontalPixels(source, taps, out, 8 * groups, pixels);
}

// Rows in pairs, their bytes interleaved and weighed in one multiply-add of bytes per pair.
[[gnu::target("avx2")]] void Vertical16(std::uint8_t* out, const std::uint8_t* const* rows, const std::int32_t* weights, int count,
                                        const TDivider& divider, int bytes) {
    constexpr int MaxPairs = 64;
    const std::uint8_t* first[MaxPairs];
    const std::uint8_t* second[MaxPairs];
    __m256i pairWeights[MaxPairs];
    const int pairs = (count + 1) / 2;
    for (int i = 0; i < pairs; ++i) {
        const bool two = 2 * i + 1 < count;
        first[i] = rows[2 * i];
        second[i] = two ? rows[2 * i + 1] : rows[2 * i];
        const int w0 = weights[2 * i], w1 = two ? weights[2 * i + 1] : 0;
        pairWeights[i] = _mm256_set1_epi16(static_cast<short>(w0 | (w1 << 8)));
    }
    int k = 0;
    for (; k + 32 <= bytes; k += 32) {
        __m256i lo = _mm256_setzero_si256(), hi = lo;
        for (int i = 0; i < pairs; ++i) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first[i] + k));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second[i] + k));
            lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), pairWeights[i]));
            hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), pairWeights[i]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(Divide16(lo, divider), Divide16(hi, divider)));
    }
    for (; k < bytes; ++k) {
        std::uint32_t acc = 0;
        for (int i = 0; i < count; ++i) acc += rows[i][k] * static_cast<std::uint32_t>(weights[i]);
        out[k] = static_cast<std::uint8_t>(divider.Divide16(acc));
    }
}

[[gnu::target("avx2")]] inline __m256i Load32(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Output pixels from .. to - 1 of exact halving, pixel from at dest, writing no byte outside
// them. Five output pixels per step: x holds 32 bytes of a row, y the same from three bytes
// on, so byte 6i + c of their mean is channel c of output pixel i. (a + b) div 2 is the
// complement of the rounding-up mean of the complements, so the row means are kept
// complemented until the last one.
[[gnu::target("avx2")]] void HalveSpan(const std::uint8_t* top, const std::uint8_t* bottom, std::int64_t readable, const std::uint8_t* nextTop,
                                       const std::uint8_t* nextBottom, std::uint8_t* dest, int from, int to) {
    // Lane one starts at byte 16: its pixels lie at bytes 18 and 24.
    const __m256i pick = _mm256_setr_epi8(0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1,  //
                                          2, 3, 4, 8, 9, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i all = _mm256_set1_epi8(-1);
    int a = from;
    // Each step reads bytes 6a .. 6a + 34 of both rows and writes bytes 3a .. 3a + 24 of out,
    // of which the next step rewrites all beyond its fifteen.
    for (; 3 * a + 25 <= 3 * to && 6 * std::int64_t{a} + 35 <= readable; a += 5) {
        const std::uint8_t* t = top + 6 * a;
        const std::uint8_t* b = bottom + 6 * a;
        // The hardware fetches two streams ahead too late; the next rows a row in advance do.
        _mm_prefetch(reinterpret_cast<const char*>(nextTop + 6 * a), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(nextBottom + 6 * a), _MM_HINT_T0);
        const __m256i h0 = _mm256_avg_epu8(_mm256_xor_si256(Load32(t), all), _mm256_xor_si256(Load32(t + 3), all));
        const __m256i h1 = _mm256_avg_epu8(_mm256_xor_si256(Load32(b), all), _mm256_xor_si256(Load32(b + 3), all));
        const __m256i v = _mm256_shuffle_epi8(_mm256_xor_si256(_mm256_avg_epu8(h0, h1), all), pick);
        std::uint8_t* o = dest + 3 * (a - from);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 9), _mm256_extracti128_si256(v, 1));
    }
    for (int k = 3 * a; k < 3 * to; ++k) {
        const int i = k + k / 3 * 3;  // byte of the same channel in pixel 2a
        dest[k - 3 * from] = static_cast<std::uint8_t>(((top[i] + top[i + 3]) / 2 + (bottom[i] + bottom[i + 3]) / 2) / 2);
    }
}

// Pixels per block that bypasses the caches: 3840 bytes, whole lines of 64.
constexpr int StreamBlock = 1280;

[[gnu::target("avx2")]] void HalveAvx2(const std::uint8_t* top, std::int64_t topReadable, const std::uint8_t* bottom,
                                       std::int64_t bottomReadable, const std::uint8_t* nextTop, const std::uint8_t* nextBottom,
                                       std::uint8_t* out, int pixels, bool stream) {
    const std::int64_t readable = std::min(topReadable, bottomReadable);
    if (!stream) return HalveSpan(top, bottom, readable, nextTop, nextBottom, out, 0, pixels);
    // Pixel head is the first whose bytes start a line: 3 · head ≡ −out (mod 64), and 43 is
    // the inverse of 3 modulo 64. From there whole blocks are made in a buffer and streamed
    // to memory line by line, so that writing them costs no reading of the lines first.
    const int head = static_cast<int>((64 - reinterpret_cast<std::uintptr_t>(out) % 64) % 64 * 43 % 64);
    int a = std::min(head, pixels);
    HalveSpan(top, bottom, readable, nextTop, nextBottom, out, 0, a);
    alignas(64) std::uint8_t block[3 * StreamBlock];
    for (; a + StreamBlock <= pixels; a += StreamBlock) {
        HalveSpan(top, bottom, readable, nextTop, nextBottom, block, a, a + StreamBlock);
        for (int k = 0; k < 3 * StreamBlock; k += 32)
            _mm256_stream_si256(reinterpret_cast<__m256i*>(out + 3 * a + k), _mm256_load_si256(reinterpret_cast<const __m256i*>(block + k)));
    }
    HalveSpan(top, bottom, readable, nextTop, nextBottom, out + 3 * a, a, pixels);
    // Streamed stores are ordered only by a fence: the row is complete before it is handed on.
    _mm_sfence();
}

[[gnu::target("avx2")]] void VerticalAvx2(std::uint8_t* out, const std::uint8_t* const* rows, const std::int32_t* weights, int count,
                                          const TDivider& divider, int bytes, std::int32_t* scratch) {
    // The weights of a row sum to the divisor; 8-bit weights need that sum below 128.
    std::int32_t sum = 0;
    for (int i = 0; i < count; ++i) sum += weights[i];
    if (divider.fits16 && sum <= 127 && count <= 127) return Vertical16(out, rows, weights, count, divider, bytes);
    VerticalImpl(out, rows, weights, count, divider, bytes, scratch);
}

}  // namespace

const TResampleKernels& Avx2ResampleKernels() {
    static const TResampleKernels kernels{HorizontalAvx2, VerticalAvx2, HalveAvx2};
    return kernels;
}

}  // namespace varnelo

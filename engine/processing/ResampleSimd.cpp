// The row kernels: plain C++ for any x86-64, and an AVX2 build in which the horizontal
// kernel samples eight output pixels at once and the vertical loops are vectorized by the
// compiler. Every operation is an exact integer one, so both builds give the same bytes.

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "engine/processing/ResampleKernels.h"

namespace varnelo {

namespace {

// Stores eight pixels, the low 12 bytes of lo and then of hi, without touching byte 24.
[[gnu::target("avx2")]] inline void StorePixels(std::uint8_t* o, __m128i lo, __m128i hi) {
    // Written as 8 + 4 + 8 + 4 bytes, because a full 16-byte store of hi at o + 12 would reach
    // byte 27 and could run past the end of the row.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), lo);
    const int loTail = _mm_cvtsi128_si32(_mm_srli_si128(lo, 8));
    std::memcpy(o + 8, &loTail, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 12), hi);
    const int hiTail = _mm_cvtsi128_si32(_mm_srli_si128(hi, 8));
    std::memcpy(o + 20, &hiTail, 4);
}

// Serves HorizontalPlain for a whole row and the AVX2 kernels for the pixels they leave over,
// which is why it takes a range. It reads no byte beyond the last tap, so it needs no readable
// limit.
[[gnu::always_inline]] inline void HorizontalPixels(const std::uint8_t* source, const THorizontalTaps& taps, std::uint8_t* out, int from,
                                                    int to) {
    const std::int32_t* first = taps.first.data();
    const std::int32_t* count = taps.count.data();
    const std::int32_t* offset = taps.offset.data();
    const std::int32_t* weights = taps.weights.data();
    const TDivider divider = taps.divider;
    for (int a = from; a < to; ++a) {
        const std::uint8_t* p = source + 3 * first[a];
        const std::int32_t* w = weights + offset[a];
        const int n = count[a];
        std::uint32_t b = 0, g = 0, r = 0;
        for (int k = 0; k < n; ++k) {
            const std::uint32_t weight = static_cast<std::uint32_t>(w[k]);
            b += p[3 * k] * weight;
            g += p[3 * k + 1] * weight;
            r += p[3 * k + 2] * weight;
        }
        out[3 * a] = static_cast<std::uint8_t>(divider(b));
        out[3 * a + 1] = static_cast<std::uint8_t>(divider(g));
        out[3 * a + 2] = static_cast<std::uint8_t>(divider(r));
    }
}

// One loop nest per small row count. The sums are exact, so the choice between the 32-bit and the
// 64-bit multiplier changes the speed but not the bytes.
template <int Count>
[[gnu::always_inline]] inline void VerticalFixed(std::uint8_t* __restrict out, const std::uint8_t* const* rows, const std::int32_t* weights,
                                                 const TDivider& divider, int bytes) {
    const std::uint8_t* r[Count];
    std::uint32_t w[Count];
    // Local copies of the pointers and weights spare the loops from reading them again after each
    // byte stored to out.
    for (int i = 0; i < Count; ++i) r[i] = rows[i], w[i] = static_cast<std::uint32_t>(weights[i]);
    if (divider.fits32) {
        const std::uint32_t m = divider.multiplier32;
        const int s = divider.shift32;
        for (int k = 0; k < bytes; ++k) {
            std::uint32_t acc = 0;
            for (int i = 0; i < Count; ++i) acc += r[i][k] * w[i];
            out[k] = static_cast<std::uint8_t>((acc * m) >> s);
        }
    } else {
        const std::uint64_t m = divider.multiplier;
        const int s = divider.shift;
        for (int k = 0; k < bytes; ++k) {
            std::uint32_t acc = 0;
            for (int i = 0; i < Count; ++i) acc += r[i][k] * w[i];
            out[k] = static_cast<std::uint8_t>((acc * m) >> s);
        }
    }
}

// Inlined into both VerticalPlain and VerticalAvx2, so the same source is compiled once for each
// instruction set.
[[gnu::always_inline]] inline void VerticalImpl(std::uint8_t* __restrict out, const std::uint8_t* const* rows, const std::int32_t* weights,
                                                int count, const TDivider& divider, int bytes, std::int32_t* __restrict scratch) {
    switch (count) {
        case 1: return VerticalFixed<1>(out, rows, weights, divider, bytes);
        case 2: return VerticalFixed<2>(out, rows, weights, divider, bytes);
        case 3: return VerticalFixed<3>(out, rows, weights, divider, bytes);
        case 4: return VerticalFixed<4>(out, rows, weights, divider, bytes);
    }
    std::uint32_t* acc = reinterpret_cast<std::uint32_t*>(scratch);
    // The accumulators start from zero since scratch may still hold the sums of an earlier output
    // row.
    for (int k = 0; k < bytes; ++k) acc[k] = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* __restrict row = rows[i];
        const std::uint32_t w = static_cast<std::uint32_t>(weights[i]);
        for (int k = 0; k < bytes; ++k) acc[k] += row[k] * w;
    }
    const std::uint64_t m = divider.multiplier;
    const int s = divider.shift;
    // m is 64 bits wide, so the 32-bit sum is widened before the multiplication and no high bits
    // are lost.
    for (int k = 0; k < bytes; ++k) out[k] = static_cast<std::uint8_t>((acc[k] * m) >> s);
}

[[gnu::always_inline]] inline void HalvePixels(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out, int from, int to) {
    for (int k = 3 * from; k < 3 * to; ++k) {
        const int i = k + k / 3 * 3;  // byte of the same channel in pixel 2a
        out[k] = static_cast<std::uint8_t>(((top[i] + top[i + 3]) / 2 + (bottom[i] + bottom[i + 3]) / 2) / 2);
    }
}

// Takes the unnamed parameters only to match the kernel table. The plain loop reads just the bytes
// it averages and prefetches nothing, so it needs neither limits nor next rows.
void HalvePlain(const std::uint8_t* top, std::int64_t, const std::uint8_t* bottom, std::int64_t, const std::uint8_t*, const std::uint8_t*,
                std::uint8_t* out, int pixels) {
    HalvePixels(top, bottom, out, 0, pixels);
}

void HorizontalPlain(const std::uint8_t* source, std::int64_t, const std::uint8_t*, const THorizontalTaps& taps, std::uint8_t* out) {
    HorizontalPixels(source, taps, out, 0, static_cast<int>(taps.first.size()));
}

void VerticalPlain(std::uint8_t* out, const std::uint8_t* const* rows, const std::int32_t* weights, int count, const TDivider& divider,
                   int bytes, std::int32_t* scratch) {
    VerticalImpl(out, rows, weights, count, divider, bytes, scratch);
}

// Exact truncating division of eight sums by the divider.
[[gnu::target("avx2")]] inline __m256i Divide8(__m256i sums, const TDivider& divider) {
    // fits32 promises that sum times multiplier stays below 2^32, so the low half that mullo keeps
    // is the whole product.
    if (divider.fits32)
        return _mm256_srli_epi32(_mm256_mullo_epi32(sums, _mm256_set1_epi32(static_cast<int>(divider.multiplier32))), divider.shift32);
    const __m256i m = _mm256_set1_epi64x(static_cast<long long>(divider.multiplier));
    const __m128i s = _mm_cvtsi32_si128(divider.shift);
    // mul_epu32 multiplies only the low 32 bits of each 64-bit lane, which are sums 0, 2, 4 and 6.
    // The odd sums are shifted down for a second multiplication. TDivider::For keeps the
    // multiplier below 2^32, so it fits the lane's low half.
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(sums, m), s);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sums, 32), m), s);
    // The odd quotients move back to the upper halves, and mask 0xAA takes elements 1, 3, 5 and 7
    // from them.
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
    // BuildPlanes fills the tables of one layout at most, so these tests have to follow its
    // choice: pairs first, then quads, then planes.
    if (taps.pairs) return HorizontalPairs(source, readable, ahead, taps, out);
    if (taps.quads > 0) return HorizontalQuads(source, readable, ahead, taps, out);
    const int pixels = static_cast<int>(taps.first.size());
    // The limit of eight taps below has to match BuildPlanes, which builds no planes beyond it.
    // The loop that lowers vectorEnd looks at the last pixel alone and so relies on end not
    // decreasing along the row.
    const int planes = taps.maxCount;
    // Beyond eight taps the gathers cost more than the plain loop over contiguous bytes.
    int vectorEnd = planes <= 8 ? pixels : 0;
    while (vectorEnd > 0 && taps.end[static_cast<std::size_t>(vectorEnd - 1)] + 1 > readable) --vectorEnd;
    const __m256i low = _mm256_set1_epi32(0xFF);
    // Drops the fourth, empty byte of each pixel, leaving twelve packed bytes in each 16-byte
    // lane.
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const int* base = reinterpret_cast<const int*>(source);
    int a = 0;
    for (; a + 8 <= vectorEnd; a += 8) {
        __m256i b = _mm256_setzero_si256(), g = b, r = b;
        for (int t = 0; t < planes; ++t) {
            // A plane holds tap t of every output pixel in a row, so eight neighbours load at
            // once. With 100 pixels, t = 2 and a = 8 the load starts at entry 208.
            const std::size_t plane = static_cast<std::size_t>(t) * static_cast<std::size_t>(pixels) + static_cast<std::size_t>(a);
            const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.planeOffsets.data() + plane));
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.planeWeights.data() + plane));
            // The scale is 1 because the offsets count bytes. A pixel with fewer than planes taps
            // gathers its first pixel again at weight 0, which reads valid bytes and adds nothing.
            const __m256i p = _mm256_i32gather_epi32(base, at, 1);
            b = _mm256_add_epi32(b, _mm256_mullo_epi32(_mm256_and_si256(p, low), w));
            g = _mm256_add_epi32(g, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 8), low), w));
            r = _mm256_add_epi32(r, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 16), low), w));
        }
        // Each quotient has to fit a byte, or it would spill into the next channel when the three
        // are combined.
        const __m256i q = _mm256_or_si256(_mm256_or_si256(Divide8(b, taps.divider), _mm256_slli_epi32(Divide8(g, taps.divider), 8)),
                                          _mm256_slli_epi32(Divide8(r, taps.divider), 16));
        const __m128i lo = _mm_shuffle_epi8(_mm256_castsi256_si128(q), pack);
        const __m128i hi = _mm_shuffle_epi8(_mm256_extracti128_si256(q, 1), pack);
        std::uint8_t* o = out + 3 * a;
        StorePixels(o, lo, hi);
    }
    // Finishes both the up to seven pixels short of a full group and those given up because of
    // readable.
    HorizontalPixels(source, taps, out, a, pixels);
}

// Eight 16-bit sums below 2^15 divided exactly.
[[gnu::target("avx2")]] inline __m256i Divide16(__m256i sums, const TDivider& divider) {
    // mulhi already drops 16 bits, so the whole shift is 16 + shift16. Divisor 3 with sums up to
    // 765 gets multiplier 21846 and shift 0: 764 · 21846 div 65536 is 254. The cast to short may
    // turn a large multiplier negative, but its bits stay the same and mulhi_epu16 reads them as
    // unsigned.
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
    // quadEnd is a running maximum in this layout, so the entry of a group's last pixel also
    // bounds the reads of all pixels before it. Whole groups are given up until the 16-byte loads
    // end within readable.
    int groups = pixels / 8;
    while (groups > 0 && taps.quadEnd[static_cast<std::size_t>(8 * groups - 1)] > readable) --groups;
    // Brings four blues, four greens and four reds together. The last four of the 16 loaded bytes
    // belong to no tap of this quad and become 0.
    const __m256i channels = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1));
    const __m256i pack = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    const __m256i ones = _mm256_set1_epi16(1);
    const std::int32_t* offsets = taps.quadOffsets.data();
    const std::int8_t* weights = taps.quadWeights.data();
    // The lines of ahead up to those this group reads of source, one row before they are needed.
    std::int64_t fetched = groups > 0 ? 3 * std::int64_t{taps.first[0]} : 0;
    for (int g = 0; g < groups; ++g) {
        // fetched carries over from group to group, so no line is requested twice. A prefetch does
        // not fault, even where ahead + fetched lies past the end of that row.
        for (const std::int64_t reach = taps.quadEnd[static_cast<std::size_t>(8 * g + 7)]; fetched < reach; fetched += 64)
            _mm_prefetch(reinterpret_cast<const char*>(ahead + fetched), _MM_HINT_T0);
        __m256i sums[4];
        // Register k holds output pixel 8g + k in its low lane and 8g + k + 4 in its high lane.
        for (int k = 0; k < 4; ++k) {
            __m256i acc = _mm256_setzero_si256();
            for (int q = 0; q < quads; ++q) {
                // The index has to mirror the one in BuildPlanes. For g = 1, quads = 2, q = 1 and
                // k = 3 it is 30, so entries 30 and 31 serve pixels 11 and 15.
                const std::size_t entry = ((static_cast<std::size_t>(g) * static_cast<std::size_t>(quads) + static_cast<std::size_t>(q)) * 4 +
                                           static_cast<std::size_t>(k)) * 2;
                const __m256i p = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(source + offsets[entry + 1]),
                                                      reinterpret_cast<const __m128i*>(source + offsets[entry]));
                const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 16 * entry));
                // maddubs takes unsigned bytes first and signed ones second, and saturates at
                // 32767. Weights summing to at most 127 keep a channel at 255 · 127 = 32385 or
                // less, so neither it nor the additions overflow.
                acc = _mm256_add_epi16(acc, _mm256_maddubs_epi16(_mm256_shuffle_epi8(p, channels), w));
            }
            // Each channel is still split over two 16-bit halves here; multiplying by one and
            // adding neighbours joins them.
            sums[k] = _mm256_madd_epi16(acc, ones);  // blue, green, red, 0 per pixel
        }
        // Packing works within lanes, so low holds pixels 0, 1 | 4, 5 and high 2, 3 | 6, 7, which
        // the next pack puts in order. Packing before dividing also takes two divisions instead of
        // four.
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
    // Groups are given up as in HorizontalQuads, but quadEnd here is the end of the 16-byte load
    // that a pixel shares with its partner.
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
            // Entries e and e + 1 are not neighbouring pairs: sums[0] takes pixels 0, 1 and 4, 5,
            // sums[1] takes 2, 3 and 6, 7. BuildPlanes stores them in this order so that the
            // in-lane pack below yields 0..3 | 4..7.
            const std::size_t e = 4 * static_cast<std::size_t>(g) + 2 * static_cast<std::size_t>(k);
            const __m256i p = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(source + offsets[e + 1]),
                                                  reinterpret_cast<const __m128i*>(source + offsets[e]));
            const __m256i order = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shuffles + 16 * e));
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 16 * e));
            // With two taps at most, one multiply-add already completes each channel's sum, so it
            // is divided at once. Slots without a tap have a shuffle index of -1 and weight 0 and
            // add nothing.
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
    // Enough for 127 rows, as (127 + 1) / 2 = 64; VerticalAvx2 lets no larger count through.
    constexpr int MaxPairs = 64;
    const std::uint8_t* first[MaxPairs];
    const std::uint8_t* second[MaxPairs];
    __m256i pairWeights[MaxPairs];
    const int pairs = (count + 1) / 2;
    for (int i = 0; i < pairs; ++i) {
        // An odd last row is paired with itself at weight 0, so the loop needs no special case and
        // reads no row past the end. With three rows, the second pair is row 2 twice.
        const bool two = 2 * i + 1 < count;
        first[i] = rows[2 * i];
        second[i] = two ? rows[2 * i + 1] : rows[2 * i];
        const int w0 = weights[2 * i], w1 = two ? weights[2 * i + 1] : 0;
        // The low byte weighs the first row and the high byte the second, in the order the
        // unpacking interleaves them. Weights 3 and 5 give 3 + 5 · 256 = 1283. A negative w0 would
        // overwrite the high byte, so weights have to lie in 0..127.
        pairWeights[i] = _mm256_set1_epi16(static_cast<short>(w0 | (w1 << 8)));
    }
    int k = 0;
    for (; k + 32 <= bytes; k += 32) {
        __m256i lo = _mm256_setzero_si256(), hi = lo;
        for (int i = 0; i < pairs; ++i) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first[i] + k));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second[i] + k));
            // Unpacking and the later packing both work within 16-byte lanes, so the bytes come
            // back in their original order without a permutation.
            lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), pairWeights[i]));
            hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), pairWeights[i]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(Divide16(lo, divider), Divide16(hi, divider)));
    }
    // Handles the bytes left after the last full 32, or the whole of a shorter row, with the same
    // exact division.
    for (; k < bytes; ++k) {
        std::uint32_t acc = 0;
        for (int i = 0; i < count; ++i) acc += rows[i][k] * static_cast<std::uint32_t>(weights[i]);
        out[k] = static_cast<std::uint8_t>(divider.Divide16(acc));
    }
}

[[gnu::target("avx2")]] inline __m256i Load32(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Five output pixels per step: x holds 32 bytes of a row, y the same from three bytes on,
// so byte 6i + c of their mean is channel c of output pixel i. (a + b) div 2 is the
// complement of the rounding-up mean of the complements, so the row means are kept
// complemented until the last one.
[[gnu::target("avx2")]] void HalveAvx2(const std::uint8_t* top, std::int64_t topReadable, const std::uint8_t* bottom,
                                       std::int64_t bottomReadable, const std::uint8_t* nextTop, const std::uint8_t* nextBottom,
                                       std::uint8_t* out, int pixels) {
    // Each step loads the same offsets from both rows, so the shorter limit counts.
    const std::int64_t readable = std::min(topReadable, bottomReadable);
    // Lane one starts at byte 16: its pixels lie at bytes 18 and 24.
    const __m256i pick = _mm256_setr_epi8(0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1,  //
                                          2, 3, 4, 8, 9, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    // Exclusive or with all ones gives 255 - x in every byte.
    const __m256i all = _mm256_set1_epi8(-1);
    int a = 0;
    // Each step reads bytes 6a .. 6a + 34 of both rows and writes bytes 3a .. 3a + 24 of out,
    // of which the next step rewrites all beyond its fifteen.
    for (; 3 * a + 25 <= 3 * pixels && 6 * std::int64_t{a} + 35 <= readable; a += 5) {
        const std::uint8_t* t = top + 6 * a;
        const std::uint8_t* b = bottom + 6 * a;
        // The hardware fetches two streams ahead too late; the next rows a row in advance do.
        _mm_prefetch(reinterpret_cast<const char*>(nextTop + 6 * a), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(nextBottom + 6 * a), _MM_HINT_T0);
        // For bytes 5 and 8 the complements are 250 and 247, their rounded-up mean is 249, and its
        // complement is 6, which is 13 div 2.
        const __m256i h0 = _mm256_avg_epu8(_mm256_xor_si256(Load32(t), all), _mm256_xor_si256(Load32(t + 3), all));
        const __m256i h1 = _mm256_avg_epu8(_mm256_xor_si256(Load32(b), all), _mm256_xor_si256(Load32(b + 3), all));
        const __m256i v = _mm256_shuffle_epi8(_mm256_xor_si256(_mm256_avg_epu8(h0, h1), all), pick);
        std::uint8_t* o = out + 3 * a;
        // The first store carries nine useful bytes followed by zeros, the second six from o + 9
        // on. The order matters, because the second has to overwrite the zeros of the first.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 9), _mm256_extracti128_si256(v, 1));
    }
    // The vector loop stops early so as not to write past the row. For 20 pixels with enough
    // readable bytes it runs at a = 0, 5 and 10 and leaves pixels 15 to 19 to this call.
    HalvePixels(top, bottom, out, a, pixels);
}

[[gnu::target("avx2")]] void VerticalAvx2(std::uint8_t* out, const std::uint8_t* const* rows, const std::int32_t* weights, int count,
                                          const TDivider& divider, int bytes, std::int32_t* scratch) {
    // The weights of a row sum to the divisor; 8-bit weights need that sum below 128.
    std::int32_t sum = 0;
    for (int i = 0; i < count; ++i) sum += weights[i];
    // The sum limit keeps the multiply-add from saturating, and the count limit keeps the rows
    // within Vertical16's fixed arrays. Otherwise the 32-bit path below takes over, which needs
    // scratch from five rows on.
    if (divider.fits16 && sum <= 127 && count <= 127) return Vertical16(out, rows, weights, count, divider, bytes);
    VerticalImpl(out, rows, weights, count, divider, bytes, scratch);
}

}  // namespace

// Derives the tables of the AVX2 kernel from first, count, offset, weights, maxCount and divider,
// which have to be set before. It picks the narrowest layout that fits: pairs, then quads, then
// planes of 32-bit weights. Call it again after changing any of those inputs, or HorizontalAvx2
// works from old tables; HorizontalPlain does not use them.
void THorizontalTaps::BuildPlanes() {
    const std::size_t pixels = first.size();
    end.resize(pixels);
    // One past the last byte of the pixel's taps: first 4 and count 3 give 21.
    for (std::size_t a = 0; a < pixels; ++a) end[a] = 3 * (first[a] + count[a]);
    // Byte weights are allowed only if every single pixel's weights sum to 127 or less; one
    // heavier pixel sends the whole row to the planes.
    bool narrow = divider.fits16;
    for (std::size_t a = 0; narrow && a < pixels; ++a) {
        std::int32_t sum = 0;
        for (int t = 0; t < count[a]; ++t) sum += weights[static_cast<std::size_t>(offset[a] + t)];
        narrow = sum <= 127;
    }
    // Cleared first because HorizontalAvx2 chooses its kernel by these two, and a rebuild may end
    // in another layout.
    quads = 0;
    pairs = false;
    if (narrow && maxCount <= 2) {
        pairs = true;
        // Two output pixels share one 16-byte load, so their taps may span five source pixels at
        // most. With two taps each, starts 10 and 12 span 4 and pass, while 10 and 14 span 6 and
        // turn the whole row to quads. An odd last pixel has no partner and is not tested.
        for (std::size_t a = 0; pairs && a + 1 < pixels; a += 2)
            pairs = first[a + 1] >= first[a] && first[a + 1] + count[a + 1] - first[a] <= 5;  // both pixels' taps in bytes 0..14
    }
    if (pairs) {
        // Only full groups of eight get entries, one for each two pixels. The plain loop does the
        // rest from the original taps.
        const std::size_t groups = pixels / 8, entries = 4 * groups;
        pairOffsets.assign(entries, 0);
        pairShuffles.assign(16 * entries, -1);
        pairWeights.assign(16 * entries, 0);
        quadEnd.assign(pixels, 0);
        constexpr std::size_t lane[4] = {0, 2, 1, 3};
        for (std::size_t m = 0; m < entries; ++m) {
            // Swaps the middle two pairs of each group for HorizontalPairs. Pair m = 5 is the
            // second of group 1 and goes to entry 4 + 2 = 6.
            const std::size_t e = m / 4 * 4 + lane[m % 4];
            const std::size_t a = 2 * m;
            pairOffsets[e] = 3 * first[a];
            for (std::size_t h = 0; h < 2; ++h)
                for (int t = 0; t < count[a + h]; ++t)
                    for (int c = 0; c < 3; ++c) {
                        // The two taps of a channel lie side by side, as the multiply-add of bytes
                        // needs them. The second pixel's red at tap 1 gets slot 6 + 4 + 1 = 11 of
                        // its entry.
                        const std::size_t slot = 16 * e + 6 * h + static_cast<std::size_t>(2 * c + t);
                        // The index counts from the first pixel's first tap, where the load
                        // starts; the span test above keeps it at 14 or less.
                        pairShuffles[slot] = static_cast<std::int8_t>(3 * (first[a + h] + t - first[a]) + c);
                        pairWeights[slot] = static_cast<std::int8_t>(weights[static_cast<std::size_t>(offset[a + h] + t)]);
                    }
        }
        // Both pixels of a pair get the end of their common load: a pair starting at source pixel
        // 6 ends at byte 34.
        for (std::size_t a = 0; a < pixels; ++a) quadEnd[a] = 3 * first[a / 2 * 2] + 16;
        return;
    }
    if (narrow) {
        // Rounded up to whole quads for the widest pixel, so five taps take two quads in every
        // pixel.
        quads = (maxCount + 3) / 4;
        const std::size_t groups = pixels / 8, entries = groups * static_cast<std::size_t>(quads) * 8;
        quadOffsets.assign(entries, 0);
        quadWeights.assign(16 * entries, 0);
        quadEnd.assign(pixels, 0);
        std::int32_t reach = 0;
        for (std::size_t a = 0; a < pixels; ++a) {
            // Pixel 13 is in group 1, position k = 1 and high lane h = 1.
            const std::size_t g = a / 8, k = a % 4, h = a % 8 / 4;
            const int n = count[a];
            for (int q = 0; q < quads; ++q) {
                // A quad that starts beyond this pixel's taps points back to its first tap with
                // zero weights. HorizontalQuads still loads it, but from bytes that the pixel's
                // first quad has already counted in reach.
                const bool used = 4 * q < n;
                const std::int32_t at = 3 * (first[a] + (used ? 4 * q : 0));
                if (used) reach = std::max(reach, at + 16);
                // Pixels after the last full group have no room in the tables and only need their
                // quadEnd.
                if (g >= groups) continue;
                const std::size_t entry = ((g * static_cast<std::size_t>(quads) + static_cast<std::size_t>(q)) * 4 + k) * 2 + h;
                quadOffsets[entry] = at;
                for (int t = 0; used && t < 4 && 4 * q + t < n; ++t)
                    for (int c = 0; c < 3; ++c)
                        quadWeights[16 * entry + static_cast<std::size_t>(4 * c + t)] =
                            static_cast<std::int8_t>(weights[static_cast<std::size_t>(offset[a] + 4 * q + t)]);
            }
            quadEnd[a] = reach;
        }
        return;
    }
    // HorizontalAvx2 uses the plain loop for such wide kernels and never looks at the planes.
    if (maxCount > 8) return;
    planeOffsets.assign(pixels * static_cast<std::size_t>(maxCount), 0);
    planeWeights.assign(pixels * static_cast<std::size_t>(maxCount), 0);
    for (std::size_t a = 0; a < pixels; ++a) {
        for (int t = 0; t < maxCount; ++t) {
            const std::size_t plane = static_cast<std::size_t>(t) * pixels + a;
            // Missing taps repeat the first pixel's offset at weight 0, so that gathering them
            // stays within the bytes of real taps.
            const bool tap = t < count[a];
            planeOffsets[plane] = 3 * (first[a] + (tap ? t : 0));
            planeWeights[plane] = tap ? weights[static_cast<std::size_t>(offset[a] + t)] : 0;
        }
    }
}

// Finds the smallest shift whose rounded-up multiplier gives n div divisor as (n · multiplier) >>
// shift for every n up to maxNumerator. For divisor 3 and maxNumerator 765 that is shift 11 and
// multiplier 683, so 764 · 683 >> 11 is 254. Larger numerators are not covered and may come out
// one too high.
bool TDivider::For(std::uint32_t divisor, std::uint32_t maxNumerator, TDivider& result) {
    // A zero divisor leaves result as it was; from here on result is overwritten even if the
    // search fails.
    if (divisor == 0) return false;
    result = {};
    result.divisor = divisor;
    bool found = false;
    for (int shift = 0; shift < 64; ++shift) {
        const std::uint64_t power = std::uint64_t{1} << shift;
        const std::uint64_t multiplier = power / divisor + (power % divisor != 0);
        // The multiplier never shrinks as the shift grows, so the search can end here. The limit
        // also keeps a 32-bit sum times the multiplier within 64 bits.
        if (multiplier >= (std::uint64_t{1} << 32)) break;
        const std::uint64_t excess = multiplier * divisor - power;
        // Rounding up adds n · excess / (divisor · power) to the true quotient. Below 1 / divisor
        // this cannot carry it to the next integer, which is what the test demands of the largest
        // n. For 3 and 765, shift 10 has excess 2 and fails with 1530 against 1024; shift 11 has
        // excess 1 and passes.
        if (static_cast<unsigned __int128>(maxNumerator) * excess >= power) continue;
        if (!found) {
            result.multiplier = multiplier;
            result.shift = shift;
            found = true;
        }
        // Tried only with the smallest exact shift, since a larger one would not bring a smaller
        // multiplier.
        if (static_cast<std::uint64_t>(maxNumerator) * multiplier < (std::uint64_t{1} << 32)) {
            result.fits32 = true;
            result.multiplier32 = static_cast<std::uint32_t>(multiplier);
            result.shift32 = shift;
        }
        break;
    }
    // Every sum of a span is at most 255·divisor < 2^15, and every weight fits a signed byte.
    for (int shift = 0; found && divisor >= 2 && divisor <= 127 && maxNumerator < 32768 && shift < 16; ++shift) {
        // The power starts at 2^16 because the 16-bit division keeps just the high half of the
        // product. Divisor 1 is excluded above, as its multiplier would be 65536 and not fit 16
        // bits.
        const std::uint64_t power = std::uint64_t{1} << (16 + shift);
        const std::uint64_t multiplier = power / divisor + (power % divisor != 0);
        if (multiplier >= (std::uint64_t{1} << 16)) break;
        if (std::uint64_t{maxNumerator} * (multiplier * divisor - power) >= power) continue;
        result.fits16 = true;
        result.multiplier16 = static_cast<std::uint16_t>(multiplier);
        result.shift16 = shift;
        break;
    }
    // False means that no multiplier below 2^32 was exact over the whole range. The 16-bit and
    // 32-bit forms are optional and reported by their own flags.
    return found;
}

const TResampleKernels& PlainResampleKernels() {
    // The order has to follow the members of TResampleKernels: horizontal, vertical, halving.
    static const TResampleKernels kernels{HorizontalPlain, VerticalPlain, HalvePlain};
    return kernels;
}

const TResampleKernels& SimdResampleKernels() {
    static const TResampleKernels avx2{HorizontalAvx2, VerticalAvx2, HalveAvx2};
    // The table itself holds just addresses, so it can be built on any x86-64. The test at run
    // time keeps AVX2 instructions from being executed on a processor without them.
    return __builtin_cpu_supports("avx2") ? avx2 : PlainResampleKernels();
}

const TResampleKernels*& ActiveResampleKernels() {
    // Set to the best kernels on the first call. The reference lets a caller switch them for the
    // whole program, but the pointer is not atomic, so a switch must not overlap with other uses.
    static const TResampleKernels* active = &SimdResampleKernels();
    return active;
}

}  // namespace varnelo

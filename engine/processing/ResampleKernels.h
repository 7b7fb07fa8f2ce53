#pragma once
// The row kernels of resampling: plain C++ and, where the build and the processor have it,
// AVX2, chosen at run time (VectorKernels.h). Both give the same bytes. Internal to the engine.

#include <cstdint>
#include <vector>

namespace varnelo {

// Exact truncating division of every numerator 0..maxNumerator by a fixed divisor, as a
// multiplication and a shift. With e = multiplier·divisor - 2^shift (0 <= e < divisor), a
// numerator n = q·divisor + r gives n·multiplier / 2^shift = q + (r + n·e / 2^shift) / divisor,
// which stays below q + 1 while n·e < 2^shift; For builds the smallest shift with
// maxNumerator·e < 2^shift.
struct TDivider {
    std::uint32_t divisor = 1;
    std::uint64_t multiplier = 1;
    int shift = 0;
    // The same in 32-bit products, when maxNumerator·multiplier32 < 2^32 allows it.
    bool fits32 = false;
    std::uint32_t multiplier32 = 1;
    int shift32 = 0;
    // The same as the high half of a 16-bit product and a shift, for divisors 2..127 (their
    // sums of 8-bit values stay below 2^15): n div divisor = ((n·multiplier16) >> 16) >> shift16.
    bool fits16 = false;
    std::uint16_t multiplier16 = 0;
    int shift16 = 0;
    // Fails (returns false) when no multiplier below 2^32 is exact for the range.
    static bool For(std::uint32_t divisor, std::uint32_t maxNumerator, TDivider& result);
    std::uint32_t operator()(std::uint32_t n) const { return static_cast<std::uint32_t>((n * multiplier) >> shift); }
    std::uint32_t Divide16(std::uint32_t n) const { return ((n * multiplier16) >> 16) >> shift16; }
};

// Horizontal sampling of one row: output pixel a sums count[a] source pixels from column
// first[a] on, weighted by weights[offset[a] ...], and divides the sum, truncating.
struct THorizontalTaps {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> count;
    std::vector<std::int32_t> offset;
    std::vector<std::int32_t> weights;
    int maxCount = 0;
    TDivider divider;
    // The same taps as maxCount planes of every output pixel, for kernels that work on
    // several pixels at once: byte offset 3·(first + t) and weight of tap t, where taps
    // beyond a pixel's count repeat its first tap with weight 0.
    std::vector<std::int32_t> planeOffsets;
    std::vector<std::int32_t> planeWeights;
    // Byte just past the last tap's pixel, per output pixel (non-decreasing).
    std::vector<std::int32_t> end;
    // With divider.fits16, the taps in quads of four for 8-bit weights, output pixels in
    // groups of eight: entry ((g·quads + q)·4 + k)·2 + h belongs to pixel 8g + k + 4h and
    // quad q, which reads 16 bytes from byte quadOffsets[entry] and weighs its four pixels
    // by quadWeights[16·entry ...] laid out blue, green, red (four each) and four zeros.
    int quads = 0;
    std::vector<std::int32_t> quadOffsets;
    std::vector<std::int8_t> quadWeights;
    // Bytes read by the quads (or the pairs) of pixels 0..a, per output pixel (non-decreasing).
    std::vector<std::int32_t> quadEnd;
    // With divider.fits16 and at most two taps per pixel whose two neighbours' taps lie in
    // 16 bytes: pixels 2m and 2m + 1 as one pair reading 16 bytes from pairOffsets[e],
    // shuffled by pairShuffles[16·e ...] to each channel's two taps (blue, green, red of 2m,
    // then of 2m + 1) and weighed by pairWeights[16·e ...]. Entry e = 4g + {0, 2, 1, 3}[m - 4g]
    // puts the pairs of one register next to each other.
    bool pairs = false;
    std::vector<std::int32_t> pairOffsets;
    std::vector<std::int8_t> pairShuffles;
    std::vector<std::int8_t> pairWeights;
    void BuildPlanes();
};

struct TResampleKernels {
    // out (3 bytes per pixel, blue, green, red) := the sampled row of source, for
    // taps.first.size() pixels. readable: bytes that may be read from source on. ahead: the
    // row likely sampled next, fetched into the cache meanwhile (never read).
    void (*horizontal)(const std::uint8_t* source, std::int64_t readable, const std::uint8_t* ahead, const THorizontalTaps& taps,
                       std::uint8_t* out);
    // out[k] := (sum of rows[i][k]·weights[i] over i < count) div divisor, for k < bytes;
    // scratch holds bytes values.
    void (*vertical)(std::uint8_t* out, const std::uint8_t* const* rows, const std::int32_t* weights, int count,
                     const TDivider& divider, int bytes, std::int32_t* scratch);
    // Exact halving on both axes: out pixel a := ((p + q) div 2 + (r + s) div 2) div 2 per
    // channel, p and q pixels 2a and 2a + 1 of top, r and s those of bottom. readable as above.
    // nextTop and nextBottom are the rows of the next call (or top and bottom), fetched ahead.
    // stream: out is part of a picture too large for the caches, which the kernel may write
    // past them.
    void (*halve)(const std::uint8_t* top, std::int64_t topReadable, const std::uint8_t* bottom, std::int64_t bottomReadable,
                  const std::uint8_t* nextTop, const std::uint8_t* nextBottom, std::uint8_t* out, int pixels, bool stream);
};

const TResampleKernels& PlainResampleKernels();
#if VARNELO_X86_KERNELS
// Only for processors with AVX2.
const TResampleKernels& Avx2ResampleKernels();
#endif
// The kernels resampling uses now: the vector ones where UseVectorKernels allows them.
const TResampleKernels& ResampleKernels();

}  // namespace varnelo

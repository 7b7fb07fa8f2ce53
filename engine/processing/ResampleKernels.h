#pragma once
// The row kernels of resampling: plain C++ and, where the processor has it, AVX2, chosen
// at run time. Both give the same bytes. Internal to the engine.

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
    // Fails (returns false) when no multiplier below 2^32 is exact for the range.
    static bool For(std::uint32_t divisor, std::uint32_t maxNumerator, TDivider& result);
    std::uint32_t operator()(std::uint32_t n) const { return static_cast<std::uint32_t>((n * multiplier) >> shift); }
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
};

struct TResampleKernels {
    // out (3 bytes per pixel, blue, green, red) := the sampled row of source, for taps.first.size() pixels.
    void (*horizontal)(const std::uint8_t* source, const THorizontalTaps& taps, std::uint8_t* out);
    // acc[k] := row[k]·weight (start) or acc[k] += row[k]·weight, for k < bytes.
    void (*accumulate)(std::int32_t* acc, const std::uint8_t* row, std::int32_t weight, int bytes, bool start);
    // out[k] := acc[k] div divisor.
    void (*finish)(std::uint8_t* out, const std::int32_t* acc, const TDivider& divider, int bytes);
};

const TResampleKernels& PlainResampleKernels();
// The AVX2 kernels when the processor has AVX2, otherwise the plain ones.
const TResampleKernels& SimdResampleKernels();
// The kernels resampling uses; tests may point it elsewhere.
const TResampleKernels*& ActiveResampleKernels();

}  // namespace varnelo

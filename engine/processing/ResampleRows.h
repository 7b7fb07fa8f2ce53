/*
 * Computes resampled bytes in 32-bit unsigned sums of byte times weight, each divided by a
 * multiply and a shift. HorizontalPixels weighs neighbouring pixels of one row, VerticalImpl
 * weighs the same byte of several rows, and HalvePixels averages two by two pixels without
 * weights. VerticalImpl hands one to four rows to VerticalFixed and gathers other counts in the
 * caller's scratch. Nothing is kept between calls, so a caller may split a row into ranges of
 * output pixels.
 */
#pragma once
// The plain loops of resampling's row kernels, inlined into the plain build and into the
// tails of the vector build, so that both compute every byte alike. Internal to the engine.

#include <cstdint>

#include "engine/processing/ResampleKernels.h"

namespace varnelo {

// Output pixels from .. to - 1 of the sampled row, as THorizontalTaps describes.
[[gnu::always_inline]] inline void HorizontalPixels(const std::uint8_t* source, const THorizontalTaps& taps, std::uint8_t* out, int from,
                                                    int to) {
    const std::int32_t* first = taps.first.data();
    const std::int32_t* count = taps.count.data();
    const std::int32_t* offset = taps.offset.data();
    const std::int32_t* weights = taps.weights.data();
    const TDivider divider = taps.divider;
    // A pixel's weights are the count[a] entries from offset[a] on, and weight k belongs to source
    // pixel first[a] + k.
    for (int a = from; a < to; ++a) {
        const std::uint8_t* p = source + 3 * first[a];
        const std::int32_t* w = weights + offset[a];
        const int n = count[a];
        // The sums wrap at 2^32, so 255 times a pixel's weight sum has to stay below that.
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

// Count is a compile-time constant, so the inner loop over the rows can be unrolled. With bytes 10
// and 20, weights 1 and 3 and divisor 4, the sum is 70 and the result 17.
template <int Count>
[[gnu::always_inline]] inline void VerticalFixed(std::uint8_t* __restrict out, const std::uint8_t* const* rows, const std::int32_t* weights,
                                                 const TDivider& divider, int bytes) {
    const std::uint8_t* r[Count];
    std::uint32_t w[Count];
    for (int i = 0; i < Count; ++i) r[i] = rows[i], w[i] = static_cast<std::uint32_t>(weights[i]);
    // With fits32 the product acc * m stays within 32 bits; otherwise the 64-bit m widens it.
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

// out[k] := (sum of rows[i][k]·weights[i] over i < count) div divider, for k < bytes.
[[gnu::always_inline]] inline void VerticalImpl(std::uint8_t* __restrict out, const std::uint8_t* const* rows, const std::int32_t* weights,
                                                int count, const TDivider& divider, int bytes, std::int32_t* __restrict scratch) {
    // Zero or more than four rows fall through to the accumulators below.
    switch (count) {
        case 1: return VerticalFixed<1>(out, rows, weights, divider, bytes);
        case 2: return VerticalFixed<2>(out, rows, weights, divider, bytes);
        case 3: return VerticalFixed<3>(out, rows, weights, divider, bytes);
        case 4: return VerticalFixed<4>(out, rows, weights, divider, bytes);
    }
    // scratch needs room for at least bytes entries; its old contents are lost.
    std::uint32_t* acc = reinterpret_cast<std::uint32_t*>(scratch);
    for (int k = 0; k < bytes; ++k) acc[k] = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* __restrict row = rows[i];
        const std::uint32_t w = static_cast<std::uint32_t>(weights[i]);
        // Going row by row reads each source row in sequence, however many rows there are.
        for (int k = 0; k < bytes; ++k) acc[k] += row[k] * w;
    }
    const std::uint64_t m = divider.multiplier;
    const int s = divider.shift;
    for (int k = 0; k < bytes; ++k) out[k] = static_cast<std::uint8_t>((acc[k] * m) >> s);
}
// Output pixels from .. to - 1 of exact halving on both axes.
[[gnu::always_inline]] inline void HalvePixels(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out, int from, int to) {
    for (int k = 3 * from; k < 3 * to; ++k) {
        // For k = 4, channel 1 of output pixel 1, i is 4 + 3 = 7, channel 1 of source pixel 2.
        const int i = k + k / 3 * 3;  // byte of the same channel in pixel 2a
        // Each of the three means truncates. Top 1, 0 and bottom 1, 2 give 0 and 1, then 0,
        // whereas the whole sum 4 div 4 would give 1.
        out[k] = static_cast<std::uint8_t>(((top[i] + top[i + 3]) / 2 + (bottom[i] + bottom[i + 3]) / 2) / 2);
    }
}

}  // namespace varnelo

// The plain row kernels of resampling, the planning of the vector kernels' layouts, the exact
// divider, and the choice between the kernels.

#include <algorithm>

#include "engine/processing/ResampleKernels.h"
#include "engine/processing/ResampleRows.h"
#include "engine/processing/VectorKernels.h"

namespace varnelo {

namespace {

// The unnamed parameters exist only to match the halve pointer; the readable limits, the rows
// ahead and the stream flag go unused here.
void HalvePlain(const std::uint8_t* top, std::int64_t, const std::uint8_t* bottom, std::int64_t, const std::uint8_t*, const std::uint8_t*,
                std::uint8_t* out, int pixels, bool) {
    HalvePixels(top, bottom, out, 0, pixels);
}

// Runs HorizontalPixels over the whole row; the AVX2 kernels call the same function for the pixels
// left after their last group of eight.
void HorizontalPlain(const std::uint8_t* source, std::int64_t, const std::uint8_t*, const THorizontalTaps& taps, std::uint8_t* out) {
    HorizontalPixels(source, taps, out, 0, static_cast<int>(taps.first.size()));
}

void VerticalPlain(std::uint8_t* out, const std::uint8_t* const* rows, const std::int32_t* weights, int count, const TDivider& divider,
                   int bytes, std::int32_t* scratch) {
    VerticalImpl(out, rows, weights, count, divider, bytes, scratch);
}

}  // namespace

// Needs first, count, offset, weights, maxCount and divider filled in beforehand. Exactly one
// layout is chosen, pairs before quads before planes, and the AVX2 kernel tests pairs and quads in
// that order.
void THorizontalTaps::BuildPlanes() {
    const std::size_t pixels = first.size();
    end.resize(pixels);
    for (std::size_t a = 0; a < pixels; ++a) end[a] = 3 * (first[a] + count[a]);
    // With weights summing to at most 127 a pixel's sum is at most 255·127 = 32385, so the signed
    // 16-bit multiply-adds cannot saturate.
    bool narrow = divider.fits16;
    for (std::size_t a = 0; narrow && a < pixels; ++a) {
        std::int32_t sum = 0;
        for (int t = 0; t < count[a]; ++t) sum += weights[static_cast<std::size_t>(offset[a] + t)];
        narrow = sum <= 127;
    }
    quads = 0;
    pairs = false;
    if (narrow && maxCount <= 2) {
        pairs = true;
        for (std::size_t a = 0; pairs && a + 1 < pixels; a += 2)
            pairs = first[a + 1] >= first[a] && first[a + 1] + count[a + 1] - first[a] <= 5;  // both pixels' taps in bytes 0..14
    }
    if (pairs) {
        const std::size_t groups = pixels / 8, entries = 4 * groups;
        pairOffsets.assign(entries, 0);
        pairShuffles.assign(16 * entries, -1);
        pairWeights.assign(16 * entries, 0);
        quadEnd.assign(pixels, 0);
        constexpr std::size_t lane[4] = {0, 2, 1, 3};
        for (std::size_t m = 0; m < entries; ++m) {
            // Packing works within 128-bit lanes, so one register must hold pairs 0 and 2 and the
            // other 1 and 3; packed together they give pixels 0..3 and 4..7 in order.
            const std::size_t e = m / 4 * 4 + lane[m % 4];
            const std::size_t a = 2 * m;
            pairOffsets[e] = 3 * first[a];
            for (std::size_t h = 0; h < 2; ++h)
                for (int t = 0; t < count[a + h]; ++t)
                    for (int c = 0; c < 3; ++c) {
                        // Slots 12..15 of a lane keep shuffle -1 and weight 0 and so contribute
                        // nothing. With first 10 and 11 for the two pixels, tap 1 of the second,
                        // red, goes to slot 11 and takes byte 3·(11 + 1 - 10) + 2 = 8.
                        const std::size_t slot = 16 * e + 6 * h + static_cast<std::size_t>(2 * c + t);
                        pairShuffles[slot] = static_cast<std::int8_t>(3 * (first[a + h] + t - first[a]) + c);
                        pairWeights[slot] = static_cast<std::int8_t>(weights[static_cast<std::size_t>(offset[a + h] + t)]);
                    }
        }
        for (std::size_t a = 0; a < pixels; ++a) quadEnd[a] = 3 * first[a / 2 * 2] + 16;
        return;
    }
    if (narrow) {
        quads = (maxCount + 3) / 4;
        const std::size_t groups = pixels / 8, entries = groups * static_cast<std::size_t>(quads) * 8;
        quadOffsets.assign(entries, 0);
        quadWeights.assign(16 * entries, 0);
        quadEnd.assign(pixels, 0);
        std::int32_t reach = 0;
        for (std::size_t a = 0; a < pixels; ++a) {
            // Pixels k and k + 4 share a register, one per lane: pixel 13 has g = 1, k = 1, h = 1,
            // and with two quads its first entry is 19.
            const std::size_t g = a / 8, k = a % 4, h = a % 8 / 4;
            const int n = count[a];
            for (int q = 0; q < quads; ++q) {
                const bool used = 4 * q < n;
                // An unused quad points back at the pixel's first tap with zero weights, so its
                // load stays within bytes already counted in reach.
                const std::int32_t at = 3 * (first[a] + (used ? 4 * q : 0));
                if (used) reach = std::max(reach, at + 16);
                // Pixels after the last full group get a quadEnd but no entries; the plain loop
                // computes them.
                if (g >= groups) continue;
                const std::size_t entry = ((g * static_cast<std::size_t>(quads) + static_cast<std::size_t>(q)) * 4 + k) * 2 + h;
                quadOffsets[entry] = at;
                for (int t = 0; used && t < 4 && 4 * q + t < n; ++t)
                    for (int c = 0; c < 3; ++c)
                        quadWeights[16 * entry + static_cast<std::size_t>(4 * c + t)] =
                            static_cast<std::int8_t>(weights[static_cast<std::size_t>(offset[a] + 4 * q + t)]);
            }
            // The running maximum lets the kernel test only the last pixel of a group to know how
            // far the whole group reads.
            quadEnd[a] = reach;
        }
        return;
    }
    // Without planes the AVX2 kernel leaves the row to the plain loop, as it gathers for at most
    // eight taps.
    if (maxCount > 8) return;
    planeOffsets.assign(pixels * static_cast<std::size_t>(maxCount), 0);
    planeWeights.assign(pixels * static_cast<std::size_t>(maxCount), 0);
    for (std::size_t a = 0; a < pixels; ++a) {
        for (int t = 0; t < maxCount; ++t) {
            const std::size_t plane = static_cast<std::size_t>(t) * pixels + a;
            const bool tap = t < count[a];
            planeOffsets[plane] = 3 * (first[a] + (tap ? t : 0));
            planeWeights[plane] = tap ? weights[static_cast<std::size_t>(offset[a] + t)] : 0;
        }
    }
}

// A zero divisor leaves result untouched; any other failure leaves it reset, with only divisor
// set. For divisor 3 and maxNumerator 765 the smallest exact shift is 11 with multiplier 683, as
// 765·1 < 2048, while fits16 gets multiplier 21846 and shift 0.
bool TDivider::For(std::uint32_t divisor, std::uint32_t maxNumerator, TDivider& result) {
    if (divisor == 0) return false;
    result = {};
    result.divisor = divisor;
    bool found = false;
    for (int shift = 0; shift < 64; ++shift) {
        const std::uint64_t power = std::uint64_t{1} << shift;
        const std::uint64_t multiplier = power / divisor + (power % divisor != 0);
        // The multiplier never shrinks as the shift grows, so no later shift could fit 32 bits
        // either.
        if (multiplier >= (std::uint64_t{1} << 32)) break;
        const std::uint64_t excess = multiplier * divisor - power;
        if (static_cast<unsigned __int128>(maxNumerator) * excess >= power) continue;
        if (!found) {
            result.multiplier = multiplier;
            result.shift = shift;
            found = true;
        }
        if (static_cast<std::uint64_t>(maxNumerator) * multiplier < (std::uint64_t{1} << 32)) {
            result.fits32 = true;
            result.multiplier32 = static_cast<std::uint32_t>(multiplier);
            result.shift32 = shift;
        }
        break;
    }
    // Every sum of a span is at most 255·divisor < 2^15, and every weight fits a signed byte.
    for (int shift = 0; found && divisor >= 2 && divisor <= 127 && maxNumerator < 32768 && shift < 16; ++shift) {
        const std::uint64_t power = std::uint64_t{1} << (16 + shift);
        const std::uint64_t multiplier = power / divisor + (power % divisor != 0);
        // Divisor 1 would already need 65536 here, one more than 16 bits hold, hence the lower
        // bound of 2.
        if (multiplier >= (std::uint64_t{1} << 16)) break;
        if (std::uint64_t{maxNumerator} * (multiplier * divisor - power) >= power) continue;
        result.fits16 = true;
        result.multiplier16 = static_cast<std::uint16_t>(multiplier);
        result.shift16 = shift;
        break;
    }
    return found;
}

const TResampleKernels& PlainResampleKernels() {
    static const TResampleKernels kernels{HorizontalPlain, VerticalPlain, HalvePlain};
    return kernels;
}

const TResampleKernels& ResampleKernels() {
#if VARNELO_X86_KERNELS
    if (UseVectorKernels()) return Avx2ResampleKernels();
#endif
    return PlainResampleKernels();
}

}  // namespace varnelo

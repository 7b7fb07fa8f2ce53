// The row kernels, written once and compiled twice: for any x86-64 and for AVX2. The
// loops are shaped for the compiler's vectorizer; every operation is an exact integer
// one, so both builds give the same bytes.

#include "engine/processing/ResampleKernels.h"

namespace varnelo {

namespace {

[[gnu::always_inline]] inline void HorizontalImpl(const std::uint8_t* source, const THorizontalTaps& taps, std::uint8_t* out) {
    const int pixels = static_cast<int>(taps.first.size());
    const std::int32_t* first = taps.first.data();
    const std::int32_t* count = taps.count.data();
    const std::int32_t* offset = taps.offset.data();
    const std::int32_t* weights = taps.weights.data();
    const TDivider divider = taps.divider;
    for (int a = 0; a < pixels; ++a) {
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

[[gnu::always_inline]] inline void AccumulateImpl(std::int32_t* __restrict acc, const std::uint8_t* __restrict row, std::int32_t weight,
                                                  int bytes, bool start) {
    if (start)
        for (int k = 0; k < bytes; ++k) acc[k] = row[k] * weight;
    else
        for (int k = 0; k < bytes; ++k) acc[k] += row[k] * weight;
}

[[gnu::always_inline]] inline void FinishImpl(std::uint8_t* __restrict out, const std::int32_t* __restrict acc, const TDivider& divider,
                                              int bytes) {
    const std::uint64_t m = divider.multiplier;
    const int s = divider.shift;
    for (int k = 0; k < bytes; ++k) out[k] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(acc[k]) * m) >> s);
}

void HorizontalPlain(const std::uint8_t* s, const THorizontalTaps& t, std::uint8_t* o) { HorizontalImpl(s, t, o); }
void AccumulatePlain(std::int32_t* a, const std::uint8_t* r, std::int32_t w, int n, bool st) { AccumulateImpl(a, r, w, n, st); }
void FinishPlain(std::uint8_t* o, const std::int32_t* a, const TDivider& d, int n) { FinishImpl(o, a, d, n); }

[[gnu::target("avx2")]] void HorizontalAvx2(const std::uint8_t* s, const THorizontalTaps& t, std::uint8_t* o) { HorizontalImpl(s, t, o); }
[[gnu::target("avx2")]] void AccumulateAvx2(std::int32_t* a, const std::uint8_t* r, std::int32_t w, int n, bool st) {
    AccumulateImpl(a, r, w, n, st);
}
[[gnu::target("avx2")]] void FinishAvx2(std::uint8_t* o, const std::int32_t* a, const TDivider& d, int n) { FinishImpl(o, a, d, n); }

}  // namespace

bool TDivider::For(std::uint32_t divisor, std::uint32_t maxNumerator, TDivider& result) {
    if (divisor == 0) return false;
    for (int shift = 0; shift < 64; ++shift) {
        const std::uint64_t power = std::uint64_t{1} << shift;
        const std::uint64_t multiplier = power / divisor + (power % divisor != 0);
        if (multiplier >= (std::uint64_t{1} << 32)) return false;
        const std::uint64_t excess = multiplier * divisor - power;
        if (static_cast<unsigned __int128>(maxNumerator) * excess < power) {
            result = {divisor, multiplier, shift};
            return true;
        }
    }
    return false;
}

const TResampleKernels& PlainResampleKernels() {
    static const TResampleKernels kernels{HorizontalPlain, AccumulatePlain, FinishPlain};
    return kernels;
}

const TResampleKernels& SimdResampleKernels() {
    static const TResampleKernels avx2{HorizontalAvx2, AccumulateAvx2, FinishAvx2};
    return __builtin_cpu_supports("avx2") ? avx2 : PlainResampleKernels();
}

const TResampleKernels*& ActiveResampleKernels() {
    static const TResampleKernels* active = &SimdResampleKernels();
    return active;
}

}  // namespace varnelo

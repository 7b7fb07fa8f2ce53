/*
 * Combines a processor check made once with an atomic switch that, while on, overrules it.
 */
#include "engine/processing/VectorKernels.h"

#include <atomic>

namespace varnelo {

namespace {

// Relaxed loads and stores suffice, since the flag publishes no other data.
std::atomic<bool> plainForced{false};

bool ProcessorRunsVectorKernels() {
#if VARNELO_X86_KERNELS
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

}  // namespace

bool UseVectorKernels() { return !plainForced.load(std::memory_order_relaxed) && ProcessorRunsVectorKernels(); }

void ForcePlainKernels(bool on) { plainForced.store(on, std::memory_order_relaxed); }

}  // namespace varnelo

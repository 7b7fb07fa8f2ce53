/*
 * Serves a steady millisecond count or, once overridden, a fixed time held in two atomics.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>

namespace varnelo {

namespace {
std::atomic<bool> overridden{false};
std::atomic<std::int64_t> overrideTime{0};
}  // namespace

std::int64_t TickCount() {
    if (overridden.load(std::memory_order_acquire)) return overrideTime.load(std::memory_order_relaxed);
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetTickCountOverride(std::optional<std::int64_t> milliseconds) {
    overrideTime.store(milliseconds.value_or(0), std::memory_order_relaxed);
    // The flag goes last, with release order, so a reader that sees it set also reads the time
    // stored before.
    overridden.store(milliseconds.has_value(), std::memory_order_release);
}

}  // namespace varnelo

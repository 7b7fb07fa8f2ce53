#pragma once
// The one millisecond clock that throttles the workers' and the pipeline's progress.

#include <cstdint>
#include <optional>

namespace varnelo {

// Milliseconds of a steady clock, or the time a test has set. Any thread may read it.
std::int64_t TickCount();

// Tests set the clock to a fixed time (and move it on by setting it again); nullopt
// gives the steady clock back.
void SetTickCountOverride(std::optional<std::int64_t> milliseconds);

}  // namespace varnelo

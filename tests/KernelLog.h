#pragma once
// The kernel's log, /proc/kmsg: a regular file whose reading waits for the next message. A
// test that reads it skips where this user may not.

#include <fcntl.h>
#include <unistd.h>

#include "tests/WaitLimit.h"

namespace varnelo {

inline constexpr const char* KernelLog = "/proc/kmsg";

inline bool KernelLogReadable() {
    const int descriptor = ::open(KernelLog, O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
}

}  // namespace varnelo

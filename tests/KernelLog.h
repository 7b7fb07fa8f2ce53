#pragma once
// The kernel's log, /proc/kmsg: a regular file whose reading waits for the next message. A
// test that reads it skips where this user may not, and dies when the reading waits.

#include <fcntl.h>
#include <unistd.h>

namespace varnelo {

inline constexpr const char* KernelLog = "/proc/kmsg";

inline bool KernelLogReadable() {
    const int descriptor = ::open(KernelLog, O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
}

// Ends the test's process after the given seconds unless the guard is gone by then.
class TWaitLimit {
public:
    explicit TWaitLimit(unsigned seconds) { ::alarm(seconds); }
    ~TWaitLimit() { ::alarm(0); }
    TWaitLimit(const TWaitLimit&) = delete;
    TWaitLimit& operator=(const TWaitLimit&) = delete;
};

}  // namespace varnelo

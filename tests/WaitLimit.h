#pragma once
// For a test whose fault is a wait that never ends: the test's process ends after the given
// seconds unless the guard is gone by then, so that the wait shows as the test's failure.

#include <unistd.h>

namespace varnelo {

class TWaitLimit {
public:
    explicit TWaitLimit(unsigned seconds) { ::alarm(seconds); }
    ~TWaitLimit() { ::alarm(0); }
    TWaitLimit(const TWaitLimit&) = delete;
    TWaitLimit& operator=(const TWaitLimit&) = delete;
};

}  // namespace varnelo

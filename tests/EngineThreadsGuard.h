#pragma once
// For the tests of several threads: while it lives, small pictures are spread over the
// engine's threads as large ones are; afterwards the engine's defaults stand again.

#include "engine/core/WorkerPool.h"
#include "engine/image/RowWriter.h"

namespace varnelo {

struct TEngineThreadsGuard {
    TEngineThreadsGuard() { SetParallelWork(1); }
    ~TEngineThreadsGuard() {
        SetEngineThreads(0);
        SetParallelWork(0);
    }
    TEngineThreadsGuard(const TEngineThreadsGuard&) = delete;
    TEngineThreadsGuard& operator=(const TEngineThreadsGuard&) = delete;
};

}  // namespace varnelo

#pragma once
// For the tests of several threads: while the guard lives, small pictures are spread over
// the engine's threads as large ones are; afterwards the engine's defaults stand again.

#include "engine/core/ScopeExit.h"
#include "engine/core/WorkerPool.h"
#include "engine/image/RowWriter.h"

namespace varnelo {

inline auto EngineThreadsGuard() {
    SetParallelWork(1);
    return TScopeExit([] {
        SetEngineThreads(0);
        SetParallelWork(0);
    });
}

}  // namespace varnelo

// Run restricted to fewer cores than the machine has (tests/CMakeLists.txt runs it on one):
// the engine computes on as many threads as the process may use cores, not on the machine's.

#include <sched.h>

#include <cstdio>

#include "engine/core/WorkerPool.h"

int main() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 2;
    const int cores = CPU_COUNT(&allowed);
    const int threads = varnelo::EngineThreads();
    std::printf("cores allowed %d, engine threads %d\n", cores, threads);
    return threads == cores ? 0 : 1;
}

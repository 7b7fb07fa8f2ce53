#include "bench/Harness.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/WorkerPool.h"

namespace bench {

namespace {

std::vector<Case>& Cases() {
    static std::vector<Case> cases;
    return cases;
}

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool allCores = false;

// One core, the one the process is running on now, so both sides see the same cache.
void PinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpu = sched_getcpu();
    CPU_SET(cpu < 0 ? 0 : cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) std::perror("sched_setaffinity");
}

bool Selected(const Case& c, int argc, char** argv) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
        if (c.name.find(argv[i]) != std::string::npos || c.peer.find(argv[i]) != std::string::npos) return true;
    return false;
}

}  // namespace

void Register(Case c) { Cases().push_back(std::move(c)); }

int PeerThreads() { return allCores ? -1 : 1; }

int RunAll(int argc, char** argv) {
    const int pairs = std::getenv("BENCH_PAIRS") ? std::atoi(std::getenv("BENCH_PAIRS")) : 7;
    // All cores first: the thread pools of both sides start on their first use and take the
    // cores the process may use then. Pinning later binds only the calling thread.
    // BENCH_ALL_CORES_ONLY: the all-cores table alone, for a run restricted to some cores.
    const bool allCoresOnly = std::getenv("BENCH_ALL_CORES_ONLY") != nullptr;
    for (const bool all : {true, false}) {
        if (!all && allCoresOnly) break;
        allCores = all;
        if (!all) PinToOneCore();
        varnelo::SetEngineThreads(all ? 0 : 1);
        std::printf("\n%s\n", all ? "all cores (ours: every engine thread; peers: their default threads)" : "one core");
        std::printf("%-44s %-30s %10s %10s %7s\n", "case", "peer", "ours ms", "peer ms", "ratio");
        for (const Case& c : Cases()) {
            if (!Selected(c, argc, argv)) continue;
            if (c.prepare) c.prepare();
            c.ours();  // warm caches and first-use tables on both sides
            c.theirs();
            std::vector<double> ours, theirs;
            for (int i = 0; i < std::max(pairs, 1); ++i) {
                if (i % 2 == 0) {
                    ours.push_back(Seconds(c.ours));
                    theirs.push_back(Seconds(c.theirs));
                } else {
                    theirs.push_back(Seconds(c.theirs));
                    ours.push_back(Seconds(c.ours));
                }
            }
            const double o = Median(ours) * 1000, t = Median(theirs) * 1000;
            std::printf("%-44s %-30s %10.2f %10.2f %7.2f\n", c.name.c_str(), c.peer.c_str(), o, t, o / t);
            std::fflush(stdout);
        }
    }
    return 0;
}

}  // namespace bench

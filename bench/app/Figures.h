#pragma once
// The figures the application's benches print: median, lowest and highest of a series in ms.

#include <algorithm>
#include <cstdio>
#include <vector>

namespace varnelo::appbench {

struct Figures {
    double median, low, high;
};

inline Figures Summary(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

inline void Print(const char* name, Figures f) {
    std::printf("%-58s %9.1f ms  (%.1f .. %.1f)\n", name, f.median, f.low, f.high);
}

}  // namespace varnelo::appbench

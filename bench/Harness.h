#pragma once
// A tiny paired benchmark: each case times our function against a peer library's on the
// same input, alternating, on one core, and prints both medians and their ratio.

#include <functional>
#include <string>

namespace bench {

struct Case {
    std::string name;  // what is measured, e.g. "shrink 6000x4000 -> 320"
    std::string peer;  // the peer's name, e.g. "OpenCV INTER_AREA"
    std::function<void()> prepare;  // once before timing (may be empty); builds the inputs
    std::function<void()> ours;
    std::function<void()> theirs;
};

// Adds a case; call it from a static Registrar in any bench/*.cpp.
void Register(Case c);

struct Registrar {
    explicit Registrar(Case c) { Register(std::move(c)); }
};

// Pins the process to one core, runs every case whose name contains one of the
// arguments (all without arguments), prints "name  ours ms  peer ms  ratio".
int RunAll(int argc, char** argv);

}  // namespace bench

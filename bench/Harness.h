#pragma once
// A tiny paired benchmark: each case times our function against a peer library's on the
// same input, alternating, and prints both medians and their ratio: once on all cores (ours
// with every engine thread, the peers with their default threads), then once on one core.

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

// Runs every case whose name contains one of the arguments (all without arguments) and
// prints "name  ours ms  peer ms  ratio": first on all cores, then pinned to one core.
int RunAll(int argc, char** argv);

// The threads a peer library is to use in the table being run: 1 on one core, -1 (its
// default) on all cores. Cases set it in their prepare.
int PeerThreads();

}  // namespace bench

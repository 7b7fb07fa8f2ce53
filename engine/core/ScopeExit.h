#pragma once

#include <utility>

namespace varnelo {

// Runs its action once: when the scope ends, however it ends, or earlier through Run().
template <class Action>
class TScopeExit {
public:
    explicit TScopeExit(Action action) : action_(std::move(action)) {}
    ~TScopeExit() { Run(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

    // Runs the action now rather than at the scope's end; later calls do nothing.
    void Run() {
        if (!pending_) return;
        pending_ = false;
        action_();
    }

private:
    Action action_;
    bool pending_ = true;
};

}  // namespace varnelo

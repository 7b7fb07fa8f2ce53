#pragma once
// The error box, and the guard at the edge of every handler of ours that Qt calls: an error
// a handler raises is shown there and goes no further, since unwinding through Qt's event
// dispatch leaves Qt in an undefined state.

#include <exception>
#include <utility>

namespace varnelo {

// The error box: the application's title, the error's message and OK. An error shown while
// a box is open (raised by a handler that runs inside its modal loop) waits for that box and
// is shown after it.
void ShowException(std::exception_ptr error) noexcept;

// Runs handler; whatever it raises is shown in the error box.
template <class F>
void Guarded(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// The same for a handler that answers, such as an event handler: its answer, or fallback
// when it raised.
template <class F, class R>
R Guarded(F&& handler, R fallback) noexcept {
    try {
        return std::forward<F>(handler)();
    } catch (...) {
        ShowException(std::current_exception());
        return fallback;
    }
}

namespace detail {

template <class F, class Call>
struct TGuardedSlot;

template <class F, class R, class C, class... A>
struct TGuardedSlot<F, R (C::*)(A...) const> {
    F handler;
    void operator()(A... args) const {
        Guarded([&] { handler(std::forward<A>(args)...); });
    }
};

template <class F, class R, class C, class... A>
struct TGuardedSlot<F, R (C::*)(A...)> {
    mutable F handler;
    void operator()(A... args) const {
        Guarded([&] { handler(std::forward<A>(args)...); });
    }
};

}  // namespace detail

// A slot for connect() or a timer: the member function on object, or the lambda, run through
// Guarded. The slot takes the parameters of the function, so that Qt drops a signal's surplus.
template <class O, class C, class R, class... A>
auto Guard(O* object, R (C::*member)(A...)) {
    return [object, member](A... args) { Guarded([&] { (object->*member)(std::forward<A>(args)...); }); };
}
template <class F>
auto Guard(F handler) {
    return detail::TGuardedSlot<F, decltype(&F::operator())>{std::move(handler)};
}

}  // namespace varnelo

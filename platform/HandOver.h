#pragma once
// Data that one thread hands to another through Qt: a result in a posted event, a worker's
// writes before QThread::wait returns. Qt is not built with the thread sanitizer, so the order
// its locks give is invisible to it, and every such hand-over would show as a race. The sender
// calls HandOver with a token after its last write, the receiver TakeOver with the same token
// before its first read (the event's address, the thread object's). Outside the sanitizer
// both do nothing.

#include <QCoreApplication>
#include <QEvent>

#if defined(__SANITIZE_THREAD__)
#define VARNELO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VARNELO_THREAD_SANITIZER 1
#endif
#endif

#if defined(VARNELO_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace varnelo {

inline void HandOver([[maybe_unused]] const void* token) {
#if defined(VARNELO_THREAD_SANITIZER)
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void TakeOver([[maybe_unused]] const void* token) {
#if defined(VARNELO_THREAD_SANITIZER)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

// Posts an event to an object of another thread with what it carries; the receiver calls
// TakeOver(event) before it reads anything of the event, its type included.
inline void PostHandedOver(QObject* receiver, QEvent* event) {
    HandOver(event);
    QCoreApplication::postEvent(receiver, event);
}

}  // namespace varnelo

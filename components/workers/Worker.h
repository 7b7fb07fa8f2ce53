#pragma once
// The one shape of the components' workers (the viewer's display copy, the file dialogs'
// preview): a QThread that reads only what it was handed, the engine's settings among it as
// they stood when it was made; that is asked to stop through its interruption flag and is
// always joined within a bound; and that delivers through posted events which own what they
// carry and name the build they belong to, so that the owner drops what a build it has given
// up sends late.

#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/image/PixelGraphic.h"
#include "platform/HandOver.h"

namespace varnelo {

// A finished picture of one build. The event owns it until a receiver takes it, so a picture
// whose event is never handled is freed with the event.
class TPaintReadyEvent final : public QEvent {
public:
    static QEvent::Type EventType();
    TPaintReadyEvent(std::uint64_t build, std::unique_ptr<TPixelGraphic> picture)
        : QEvent(EventType()), Build(build), Picture(std::move(picture)) {}
    const std::uint64_t Build;
    std::unique_ptr<TPixelGraphic> Picture;
};

// The phase (from 1) and percent (0..100) of a running build; the dialogs' worker also names
// a sub-phase, always 0.
class TPaintProgressEvent final : public QEvent {
public:
    static QEvent::Type EventType();
    TPaintProgressEvent(std::uint64_t build, int phase, int percent, int subPhase = 0)
        : QEvent(EventType()), Build(build), Phase(phase), SubPhase(subPhase), Percent(percent) {}
    const std::uint64_t Build;
    const int Phase, SubPhase, Percent;
};

// The worker event of type T that event is, or nullptr. A receiver reads a worker's event
// only through this: it takes over what the worker wrote before it posted.
template <class T>
T* WorkerEventOf(QEvent* event) {
    TakeOver(event);  // first: even the type was written on the worker's thread
    return event->type() == T::EventType() ? static_cast<T*>(event) : nullptr;
}

// Where workers post. The owner closes it before it goes, so that a worker still ending
// then posts nowhere.
class TWorkerInbox {
public:
    explicit TWorkerInbox(QObject* receiver) : receiver_(receiver) {}
    // Posts the event to the receiver, handing over everything written before; once the
    // inbox is closed the event is freed instead.
    void Post(std::unique_ptr<QEvent> event);
    void Close();

private:
    std::mutex mutex_;
    QObject* receiver_;
};

// How long an owner waits for a worker it has asked to stop.
inline constexpr int WorkerStopMilliseconds = 2000;

class TWorkerThread : public QThread {
    // No Q_OBJECT: a worker declares no signals, and Qt would read a meta object generated
    // for it as the thread ends, after its last hand-over to the joiner.
public:
    TWorkerThread();
    // Asks the worker to stop; its progress reports answer with abort from then on.
    void RequestStop() { requestInterruption(); }
    bool StopRequested() const { return isInterruptionRequested(); }
    // Waits for the end within the bound; true when the worker has ended (or never started),
    // and then all it wrote is the caller's to read or free.
    bool Join(QDeadlineTimer deadline = QDeadlineTimer(WorkerStopMilliseconds));

protected:
    // The engine's settings as they stood when the worker was made, on its owner's thread.
    // The worker's work reads the engine inside a TEngineSettingsScope over them, so that
    // what the owner writes meanwhile (the options dialog's OK) reaches only later workers.
    const TEngineSettings& StartSettings() const { return startSettings_; }

private:
    const TEngineSettings startSettings_ = GlobalEngineSettings();
};

// An owner's workers: the current one, and those asked to stop that had not ended yet, each
// kept with what it reads of its owner's until it has ended.
class TWorkerCrew {
public:
    // stopMilliseconds: the bound of every wait for a worker asked to stop.
    explicit TWorkerCrew(QObject* owner, int stopMilliseconds = WorkerStopMilliseconds)
        : owner_(owner), stopMilliseconds_(stopMilliseconds), inbox_(std::make_shared<TWorkerInbox>(owner)) {}
    // Closes the inbox and stops every worker within the bound; one still held up after it
    // is let go, to end on its own and free itself then.
    ~TWorkerCrew();
    TWorkerCrew(const TWorkerCrew&) = delete;
    TWorkerCrew& operator=(const TWorkerCrew&) = delete;

    const std::shared_ptr<TWorkerInbox>& Inbox() const { return inbox_; }
    TWorkerThread* Current() const { return current_.worker.get(); }
    // Whether the current worker has ended, or there is none.
    bool CurrentEnded() const { return !current_.worker || current_.worker->isFinished(); }

    // worker becomes the current one, the previous one retired first; reads keeps alive
    // what the worker reads of its owner's. started: the thread is started.
    void Take(std::unique_ptr<TWorkerThread> worker, std::shared_ptr<const void> reads, bool started);
    // Asks the current worker to stop without waiting for it.
    void Retire();
    // Asks the current worker to stop and waits for its end within the bound; true when it
    // ended, false when it is kept on until it does.
    bool Stop();
    // Whether a worker that did not stop in time still reads what reads names.
    bool StillRead(const void* what) const;
    // Asks every worker to stop and waits for them within the bound; those still held up
    // are kept until they have ended.
    void StopAll();
    // Frees the workers asked to stop that have ended.
    void Sweep();

private:
    struct TCrewMember {
        std::unique_ptr<TWorkerThread> worker;
        std::shared_ptr<const void> reads;
    };
    QObject* owner_;
    int stopMilliseconds_;
    std::shared_ptr<TWorkerInbox> inbox_;
    TCrewMember current_;
    std::vector<TCrewMember> retired_;
};

}  // namespace varnelo

/*
 * The crew frees a worker only after a successful join, and parks one it has given up in retired_
 * until then. Take and Retire do not wait for a running worker; its finished signal brings in
 * Sweep to free it later. Stop and StopAll do wait, up to the bound. Results travel apart from
 * this, through the inbox, which the destructor closes before it stops the workers.
 */
#include "components/workers/Worker.h"

#include <algorithm>

#include "platform/ErrorBox.h"

namespace varnelo {

QEvent::Type TPaintReadyEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type TPaintProgressEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void TWorkerInbox::Post(std::unique_ptr<QEvent> event) {
    // The lock is held through the post, so once Close returns no worker can still be posting to
    // the receiver.
    std::lock_guard lock(mutex_);
    if (receiver_ != nullptr) PostHandedOver(receiver_, event.release());
}

void TWorkerInbox::Close() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
}

TWorkerThread::TWorkerThread() {
    // The joiner takes over what the thread wrote, up to Qt's own last look at the object
    // while it announces the end.
    connect(this, &QThread::finished, this, [this] { HandOver(this); }, Qt::DirectConnection);
}

bool TWorkerThread::Join(QDeadlineTimer deadline) {
    if (!wait(deadline)) return false;
    TakeOver(this);
    return true;
}

TWorkerCrew::~TWorkerCrew() {
    inbox_->Close();
    StopAll();
    for (TCrewMember& member : retired_) {
        // Held up by the system past the bound: the thread object cannot go while it runs.
        // It frees itself, and what it reads, once it has ended.
        TWorkerThread* worker = member.worker.release();
        QObject::disconnect(worker, nullptr, owner_, nullptr);
        QObject::connect(worker, &QThread::finished, worker, [worker, reads = std::move(member.reads)] { worker->deleteLater(); });
        // The thread may have ended before the connection was made, and then its signal went
        // unheard.
        if (worker->isFinished()) worker->deleteLater();
    }
}

void TWorkerCrew::Take(std::unique_ptr<TWorkerThread> worker, std::shared_ptr<const void> reads, bool started) {
    Retire();
    current_ = {std::move(worker), std::move(reads)};
    if (!current_.worker) return;
    QObject::connect(current_.worker.get(), &QThread::finished, owner_, Guard([this] { Sweep(); }));
    if (started) current_.worker->start();
}

void TWorkerCrew::Retire() {
    if (!current_.worker) return;
    current_.worker->RequestStop();
    retired_.push_back(std::move(current_));
    current_ = {};
    // A worker that ended while current was passed over by the sweep its signal caused, so it is
    // freed here.
    Sweep();
}

bool TWorkerCrew::Stop() {
    if (!current_.worker) return true;
    current_.worker->RequestStop();
    if (current_.worker->Join(QDeadlineTimer(stopMilliseconds_))) {
        current_ = {};
        return true;
    }
    Retire();
    return false;
}

void TWorkerCrew::StopAll() {
    Retire();
    for (TCrewMember& member : retired_) member.worker->RequestStop();
    // One deadline for all: with the default bound three stuck workers cost 2000 ms together, not
    // 6000.
    const QDeadlineTimer deadline(stopMilliseconds_);
    std::erase_if(retired_, [&](const TCrewMember& member) { return member.worker->Join(deadline); });
}

bool TWorkerCrew::StillRead(const void* what) const {
    return std::any_of(retired_.begin(), retired_.end(), [what](const TCrewMember& member) { return member.reads.get() == what; });
}

void TWorkerCrew::Sweep() {
    // isFinished comes first so that Join is not made to wait on a running thread.
    std::erase_if(retired_, [](const TCrewMember& member) { return member.worker->isFinished() && member.worker->Join(); });
}

}  // namespace varnelo

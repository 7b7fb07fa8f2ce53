#include "components/workers/Worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <memory>

namespace varnelo {
namespace {

// A worker that pays no heed to a stop request: it ends only when the gate opens, as a read
// the system holds up does.
struct TStubborn final : TWorkerThread {
    QSemaphore* gate = nullptr;
    void run() override { gate->acquire(); }
};

TEST(WorkerCrew, AWorkerThatWillNotStopIsWaitedForWithinTheBoundAndKeptWithWhatItReads) {
    for (const bool crewGoesFirst : {false, true}) {
        SCOPED_TRACE(crewGoesFirst);
        QSemaphore gate;
        QObject owner;
        auto reads = std::make_shared<int>(7);
        const std::weak_ptr<int> watch = reads;
        constexpr int bound = 200;
        auto crew = std::make_unique<TWorkerCrew>(&owner, bound);
        auto worker = std::make_unique<TStubborn>();
        worker->gate = &gate;
        crew->Take(std::move(worker), reads, /*started*/ true);
        const int* what = reads.get();
        reads.reset();

        QElapsedTimer timer;
        timer.start();
        // It returns while the worker still waits at its gate: the wait had a bound.
        EXPECT_FALSE(crew->Stop());
        EXPECT_GE(timer.elapsed(), bound - 20);
        EXPECT_EQ(crew->Current(), nullptr);
        EXPECT_TRUE(crew->StillRead(what));
        EXPECT_FALSE(watch.expired());
        if (crewGoesFirst) {
            // Its owner goes while the worker still waits, and lets the worker go.
            crew.reset();
            EXPECT_FALSE(watch.expired());
        }
        gate.release();
        // Once it has ended, the worker and what it read are freed (deferred deletions too).
        timer.restart();
        while (!watch.expired() && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(watch.expired());
        if (crew) {
            EXPECT_FALSE(crew->StillRead(what));
        }
    }
}

TEST(WorkerCrew, AStoppedWorkerIsJoinedAndAnEndedOneFreedAtOnce) {
    QObject owner;
    TWorkerCrew crew(&owner);
    auto reads = std::make_shared<int>(1);
    const std::weak_ptr<int> watch = reads;
    QSemaphore gate(1);
    auto worker = std::make_unique<TStubborn>();
    worker->gate = &gate;
    crew.Take(std::move(worker), std::move(reads), true);
    EXPECT_NE(crew.Current(), nullptr);
    EXPECT_TRUE(crew.Stop());
    EXPECT_EQ(crew.Current(), nullptr);
    EXPECT_TRUE(watch.expired());
    // A worker that was never started counts as ended.
    crew.Take(std::make_unique<TStubborn>(), nullptr, /*started*/ false);
    EXPECT_TRUE(crew.Stop());
}

TEST(WorkerInbox, PostsUntilClosedAndFreesWhatComesLater) {
    struct TReceiver : QObject {
        int received = 0;
        bool event(QEvent* event) override {
            if (WorkerEventOf<TPaintReadyEvent>(event) == nullptr) return QObject::event(event);
            ++received;
            return true;
        }
    } receiver;
    TWorkerInbox inbox(&receiver);
    inbox.Post(std::make_unique<TPaintReadyEvent>(1, std::make_unique<TPixelGraphic>()));
    inbox.Close();
    // Run under the address sanitizer, a picture kept by an event posted nowhere shows as a leak.
    inbox.Post(std::make_unique<TPaintReadyEvent>(2, std::make_unique<TPixelGraphic>()));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.received, 1);
}

}  // namespace
}  // namespace varnelo

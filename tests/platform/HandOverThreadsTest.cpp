#include "platform/HandOver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <memory>
#include <numeric>
#include <vector>

namespace varnelo {
namespace {

// A worker's result, owned by the event that carries it.
struct TResultEvent : QEvent {
    explicit TResultEvent(std::vector<int> values) : QEvent(QEvent::User), values(std::move(values)) {}
    std::vector<int> values;
};

struct TReceiver : QObject {
    std::vector<long> sums;
    bool event(QEvent* e) override {
        TakeOver(e);
        if (e->type() != QEvent::User) return QObject::event(e);
        const auto& values = static_cast<TResultEvent*>(e)->values;
        sums.push_back(std::accumulate(values.begin(), values.end(), 0L));
        return true;
    }
};

// Posts one result, and keeps another for whoever waits for its end.
struct TWorker : QThread {
    TReceiver* receiver = nullptr;
    int seed = 0;
    std::vector<int> kept;
    void run() override {
        auto event = std::make_unique<TResultEvent>(std::vector<int>(1000, seed));
        kept.assign(100, seed);
        PostHandedOver(receiver, event.release());
        HandOver(this);
    }
};

// Run under the thread sanitizer, every read here of what a worker wrote shows as a race
// unless the hand-over is announced.
TEST(HandOver, PostedResultsAndJoinedWorkersAreSeenInOrder) {
    TReceiver receiver;
    for (int round = 1; round <= 4; ++round) {
        TWorker worker;
        worker.receiver = &receiver;
        worker.seed = round;
        worker.start();
        ASSERT_TRUE(worker.wait(10000));
        TakeOver(&worker);
        EXPECT_EQ(worker.kept, std::vector<int>(100, round));
        QCoreApplication::sendPostedEvents(&receiver, QEvent::User);
    }
    EXPECT_EQ(receiver.sums, (std::vector<long>{1000, 2000, 3000, 4000}));
}

}  // namespace
}  // namespace varnelo

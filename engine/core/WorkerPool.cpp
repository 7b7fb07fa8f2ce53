#include "engine/core/WorkerPool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>

namespace varnelo {

namespace {

std::atomic<int> threadSetting{0};

// The machine's cores, or fewer where the process may run on fewer (a CPU set, taskset): more
// threads than cores would only take turns. Taken once, at the first call.
int Cores() {
    static const int cores = [] {
        int count = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) count = std::min(count, std::max(1, CPU_COUNT(&allowed)));
        return count;
    }();
    return cores;
}

}  // namespace

void SetEngineThreads(int count) { threadSetting.store(std::max(0, count), std::memory_order_relaxed); }

int EngineThreads() {
    const int count = threadSetting.load(std::memory_order_relaxed);
    return count > 0 ? count : Cores();
}

// Made before the program's globals and destroyed after them, as the engine's other globals are.
[[gnu::init_priority(200)]] TWorkerPool TWorkerPool::instance_;

TWorkerPool& TWorkerPool::Instance() {
    std::call_once(instance_.started_, [] { instance_.Start(); });
    return instance_;
}

void TWorkerPool::Start() {
    const int workers = std::max(Cores(), EngineThreads()) - 1;
    for (int i = 1; i <= workers; ++i) threads_.emplace_back([this, i] { Work(i); });
}

TWorkerPool::~TWorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void TWorkerPool::Add(TPoolJob& job) {
    job.settings_ = EngineSettings();
    jobs_.push_back(&job);
    // One call wakes every thread where the job may have them all.
    if (job.maxHelpers >= Workers())
        work_.notify_all();
    else
        for (int i = 0; i < job.maxHelpers; ++i) work_.notify_one();
}

void TWorkerPool::Remove(TPoolJob& job, std::unique_lock<std::mutex>& lock) {
    jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), &job), jobs_.end());
    idle_.wait(lock, [&] { return job.helpers == 0; });
}

bool TWorkerPool::Pick(TPoolJob*& job, int& part) {
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        TPoolJob* candidate = jobs_[(turn_ + i) % jobs_.size()];
        if (candidate->helpers >= candidate->maxHelpers) continue;
        part = candidate->ClaimPart();
        if (part < 0) continue;
        job = candidate;
        turn_ = (turn_ + i + 1) % jobs_.size();
        return true;
    }
    return false;
}

void TWorkerPool::Work(int thread) {
    std::unique_lock lock(mutex_);
    for (;;) {
        TPoolJob* job = nullptr;
        int part = -1;
        work_.wait(lock, [&] { return stopping_ || Pick(job, part); });
        if (stopping_) return;
        ++job->helpers;
        lock.unlock();
        {
            const TEngineSettingsScope settings(job->settings_);
            job->RunPart(part, thread);
        }
        lock.lock();
        if (--job->helpers == 0) idle_.notify_all();
    }
}

}  // namespace varnelo

#pragma once
// The engine's threads: one fewer than the cores the process may run on (the calling thread
// is the last),
// started on first use and shared by every call. The pool itself lives as long as the engine,
// so that the program's globals may still compute on it while they are destroyed. A call posts its work as a job; the pool's
// threads take parts of it while the caller takes parts too and consumes the results, so a
// call never depends on a free worker. The pool's lock guards only the bookkeeping of the jobs.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Settings.h"

namespace varnelo {

// The threads one call of the engine computes on, the caller's included: count, or the
// cores the process may run on for 0 (the default). 1 keeps every call on the calling thread.
void SetEngineThreads(int count);
int EngineThreads();

class TWorkerPool;

// Work split into parts that any thread may run.
class TPoolJob {
public:
    virtual ~TPoolJob() = default;

protected:
    friend class TWorkerPool;
    // With the pool's lock held: the next part to run now, or -1 while none is ready.
    virtual int ClaimPart() = 0;
    // Without the lock: runs a claimed part on pool thread `thread` (1 .. workers; 0 is the
    // caller's own). Must not throw.
    virtual void RunPart(int part, int thread) noexcept = 0;

    int helpers = 0;     // pool threads inside RunPart now
    int maxHelpers = 0;  // how many may be, set before the job is added

private:
    // The settings of the thread that added the job, which its parts read on every thread.
    TEngineSettings settings_;
};

class TWorkerPool {
public:
    static TWorkerPool& Instance();
    ~TWorkerPool();

    int Workers() const { return static_cast<int>(threads_.size()); }
    std::mutex& Mutex() { return mutex_; }

    // The following with the lock held. Add lets the pool's threads take parts of the job;
    // Remove stops them from starting more and waits for those running; Wake tells one of them
    // that a part of the job became ready (a thread that finishes a part takes the next ready
    // one without being told). The parts read the engine settings that the thread adding the
    // job reads.
    void Add(TPoolJob& job);
    void Remove(TPoolJob& job, std::unique_lock<std::mutex>& lock);
    void Wake(const TPoolJob& job) {
        if (job.helpers < job.maxHelpers) work_.notify_one();
    }

private:
    TWorkerPool() = default;
    void Start();
    void Work(int thread);
    // A job with a ready part, taken in turn so that concurrent calls share the threads.
    bool Pick(TPoolJob*& job, int& part);

    std::mutex mutex_;
    std::condition_variable work_, idle_;
    std::vector<TPoolJob*> jobs_;
    std::size_t turn_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    std::once_flag started_;
    static TWorkerPool instance_;
};

}  // namespace varnelo

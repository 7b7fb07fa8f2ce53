#include "engine/image/RowWriter.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/core/ScopeExit.h"
#include "engine/core/WorkerPool.h"

namespace varnelo {

namespace {

constexpr long long DefaultParallelWork = 1 << 20;
std::atomic<long long> parallelWork{DefaultParallelWork};

int ColumnsOf(const TRowArea& area) { return area.lastColumn >= area.firstColumn ? area.lastColumn - area.firstColumn + 1 : 0; }

// The one loop. produce(y, row) makes row y: at 24 bits it stores the row into row, the
// target's own memory, otherwise it may give its pixels elsewhere. It returns the pixels, or
// nothing to leave the row unwritten and unreported. rowsDone runs after the last row, before
// the closing events.
template <class Produce, class RowsDone>
void StoreRows(TPixelGraphic& target, const TRowArea& area, Produce&& produce, RowsDone&& rowsDone, const std::function<void()>& finish) {
    const bool trueColor = target.GetDepthClass() == DepthClass::Bits24;
    const bool dithering = target.GetDither() && !trueColor;
    const TScopeExit freeDitherBuffers([&target] { target.FreeDitherBuffers(); });
    if (dithering)
        target.PrepareDither();
    else
        target.FreeDitherBuffers();

    const int columns = ColumnsOf(area);
    std::vector<Bgr> buffer(trueColor ? 0 : static_cast<std::size_t>(columns));

    if (area.progressEvents) target.ProgressStart(&target);
    for (int y = area.firstRow; y <= area.lastRow; ++y) {
        if (dithering && area.ditherSkippedRows) target.NextDitherRow();
        std::span<Bgr> row;
        if (trueColor && columns > 0)
            row = {reinterpret_cast<Bgr*>(target.ScanLine(y).data()) + area.firstColumn, static_cast<std::size_t>(columns)};
        else
            row = buffer;
        const std::optional<std::span<Bgr>> produced = produce(y, row);
        if (!produced) continue;
        const std::span<Bgr> made = *produced;
        if (dithering && !area.ditherSkippedRows) target.NextDitherRow();
        if (dithering)
            target.DitherRow(y, made, area.firstColumn);
        else if (!trueColor)
            target.MapRow(y, made, area.firstColumn);
        if (area.rowEvents && target.Progress(&target, y - area.firstRow, area.lastRow - area.firstRow)) break;
    }
    rowsDone();
    if (area.progressEvents) target.ProgressEnd(&target);
    if (finish) finish();
    target.FreeDitherBuffers();
    target.DoChange();
}

// The rows of one run in chunks of consecutive rows, computed by the pool's threads and the
// caller. Chunks are claimed in order; the caller claims the next one itself when no thread
// has, so it never waits for a free thread, and waits only for a chunk another thread
// computes. Rows go into a ring of chunk buffers that reaches a window ahead of the chunk the
// caller stores, or, at 24 bits, straight into the target: there the rows of the window are
// kept aside before they are written, and those beyond the last row the caller kept are put
// back when it stops early (after an abort or a failure), unless nothing could stop it.
class TRowJob final : public TPoolJob {
public:
    TRowJob(const TRowArea& area, const TRowFillMaker& makeFill, int threads, int leastChunkRows, TWorkerPool& pool)
        : pool_(pool), area_(area), makeFill_(makeFill), columns_(static_cast<std::size_t>(ColumnsOf(area))),
          rows_(area.lastRow - area.firstRow + 1), threads_(threads), leastChunkRows_(leastChunkRows),
          fills_(static_cast<std::size_t>(pool.Workers() + 1)) {
        made_.resize(static_cast<std::size_t>(rows_));
        maxHelpers = threads - 1;
    }

    ~TRowJob() override { Finish(); }

    // Before the first row: row i of the area is to be written in the target at first plus
    // i rows of stride bytes; keep: the caller may stop before the last row.
    void WriteInPlace(Bgr* first, std::ptrdiff_t stride, bool keep) {
        inPlaceFirst_ = reinterpret_cast<std::uint8_t*>(first);
        inPlaceStride_ = stride;
        keep_ = keep;
    }

    // Row y: its pixels, or nullptr when the fill declined it; rethrows the fill's error.
    // Rows are asked for in order; the first asked lets the pool's threads begin.
    Bgr* Row(int y) {
        const int index = y - area_.firstRow;
        const int chunk = index / chunkRows_;
        if (chunk != current_) Reach(chunk);
        const Chunk& c = state_[static_cast<std::size_t>(chunk)];
        if (c.error && index >= c.failedRow) std::rethrow_exception(c.error);
        kept_ = index;
        return made_[static_cast<std::size_t>(index)] ? Destination(index) : nullptr;
    }

    // No part starts any more, none is running, and the target holds only the rows kept.
    void Finish() {
        std::unique_lock lock(pool_.Mutex());
        stopped_ = true;
        pool_.Remove(*this, lock);
        if (asideFlags_.empty()) return;
        for (int index = kept_ + 1; index < rows_; ++index) {
            char& aside = asideFlags_[static_cast<std::size_t>(index)];
            if (aside) std::memcpy(InPlace(index), Slot(index), columns_ * sizeof(Bgr));
            aside = false;
        }
    }

protected:
    int ClaimPart() override { return Claimable() ? next_++ : -1; }

    void RunPart(int part, int thread) noexcept override {
        Compute(part, thread);
        const std::lock_guard lock(pool_.Mutex());
        state_[static_cast<std::size_t>(part)].done = true;
        if (part == waitingFor_) done_.notify_one();
    }

private:
    struct Chunk {
        bool done = false;
        std::exception_ptr error;
        int failedRow = 0;  // with error: the row index the fill failed in
    };

    // Chunks of consecutive rows, so that a fill reuses what it computed for the row before.
    // In place, sixteen per thread where the rows allow it, so that a thread held up by other
    // programs holds up little; otherwise of about 256 kB (at least four per thread), and a
    // window of two per thread ahead of the caller; never fewer rows than leastChunkRows_.
    void Lay() {
        if (Windowed()) {
            const int rowBytes = std::max<int>(1, static_cast<int>(sizeof(Bgr) * columns_));
            chunkRows_ = std::clamp((1 << 18) / rowBytes, 1, std::max(1, rows_ / (4 * threads_)));
        } else {
            chunkRows_ = std::max(1, (rows_ + 16 * threads_ - 1) / (16 * threads_));
        }
        chunkRows_ = std::min(std::max(chunkRows_, leastChunkRows_), rows_);
        chunks_ = (rows_ + chunkRows_ - 1) / chunkRows_;
        slots_ = std::min(chunks_, 2 * threads_);
        state_.resize(static_cast<std::size_t>(chunks_));
        asideFlags_.assign(keep_ ? static_cast<std::size_t>(rows_) : 0, false);
        if (Windowed())
            buffers_ = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(slots_) * static_cast<std::size_t>(chunkRows_) *
                                                                      columns_ * sizeof(Bgr));
    }

    // Rows are computed ahead only as far as the buffers reach: into them, or set aside there.
    bool Windowed() const { return inPlaceFirst_ == nullptr || keep_; }

    // With the pool's lock held: a chunk may be claimed now.
    bool Claimable() const { return !stopped_ && next_ < chunks_ && !(Windowed() && next_ >= consumed_ + slots_); }

    // The buffer row of row index: its pixels, or the target's row as it was.
    Bgr* Slot(int index) {
        const std::size_t slotRow = static_cast<std::size_t>(index / chunkRows_ % slots_) * static_cast<std::size_t>(chunkRows_) +
                                    static_cast<std::size_t>(index % chunkRows_);
        return reinterpret_cast<Bgr*>(buffers_.get()) + slotRow * columns_;
    }

    // The target's row of row index, when written in place.
    Bgr* InPlace(int index) const { return reinterpret_cast<Bgr*>(inPlaceFirst_ + index * inPlaceStride_); }

    Bgr* Destination(int index) { return inPlaceFirst_ == nullptr ? Slot(index) : InPlace(index); }

    // Releases the chunk before, then computes the chunk here or waits for it.
    void Reach(int chunk) {
        std::unique_lock lock(pool_.Mutex());
        if (current_ < 0) {
            Lay();
            pool_.Add(*this);
        }
        consumed_ = chunk;
        // Once every chunk is claimed, waking a thread would only cost the caller a system call.
        if (Claimable()) pool_.Wake(*this);
        current_ = chunk;
        if (next_ == chunk) {
            ++next_;
            lock.unlock();
            Compute(chunk, 0);
            lock.lock();
            state_[static_cast<std::size_t>(chunk)].done = true;
            return;
        }
        // While another thread computes the chunk, the caller computes those after it.
        while (!state_[static_cast<std::size_t>(chunk)].done) {
            const int ahead = ClaimPart();
            if (ahead >= 0) {
                lock.unlock();
                Compute(ahead, 0);
                lock.lock();
                state_[static_cast<std::size_t>(ahead)].done = true;
                continue;
            }
            waitingFor_ = chunk;
            done_.wait(lock, [&] { return state_[static_cast<std::size_t>(chunk)].done; });
            waitingFor_ = -1;
        }
    }

    void Compute(int chunk, int thread) noexcept {
        Chunk& c = state_[static_cast<std::size_t>(chunk)];
        const int first = chunk * chunkRows_;
        const int end = std::min(first + chunkRows_, rows_);
        int index = first;
        try {
            TRowFill& fill = fills_[static_cast<std::size_t>(thread)];
            if (!fill) fill = makeFill_();
            for (; index < end; ++index) {
                if (keep_) {
                    std::memcpy(Slot(index), InPlace(index), columns_ * sizeof(Bgr));
                    asideFlags_[static_cast<std::size_t>(index)] = true;
                }
                char& made = made_[static_cast<std::size_t>(index)];
                made = false;
                made = fill(area_.firstRow + index, {Destination(index), columns_});
            }
        } catch (...) {
            c.error = std::current_exception();
            c.failedRow = index;
        }
    }

    TWorkerPool& pool_;
    const TRowArea area_;
    const TRowFillMaker& makeFill_;
    const std::size_t columns_;
    const int rows_;
    const int threads_;
    const int leastChunkRows_;
    std::vector<TRowFill> fills_;  // one per thread, made on it
    int chunkRows_ = 1, chunks_ = 0, slots_ = 1;
    std::uint8_t* inPlaceFirst_ = nullptr;  // in place: the first row's first pixel
    std::ptrdiff_t inPlaceStride_ = 0;
    bool keep_ = false;
    std::unique_ptr<std::uint8_t[]> buffers_;  // slots_ chunks of rows, when windowed
    std::vector<char> asideFlags_;              // with keep_, per row: its old pixels are in its slot
    int kept_ = -1;                             // the caller's last row
    std::vector<char> made_;  // per row: the fill wrote it
    // Guarded by the pool's lock: done, error, next_, consumed_, stopped_, waitingFor_.
    std::vector<Chunk> state_;
    int next_ = 0;      // the next chunk to claim
    int consumed_ = 0;  // chunks before this one are stored and their slots free
    bool stopped_ = false;
    int waitingFor_ = -1;  // the chunk the caller waits for
    int current_ = -1;     // the caller's
    std::condition_variable done_;
};

}  // namespace

void WriteRows(TPixelGraphic& target, const TRowArea& area, const TRowFill& fill, const std::function<void()>& finish) {
    StoreRows(
        target, area, [&](int y, std::span<Bgr> row) { return fill(y, row) ? std::optional(row) : std::nullopt; }, [] {}, finish);
}

void WriteRowsInParallel(TPixelGraphic& target, const TRowArea& area, const TRowFillMaker& makeFill, bool fillsMayFail,
                         const std::function<void()>& finish) {
    const long long rows = std::max(area.lastRow - area.firstRow + 1, 0);
    const long long work = area.work > 0 ? area.work : rows * ColumnsOf(area);
    const long long least = ParallelWork();
    // Rows of at least a sixteenth of the least work make a chunk, and every thread one at least.
    const long long rowWork = std::max(1LL, work / std::max(rows, 1LL));
    const long long leastChunkRows = std::clamp((least / 16 + rowWork - 1) / rowWork, 1LL, std::max(rows, 1LL));
    const int threads = static_cast<int>(std::min<long long>(EngineThreads(), (rows + leastChunkRows - 1) / leastChunkRows));
    if (threads <= 1 || ColumnsOf(area) == 0 || work < least) return WriteRows(target, area, makeFill(), finish);
    TWorkerPool& pool = TWorkerPool::Instance();
    TRowJob job(area, makeFill, std::min(threads, pool.Workers() + 1), static_cast<int>(leastChunkRows), pool);
    const bool trueColor = target.GetDepthClass() == DepthClass::Bits24;
    bool first = true;
    StoreRows(
        target, area,
        [&](int y, std::span<Bgr> row) -> std::optional<std::span<Bgr>> {
            if (first && trueColor) {
                // Without a progress handler nothing aborts the run, and with fills that cannot
                // fail every row is kept.
                // The picture's rows lie a fixed stride apart.
                std::uint8_t* const first = target.ScanLine(area.firstRow).data();
                const std::ptrdiff_t stride = area.lastRow > area.firstRow ? target.ScanLine(area.firstRow + 1).data() - first : 0;
                job.WriteInPlace(reinterpret_cast<Bgr*>(first) + area.firstColumn, stride, target.OnProgress || fillsMayFail);
            }
            first = false;
            Bgr* pixels = job.Row(y);
            if (pixels == nullptr) return std::nullopt;
            if (!trueColor || pixels == row.data()) return std::span<Bgr>{pixels, row.size()};
            std::memcpy(row.data(), pixels, row.size() * sizeof(Bgr));
            return row;
        },
        // The closing events see no thread at work.
        [&] { job.Finish(); },
        finish);
}

void SetParallelWork(long long pixels) { parallelWork.store(pixels > 0 ? pixels : DefaultParallelWork, std::memory_order_relaxed); }

long long ParallelWork() { return parallelWork.load(std::memory_order_relaxed); }

}  // namespace varnelo

#include "engine/processing/Quantize.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "engine/color/StandardPalettes.h"
#include "engine/core/WorkerPool.h"
#include "engine/image/RowWriter.h"

namespace varnelo {

namespace {

constexpr int MaxColors = 256;

constexpr std::size_t Cells = 32 * 64 * 32;

// Cell (r, g, b) of a colour is (R shr 3, G shr 2, B shr 3).
constexpr int CellIndex(int r, int g, int b) { return r << 11 | g << 5 | b; }

// Per cell the pixels counted, exactly up to 65536 and at least 65536 beyond; every count
// the median cut reads stops at 65535, so the counts of several bands add up to what one
// band of all the rows gives.
using TCellTotals = std::vector<std::uint32_t>;

// Counts the pixels of rows into their cells. Neighbouring pixels mostly fall into one
// cell, and counting them one after the other into one table makes every count wait for
// the one before. Column x therefore counts into byte table x mod 4, and a byte that wraps
// carries 256 into a shared count that stops at 65536.
class CellCounter {
public:
    CellCounter() : low_(Lanes * Cells, 0), high_(Cells, 0) {}

    // One stored 24-bit row: blue, green, red per pixel. The last pixel reads its own three
    // bytes, every other one four at once.
    void CountRow(const std::uint8_t* p, int width) {
        int x = 0;
        for (; x + Lanes < width; x += Lanes, p += 3 * Lanes)
            for (int lane = 0; lane < Lanes; ++lane) Count(lane, CellOfWord(p + 3 * lane));
        for (; x < width; ++x, p += 3) Count(0, CellOf(p));
    }

    void AddTo(TCellTotals& totals) const {
        for (std::size_t c = 0; c < Cells; ++c) {
            std::uint32_t n = high_[c];
            for (int lane = 0; lane < Lanes; ++lane) n += low_[lane * Cells + c];
            totals[c] += n;
        }
    }

private:
    static constexpr int Lanes = 4;

    static int CellOf(const std::uint8_t* p) { return CellIndex(p[2] >> 3, p[1] >> 2, p[0] >> 3); }
    // The same from the pixel's bytes and the next one's first, read as one word.
    static int CellOfWord(const std::uint8_t* p) {
        const std::uint32_t w = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        return static_cast<int>((w >> 8 & 0xF800) | (w >> 5 & 0x7E0) | (w >> 3 & 0x1F));
    }
    void Count(int lane, int c) {
        std::uint8_t& low = low_[static_cast<std::size_t>(lane) * Cells + static_cast<std::size_t>(c)];
        if (++low == 0) [[unlikely]]
            high_[c] = std::min<std::uint32_t>(high_[c] + 256, 0x10000);
    }

    std::vector<std::uint8_t> low_;
    std::vector<std::uint32_t> high_;
};

// Pixels per cell, saturating at 65535.
class Histogram {
public:
    explicit Histogram(const TCellTotals& totals) : counts_(Cells) {
        for (std::size_t c = 0; c < Cells; ++c) counts_[c] = static_cast<std::uint16_t>(std::min<std::uint32_t>(totals[c], 0xFFFF));
    }

    std::uint16_t operator()(int r, int g, int b) const { return counts_[CellIndex(r, g, b)]; }

private:
    std::vector<std::uint16_t> counts_;
};

// The totals of rows [first, end) of a 24-bit picture.
TCellTotals CountRows(const TPixelGraphic& source, int first, int end) {
    CellCounter counter;
    for (int y = first; y < end; ++y) counter.CountRow(source.ScanLine(y).data(), source.GetWidth());
    TCellTotals totals(Cells, 0);
    counter.AddTo(totals);
    return totals;
}

// The counting on the engine's threads: the rows in bands, each counted by any thread into
// totals of its own. The caller reports each row once its band is counted, in order; after
// an abort the band of that row is counted again up to it, and the later bands are dropped.
class TCountJob final : public TPoolJob {
public:
    TCountJob(const TPixelGraphic& source, int bands, TWorkerPool& pool)
        : source_(source), pool_(pool), bands_(bands), totals_(static_cast<std::size_t>(bands)), done_(static_cast<std::size_t>(bands), false) {
        maxHelpers = std::min(bands - 1, pool.Workers());
        const std::lock_guard lock(pool_.Mutex());
        pool_.Add(*this);
    }

    ~TCountJob() override {
        std::unique_lock lock(pool_.Mutex());
        stopped_ = true;
        pool_.Remove(*this, lock);
    }

    int First(int band) const { return static_cast<int>(static_cast<long long>(source_.GetHeight()) * band / bands_); }

    // The totals of band, once counted here or by another thread.
    TCellTotals& Band(int band) {
        std::unique_lock lock(pool_.Mutex());
        while (!done_[static_cast<std::size_t>(band)]) {
            const int next = ClaimPart();
            if (next < 0) {
                waitingFor_ = band;
                counted_.wait(lock, [&] { return done_[static_cast<std::size_t>(band)]; });
                waitingFor_ = -1;
                break;
            }
            lock.unlock();
            Count(next);
            lock.lock();
            done_[static_cast<std::size_t>(next)] = true;
        }
        return totals_[static_cast<std::size_t>(band)];
    }

protected:
    int ClaimPart() override { return stopped_ || next_ >= bands_ ? -1 : next_++; }

    void RunPart(int part, int) noexcept override {
        Count(part);
        const std::lock_guard lock(pool_.Mutex());
        done_[static_cast<std::size_t>(part)] = true;
        if (part == waitingFor_) counted_.notify_one();
    }

private:
    // Counting allocates; a thread that cannot leaves its band to the caller's recount.
    void Count(int band) noexcept {
        try {
            totals_[static_cast<std::size_t>(band)] = CountRows(source_, First(band), First(band + 1));
        } catch (...) {
        }
    }

    const TPixelGraphic& source_;
    TWorkerPool& pool_;
    const int bands_;
    std::vector<TCellTotals> totals_;
    // Guarded by the pool's lock.
    std::vector<bool> done_;
    int next_ = 0;
    bool stopped_ = false;
    int waitingFor_ = -1;
    std::condition_variable counted_;
};

// Bands of at least a quarter of the engine's least parallel work: fewer pixels cost more
// in tables to clear and add up than they save.
int CountingBands(const TPixelGraphic& source) {
    const long long pixels = static_cast<long long>(source.GetWidth()) * source.GetHeight();
    const long long least = std::max(1LL, ParallelWork() / 4);
    return static_cast<int>(std::clamp<long long>(pixels / least, 1, std::min<long long>(EngineThreads(), source.GetHeight())));
}

// The totals of the rows counted: every row, or those up to the first whose report aborts.
TCellTotals CountCells(TPixelGraphic& destination, const TPixelGraphic& source) {
    const int width = source.GetWidth(), height = source.GetHeight();
    const int bands = CountingBands(source);
    if (bands <= 1) {
        CellCounter counter;
        for (int y = 0; y < height; ++y) {
            counter.CountRow(source.ScanLine(y).data(), width);
            if (destination.Progress(&destination, y, height - 1)) break;
        }
        TCellTotals totals(Cells, 0);
        counter.AddTo(totals);
        return totals;
    }
    source.CompletePendingDrawing();  // here, before the threads read rows
    TCountJob job(source, bands, TWorkerPool::Instance());
    TCellTotals totals(Cells, 0);
    for (int band = 0; band < bands; ++band) {
        const TCellTotals& counted = job.Band(band);
        const int end = job.First(band + 1);
        int aborted = end;
        for (int y = job.First(band); y < end && aborted == end; ++y)
            if (destination.Progress(&destination, y, height - 1)) aborted = y;
        TCellTotals recounted;
        if (aborted < end || counted.empty()) recounted = CountRows(source, job.First(band), aborted < end ? aborted + 1 : end);
        const TCellTotals& kept = recounted.empty() ? counted : recounted;
        for (std::size_t c = 0; c < Cells; ++c) totals[c] += kept[c];
        if (aborted < end) break;
    }
    return totals;
}

struct TColorBox {
    int rMin = 0, rMax = 31;
    int gMin = 0, gMax = 63;
    int bMin = 0, bMax = 31;
    int volume = 0;     // squared weighted diagonal: (16 db)² + (12 dg)² + (16 dr)²
    int cellCount = 0;  // cells spanned, used or not
};

// Narrows [lo, hi] to its lowest and highest plane that `used` accepts; a bound moves only
// onto such a plane, so a box without any counted cell keeps its bounds.
template <class Used>
void NarrowAxis(int& lo, int& hi, Used used) {
    if (hi <= lo) return;
    for (int p = lo; p <= hi; ++p)
        if (used(p)) {
            lo = p;
            break;
        }
    for (int p = hi; p >= lo; --p)
        if (used(p)) {
            hi = p;
            break;
        }
}

// Blue first, then green within the new blue bounds, then red within both.
void Shrink(TColorBox& box, const Histogram& h) {
    NarrowAxis(box.bMin, box.bMax, [&](int b) {
        for (int r = box.rMin; r <= box.rMax; ++r)
            for (int g = box.gMin; g <= box.gMax; ++g)
                if (h(r, g, b)) return true;
        return false;
    });
    NarrowAxis(box.gMin, box.gMax, [&](int g) {
        for (int r = box.rMin; r <= box.rMax; ++r)
            for (int b = box.bMin; b <= box.bMax; ++b)
                if (h(r, g, b)) return true;
        return false;
    });
    NarrowAxis(box.rMin, box.rMax, [&](int r) {
        for (int g = box.gMin; g <= box.gMax; ++g)
            for (int b = box.bMin; b <= box.bMax; ++b)
                if (h(r, g, b)) return true;
        return false;
    });
    const int db = 16 * (box.bMax - box.bMin), dg = 12 * (box.gMax - box.gMin), dr = 16 * (box.rMax - box.rMin);
    box.volume = db * db + dg * dg + dr * dr;
    box.cellCount = (box.rMax - box.rMin + 1) * (box.gMax - box.gMin + 1) * (box.bMax - box.bMin + 1);
}

// While boxes are few, the widest in cells is split; later the longest. Strictly greater
// wins, scanning from box 0, and a box of one cell is never taken: -1 when none qualifies.
int ChooseBox(std::span<const TColorBox> boxes, int desired) {
    const bool byCells = desired >= 2 * static_cast<int>(boxes.size());
    int chosen = -1, best = 0;
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
        const TColorBox& box = boxes[i];
        if (box.volume <= 0) continue;
        const int key = byCells ? box.cellCount : box.volume;
        if (key > best) {
            best = key;
            chosen = i;
        }
    }
    return chosen;
}

// The chosen box keeps min … mid of its longest weighted axis (green on ties, then red),
// the new one gets mid + 1 … max.
void Split(TColorBox& kept, TColorBox& added) {
    added = kept;
    const int lengthR = 16 * (kept.rMax - kept.rMin), lengthG = 12 * (kept.gMax - kept.gMin), lengthB = 16 * (kept.bMax - kept.bMin);
    int* keptMax = &kept.gMax;
    int* addedMin = &added.gMin;
    int length = lengthG;
    if (lengthR > length) {
        keptMax = &kept.rMax;
        addedMin = &added.rMin;
        length = lengthR;
    }
    if (lengthB > length) {
        keptMax = &kept.bMax;
        addedMin = &added.bMin;
    }
    const int mid = (*addedMin + *keptMax) / 2;  // the bounds are still equal on both boxes
    *keptMax = mid;
    *addedMin = mid + 1;
}

// The counted cell centres' mean, rounded half up. The sums are 64-bit, so they stay exact
// for any picture size.
TRGB BoxColor(const TColorBox& box, const Histogram& h) {
    std::int64_t n = 0, sr = 0, sg = 0, sb = 0;
    for (int r = box.rMin; r <= box.rMax; ++r)
        for (int g = box.gMin; g <= box.gMax; ++g)
            for (int b = box.bMin; b <= box.bMax; ++b) {
                const std::int64_t count = h(r, g, b);
                if (count == 0) continue;
                n += count;
                sr += count * (8 * r + 4);
                sg += count * (4 * g + 2);
                sb += count * (8 * b + 4);
            }
    if (n == 0) return 0;  // not reached: every box holds a counted cell
    return MakeRGB(static_cast<int>((sr + n / 2) / n), static_cast<int>((sg + n / 2) / n), static_cast<int>((sb + n / 2) / n));
}

void MedianCut(TPixelGraphic& destination, const TPixelGraphic& source, int desired) {
    const Histogram histogram(CountCells(destination, source));

    std::vector<TColorBox> boxes(1);
    boxes.reserve(static_cast<std::size_t>(desired));
    Shrink(boxes[0], histogram);
    while (static_cast<int>(boxes.size()) < desired) {
        const int chosen = ChooseBox(boxes, desired);
        if (chosen < 0) break;
        boxes.emplace_back();
        Split(boxes[chosen], boxes.back());
        Shrink(boxes[chosen], histogram);
        Shrink(boxes.back(), histogram);
    }

    destination.SetPaletteCount(static_cast<int>(boxes.size()));
    for (std::size_t i = 0; i < boxes.size(); ++i) destination.SetPaletteEntry(static_cast<int>(i), BoxColor(boxes[i], histogram));
}

class Octree {
public:
    Octree() {
        nodes_.reserve(1 + 8 * MaxColors);  // each addition creates at most 8 nodes
        reducible_.fill(None);
        NewNode(0);
    }

    int LeafCount() const { return leafCount_; }

    // Adds colour c with weight w, from the root down to a leaf or to a node at or below the
    // leaf level, which then absorbs it.
    void Add(TRGB c, std::int64_t w) {
        const int red = RedOf(c), green = GreenOf(c), blue = BlueOf(c);
        int id = Root;
        for (;;) {
            Node& node = nodes_[id];
            node.sumR += w * red;
            node.sumG += w * green;
            node.sumB += w * blue;
            node.pixelCount += w;
            if (node.isLeaf || node.level >= leafLevel_) return;
            const int k = 7 - node.level;
            const int child = ((red >> k) & 1) << 2 | ((green >> k) & 1) << 1 | ((blue >> k) & 1);
            if (node.children[child] != None) {
                if (node.childCount > 1 && !node.listed) Link(id);
            } else {
                const int created = NewNode(node.level + 1);  // may move the nodes: index again
                nodes_[created].parent = id;
                nodes_[id].children[child] = created;
                ++nodes_[id].childCount;
            }
            id = nodes_[id].children[child];
        }
    }

    // Folds one node into a leaf: from the deepest reducible level upwards, the node of the
    // first non-empty list with the smallest weighted sum key, latest listed first.
    void ReduceOnce() {
        int chosen = None;
        for (int level = leafLevel_ - 1; level >= 0 && chosen == None; --level)
            for (int id = reducible_[level]; id != None; id = nodes_[id].next)
                if (chosen == None || Key(id) < Key(chosen)) chosen = id;
        if (chosen == None) chosen = DeepestBranch();
        if (chosen != None) Fold(chosen);
    }

    // Folds a tree that holds every colour, bottom up, until it has as many leaves as it
    // can have up to `colors`. Only a twig is folded (a node of two or more children, each
    // holding one leaf), the deepest with the smallest key first, unless its fold leaves
    // that number out of reach.
    void FoldDownTo(int colors) {
        std::vector<TCutSizes> sizes(nodes_.size());
        CutSizes(Root, sizes);
        int target = std::min(colors, MaxColors);
        while (!sizes[Root][static_cast<std::size_t>(target)]) --target;  // one leaf is always possible
        while (leafCount_ > target) {
            std::vector<Twig> twigs;
            FindTwigs(Root, twigs);
            std::stable_sort(twigs.begin(), twigs.end(), [](const Twig& a, const Twig& b) {
                return a.level != b.level ? a.level > b.level : a.key < b.key;
            });
            // Some twig always keeps the target: one inside any subtree that a fitting cut folds.
            const auto keeps = std::find_if(twigs.begin(), twigs.end(), [&](const Twig& t) { return FoldKeeps(t.id, target, sizes); });
            if (keeps == twigs.end()) return;
            Fold(keeps->id);
        }
    }

    // Each leaf's truncated mean, depth first, children 0 to 7.
    template <class Emit>
    void ForEachLeafColor(Emit&& emit) const {
        Walk(Root, emit);
    }

private:
    static constexpr int None = -1;
    static constexpr int Root = 0;

    struct Node {
        int level = 0;
        bool isLeaf = false;
        bool listed = false;  // in the reducible list of its level
        std::int64_t pixelCount = 0;
        std::int64_t sumR = 0, sumG = 0, sumB = 0;
        int childCount = 0;
        std::array<int, 8> children{None, None, None, None, None, None, None, None};
        int next = None, prev = None;
        int parent = None;
    };

    int NewNode(int level) {
        Node node;
        node.level = level;
        node.isLeaf = level >= leafLevel_;
        if (node.isLeaf) ++leafCount_;
        nodes_.push_back(node);
        return static_cast<int>(nodes_.size()) - 1;
    }

    // Grows with the pixels as well as with their brightness; exact at any picture size.
    std::int64_t Key(int id) const {
        const Node& n = nodes_[id];
        return 2 * n.sumR + 3 * n.sumG + n.sumB;
    }

    // The node becomes a leaf; its sums already hold every colour that passed through it.
    void Fold(int id) {
        Unlink(id);
        Node& node = nodes_[id];
        for (int& child : node.children) {
            if (child != None) Free(child);
            child = None;
        }
        node.childCount = 0;
        node.isLeaf = true;
        ++leafCount_;
        if (leafLevel_ - 1 > node.level) leafLevel_ = node.level + 1;
    }

    struct Twig {
        int id;
        int level;
        std::int64_t key;
    };

    // The leaves under id; collects the twigs in depth-first order.
    int FindTwigs(int id, std::vector<Twig>& twigs) const {
        const Node& node = nodes_[id];
        if (node.isLeaf) return 1;
        int leaves = 0;
        for (int child : node.children)
            if (child != None) leaves += FindTwigs(child, twigs);
        if (node.childCount >= 2 && leaves == node.childCount) twigs.push_back({id, node.level, Key(id)});
        return leaves;
    }

    // The numbers of leaves a subtree can be folded to: bit n for n leaves.
    using TCutSizes = std::bitset<MaxColors + 1>;

    TCutSizes SizesFromChildren(const Node& node, const std::vector<TCutSizes>& sizes) const {
        TCutSizes sum;
        sum.set(0);
        for (int child : node.children) {
            if (child == None) continue;
            TCutSizes next;
            for (std::size_t n = 0; n <= MaxColors; ++n)
                if (sum[n]) next |= sizes[static_cast<std::size_t>(child)] << n;
            sum = next;
        }
        sum.set(1);  // the node folded
        return sum;
    }

    const TCutSizes& CutSizes(int id, std::vector<TCutSizes>& sizes) const {
        const Node& node = nodes_[id];
        TCutSizes& own = sizes[static_cast<std::size_t>(id)];
        if (node.isLeaf) {
            own.reset();
            own.set(1);
            return own;
        }
        for (int child : node.children)
            if (child != None) CutSizes(child, sizes);
        own = SizesFromChildren(node, sizes);
        return own;
    }

    // Whether `target` leaves can still be had once id is folded; if so, sizes then holds
    // the numbers of the tree with id folded.
    bool FoldKeeps(int id, int target, std::vector<TCutSizes>& sizes) const {
        std::vector<std::pair<int, TCutSizes>> saved;
        for (int n = id; n != None; n = nodes_[n].parent) saved.emplace_back(n, sizes[static_cast<std::size_t>(n)]);
        sizes[static_cast<std::size_t>(id)] = TCutSizes().set(1);
        for (int n = nodes_[id].parent; n != None; n = nodes_[n].parent) sizes[static_cast<std::size_t>(n)] = SizesFromChildren(nodes_[n], sizes);
        if (sizes[Root][static_cast<std::size_t>(target)]) return true;
        for (const auto& [n, old] : saved) sizes[static_cast<std::size_t>(n)] = old;
        return false;
    }

    void Link(int id) {
        Node& node = nodes_[id];
        int& head = reducible_[node.level];
        node.prev = None;
        node.next = head;
        if (head != None) nodes_[head].prev = id;
        head = id;
        node.listed = true;
    }

    void Unlink(int id) {
        Node& node = nodes_[id];
        if (!node.listed) return;
        if (node.prev != None)
            nodes_[node.prev].next = node.next;
        else
            reducible_[node.level] = node.next;
        if (node.next != None) nodes_[node.next].prev = node.prev;
        node.prev = node.next = None;
        node.listed = false;
    }

    // The freed nodes stay in the pool unreferenced; it goes with the tree.
    void Free(int id) {
        Unlink(id);
        Node& node = nodes_[id];
        if (node.isLeaf) --leafCount_;
        for (int child : node.children)
            if (child != None) Free(child);
    }

    // When no list holds a node (no colour has yet passed through a branching node into an
    // existing child), the deepest node with two or more children, the smallest key first,
    // then depth-first order. It exists whenever there are two leaves or more.
    int DeepestBranch() const {
        int chosen = None;
        FindBranch(Root, chosen);
        return chosen;
    }

    void FindBranch(int id, int& chosen) const {
        const Node& node = nodes_[id];
        if (node.isLeaf) return;
        if (node.childCount >= 2) {
            const Node* best = chosen == None ? nullptr : &nodes_[chosen];
            if (!best || node.level > best->level || (node.level == best->level && Key(id) < Key(chosen))) chosen = id;
        }
        for (int child : node.children)
            if (child != None) FindBranch(child, chosen);
    }

    template <class Emit>
    void Walk(int id, Emit& emit) const {
        const Node& node = nodes_[id];
        if (node.isLeaf) {
            const std::int64_t n = std::max<std::int64_t>(node.pixelCount, 1);  // a leaf always holds a colour
            emit(MakeRGB(static_cast<int>(node.sumR / n), static_cast<int>(node.sumG / n), static_cast<int>(node.sumB / n)));
            return;
        }
        for (int child : node.children)
            if (child != None) Walk(child, emit);
    }

    std::vector<Node> nodes_;
    int leafLevel_ = 8;  // nodes created at or below this level are leaves
    int leafCount_ = 0;
    std::array<int, 8> reducible_{};  // list heads for levels 0 … 7, latest first
};

// Pixels per stored palette index.
void CountRow(std::array<std::int64_t, 256>& usage, const std::uint8_t* row, int width, DepthClass depth) {
    switch (depth) {
        case DepthClass::Bits1:
            for (int x = 0; x < width; ++x) ++usage[StoredIndex(row, x, DepthClass::Bits1)];
            break;
        case DepthClass::Bits4:
            for (int x = 0; x < width; ++x) ++usage[StoredIndex(row, x, DepthClass::Bits4)];
            break;
        case DepthClass::Bits8:
            for (int x = 0; x < width; ++x) ++usage[row[x]];
            break;
        case DepthClass::Bits24: break;
    }
}

// A used palette entry and its pixels.
struct UsedColor {
    TRGB color;
    std::int64_t pixels;
};

// Folding as the colours come in can take a node near the root while deeper ones could be
// folded, and the leaf level it then sets absorbs every later colour: 16 colours asked of
// the 252 standard ones gave 1. Where that falls short of the colours asked (or of the
// distinct colours, when fewer), the tree of all colours is folded bottom up instead, and
// the palette with more entries stands.
Octree FittingOctree(std::span<const UsedColor> used, int desired) {
    Octree listed;
    for (const UsedColor& u : used) {
        listed.Add(u.color, u.pixels);
        if (listed.LeafCount() > desired) listed.ReduceOnce();
    }
    std::vector<TRGB> distinct;
    for (const UsedColor& u : used) distinct.push_back(u.color & 0xFFFFFF);  // the tree reads red, green and blue alone
    std::sort(distinct.begin(), distinct.end());
    const int reachable = std::min(desired, static_cast<int>(std::unique(distinct.begin(), distinct.end()) - distinct.begin()));
    if (listed.LeafCount() >= reachable) return listed;

    Octree whole;
    for (const UsedColor& u : used) whole.Add(u.color, u.pixels);
    whole.FoldDownTo(desired);
    return whole.LeafCount() > listed.LeafCount() ? whole : listed;
}

void OctreeQuantize(TPixelGraphic& destination, const TPixelGraphic& source, int desired) {
    std::array<std::int64_t, 256> usage{};
    const int width = source.GetWidth(), height = source.GetHeight();
    for (int y = 0; y < height; ++y) {
        CountRow(usage, source.ScanLine(y).data(), width, source.GetDepthClass());
        if (destination.Progress(&destination, y, height - 1)) break;
    }

    std::vector<UsedColor> used;
    for (int i = 0; i < 256; ++i)
        if (usage[i] > 0) used.push_back({source.GetPaletteEntry(i), usage[i]});
    const Octree tree = FittingOctree(used, desired);

    destination.SetPaletteCount(tree.LeafCount());
    int index = 0;
    tree.ForEachLeafColor([&](TRGB c) { destination.SetPaletteEntry(index++, c); });
}

std::span<const TRGB> SystemColors() { return StandardPalette(TPaletteIdent::pSys16); }

// Behind the computed colours, as many as fit into `colors`; equal ones are not skipped.
void AppendSystemColors(TPixelGraphic& destination, int colors) {
    for (TRGB c : SystemColors()) {
        const int count = destination.GetPaletteCount();
        if (count >= colors) break;
        destination.SetPaletteCount(count + 1);
        destination.SetPaletteEntry(count, c);
    }
}

}  // namespace

void CreateOptimizedPalette(TPixelGraphic& destination, const TPixelGraphic& source, int colors, bool addSys16) {
    destination.CompletePendingDrawing();
    colors = std::min(colors, MaxColors);
    const int desired = addSys16 ? colors - 16 : colors;

    if (source.GetWidth() <= 0 || source.GetHeight() <= 0 || source.GetEmpty() || desired <= 0) {
        destination.SetPaletteIdent(TPaletteIdent::pSys16);
        destination.SetPaletteCount(std::min(colors, 16));
        return;
    }

    destination.SetPaletteCount(0);
    if (source.GetDepthClass() == DepthClass::Bits24)
        MedianCut(destination, source, desired);
    else
        OctreeQuantize(destination, source, desired);
    if (addSys16) AppendSystemColors(destination, colors);
}

void CreateOptimized252Sys16Palette(TPixelGraphic& destination, const TPixelGraphic& source) {
    CreateOptimizedPalette(destination, source, 252, true);
}

}  // namespace varnelo

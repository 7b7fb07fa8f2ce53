#include "engine/processing/Resample.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/image/RowWriter.h"
#include "engine/processing/ResampleKernels.h"

namespace varnelo {

namespace {

using Int = std::int64_t;

enum class Sampling { Nearest, Identity, TwoTap, Area };

// Which source indices of a span take part.
enum class TSpanKind : std::uint8_t {
    Single,  // first alone, with firstWeight (first = last, or last would weigh 0)
    Pair,    // first and last
    Run,     // first to last, every index between them with the interior weight
};

// How one destination column or row samples the source along its axis. Weights of the
// indices strictly between first and last (a run only) are the destination extent.
struct TStretchSpan {
    Int first = 0, last = 0;
    Int firstWeight = 1, lastWeight = 0;
    TSpanKind kind = TSpanKind::Single;
    bool inside = false;
};

// The extents of one axis: source s from origin o in a source image of extent l, onto d.
struct TAxis {
    Sampling sampling;
    Int s, d, o, l;
    Int Divisor() const {
        switch (sampling) {
            case Sampling::TwoTap: return 2 * d;
            case Sampling::Area: return s;
            default: return 1;
        }
    }
};

Sampling ChooseSampling(TStretchMode mode, Int s, Int d) {
    if (mode == TStretchMode::smFast) return Sampling::Nearest;
    if (s == d) return Sampling::Identity;
    const bool shrinking = s > d;
    if (mode == TStretchMode::smMedium) return shrinking ? Sampling::TwoTap : Sampling::Area;
    return shrinking ? Sampling::Area : Sampling::TwoTap;
}

bool InsideOf(Int first, Int last, Int l) { return first >= 0 && first < l && last >= 0 && last < l; }

// A quotient by the destination extent d and its remainder.
struct TQuotient {
    Int q, r;
};

// The area span from start = s·a to end = s·(a + 1), given as their quotients by d: the
// source pixels it covers, the first and last weighed by the part they cover.
TStretchSpan AreaSpan(const TAxis& x, TQuotient start, TQuotient end) {
    TStretchSpan span;
    span.first = x.o + start.q;
    span.last = x.o + end.q - (end.r == 0 ? 1 : 0);
    span.firstWeight = x.d - start.r;
    span.lastWeight = end.r == 0 ? x.d : end.r;
    if (span.first == span.last) {
        span.firstWeight = x.s;
        span.kind = TSpanKind::Single;
    } else {
        span.kind = span.last - span.first == 1 ? TSpanKind::Pair : TSpanKind::Run;
    }
    span.inside = InsideOf(span.first, span.last, x.l);
    return span;
}

// Span of destination index a (0 at the rectangle's first column or row) for every sampling
// but area. Divisions truncate.
TStretchSpan SpanOf(const TAxis& x, Int a) {
    const Int s = x.s, d = x.d, o = x.o, l = x.l;
    TStretchSpan span;
    switch (x.sampling) {
        case Sampling::Nearest:
            span.first = span.last = o + s * a / d;
            span.lastWeight = 1;
            break;
        case Sampling::Identity:
            span.first = span.last = o + a;
            span.lastWeight = 1;
            break;
        case Sampling::TwoTap: {
            const Int centre = s * (2 * a + 1);
            span.first = o + (centre - d) / (2 * d);
            span.last = o + (centre + d) / (2 * d);
            bool clamped = false;
            // Enlarging repeats the edge pixel where the span straddles an image edge.
            if (s < d && !InsideOf(span.first, span.last, l) &&
                ((span.first < 0 && 0 <= span.last) || (span.first < l && l <= span.last))) {
                span.first = std::clamp<Int>(span.first, 0, l - 1);
                span.last = std::clamp<Int>(span.last, 0, l - 1);
                clamped = true;
            }
            span.firstWeight = 2 * d - (centre - d * (2 * (span.first - o) + 1));
            span.lastWeight = 2 * d - (d * (2 * (span.last - o) + 1) - centre);
            span.kind = TSpanKind::Pair;
            if (d * (2 * (span.first - o) + 1) == centre || span.first == span.last) {
                span.kind = TSpanKind::Single;
                span.firstWeight = 2 * d;
            }
            span.inside = clamped || InsideOf(span.first, span.last, l);
            return span;
        }
        case Sampling::Area:
            // Area spans follow from each other, PlanAxis makes them with AreaSpan.
            assert(false);
            break;
    }
    span.inside = InsideOf(span.first, span.last, l);
    return span;
}

// Calls tap(weight) for every source index from span.first on that takes part, in order.
template <class Tap>
void ForEachTap(const TStretchSpan& span, Int interiorWeight, Tap&& tap) {
    tap(span.firstWeight);
    if (span.kind == TSpanKind::Run)
        for (Int i = span.first + 1; i < span.last; ++i) tap(interiorWeight);
    if (span.kind != TSpanKind::Single) tap(span.lastWeight);
}

// The largest divisor whose weighted sums of 8-bit values still fit the 32-bit kernels.
constexpr Int MaxDivisor = (Int{1} << 31) / 256;

[[noreturn]] void ThrowOutOfRange() {
    throw EPGInvalidSize({.de = "StretchRect: Die Rechteckgrößen liegen außerhalb des zulässigen Bereiches",
                          .en = "StretchRect: the rectangle sizes are out of range"});
}

// One axis planned over the destination indices from .. to of the clipped range: for each,
// whether its span lies inside the source and, if so, its taps as the source indices
// first .. first + count - 1 weighed by weights[offset ...]. The weights and the divisor are
// reduced by their common factor, which cancels exactly.
struct TAxisPlan {
    struct TTaps {
        bool inside = false;
        std::int32_t first = 0, count = 0, offset = 0;
    };
    Int from = 0;
    std::vector<TTaps> taps;  // taps[i] belongs to destination index from + i
    std::vector<std::int32_t> weights;
    Int divisor = 1;
    // The destination indices whose spans lie inside (on the horizontal axis one run; none
    // when lastInside < firstInside), and the source indices they read.
    Int firstInside = 0, lastInside = -1;
    Int lowest = std::numeric_limits<Int>::max(), highest = -1;

    const TTaps& At(Int index) const { return taps[static_cast<std::size_t>(index - from)]; }
    std::int32_t Weight(const TTaps& t, int k) const { return weights[static_cast<std::size_t>(t.offset + k)]; }
};

TAxisPlan PlanAxis(const TAxis& axis, Int from, Int to, Int destOrigin) {
    TAxisPlan plan;
    plan.from = from;
    plan.taps.reserve(static_cast<std::size_t>(std::max<Int>(to - from + 1, 0)));
    std::vector<Int> weights;
    weights.reserve(2 * plan.taps.capacity());  // two taps each, as most shrinking and all enlarging has
    Int common = axis.Divisor();
    // Area spans follow each other: the next one starts where this one ends, s further on,
    // so their quotients by d need no division each.
    const bool area = axis.sampling == Sampling::Area;
    const TQuotient step{area ? axis.s / axis.d : 0, area ? axis.s % axis.d : 0};
    TQuotient start{};
    if (area && from <= to) start = {axis.s * (from - destOrigin) / axis.d, axis.s * (from - destOrigin) % axis.d};
    for (Int index = from; index <= to; ++index) {
        TStretchSpan span;
        if (area) {
            TQuotient end{start.q + step.q, start.r + step.r};
            if (end.r >= axis.d) end = {end.q + 1, end.r - axis.d};
            span = AreaSpan(axis, start, end);
            start = end;
        } else {
            span = SpanOf(axis, index - destOrigin);
        }
        TAxisPlan::TTaps t;
        if (span.inside) {
            t = {true, static_cast<std::int32_t>(span.first), 0, static_cast<std::int32_t>(weights.size())};
            ForEachTap(span, axis.d, [&](Int w) {
                weights.push_back(w);
                if (w != common && common > 1) common = std::gcd(common, w);  // equal weights and 1 leave it as it is
            });
            t.count = static_cast<std::int32_t>(weights.size()) - t.offset;
            if (plan.lastInside < plan.firstInside) plan.firstInside = index;
            plan.lastInside = index;
            plan.lowest = std::min<Int>(plan.lowest, t.first);
            plan.highest = std::max<Int>(plan.highest, t.first + t.count - 1);
        }
        plan.taps.push_back(t);
    }
    plan.divisor = axis.Divisor() / common;
    // Beyond this the sums would overflow the kernels' 32 bits.
    if (plan.divisor > MaxDivisor) ThrowOutOfRange();
    plan.weights.reserve(weights.size());
    for (Int w : weights) plan.weights.push_back(static_cast<std::int32_t>(w / common));
    return plan;
}

// Every span inside is the mean of two neighbouring source indices, weights 1 and 1, each two
// on from the one before: exact 2:1 shrinking, which has a kernel of its own.
bool HalvesExactly(const TAxisPlan& plan) {
    if (plan.divisor != 2) return false;
    for (Int index = plan.firstInside; index <= plan.lastInside; ++index) {
        const TAxisPlan::TTaps& t = plan.At(index);
        if (!t.inside) continue;
        if (t.count != 2 || plan.Weight(t, 0) != 1 || plan.Weight(t, 1) != 1 ||
            t.first != plan.At(plan.firstInside).first + 2 * (index - plan.firstInside))
            return false;
    }
    return true;
}

TDivider DividerOf(Int divisor) {
    TDivider divider;
    if (!TDivider::For(static_cast<std::uint32_t>(divisor), static_cast<std::uint32_t>(255 * divisor), divider)) ThrowOutOfRange();
    return divider;
}

// The horizontal taps of the inside columns, in the kernels' layout.
THorizontalTaps HorizontalTapsOf(const TAxisPlan& columns) {
    THorizontalTaps taps;
    for (Int c = columns.firstInside; c <= columns.lastInside; ++c) {
        const TAxisPlan::TTaps& t = columns.At(c);
        assert(t.inside);
        taps.first.push_back(t.first);
        taps.count.push_back(t.count);
        taps.offset.push_back(t.offset);
        taps.maxCount = std::max(taps.maxCount, t.count);
    }
    taps.weights = columns.weights;
    taps.divider = DividerOf(columns.divisor);
    taps.BuildPlanes();
    return taps;
}

const std::uint8_t* BytesOf(const Bgr* p) { return reinterpret_cast<const std::uint8_t*>(p); }

// Rows of the source as blue-green-red pixels: a 24-bit source in place, a palette
// source converted through its palette for columns x0..x1. An index outside the palette
// raises only in a column the sampling reads (used; empty: every column).
class TSourceRows {
public:
    TSourceRows(const TPixelGraphic& source, Int x0, Int x1, std::vector<bool> used = {})
        : source_(source), x0_(static_cast<int>(x0)), x1_(static_cast<int>(x1)), used_(std::move(used)) {
        if (source.GetDepthClass() == DepthClass::Bits24) return;
        buffer_.resize(static_cast<std::size_t>(source.GetWidth()) + 1);
        const bool identity = source.GetPaletteIdent() == TPaletteIdent::pTrueColor;
        for (int i = 0; i < 256; ++i) {
            valid_[i] = identity || i < source.GetPaletteCount();
            if (valid_[i]) colors_[i] = Bgr::FromRGB(source.GetPaletteEntry(i));
        }
    }

    // Bytes that may be read from the start of row y on.
    std::int64_t Readable(int y) const {
        if (source_.GetDepthClass() != DepthClass::Bits24) return static_cast<std::int64_t>(3 * buffer_.size());
        return (std::int64_t{y} + 1) * source_.BytesPerLine();
    }

    // Bytes worth fetching ahead while row y is sampled: those of row y + 1 when they are
    // read in place.
    const std::uint8_t* Ahead(int y) const {
        if (source_.GetDepthClass() != DepthClass::Bits24) return BytesOf(buffer_.data());
        return source_.ScanLine(y + 1 < source_.GetHeight() ? y + 1 : y).data();
    }

    // Pixel j of the result is source column j.
    const Bgr* Row(int y) {
        const std::uint8_t* bytes = source_.ScanLine(y).data();
        if (source_.GetDepthClass() == DepthClass::Bits24) return reinterpret_cast<const Bgr*>(bytes);
        if (y == convertedRow_) return buffer_.data();
        convertedRow_ = -1;
        for (int x = x0_; x <= x1_; ++x) {
            int index = 0;
            switch (source_.GetDepthClass()) {
                case DepthClass::Bits1: index = (bytes[x >> 3] >> (7 - (x & 7))) & 1; break;
                case DepthClass::Bits4: index = (x & 1) ? bytes[x >> 1] & 0x0F : bytes[x >> 1] >> 4; break;
                default: index = bytes[x]; break;
            }
            if (!valid_[index] && (used_.empty() || used_[static_cast<std::size_t>(x)]))
                source_.GetPaletteEntry(index);  // raises the picture's own error
            buffer_[static_cast<std::size_t>(x)] = colors_[index];
        }
        convertedRow_ = y;
        return buffer_.data();
    }

private:
    const TPixelGraphic& source_;
    int x0_, x1_;
    std::vector<bool> used_;
    std::vector<Bgr> buffer_;
    std::array<Bgr, 256> colors_{};
    std::array<bool, 256> valid_{};
    int convertedRow_ = -1;
};

// Everything a call decides before its first row; shared by the row samplers.
struct TStretchPlan {
    TAxisPlan columns, rows;
    THorizontalTaps taps;  // of the inside columns; empty when halving, which needs none
    TDivider rowDivider;
    bool halving = false;  // exact 2:1 on both axes from a 24-bit source
    bool stream = false;   // halving straight into a 24-bit target too large for the caches
    int pixels = 0;        // inside columns
    int ringRows = 1;      // the longest vertical span
    std::vector<bool> used;  // source columns some tap reads
    const TResampleKernels* kernels = nullptr;

    TStretchPlan(const TPixelGraphic& source, const TPixelGraphic& target, TAxisPlan columnPlan, TAxisPlan rowPlan)
        : columns(std::move(columnPlan)), rows(std::move(rowPlan)) {
        rowDivider = DividerOf(rows.divisor);
        pixels = static_cast<int>(std::max<Int>(columns.lastInside - columns.firstInside + 1, 0));
        halving = pixels > 0 && source.GetDepthClass() == DepthClass::Bits24 && HalvesExactly(columns) && HalvesExactly(rows);
        constexpr Int LargeTarget = Int{8} << 20;  // bytes; the result of a larger shrink would not stay in the caches anyway
        stream = halving && target.GetDepthClass() == DepthClass::Bits24 &&
                 3 * Int{pixels} * (rows.lastInside - rows.firstInside + 1) >= LargeTarget;
        if (!halving) taps = HorizontalTapsOf(columns);
        for (const TAxisPlan::TTaps& t : rows.taps) ringRows = std::max(ringRows, static_cast<int>(t.count));
        used.assign(static_cast<std::size_t>(source.GetWidth()), false);
        for (Int c = columns.firstInside; c <= columns.lastInside; ++c) {
            const TAxisPlan::TTaps& t = columns.At(c);
            for (int k = 0; k < t.count; ++k) used[static_cast<std::size_t>(t.first + k)] = true;
        }
        kernels = &ResampleKernels();
    }
};

// Computes destination rows from a plan: each source row's horizontal pass once, into a ring
// as long as the longest vertical span (destination rows move down the source, so the ring
// holds every row that one needs), then the vertical pass.
class TRowSampler {
public:
    TRowSampler(const TPixelGraphic& source, const TStretchPlan& plan)
        : plan_(plan),
          sourceRows_(source, plan.columns.lowest, plan.columns.highest, plan.used),
          bytes_(3 * static_cast<std::size_t>(plan.pixels)),
          ring_(plan.halving ? 0 : static_cast<std::size_t>(plan.ringRows) * bytes_),  // halving reads the source rows in place
          ringRow_(static_cast<std::size_t>(plan.ringRows), -1),
          rowData_(static_cast<std::size_t>(plan.ringRows)),
          rowWeight_(static_cast<std::size_t>(plan.ringRows)),
          scratch_(plan.halving ? 0 : bytes_) {}

    // Destination row y, whose span lies inside, into out (the inside columns).
    void Sample(int y, std::uint8_t* out) {
        if (plan_.pixels == 0) return;
        const TAxisPlan& rows = plan_.rows;
        const TAxisPlan::TTaps& t = rows.At(y);
        const TResampleKernels& kernels = *plan_.kernels;
        if (t.count == 1 && rows.Weight(t, 0) == rows.divisor) {
            kernels.horizontal(BytesOf(sourceRows_.Row(t.first)), sourceRows_.Readable(t.first), sourceRows_.Ahead(t.first), plan_.taps, out);
            return;
        }
        if (plan_.halving) return Halve(y, t, out);
        for (int k = 0; k < t.count; ++k) {
            rowData_[static_cast<std::size_t>(k)] = Sampled(t.first + k);
            rowWeight_[static_cast<std::size_t>(k)] = rows.Weight(t, k);
        }
        kernels.vertical(out, rowData_.data(), rowWeight_.data(), t.count, plan_.rowDivider, static_cast<int>(bytes_), scratch_.data());
    }

private:
    // The horizontal pass of source row y.
    const std::uint8_t* Sampled(int y) {
        const std::size_t slot = static_cast<std::size_t>(y % plan_.ringRows);
        std::uint8_t* data = ring_.data() + slot * bytes_;
        if (ringRow_[slot] != y) {
            ringRow_[slot] = -1;
            plan_.kernels->horizontal(BytesOf(sourceRows_.Row(y)), sourceRows_.Readable(y), sourceRows_.Ahead(y), plan_.taps, data);
            ringRow_[slot] = y;
        }
        return data;
    }

    // Both passes at once, fetching the next destination row's source rows meanwhile.
    void Halve(int y, const TAxisPlan::TTaps& t, std::uint8_t* out) {
        const int x = 3 * plan_.columns.At(plan_.columns.firstInside).first;
        const int top = t.first, bottom = t.first + 1;
        const std::uint8_t* topBytes = BytesOf(sourceRows_.Row(top)) + x;
        const std::uint8_t* bottomBytes = BytesOf(sourceRows_.Row(bottom)) + x;
        const std::uint8_t* nextTop = topBytes;
        const std::uint8_t* nextBottom = bottomBytes;
        const TAxisPlan& rows = plan_.rows;
        if (y < rows.from + static_cast<Int>(rows.taps.size()) - 1 && rows.At(y + 1).inside) {
            const int next = rows.At(y + 1).first;
            nextTop = BytesOf(sourceRows_.Row(next)) + x;
            nextBottom = BytesOf(sourceRows_.Row(next + 1)) + x;
        }
        plan_.kernels->halve(topBytes, sourceRows_.Readable(top) - x, bottomBytes, sourceRows_.Readable(bottom) - x, nextTop, nextBottom,
                             out, plan_.pixels, plan_.stream);
    }

    const TStretchPlan& plan_;
    TSourceRows sourceRows_;
    std::size_t bytes_;
    std::vector<std::uint8_t> ring_;
    std::vector<int> ringRow_;
    std::vector<const std::uint8_t*> rowData_;
    std::vector<std::int32_t> rowWeight_;
    std::vector<std::int32_t> scratch_;
};

// The pixels a stretch reads and writes: a shrink reads many more than it writes.
long long StretchWork(const TStretchPlan& plan, Int rows) {
    const auto span = [](const TAxisPlan& axis) { return axis.highest >= axis.lowest ? axis.highest - axis.lowest + 1 : 0; };
    return static_cast<long long>(plan.pixels) * rows + static_cast<long long>(span(plan.columns)) * span(plan.rows);
}

}  // namespace

void StretchRect(TPixelGraphic& target, const TRect& dest, const TPixelGraphic& source, const TRect& src) {
    if (&target == &source) {
        // Rows written early would otherwise be read again as source.
        TPixelGraphic copy;
        copy.Assign(source);
        StretchRect(target, dest, copy, src);
        return;
    }
    target.CompletePendingDrawing();
    if (src.width == dest.width && src.height == dest.height) {
        CopyRect(target, dest, source, src.x, src.y);
        return;
    }
    if (target.GetWidth() < 1 || target.GetHeight() < 1 || source.GetWidth() < 1 || source.GetHeight() < 1) return;
    if (dest.width < 1 || dest.height < 1 || src.width < 1 || src.height < 1) return;

    const Int c0 = std::max<Int>(dest.x, 0), c1 = std::min<Int>(Int{dest.x} + dest.width - 1, target.GetWidth() - 1);
    const Int r0 = std::max<Int>(dest.y, 0), r1 = std::min<Int>(Int{dest.y} + dest.height - 1, target.GetHeight() - 1);
    const TStretchMode mode = target.GetStretchMode();
    const TAxis h{ChooseSampling(mode, src.width, dest.width), src.width, dest.width, src.x, source.GetWidth()};
    const TAxis v{ChooseSampling(mode, src.height, dest.height), src.height, dest.height, src.y, source.GetHeight()};
    source.CompletePendingDrawing();  // the threads below only read it
    const TStretchPlan plan(source, target, PlanAxis(h, c0, c1, dest.x), PlanAxis(v, r0, r1, dest.y));

    const bool anyColumn = plan.pixels > 0;
    const TRowArea area{.firstRow = static_cast<int>(r0),
                        .lastRow = static_cast<int>(r1),
                        .firstColumn = static_cast<int>(anyColumn ? plan.columns.firstInside : 0),
                        .lastColumn = static_cast<int>(anyColumn ? plan.columns.lastInside : -1),
                        .work = StretchWork(plan, r1 - r0 + 1)};
    const auto makeFill = [&]() -> TRowFill {
        return [&plan, sampler = std::make_shared<TRowSampler>(source, plan)](int y, std::span<Bgr> row) {
            if (!plan.rows.At(y).inside) return false;
            sampler->Sample(y, reinterpret_cast<std::uint8_t*>(row.data()));
            return true;
        };
    };
    WriteRowsInParallel(target, area, makeFill, source.GetDepthClass() != DepthClass::Bits24);
}

void StretchFrom(TPixelGraphic& target, const TPixelGraphic& source) {
    StretchRect(target, {0, 0, target.GetWidth(), target.GetHeight()}, source, {0, 0, source.GetWidth(), source.GetHeight()});
}

void CopyRect(TPixelGraphic& target, const TRect& dest, const TPixelGraphic& source, int srcX, int srcY) {
    if (&target == &source) {
        TPixelGraphic copy;
        copy.Assign(source);
        CopyRect(target, dest, copy, srcX, srcY);
        return;
    }
    target.CompletePendingDrawing();
    if (target.GetWidth() < 1 || target.GetHeight() < 1 || source.GetWidth() < 1 || source.GetHeight() < 1) return;
    const Int r0 = std::max<Int>(dest.y, 0), r1 = std::min<Int>(Int{dest.y} + dest.height - 1, target.GetHeight() - 1);
    const Int shift = Int{srcX} - dest.x;  // source column of destination column c is c + shift
    const Int c0 = std::max<Int>({dest.x, 0, -shift});
    const Int c1 = std::min<Int>({Int{dest.x} + dest.width - 1, target.GetWidth() - 1, source.GetWidth() - 1 - shift});
    if (c0 > c1) {
        target.DoChange();
        return;
    }
    const bool blocks = target.GetDepthClass() == DepthClass::Bits24 && source.GetDepthClass() == DepthClass::Bits24;
    TSourceRows sourceRows(source, c0 + shift, c1 + shift);
    const TRowArea area{.firstRow = static_cast<int>(r0),
                        .lastRow = static_cast<int>(r1),
                        .firstColumn = static_cast<int>(c0),
                        .lastColumn = static_cast<int>(c1),
                        .rowEvents = !blocks,
                        .ditherSkippedRows = false};
    WriteRows(target, area, [&](int y, std::span<Bgr> row) {
        const Int m = Int{y} - dest.y + srcY;
        if (m < 0 || m >= source.GetHeight()) return false;
        std::memcpy(row.data(), sourceRows.Row(static_cast<int>(m)) + c0 + shift, row.size() * sizeof(Bgr));
        return true;
    });
}

}  // namespace varnelo

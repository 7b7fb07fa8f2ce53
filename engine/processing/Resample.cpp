#include "engine/processing/Resample.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <numeric>
#include <vector>

#include "engine/image/RowWriter.h"
#include "engine/processing/ResampleKernels.h"

namespace varnelo {

namespace {

using Int = std::int64_t;

enum class Sampling { Nearest, Identity, TwoTap, Area };

// How one destination column or row samples the source along its axis. Weights of the
// indices strictly between first and last (kind 2 only) are the destination extent.
struct TStretchSpan {
    Int first = 0, last = 0;
    Int firstWeight = 1, lastWeight = 0;
    std::uint8_t kind = 0;  // 0 one tap, 1 first and last, 2 a run from first to last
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

// Span of destination index a (0 at the rectangle's first column or row). Divisions truncate.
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
            span.kind = 1;
            if (d * (2 * (span.first - o) + 1) == centre || span.first == span.last) {
                span.kind = 0;
                span.firstWeight = 2 * d;
            }
            span.inside = clamped || InsideOf(span.first, span.last, l);
            return span;
        }
        case Sampling::Area: {
            const Int start = s * a, end = s * (a + 1);
            span.first = o + start / d;
            span.last = o + end / d - (end % d == 0 ? 1 : 0);
            span.firstWeight = d * (span.first - o + 1) - start;
            span.lastWeight = end - d * (span.last - o);
            if (span.first == span.last) {
                span.firstWeight = s;
                span.kind = 0;
            } else {
                span.kind = span.last - span.first == 1 ? 1 : 2;
            }
            break;
        }
    }
    span.inside = InsideOf(span.first, span.last, l);
    return span;
}

// Calls tap(index, weight) for every source index that takes part in the span.
template <class Tap>
void ForEachTap(const TStretchSpan& span, Int interiorWeight, Tap&& tap) {
    tap(span.first, span.firstWeight);
    if (span.kind == 2)
        for (Int i = span.first + 1; i < span.last; ++i) tap(i, interiorWeight);
    if (span.kind >= 1) tap(span.last, span.lastWeight);
}

// Rows of the source as blue-green-red pixels: a 24-bit source in place, a palette
// source converted through its palette for columns x0..x1. An index outside the palette
// raises only in a column the sampling reads (used; empty: every column).
const std::uint8_t* BytesOf(const Bgr* p) { return reinterpret_cast<const std::uint8_t*>(p); }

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

// The largest divisor whose weighted sums of 8-bit values still fit the 32-bit kernels.
constexpr Int MaxDivisor = (Int{1} << 31) / 256;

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

    // Horizontal taps of the columns whose span lies inside the source; they form one run.
    Int ci0 = 0, ci1 = -1;
    std::vector<TStretchSpan> columns;
    columns.reserve(static_cast<std::size_t>(std::max<Int>(c1 - c0 + 1, 0)));
    for (Int c = c0; c <= c1; ++c) {
        const TStretchSpan span = SpanOf(h, c - dest.x);
        if (span.inside) {
            if (ci1 < ci0) ci0 = c;
            assert(ci1 < ci0 || ci1 == c - 1);
            ci1 = c;
            columns.push_back(span);
        }
    }
    THorizontalTaps taps;
    std::vector<Int> weights;
    Int hg = h.Divisor(), xMin = source.GetWidth(), xMax = -1;
    std::vector<bool> used(static_cast<std::size_t>(source.GetWidth()));
    for (const TStretchSpan& span : columns) {
        taps.first.push_back(static_cast<std::int32_t>(span.first));
        taps.offset.push_back(static_cast<std::int32_t>(weights.size()));
        ForEachTap(span, h.d, [&](Int j, Int w) {
            used[static_cast<std::size_t>(j)] = true;
            weights.push_back(w);
            hg = std::gcd(hg, w);
        });
        taps.count.push_back(static_cast<std::int32_t>(weights.size()) - taps.offset.back());
        taps.maxCount = std::max(taps.maxCount, taps.count.back());
        xMin = std::min(xMin, span.first);
        xMax = std::max(xMax, span.kind == 0 ? span.first : span.last);
    }
    // A common factor of every weight and the divisor cancels exactly.
    const Int hDivisor = h.Divisor() / hg;

    struct TRowTaps {
        bool inside = false;
        int count = 0, offset = 0;
    };
    std::vector<TRowTaps> rows;
    std::vector<std::pair<int, Int>> rowTaps;
    Int vg = v.Divisor();
    for (Int r = r0; r <= r1; ++r) {
        const TStretchSpan span = SpanOf(v, r - dest.y);
        TRowTaps t{span.inside, 0, static_cast<int>(rowTaps.size())};
        if (span.inside)
            ForEachTap(span, v.d, [&](Int i, Int w) {
                rowTaps.emplace_back(static_cast<int>(i), w);
                vg = std::gcd(vg, w);
            });
        t.count = static_cast<int>(rowTaps.size()) - t.offset;
        rows.push_back(t);
    }
    const Int vDivisor = v.Divisor() / vg;

    // Beyond this the sums would overflow; such extents lie outside the supported range.
    if (hDivisor > MaxDivisor || vDivisor > MaxDivisor) return;
    for (Int w : weights) taps.weights.push_back(static_cast<std::int32_t>(w / hg));
    std::vector<std::pair<int, std::int32_t>> rowWeights;
    for (const auto& [i, w] : rowTaps) rowWeights.emplace_back(i, static_cast<std::int32_t>(w / vg));
    TDivider hDivider, vDivider;
    if (!TDivider::For(static_cast<std::uint32_t>(hDivisor), static_cast<std::uint32_t>(255 * hDivisor), hDivider) ||
        !TDivider::For(static_cast<std::uint32_t>(vDivisor), static_cast<std::uint32_t>(255 * vDivisor), vDivider))
        return;
    taps.divider = hDivider;
    taps.BuildPlanes();

    const TResampleKernels& kernels = ResampleKernels();
    TSourceRows sourceRows(source, xMin, xMax, std::move(used));
    const int pixels = static_cast<int>(columns.size());
    const int bytes = 3 * pixels;

    // The sampled source rows of the current window; destination rows move down the source,
    // so a ring as long as the longest vertical span holds every row a destination row needs.
    int capacity = 1;
    for (const TRowTaps& t : rows) capacity = std::max(capacity, t.count);
    std::vector<std::uint8_t> ring(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(bytes));
    std::vector<int> ringRow(static_cast<std::size_t>(capacity), -1);
    auto sampled = [&](int y) -> const std::uint8_t* {
        const std::size_t slot = static_cast<std::size_t>(y % capacity);
        std::uint8_t* data = ring.data() + slot * static_cast<std::size_t>(bytes);
        if (ringRow[slot] != y) {
            ringRow[slot] = -1;
            kernels.horizontal(BytesOf(sourceRows.Row(y)), sourceRows.Readable(y), sourceRows.Ahead(y), taps, data);
            ringRow[slot] = y;
        }
        return data;
    };
    // Exact halving on both axes (every column and row the mean of two, weights 1 and 1)
    // takes both passes at once.
    bool halving = hDivisor == 2 && vDivisor == 2 && pixels > 0;
    for (int a = 0; halving && a < pixels; ++a)
        halving = taps.count[a] == 2 && taps.first[a] == taps.first[0] + 2 * a && taps.weights[2 * a] == 1 && taps.weights[2 * a + 1] == 1;
    for (std::size_t r = 0; halving && r < rows.size(); ++r)
        halving = !rows[r].inside || (rows[r].count == 2 && rowWeights[rows[r].offset].second == 1 &&
                                      rowWeights[rows[r].offset + 1].second == 1 &&
                                      rowWeights[rows[r].offset + 1].first == rowWeights[rows[r].offset].first + 1);

    std::vector<const std::uint8_t*> rowData(static_cast<std::size_t>(capacity));
    std::vector<std::int32_t> rowWeight(static_cast<std::size_t>(capacity));
    std::vector<std::int32_t> scratch(static_cast<std::size_t>(bytes));

    const TRowArea area{.firstRow = static_cast<int>(r0),
                        .lastRow = static_cast<int>(r1),
                        .firstColumn = static_cast<int>(pixels > 0 ? ci0 : 0),
                        .lastColumn = static_cast<int>(pixels > 0 ? ci1 : -1)};
    WriteRows(target, area, [&](int y, std::span<Bgr> row) {
        const TRowTaps& t = rows[static_cast<std::size_t>(y - r0)];
        if (!t.inside) return false;
        if (pixels == 0) return true;
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(row.data());
        const auto* tap = rowWeights.data() + t.offset;
        if (t.count == 1 && tap->second == vDivisor) {
            kernels.horizontal(BytesOf(sourceRows.Row(tap->first)), sourceRows.Readable(tap->first), sourceRows.Ahead(tap->first), taps, out);
            return true;
        }
        if (halving && source.GetDepthClass() == DepthClass::Bits24) {
            const int top = tap[0].first, bottom = tap[1].first;
            const int x = 3 * taps.first[0];
            const std::uint8_t* topBytes = BytesOf(sourceRows.Row(top)) + x;
            const std::uint8_t* bottomBytes = BytesOf(sourceRows.Row(bottom)) + x;
            const std::uint8_t* nextTop = topBytes;
            const std::uint8_t* nextBottom = bottomBytes;
            if (y < r1 && rows[static_cast<std::size_t>(y + 1 - r0)].inside) {
                const auto* next = rowWeights.data() + rows[static_cast<std::size_t>(y + 1 - r0)].offset;
                nextTop = BytesOf(sourceRows.Row(next[0].first)) + x;
                nextBottom = BytesOf(sourceRows.Row(next[1].first)) + x;
            }
            kernels.halve(topBytes, sourceRows.Readable(top) - x, bottomBytes, sourceRows.Readable(bottom) - x, nextTop, nextBottom, out,
                          pixels);
            return true;
        }
        for (int k = 0; k < t.count; ++k) {
            rowData[static_cast<std::size_t>(k)] = sampled(tap[k].first);
            rowWeight[static_cast<std::size_t>(k)] = tap[k].second;
        }
        kernels.vertical(out, rowData.data(), rowWeight.data(), t.count, vDivider, bytes, scratch.data());
        return true;
    });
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

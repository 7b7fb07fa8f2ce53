#include "engine/processing/Filter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/ScopeExit.h"
#include "engine/image/RowWriter.h"
#include "engine/processing/ColorRow.h"
#include "engine/processing/FilterRows.h"
#include "engine/processing/Rounding.h"
#include "engine/processing/VectorKernels.h"

namespace varnelo {

namespace {

constexpr int MaxKernelSize = 99;
// The largest radius whose kernel still fits: 2 × 49 + 1 = 99.
constexpr int MaxRadius = (MaxKernelSize - 1) / 2;
// Samples per pass over the taps, so that the sums stay in the first-level cache.
constexpr std::size_t ChunkSamples = 4096;
// Lookup tables larger than this are not worth building; such kernels compute every value.
constexpr std::int64_t MaxLookupEntries = std::int64_t{1} << 22;

[[noreturn]] void ThrowKernelIndex() {
    throw EPGConvFilter({.de = "X-Y-Index außerhalb des zulässigen Bereiches", .en = "X-Y-index out of range"});
}
[[noreturn]] void ThrowWidth() {
    throw EPGConvFilter({.de = "TConvFilter.Width außerhalb 1..99", .en = "TConvFilter.Width outside 1..99"});
}
[[noreturn]] void ThrowHeight() {
    throw EPGConvFilter({.de = "TConvFilter.Height außerhalb 1..99", .en = "TConvFilter.Height outside 1..99"});
}
[[noreturn]] void ThrowSigma() {
    throw EPGConvFilter({.de = "TConvFilter: Sigma außerhalb des zulässigen Bereiches", .en = "TConvFilter: Sigma out of range"});
}
[[noreturn]] void ThrowPercent() {
    throw EPGConvFilter({.de = "TConvFilter: Prozentwert außerhalb des zulässigen Bereiches", .en = "TConvFilter: Percent out of range"});
}

// A builder's weight: nearest(x) as a 32-bit weight; values beyond that range are refused.
template <class Refuse>
std::int32_t NearestWeight(long double x, Refuse refuse) {
    const long double n = RoundHalfEven(x);
    if (!(n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())) refuse();
    return static_cast<std::int32_t>(n);
}

long double OffsetTerm(long double offset) { return offset * 255 * 0.01L; }

constexpr long double Pi = 3.141592653589793238462643383279502884L;

long double Density(TBlurKind kind, long double sigma, long double x) {
    switch (kind) {
        case TBlurKind::bkGauss: return std::exp(-(x * x) / (2 * (sigma * sigma))) / (std::sqrt(2 * Pi) * sigma);
        case TBlurKind::bkTriangle: {
            const long double a = std::sqrt(6.0L) * sigma;
            return std::fabs(x) <= a ? 1 / a - std::fabs(x) / (a * a) : 0;
        }
        case TBlurKind::bkBox: {
            const long double a = std::sqrt(3.0L) * sigma;
            return std::fabs(x) <= a ? 1 / (2 * a) : 0;
        }
    }
    return 0;
}

// One source row as blue, green, red bytes, converted from the palette when the source
// has one. Rows are kept in slots by row number modulo the kernel height, which the rows
// of a top-to-bottom run never collide in.
class SourceRows {
public:
    SourceRows(const TPixelGraphic& source, int slots)
        : source_(source), trueColor_(source.GetDepthClass() == DepthClass::Bits24) {
        if (!trueColor_) {
            slots_.resize(static_cast<std::size_t>(slots));
            tags_.assign(static_cast<std::size_t>(slots), -1);
        }
    }

    // Enough slots for a kernel of this height.
    bool Holds(int kernelHeight) const { return trueColor_ || slots_.size() >= static_cast<std::size_t>(kernelHeight); }

    const std::uint8_t* Row(int y) {
        if (trueColor_) return source_.ScanLine(y).data();
        const std::size_t slot = static_cast<std::size_t>(y) % slots_.size();
        std::vector<Bgr>& row = slots_[slot];
        if (tags_[slot] != y) {
            row.resize(static_cast<std::size_t>(source_.GetWidth()));
            ReadColorRow(source_, y, row);
            tags_[slot] = y;
        }
        return reinterpret_cast<const std::uint8_t*>(row.data());
    }

private:
    const TPixelGraphic& source_;
    bool trueColor_;
    std::vector<std::vector<Bgr>> slots_;
    std::vector<int> tags_;
};

// How the sums of the inside of a row are accumulated.
enum class SumMode {
    Modular16,  // 16-bit sums that wrap: every possible sum lies in a range of fewer than 65536
    Int32,      // every partial sum fits 32 bits and the range fits a lookup table
    PerPixel,   // neither: every pixel by the plain rule
};

}  // namespace

// What the filter derives from its kernel, kept from run to run until the kernel changes.
struct TConvFilter::Prepared {
    struct Tap {
        int kx, ky;
        std::int32_t weight;
    };
    // The values of every sum lowest .. lowest + size − 1 for one weight inside the source.
    struct Table {
        std::int64_t weight = 0;
        long double factor = 0, offset = 0;
        std::vector<std::uint8_t> values;
    };

    explicit Prepared(const TConvFilter& filter) {
        for (int ky = 0; ky < filter.height_; ++ky)
            for (int kx = 0; kx < filter.width_; ++kx) {
                const std::int32_t w = filter.kernel_[static_cast<std::size_t>(kx + ky * filter.width_)];
                weightSum += w;
                (w > 0 ? positive : negative) += w;
                if (w != 0) taps.push_back({kx, ky, w});
            }
        const std::int64_t range = (positive - negative) * 255;
        lowest = negative * 255;
        if (range < 65536)
            mode = SumMode::Modular16;
        else if (positive * 255 <= std::numeric_limits<std::int32_t>::max() &&
                 negative * 255 >= std::numeric_limits<std::int32_t>::min() && range < MaxLookupEntries)
            mode = SumMode::Int32;
        else
            mode = SumMode::PerPixel;
        lookupSize = static_cast<std::size_t>(range + 1);
    }

    // The table for weight w, from slot 0 for the whole kernel's weight and slot 1 for any other.
    const std::uint8_t* Lookup(std::int64_t w, long double factor, long double offset) {
        Table& table = tables[w == weightSum ? 0 : 1];
        if (table.values.empty() || table.weight != w || table.factor != factor || table.offset != offset) {
            table.values.assign(mode == SumMode::Modular16 ? 65536 : lookupSize, 0);
            const long double offsetTerm = OffsetTerm(offset);
            for (std::size_t i = 0; i < lookupSize; ++i)
                table.values[i] = ChannelValue(factor, offsetTerm, lowest + static_cast<std::int64_t>(i), w);
            table.weight = w;
            table.factor = factor;
            table.offset = offset;
            if (w == weightSum) PrepareDivision();
        }
        return table.values.data();
    }

    // With factor 1 and no offset, 16-bit sums of the whole kernel can be divided in vectors
    // instead of looked up (one value at a time), once a multiplier is found that gives every
    // entry of the table. The plain division gives the same bytes but is slower than the table.
    void PrepareDivision() {
        const Table& table = tables[0];
        divides = false;
        const std::int64_t highest = positive * 255;
        if (!UseVectorKernels() || mode != SumMode::Modular16 || table.factor != 1 || OffsetTerm(table.offset) != 0 ||
            weightSum <= 0 || 2 * highest + weightSum > 65535)
            return;
        std::vector<std::uint16_t> sums(lookupSize);
        for (std::size_t i = 0; i < lookupSize; ++i) sums[i] = static_cast<std::uint16_t>(i);
        std::vector<std::uint8_t> out(lookupSize);
        division.bias = static_cast<std::uint16_t>(-lowest);
        division.weight = static_cast<std::uint16_t>(weightSum);
        for (int shift = 0; shift < 16; ++shift) {
            const std::uint64_t multiplier = ((std::uint64_t{1} << (16 + shift)) + 2 * weightSum - 1) / (2 * weightSum);
            if (multiplier > 65535) break;
            division.multiplier = static_cast<std::uint16_t>(multiplier);
            division.shift = shift;
            FilterRowKernels().divide16(out.data(), sums.data(), lookupSize, division);
            if (std::equal(out.begin(), out.end(), table.values.begin())) {
                divides = true;
                return;
            }
        }
    }

    std::vector<Tap> taps;
    std::int64_t weightSum = 0;
    std::int64_t positive = 0;
    std::int64_t negative = 0;
    std::int64_t lowest = 0;
    SumMode mode = SumMode::PerPixel;
    std::size_t lookupSize = 0;
    Table tables[2];
    bool divides = false;
    TRoundingDivision division;
    std::vector<std::uint16_t> sums16;
    std::vector<std::int32_t> sums32;
    std::vector<const std::uint8_t*> starts;  // per tap of the current row
    std::vector<std::int32_t> weights;
    std::vector<std::uint16_t> weights16;          // modulo 65536
    std::vector<const std::uint8_t*> chunkStarts;
};

struct TConvFilter::Rows : SourceRows {
    using SourceRows::SourceRows;
};

void TPGFilter::FilterRow(int y, std::span<Bgr> row) {
    for (std::size_t x = 0; x < row.size(); ++x) row[x] = Bgr::FromRGB(FilterPixel(static_cast<int>(x), y));
}

TConvFilter::TConvFilter() = default;
TConvFilter::~TConvFilter() = default;

TConvFilter::Prepared& TConvFilter::Prepare() {
    if (!prepared_) prepared_ = std::make_unique<Prepared>(*this);
    return *prepared_;
}

void TConvFilter::SetWidth(int width) {
    if (width < 1 || width > MaxKernelSize) ThrowWidth();
    Resize(width, height_);
}

void TConvFilter::SetHeight(int height) {
    if (height < 1 || height > MaxKernelSize) ThrowHeight();
    Resize(width_, height);
}

void TConvFilter::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    kernel_.assign(static_cast<std::size_t>(width_ * height_), 0);
    prepared_.reset();
}

std::int32_t TConvFilter::GetKernel(int x, int y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) ThrowKernelIndex();
    return kernel_[static_cast<std::size_t>(x + y * width_)];
}

void TConvFilter::SetKernel(int x, int y, std::int32_t value) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) ThrowKernelIndex();
    kernel_[static_cast<std::size_t>(x + y * width_)] = value;
    prepared_.reset();
}

void TConvFilter::SetBlurKernel(TBlurKind kind, bool radial, long double sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma)) ThrowSigma();
    const long double f0 = Density(kind, sigma, 0);
    if (!(f0 > 0) || !std::isfinite(f0 * f0)) ThrowSigma();

    // A box weighs 1 wherever its density is above 0; the other kinds weigh their density,
    // scaled so that the middle weighs 16.
    const bool box = kind == TBlurKind::bkBox;
    const long double scale = radial ? 16 / f0 : 16 / (f0 * f0);
    const auto density = [&](long double dx, long double dy) {
        return radial ? Density(kind, sigma, std::sqrt(dx * dx + dy * dy)) : Density(kind, sigma, dx) * Density(kind, sigma, dy);
    };
    // Whether the kernel still has a cell of weight at distance r on an axis.
    const auto reaches = [&](int r) {
        const long double fr = Density(kind, sigma, r);
        if (box) return fr > 0;
        return RoundHalfEven(radial ? fr * scale : f0 * fr * scale) > 0;
    };
    int radius = 0;
    while (radius <= MaxRadius && reaches(radius + 1)) ++radius;
    if (radius > MaxRadius) ThrowWidth();
    const int size = 2 * radius + 1;
    std::vector<std::int32_t> cells(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const long double v = density(x - radius, y - radius);
            cells[static_cast<std::size_t>(x + y * size)] = box ? (v > 0 ? 1 : 0) : NearestWeight(v * scale, ThrowSigma);
        }
    width_ = height_ = 2 * radius + 1;
    kernel_ = std::move(cells);
    XOrigin = YOrigin = -radius;
    Offset = 0;
    Factor = 1.0L;
    prepared_.reset();
}

void TConvFilter::SetSharpenKernel(TBlurKind kind, bool radial, long double sigma, long double percent) {
    if (!(percent > 0) || !std::isfinite(percent)) ThrowPercent();
    TConvFilter blur;
    blur.SetBlurKernel(kind, radial, sigma);
    std::int64_t sum = 0;
    for (std::int32_t& w : blur.kernel_) {
        sum += w;
        w = -w;
    }
    blur.kernel_[static_cast<std::size_t>(-blur.XOrigin - blur.YOrigin * blur.width_)] =
        NearestWeight(100 / percent * static_cast<long double>(sum), ThrowPercent);
    width_ = blur.width_;
    height_ = blur.height_;
    kernel_ = std::move(blur.kernel_);
    XOrigin = blur.XOrigin;
    YOrigin = blur.YOrigin;
    Offset = 0;
    Factor = 1.0L;
    prepared_.reset();
}

void TConvFilter::BeginFilter(const TPixelGraphic& source) {
    TPGFilter::BeginFilter(source);
    source.CompletePendingDrawing();
    rows_ = std::make_unique<Rows>(source, height_);
    // The table of the whole kernel now, so that every thread's copy starts with it.
    Prepared& prepared = Prepare();
    if (prepared.mode != SumMode::PerPixel) prepared.Lookup(prepared.weightSum, Factor, Offset);
}

std::function<void(int y, std::span<Bgr> row)> TConvFilter::ThreadRows() {
    // A derived filter may compute its rows otherwise; it keeps them on the calling thread.
    if (Source() == nullptr || !prepared_ || typeid(*this) != typeid(TConvFilter)) return {};
    struct State {
        Prepared prepared;
        Rows rows;
    };
    auto state = std::make_shared<State>(State{*prepared_, Rows(*Source(), height_)});
    return [this, state](int y, std::span<Bgr> row) { RowWith(state->prepared, state->rows, y, row); };
}

void TConvFilter::EndFilter() {
    rows_.reset();
    TPGFilter::EndFilter();
}

TRGB TConvFilter::FilterPixel(int x, int y) {
    if (Source() == nullptr || !rows_) return 0;
    if (!rows_->Holds(height_)) rows_ = std::make_unique<Rows>(*Source(), height_);
    return PixelWith(*rows_, x, y);
}

TRGB TConvFilter::PixelWith(Rows& rows, int x, int y) const {
    const int sourceWidth = Source()->GetWidth(), sourceHeight = Source()->GetHeight();
    std::int64_t sr = 0, sg = 0, sb = 0, w = 0;
    for (int ky = 0; ky < height_; ++ky) {
        const std::int64_t sy = std::int64_t{y} + YOrigin + ky;
        if (sy < 0 || sy >= sourceHeight) continue;
        const std::uint8_t* row = rows.Row(static_cast<int>(sy));
        for (int kx = 0; kx < width_; ++kx) {
            const std::int64_t sx = std::int64_t{x} + XOrigin + kx;
            if (sx < 0 || sx >= sourceWidth) continue;
            const std::int64_t weight = kernel_[static_cast<std::size_t>(kx + ky * width_)];
            const std::uint8_t* p = row + 3 * sx;
            sb += weight * p[0];
            sg += weight * p[1];
            sr += weight * p[2];
            w += weight;
        }
    }
    const long double offsetTerm = OffsetTerm(Offset);
    return MakeRGB(ChannelValue(Factor, offsetTerm, sr, w), ChannelValue(Factor, offsetTerm, sg, w),
                   ChannelValue(Factor, offsetTerm, sb, w));
}

// The row as the sum of its taps over whole rows of bytes: the inside columns, where every
// kernel column lies within the source, through the table of the weight of the kernel rows
// inside (or divided in vectors); the columns near the left and right edge pixel by pixel.
void TConvFilter::FilterRow(int y, std::span<Bgr> row) {
    if (Source() == nullptr || !rows_) return TPGFilter::FilterRow(y, row);
    if (!rows_->Holds(height_)) rows_ = std::make_unique<Rows>(*Source(), height_);
    RowWith(Prepare(), *rows_, y, row);
}

void TConvFilter::RowWith(Prepared& prepared, Rows& rows, int y, std::span<Bgr> row) const {
    const int sourceWidth = Source()->GetWidth(), sourceHeight = Source()->GetHeight();
    const std::int64_t count = static_cast<std::int64_t>(row.size());
    const std::int64_t top = std::int64_t{y} + YOrigin;
    const int firstRow = static_cast<int>(std::clamp<std::int64_t>(-top, 0, height_));
    const int endRow = static_cast<int>(std::clamp<std::int64_t>(sourceHeight - top, firstRow, height_));
    const bool allRows = firstRow == 0 && endRow == height_;
    // Rows near the top and bottom need a table of their own, which only pays when it is small.
    const bool rowsByTable = prepared.mode != SumMode::PerPixel && (allRows || prepared.lookupSize <= 65536);
    std::int64_t first = 0, last = 0;  // the inside columns, first ≤ x < last
    if (rowsByTable && firstRow < endRow) {
        first = std::clamp<std::int64_t>(-std::int64_t{XOrigin}, 0, count);
        last = std::clamp<std::int64_t>(std::int64_t{sourceWidth} - XOrigin - width_ + 1, first, count);
    }
    for (std::int64_t x = 0; x < first; ++x) row[static_cast<std::size_t>(x)] = Bgr::FromRGB(PixelWith(rows, static_cast<int>(x), y));
    for (std::int64_t x = last; x < count; ++x) row[static_cast<std::size_t>(x)] = Bgr::FromRGB(PixelWith(rows, static_cast<int>(x), y));
    if (first == last) return;

    std::int64_t weight = 0;
    prepared.starts.clear();
    std::vector<std::int32_t>& weights = prepared.weights;
    weights.clear();
    for (const Prepared::Tap& tap : prepared.taps) {
        if (tap.ky < firstRow || tap.ky >= endRow) continue;
        weight += tap.weight;
        // Byte 0 of the inside in the tap's source row.
        prepared.starts.push_back(rows.Row(static_cast<int>(top + tap.ky)) + 3 * (first + XOrigin + tap.kx));
        weights.push_back(tap.weight);
    }
    const std::uint8_t* table = prepared.Lookup(weight, Factor, Offset);
    const bool divide = allRows && prepared.divides && UseVectorKernels();
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(row.data()) + 3 * first;
    const std::size_t samples = static_cast<std::size_t>(3 * (last - first));
    const TFilterRowKernels& kernels = FilterRowKernels();

    if (prepared.mode == SumMode::Modular16) {
        prepared.sums16.resize(std::min(samples, ChunkSamples));
        prepared.chunkStarts.resize(weights.size());
        prepared.weights16.assign(weights.begin(), weights.end());
        const auto bias = static_cast<std::uint16_t>(-prepared.lowest);
        for (std::size_t begin = 0; begin < samples; begin += ChunkSamples) {
            const std::size_t n = std::min(ChunkSamples, samples - begin);
            std::uint16_t* sums = prepared.sums16.data();
            for (std::size_t t = 0; t < weights.size(); ++t) prepared.chunkStarts[t] = prepared.starts[t] + begin;
            kernels.sumTaps16(sums, prepared.chunkStarts.data(), prepared.weights16.data(), weights.size(), n, bias);
            if (divide)
                kernels.divide16(out + begin, sums, n, prepared.division);
            else
                Lookup16(out + begin, sums, n, table);
        }
    } else {
        prepared.sums32.resize(std::min(samples, ChunkSamples));
        const auto bias = static_cast<std::int32_t>(-prepared.lowest);
        for (std::size_t begin = 0; begin < samples; begin += ChunkSamples) {
            const std::size_t n = std::min(ChunkSamples, samples - begin);
            std::int32_t* sums = prepared.sums32.data();
            std::fill_n(sums, n, bias);
            for (std::size_t t = 0; t < weights.size(); ++t) AddTap32(sums, prepared.starts[t] + begin, n, weights[t]);
            Lookup32(out + begin, sums, n, table);
        }
    }
}

void RefuseTargetAsSource(const TPixelGraphic& target, const TPixelGraphic& source) {
    if (&target == &source)
        throw EPGFilter({.de = "Dieser Filter kann nicht auf eine zum Ziel identische Quelle angewendet werden",
                         .en = "Cannot apply this filter to a source that is identical to the target"});
}

void ApplyFilter(TPixelGraphic& target, TPGFilter& filter, const TPixelGraphic& source) {
    const bool sameImage = &target == &source;
    if (!filter.IsPointFilter()) RefuseTargetAsSource(target, source);
    if (!sameImage) target.SetSize(source.GetWidth(), source.GetHeight(), target.GetDepthClass());
    if (target.GetWidth() <= 0 || target.GetHeight() <= 0) return;

    // EndFilter runs once, also on failure.
    const auto endFilter = [&filter] { filter.EndFilter(); };
    if (filter.IsPointFilter() && target.GetDepthClass() != DepthClass::Bits24 && target.GetDepthClass() >= source.GetDepthClass()) {
        if (!sameImage) target.Assign(source);
        if (target.GetPaletteCount() > 0) {
            filter.BeginFilter(source);
            const TScopeExit guard(endFilter);
            for (int i = 0; i < target.GetPaletteCount(); ++i) target.SetPaletteEntry(i, filter.FilterColor(target.GetPaletteEntry(i)));
        }
        target.DoChange();
        return;
    }

    filter.BeginFilter(source);
    TScopeExit guard(endFilter);
    const TRowArea area{.firstRow = 0, .lastRow = target.GetHeight() - 1, .firstColumn = 0, .lastColumn = target.GetWidth() - 1};
    // EndFilter comes after OnProgressEnd and before the change notification.
    const auto end = [&guard] { guard.Run(); };
    if (!filter.ThreadRows()) {
        WriteRows(
            target, area,
            [&](int y, std::span<Bgr> row) {
                filter.FilterRow(y, row);
                return true;
            },
            end);
        return;
    }
    WriteRowsInParallel(
        target, area,
        [&]() -> TRowFill {
            return [rows = filter.ThreadRows()](int y, std::span<Bgr> row) {
                rows(y, row);
                return true;
            };
        },
        source.GetDepthClass() != DepthClass::Bits24, end);
}

}  // namespace varnelo

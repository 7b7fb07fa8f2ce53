/*
 * Copies a picture row by row and blends a frame colour into each copied row, by integer band
 * shares for a rectangle or by the distance to an ellipse for an oval. BorderFrom sizes the
 * target, settles the cases too small for a fade by filling with the colour, and otherwise hands a
 * row fill to the parallel row writer. Each fill first reads the source row and then frames it in
 * place, so the blending must come second.
 */
#include "engine/processing/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Numeric.h"
#include "engine/image/RowWriter.h"
#include "engine/processing/Filter.h"
#include "engine/processing/ColorRow.h"

namespace varnelo {

namespace {

// The colour's share f in 1/1024.
std::uint8_t Mix(std::uint8_t channel, int color, int f) {
    // At f = 1024 the result is the colour itself, at 0 the channel unchanged; channel 100, colour
    // 200 and f = 512 give 150.
    return static_cast<std::uint8_t>((channel * (1024 - f) + color * f) / 1024);
}

struct Blend {
    Bgr color;
    void operator()(Bgr& p, int f) const {
        p.b = Mix(p.b, color.b, f);
        p.g = Mix(p.g, color.g, f);
        p.r = Mix(p.r, color.r, f);
    }
};

// Integer rule: d pixels from the edge, within a band of width bw ≥ 2 (0 ≤ d ≤ bw − 1).
// 64-bit, so that any width fits.
int BandShare(std::int64_t bw, std::int64_t d) { return static_cast<int>((bw - 1 - d) * 1024 / (bw - 1)); }

// The bands are blended one after another, so they add up at the corners: with bw = 5, the pixel
// at x = y = 2 gets a share of 512 twice and ends at three quarters colour. The top and left tests
// also admit d = bw − 1, where the share is 0 and nothing changes.
void RectangularRow(std::span<Bgr> row, int y, int width, int height, std::int64_t bw, const Blend& blend) {
    const bool top = y < bw, bottom = y > height - bw;
    const int topShare = top ? BandShare(bw, y) : 0;
    const int bottomShare = bottom ? BandShare(bw, height - 1 - y) : 0;
    for (int x = 0; x < width; ++x) {
        Bgr& p = row[static_cast<std::size_t>(x)];
        if (top) blend(p, topShare);
        if (bottom) blend(p, bottomShare);
        if (x < bw) blend(p, BandShare(bw, x));
        if (x > width - bw) blend(p, BandShare(bw, width - 1 - x));
    }
}

// Floating-point rule: the distance to the ellipse along the ray from the centre, each
// axis scaled by the other's semi-axis ratio.
void OvalRow(std::span<Bgr> row, int y, int width, int height, long double bw, const Blend& blend) {
    // Semi-axes of the ellipse; the caller admits only widths and heights above 2, so both are at
    // least 1 and the ratios below are defined.
    const long double a = (width - 1) / 2.0L, b = (height - 1) / 2.0L;
    const long double dy = y - (height - 1) / 2.0L;
    for (int x = 0; x < width; ++x) {
        Bgr& p = row[static_cast<std::size_t>(x)];
        const long double dx = x - (width - 1) / 2.0L;
        long double ex = 0, ey = 0;
        // The ray is vertical here and has no finite slope, so it meets the ellipse at its top or
        // bottom.
        if (dx == 0) {
            ey = dy > 0 ? b : -b;
        } else {
            const long double m = dy / dx;
            // Solves x² / a² + (m × x)² / b² = 1 for x; the sign then follows dx, so that the
            // point lies on the pixel's side.
            ex = b / std::sqrt(m * m + (b / a) * (b / a));
            if (dx < 0) ex = -ex;
            ey = m * ex;
        }
        if (std::fabs(dx) > std::fabs(ex) || std::fabs(dy) > std::fabs(ey)) {
            p = blend.color;
            continue;
        }
        // With a = 100 and b = 50, a pixel 10 inside the left end counts as √(100 × 0.5) ≈ 7.07.
        // For a circle this is the plain distance.
        const long double dist = std::sqrt((dx - ex) * (dx - ex) * (b / a) + (dy - ey) * (dy - ey) * (a / b));
        if (dist >= bw - 1) continue;
        blend(p, Floor((bw - 1 - dist) * 1024 / (bw - 1)));
    }
}

}  // namespace

void BorderFrom(TPixelGraphic& target, bool oval, int borderWidth, TRGB color, const TPixelGraphic& source) {
    RefuseTargetAsSource(target, source);
    const int width = source.GetWidth(), height = source.GetHeight();
    target.SetSize(width, height, target.GetDepthClass());
    const Blend blend{Bgr::FromRGB(color)};

    // A width below 2 would make the divisor bw − 1 zero or negative in both rules.
    if (width <= 2 || height <= 2 || borderWidth < 2) {
        if (width <= 0 || height <= 0) {
            target.DoChange();
            return;
        }
        const TRowArea area{.firstRow = 0, .lastRow = height - 1, .firstColumn = 0, .lastColumn = width - 1,
                            .progressEvents = false, .rowEvents = false};
        WriteRows(target, area, [&](int, std::span<Bgr> row) {
            for (Bgr& p : row) p = blend.color;
            return true;
        });
        return;
    }

    source.CompletePendingDrawing();  // the threads below only read it
    const TRowArea area{.firstRow = 0, .lastRow = height - 1, .firstColumn = 0, .lastColumn = width - 1};
    const bool mayFail = source.GetDepthClass() != DepthClass::Bits24;
    // Each call makes a fill with a scratch row of its own, so fills running side by side do not
    // share one.
    const auto makeFill = [&]() -> TRowFill {
        // A palette source is read aside first, so that an index outside its palette fails
        // before anything of the row is written.
        return [&, scratch = std::vector<Bgr>(mayFail ? static_cast<std::size_t>(width) : 0)](int y, std::span<Bgr> row) mutable {
            if (mayFail) {
                ReadColorRow(source, y, scratch);
                std::copy(scratch.begin(), scratch.end(), row.begin());
            } else {
                ReadColorRow(source, y, row);
            }
            if (oval)
                OvalRow(row, y, width, height, borderWidth, blend);
            else
                RectangularRow(row, y, width, height, borderWidth, blend);
            return true;
        };
    };
    WriteRowsInParallel(target, area, makeFill, mayFail);
}

}  // namespace varnelo

#pragma once
// Filters compute every pixel of a target picture from a source picture; the
// convolution filter is the one the pipeline sharpens with.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/color/Rgb.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// The density from which the convolution filter builds a blur or sharpening kernel.
enum class TBlurKind : std::uint8_t { bkGauss, bkTriangle, bkBox };

// The root of the filter classes, with nothing of its own: a filter can be held and
// destroyed through it.
class TPGFilterClass {
public:
    virtual ~TPGFilterClass() = default;
};

// The protocol of a filter run: BeginFilter, then the pixels, then EndFilter.
class TPGFilter : public TPGFilterClass {
public:

    virtual void BeginFilter(const TPixelGraphic& source) { source_ = &source; }
    // The colour of target pixel (x, y); the base gives black.
    virtual TRGB FilterPixel(int x, int y) { return 0; }
    // Target row y, columns 0 .. row.size() - 1: the colours FilterPixel gives, for
    // filters that are faster a row at a time.
    virtual void FilterRow(int y, std::span<Bgr> row);
    // For filters whose rows may be computed on several threads side by side during a run: a
    // row function like FilterRow with state of its own, for one thread; may be called on any
    // thread of the run. Empty (the base) keeps every row on the calling thread's FilterRow.
    virtual std::function<void(int y, std::span<Bgr> row)> ThreadRows() { return {}; }
    virtual void EndFilter() { source_ = nullptr; }
    // True when a pixel's result depends only on that pixel's colour (FilterColor).
    virtual bool IsPointFilter() const { return false; }
    virtual TRGB FilterColor(TRGB color) { return color; }

    // The source of the current run; nullptr outside one.
    const TPixelGraphic* Source() const { return source_; }

private:
    const TPixelGraphic* source_ = nullptr;
};

// A convolution with an integer kernel of 1..99 × 1..99 weights. Each channel is
// nearest(Factor × S / W + Offset × 2.55), where S is the weighted sum and W the sum of the
// weights of the cells that lie inside the source (without the division when W is 0),
// rounded halves to even and limited to 0..255. Computed in extended precision.
class TConvFilter : public TPGFilter {
public:
    TConvFilter();
    ~TConvFilter() override;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // A size outside 1..99 raises EPGConvFilter; a new size clears every weight to 0.
    void SetWidth(int width);
    void SetHeight(int height);
    // Cell (x, y), 0 ≤ x < width, 0 ≤ y < height; outside raises EPGConvFilter.
    std::int32_t GetKernel(int x, int y) const;
    void SetKernel(int x, int y, std::int32_t value);

    // Kernel column 0 and row 0 relative to the filtered pixel.
    int XOrigin = 0;
    int YOrigin = 0;
    // Added to each channel, in percent of 255.
    long double Offset = 0;
    // Multiplies the normalised sum.
    long double Factor = 1;

    // A centred blur kernel of the density kind with standard deviation sigma (> 0), its
    // centre 16 (1 for bkBox); radial weighs cells by their distance, otherwise by the
    // product of the two axes. Resets Offset and Factor. A radius of 50 or more raises
    // the width error and keeps the kernel.
    void SetBlurKernel(TBlurKind kind, bool radial, long double sigma);
    // The blur kernel negated, with the centre nearest(100 / percent × the blur's sum);
    // percent > 0, smaller values sharpen less.
    void SetSharpenKernel(TBlurKind kind, bool radial, long double sigma, long double percent);

    void BeginFilter(const TPixelGraphic& source) override;
    TRGB FilterPixel(int x, int y) override;
    void FilterRow(int y, std::span<Bgr> row) override;
    std::function<void(int y, std::span<Bgr> row)> ThreadRows() override;
    void EndFilter() override;

private:
    struct Prepared;
    struct Rows;
    Prepared& Prepare();
    TRGB PixelWith(Rows& rows, int x, int y) const;
    void RowWith(Prepared& prepared, Rows& rows, int y, std::span<Bgr> row) const;
    // A new size clears every weight; the same size keeps them.
    void Resize(int width, int height);
    int width_ = 1;
    int height_ = 1;
    std::vector<std::int32_t> kernel_{1};
    std::unique_ptr<Prepared> prepared_;  // derived from the kernel
    std::unique_ptr<Rows> rows_;          // the source's rows during a run
};

// Filters source into target. The target takes the source's size and keeps its depth; a
// point filter on a palette target at least as deep as the source filters the palette
// instead. Only a point filter may have the target as its source (else EPGFilter).
// Progress per row: Step y, Max height − 1; Abort stops after the row.
void ApplyFilter(TPixelGraphic& target, TPGFilter& filter, const TPixelGraphic& source);

// Raises EPGFilter when source is target: operations that read whole neighbourhoods of the
// source cannot write into it.
void RefuseTargetAsSource(const TPixelGraphic& target, const TPixelGraphic& source);

}  // namespace varnelo

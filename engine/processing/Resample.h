#pragma once
// Resampling and copying from one picture into another, converting the depth on the
// way: a 24-bit target gets the computed colours, a palette target the dithered or the
// nearest index. The target's size, depth and palette are set beforehand and kept.

#include "engine/core/Rect.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// Resamples the source rectangle src onto the target rectangle dest with the sampling
// the target's StretchMode selects per axis; equal extents on both axes copy instead.
// Pixels outside the target, and those whose samples fall outside the source, are left
// as they are. Events on the target: OnProgressStart, OnProgress per written row
// (Step = row - first row inside the target, Max = rows inside - 1; Abort stops after
// the row), OnProgressEnd, OnChange. Extents whose sums would not fit the kernels' 32 bits
// (roughly 2·S·D above 2^31 for a source extent S onto D, after common factors cancel) raise
// EPGInvalidSize before anything changes.
void StretchRect(TPixelGraphic& target, const TRect& dest, const TPixelGraphic& source, const TRect& src);

// The whole source onto the whole target.
void StretchFrom(TPixelGraphic& target, const TPixelGraphic& source);

// Copies dest.width x dest.height pixels from (srcX, srcY) of the source to (dest.x, dest.y),
// pixel for pixel. Between two 24-bit pictures rows move as blocks without OnProgress.
void CopyRect(TPixelGraphic& target, const TRect& dest, const TPixelGraphic& source, int srcX, int srcY);

}  // namespace varnelo

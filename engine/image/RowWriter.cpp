#include "engine/image/RowWriter.h"

#include <vector>

namespace varnelo {

namespace {

struct DitherBuffersGuard {
    TPixelGraphic& image;
    ~DitherBuffersGuard() { image.FreeDitherBuffers(); }
};

// Palette targets, one pixel at a time in the visiting order of row y.
void StorePaletteRow(TPixelGraphic& target, int y, int x0, std::span<const Bgr> row, bool dithering) {
    const int count = static_cast<int>(row.size());
    const bool reverse = (y & 1) != 0;
    for (int k = 0; k < count; ++k) {
        const int i = reverse ? count - 1 - k : k;
        const Bgr p = row[static_cast<std::size_t>(i)];
        if (dithering)
            target.DitherPixel(x0 + i, y, p.r, p.g, p.b);
        else
            target.SetPixelColor(x0 + i, y, p.ToRGB());
    }
}

}  // namespace

void WriteRows(TPixelGraphic& target, const TRowArea& area, const TRowFill& fill) {
    const bool trueColor = target.GetDepthClass() == DepthClass::Bits24;
    const bool dithering = target.GetDither() && !trueColor;
    DitherBuffersGuard guard{target};
    if (dithering)
        target.PrepareDither();
    else
        target.FreeDitherBuffers();

    const int columns = area.lastColumn >= area.firstColumn ? area.lastColumn - area.firstColumn + 1 : 0;
    std::vector<Bgr> buffer(trueColor ? 0 : static_cast<std::size_t>(columns));

    if (area.progressEvents) target.ProgressStart(&target);
    for (int y = area.firstRow; y <= area.lastRow; ++y) {
        if (dithering && area.ditherSkippedRows) target.NextDitherRow();
        std::span<Bgr> row;
        if (trueColor && columns > 0)
            row = {reinterpret_cast<Bgr*>(target.ScanLine(y).data()) + area.firstColumn, static_cast<std::size_t>(columns)};
        else
            row = buffer;
        if (!fill(y, row)) continue;
        if (dithering && !area.ditherSkippedRows) target.NextDitherRow();
        if (!trueColor) StorePaletteRow(target, y, area.firstColumn, row, dithering);
        if (area.rowEvents && target.Progress(&target, y - area.firstRow, area.lastRow - area.firstRow)) break;
    }
    if (area.progressEvents) target.ProgressEnd(&target);
    target.FreeDitherBuffers();
    target.DoChange();
}

}  // namespace varnelo

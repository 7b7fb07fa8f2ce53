#include "engine/image/RowWriter.h"

#include <vector>

namespace varnelo {

namespace {

struct DitherBuffersGuard {
    TPixelGraphic& image;
    ~DitherBuffersGuard() { image.FreeDitherBuffers(); }
};

}  // namespace

void WriteRows(TPixelGraphic& target, const TRowArea& area, const TRowFill& fill, const std::function<void()>& finish) {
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
        if (dithering)
            target.DitherRow(y, row, area.firstColumn);
        else if (!trueColor)
            target.MapRow(y, row, area.firstColumn);
        if (area.rowEvents && target.Progress(&target, y - area.firstRow, area.lastRow - area.firstRow)) break;
    }
    if (area.progressEvents) target.ProgressEnd(&target);
    if (finish) finish();
    target.FreeDitherBuffers();
    target.DoChange();
}

}  // namespace varnelo

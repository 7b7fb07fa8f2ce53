#pragma once
// The body every reader's fuzz target shares: the header summary and the decoding of
// one input, each of which may refuse the data with the engine's errors but nothing else.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Errors.h"
#include "engine/core/Stream.h"
#include "engine/formats/FileFormat.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// Rows of a picture TouchPixels reads at most, spread evenly from the first to the last.
inline constexpr int TouchedRows = 64;

// Reads the first and last byte of the pixel memory and of a bounded sample of rows, the
// last row among them, so that a picture whose size and memory disagree shows up under the
// address sanitizer, and a tall picture costs no more than a short one.
inline unsigned TouchPixels(const TPixelGraphic& graphic) {
    if (graphic.GetEmpty()) return 0;
    const std::uint8_t* bits = graphic.Bits();
    unsigned sum = bits[0] + bits[graphic.ImageSize() - 1];
    const int height = graphic.GetHeight();
    const int step = std::max(1, height / TouchedRows);
    for (int y = 0;; y += step) {
        if (y >= height - 1) y = height - 1;
        std::span<const std::uint8_t> row = graphic.ScanLine(y);
        sum += row.front() + row.back();
        if (y == height - 1) break;
    }
    return sum;
}

inline void FuzzGetInfo(TFileFormatReader& reader, TStream& stream) {
    TFileInfo info;
    try {
        reader.GetInfo(stream, info);
    } catch (const EPixelGraphic&) {
    } catch (const EStreamError&) {
    }
}

inline void FuzzReadFromStream(TFileFormatReader& reader, TStream& stream) {
    TPixelGraphic graphic;
    graphic.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    graphic.BeginUpdate();
    try {
        reader.ReadFromStream(stream, graphic);
    } catch (const EPixelGraphic&) {
    } catch (const EStreamError&) {
    }
    graphic.EndUpdate();
    volatile unsigned sink = TouchPixels(graphic);
    (void)sink;
}

inline int FuzzReader(TFileFormatReader& reader, const std::uint8_t* data, std::size_t size) {
    TSpanStream stream(std::span<const std::uint8_t>(data, size));
    (void)reader.CheckHeader(ReadHeader(stream));
    FuzzGetInfo(reader, stream);
    stream.SetPosition(0);
    FuzzReadFromStream(reader, stream);
    return 0;
}

}  // namespace varnelo

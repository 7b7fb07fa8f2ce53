#pragma once
// The body every reader's fuzz target shares: the header summary and the decoding of
// one input, each of which may refuse the data with the engine's errors but nothing else.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Errors.h"
#include "engine/core/Stream.h"
#include "engine/formats/FileFormat.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// Reads the first and last stored byte of every row, so that a picture whose size and
// memory disagree shows up under the address sanitizer.
inline unsigned TouchPixels(const TPixelGraphic& graphic) {
    if (graphic.GetEmpty()) return 0;
    unsigned sum = 0;
    for (int y = 0; y < graphic.GetHeight(); ++y) {
        std::span<const std::uint8_t> row = graphic.ScanLine(y);
        sum += row.front() + row.back();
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

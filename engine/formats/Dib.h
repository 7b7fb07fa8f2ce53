#pragma once
// The device-independent bitmap: a core (OS/2, 12 bytes) or info (Windows, 40 bytes)
// header, the colour table and the pixel rows, bottom row first. A packed DIB, as the
// clipboard holds it, is the info header form; a BMP file puts a file header before it.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Stream.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

inline constexpr int CoreHeaderSize = 12;
inline constexpr int InfoHeaderSize = 40;

// A DIB header after its checks. The core header's fields are widened to the info header's.
struct TDIBHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows stored top-down
    int bitCount = 0;         // 1, 4, 8 or 24
    std::uint32_t compression = 0;  // 0 uncompressed, 1 RLE8, 2 RLE4
    std::uint32_t sizeImage = 0;    // bytes of run-length data
    std::uint32_t clrUsed = 0;      // colour-table entries; 0 means the depth's capacity
};

// Reads the 12- or 40-byte header at the stream's position; missing bytes count as 0.
// Planes, bit count and compression are checked with EPGBMPFileFormatReader.
TDIBHeader ReadDIBHeader(TStream& stream, bool coreHeader);

// Reads a DIB at the stream's position into picture: size, depth, palette and pixels.
// Fires OnProgressStart, OnProgress (Sender = picture) and OnProgressEnd, the last also
// when it raises. A short stream is no error: pixels it does not reach stay 0. Run-length data
// of biSizeImage 0 is the rest of the stream. Pixels that index past the colour table get black
// entries.
void ReadDIB(TPixelGraphic& picture, TStream& stream, bool coreHeader);
// The same, with the pixels read from the stream position pixelsAt when that lies after the
// colour table and inside the stream (a file's offset of its pixels), else right after the table.
void ReadDIB(TPixelGraphic& picture, TStream& stream, bool coreHeader, std::int64_t pixelsAt);
// Reads a packed DIB (info header) from memory.
void ReadDIB(TPixelGraphic& picture, std::span<const std::uint8_t> packedDIB);

// The bytes WriteDIB writes: header, colour table and pixels.
std::int64_t GetDIBSize(const TPixelGraphic& picture);
// Writes picture as an uncompressed packed DIB at the stream's position.
void WriteDIB(const TPixelGraphic& picture, TStream& stream);
// The packed DIB of picture, GetDIBSize bytes.
std::vector<std::uint8_t> PackedDIB(const TPixelGraphic& picture);

}  // namespace varnelo

/*
 * Decodes run-length encoded PCX images of four layouts: 1 bit in one or four planes, and 8 bits
 * in one or three. ReadFromStream parses and checks the header, sets depth and palette, and gives
 * the picture its height only after the line length and the remaining file size have been tested.
 * Each line is then unpacked with all its planes into one buffer by DecodeLine and rearranged into
 * the picture's row by StoreRow. GetInfo shares the header parsing but not the layout test, so it
 * can also describe layouts that loading refuses.
 */
#include "engine/formats/Pcx.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ByteReader.h"
#include "engine/core/Errors.h"
#include "engine/core/Settings.h"
#include "engine/formats/BufferedInput.h"
#include "engine/image/ProgressFrame.h"

namespace varnelo {

namespace {

// Being noreturn, it lets LayoutDepth end in a refusal without returning a depth.
[[noreturn]] void ThrowUnknown(TText text) { throw EPGPCXFileFormatReader(text); }

// Also handed to ByteReader and BufferedInput as their end-of-data callback, so a short header and
// a short raster give the same error.
void ThrowEndOfFile() { throw EPGPCXFileFormatReader({.de = "PCX: Unerwartetes Dateiende", .en = "PCX: Unexpected end of file"}); }

constexpr std::size_t HeaderSize = 128;
// The 256-colour palette: a marker byte 12 and 256 red, green, blue triples, at the end of the file.
constexpr std::int64_t PaletteSize = 769;

// The header fields that decoding needs. width and height are computed from the corner coordinates
// and can be zero or negative until ReadFromStream has dealt with them; bytesPerPlaneLine is the
// length of one plane within a decoded line and may exceed what width needs.
struct PcxHeader {
    int version = 0;
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
    std::array<std::uint8_t, 48> colorMap{};
    int reserved = 0;
    int planes = 0;
    int bytesPerPlaneLine = 0;
    int paletteInfo = 0;
};

// Reads the 128 header bytes; the end-of-file error when the stream holds fewer.
PcxHeader ReadPcxHeader(TStream& stream) {
    std::array<std::uint8_t, HeaderSize> bytes{};
    if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) ThrowEndOfFile();
    ByteReader reader(bytes, ThrowEndOfFile);
    PcxHeader header;
    reader.Skip(1);  // manufacturer, tested by the header check
    header.version = reader.U8();
    reader.Skip(1);  // encoding: the raster is always run-length encoded
    header.bitsPerPixel = reader.U8();
    // The corners are signed 16-bit and inclusive: 0 and 639 give a width of 640. Subtracting them
    // as int cannot overflow; the results lie between -65534 and 65536.
    int xMin = reader.I16LE();
    int yMin = reader.I16LE();
    int xMax = reader.I16LE();
    int yMax = reader.I16LE();
    header.width = xMax - xMin + 1;
    header.height = yMax - yMin + 1;
    reader.Skip(4);  // resolution
    auto colorMap = reader.Take(48);
    std::memcpy(header.colorMap.data(), colorMap.data(), colorMap.size());
    header.reserved = reader.U8();
    header.planes = reader.U8();
    header.bytesPerPlaneLine = reader.U16LE();
    header.paletteInfo = reader.I16LE();
    return header;
}

// Refuses what no layout can be: PaletteInfo and Reserved.
void CheckPcxHeader(const PcxHeader& header) {
    if (header.paletteInfo != 1)
        ThrowUnknown({.de = "PCX: Unbekanntes PCX-Dateiformat (PaletteInfo<>1)", .en = "PCX: Unknown PCX-file-format (PaletteInfo<>1)"});
    if (header.reserved != 0)
        ThrowUnknown({.de = "PCX: Unbekanntes PCX-Dateiformat (Reserved<>0)", .en = "PCX: Unknown PCX-file-format (Reserved<>0)"});
}

// Maps bits per pixel and planes to the picture's depth: 1 x 4 gives Bits4, 8 x 3 gives Bits24.
// StoreRow relies on this pairing when it looks for its planes, so a new layout needs a change in
// both.
DepthClass LayoutDepth(const PcxHeader& header) {
    if (header.bitsPerPixel == 1) {
        if (header.planes == 1) return DepthClass::Bits1;
        if (header.planes == 4) return DepthClass::Bits4;
        ThrowUnknown({.de = "PCX: Unbekanntes PCX-Dateiformat (BitsPerPixel=1, NPlanes<>[1, 4])",
                      .en = "PCX: Unknown PCX-file-format (BitsPerPixel=1, NPlanes<>[1, 4])"});
    }
    if (header.bitsPerPixel == 8) {
        if (header.planes == 1) return DepthClass::Bits8;
        if (header.planes == 3) return DepthClass::Bits24;
        ThrowUnknown({.de = "PCX: Unbekanntes PCX-Dateiformat (BitsPerPixel=8, NPlanes<>[1, 3])",
                      .en = "PCX: Unknown PCX-file-format (BitsPerPixel=8, NPlanes<>[1, 3])"});
    }
    ThrowUnknown({.de = "PCX: Unbekanntes PCX-Dateiformat (BitsPerPixel<>[1, 8])", .en = "PCX: Unknown PCX-file-format (BitsPerPixel<>[1, 8])"});
}

void ReadEndPalette(TStream& stream, TPixelGraphic& graphic) {
    graphic.SetPaletteCount(256);
    auto notFound = [] {
        ThrowUnknown({.de = "PCX: Unbekanntes PCX-Dateiformat (256 Farben-Palette nicht gefunden)",
                      .en = "PCX: Unknown PCX-file-format (256 color Palette not found)"});
    };
    // The palette lies behind the raster, so the position is kept and put back; the caller goes on
    // to read the raster from there.
    std::int64_t position = stream.Position();
    if (stream.Size() < PaletteSize) notFound();
    stream.Seek(-PaletteSize, TSeekOrigin::End);
    std::array<std::uint8_t, PaletteSize> palette{};
    if (stream.Read(palette.data(), palette.size()) != palette.size() || palette[0] != 12) {
        stream.SetPosition(position);
        notFound();
    }
    // Byte 0 is the marker, so entry i starts at 1 + 3 * i; entry 255 uses bytes 766 to 768, the
    // last of the 769.
    for (int i = 0; i < 256; ++i) graphic.SetPaletteEntry(i, MakeRGB(palette[1 + 3 * i], palette[2 + 3 * i], palette[3 + 3 * i]));
    stream.SetPosition(position);
}

// One run-length decoded line. Runs are cut at the end of the line; a count of 0 stores nothing.
void DecodeLine(BufferedInput& in, std::span<std::uint8_t> line) {
    // A byte from 192 up carries a count in its low six bits and the value follows: C5 07 (hex)
    // stores 07 five times, while a lone 07 stores itself once. The value FF therefore has to be
    // written as C1 FF. line spans all planes, so a run may cross from one plane into the next.
    std::size_t i = 0;
    while (i < line.size()) {
        std::uint8_t b = in.Byte();
        std::size_t count = 1;
        if (b >= 192) {
            count = b & 63;
            b = in.Byte();
        }
        // i + count may lie past the end of the line, so the fill is clipped here; the overshoot
        // of i merely ends the loop.
        std::size_t end = std::min(line.size(), i + count);
        std::memset(line.data() + i, b, end - i);
        i += count;
    }
}

// Needs a planeLength that covers width pixels, which ReadFromStream has checked, and a width
// above 0.
void StoreRow(std::span<std::uint8_t> row, std::span<const std::uint8_t> line, std::size_t planeLength, int width, DepthClass depth) {
    switch (depth) {
    case DepthClass::Bits1: {
        std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
        std::memcpy(row.data(), line.data(), bytes);
        // Clears the bits behind the last pixel: width 10 takes two bytes, and the mask C0 keeps
        // the top two bits of the second.
        if (width % 8 != 0) row[bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
        break;
    }
    case DepthClass::Bits4:
        for (int x = 0; x < width; ++x) {
            // Plane k supplies bit k of the index. Pixel 9 is bit 6 of byte 1 in each plane; set
            // in planes 0 and 2 only, it gives index 1 + 4 = 5.
            int index = 0;
            for (std::size_t k = 0; k < 4; ++k)
                if (line[k * planeLength + x / 8] >> (7 - x % 8) & 1) index |= 1 << k;
            StoreIndex(row.data(), x, DepthClass::Bits4, static_cast<std::uint32_t>(index));
        }
        break;
    case DepthClass::Bits8:
        std::memcpy(row.data(), line.data(), static_cast<std::size_t>(width));
        break;
    case DepthClass::Bits24: {
        // The file stores whole planes of red, green and blue, while the picture's row holds blue,
        // green, red for each pixel.
        const std::uint8_t* red = line.data();
        const std::uint8_t* green = red + planeLength;
        const std::uint8_t* blue = green + planeLength;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = blue[x];
            row[3 * x + 1] = green[x];
            row[3 * x + 2] = red[x];
        }
        break;
    }
    }
}

}  // namespace

TPCXFileFormatReader::TPCXFileFormatReader() {
    Extension = "pcx";
    Description = "Paintbrush";
    UseInDefaultFilter = true;
    CanCheckHeader = true;
}

// Only the first byte is tested here; the other header rules apply once all 128 bytes have been
// read.
bool TPCXFileFormatReader::CheckHeader(const THeader& header) const { return header[0] == 10; }

void TPCXFileFormatReader::ReadFromStream(TStream& stream, TPixelGraphic& graphic) {
    graphic.SetGamma(EngineSettings().ScreenGamma);
    PcxHeader header = ReadPcxHeader(stream);
    graphic.SetHeight(0);  // before any test, so that every refused header leaves no rows
    CheckPcxHeader(header);
    DepthClass depth = LayoutDepth(header);
    graphic.SetDepthClass(depth);

    switch (depth) {
    case DepthClass::Bits1:
        // The header's colour map is not consulted for this layout: a clear bit is black and a set
        // bit white.
        graphic.SetPaletteCount(2);
        graphic.SetPaletteEntry(0, MakeRGB(0, 0, 0));
        graphic.SetPaletteEntry(1, MakeRGB(255, 255, 255));
        break;
    case DepthClass::Bits4:
        // Version 3 files carry no palette, so the system colours stand in for the header's colour
        // map.
        if (header.version == 3) {
            graphic.SetPaletteIdent(TPaletteIdent::pSys16);
        } else {
            graphic.SetPaletteCount(16);
            for (int i = 0; i < 16; ++i)
                graphic.SetPaletteEntry(i, MakeRGB(header.colorMap[3 * i], header.colorMap[3 * i + 1], header.colorMap[3 * i + 2]));
        }
        break;
    // Has to run before BufferedInput is created below, because it moves the stream to the file's
    // end and back.
    case DepthClass::Bits8: ReadEndPalette(stream, graphic); break;
    case DepthClass::Bits24: break;
    }

    int width = header.width;
    int height = header.height;
    graphic.SetWidth(width);  // the image model refuses a negative width; nothing is allocated at height 0
    // A negative height goes to the image model at once, ahead of the tests on line length and
    // file size.
    if (height < 0) graphic.SetHeight(height);
    // The bytes one plane needs for width pixels: 100 pixels take 13 bytes at 1 bit and 100 at 8
    // bits. With a shorter plane StoreRow would read into the next plane or past the buffer.
    std::int64_t planeRow = header.bitsPerPixel == 1 ? (std::int64_t{width} + 7) / 8 : width;
    if (header.bytesPerPlaneLine < planeRow)
        ThrowUnknown({.de = "PCX: Unbekanntes PCX-Dateiformat (BytesPerPlaneLine zu klein)",
                      .en = "PCX: Unknown PCX-file-format (BytesPerPlaneLine too small)"});
    std::size_t planeLength = static_cast<std::size_t>(header.bytesPerPlaneLine);
    std::vector<std::uint8_t> line(planeLength * static_cast<std::size_t>(header.planes));
    // A run covers at most 63 bytes of a line, so a line takes at least LineLen / 63 bytes of
    // the file. A header that asks for more lines than the rest of the file can hold would end
    // in the end-of-file error anyway; it is refused before the picture is sized.
    std::int64_t leastLineBytes = (static_cast<std::int64_t>(line.size()) + 62) / 63;
    // A 320-byte line needs at least (320 + 62) / 63 = 6 bytes, so 200 rows are refused when 1199
    // bytes remain (1199 / 6 = 199). An empty line gives 0 and skips the division. The remainder
    // may include the palette at the end, so passing this does not prove the raster complete.
    if (leastLineBytes > 0 && height > stream.Remaining() / leastLineBytes) ThrowEndOfFile();
    graphic.SetHeight(height);

    BufferedInput in(stream, ThrowEndOfFile);
    bool hasPixels = !graphic.GetEmpty();
    const TProgressFrame frame(graphic, this);
    for (int y = 0; y < height; ++y) {
        DecodeLine(in, line);
        // A picture of width 0 has no rows to store into, but its lines are still decoded, so a
        // raster cut short is still reported.
        if (hasPixels) StoreRow(graphic.ScanLine(y), line, planeLength, width, depth);
        // A true result stops the decoding; the rows stored so far stay in the picture.
        if (graphic.Progress(this, y, height)) break;
    }
}

void TPCXFileFormatReader::GetInfo(TStream& stream, TFileInfo& info) {
    TFileFormatReader::GetInfo(stream, info);
    PcxHeader header = ReadPcxHeader(stream);
    CheckPcxHeader(header);
    info.BitsPerPixel = header.bitsPerPixel * header.planes;
    info.Width = header.width;
    info.Height = header.height;
    switch (header.version) {
    case 0: info.Detail = "Version 2.5 (0)"; break;
    case 2: info.Detail = "Version 2.8 (2) with Palette"; break;
    case 3: info.Detail = "Version 2.8 (3) without Palette"; break;
    case 5: info.Detail = "Version 3.0 (5)"; break;
    // For other versions Detail stays as the base class left it.
    default: break;
    }
    // Layouts outside the supported four may count beyond any number of colours worth showing.
    info.Colors = ColorCountText(info.BitsPerPixel);
}

}  // namespace varnelo

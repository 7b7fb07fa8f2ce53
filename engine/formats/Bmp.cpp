/*
 * Reads and writes BMP files by handling the 14-byte file header here and leaving the DIB behind
 * it to ReadDIB, ReadDIBHeader and WriteDIB. Reading and GetInfo both go through SkipFileHeader,
 * which has to leave the stream at the first byte of the DIB header, as the DIB functions read
 * that header from its beginning. The writing paths all end in WriteBMP, which works out size and
 * offset before it writes anything and so needs no seeking; WriteData does seek, to fill in its
 * length.
 */
#include "engine/formats/Bmp.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/core/Errors.h"
#include "engine/core/LittleEndian.h"
#include "engine/formats/Dib.h"

namespace varnelo {

namespace {

struct TFileHeader {
    int dibHeaderSize;        // 12 or 40
    std::int64_t pixelsAt;    // the stream position bfOffBits names
};

// Reads the file header, of whose fields only the pixels' offset is used, and the DIB header's
// size, leaving the stream at the DIB. Sizes other than 12 and 40 are refused.
TFileHeader SkipFileHeader(TStream& stream) {
    // The header's offset counts from the file's own start, which need not be the stream's: a BMP
    // at position 100 with an offset of 54 has its pixels at 154.
    const std::int64_t fileStart = stream.Position();
    std::array<std::uint8_t, BMPFileHeaderSize> fileHeader{};
    stream.Read(fileHeader.data(), fileHeader.size());
    const std::uint32_t offBits = fileHeader[10] | fileHeader[11] << 8 | fileHeader[12] << 16 | std::uint32_t{fileHeader[13]} << 24;
    const std::int64_t dibStart = stream.Position();
    // Zeros stay if the stream has already ended, and a size of 0 is refused below.
    std::array<std::uint8_t, 4> size{};
    stream.Read(size.data(), size.size());
    // Back over the four size bytes, because ReadDIBHeader takes them again as part of the header.
    stream.SetPosition(dibStart);
    const std::uint32_t headerSize = size[0] | size[1] << 8 | size[2] << 16 | std::uint32_t{size[3]} << 24;
    if (headerSize != CoreHeaderSize && headerSize != InfoHeaderSize)
        throw EPGBMPFileFormatReader({.de = "Ungültige BitmapInfoHeader/BitmapCoreHeader-Größe",
                                      .en = "Invalid BitmapInfoHeader/BitmapCoreHeader Size"});
    return {static_cast<int>(headerSize), fileStart + offBits};
}

}  // namespace

TBMPFileFormatReader::TBMPFileFormatReader() {
    Extension = "bmp";
    Description = "Bitmap";
    CanCheckHeader = true;
}

TDIBFileFormatReader::TDIBFileFormatReader() { Extension = "dib"; }

bool TBMPFileFormatReader::CheckHeader(const THeader& header) const { return header[0] == 'B' && header[1] == 'M'; }

void TBMPFileFormatReader::ReadFromStream(TStream& stream, TPixelGraphic& graphic) {
    // The pixels stand where the file header says when that is after the colour table and
    // inside the file, as other readers take them; otherwise right after the table.
    const TFileHeader fileHeader = SkipFileHeader(stream);
    ReadDIB(graphic, stream, fileHeader.dibHeaderSize == CoreHeaderSize, fileHeader.pixelsAt);
}

void TBMPFileFormatReader::GetInfo(TStream& stream, TFileInfo& info) {
    TFileFormatReader::GetInfo(stream, info);
    const bool core = SkipFileHeader(stream).dibHeaderSize == CoreHeaderSize;
    info.Detail = core ? "OS/2" : "Windows";
    const TDIBHeader header = ReadDIBHeader(stream, core);
    info.Width = header.width;
    info.Height = header.height;
    info.BitsPerPixel = header.bitCount;
    if (!core) {
        // ReadDIBHeader lets only compressions 0, 1 and 2 through, so what remains here is 2.
        info.Detail += header.compression == 0 ? ", RGB" : header.compression == 1 ? ", RLE8" : ", RLE4";
        if (header.height < 0) info.Detail += ", Top-Down";
    }
    info.Colors = ColorCountText(header.bitCount);
}

TBMPFileFormatWriter::TBMPFileFormatWriter() {
    Extension = "bmp";
    Description = "Bitmap";
    CanWriteResolutions = AllResolutions;
}

TDIBFileFormatWriter::TDIBFileFormatWriter() {
    // The base constructor has already run, so Description and CanWriteResolutions keep the values
    // set there.
    Extension = "dib";
    UseInDefaultFilter = false;
}

void TBMPFileFormatWriter::WriteToStream(TStream& stream, TPixelGraphic& graphic) { WriteBMP(graphic, stream); }

void TBMPFileFormatWriter::WriteToStream(TStream& stream, const TPixelGraphic& graphic) const { WriteBMP(graphic, stream); }

void WriteBMP(const TPixelGraphic& picture, TStream& stream) {
    const std::int64_t dibSize = GetDIBSize(picture);
    // What is left is both headers and the colour table: with 256 entries 14 + 40 + 4 * 256 =
    // 1078.
    const std::int64_t pixelOffset = BMPFileHeaderSize + dibSize - picture.ImageSize();
    std::array<std::uint8_t, BMPFileHeaderSize> header{'B', 'M'};
    // A size beyond 32 bits is stored as the largest value instead of wrapping round.
    PutLE32(&header[2], static_cast<std::uint32_t>(std::min<std::int64_t>(BMPFileHeaderSize + dibSize, UINT32_MAX)));
    PutLE32(&header[10], static_cast<std::uint32_t>(pixelOffset));
    stream.WriteBuffer(header.data(), header.size());
    WriteDIB(picture, stream);
}

void SaveToStream(const TPixelGraphic& picture, TStream& stream) { DefaultBMPWriter.WriteToStream(stream, picture); }

void WriteData(const TPixelGraphic& picture, TStream& stream) {
    picture.CompletePendingDrawing();
    const std::int64_t lengthAt = stream.Position();
    const std::array<std::uint8_t, 4> zero{};
    stream.WriteBuffer(zero.data(), zero.size());
    const std::int64_t dataAt = stream.Position();
    DefaultBMPWriter.WriteToStream(stream, picture);
    const std::int64_t end = stream.Position();
    std::array<std::uint8_t, 4> length{};
    // Counts the BMP alone, without the four length bytes: length at 20, data at 24 and end at
    // 1024 give 1000.
    PutLE32(length.data(), static_cast<std::uint32_t>(std::min<std::int64_t>(end - dataAt, UINT32_MAX)));
    stream.SetPosition(lengthAt);
    stream.WriteBuffer(length.data(), length.size());
    stream.SetPosition(end);
}

}  // namespace varnelo

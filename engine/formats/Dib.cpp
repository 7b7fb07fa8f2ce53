#include "engine/formats/Dib.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>

#include "engine/core/ByteReader.h"
#include "engine/core/Errors.h"
#include "engine/core/LittleEndian.h"
#include "engine/formats/PalettePadding.h"
#include "engine/image/ProgressFrame.h"

namespace varnelo {

namespace {

// A picture whose pixel memory is larger than this must find a fair share of it in
// the data, so that a damaged header in a small file cannot claim gigabytes.
constexpr std::int64_t FreeImageSize = std::int64_t{64} << 20;
// Pixel bytes one byte of data may stand for: uncompressed rows may be cut short,
// run-length data may encode long runs and skip whole rows.
constexpr std::int64_t UncompressedRatio = 16;
constexpr std::int64_t RunLengthRatio = 1024;

[[noreturn]] void HeaderFieldsNeverShort() { __builtin_trap(); }

std::string SizeText(std::int64_t width, std::int64_t height) { return std::to_string(width) + " × " + std::to_string(height); }

// Reads up to count bytes, as many as the stream holds; gives the number read.
std::size_t ReadUpTo(TStream& stream, std::uint8_t* destination, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = stream.Read(destination + done, count - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

void SkipUpTo(TStream& stream, std::int64_t count) {
    if (count > 0) stream.Seek(std::min(count, stream.Remaining()), TSeekOrigin::Current);
}

// Reads count bytes, in one piece up to 100, else in tenths with a report after each.
// Bytes beyond the destination, which holds what the stream can give, are not read.
// Sets abort and stops at once when the handler asks.
void ReadBitsWithProgress(TPixelGraphic& picture, TStream& stream, std::span<std::uint8_t> destination, std::int64_t count, bool& abort) {
    const std::int64_t room = static_cast<std::int64_t>(destination.size());
    auto readPiece = [&](std::int64_t offset, std::int64_t piece) {
        if (offset < room) ReadUpTo(stream, destination.data() + offset, static_cast<std::size_t>(std::min(piece, room - offset)));
    };
    if (count <= 100) {
        readPiece(0, count);
        return;
    }
    const std::int64_t tenth = count / 10;
    for (int step = 1; step <= 10; ++step) {
        const std::int64_t offset = (step - 1) * tenth;
        readPiece(offset, step < 10 ? tenth : count - offset);
        if (picture.Progress(&picture, step, 10)) {
            abort = true;
            return;
        }
    }
}

// Run-length data, RLE8 or RLE4, decoded from the bottom row upwards; data is what the
// file holds of the declared size, whose tenth the reports count in. Position and read
// index are 64-bit, so no run of codes can wrap them.
void DecodeRunLength(TPixelGraphic& picture, std::span<const std::uint8_t> data, std::int64_t declaredSize, bool rle4, bool& abort) {
    const std::int64_t size = static_cast<std::int64_t>(data.size());
    const std::int64_t tenth = declaredSize / 10;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    std::int64_t x = 0;
    std::int64_t y = height - 1;
    std::int64_t p = 0;
    // Stores pixels k = 0 .. count - 1 of a run from column x of row y, straight into the
    // row. Pixels outside the picture are dropped, except that with RangeCheck the first one
    // SetRawPixel would be handed is refused by it; RLE4 never hands those right of the picture.
    auto storeRun = [&](std::int64_t count, auto valueOf) {
        const bool rowInside = y >= 0 && y < height;
        const std::int64_t inside = rowInside ? std::clamp<std::int64_t>(width - x, 0, count) : 0;
        if (inside > 0) {
            std::uint8_t* row = picture.ScanLine(static_cast<int>(y)).data();
            if (rle4) {
                for (std::int64_t k = 0; k < inside; ++k) StoreIndex(row, static_cast<int>(x + k), DepthClass::Bits4, valueOf(k));
            } else {
                for (std::int64_t k = 0; k < inside; ++k) row[x + k] = static_cast<std::uint8_t>(valueOf(k));
            }
        }
        if (picture.RangeCheck && inside < count && (!rle4 || (!rowInside && x < width)))
            picture.SetRawPixel(static_cast<int>(std::min<std::int64_t>(x + inside, INT_MAX)), y < 0 ? -1 : static_cast<int>(y),
                                valueOf(inside));
    };
    auto nibble = [](std::uint8_t byte, std::int64_t k) -> std::uint32_t { return k % 2 == 0 ? byte >> 4 : byte & 0x0F; };

    while (p < size - 1 && !abort) {
        const std::uint8_t first = data[p];
        const std::uint8_t second = data[p + 1];
        if (first > 0) {
            storeRun(first, [&](std::int64_t k) { return rle4 ? nibble(second, k) : second; });
            x += first;
            p += 2;
        } else if (second == 0) {
            x = 0;
            --y;
            p += 2;
        } else if (second == 1) {
            break;
        } else if (second == 2) {
            if (p >= size - 3) break;
            x += data[p + 2];
            y -= data[p + 3];
            p += 4;
        } else {
            const std::int64_t count = second;
            const std::int64_t bytes = rle4 ? (count + 1) / 2 : count;
            const std::int64_t present = std::min(bytes, size - (p + 2));
            const std::uint8_t* run = data.data() + p + 2;
            // A run cut off by the end of the data stores the pixels it has and ends decoding.
            storeRun(std::min(count, rle4 ? 2 * present : present),
                     [&](std::int64_t k) { return rle4 ? nibble(run[k / 2], k) : std::uint32_t{run[k]}; });
            if (present < bytes) break;
            x += count;
            p += 2 + bytes + (bytes % 2);
        }
        if (tenth > 0 && p % tenth == 0 && picture.Progress(&picture, static_cast<int>(p / tenth), 10)) abort = true;
    }
}

// SetSize, except that an unchanged geometry zeroes the pixels in place: SetSize would fill
// them with the background's index instead, and refuse to on a palette depth without palette.
void ResizeForReading(TPixelGraphic& picture, int width, int height, DepthClass depth) {
    if (width == picture.GetWidth() && height == picture.GetHeight() && depth == picture.GetDepthClass()) {
        if (std::uint8_t* bits = picture.Bits()) std::memset(bits, 0, static_cast<std::size_t>(picture.ImageSize()));
        picture.DoChange();
        return;
    }
    picture.SetSize(width, height, depth);
}

// Entries WriteDIB writes: a palette depth always gets a table, at most its capacity,
// so that a reader never takes pixel bytes for colours.
int ColorTableEntries(const TPixelGraphic& picture) {
    const int capacity = picture.GetColorCount();
    const int count = picture.GetPaletteCount();
    if (capacity == 0) return count;
    return count == 0 ? capacity : std::min(count, capacity);
}

}  // namespace

TDIBHeader ReadDIBHeader(TStream& stream, bool coreHeader) {
    std::array<std::uint8_t, InfoHeaderSize> bytes{};
    const std::size_t size = coreHeader ? CoreHeaderSize : InfoHeaderSize;
    ReadUpTo(stream, bytes.data(), size);
    ByteReader reader({bytes.data(), size}, HeaderFieldsNeverShort);
    reader.Skip(4);
    TDIBHeader header;
    if (coreHeader) {
        header.width = reader.U16LE();
        header.height = reader.U16LE();
        if (reader.U16LE() != 1)
            throw EPGBMPFileFormatReader({.de = "BitmapCoreHeader.bcPlanes ungültig", .en = "Invalid BitmapCoreHeader.bcPlanes"});
        header.bitCount = reader.U16LE();
        if (header.bitCount != 1 && header.bitCount != 4 && header.bitCount != 8 && header.bitCount != 24)
            throw EPGBMPFileFormatReader({.de = "BitmapCoreHeader.bcBitCount ungültig", .en = "Invalid BitmapCoreHeader.bcBitCount"});
        return header;
    }
    header.width = reader.I32LE();
    header.height = reader.I32LE();
    if (reader.U16LE() != 1)
        throw EPGBMPFileFormatReader({.de = "BitmapInfoHeader.biPlanes ungültig", .en = "Invalid BitmapInfoHeader.biPlanes"});
    header.bitCount = reader.U16LE();
    if (header.bitCount != 1 && header.bitCount != 4 && header.bitCount != 8 && header.bitCount != 24)
        throw EPGBMPFileFormatReader({.de = "BitmapInfoHeader.biBitCount ungültig", .en = "Invalid BitmapInfoHeader.biBitCount"});
    header.compression = reader.U32LE();
    header.sizeImage = reader.U32LE();
    reader.Skip(8);
    header.clrUsed = reader.U32LE();
    const bool accepted = header.compression == 0 ||
                          (header.compression == 2 && header.bitCount == 4 && header.height >= 0) ||
                          (header.compression == 1 && header.bitCount == 8 && header.height >= 0);
    if (!accepted)
        throw EPGBMPFileFormatReader({.de = "BitmapInfoHeader.biCompression ungültig", .en = "Invalid BitmapInfoHeader.biCompression"});
    return header;
}

void ReadDIB(TPixelGraphic& picture, TStream& stream, bool coreHeader) { ReadDIB(picture, stream, coreHeader, -1); }

void ReadDIB(TPixelGraphic& picture, TStream& stream, bool coreHeader, std::int64_t pixelsAt) {
    picture.CompletePendingDrawing();
    const TProgressFrame frame(picture, &picture);

    const TDIBHeader header = ReadDIBHeader(stream, coreHeader);
    const DepthClass depth = BitCountToDepthClass(header.bitCount);
    const std::int64_t rows = header.height < 0 ? -std::int64_t{header.height} : header.height;
    // Tested without forming the product, which 31-bit sides can take beyond 64 bits; a row
    // must also fit the picture's 32-bit row length.
    const std::int64_t bytesPerLine = header.width < 0 ? 0 : BytesPerLineOf(header.width, depth);
    if (rows > INT_MAX || bytesPerLine > INT_MAX || (rows > 0 && bytesPerLine > MaxImageSize / rows))
        throw EPGInvalidSize(Localized({.de = "Bild zu groß: ", .en = "Picture too large: "}) + SizeText(header.width, rows) +
                             Localized({.de = " Pixel", .en = " pixels"}));
    const int width = header.width;
    const int height = static_cast<int>(rows);

    // The table in the data has `declared` entries; the picture keeps what its depth holds.
    const int capacity = ColorCountOf(depth);
    const std::int64_t declared = coreHeader || header.clrUsed == 0 ? capacity : std::int64_t{header.clrUsed};
    const int kept = static_cast<int>(std::min<std::int64_t>(declared, capacity));
    const int entrySize = coreHeader ? 3 : 4;
    const bool runLength = header.compression != 0;

    if (width >= 0) {
        const std::int64_t imageSize = bytesPerLine * height;
        // Run-length data without its size runs to the end of the file.
        const std::int64_t afterTable = std::max<std::int64_t>(0, stream.Remaining() - declared * entrySize);
        const std::int64_t data = runLength && header.sizeImage != 0 ? std::min<std::int64_t>(afterTable, header.sizeImage) : afterTable;
        const std::int64_t ratio = runLength ? RunLengthRatio : UncompressedRatio;
        if (imageSize > FreeImageSize && imageSize / ratio > data)
            throw EPGBMPFileFormatReader(Localized({.de = "Bitmap-Daten zu kurz für ein Bild von ",
                                                    .en = "Bitmap data too short for a picture of "}) +
                                         SizeText(width, height) + Localized({.de = " Pixeln", .en = " pixels"}));
    }
    ResizeForReading(picture, width, height, depth);

    picture.SetPaletteCount(kept);
    if (kept > 0) {
        std::vector<std::uint8_t> table(static_cast<std::size_t>(kept) * entrySize, 0);
        ReadUpTo(stream, table.data(), table.size());
        for (int i = 0; i < kept; ++i) {
            const std::uint8_t* entry = table.data() + i * entrySize;
            picture.SetPaletteEntry(i, MakeRGB(entry[2], entry[1], entry[0]));
        }
    } else {
        picture.SetPaletteIdent(TPaletteIdent::pTrueColor);
    }
    SkipUpTo(stream, (declared - kept) * entrySize);
    if (pixelsAt > stream.Position() && pixelsAt < stream.Size()) stream.SetPosition(pixelsAt);

    bool abort = false;
    if (!runLength) {
        const std::int64_t imageSize = picture.ImageSize();
        ReadBitsWithProgress(picture, stream, {picture.Bits(), static_cast<std::size_t>(imageSize)}, imageSize, abort);
    } else {
        // The work buffer holds what the stream has of the data: biSizeImage bytes, or without
        // that size the rest of the stream. The reports count the whole size.
        const std::int64_t size = header.sizeImage != 0 ? std::int64_t{header.sizeImage} : stream.Remaining();
        std::vector<std::uint8_t> data(static_cast<std::size_t>(std::min(size, stream.Remaining())));
        ReadBitsWithProgress(picture, stream, data, size, abort);
        if (!abort) DecodeRunLength(picture, data, size, header.compression == 2, abort);
    }

    if (header.height < 0 && width > 0 && height > 0)
        for (int y = 0; y < height / 2; ++y) {
            const std::span<std::uint8_t> top = picture.ScanLine(y);
            std::swap_ranges(top.begin(), top.end(), picture.ScanLine(height - 1 - y).begin());
        }
    PadPaletteToIndicesUsed(picture);
}

void ReadDIB(TPixelGraphic& picture, std::span<const std::uint8_t> packedDIB) {
    TSpanStream stream(packedDIB);
    ReadDIB(picture, stream, false);
}

std::int64_t GetDIBSize(const TPixelGraphic& picture) {
    return InfoHeaderSize + 4 * std::int64_t{ColorTableEntries(picture)} + picture.ImageSize();
}

void WriteDIB(const TPixelGraphic& picture, TStream& stream) {
    const std::uint8_t* bits = picture.Bits();
    const int entries = ColorTableEntries(picture);
    const std::int64_t imageSize = picture.ImageSize();

    std::array<std::uint8_t, InfoHeaderSize> header{};
    PutLE32(&header[0], InfoHeaderSize);
    PutLE32(&header[4], static_cast<std::uint32_t>(picture.GetWidth()));
    PutLE32(&header[8], static_cast<std::uint32_t>(picture.GetHeight()));
    PutLE16(&header[12], 1);
    PutLE16(&header[14], static_cast<std::uint16_t>(picture.GetBitsPerPixel()));
    PutLE32(&header[20], static_cast<std::uint32_t>(std::min<std::int64_t>(imageSize, UINT32_MAX)));
    PutLE32(&header[32], static_cast<std::uint32_t>(entries));
    stream.WriteBuffer(header.data(), header.size());

    // Entries beyond the palette (a palette depth without palette) are black.
    const std::span<const TRGB> palette = picture.Palette();
    std::vector<std::uint8_t> table(static_cast<std::size_t>(entries) * 4, 0);
    for (int i = 0; i < entries && i < static_cast<int>(palette.size()); ++i) {
        table[4 * i + 0] = static_cast<std::uint8_t>(BlueOf(palette[i]));
        table[4 * i + 1] = static_cast<std::uint8_t>(GreenOf(palette[i]));
        table[4 * i + 2] = static_cast<std::uint8_t>(RedOf(palette[i]));
    }
    // An empty table has no buffer, and a file stream must not hand a null pointer to the C library.
    if (!table.empty()) stream.WriteBuffer(table.data(), table.size());
    if (imageSize > 0) stream.WriteBuffer(bits, static_cast<std::size_t>(imageSize));
}

std::vector<std::uint8_t> PackedDIB(const TPixelGraphic& picture) {
    TMemoryStream stream;
    WriteDIB(picture, stream);
    return stream.TakeBytes();
}

}  // namespace varnelo

#include "engine/formats/Pnm.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Settings.h"
#include "engine/formats/BufferedInput.h"
#include "engine/image/ProgressFrame.h"

namespace varnelo {

namespace {

[[noreturn]] void ThrowNotAFile() {
    throw EPGPxMFileFormatReader({.de = "PBM, PGM, PPM: Keine PBM-, PGM-, PPM-Datei", .en = "PBM, PGM, PPM: Not a PBM, PGM, PPM file"});
}
[[noreturn]] void ThrowUnknownKind() {
    throw EPGPxMFileFormatReader(
        {.de = "PBM, PGM, PPM: Unbekanntes PBM-, PGM-, PPM-Dateiformat", .en = "PBM, PGM, PPM: Unknown PBM, PGM, PPM file format"});
}
[[noreturn]] void ThrowIncompatible() {
    throw EPGPxMFileFormatReader(
        {.de = "PBM, PGM, PPM: Inkompatible PBM-, PGM-, PPM-Datei", .en = "PBM, PGM, PPM: Incompatible PBM, PGM, PPM file"});
}
void ThrowEndOfFile() {
    throw EPGPxMFileFormatReader({.de = "PBM, PGM, PPM: Unerwartetes Dateiende", .en = "PBM, PGM, PPM: Unexpected end of file"});
}

constexpr bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The header and ASCII tokens of one file, read through the shared buffer.
class PxMInput {
public:
    explicit PxMInput(TStream& stream) : input_(stream, ThrowEndOfFile) {}

    std::uint8_t ReadByte() { return input_.Byte(); }
    std::size_t ReadSome(std::span<std::uint8_t> bytes) { return input_.ReadSome(bytes); }
    std::int64_t Available() { return input_.Available(); }

    // A comment, from '#' to the next line feed, reads as that line feed.
    std::uint8_t ReadChar() {
        std::uint8_t c = input_.Byte();
        if (c == '#')
            while (c != 10) c = input_.Byte();
        return c;
    }

    // An unsigned decimal number after any non-digits; the character that ends it is consumed.
    // Values beyond 31 bits are refused as incompatible.
    std::int32_t ReadNumber() {
        std::uint8_t c = ReadChar();
        while (!IsDigit(c)) c = ReadChar();
        std::int64_t value = c - '0';
        for (c = ReadChar(); IsDigit(c); c = ReadChar()) {
            value = value * 10 + (c - '0');
            if (value > std::numeric_limits<std::int32_t>::max()) ThrowIncompatible();
        }
        return static_cast<std::int32_t>(value);
    }

    // "P" and the kind digit 1..6.
    int ReadKind() {
        if (ReadByte() != 'P') ThrowNotAFile();
        int kind = ReadByte() - '0';
        if (kind < 1 || kind > 6) ThrowUnknownKind();
        return kind;
    }

private:
    BufferedInput input_;
};

constexpr DepthClass DepthOfKind(int kind) {
    switch (kind) {
    case 1: case 4: return DepthClass::Bits1;
    case 2: case 5: return DepthClass::Bits8;
    default: return DepthClass::Bits24;
    }
}

// The fewest bytes a raster of width × height can take in the file: one digit per
// P1 pixel, a digit and a separator per ASCII sample, the packed bytes of the binary kinds.
std::int64_t LeastBytesPerRow(int kind, std::int64_t width) {
    switch (kind) {
    case 1: return width;
    case 2: return 2 * width;
    case 3: return 6 * width;
    case 4: return (width + 7) / 8;
    case 5: return width;
    default: return 3 * width;
    }
}

// A sample scaled from 0..maxVal to 0..255; the low 8 bits are kept, so samples above MaxVal wrap.
inline std::uint8_t Scale(std::int64_t sample, std::int64_t maxVal) {
    return static_cast<std::uint8_t>(sample * 255 / maxVal);
}

void ReadAsciiBitRow(PxMInput& in, std::span<std::uint8_t> row, int width) {
    std::uint8_t bits = 0;
    for (int x = 0; x < width; ++x) {
        std::uint8_t c = in.ReadChar();
        while (!IsDigit(c)) c = in.ReadChar();
        bits = static_cast<std::uint8_t>(bits << 1 | (c == '0'));  // "0" is white, index 1
        if (x % 8 == 7 || x == width - 1) {
            row[x / 8] = static_cast<std::uint8_t>(bits << (7 - x % 8));
            bits = 0;
        }
    }
}

void ReadAsciiSamples(PxMInput& in, std::span<std::uint8_t> row, std::size_t samples, std::int32_t maxVal, bool rgb) {
    for (std::size_t i = 0; i < samples; ++i) {
        std::uint8_t value = Scale(in.ReadNumber(), maxVal);
        // Red, green, blue in the file; blue, green, red in the picture.
        row[rgb ? i + 2 - 2 * (i % 3) : i] = value;
    }
}

// A binary row: the packed bits inverted (file bit 1 is black, index 0), or the scaled samples.
// The pixels the file still holds are stored; a row cut short then raises the end-of-file error.
void ReadBinaryRow(PxMInput& in, int kind, std::span<std::uint8_t> row, std::span<std::uint8_t> samples,
                   const std::array<std::uint8_t, 256>& scale) {
    const std::size_t got = in.ReadSome(samples);
    switch (kind) {
    case 4:
        for (std::size_t i = 0; i < got; ++i) row[i] = static_cast<std::uint8_t>(~samples[i]);
        break;
    case 5:
        for (std::size_t i = 0; i < got; ++i) row[i] = scale[samples[i]];
        break;
    default:
        // Red, green, blue in the file; blue, green, red in the picture.
        for (std::size_t i = 0; i + 2 < got; i += 3) {
            row[i] = scale[samples[i + 2]];
            row[i + 1] = scale[samples[i + 1]];
            row[i + 2] = scale[samples[i]];
        }
    }
    if (got < samples.size()) ThrowEndOfFile();
}

}  // namespace

TPxMFileFormatReader::TPxMFileFormatReader() {
    UseInDefaultFilter = true;
    CanCheckHeader = true;
}

void TPxMFileFormatReader::ReadFromStream(TStream& stream, TPixelGraphic& graphic) {
    graphic.SetGamma(EngineSettings().ScreenGamma);
    PxMInput in(stream);
    int kind = in.ReadKind();

    DepthClass depth = DepthOfKind(kind);
    graphic.SetSize(0, 0, depth);
    if (depth == DepthClass::Bits1) graphic.SetPaletteIdent(TPaletteIdent::pBlackWhite);
    if (depth == DepthClass::Bits8) graphic.SetPaletteIdent(TPaletteIdent::pGray256);

    const std::int32_t width = in.ReadNumber();
    const std::int32_t height = in.ReadNumber();
    const std::int32_t maxVal = kind == 1 || kind == 4 ? 1 : in.ReadNumber();
    if (width < 1 || height < 1 || maxVal < 1 || (kind >= 4 && maxVal > 255)) ThrowIncompatible();
    // A large picture whose rows the rest of the file cannot hold would end in the end-of-file
    // error anyway; refusing it before it is sized keeps a small file from reserving a huge one.
    const std::int64_t rowBytes = LeastBytesPerRow(kind, width);
    const std::int64_t available = in.Available();
    const bool large = height > PictureBytesAlwaysRead / BytesPerLineOf(width, depth);
    if (large && (rowBytes > available || height > available / rowBytes)) ThrowEndOfFile();
    graphic.SetSize(width, height, depth);

    std::array<std::uint8_t, 256> scale{};
    for (int s = 0; s < 256; ++s) scale[s] = Scale(s, maxVal);
    std::vector<std::uint8_t> samples(kind >= 4 ? static_cast<std::size_t>(rowBytes) : 0);

    const TProgressFrame frame(graphic, this);
    for (int y = 0; y < height; ++y) {
        std::span<std::uint8_t> row = graphic.ScanLine(y);
        switch (kind) {
        case 1: ReadAsciiBitRow(in, row, width); break;
        case 2: ReadAsciiSamples(in, row, static_cast<std::size_t>(width), maxVal, false); break;
        case 3: ReadAsciiSamples(in, row, 3 * static_cast<std::size_t>(width), maxVal, true); break;
        default: ReadBinaryRow(in, kind, row, samples, scale);
        }
        if (graphic.Progress(this, y, height)) break;
    }
}

void TPxMFileFormatReader::GetInfo(TStream& stream, TFileInfo& info) {
    TFileFormatReader::GetInfo(stream, info);
    PxMInput in(stream);
    int kind = in.ReadKind();
    info.Detail = kind <= 3 ? "ASCII" : "Binary";
    info.BitsPerPixel = BitsPerPixelOf(DepthOfKind(kind));
    info.Width = in.ReadNumber();
    info.Height = in.ReadNumber();
    info.Colors = ColorCountText(info.BitsPerPixel);
}

TPBMFileFormatReader::TPBMFileFormatReader() {
    Extension = "pbm";
    Description = "Portable Bitmap";
}
bool TPBMFileFormatReader::CheckHeader(const THeader& header) const { return header[0] == 'P' && (header[1] == '1' || header[1] == '4'); }

TPGMFileFormatReader::TPGMFileFormatReader() {
    Extension = "pgm";
    Description = "Portable Graymap";
}
bool TPGMFileFormatReader::CheckHeader(const THeader& header) const { return header[0] == 'P' && (header[1] == '2' || header[1] == '5'); }

TPPMFileFormatReader::TPPMFileFormatReader() {
    Extension = "ppm";
    Description = "Portable Pixelmap";
}
bool TPPMFileFormatReader::CheckHeader(const THeader& header) const { return header[0] == 'P' && (header[1] == '3' || header[1] == '6'); }

namespace {

// Collects the file in 1024-byte blocks; a byte that finds the block full sends it first.
class PxMOutput {
public:
    explicit PxMOutput(TStream& stream) : stream_(stream) {}

    void WriteByte(std::uint8_t byte) {
        if (fill_ == buffer_.size()) Flush();
        buffer_[fill_++] = byte;
    }
    void WriteNumber(unsigned value) {
        char digits[10];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0) WriteByte(static_cast<std::uint8_t>(digits[--n]));
    }
    void Flush() {
        stream_.WriteBuffer(buffer_.data(), fill_);
        fill_ = 0;
    }

private:
    TStream& stream_;
    std::array<std::uint8_t, 1024> buffer_{};
    std::size_t fill_ = 0;
};

// The stored value of pixel x of a row: a palette index, or at 24 bits the colour.
std::uint32_t StoredValue(std::span<const std::uint8_t> row, int x, DepthClass depth) {
    if (depth != DepthClass::Bits24) return static_cast<std::uint32_t>(StoredIndex(row.data(), x, depth));
    return MakeRGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
}

// Appends one stored row of width pixels of the given depth in the file's form.
using RowWriter = void (*)(PxMOutput& out, std::span<const std::uint8_t> row, int width, DepthClass depth);

void WriteBitsPacked(PxMOutput& out, std::span<const std::uint8_t> row, int width, DepthClass) {
    for (int i = 0; i < (width + 7) / 8; ++i) out.WriteByte(static_cast<std::uint8_t>(~row[i]));
}

// Black-and-white by palette only: the bits packed from the indices, 1 for index 0.
void WriteBitsFromIndices(PxMOutput& out, std::span<const std::uint8_t> row, int width, DepthClass depth) {
    std::uint8_t bits = 0;
    for (int x = 0; x < width; ++x) {
        bits = static_cast<std::uint8_t>(bits << 1 | (StoredValue(row, x, depth) == 0));
        if (x % 8 == 7 || x == width - 1) {
            out.WriteByte(static_cast<std::uint8_t>(bits << (7 - x % 8)));
            bits = 0;
        }
    }
}

void WriteBitDigits(PxMOutput& out, std::span<const std::uint8_t> row, int width, DepthClass depth) {
    for (int x = 0; x < width; ++x) {
        if (x > 0) out.WriteByte(' ');
        out.WriteByte(StoredValue(row, x, depth) == 0 ? '1' : '0');
    }
    out.WriteByte(10);
}

void WriteGrayBytes(PxMOutput& out, std::span<const std::uint8_t> row, int width, DepthClass depth) {
    for (int x = 0; x < width; ++x) out.WriteByte(static_cast<std::uint8_t>(StoredValue(row, x, depth)));
}

void WriteGrayNumbers(PxMOutput& out, std::span<const std::uint8_t> row, int width, DepthClass depth) {
    for (int x = 0; x < width; ++x) {
        if (x > 0) out.WriteByte(' ');
        out.WriteNumber(StoredValue(row, x, depth) & 0xFF);
    }
    out.WriteByte(10);
}

void WriteColorBytes(PxMOutput& out, std::span<const std::uint8_t> row, int width, DepthClass depth) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t color = StoredValue(row, x, depth);
        out.WriteByte(static_cast<std::uint8_t>(RedOf(color)));
        out.WriteByte(static_cast<std::uint8_t>(GreenOf(color)));
        out.WriteByte(static_cast<std::uint8_t>(BlueOf(color)));
    }
}

void WriteColorNumbers(PxMOutput& out, std::span<const std::uint8_t> row, int width, DepthClass depth) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t color = StoredValue(row, x, depth);
        if (x > 0) out.WriteByte(' ');
        out.WriteNumber(static_cast<unsigned>(RedOf(color)));
        out.WriteByte(' ');
        out.WriteNumber(static_cast<unsigned>(GreenOf(color)));
        out.WriteByte(' ');
        out.WriteNumber(static_cast<unsigned>(BlueOf(color)));
    }
    out.WriteByte(10);
}

// The row writer of kind 1 (pbm), 2 (pgm) or 3 (ppm).
RowWriter RowWriterOf(int kind, bool binary, DepthClass depth) {
    switch (kind) {
    case 1: return !binary ? WriteBitDigits : depth == DepthClass::Bits1 ? WriteBitsPacked : WriteBitsFromIndices;
    case 2: return binary ? WriteGrayBytes : WriteGrayNumbers;
    default: return binary ? WriteColorBytes : WriteColorNumbers;
    }
}

}  // namespace

TPXMFileFormatWriter::TPXMFileFormatWriter() { UseInDefaultFilter = true; }

void TPXMFileFormatWriter::WriteToStream(TStream& stream, TPixelGraphic& graphic) {
    const int kind = Extension == "pbm" ? 1 : Extension == "pgm" ? 2 : Extension == "ppm" ? 3 : 0;
    if (kind == 0)
        throw EPGPxMFileFormatWriter(
            {.de = "PBM, PGM, PPM: Unbekannte Dateinamenserweiterung", .en = "PBM, PGM, PPM: Unknown file extention"});
    const int width = graphic.GetWidth();
    const int height = graphic.GetHeight();
    if (width < 1 || height < 1)
        throw EPGPxMFileFormatWriter({.de = "PBM, PGM, PPM: Breite = 0 oder Höhe = 0", .en = "PBM, PGM, PPM: Width = 0 or Height = 0"});

    const bool binary = EngineSettings().PXMWriteBinary;
    PxMOutput out(stream);
    out.WriteByte('P');
    out.WriteByte(static_cast<std::uint8_t>('0' + kind + (binary ? 3 : 0)));
    out.WriteByte(10);
    out.WriteNumber(static_cast<unsigned>(width));
    out.WriteByte(' ');
    out.WriteNumber(static_cast<unsigned>(height));
    out.WriteByte(10);
    if (kind != 1) {
        out.WriteNumber(255);
        out.WriteByte(10);
    }

    const DepthClass depth = graphic.GetDepthClass();
    const TPaletteIdent ident = graphic.GetPaletteIdent();
    const bool storable = kind == 1   ? depth == DepthClass::Bits1 || ident == TPaletteIdent::pBlackWhite
                          : kind == 2 ? depth == DepthClass::Bits8 || ident == TPaletteIdent::pGray256
                                      : depth == DepthClass::Bits24;
    if (!storable) throw EPGPxMFileFormatWriter({.de = "PBM: Ungültige Farbauflösung", .en = "PBM: Invalid color resolution"});

    const RowWriter writeRow = RowWriterOf(kind, binary, depth);
    {
        const TProgressFrame frame(graphic, this);
        for (int y = 0; y < height; ++y) {
            writeRow(out, std::as_const(graphic).ScanLine(y), width, depth);
            graphic.Progress(this, y, height);
        }
    }
    out.Flush();
}

TPBMFileFormatWriter::TPBMFileFormatWriter() {
    Extension = "pbm";
    Description = "Portable Bitmap";
    CanWriteResolutions = ResolutionBit(0);
}

TPGMFileFormatWriter::TPGMFileFormatWriter() {
    Extension = "pgm";
    Description = "Portable Graymap";
    CanWriteResolutions = ResolutionBit(5);
}

TPPMFileFormatWriter::TPPMFileFormatWriter() {
    Extension = "ppm";
    Description = "Portable Pixelmap";
    CanWriteResolutions = ResolutionBit(7);
}

}  // namespace varnelo

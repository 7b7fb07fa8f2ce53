/*
 * Builds BMP files byte by byte, loads them and compares the pixels, palette and file information
 * with values worked out by hand; the writer is checked against a literal layout and by loading
 * its output again. Most tests go through the helpers below, which put a file together, run the
 * reader or writer on a stream, and flatten the picture to a list. One picture often takes several
 * loads in a row, so leftovers of the previous file would show. Tests that switch the global
 * message language switch it back, since others compare English texts.
 */
#include "engine/formats/Bmp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/formats/Dib.h"
#include "tests/TempFolder.h"

namespace varnelo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// BMP fields are little-endian, so the low byte goes first whatever the byte order of the machine:
// 0x1234 becomes 34 12.
void Le16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Le32(Bytes& b, std::uint32_t v) {
    Le16(b, v);
    Le16(b, v >> 16);
}
// The top byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted by
// 24 does not fit a signed int. The caller must make sure that four bytes follow from the given
// position.
std::uint32_t At32(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24; }

// The defaults describe a valid uncompressed picture of one 24-bit pixel, so a test names just the
// fields it is about. Nothing keeps the fields consistent with each other or with the data, which
// lets tests build contradictory headers.
struct Info {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t clrUsed = 0;
    std::uint16_t planes = 1;
    std::uint32_t headerSize = 40;
    std::uint32_t offBits = 0;  // the file header's offset of the pixels
};

// A BMP file with a Windows info header; `rest` is colour table and pixel data.
Bytes WindowsBmp(const Info& h, const Bytes& rest) {
    Bytes b{'B', 'M'};
    // The file size and the reserved fields stay 0 in each of these files, so the reader has to
    // find its way without a stated size. The offset of the pixels follows at byte 10, and the two
    // headers together take 54 bytes.
    Le32(b, 0);
    Le32(b, 0);
    Le32(b, h.offBits);
    Le32(b, h.headerSize);
    Le32(b, static_cast<std::uint32_t>(h.width));
    // A negative height, which marks a file stored top row first, wraps to its two's complement
    // here: -2 is written as 0xFFFFFFFE.
    Le32(b, static_cast<std::uint32_t>(h.height));
    Le16(b, h.planes);
    Le16(b, h.bitCount);
    Le32(b, h.compression);
    Le32(b, h.sizeImage);
    Le32(b, 0);
    Le32(b, 0);
    Le32(b, h.clrUsed);
    Le32(b, 0);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

Bytes Os2Bmp(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount, const Bytes& rest, std::uint16_t planes = 1) {
    Bytes b{'B', 'M'};
    // Size, reserved fields and pixel offset are all 0, so the pixels are expected right after the
    // colour table. The core header has 12 bytes with 16-bit sizes, and its table entries take
    // three bytes instead of four.
    for (int i = 0; i < 3; ++i) Le32(b, 0);
    Le32(b, 12);
    Le16(b, width);
    Le16(b, height);
    Le16(b, planes);
    Le16(b, bitCount);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// An RLE file: 8 bits with a 2-entry table or 4 bits with a 2-entry table, then the codes.
Bytes RleBmp(int width, int height, bool rle4, const Bytes& codes, std::uint32_t sizeImage) {
    // The table is black and white. sizeImage comes from the caller and is not derived from the
    // codes, so tests can claim more data than there is, or none.
    Bytes rest{0, 0, 0, 0, 255, 255, 255, 0};
    rest.insert(rest.end(), codes.begin(), codes.end());
    return WindowsBmp({.width = width, .height = height, .bitCount = static_cast<std::uint16_t>(rle4 ? 4 : 8),
                       .compression = rle4 ? 2u : 1u, .sizeImage = sizeImage, .clrUsed = 2},
                      rest);
}

void Load(TPixelGraphic& picture, const Bytes& file) {
    TSpanStream stream(file);
    TBMPFileFormatReader().ReadFromStream(stream, picture);
}

Bytes Save(TPixelGraphic& picture) {
    TMemoryStream stream;
    TBMPFileFormatWriter().WriteToStream(stream, picture);
    return stream.TakeBytes();
}

// Rows come top first and left to right, the reverse of the usual row order in the file. The
// values are raw: palette indices up to 8 bits, and at 24 bits a colour with red in the lowest
// byte.
std::vector<std::uint32_t> Pixels(TPixelGraphic& picture) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) pixels.push_back(picture.GetRawPixel(x, y));
    return pixels;
}

// The message of the EPixelGraphic that f raises, or "" when it raises none.
template <class E = EPixelGraphic>
std::string MessageOf(const std::function<void()>& f) {
    // An exception of another type is not caught and fails the test, so a comparison with a
    // message also checks the class E. Comparing the result with an empty string by EXPECT_NE
    // merely asks that E was raised with some text.
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

TEST(BmpFormat, ObjectsCarryTheirRegistrationFields) {
    TBMPFileFormatReader bmpReader;
    TDIBFileFormatReader dibReader;
    TBMPFileFormatWriter bmpWriter;
    TDIBFileFormatWriter dibWriter;
    EXPECT_EQ(bmpReader.Extension, "bmp");
    EXPECT_EQ(dibReader.Extension, "dib");
    EXPECT_EQ(dibWriter.Extension, "dib");
    for (const TFileFormatReader* r : {static_cast<TFileFormatReader*>(&bmpReader), static_cast<TFileFormatReader*>(&dibReader)}) {
        EXPECT_EQ(r->Description, "Bitmap");
        EXPECT_TRUE(r->UseInDefaultFilter);
        EXPECT_TRUE(r->CanCheckHeader);
    }
    EXPECT_EQ(bmpWriter.Description, "Bitmap");
    EXPECT_EQ(dibWriter.Description, "Bitmap");
    EXPECT_TRUE(bmpWriter.UseInDefaultFilter);
    EXPECT_FALSE(dibWriter.UseInDefaultFilter);
    EXPECT_EQ(bmpWriter.CanWriteResolutions, 0xFF);
    EXPECT_EQ(dibWriter.CanWriteResolutions, 0xFF);

    THeader header{};
    header[0] = 'B';
    header[1] = 'M';
    EXPECT_TRUE(dibReader.CheckHeader(header));
    header[1] = 'A';
    EXPECT_FALSE(bmpReader.CheckHeader(header));
}

TEST(BmpFormat, RegisteredReaderIsFoundByContent) {
    // The extension passed below is dib, but the reader that comes back is the one for bmp: the
    // content decides. The stream must stand at its start again afterwards, ready for the reader
    // to load from.
    const Bytes file = WindowsBmp({}, {1, 2, 3, 0});
    TSpanStream stream(file);
    const TFileFormatReader* reader = FindReader(stream, "dib");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Extension, "bmp");
    EXPECT_EQ(stream.Position(), 0);
    ASSERT_NE(FindWriter("dib"), nullptr);
    EXPECT_EQ(FindWriter("dib")->Description, "Bitmap");

    // An invalid bit count: no information, but the variant was already named.
    const TTempFolder folder;
    const std::filesystem::path path = folder / "info.bmp";
    {
        const Bytes bad = WindowsBmp({.bitCount = 16}, {});
        TFileStream out(path, TFileMode::Create);
        out.WriteBuffer(bad);
        out.Close();
    }
    std::string description;
    TFileInfo info;
    EXPECT_FALSE(GetFileFormatInfo(path, description, info));
    EXPECT_EQ(description, "Bitmap");
    EXPECT_EQ(info.Detail, "Windows");
}

TEST(BmpWrite, OneBitPictureHasTheDocumentedLayout) {
    TPixelGraphic picture;
    picture.SetSize(8, 2, DepthClass::Bits1);
    picture.SetPaletteCount(2);
    picture.SetPaletteEntry(0, MakeRGB(1, 2, 3));
    picture.SetPaletteEntry(1, MakeRGB(250, 251, 252));
    picture.SetRawPixel(0, 0, 1);  // top row: stored second
    picture.SetRawPixel(7, 1, 1);

    // One row is a single byte padded to four, so the pixels take 8 bytes and the file 14 + 40 + 8
    // + 8 = 70, with the pixels at 62. The DIB size of 56 leaves out the 14 bytes of the file
    // header.
    const Bytes file = Save(picture);
    const Bytes expected = [] {
        Bytes b{'B', 'M'};
        Le32(b, 70);
        Le32(b, 0);
        Le32(b, 62);
        for (std::uint32_t v : {40u, 8u, 2u}) Le32(b, v);
        Le16(b, 1);
        Le16(b, 1);
        for (std::uint32_t v : {0u, 8u, 0u, 0u, 2u, 0u}) Le32(b, v);
        // Two palette entries as blue, green, red and a zero, then the bottom row and the top row.
        // Pixel 7 is the lowest bit of its byte (0x01) and pixel 0 the highest (0x80).
        for (int v : {3, 2, 1, 0, 252, 251, 250, 0, 0x01, 0, 0, 0, 0x80, 0, 0, 0}) b.push_back(static_cast<std::uint8_t>(v));
        return b;
    }();
    EXPECT_EQ(file, expected);
    EXPECT_EQ(GetDIBSize(picture), 56);
}

TEST(BmpWrite, EveryDepthRoundTrips) {
    struct Case { DepthClass depth; int width; int height; int paletteCount; };
    // The widths leave rows that need padding, two of the palettes are only partly filled, and the
    // last case has no pixels at all, so its file is nothing but the 54 bytes of headers.
    const Case cases[] = {{DepthClass::Bits1, 13, 3, 2}, {DepthClass::Bits4, 5, 4, 16}, {DepthClass::Bits4, 3, 2, 7},
                          {DepthClass::Bits8, 7, 5, 256}, {DepthClass::Bits8, 1, 1, 100}, {DepthClass::Bits24, 5, 3, 0},
                          {DepthClass::Bits24, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << BitsPerPixelOf(c.depth) << " bits, " << c.width << " x " << c.height);
        TPixelGraphic picture;
        picture.SetSize(c.width, c.height, c.depth);
        picture.SetPaletteCount(c.paletteCount);
        for (int i = 0; i < c.paletteCount; ++i) picture.SetPaletteEntry(i, MakeRGB(i, 255 - i, (i * 37) & 255));
        // The remainder keeps the generated values valid for the depth: below the palette count
        // for indices, so that loading adds no entries to the palette, and within three bytes for
        // colours.
        const std::uint32_t modulus = c.depth == DepthClass::Bits24 ? 0x1000000 : static_cast<std::uint32_t>(c.paletteCount);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) picture.SetRawPixel(x, y, static_cast<std::uint32_t>(x * 7919 + y * 104729 + 17) % modulus);

        const Bytes file = Save(picture);
        EXPECT_EQ(static_cast<std::int64_t>(file.size()), BMPFileHeaderSize + GetDIBSize(picture));
        EXPECT_EQ(At32(file, 2), file.size());
        // The pixel offset counts the entries really written, not the capacity of the depth: 7
        // entries at 4 bits give 54 + 28 = 82.
        EXPECT_EQ(At32(file, 10), 54u + 4u * c.paletteCount);

        TPixelGraphic loaded;
        Load(loaded, file);
        EXPECT_EQ(loaded.GetWidth(), c.width);
        EXPECT_EQ(loaded.GetHeight(), c.height);
        EXPECT_EQ(loaded.GetDepthClass(), c.depth);
        EXPECT_EQ(Pixels(loaded), Pixels(picture));
        EXPECT_EQ(std::vector<TRGB>(loaded.Palette().begin(), loaded.Palette().end()),
                  std::vector<TRGB>(picture.Palette().begin(), picture.Palette().end()));
        if (c.depth == DepthClass::Bits24) {
            EXPECT_EQ(loaded.GetPaletteIdent(), TPaletteIdent::pTrueColor);
        }
    }
}

TEST(PackedDIB, TrueColorPictureHasNoColorTable) {
    TPixelGraphic picture;
    picture.SetSize(3, 2, DepthClass::Bits24);
    picture.SetRawPixel(2, 1, MakeRGB(10, 20, 30));
    const Bytes packed = PackedDIB(picture);
    // Three pixels take 9 bytes, padded to 12, twice. A packed DIB has no file header, so its
    // fields lie 14 bytes earlier than in a file: the colour count at 32 and the image size at 20.
    ASSERT_EQ(packed.size(), 40u + 24u);
    EXPECT_EQ(At32(packed, 32), 0u);
    EXPECT_EQ(At32(packed, 20), 24u);

    TPixelGraphic pasted;
    ReadDIB(pasted, packed);
    EXPECT_EQ(Pixels(pasted), Pixels(picture));
    EXPECT_EQ(pasted.GetPaletteIdent(), TPaletteIdent::pTrueColor);
}

TEST(PackedDIB, PalettePictureWithoutEntriesIsWrittenWithAFullTable) {
    TPixelGraphic picture;
    picture.SetSize(4, 2, DepthClass::Bits24);
    picture.SetDepthClass(DepthClass::Bits4);  // a palette depth that holds no palette yet
    ASSERT_EQ(picture.GetPaletteCount(), 0);
    picture.SetRawPixel(1, 0, 9);
    picture.SetRawPixel(3, 1, 15);
    const Bytes packed = PackedDIB(picture);
    ASSERT_EQ(static_cast<std::int64_t>(packed.size()), GetDIBSize(picture));
    // The 16 table entries take 64 bytes and the two rows of two bytes, each padded to four, take
    // 8. The colour count is written out as 16, so that indices such as 15 have an entry when the
    // DIB is read back.
    ASSERT_EQ(packed.size(), 40u + 64u + 8u);
    EXPECT_EQ(At32(packed, 32), 16u);

    TPixelGraphic pasted;
    ReadDIB(pasted, packed);
    EXPECT_EQ(pasted.GetPaletteCount(), 16);
    EXPECT_EQ(pasted.GetPaletteEntry(15), 0u);
    EXPECT_EQ(Pixels(pasted), Pixels(picture));
}

TEST(BmpRead, Os2CoreHeaders) {
    TPixelGraphic picture;
    Load(picture, Os2Bmp(2, 1, 24, {1, 2, 3, 4, 5, 6, 0, 0}));
    EXPECT_EQ(picture.GetDepthClass(), DepthClass::Bits24);
    EXPECT_EQ(picture.GetPaletteIdent(), TPaletteIdent::pTrueColor);
    EXPECT_EQ(picture.GetPaletteCount(), 0);
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{MakeRGB(3, 2, 1), MakeRGB(6, 5, 4)}));

    // 16 entries of blue, green, red, then one row of 3 pixels.
    Bytes rest;
    // Entry 15 is stored as blue 15, green 0, red 240. Taking four bytes per entry, as after the
    // longer header, would shift all later entries and the pixels.
    for (int i = 0; i < 16; ++i) rest.insert(rest.end(), {static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(16 * i)});
    // Nibbles are read high first: 0xF1 gives 15 and 1, 0x20 gives 2 and a nibble that lies
    // outside the width of 3.
    rest.insert(rest.end(), {0xF1, 0x20, 0, 0});
    Load(picture, Os2Bmp(3, 1, 4, rest));
    EXPECT_EQ(picture.GetPaletteCount(), 16);
    EXPECT_EQ(picture.GetPaletteEntry(15), MakeRGB(240, 0, 15));
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{15, 1, 2}));

    TFileInfo info;
    // No pixel data follows, since GetInfo needs the headers alone.
    const Bytes file = Os2Bmp(300, 200, 24, {});
    TSpanStream stream(file);
    TBMPFileFormatReader().GetInfo(stream, info);
    EXPECT_EQ(info.Detail, "OS/2");
    EXPECT_EQ(info.Colors, "16.7M");
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_EQ(info.Width, 300);
    EXPECT_EQ(info.Height, 200);
    EXPECT_EQ(info.Extra, "");
}

TEST(BmpRead, ColorTableHoldsBiClrUsedEntriesAndThePictureAtMostItsCapacity) {
    TPixelGraphic picture;
    // 8 bits, 16 declared entries: the pixel follows 64 bytes of table.
    Bytes rest(64, 0);
    // This is the green byte of entry 5, the entry that the single pixel uses.
    rest[4 * 5 + 1] = 99;
    rest.insert(rest.end(), {5, 0, 0, 0});
    Load(picture, WindowsBmp({.bitCount = 8, .clrUsed = 16}, rest));
    EXPECT_EQ(picture.GetPaletteCount(), 16);
    EXPECT_EQ(picture.GetRawPixel(0, 0), 5u);
    EXPECT_EQ(picture.GetPixelColor(0, 0), MakeRGB(0, 99, 0));

    // 1 bit, 5 declared entries: the picture keeps 2, the pixels follow all 20 bytes.
    rest = Bytes(20, 0x11);
    // 0x40 has its second bit set, which gives the pixels 0 and 1. If the table were taken as just
    // the two entries kept, the reader would hit 0x11 instead and both pixels would be 0.
    rest.insert(rest.end(), {0x40, 0, 0, 0});
    Load(picture, WindowsBmp({.width = 2, .bitCount = 1, .clrUsed = 5}, rest));
    EXPECT_EQ(picture.GetPaletteCount(), 2);
    EXPECT_EQ(picture.GetPaletteEntry(1), MakeRGB(0x11, 0x11, 0x11));
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{0, 1}));

    // 24 bits with a table of 3: no palette, the pixel follows 12 bytes; a huge count skips to the end.
    rest = Bytes(12, 0xEE);
    rest.insert(rest.end(), {7, 8, 9, 0});
    Load(picture, WindowsBmp({.clrUsed = 3}, rest));
    EXPECT_EQ(picture.GetPaletteIdent(), TPaletteIdent::pTrueColor);
    EXPECT_EQ(picture.GetPaletteCount(), 0);
    EXPECT_EQ(picture.GetRawPixel(0, 0), MakeRGB(9, 8, 7));
    // Four bytes times this count does not fit 32 bits, so the table size has to be worked out in
    // a wider type. The table swallows the 16 bytes that are there, the palette stops at 256
    // entries and the pixel is left at 0.
    Load(picture, WindowsBmp({.bitCount = 8, .clrUsed = 0xFFFFFFFF}, rest));
    EXPECT_EQ(picture.GetPaletteCount(), 256);
    EXPECT_EQ(picture.GetPaletteEntry(0), MakeRGB(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(picture.GetRawPixel(0, 0), 0u);
}

TEST(BmpRead, TopDownFileLoadsUpright) {
    // Two rows of 2 pixels, top row first: red, green / blue, white.
    const Bytes file = WindowsBmp({.width = 2, .height = -2}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0});
    TPixelGraphic picture;
    Load(picture, file);
    EXPECT_EQ(picture.GetHeight(), 2);
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF}));

    TFileInfo info;
    TSpanStream stream(file);
    TBMPFileFormatReader().GetInfo(stream, info);
    // The information keeps the sign from the header, while the loaded picture above has a height
    // of 2.
    EXPECT_EQ(info.Height, -2);
    EXPECT_EQ(info.Detail, "Windows, RGB, Top-Down");
}

TEST(BmpInfo, DetailNamesTheCompression) {
    struct Case { Info header; const char* detail; const char* colors; };
    const Case cases[] = {{{.bitCount = 8, .compression = 1}, "Windows, RLE8", "256"},
                          {{.bitCount = 4, .compression = 2}, "Windows, RLE4", "16"},
                          {{.width = 640, .height = 480, .bitCount = 1}, "Windows, RGB", "2"}};
    for (const Case& c : cases) {
        TFileInfo info;
        // GetInfo has to clear what an earlier file left in the structure, so the field starts out
        // filled.
        info.Extra = "stale";
        const Bytes file = WindowsBmp(c.header, {});
        TSpanStream stream(file);
        TBMPFileFormatReader().GetInfo(stream, info);
        EXPECT_EQ(info.Detail, c.detail);
        EXPECT_EQ(info.Colors, c.colors);
        EXPECT_EQ(info.Width, c.header.width);
        EXPECT_EQ(info.BitsPerPixel, c.header.bitCount);
        EXPECT_EQ(info.Extra, "");
    }
}

TEST(BmpRead, InvalidHeadersAreRefusedWithTheirMessage) {
    struct Case { Bytes file; const char* message; };
    // The cases also fix the order of the checks: 32 bits with compression 3 is refused for its
    // bit count, before the compression is looked at. Compression 1 goes with 8 bits and 2 with 4
    // bits, and neither goes with a negative height. A file too short to hold a header size counts
    // as one with a wrong size.
    const Case cases[] = {
        {WindowsBmp({.headerSize = 108}, Bytes(100, 0)), "Invalid BitmapInfoHeader/BitmapCoreHeader Size"},
        {Bytes{'B', 'M', 0, 0}, "Invalid BitmapInfoHeader/BitmapCoreHeader Size"},
        {WindowsBmp({.planes = 2}, {}), "Invalid BitmapInfoHeader.biPlanes"},
        {WindowsBmp({.bitCount = 16}, {}), "Invalid BitmapInfoHeader.biBitCount"},
        {WindowsBmp({.bitCount = 32, .compression = 3}, {}), "Invalid BitmapInfoHeader.biBitCount"},
        {WindowsBmp({.height = -2, .bitCount = 8, .compression = 1}, {}), "Invalid BitmapInfoHeader.biCompression"},
        {WindowsBmp({.bitCount = 4, .compression = 1}, {}), "Invalid BitmapInfoHeader.biCompression"},
        {WindowsBmp({.bitCount = 8, .compression = 2}, {}), "Invalid BitmapInfoHeader.biCompression"},
        {WindowsBmp({.compression = 3}, {}), "Invalid BitmapInfoHeader.biCompression"},
        {Os2Bmp(1, 1, 24, {}, 0), "Invalid BitmapCoreHeader.bcPlanes"},
        {Os2Bmp(1, 1, 2, {}), "Invalid BitmapCoreHeader.bcBitCount"},
    };
    for (const Case& c : cases) {
        TPixelGraphic picture;
        // The size set here must survive the refused load, which shows that the headers are
        // checked before the picture is touched.
        picture.SetSize(3, 3, DepthClass::Bits24);
        EXPECT_EQ(MessageOf<EPGBMPFileFormatReader>([&] { Load(picture, c.file); }), c.message);
        EXPECT_EQ(picture.GetWidth(), 3);
        TFileInfo info;
        TSpanStream stream(c.file);
        EXPECT_EQ(MessageOf<EPGBMPFileFormatReader>([&] { TBMPFileFormatReader().GetInfo(stream, info); }), c.message);
    }
    PGGermanMessages = true;
    EXPECT_EQ(MessageOf([] { TPixelGraphic p; Load(p, WindowsBmp({.bitCount = 8, .compression = 2}, {})); }),
              "BitmapInfoHeader.biCompression ungültig");
    PGGermanMessages = false;

    // GetInfo has named the variant before it found the invalid field.
    TFileInfo info;
    const Bytes file = WindowsBmp({.bitCount = 3}, {});
    TSpanStream stream(file);
    EXPECT_THROW(TBMPFileFormatReader().GetInfo(stream, info), EPGBMPFileFormatReader);
    EXPECT_EQ(info.Detail, "Windows");
}

TEST(BmpRead, ImpossibleSizesAreRefusedBeforeAnythingChanges) {
    TPixelGraphic picture;
    picture.SetSize(3, 3, DepthClass::Bits8);
    picture.SetPaletteCount(4);
    // The calls up to the end of the refusals share one picture of 3 × 3 with four palette
    // entries, and both are checked after the last of them.
    EXPECT_EQ(MessageOf<EPGInvalidSize>([&] { Load(picture, WindowsBmp({.width = -4}, Bytes(64, 0))); }), "Negative width");
    // The magnitude of INT_MIN does not fit an int, so the height must be widened before its sign
    // is turned; the message shows the full 2147483648.
    EXPECT_EQ(MessageOf<EPGInvalidSize>([&] { Load(picture, WindowsBmp({.height = INT_MIN}, Bytes(64, 0))); }),
              "Picture too large: 1 × 2147483648 pixels");
    EXPECT_NE(MessageOf<EPGInvalidSize>([&] { Load(picture, WindowsBmp({.width = INT_MAX, .height = -INT_MAX}, Bytes(64, 0))); }), "");
    // There are no rows here, but a single row of INT_MAX pixels at three bytes each already
    // overflows an int.
    EXPECT_NE(MessageOf<EPGInvalidSize>([&] { Load(picture, WindowsBmp({.width = INT_MAX, .height = 0}, {})); }), "");
    // 4.8 GB of pixels, and 100 MB claimed by a file of 100 bytes.
    EXPECT_NE(MessageOf<EPGInvalidSize>([&] { Load(picture, WindowsBmp({.width = 40000, .height = 40000}, Bytes(64, 0))); }), "");
    EXPECT_EQ(MessageOf<EPGBMPFileFormatReader>([&] { Load(picture, WindowsBmp({.width = 10000, .height = 10000, .bitCount = 8}, Bytes(64, 0))); }),
              "Bitmap data too short for a picture of 10000 × 10000 pixels");
    // These are the largest sizes a core header can hold: rows of 65536 bytes, 4294901760 bytes in
    // all, claimed by 64 bytes of table and pixels.
    EXPECT_NE(MessageOf<EPGBMPFileFormatReader>([&] { Load(picture, Os2Bmp(65535, 65535, 8, Bytes(64, 0))); }), "");
    EXPECT_EQ(picture.GetWidth(), 3);
    EXPECT_EQ(picture.GetPaletteCount(), 4);

    // Run-length data may stand for a large plain picture: 8000 x 8000 from one end-of-bitmap code.
    Load(picture, RleBmp(8000, 8000, false, {0, 1}, 2));
    EXPECT_EQ(picture.GetWidth(), 8000);
    // The check for too little data must not apply here: two bytes of codes stand for 64 million
    // pixels, and those that no code sets are 0.
    EXPECT_EQ(picture.GetRawPixel(7999, 0), 0u);
}

TEST(BmpRead, ShortRasterKeepsItsBytesAndTheRestIsZero) {
    TPixelGraphic original;
    original.SetSize(3, 4, DepthClass::Bits24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) original.SetRawPixel(x, y, 0x010203u * (1 + x + 3 * y));
    const Bytes file = Save(original);

    // Cut after one stored row (the bottom one) and two bytes of the next.
    TPixelGraphic picture;
    picture.SetSize(3, 4, DepthClass::Bits24);
    // The picture already has the size of the file and is filled with white, so the zeros expected
    // below must come from loading and cannot be left from a new picture.
    picture.SetBackGroundColor(0xFFFFFF);
    picture.Clear();
    Load(picture, Bytes(file.begin(), file.begin() + 54 + 12 + 2));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(picture.GetRawPixel(x, 3), original.GetRawPixel(x, 3));
    // The two bytes are the blue and green of pixel (0, 2), and red, the lowest byte of the raw
    // value, was cut off. The pixel was 0x010203 × 7 = 0x070E15 and becomes 0x070E00.
    EXPECT_EQ(picture.GetRawPixel(0, 2), original.GetRawPixel(0, 2) & 0x00FFFF00u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(picture.GetRawPixel(x, y), 0u);

    // Every cut of every kind of file either loads or raises the engine's error.
    const Bytes files[] = {file, Os2Bmp(3, 2, 4, Bytes(48 + 8, 0x5A)), RleBmp(4, 3, true, {3, 0x12, 0, 4, 0x34, 0x56, 0, 0, 0, 2, 1, 1, 2, 7, 0, 1}, 16)};
    for (const Bytes& whole : files)
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            TPixelGraphic cut;
            try {
                Load(cut, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
            } catch (const EPixelGraphic&) {
            }
            // Whether the load succeeded or raised, the picture must be left consistent, with
            // storage that matches its row length and height.
            EXPECT_EQ(cut.ImageSize(), static_cast<std::int64_t>(cut.BytesPerLine()) * cut.GetHeight());
        }
}

// The pixels stand where bfOffBits says when that is after the colour table and inside the
// file; an offset into the table or past the end of the file is not taken.
TEST(BmpRead, PixelsAreReadFromTheirOffsetAfterAGap) {
    // 62 is the first byte after the table. The gap holds ones and the real row holds twos, so the
    // pixel values tell which place was read. Offset 57 points into the table, and 70 is the
    // length of the file.
    const std::uint32_t tableEnd = 14 + 40 + 8;
    Bytes rest{0, 0, 0, 0, 255, 255, 255, 0};    // the colour table
    rest.insert(rest.end(), {1, 1, 1, 1, 2, 2, 2, 2});  // a gap of four bytes, then the pixel row
    const struct {
        std::uint32_t offBits;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {tableEnd + 4, {2, 2}},
        {tableEnd, {1, 1}},
        {tableEnd - 5, {1, 1}},
        {0, {1, 1}},
        {tableEnd + 8, {1, 1}},  // at the end of the file
        {0xFFFFFFFF, {1, 1}},
    };
    for (const auto& c : cases) {
        TPixelGraphic picture;
        Load(picture, WindowsBmp({.width = 2, .bitCount = 8, .clrUsed = 2, .offBits = c.offBits}, rest));
        EXPECT_EQ(Pixels(picture), c.pixels) << c.offBits;
    }
    // The same in a stream that does not start at the file.
    Bytes shifted(3, 0xAB);
    const Bytes file = WindowsBmp({.width = 2, .bitCount = 8, .clrUsed = 2, .offBits = tableEnd + 4}, rest);
    shifted.insert(shifted.end(), file.begin(), file.end());
    TSpanStream stream(shifted);
    // The offset counts from the start of the file, not of the stream: 3 + 66 = 69. Taken from the
    // start of the stream, it would land in the gap and give ones.
    stream.SetPosition(3);
    TPixelGraphic picture;
    TBMPFileFormatReader().ReadFromStream(stream, picture);
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{2, 2}));
}

// Pixels that index past the colour table get black entries, so that the picture loads and
// every later step can take it.
TEST(BmpRead, PixelsPastTheColourTableGetBlackEntries) {
    TPixelGraphic picture;
    Load(picture, WindowsBmp({.width = 3, .bitCount = 8, .clrUsed = 2}, {0, 0, 0, 0, 255, 255, 255, 0, 1, 9, 4, 0}));
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{1, 9, 4}));
    // The highest index is 9, so the palette grows from 2 to 10 entries. The entries from the file
    // keep their colours, as index 1 shows with white.
    ASSERT_EQ(picture.GetPaletteCount(), 10);
    EXPECT_EQ(picture.GetPixelColor(0, 0), MakeRGB(255, 255, 255));
    EXPECT_EQ(picture.GetPixelColor(1, 0), MakeRGB(0, 0, 0));
    // A table within its indices stays as it is.
    Load(picture, WindowsBmp({.width = 3, .bitCount = 8, .clrUsed = 2}, {0, 0, 0, 0, 255, 255, 255, 0, 1, 0, 1, 0}));
    // The ten entries of the previous load are gone: the count follows the file just read.
    EXPECT_EQ(picture.GetPaletteCount(), 2);
}

TEST(BmpRead, SameGeometryIntoAPictureWithoutPalette) {
    TPixelGraphic picture;
    picture.SetSize(2, 1, DepthClass::Bits24);
    picture.SetDepthClass(DepthClass::Bits8);  // pTrueColor at 8 bits, no palette
    picture.SetPaletteIdent(TPaletteIdent::pNone);
    picture.SetRawPixel(0, 0, 200);
    Bytes rest(8, 0);
    rest.insert(rest.end(), {1});  // one of the two pixel bytes
    // The file has the size and depth that the picture already has, but its colour table must be
    // taken all the same. The second pixel is not in the file and comes out as 0.
    Load(picture, WindowsBmp({.width = 2, .bitCount = 8, .clrUsed = 2}, rest));
    EXPECT_EQ(picture.GetPaletteCount(), 2);
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{1, 0}));
}

TEST(Rle, Rle8DecodesTheCodesAndReportsProgressFromTheReadIndex) {
    TPixelGraphic picture;
    std::vector<int> steps;
    int starts = 0, ends = 0;
    picture.OnProgressStart = [&](void*) { ++starts; };
    picture.OnProgressEnd = [&](void*) { ++ends; };
    picture.OnProgress = [&](void* sender, int step, int max, bool&) {
        EXPECT_EQ(sender, &picture);
        EXPECT_EQ(max, 10);
        steps.push_back(step);
    };
    Load(picture, RleBmp(4, 2, false, {3, 7, 0, 0, 2, 5, 0, 0, 0, 1}, 10));
    // The codes fill the bottom row first: three of 7, end of line, two of 5. The list starts with
    // the top row, so the fives come first.
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{5, 5, 0, 0, 7, 7, 7, 0}));
    // A tenth of the 10 bytes is one byte, and each code takes two, so the steps go up in twos.
    // The closing end-of-bitmap code adds no report.
    EXPECT_EQ(steps, (std::vector<int>{2, 4, 6, 8}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);

    // An absolute run (odd, so padded), a delta along the row; fewer than 10 bytes report nothing.
    Load(picture, RleBmp(4, 2, false, {0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 0, 1, 9}, 14));
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{0, 0, 9, 0, 1, 2, 3, 0}));
    steps.clear();
    Load(picture, RleBmp(4, 2, false, {4, 6, 0, 0, 2, 8}, 6));
    // There is no end-of-bitmap code here; decoding stops where the data does.
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{8, 8, 0, 0, 6, 6, 6, 6}));
    EXPECT_TRUE(steps.empty());

    // Reading counts in tenths of biSizeImage, also when the file ends before it.
    Load(picture, RleBmp(4, 2, false, {2, 9, 0, 1}, 200));
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{0, 0, 0, 0, 9, 9, 0, 0}));
    // These reports all come from reading. For decoding, a tenth would be 20 bytes, which the four
    // bytes of codes do not reach.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Decoding does the same: with biSizeImage 40 the tenth is 4, though only 10 bytes are there.
    steps.clear();
    Load(picture, RleBmp(4, 1, false, {1, 1, 1, 2, 1, 3, 1, 4, 0, 1}, 40));
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    // The read index passes 2, 4, 6 and 8, and whole tenths of four bytes are reached at 4 and 8.
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
}

TEST(Rle, Rle4TakesNibblesHighFirst) {
    TPixelGraphic picture;
    // Encoded run of 5 from 0x1A; end of line; absolute run of 3 from 0x23 0x40; delta onto (3, top).
    Load(picture, RleBmp(6, 2, true, {5, 0x1A, 0, 0, 0, 3, 0x23, 0x40, 0, 2, 0, 0, 1, 0xF0, 0, 1}, 16));
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{2, 3, 4, 15, 0, 0, 1, 10, 1, 10, 1, 0}));
    // The table holds 2 entries; the pixels use up to index 15, which gets black entries.
    EXPECT_EQ(picture.GetPaletteCount(), 16);
}

// Run-length data without its size in the header runs to the end of the file.
TEST(Rle, DataWithoutItsSizeRunsToTheEndOfTheFile) {
    // Both nibbles of 0x11 are 1, so the same codes describe the same runs at either depth: index
    // 17 with 8 bits and 1 with 4 bits.
    const Bytes codes{3, 0x11, 0, 0, 2, 0x11, 0, 1};
    for (bool rle4 : {false, true}) {
        TPixelGraphic picture;
        Load(picture, RleBmp(4, 2, rle4, codes, 0));
        const std::uint32_t v = rle4 ? 1 : 0x11;
        EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{v, v, 0, 0, v, v, v, 0})) << rle4;
    }
}

TEST(Rle, HostileCodesStayInsideThePictureAndTheData) {
    TPixelGraphic picture;
    Bytes codes;
    for (int i = 0; i < 40; ++i) codes.insert(codes.end(), {255, 3});   // far past the right edge
    codes.insert(codes.end(), {0, 2, 255, 255, 0, 0, 0, 0, 0, 0});       // far above the top
    codes.insert(codes.end(), {200, 4});
    for (bool rle4 : {false, true}) {
        Load(picture, RleBmp(3, 2, rle4, codes, static_cast<std::uint32_t>(codes.size())));
        const std::uint32_t even = rle4 ? 0 : 3;  // RLE4 takes the high nibble first
        // The runs add up to 10200 pixels for a row of three. What passes the right edge is
        // dropped and does not wrap, so the top row stays 0. At 4 bits, 0x03 alternates between 0
        // and 3.
        EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{0, 0, 0, even, 3, even}));
    }
    // An absolute run cut off by the end of the data keeps the pixels it has.
    Load(picture, RleBmp(4, 1, false, {0, 200, 4, 5}, 4));
    // The run asks for 200 pixels, but two bytes are left, so two pixels are set and nothing is
    // raised.
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{4, 5, 0, 0}));
    Load(picture, RleBmp(4, 1, true, {0, 200, 0x45}, 3));
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{4, 5, 0, 0}));
    // biSizeImage larger than the file: the data ends where the file does.
    Load(picture, RleBmp(4, 1, false, {2, 9}, 0xFFFFFFF0));
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{9, 9, 0, 0}));
    // A delta whose bytes are missing ends decoding.
    Load(picture, RleBmp(4, 1, false, {1, 9, 0, 2, 1}, 5));
    // The delta has one of its two bytes; the pixel set before it is kept.
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{9, 0, 0, 0}));

    // With RangeCheck, RLE8 refuses a pixel right of the picture; RLE4 skips those and refuses only rows above it.
    picture.RangeCheck = true;
    EXPECT_THROW(Load(picture, RleBmp(2, 1, false, {3, 1}, 2)), EPGXYIndexOutOfRange);
    Load(picture, RleBmp(2, 1, true, {3, 0x11}, 2));
    EXPECT_EQ(Pixels(picture), (std::vector<std::uint32_t>{1, 1}));
    // The end-of-line code moves above the only row, so the next pixel has no row to go to.
    EXPECT_THROW(Load(picture, RleBmp(2, 1, true, {0, 0, 1, 0x11}, 4)), EPGXYIndexOutOfRange);
}

TEST(BmpRead, RasterProgressComesInTenthsAboveOneHundredBytes) {
    // 33 pixels make exactly 100 bytes and bring no report, so the limit itself is excluded; 34
    // pixels make 104 and bring ten.
    for (auto [width, reports] : {std::pair{33, 0}, std::pair{34, 10}}) {  // rows of 100 and 104 bytes
        TPixelGraphic picture;
        std::vector<int> steps;
        picture.OnProgress = [&](void*, int step, int, bool&) { steps.push_back(step); };
        Load(picture, WindowsBmp({.width = width}, Bytes(BytesPerLineOf(width, DepthClass::Bits24), 1)));
        ASSERT_EQ(steps.size(), static_cast<std::size_t>(reports));
        for (int i = 0; i < reports; ++i) EXPECT_EQ(steps[i], i + 1);
    }

    // An abort at the third report keeps three tenths; the end event still fires.
    TPixelGraphic picture;
    int ends = 0;
    picture.OnProgressEnd = [&](void*) { ++ends; };
    picture.OnProgress = [](void*, int step, int, bool& abort) { abort = step == 3; };
    // Rows of one byte are padded to four, 400 bytes in all, so a report comes after every ten
    // rows. Stopping at the third keeps 30 rows, stored from the bottom: y = 99 to 70. An abort
    // does not raise; the load simply returns.
    Load(picture, WindowsBmp({.width = 1, .height = 100, .bitCount = 8, .clrUsed = 1}, [] {
             Bytes b(4 + 400, 7);  // a black palette entry, then 100 rows of index 7
             std::fill_n(b.begin(), 4, 0);
             return b;
         }()));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(picture.GetRawPixel(0, 99), 7u);  // stored first
    EXPECT_EQ(picture.GetRawPixel(0, 100 - 30), 7u);
    EXPECT_EQ(picture.GetRawPixel(0, 100 - 31), 0u);

    // The aborting handler is removed, so that the failure below comes from the header alone. The
    // end event has to fire after an error too, or a progress display would stay open.
    picture.OnProgress = {};
    EXPECT_THROW(Load(picture, WindowsBmp({.bitCount = 2}, {})), EPGBMPFileFormatReader);
    EXPECT_EQ(ends, 2);
}

TEST(BmpWrite, WriteDataPutsTheLengthBeforeTheFile) {
    TPixelGraphic picture;
    picture.SetSize(2, 2, DepthClass::Bits8);
    picture.SetPaletteCount(3);
    TMemoryStream stream;
    stream.WriteBuffer(Bytes{9, 9});
    WriteData(picture, stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    const Bytes& bytes = stream.Bytes();
    // The two bytes already in the stream, the length field, both headers, three palette entries
    // and two padded rows add up to 80.
    ASSERT_EQ(bytes.size(), 2u + 4u + 14u + 40u + 12u + 8u);
    // The length does not count itself or what stood before it: 80 - 6 = 74. WriteData starts at
    // the current position and leaves the stream at its end, so more data can follow.
    EXPECT_EQ(At32(bytes, 2), bytes.size() - 6);
    EXPECT_EQ(bytes[6], 'B');

    TMemoryStream file;
    SaveToStream(picture, file);
    // SaveToStream writes the same file without the length in front.
    EXPECT_EQ(file.Bytes(), Bytes(bytes.begin() + 6, bytes.end()));
}

}  // namespace
}  // namespace varnelo

/*
 * Builds small PCX files in memory, runs the reader on them and compares the decoded pixels,
 * palette, gamma, progress steps or error text with expected values. A PcxFile describes the
 * header fields and carries an already encoded raster plus trailer; Bytes() turns it into a file
 * image, which Read() passes to a fresh reader over a memory stream. Literal() and EndPalette()
 * supply the raster and the closing palette, and Pixels() flattens the result into nested rows for
 * comparison. A test has to fill in a consistent header itself, since the builder writes the
 * fields without checking them against each other.
 */
#include "engine/formats/Pcx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Settings.h"

namespace varnelo {
namespace {

using Rows = std::vector<std::vector<std::uint32_t>>;

// A file built field by field; raster holds the encoded bytes as they stand.
struct PcxFile {
    int version = 5;
    int bitsPerPixel = 8;
    int planes = 1;
    // The maxima are inclusive, so the defaults of 0 to 0 describe one pixel, and xMax = 9 gives a
    // width of 10.
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int bytesPerPlaneLine = 1;
    int reserved = 0;
    int paletteInfo = 1;
    std::vector<std::uint8_t> colorMap = std::vector<std::uint8_t>(48);
    std::vector<std::uint8_t> raster;
    std::vector<std::uint8_t> trailer;  // after the raster, e.g. the 256-colour palette

    std::vector<std::uint8_t> Bytes() const {
        // The vector starts zeroed, so header bytes that are not assigned below stay 0. The raster
        // begins right after the 128 header bytes.
        std::vector<std::uint8_t> bytes(128 + raster.size() + trailer.size());
        // Low byte first. A negative value keeps its two's complement form: -5 is stored as FB FF,
        // which GetInfo must read back as signed.
        auto put16 = [&](int at, int value) {
            bytes[at] = static_cast<std::uint8_t>(value);
            bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
        };
        bytes[0] = 10;
        bytes[1] = static_cast<std::uint8_t>(version);
        bytes[2] = 1;
        bytes[3] = static_cast<std::uint8_t>(bitsPerPixel);
        put16(4, xMin);
        put16(6, yMin);
        put16(8, xMax);
        put16(10, yMax);
        // The 48 bytes, 16 entries of three, fill offsets 16 to 63 and end just before the
        // reserved byte at 64. A longer colorMap would run past them.
        std::copy(colorMap.begin(), colorMap.end(), bytes.begin() + 16);
        bytes[64] = static_cast<std::uint8_t>(reserved);
        bytes[65] = static_cast<std::uint8_t>(planes);
        put16(66, bytesPerPlaneLine);
        put16(68, paletteInfo);
        // The inner copy returns the position after the raster, which is where the trailer has to
        // start.
        std::copy(trailer.begin(), trailer.end(), std::copy(raster.begin(), raster.end(), bytes.begin() + 128));
        return bytes;
    }
};

// Each byte as a literal, or as a run of one where it would read as a count.
std::vector<std::uint8_t> Literal(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) {
        // A byte from 192 up would be taken as a run count, so 193 (192 + 1) goes first to make a
        // run of one: 200 becomes 193, 200, while 191 stays a single byte.
        if (v >= 192) bytes.push_back(193);
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return bytes;
}

// The 256-colour palette at the end of the file: entry i is (i, 255 - i, i / 2).
std::vector<std::uint8_t> EndPalette(int marker = 12) {
    // One marker byte and then 768 colour bytes, 769 in all. With a marker of 13 the reader
    // reports the palette as not found.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(marker)};
    for (int i = 0; i < 256; ++i) bytes.insert(bytes.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)});
    return bytes;
}

// The message of the reader's error, or "" when the file read.
std::string Read(const PcxFile& file, TPixelGraphic& graphic) {
    TMemoryStream stream(file.Bytes());
    TPCXFileFormatReader reader;
    // Errors of other types, such as EPGInvalidSize, are not turned into text here; a test
    // expecting one calls the reader directly.
    try {
        reader.ReadFromStream(stream, graphic);
    } catch (const EPGPCXFileFormatReader& e) {
        return e.what();
    }
    return "";
}

// Collects palette indices for the indexed depths and colours for 24 bits, addressed as
// rows[y][x].
Rows Pixels(TPixelGraphic& graphic) {
    Rows rows(graphic.GetHeight());
    for (int y = 0; y < graphic.GetHeight(); ++y)
        for (int x = 0; x < graphic.GetWidth(); ++x) rows[y].push_back(graphic.GetRawPixel(x, y));
    return rows;
}

TEST(PcxReader, IsRegisteredByItsFirstByte) {
    TPCXFileFormatReader reader;
    EXPECT_EQ(reader.Extension, "pcx");
    EXPECT_EQ(reader.Description, "Paintbrush");
    EXPECT_TRUE(reader.UseInDefaultFilter);
    EXPECT_TRUE(reader.CanCheckHeader);
    // The other header bytes stay zero, so the answer depends on the first byte alone.
    THeader header{};
    header[0] = 10;
    EXPECT_TRUE(reader.CheckHeader(header));
    header[0] = 11;
    EXPECT_FALSE(reader.CheckHeader(header));
}

TEST(PcxReader, RefusesBadFilesWithTheirMessages) {
    // Starts from a readable 2 × 1 picture with 8 bits and one plane, then applies the change, so
    // the expected message comes from the altered fields.
    auto with = [](auto change) {
        PcxFile file;
        file.xMax = 1;
        file.bytesPerPlaneLine = 2;
        file.raster = Literal({1, 2});
        file.trailer = EndPalette();
        change(file);
        return file;
    };
    const struct {
        PcxFile file;
        std::string message;
        // The height left after the failure: 0 when the file is refused before the picture is
        // sized, 2 when the data runs out afterwards. The 30000 × 30001 case expects 0, so the
        // missing data must be noticed before such a picture is allocated.
        int height = 0;
    } cases[] = {
        {with([](PcxFile& f) { f.paletteInfo = 2; }), "PCX: Unknown PCX-file-format (PaletteInfo<>1)"},
        {with([](PcxFile& f) { f.reserved = 1; }), "PCX: Unknown PCX-file-format (Reserved<>0)"},
        {with([](PcxFile& f) { f.bitsPerPixel = 1, f.planes = 3; }), "PCX: Unknown PCX-file-format (BitsPerPixel=1, NPlanes<>[1, 4])"},
        {with([](PcxFile& f) { f.planes = 4; }), "PCX: Unknown PCX-file-format (BitsPerPixel=8, NPlanes<>[1, 3])"},
        {with([](PcxFile& f) { f.bitsPerPixel = 4; }), "PCX: Unknown PCX-file-format (BitsPerPixel<>[1, 8])"},
        {with([](PcxFile& f) { f.trailer = EndPalette(13); }), "PCX: Unknown PCX-file-format (256 color Palette not found)"},
        {with([](PcxFile& f) { f.trailer.clear(); }), "PCX: Unknown PCX-file-format (256 color Palette not found)"},
        {with([](PcxFile& f) { f.bytesPerPlaneLine = 1; }), "PCX: Unknown PCX-file-format (BytesPerPlaneLine too small)"},
        {with([](PcxFile& f) { f.bitsPerPixel = 1, f.planes = 4, f.xMax = 16; }),
         "PCX: Unknown PCX-file-format (BytesPerPlaneLine too small)"},
        // The raster ends inside the second line, after the picture was sized.
        {with([](PcxFile& f) { f.bitsPerPixel = 1, f.yMax = 1, f.trailer = {}; }), "PCX: Unexpected end of file", 2},
        {with([](PcxFile& f) { f.yMax = 30000, f.bytesPerPlaneLine = 30000, f.xMax = 29999; }), "PCX: Unexpected end of file"},
    };
    for (const auto& c : cases) {
        TPixelGraphic graphic;
        graphic.SetSize(7, 5, DepthClass::Bits24);  // a refused header still drops the old rows
        EXPECT_EQ(Read(c.file, graphic), c.message);
        EXPECT_EQ(graphic.GetHeight(), c.height) << c.message;
        EXPECT_EQ(graphic.GetGamma(), ScreenGamma);
    }

    // 100 bytes cannot fill the 128-byte header, so the read must fail although the first byte is
    // right.
    TMemoryStream shortHeader(std::vector<std::uint8_t>(100, 10));
    TPixelGraphic graphic;
    TPCXFileFormatReader reader;
    EXPECT_THROW(reader.ReadFromStream(shortHeader, graphic), EPGPCXFileFormatReader);
    // With xMin = 5 and xMax = 1 the width comes to 1 - 5 + 1 = -3, which is reported as an
    // invalid size and not as a format error.
    PcxFile negative = with([](PcxFile& f) { f.xMin = 5; });
    TMemoryStream stream(negative.Bytes());
    EXPECT_THROW(reader.ReadFromStream(stream, graphic), EPGInvalidSize);
}

TEST(PcxReader, DecodesEveryLayout) {
    PcxFile mono;  // 10 pixels in 2 bytes; the bits after pixel 9 are cleared
    mono.bitsPerPixel = 1;
    mono.xMax = 9;
    mono.yMax = 1;
    mono.bytesPerPlaneLine = 2;
    // In the second row 0x0F gives four zeros and four ones, and the top two bits of 0x40 give 0,
    // 1 for pixels 8 and 9.
    mono.raster = Literal({0xFF, 0xFF, 0x0F, 0x40});

    PcxFile sixteen;  // 3 pixels, one plane byte each: bit k of the index from plane k
    // Version 3 makes the reader use the system palette and ignore the colour map filled below;
    // the same file as version 5 takes its colours from that map.
    sixteen.version = 3;
    sixteen.bitsPerPixel = 1;
    sixteen.planes = 4;
    sixteen.xMax = 2;
    sixteen.bytesPerPlaneLine = 1;
    // The third pixel has its bit set in planes 0, 1 and 3, so its index is 1 + 2 + 8 = 11.
    sixteen.raster = Literal({0b10100000, 0b01100000, 0b00000000, 0b00100000});
    for (int i = 0; i < 48; ++i) sixteen.colorMap[i] = static_cast<std::uint8_t>(5 * i);
    PcxFile ownColors = sixteen;
    ownColors.version = 5;

    PcxFile indexed;
    indexed.xMax = 2;
    indexed.bytesPerPlaneLine = 4;  // one padding byte
    indexed.raster = Literal({0, 200, 255, 9});
    indexed.trailer = EndPalette();

    PcxFile rgb;
    rgb.planes = 3;
    rgb.xMax = 2;
    rgb.bytesPerPlaneLine = 4;  // odd width, one padding byte per plane
    // The line holds all red bytes, then green, then blue, so the first pixel gathers 1, 10 and
    // 100 from the starts of the three planes.
    rgb.raster = Literal({1, 2, 3, 0, 10, 20, 30, 0, 100, 200, 250, 0});

    const struct {
        const char* name;
        PcxFile file;
        DepthClass depth;
        Rows pixels;
    } cases[] = {
        {"mono", mono, DepthClass::Bits1, {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1, 0, 1}}},
        {"sixteen", sixteen, DepthClass::Bits4, {{1, 2, 11}}},
        {"ownColors", ownColors, DepthClass::Bits4, {{1, 2, 11}}},
        {"indexed", indexed, DepthClass::Bits8, {{0, 200, 255}}},
        {"rgb", rgb, DepthClass::Bits24, {{MakeRGB(1, 10, 100), MakeRGB(2, 20, 200), MakeRGB(3, 30, 250)}}},
    };
    for (const auto& c : cases) {
        TPixelGraphic graphic;
        // Reading must leave ScreenGamma behind whatever gamma the graphic had before.
        graphic.SetGamma(2.5L);
        ASSERT_EQ(Read(c.file, graphic), "") << c.name;
        EXPECT_EQ(graphic.GetDepthClass(), c.depth) << c.name;
        EXPECT_EQ(Pixels(graphic), c.pixels) << c.name;
        EXPECT_EQ(graphic.GetGamma(), ScreenGamma);
    }

    // One graphic takes all four reads, so each must replace the depth and palette left by the one
    // before.
    TPixelGraphic graphic;
    Read(mono, graphic);
    // The file has 0xFF here; pixels 8 and 9 keep the top two bits and the other six are cleared.
    EXPECT_EQ(graphic.ScanLine(0)[1], 0xC0);
    EXPECT_EQ(graphic.Palette()[0], MakeRGB(0, 0, 0));
    EXPECT_EQ(graphic.Palette()[1], MakeRGB(255, 255, 255));
    Read(sixteen, graphic);
    EXPECT_EQ(graphic.GetPaletteIdent(), TPaletteIdent::pSys16);
    Read(ownColors, graphic);
    ASSERT_EQ(graphic.GetPaletteCount(), 16);
    // Entry 11 comes from map bytes 33 to 35, each holding five times its position.
    EXPECT_EQ(graphic.GetPaletteEntry(11), MakeRGB(165, 170, 175));
    Read(indexed, graphic);
    ASSERT_EQ(graphic.GetPaletteCount(), 256);
    EXPECT_EQ(graphic.GetPaletteEntry(200), MakeRGB(200, 55, 100));
}

// 0xC5 asks for five bytes but the line has room for two, and the other three must not spill into
// the next row. 0xC0 is a run of length zero, so it consumes 0x55 and yields nothing.
TEST(PcxReader, RunsAreCutAtTheEndOfTheirLine) {
    PcxFile file;
    file.xMax = 3;
    file.yMax = 1;
    file.bytesPerPlaneLine = 4;
    // 1, 2, then 5 × 7 cut after two; then a run of 0, and four literals.
    file.raster = {1, 2, 0xC5, 7, 0xC0, 0x55, 3, 4, 5, 6};
    file.trailer = EndPalette();
    TPixelGraphic graphic;
    ASSERT_EQ(Read(file, graphic), "");
    EXPECT_EQ(Pixels(graphic), (Rows{{1, 2, 7, 7}, {3, 4, 5, 6}}));
}

TEST(PcxReader, StopsAfterTheRowOfAnAbort) {
    PcxFile file;
    file.planes = 3;
    file.xMax = 639;
    file.yMax = 479;
    file.bytesPerPlaneLine = 640;
    // Each pair is a run of 63. A plane line of 640 bytes needs 11 runs if they are cut at its
    // end, 15840 for 1440 plane lines, and the loop writes 16068, so the data cannot run out
    // first.
    for (int i = 0; i < 480 * 3 * 640 / 63 + 480 * 3; ++i) file.raster.insert(file.raster.end(), {0xFF, 0x11});
    TPixelGraphic graphic;
    std::vector<int> steps;
    graphic.OnProgress = [&](void*, int step, int max, bool& abort) {
        EXPECT_EQ(max, 480);
        steps.push_back(step);
        abort = true;
    };
    // An abort is not an error: the picture keeps its full size, row 0 is decoded and row 1 stays
    // zero.
    ASSERT_EQ(Read(file, graphic), "");
    EXPECT_EQ(graphic.GetWidth(), 640);
    EXPECT_EQ(graphic.GetHeight(), 480);
    EXPECT_EQ(steps, std::vector<int>{0});
    EXPECT_EQ(graphic.GetPixelColor(639, 0), 0x111111u);
    EXPECT_EQ(graphic.GetPixelColor(0, 1), 0u);
}

TEST(PcxReader, GetInfoSummarisesTheHeader) {
    const struct {
        int version, bitsPerPixel, planes;
        TFileInfo info;
    } cases[] = {
        {5, 8, 3, {"Version 3.0 (5)", "", 640, 480, "16.7M", 24}},
        {2, 1, 4, {"Version 2.8 (2) with Palette", "", 640, 480, "16", 4}},
        {3, 8, 1, {"Version 2.8 (3) without Palette", "", 640, 480, "256", 8}},
        {0, 1, 1, {"Version 2.5 (0)", "", 640, 480, "2", 1}},
        {4, 8, 8, {"", "", 640, 480, "", 64}},  // no layout, no count of colours
    };
    TPCXFileFormatReader reader;
    for (const auto& c : cases) {
        PcxFile file;
        file.version = c.version;
        file.bitsPerPixel = c.bitsPerPixel;
        file.planes = c.planes;
        // 649 - 10 + 1 = 640 and 474 + 5 + 1 = 480, so the origin, even a negative one, has to be
        // subtracted.
        file.xMin = 10, file.xMax = 649, file.yMin = -5, file.yMax = 474;
        TMemoryStream stream(file.Bytes());
        // Filled with stale values to show that GetInfo overwrites each field, including those it
        // leaves empty. The file has no raster, so the header must be enough.
        TFileInfo info{"old", "old", 1, 1, "old", 1};
        reader.GetInfo(stream, info);
        EXPECT_EQ(info.Detail, c.info.Detail);
        EXPECT_EQ(info.Extra, "");
        EXPECT_EQ(info.Width, 640);
        EXPECT_EQ(info.Height, 480);
        EXPECT_EQ(info.Colors, c.info.Colors);
        EXPECT_EQ(info.BitsPerPixel, c.info.BitsPerPixel);
    }
    PcxFile bad;
    bad.paletteInfo = 2;
    TMemoryStream stream(bad.Bytes());
    TFileInfo info;
    EXPECT_THROW(reader.GetInfo(stream, info), EPGPCXFileFormatReader);
}

}  // namespace
}  // namespace varnelo

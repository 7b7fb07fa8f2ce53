/*
 * Checks the PNG reader and writer by passing whole files through memory and comparing pixels,
 * palettes, gamma, messages and progress steps. Pictures that the writer can produce go through
 * Encode and back through Decode; other files come from MakePng, which drives libpng directly, and
 * can then be altered with Chunk and InsertAfterHeader. InfoOf reads the summary of the same
 * bytes, and ReadError turns a reader exception into its text. Part of the behaviour hangs on
 * global settings, which the PngSettings fixture sets again after each test; a setting outside its
 * list has to be put back by the test that changes it.
 */
#include "engine/formats/Png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Settings.h"
#include "engine/core/WarningBox.h"

namespace varnelo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PNG file built with libpng itself, for the features our own writer never produces.
struct TPngLayout {
    int width = 4;
    int height = 2;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    bool interlace = false;
    // MakePng indexes this without a check, so a layout needs height rows of width × channels
    // values; the channels follow from colorType, for example 4 for RGB with alpha.
    std::vector<std::vector<int>> samples;  // per row: width × channels samples
    std::vector<png_color> palette;
    std::optional<png_color_16> transparent;  // tRNS colour (grey, RGB)
    // May be shorter than the palette; PNG takes the entries without a value as opaque.
    std::vector<png_byte> paletteAlpha;       // tRNS of a palette file
    std::optional<png_color_16> background;   // bKGD
    std::optional<double> gamma;
    bool time = false;
    bool offsets = false;
};

// libpng calls this for each piece of output. The target vector travels as the io pointer that
// MakePng hands to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Packs the layout's int samples into PNG rows and lets libpng write them, with the optional
// chunks the layout asks for. The vector must stay in place until the write struct is destroyed,
// as libpng holds its address.
Bytes MakePng(const TPngLayout& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, &AppendBytes, nullptr);
    png_set_check_for_invalid_index(png, 0);  // palette indices past the palette are written as they are
    // The header goes first because libpng checks the palette and the transparency against the
    // colour type and bit depth set here.
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
    if (layout.transparent) png_set_tRNS(png, info, nullptr, 0, &*layout.transparent);
    if (layout.background) png_set_bKGD(png, info, &*layout.background);
    if (layout.gamma) png_set_gAMA(png, info, *layout.gamma);
    png_time time{2001, 2, 3, 4, 5, 6};
    if (layout.time) png_set_tIME(png, info, &time);
    if (layout.offsets) png_set_oFFs(png, info, 1, 2, PNG_OFFSET_PIXEL);
    // Writes the chunks that stand before the image data, so whatever is to appear there must be
    // set above this call.
    png_write_info(png, info);

    const int channels = png_get_channels(png, info);
    // Rounds up to whole bytes: 9 grey pixels of 2 bits are 18 bits, and (18 + 7) / 8 gives 3
    // bytes.
    const int rowBytes = (layout.width * channels * layout.bitDepth + 7) / 8;
    // The rows start at zero, which the packing below relies on, since it ORs small samples into
    // their byte.
    std::vector<Bytes> rows(layout.height, Bytes(rowBytes));
    for (int y = 0; y < layout.height; ++y)
        for (int i = 0; i < layout.width * channels; ++i) {
            const int v = layout.samples[y][i];
            // PNG stores 16-bit samples high byte first: 0x1234 becomes 0x12, 0x34.
            if (layout.bitDepth == 16) {
                rows[y][2 * i] = static_cast<std::uint8_t>(v >> 8);
                rows[y][2 * i + 1] = static_cast<std::uint8_t>(v);
            } else {
                const int bit = i * layout.bitDepth;
                // The leftmost sample takes the highest bits. At 2 bits, sample 1 starts at bit 2
                // and is shifted by 8 - 2 - 2 = 4, so a value of 1 adds 0x10; at 8 bits the shift
                // is 0 and the sample fills its byte.
                rows[y][bit / 8] |= static_cast<std::uint8_t>(v << (8 - layout.bitDepth - bit % 8));
            }
        }
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows) pointers.push_back(row.data());
    png_set_interlace_handling(png);
    // Takes full-width rows for interlaced files too; libpng picks the pixels of each Adam7 pass
    // out of them itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One chunk with its length and CRC.
Bytes Chunk(const char* type, const Bytes& data) {
    // Length, type, data and CRC: a gAMA chunk with 4 data bytes comes to 16 bytes.
    Bytes chunk(4 + 4 + data.size() + 4);
    // Writes the low 32 bits big-endian, as PNG wants its numbers: 300 becomes 0, 0, 1, 44.
    const auto put32 = [&chunk](std::size_t at, std::uint64_t value) {
        for (std::size_t i = 0; i < 4; ++i) chunk[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
    // The length counts the data alone, not the type or the CRC.
    put32(0, data.size());
    std::copy(type, type + 4, chunk.begin() + 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    // The CRC covers type and data but not the length, hence the start at offset 4. It has to come
    // after both copies.
    put32(8 + data.size(), crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size())));
    return chunk;
}

// The file with extra inserted right behind its IHDR chunk (signature 8 + IHDR 25 bytes).
Bytes InsertAfterHeader(Bytes file, const Bytes& extra) {
    // Whatever goes in here precedes the chunks MakePng wrote behind the header, so an inserted
    // gAMA is the first of two and MakePng's own becomes the duplicate. The file must hold at
    // least these 33 bytes.
    file.insert(file.begin() + 33, extra.begin(), extra.end());
    return file;
}

Bytes Encode(TPixelGraphic& graphic) {
    TMemoryStream stream;
    TPNGFileFormatWriter().WriteToStream(stream, graphic);
    return stream.TakeBytes();
}

// Lets exceptions through, so a test that expects none fails on them; ReadError is the variant
// that returns the message.
void Decode(const Bytes& file, TPixelGraphic& graphic) {
    TSpanStream stream(file);
    TPNGFileFormatReader().ReadFromStream(stream, graphic);
}

TFileInfo InfoOf(const Bytes& file) {
    TSpanStream stream(file);
    TFileInfo info;
    TPNGFileFormatReader().GetInfo(stream, info);
    return info;
}

// Returns "" when the file was read. Just the PNG exception class is caught; an exception of an
// unrelated class goes on to the test.
std::string ReadError(const Bytes& file, TPixelGraphic& graphic) {
    try {
        Decode(file, graphic);
    } catch (const EPGPNGFileFormatReaderWriter& e) {
        return e.what();
    }
    return "";
}

// Collects stored values row by row, which are palette indices in a palette picture. Comparing
// them catches a changed index that happens to show the same colour.
std::vector<std::uint32_t> RawPixels(TPixelGraphic& graphic) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < graphic.GetHeight(); ++y)
        for (int x = 0; x < graphic.GetWidth(); ++x) pixels.push_back(graphic.GetRawPixel(x, y));
    return pixels;
}

// Tests that change a global setting use this fixture, so that the change does not leak into the
// next test, even when an assertion ends the test early.
class PngSettings : public testing::Test {
protected:
    void TearDown() override {
        PNGUseFileBackground = true;
        PNGWriteGamma = true;
        ScreenGamma = 1.8L;
        // The registered box is a local object of the test body and is gone by now, so the pointer
        // to it must not stay behind.
        SetWarningBox(nullptr);
    }
};

// Every colour resolution survives writing and reading, pixel for pixel, in the file kind
// the writer chooses for it.
TEST_F(PngSettings, EveryResolutionRoundTripsInItsFileKind) {
    struct Case {
        DepthClass depth;
        TPaletteIdent ident;  // pUnknown: a palette of count entries of our own
        int count;
        const char* detail;
        // Bits per pixel of the file, as GetInfo reports them.
        int bitsPerPixel;
    };
    // Of the grey palettes just pGray256 is expected as a greyscale file; pGray16 is expected as a
    // 4-bit palette file.
    const Case cases[] = {
        {DepthClass::Bits1, TPaletteIdent::pBlackWhite, 0, "palette", 1},
        {DepthClass::Bits1, TPaletteIdent::pUnknown, 2, "palette", 1},
        {DepthClass::Bits4, TPaletteIdent::pGray16, 0, "palette", 4},
        {DepthClass::Bits4, TPaletteIdent::pSys16, 0, "palette", 4},
        {DepthClass::Bits4, TPaletteIdent::pUnknown, 11, "palette", 4},
        {DepthClass::Bits8, TPaletteIdent::pGray256, 0, "GrayScale", 8},
        {DepthClass::Bits8, TPaletteIdent::pUnknown, 200, "palette", 8},
        {DepthClass::Bits24, TPaletteIdent::pTrueColor, 0, "RGB", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.depth) * 100 + c.count);
        TPixelGraphic source;
        // At 13 pixels a row ends inside a byte at the small depths: 13 bits fill 2 bytes with 3
        // bits over, and 4-bit pixels take 6.5 bytes.
        source.SetSize(13, 5, c.depth);
        if (c.ident == TPaletteIdent::pUnknown) {
            source.SetPaletteCount(c.count);
            // Green is 255 - i and so differs for each entry, which makes a swapped or lost entry
            // visible. Entry 40 is (280 % 256, 215, 120) = (24, 215, 120).
            for (int i = 0; i < c.count; ++i) source.SetPaletteEntry(i, MakeRGB(i * 7 % 256, 255 - i, i * 3 % 256));
        } else if (c.depth != DepthClass::Bits24) {
            source.SetPaletteIdent(c.ident);
        }
        // Bounds the raw values so that each index has a palette entry; with 11 entries the
        // indices stay within 0 to 10.
        const std::uint32_t colors = c.depth == DepthClass::Bits24 ? 0x1000000u : source.GetPaletteCount();
        // A repeatable pattern that varies along both axes. With 16 colours the two factors leave
        // 1 and 7, so pixel (3, 1) gets 3 + 7 = 10. The unsigned arithmetic may wrap.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x) source.SetRawPixel(x, y, (x * 2654435761u + y * 40503u) % colors);

        const Bytes file = Encode(source);
        const TFileInfo info = InfoOf(file);
        EXPECT_EQ(info.Detail, c.detail);
        EXPECT_EQ(info.BitsPerPixel, c.bitsPerPixel);

        TPixelGraphic read;
        Decode(file, read);
        EXPECT_EQ(read.GetDepthClass(), c.depth);
        EXPECT_EQ(read.GetWidth(), 13);
        EXPECT_EQ(read.GetHeight(), 5);
        // Compared as whole vectors, so a palette that comes back longer or shorter fails as well.
        EXPECT_EQ(std::vector<TRGB>(read.Palette().begin(), read.Palette().end()),
                  std::vector<TRGB>(source.Palette().begin(), source.Palette().end()));
        EXPECT_EQ(RawPixels(read), RawPixels(source));
    }
}

// A palette longer than the depth can index is written up to what the pixels can name.
TEST_F(PngSettings, WriterKeepsThePaletteWithinTheBitDepth) {
    TPixelGraphic source;
    source.SetSize(3, 1, DepthClass::Bits4);
    source.SetPaletteCount(20);
    for (int i = 0; i < 20; ++i) source.SetPaletteEntry(i, MakeRGB(i, 2 * i, 3 * i));
    // 15 is the highest index 4 bits can hold, so its entry is the last one that must survive the
    // cut from 20 entries to 16.
    source.SetRawPixel(0, 0, 15);
    TPixelGraphic read;
    Decode(Encode(source), read);
    EXPECT_EQ(read.GetDepthClass(), DepthClass::Bits4);
    EXPECT_EQ(read.GetPaletteCount(), 16);
    EXPECT_EQ(read.GetPixelColor(0, 0), MakeRGB(15, 30, 45));
}

TEST_F(PngSettings, WriterStoresGammaOnlyWhenAsked) {
    TPixelGraphic source;
    source.SetSize(3, 3, DepthClass::Bits24);
    source.SetGamma(2.2L);
    const Bytes withGamma = Encode(source);
    EXPECT_EQ(InfoOf(withGamma).Extra, "(gama)");
    TPixelGraphic read;
    Decode(withGamma, read);
    // The chunk holds the reciprocal times 100000 as a whole number: 100000 / 2.2 = 45454.5 is
    // stored as 45455, which reads back as about 2.19998 and not exactly 2.2.
    EXPECT_NEAR(static_cast<double>(read.GetGamma()), 100000.0 / 45455, 1e-9);

    PNGWriteGamma = false;
    const Bytes without = Encode(source);
    EXPECT_EQ(InfoOf(without).Extra, "");
    // Changed after writing and before reading, so the value can come just from the reader. The
    // picture still holds the gamma of the first file, which the reader has to replace.
    ScreenGamma = 1.7L;
    Decode(without, read);
    EXPECT_EQ(read.GetGamma(), 1.7L);
}

TEST_F(PngSettings, WriterReportsOneStepPerRow) {
    TPixelGraphic source;
    source.SetSize(2, 3, DepthClass::Bits8);
    source.SetPaletteIdent(TPaletteIdent::pGray256);
    // Pairs of step and max. For three rows max is 2, the number of the last row, whereas the
    // reader's max in the interlace test is the full count of steps.
    std::vector<std::pair<int, int>> steps;
    int starts = 0, ends = 0;
    source.OnProgressStart = [&](void*) { ++starts; };
    source.OnProgress = [&](void*, int step, int max, bool& abort) {
        steps.emplace_back(step, max);
        abort = true;  // writers go on regardless
    };
    source.OnProgressEnd = [&](void*) { ++ends; };
    TPixelGraphic read;
    // The handlers belong to source alone, so reading into another picture adds nothing to the
    // counts.
    Decode(Encode(source), read);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(read.GetHeight(), 3);
}

// A 16-bit RGBA file: 16 bits are cut to their high byte, transparency goes onto the
// file's background when it has one and PNGUseFileBackground is set, else the picture's.
TEST_F(PngSettings, AlphaIsCompositedOntoTheChosenBackground) {
    TPngLayout layout;
    layout.width = 3;
    layout.height = 1;
    layout.bitDepth = 16;
    layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Three RGBA pixels: an opaque colour, a fully transparent one and white at half alpha.
    layout.samples = {{0x1234, 0x5678, 0x9ABC, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0x8000}};
    TPixelGraphic read;
    read.SetBackGroundColor(MakeRGB(10, 20, 30));
    Decode(MakePng(layout), read);
    EXPECT_EQ(read.GetDepthClass(), DepthClass::Bits24);
    EXPECT_EQ(read.GetPixelColor(0, 0), MakeRGB(0x12, 0x56, 0x9A));
    EXPECT_EQ(read.GetPixelColor(1, 0), MakeRGB(10, 20, 30));
    // Half of 255 over half of 10 is about 132; the tolerance leaves room for rounding and for
    // 0x80 not being exactly half of 255.
    EXPECT_NEAR(RedOf(read.GetPixelColor(2, 0)), (255 + 10) / 2, 1);
    EXPECT_EQ(read.GetBackGroundColor(), MakeRGB(10, 20, 30));

    // The fields are index, red, green, blue and grey. The low bytes are dropped here too: 0xCDFF
    // becomes 0xCD.
    layout.background = png_color_16{0, 0xAB00, 0xCDFF, 0x0100, 0};
    const Bytes withBackground = MakePng(layout);
    Decode(withBackground, read);
    EXPECT_EQ(read.GetPixelColor(1, 0), MakeRGB(0xAB, 0xCD, 0x01));
    EXPECT_EQ(read.GetBackGroundColor(), MakeRGB(0xAB, 0xCD, 0x01));

    PNGUseFileBackground = false;
    // The read before this one replaced the picture's background with the file's, so it needs a
    // new value to tell the two apart.
    read.SetBackGroundColor(MakeRGB(1, 2, 3));
    Decode(withBackground, read);
    EXPECT_EQ(read.GetPixelColor(1, 0), MakeRGB(1, 2, 3));
    EXPECT_EQ(read.GetBackGroundColor(), MakeRGB(1, 2, 3));
}

// A gAMA chunk changes the picture's Gamma, never the blend: half-transparent white on
// black is the stored mid value, as in a file without gAMA.
TEST_F(PngSettings, CompositingWorksOnTheStoredSamplesWhateverTheFileGamma) {
    struct Case {
        int bitDepth;
        int colorType;
        std::vector<int> samples;
    };
    // The second case needs 16-bit values cut to their high byte: 0x64FF gives 100, and alpha
    // 0x8000 gives 128.
    const Case cases[] = {
        {8, PNG_COLOR_TYPE_RGB_ALPHA, {255, 255, 255, 128, 100, 150, 200, 255}},
        {16, PNG_COLOR_TYPE_GRAY_ALPHA, {0xFFFF, 0x8000, 0x64FF, 0xFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitDepth);
        TPngLayout layout;
        layout.width = 2;
        layout.height = 1;
        layout.bitDepth = c.bitDepth;
        layout.colorType = c.colorType;
        layout.samples = {c.samples};
        // gAMA states the reciprocal of the picture's Gamma: 1 / 0.45455 is about 2.2.
        layout.gamma = 0.45455;
        TPixelGraphic read;
        read.SetBackGroundColor(MakeRGB(0, 0, 0));
        Decode(MakePng(layout), read);
        EXPECT_NEAR(static_cast<double>(read.GetGamma()), 2.2, 1e-4);
        EXPECT_EQ(RedOf(read.GetPixelColor(0, 0)), 128);
        EXPECT_EQ(read.GetPixelColor(1, 0), c.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? MakeRGB(100, 150, 200) : Gray(100));
    }
}

TEST_F(PngSettings, TransparentColourTakesThePictureBackground) {
    TPngLayout rgb;
    rgb.width = 2;
    rgb.height = 1;
    rgb.samples = {{40, 50, 60, 200, 100, 0}};
    // Matches the first pixel exactly and not the second, so just the first may change.
    rgb.transparent = png_color_16{0, 40, 50, 60, 0};
    const Bytes file = MakePng(rgb);
    // Two backgrounds from the same file show that the colour follows the picture and is not a
    // fixed one.
    for (TRGB background : {MakeRGB(255, 255, 255), MakeRGB(0, 0, 0)}) {
        TPixelGraphic read;
        read.SetBackGroundColor(background);
        Decode(file, read);
        EXPECT_EQ(read.GetPixelColor(0, 0), background);
        EXPECT_EQ(read.GetPixelColor(1, 0), MakeRGB(200, 100, 0));
    }

    // A grey file composites onto the grey (R + G + B) div 3 of a coloured background, also at 16 bits.
    TPngLayout gray;
    gray.width = 2;
    gray.height = 1;
    gray.bitDepth = 16;
    gray.colorType = PNG_COLOR_TYPE_GRAY;
    gray.samples = {{0xFFFF, 0x4321}};
    // The fifth field is the grey value. It is compared at the full 16 bits, and the first sample
    // equals it.
    gray.transparent = png_color_16{0, 0, 0, 0, 0xFFFF};
    TPixelGraphic read;
    read.SetBackGroundColor(MakeRGB(0x20, 0xC0, 0xF0));
    Decode(MakePng(gray), read);
    EXPECT_EQ(read.GetPaletteIdent(), TPaletteIdent::pGray256);
    // (32 + 192 + 240) / 3 = 154 replaces the transparent pixel; the other keeps its high byte
    // 0x43.
    EXPECT_EQ(RawPixels(read), (std::vector<std::uint32_t>{(0x20 + 0xC0 + 0xF0) / 3, 0x43}));
}

TEST_F(PngSettings, PaletteTransparencyLeavesTheColours) {
    TPngLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.colorType = PNG_COLOR_TYPE_PALETTE;
    layout.palette = {{10, 20, 30}, {40, 50, 60}};
    // Makes entry 0 fully transparent and leaves entry 1 without a value. If the reader composited
    // palette files, the first pixel would turn into the red background set below.
    layout.paletteAlpha = {0};
    layout.samples = {{0, 1}};
    TPixelGraphic read;
    read.SetBackGroundColor(MakeRGB(255, 0, 0));
    Decode(MakePng(layout), read);
    EXPECT_EQ(read.GetDepthClass(), DepthClass::Bits8);
    EXPECT_EQ(read.GetPixelColor(0, 0), MakeRGB(10, 20, 30));
    EXPECT_EQ(read.GetPixelColor(1, 0), MakeRGB(40, 50, 60));
}

// Pixels that index past the palette get black entries, so that the picture loads and every
// later step can take it.
TEST_F(PngSettings, PixelsPastThePaletteGetBlackEntries) {
    TPngLayout layout;
    layout.width = 3;
    layout.height = 1;
    layout.colorType = PNG_COLOR_TYPE_PALETTE;
    layout.palette = {{10, 20, 30}, {40, 50, 60}};
    // Index 6 lies past the two colours that the palette holds.
    layout.samples = {{1, 6, 0}};
    TPixelGraphic read;
    read.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    Decode(MakePng(layout), read);
    // The highest index 6 plus one: the palette grows from 2 entries to 7, and the pixel keeps its
    // index.
    ASSERT_EQ(read.GetPaletteCount(), 7);
    EXPECT_EQ(read.GetPixelColor(0, 0), MakeRGB(40, 50, 60));
    EXPECT_EQ(read.GetPixelColor(1, 0), MakeRGB(0, 0, 0));
    TPixelGraphic again;
    // Writing needs an entry for each index in use, so this round trip shows that the enlarged
    // palette is enough for the writer.
    EXPECT_NO_THROW(Decode(Encode(read), again));
    EXPECT_EQ(again.GetPixelColor(1, 0), MakeRGB(0, 0, 0));
}

TEST_F(PngSettings, TwoBitGreyIsWidenedToFourBits) {
    TPngLayout layout;
    layout.width = 9;
    layout.height = 2;
    layout.bitDepth = 2;
    layout.colorType = PNG_COLOR_TYPE_GRAY;
    // Nine pixels end a row inside a byte both at 2 bits in the file and at 4 bits in the picture.
    layout.samples = {{0, 1, 2, 3, 3, 2, 1, 0, 2}, {3, 3, 0, 0, 1, 1, 2, 2, 3}};
    TPixelGraphic read;
    Decode(MakePng(layout), read);
    EXPECT_EQ(read.GetDepthClass(), DepthClass::Bits4);
    EXPECT_EQ(read.GetPaletteIdent(), TPaletteIdent::pGray4);
    std::vector<std::uint32_t> expected;
    for (const auto& row : layout.samples) expected.insert(expected.end(), row.begin(), row.end());
    // The stored values stay 0 to 3 and are not scaled to the 4-bit range; the pGray4 palette
    // supplies the greys.
    EXPECT_EQ(RawPixels(read), expected);
}

TEST_F(PngSettings, GammaComesFromTheFile) {
    TPngLayout layout;
    layout.width = 1;
    layout.height = 1;
    layout.samples = {{1, 2, 3}};
    layout.gamma = 0.45455;
    TPixelGraphic read;
    Decode(MakePng(layout), read);
    EXPECT_NEAR(static_cast<double>(read.GetGamma()), 2.2, 1e-4);
}

// sRGB and iCCP state no gamma of their own: the picture's comes from gAMA or ScreenGamma,
// and neither chunk is counted as a gAMA or cHRM chunk.
TEST_F(PngSettings, ColourSpaceChunksLeaveTheGamma) {
    TPngLayout layout;
    layout.width = 1;
    layout.height = 1;
    layout.samples = {{1, 2, 3}};
    const Bytes srgb = Chunk("sRGB", {0});
    const Bytes iccp = Chunk("iCCP", {'x', 0, 0, 0x78, 0x9C, 0x03, 0, 0, 0, 0, 1});  // an empty, unusable profile
    layout.gamma = 1.0;
    EXPECT_EQ(InfoOf(InsertAfterHeader(MakePng(layout), srgb)).Extra, "(gama)");
    TPixelGraphic read;
    // With pgwaRaise a library warning becomes an exception, so these reads also show that the
    // extra chunks bring none. The setting stays in force for the files in the loop below.
    read.SetReadWarningAction(TPGWarningAction::pgwaRaise);
    Decode(InsertAfterHeader(MakePng(layout), srgb), read);
    EXPECT_EQ(read.GetGamma(), 1.0L);

    // Without gAMA the reader has to fall back on ScreenGamma, which differs from the 1.0 that the
    // picture still holds.
    layout.gamma.reset();
    for (const Bytes& chunk : {srgb, iccp}) {
        const Bytes file = InsertAfterHeader(MakePng(layout), chunk);
        EXPECT_EQ(InfoOf(file).Extra, "");
        Decode(file, read);
        EXPECT_EQ(read.GetGamma(), ScreenGamma);
        EXPECT_EQ(read.GetPixelColor(0, 0), MakeRGB(1, 2, 3));
    }
}

// Adam7: every pass visits every row; an abort leaves what was read, without an error.
TEST_F(PngSettings, InterlacedFileReportsEveryPassAndStopsOnAbort) {
    TPngLayout layout;
    layout.width = 8;
    layout.height = 8;
    layout.colorType = PNG_COLOR_TYPE_GRAY;
    layout.interlace = true;
    layout.samples.assign(8, std::vector<int>(8));
    // Values run from 1 to 64 and leave out 0, so a pixel the reader never reached can be told
    // from one it read.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) layout.samples[y][x] = 1 + y * 8 + x;
    const Bytes interlaced = MakePng(layout);
    EXPECT_EQ(InfoOf(interlaced).Detail, "GrayScale, interlaced");

    TPixelGraphic read;
    std::vector<int> steps;
    // 7 passes of 8 rows give 56 steps, numbered 0 to 55 and counted on from one pass to the next.
    read.OnProgress = [&](void*, int step, int max, bool&) {
        EXPECT_EQ(max, 56);
        steps.push_back(step);
    };
    Decode(interlaced, read);
    ASSERT_EQ(steps.size(), 56u);
    for (int i = 0; i < 56; ++i) EXPECT_EQ(steps[i], i);
    std::vector<std::uint32_t> expected;
    for (const auto& row : layout.samples) expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(RawPixels(read), expected);

    // Stop in the third pass, after its first row: the pixels of passes 1 and 2 are there
    // (x = 0 and x = 4 of row 0), the third pass's (row 4) is, the rest is not.
    int ends = 0;
    // Step 20 is row 4 of the third pass. That pass has no pixels in rows 0 to 3, so this is the
    // first row where it stores something.
    read.OnProgress = [&](void*, int step, int, bool& abort) { abort = step == 2 * 8 + 4; };
    read.OnProgressEnd = [&](void*) { ++ends; };
    // A new picture is needed because read already holds the whole image, which would hide what
    // the abort left out.
    TPixelGraphic aborted;
    aborted.OnProgress = read.OnProgress;
    aborted.OnProgressEnd = read.OnProgressEnd;
    Decode(interlaced, aborted);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(aborted.GetRawPixel(0, 0), 1u);
    EXPECT_EQ(aborted.GetRawPixel(4, 0), 5u);
    EXPECT_EQ(aborted.GetRawPixel(0, 4), 33u);
    EXPECT_EQ(aborted.GetRawPixel(4, 4), 37u);
    // Column 2 of row 0 belongs to pass 4 and pixel (1, 1) to pass 7, so both keep the 0 they had
    // after sizing.
    EXPECT_EQ(aborted.GetRawPixel(2, 0), 0u);
    EXPECT_EQ(aborted.GetRawPixel(1, 1), 0u);
}

TEST_F(PngSettings, InfoNamesKindChunksAndColours) {
    struct Case {
        TPngLayout layout;
        const char* detail;
        const char* extra;
        const char* colors;
        int bitsPerPixel;
    };
    TPngLayout rgba;
    rgba.width = 2;
    rgba.height = 3;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.interlace = true;
    rgba.gamma = 0.5;
    rgba.time = true;
    rgba.samples.assign(3, std::vector<int>(8, 7));
    TPngLayout rgb16;
    rgb16.bitDepth = 16;
    rgb16.samples.assign(2, std::vector<int>(12, 300));
    TPngLayout palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 4;
    palette.palette = {{1, 2, 3}, {4, 5, 6}};
    palette.paletteAlpha = {9};
    palette.gamma = 0.45455;
    palette.samples.assign(2, std::vector<int>(4, 1));
    TPngLayout offsets;
    offsets.colorType = PNG_COLOR_TYPE_GRAY;
    offsets.bitDepth = 2;
    offsets.offsets = true;
    offsets.samples.assign(2, std::vector<int>(4, 3));
    // The colours of a palette file follow from its depth: 4 bits give 16 although the palette has
    // two entries. Alpha counts in the bits per pixel, 4 × 8 = 32.
    const Case cases[] = {
        {rgba, "RGB, alpha, interlaced", "(gama, time)", "16.7M?", 32},
        {rgb16, "RGB", "", "?", 48},
        {palette, "palette", "(gama, plte, trns)", "16", 4},
        {offsets, "GrayScale", "(offs)", "4", 2},
    };
    for (const Case& c : cases) {
        const TFileInfo info = InfoOf(MakePng(c.layout));
        EXPECT_EQ(info.Detail, c.detail);
        EXPECT_EQ(info.Extra, c.extra);
        EXPECT_EQ(info.Colors, c.colors);
        EXPECT_EQ(info.BitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(info.Width, c.layout.width);
        EXPECT_EQ(info.Height, c.layout.height);
    }
}

TEST_F(PngSettings, TruncatedFileEndsInTheLibrarysReadError) {
    TPixelGraphic source;
    source.SetSize(40, 30, DepthClass::Bits24);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) source.SetRawPixel(x, y, x * 77777u + y * 1234567u);
    const Bytes file = Encode(source);
    // The cuts fall before the signature, inside it, in the chunk behind the header (40 is 7 bytes
    // past it), and halfway. The last one removes the 12-byte IEND and one byte of the chunk
    // before it.
    for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{40}, file.size() / 2, file.size() - 13}) {
        SCOPED_TRACE(size);
        TPixelGraphic read;
        read.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(ReadError(cut, read), "PNG: Read Error");
    }
    // 30 bytes end inside the header chunk, which runs to byte 33, so not even the summary can be
    // read.
    EXPECT_THROW(InfoOf(Bytes(file.begin(), file.begin() + 30)), EPGPNGFileFormatReaderWriter);
}

TEST_F(PngSettings, HeaderClaimingMorePixelsThanTheFileHoldsIsRefusedBeforeAllocating) {
    TPngLayout layout;
    layout.width = 1;
    layout.height = 1;
    layout.samples = {{0, 0, 0}};
    Bytes file = MakePng(layout);
    // IHDR data: width and height, 4 bytes each, big-endian; then the chunk's CRC is renewed.
    const Bytes ihdrData = {0, 0x03, 0x0D, 0x40, 0, 0x03, 0x0D, 0x40, 8, 2, 0, 0, 0};  // 200000 × 200000
    const Bytes ihdr = Chunk("IHDR", ihdrData);
    // The new chunk is as long as the old one, 4 + 4 + 13 + 4 = 25 bytes, so it overwrites it
    // behind the 8 signature bytes and nothing after it moves.
    std::copy(ihdr.begin(), ihdr.end(), file.begin() + 8);
    TPixelGraphic read;
    EXPECT_EQ(ReadError(file, read), "PNG: The file is too short for its image size");
    // The picture was never sized; 200000 × 200000 RGB pixels would take 120 GB.
    EXPECT_TRUE(read.GetEmpty());
}

// Answers each MessageBox call with a preset value and records what was shown, so a test can check
// the buttons and count the boxes without a user. MessageDlg just agrees and leaves no record.
class TScriptedBox : public TWarningBox {
public:
    bool answer = true;
    std::vector<std::string> titles, texts;
    std::vector<TWarningButtons> buttons;
    bool MessageDlg(const std::string&, TWarningButtons) override { return true; }
    bool MessageBox(const std::string& title, const std::string& text, TWarningButtons shown) override {
        titles.push_back(title);
        texts.push_back(text);
        buttons.push_back(shown);
        return answer;
    }
};

// A second gAMA chunk is a library warning; the picture's action decides.
TEST_F(PngSettings, WarningFollowsTheReadWarningAction) {
    TPngLayout layout;
    layout.width = 1;
    layout.height = 1;
    layout.samples = {{9, 8, 7}};
    layout.gamma = 0.5;
    // This gAMA holds 0xB18F = 45455, that is 0.45455. It comes first in the file, so MakePng's
    // 0.5 is the second one.
    const Bytes file = InsertAfterHeader(MakePng(layout), Chunk("gAMA", {0, 0, 0xB1, 0x8F}));
    TScriptedBox box;
    SetWarningBox(&box);

    TPixelGraphic read;
    read.SetReadWarningAction(TPGWarningAction::pgwaOKCancelBox);
    box.answer = false;
    EXPECT_EQ(ReadError(file, read), "PNG: Operation aborted on user request");
    // Must hold before the entries are indexed below; it also shows that the file brings up one
    // box and not several.
    ASSERT_EQ(box.titles.size(), 1u);
    EXPECT_EQ(box.titles[0], "PNG-Warning");
    EXPECT_EQ(box.buttons[0], TWarningButtons::OKCancel);
    // Kept for the pgwaRaise check further down, as the wording belongs to the library.
    const std::string warning = box.texts[0];
    EXPECT_FALSE(warning.empty());

    // TearDown does not touch this setting, so the test sets it back itself.
    PGGermanMessages = true;
    EXPECT_EQ(ReadError(file, read), "PNG: Operation auf Anwender-Wunsch abgebrochen");
    PGGermanMessages = false;

    box.answer = true;
    EXPECT_EQ(ReadError(file, read), "");
    EXPECT_EQ(read.GetPixelColor(0, 0), MakeRGB(9, 8, 7));

    read.SetReadWarningAction(TPGWarningAction::pgwaOKBox);
    EXPECT_EQ(ReadError(file, read), "");
    EXPECT_EQ(box.buttons.back(), TWarningButtons::OK);

    // Neither pgwaIgnore nor pgwaRaise may show a box, so the count has to be the same after both.
    const std::size_t shown = box.titles.size();
    read.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    EXPECT_EQ(ReadError(file, read), "");
    read.SetReadWarningAction(TPGWarningAction::pgwaRaise);
    EXPECT_EQ(ReadError(file, read), "PNG: " + warning);
    EXPECT_EQ(box.titles.size(), shown);

    // GetInfo gets no picture and so no warning action; here the warning ends in an exception.
    EXPECT_THROW(InfoOf(file), EPGPNGFileFormatReaderWriter);
}

// Fails once 40 bytes have been passed, which is behind the 33 bytes of signature and header, so
// the error comes up while libpng is reading.
class TFailingStream : public TSpanStream {
public:
    using TSpanStream::TSpanStream;
    std::size_t Read(void* buffer, std::size_t count) override {
        if (Position() >= 40) throw EStreamError("disk gone");
        // Hands out at most 8 bytes a call. Without this limit one large read could take the whole
        // file before the check above sees a position of 40. It also makes the reader cope with
        // short reads.
        return TSpanStream::Read(buffer, std::min<std::size_t>(count, 8));
    }
};

TEST_F(PngSettings, StreamErrorPassesThroughTheLibrary) {
    TPixelGraphic source;
    source.SetSize(30, 30, DepthClass::Bits24);
    const Bytes file = Encode(source);
    TFailingStream stream(file);
    TPixelGraphic read;
    try {
        TPNGFileFormatReader().ReadFromStream(stream, read);
        // Reached just when no exception came.
        FAIL() << "read a broken stream";
    } catch (const EStreamError& e) {
        // The stream's own exception has to arrive with its class and text, not turned into a PNG
        // error.
        EXPECT_STREQ(e.what(), "disk gone");
    }
}

TEST(PngFormat, RegistrationAndHeader) {
    TPNGFileFormatReader reader;
    TPNGFileFormatWriter writer;
    EXPECT_EQ(reader.Extension, "png");
    EXPECT_EQ(reader.Description, "Portable Network Graphics");
    EXPECT_TRUE(reader.UseInDefaultFilter);
    EXPECT_TRUE(reader.CanCheckHeader);
    EXPECT_EQ(writer.Extension, "png");
    EXPECT_EQ(writer.Description, "Portable Network Graphics");
    EXPECT_TRUE(writer.UseInDefaultFilter);
    EXPECT_EQ(writer.CanWriteResolutions, AllResolutions);
    THeader header{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_TRUE(reader.CheckHeader(header));
    // A changed last byte alone must be enough for a refusal, so the check has to look at the
    // whole signature.
    header[7] = 0;
    EXPECT_FALSE(reader.CheckHeader(header));
}

}  // namespace
}  // namespace varnelo

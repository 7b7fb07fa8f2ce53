/*
 * Checks the readers and writers of PBM, PGM and PPM files on small files spelled out as strings
 * and on larger generated ones. Read and Write wrap the streams, so a test compares a string with
 * a picture's stored values, which Pixels collects, or with an error message. In the reading tests
 * a single reader class takes files of all kinds, because the digit after the P decides how a file
 * is read, while each writer has its own kind. The encoding hangs on the global PXMWriteBinary,
 * which has to be set before a write and is put back to false after it.
 */
#include "engine/formats/Pnm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Settings.h"

namespace varnelo {
namespace {

using namespace std::string_literals;

// Goes by the string's length and not by a terminator, so zero bytes inside a raster are kept.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Text shorter than the header leaves zeros behind it, and longer text is cut, so "P6" alone makes
// a full header.
THeader HeaderOf(const std::string& text) {
    THeader header{};
    for (std::size_t i = 0; i < text.size() && i < header.size(); ++i) header[i] = static_cast<std::uint8_t>(text[i]);
    return header;
}

// Reads text as a file; the message of the reader's error, or "" when it read.
std::string Read(const std::string& text, TPixelGraphic& graphic) {
    TMemoryStream stream(Bytes(text));
    // The PPM reader serves all six kinds here; the magic number in the text decides, not the
    // class.
    TPPMFileFormatReader reader;
    try {
        reader.ReadFromStream(stream, graphic);
    } catch (const EPGPxMFileFormatReader& e) {
        return e.what();
    }
    return "";
}

// The stored values of a picture's rows, top row first.
std::vector<std::vector<std::uint32_t>> Pixels(TPixelGraphic& graphic) {
    // An empty picture gives no rows at all.
    std::vector<std::vector<std::uint32_t>> rows(graphic.GetHeight());
    for (int y = 0; y < graphic.GetHeight(); ++y)
        for (int x = 0; x < graphic.GetWidth(); ++x) rows[y].push_back(graphic.GetRawPixel(x, y));
    return rows;
}

// Sets the global encoding for this one write and leaves it at false afterwards, so the caller
// need not set it back.
std::string Write(TPXMFileFormatWriter& writer, TPixelGraphic& graphic, bool binary) {
    PXMWriteBinary = binary;
    TMemoryStream stream;
    writer.WriteToStream(stream, graphic);
    PXMWriteBinary = false;
    return Text(stream.Bytes());
}

TEST(PnmFormats, RegisterUnderTheirExtensionsAndMagicNumbers) {
    TPBMFileFormatReader pbm;
    TPGMFileFormatReader pgm;
    TPPMFileFormatReader ppm;
    const struct {
        TFileFormatReader& reader;
        const char* extension;
        const char* description;
        // The digits after P that CheckHeader accepts: one for the ASCII and one for the binary
        // form, so "14" means P1 and P4.
        const char* digits;
    } readers[] = {{pbm, "pbm", "Portable Bitmap", "14"}, {pgm, "pgm", "Portable Graymap", "25"}, {ppm, "ppm", "Portable Pixelmap", "36"}};
    for (const auto& r : readers) {
        EXPECT_EQ(r.reader.Extension, r.extension);
        EXPECT_EQ(r.reader.Description, r.description);
        EXPECT_TRUE(r.reader.UseInDefaultFilter);
        EXPECT_TRUE(r.reader.CanCheckHeader);
        // Each reader is tried with all ten digits, so it must also refuse the kinds of the other
        // two, although its reading methods accept them. A small p is refused with each digit.
        for (char digit = '0'; digit <= '9'; ++digit) {
            bool accepted = std::string(r.digits).find(digit) != std::string::npos;
            EXPECT_EQ(r.reader.CheckHeader(HeaderOf(std::string("P") + digit)), accepted) << r.extension << digit;
            EXPECT_FALSE(r.reader.CheckHeader(HeaderOf(std::string("p") + digit)));
        }
    }

    TPBMFileFormatWriter pbmWriter;
    TPGMFileFormatWriter pgmWriter;
    TPPMFileFormatWriter ppmWriter;
    const struct {
        TFileFormatWriter& writer;
        const char* extension;
        const char* description;
        TColorResolutions resolutions;
    } writers[] = {{pbmWriter, "pbm", "Portable Bitmap", ResolutionBit(0)},
                   {pgmWriter, "pgm", "Portable Graymap", ResolutionBit(5)},
                   {ppmWriter, "ppm", "Portable Pixelmap", ResolutionBit(7)}};
    for (const auto& w : writers) {
        EXPECT_EQ(w.writer.Extension, w.extension);
        EXPECT_EQ(w.writer.Description, w.description);
        EXPECT_TRUE(w.writer.UseInDefaultFilter);
        EXPECT_EQ(w.writer.CanWriteResolutions, w.resolutions);
    }
}

// The message tells how far the reader got: a wrong first letter, an unknown digit, numbers out of
// range, or data that ends too soon.
TEST(PnmReader, RefusesBadFilesWithTheirMessages) {
    const std::string notAFile = "PBM, PGM, PPM: Not a PBM, PGM, PPM file";
    const std::string unknown = "PBM, PGM, PPM: Unknown PBM, PGM, PPM file format";
    const std::string incompatible = "PBM, PGM, PPM: Incompatible PBM, PGM, PPM file";
    const std::string endOfFile = "PBM, PGM, PPM: Unexpected end of file";
    // Binary samples are one byte, so a maximum of 256 is refused in P5 and P6, while ASCII files
    // may go up to 65535. Numbers that do not fit are refused and not wrapped: 2147483648 is one
    // past a signed 32-bit int, and 4294967296 would wrap to 0.
    const struct {
        std::string file;
        // A number counts just when something follows it, so "P2 1 1 255\n7" ends too soon
        // although its one sample is there. For P4, 16 × 2 pixels need 4 bytes and the file has
        // one.
        std::string message;
    } cases[] = {
        {"Q6 1 1 255\n", notAFile},
        {"P7 1 1 255\n", unknown},
        {"P0 1 1 255\n", unknown},
        {"P 6 1 1 255\n", unknown},
        {"", endOfFile},
        {"P2 0 2 15\n", incompatible},
        {"P2 2 0 15\n", incompatible},
        {"P2 1 1 0\n0\n", incompatible},
        {"P5 1 1 256\n0", incompatible},
        {"P6 1 1 256\n000", incompatible},
        {"P2 2147483648 1 255\n0\n", incompatible},
        {"P3 1 1 99999999999\n0 0 0\n", incompatible},
        {"P2 1 1 255\n4294967296\n", incompatible},
        {"P2 1 1 255\n7", endOfFile},
        {"P3 2 1 255\n1 2 3 4 5 6", endOfFile},
        {"P5 2 2 255\n\x01\x02\x03", endOfFile},
        {"P1 3 1", endOfFile},
        {"P4 16 2\n\xFF", endOfFile},
        {"P6 30000 30000 255\n" + std::string(100, 'x'), endOfFile},
    };
    for (const auto& c : cases) {
        TPixelGraphic graphic;
        EXPECT_EQ(Read(c.file, graphic), c.message) << c.file;
    }
}

TEST(PnmReader, AHeaderLargerThanItsDataAllocatesNothing) {
    TPixelGraphic graphic;
    // The raster would need 250000000 bytes a row, 2000000000 times over, a product far outside 32
    // bits; the size has to be compared with the data before the picture is sized.
    EXPECT_EQ(Read("P4 2000000000 2000000000\n" + std::string(64, '\0'), graphic), "PBM, PGM, PPM: Unexpected end of file");
    EXPECT_TRUE(graphic.GetEmpty());
    EXPECT_EQ(graphic.GetDepthClass(), DepthClass::Bits1);
}

// A binary file cut short keeps the pixels it holds, at the picture's full size, and then
// raises; only a picture too large to be read whatever the file's length is refused before it
// is sized.
TEST(PnmReader, TruncatedBinaryFileKeepsThePixelsItHolds) {
    constexpr int side = 1000;
    // Gives 1 to 250 and never 0, so a byte that was read differs from a pixel left as it was
    // sized.
    auto byteAt = [](std::size_t i) { return static_cast<std::uint8_t>(1 + i % 250); };
    // The P6 raster lacks its last byte, so the last pixel is incomplete and the one before it,
    // number 999998, is the last whole one. It starts at byte 2999994, where byteAt gives 245,
    // 246, 247.
    const std::size_t lastColor = 3 * (std::size_t{side} * side - 2);  // the last whole pixel of the P6 file
    const struct {
        std::string header;
        std::size_t bytes;  // of the raster that the file holds
        // P5 holds 500 full rows and 10 more bytes, so it ends at x = 9 of row 500. P4 packs a row
        // into 125 bytes; one byte past three rows reaches x = 7 of row 3.
        int lastX, lastY;   // the last pixel the file holds whole
        // P4 bits are stored inverted: byte 375 is 126, whose lowest bit is 0, so the pixel holds
        // 1.
        std::uint32_t last;  // its stored value
    } cases[] = {
        {"P6 1000 1000 255\n", 3 * side * side - 1, side - 2, side - 1,
         MakeRGB(byteAt(lastColor), byteAt(lastColor + 1), byteAt(lastColor + 2))},
        {"P5 1000 1000 255\n", side * 500 + 10, 9, 500, byteAt(side * 500 + 9)},
        {"P4 1000 1000\n", 125 * 3 + 1, 7, 3, ~byteAt(125 * 3) & 1u},
    };
    for (const auto& c : cases) {
        std::string file = c.header;
        for (std::size_t i = 0; i < c.bytes; ++i) file += static_cast<char>(byteAt(i));
        TPixelGraphic graphic;
        int ends = 0;
        graphic.OnProgressEnd = [&](void*) { ++ends; };
        EXPECT_EQ(Read(file, graphic), "PBM, PGM, PPM: Unexpected end of file") << c.header;
        // The pixel checks below need the full size, so a wrong one stops the test here.
        ASSERT_EQ(graphic.GetWidth(), side) << c.header;
        ASSERT_EQ(graphic.GetHeight(), side) << c.header;
        // The end event has to come even though the read ends in an exception.
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(graphic.GetRawPixel(c.lastX, c.lastY), c.last) << c.header;
        // The pixel after the last one held stays as the picture was sized.
        EXPECT_EQ(graphic.GetRawPixel(c.lastX + 1, c.lastY), 0u) << c.header;
    }
}

TEST(PnmReader, DecodesEveryKind) {
    // Samples are scaled to 255 and cut down: 7 of 15 gives 119, and 32768 of 65535 gives 127. One
    // above the maximum is not clipped: 20 of 15 gives 340, of which the low byte 84 is stored.
    const struct {
        std::string file;
        DepthClass depth;
        TPaletteIdent ident;
        // In a PBM file 1 is black, but the black and white palette has black at 0, so bits are
        // stored inverted: 0x5A, 01011010, becomes 1 0 1 0 0 1 0 1. An ASCII digit other than 0
        // counts as black, as the 9 shows.
        std::vector<std::vector<std::uint32_t>> pixels;
    } cases[] = {
        // Comments after the magic number and on a line of their own are separators.
        {"P2 # first\n# second\n3 2\n15\n15 7 20\n0 1 14\n", DepthClass::Bits8, TPaletteIdent::pGray256, {{255, 119, 84}, {0, 17, 238}}},
        {"P1\n4 2\n0110\n0 1 1 0\n", DepthClass::Bits1, TPaletteIdent::pBlackWhite, {{1, 0, 0, 1}, {1, 0, 0, 1}}},
        {"P1 2 1 0#comment\n9", DepthClass::Bits1, TPaletteIdent::pBlackWhite, {{1, 0}}},
        {"P3 2 1 65535\n65535 0 32768 1 2 257\n", DepthClass::Bits24, TPaletteIdent::pTrueColor, {{MakeRGB(255, 0, 127), MakeRGB(0, 0, 1)}}},
        {"P4 10 1\n\x5A\xC0", DepthClass::Bits1, TPaletteIdent::pBlackWhite, {{1, 0, 1, 0, 0, 1, 0, 1, 0, 0}}},
        {"P5 3 1 255\n\x00\x7F\xFF"s, DepthClass::Bits8, TPaletteIdent::pGray256, {{0, 127, 255}}},
        {"P5 2 1 15\n\x0F\x14", DepthClass::Bits8, TPaletteIdent::pGray256, {{255, 84}}},
        {"P6 2 1 255\n\x01\x02\x03\xFA\xFB\xFC", DepthClass::Bits24, TPaletteIdent::pTrueColor, {{MakeRGB(1, 2, 3), MakeRGB(250, 251, 252)}}},
    };
    for (const auto& c : cases) {
        TPixelGraphic graphic;
        // These files carry no gamma, so the reader has to replace this value with ScreenGamma
        // rather than leave it.
        graphic.SetGamma(3.0L);
        ASSERT_EQ(Read(std::string(c.file), graphic), "") << c.file;
        EXPECT_EQ(graphic.GetDepthClass(), c.depth) << c.file;
        EXPECT_EQ(graphic.GetPaletteIdent(), c.ident) << c.file;
        EXPECT_EQ(Pixels(graphic), c.pixels) << c.file;
        EXPECT_EQ(graphic.GetGamma(), ScreenGamma);
    }
}

// In these readers max is the number of rows, and steps count from 0. An abort ends the read
// without an error and leaves the remaining rows at 0.
TEST(PnmReader, ReportsEachRowAndStopsOnAbort) {
    TPixelGraphic graphic;
    std::vector<int> steps;
    int starts = 0, ends = 0;
    graphic.OnProgressStart = [&](void*) { ++starts; };
    graphic.OnProgressEnd = [&](void*) { ++ends; };
    graphic.OnProgress = [&](void*, int step, int max, bool& abort) {
        EXPECT_EQ(max, 3);
        steps.push_back(step);
        abort = true;
    };
    ASSERT_EQ(Read("P5 2 3 255\n\x01\x02\x03\x04\x05\x06", graphic), "");
    EXPECT_EQ(steps, std::vector<int>{0});
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Pixels(graphic), (std::vector<std::vector<std::uint32_t>>{{1, 2}, {0, 0}, {0, 0}}));

    // A handler without an abort replaces the first one; the start and end handlers stay attached
    // to the picture.
    graphic.OnProgress = [&](void*, int step, int, bool&) { steps.push_back(step); };
    steps.clear();
    // Six numbers are needed and the fifth is cut off by the end of the file, so two rows are
    // complete and reported before the error.
    EXPECT_EQ(Read("P2 2 3 255\n100 200 300 400 5", graphic), "PBM, PGM, PPM: Unexpected end of file");
    EXPECT_EQ(steps, (std::vector<int>{0, 1}));
    // The second end event belongs to the failed read.
    EXPECT_EQ(ends, 2);
}

// None of these files has a raster, and the P5 one lacks even its maximum value; the kind and the
// two sizes are enough for the summary.
TEST(PnmReader, GetInfoSummarisesTheHeader) {
    const struct {
        std::string file;
        TFileInfo info;
    } cases[] = {
        {"P6\n640 480\n255\n", {"Binary", "", 640, 480, "16.7M", 24}},
        {"P1 # no raster\n3 2 ", {"ASCII", "", 3, 2, "2", 1}},
        {"P5 7 9 ", {"Binary", "", 7, 9, "256", 8}},
    };
    // A PGM reader summarises P6 and P1 files as well.
    TPGMFileFormatReader reader;
    for (const auto& c : cases) {
        TMemoryStream stream(Bytes(c.file));
        // Filled with old values first, so a field that GetInfo forgets to set shows up, including
        // Extra, which must become empty.
        TFileInfo info{"old", "old", 1, 1, "old", 1};
        reader.GetInfo(stream, info);
        EXPECT_EQ(info.Detail, c.info.Detail);
        EXPECT_EQ(info.Extra, "");
        EXPECT_EQ(info.Width, c.info.Width);
        EXPECT_EQ(info.Height, c.info.Height);
        EXPECT_EQ(info.Colors, c.info.Colors);
        EXPECT_EQ(info.BitsPerPixel, c.info.BitsPerPixel);
    }
    TMemoryStream bad(Bytes("P9 1 1"));
    TFileInfo info;
    EXPECT_THROW(reader.GetInfo(bad, info), EPGPxMFileFormatReader);
}

// A 3 × 2 picture: black and white at 1 bit, greys at 8, colours at 24.
void MakePicture(TPixelGraphic& graphic, DepthClass depth) {
    graphic.SetSize(3, 2, depth);
    // The two smaller depths store palette indices and need a palette to give them a meaning; at
    // 24 bits the stored value is the colour itself.
    if (depth == DepthClass::Bits1) graphic.SetPaletteIdent(TPaletteIdent::pBlackWhite);
    if (depth == DepthClass::Bits8) graphic.SetPaletteIdent(TPaletteIdent::pGray256);
    const std::uint32_t values[2][3] = {{0, 1, 1}, {1, 0, 0}};
    const std::uint32_t greys[2][3] = {{0, 128, 255}, {7, 70, 200}};
    const TRGB colors[2][3] = {{MakeRGB(1, 2, 3), MakeRGB(255, 0, 10), MakeRGB(0, 0, 0)}, {MakeRGB(9, 99, 199), 0xFFFFFF, MakeRGB(40, 50, 60)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            graphic.SetRawPixel(x, y, depth == DepthClass::Bits1 ? values[y][x] : depth == DepthClass::Bits8 ? greys[y][x] : colors[y][x]);
}

TEST(PnmWriter, WritesTheBytesOfEachKind) {
    TPixelGraphic bw, grey, color;
    MakePicture(bw, DepthClass::Bits1);
    MakePicture(grey, DepthClass::Bits8);
    MakePicture(color, DepthClass::Bits24);
    TPBMFileFormatWriter pbm;
    TPGMFileFormatWriter pgm;
    TPPMFileFormatWriter ppm;
    // Stored 0 is black and is written as 1, so the row 0 1 1 becomes 1 0 0.
    EXPECT_EQ(Write(pbm, bw, false), "P1\n3 2\n1 0 0\n0 1 1\n");
    // The row 0 1 1 packs to 0x60 and inverts to 0x9F; 1 0 0 packs to 0x80 and inverts to 0x7F.
    // The five unused bits of each byte therefore come out as 1.
    EXPECT_EQ(Write(pbm, bw, true), std::string("P4\n3 2\n") + "\x9F\x7F");  // inverted packed rows
    EXPECT_EQ(Write(pgm, grey, false), "P2\n3 2\n255\n0 128 255\n7 70 200\n");
    // The explicit length, 11 header bytes and 6 samples, is needed because the raster begins with
    // a zero byte, which would otherwise end the literal.
    EXPECT_EQ(Write(pgm, grey, true), std::string("P5\n3 2\n255\n\x00\x80\xFF\x07\x46\xC8", 17));
    EXPECT_EQ(Write(ppm, color, false), "P3\n3 2\n255\n1 2 3 255 0 10 0 0 0\n9 99 199 255 255 255 40 50 60\n");
    EXPECT_EQ(Write(ppm, color, true), std::string("P6\n3 2\n255\n\x01\x02\x03\xFF\x00\x0A\x00\x00\x00\x09\x63\xC7\xFF\xFF\xFF\x28\x32\x3C", 29));
}

// The checks have to run before the first byte goes out, so that a refused picture leaves the
// stream empty.
TEST(PnmWriter, RefusesWhatItCannotStoreWithoutWriting) {
    TPixelGraphic color, empty;
    MakePicture(color, DepthClass::Bits24);
    empty.SetSize(0, 3, DepthClass::Bits8);
    TPGMFileFormatWriter pgm;
    TPPMFileFormatWriter ppm;
    TPXMFileFormatWriter other;
    // The base writer picks the kind from Extension, and this one stands for none of the three.
    other.Extension = "pnm";
    const struct {
        TPXMFileFormatWriter& writer;
        TPixelGraphic& graphic;
        std::string message;
    } cases[] = {
        {pgm, color, "PBM: Invalid color resolution"},
        {ppm, empty, "PBM, PGM, PPM: Width = 0 or Height = 0"},
        {other, color, "PBM, PGM, PPM: Unknown file extention"},
    };
    for (const auto& c : cases) {
        TMemoryStream stream;
        try {
            c.writer.WriteToStream(stream, c.graphic);
            ADD_FAILURE() << c.message;
        } catch (const EPGPxMFileFormatWriter& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(stream.Size(), 0);
    }
}

// Pictures larger than the writer's buffer survive writing and reading in both encodings.
TEST(PnmWriter, WhatItWritesReadsBack) {
    TPBMFileFormatWriter pbm;
    TPGMFileFormatWriter pgm;
    TPPMFileFormatWriter ppm;
    const struct {
        TPXMFileFormatWriter& writer;
        DepthClass depth;
    } kinds[] = {{pbm, DepthClass::Bits1}, {pgm, DepthClass::Bits8}, {ppm, DepthClass::Bits24}};
    for (const auto& kind : kinds) {
        for (bool binary : {false, true}) {
            TPixelGraphic source;
            // 1201 bits need 151 bytes a row, so even the smallest result, binary PBM, has 7 × 151
            // + 10 = 1067 bytes and passes the 1024 of the buffer. The odd width also leaves a
            // last byte with one pixel in it.
            source.SetSize(1201, 7, kind.depth);
            if (kind.depth == DepthClass::Bits1) source.SetPaletteIdent(TPaletteIdent::pBlackWhite);
            if (kind.depth == DepthClass::Bits8) source.SetPaletteIdent(TPaletteIdent::pGray256);
            std::uint32_t seed = 12345;
            for (int y = 0; y < source.GetHeight(); ++y)
                for (int x = 0; x < source.GetWidth(); ++x) {
                    // A fixed seed makes the picture the same on each run; the multiplication
                    // wraps as unsigned. The lowest bit of this sequence merely alternates, which
                    // is why the value is shifted by 8 before use.
                    seed = seed * 1103515245 + 12345;
                    source.SetRawPixel(x, y, (seed >> 8) & (kind.depth == DepthClass::Bits1 ? 1 : 0xFFFFFF));
                }
            int rows = 0;
            source.OnProgress = [&](void*, int step, int max, bool& abort) {
                // Steps must come in order from 0; the count is checked against the 7 rows after
                // the write.
                EXPECT_EQ(step, rows++);
                EXPECT_EQ(max, 7);
                abort = true;  // writers go on to the end
            };
            PXMWriteBinary = binary;
            TMemoryStream stream;
            kind.writer.WriteToStream(stream, source);
            PXMWriteBinary = false;
            EXPECT_EQ(rows, 7);
            ASSERT_GT(stream.Size(), 1024);

            // The write left the position at the end, so reading has to start over from the
            // beginning.
            stream.SetPosition(0);
            TPixelGraphic copy;
            // The same reader class takes the output of all three writers.
            TPBMFileFormatReader reader;
            reader.ReadFromStream(stream, copy);
            EXPECT_EQ(copy.GetDepthClass(), kind.depth);
            EXPECT_EQ(Pixels(copy), Pixels(source)) << kind.writer.Extension << binary;
        }
    }
}

TEST(PnmWriter, WritesThroughBlocksOf1024Bytes) {
    // Counts the writes the stream receives.
    class CountingStream : public TMemoryStream {
    public:
        std::vector<std::size_t> writes;
        // Notes the size and then stores the bytes as usual.
        std::size_t Write(const void* buffer, std::size_t count) override {
            writes.push_back(count);
            return TMemoryStream::Write(buffer, count);
        }
    };
    TPixelGraphic grey;
    grey.SetSize(1000, 2, DepthClass::Bits8);
    grey.SetPaletteIdent(TPaletteIdent::pGray256);
    CountingStream stream;
    TPGMFileFormatWriter pgm;
    PXMWriteBinary = true;
    pgm.WriteToStream(stream, grey);
    PXMWriteBinary = false;
    // The header "P5\n1000 2\n255\n" has 14 bytes and the raster 2000, together 2014: one full
    // block of 1024 and a rest of 990. Header and raster therefore share the buffer, and the rest
    // is written at the end.
    EXPECT_EQ(stream.writes, (std::vector<std::size_t>{1024, 1000 * 2 + 14 - 1024}));
}

}  // namespace
}  // namespace varnelo

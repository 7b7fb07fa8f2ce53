/*
 * Checks what the engine's start-up leaves in its global settings and in its global lists of
 * readers and writers. Each test first restarts the engine over settings that differ from the
 * defaults, so a default found afterwards was set by the restart and is not a leftover. Settings
 * and lists are shared by the whole process and the tests change them, so that first call also
 * makes the tests independent of their order.
 */
#include "engine/formats/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Settings.h"
#include "engine/formats/FileFormat.h"

namespace varnelo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A missing writer is reported with its extension but does not stop the test. The fatal ASSERT
// form cannot be used in a function that returns a value, hence the separate null check.
Bytes Write(const std::string& ext, TPixelGraphic& picture) {
    TMemoryStream stream;
    TFileFormatWriter* writer = FindWriter(ext);
    EXPECT_NE(writer, nullptr) << ext;
    if (writer) writer->WriteToStream(stream, picture);
    return stream.TakeBytes();
}

// Keep the text ASCII: where char is signed, the byte 0x89 compares as 137 against -119 and never
// matches.
bool Contains(const Bytes& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Restarts the engine over settings the application could have left behind.
void RestartOverOtherSettings() {
    PGGermanMessages = true;
    JPEGDecompMethod = 1;
    JPEGCompMethod = 0;
    JPEGCompQuality = 20;
    ScreenGamma = 2.2L;
    GammaCorrectionOnRead = false;
    PNGUseFileBackground = false;
    PNGWriteGamma = false;
    PXMWriteBinary = true;
    // The shut-down has to come first, because InitPGraphic leaves the settings alone while the
    // engine is started.
    DonePGraphic();
    InitPGraphic();
}

TEST(Startup, FilesWrittenRightAfterStartUpFollowTheDefaults) {
    RestartOverOtherSettings();
    EXPECT_EQ(JPEGDecompMethod, 0);
    // The L suffix matters: where long double is wider than double, a plain 1.8 is a different
    // value and the exact comparison would fail.
    EXPECT_EQ(ScreenGamma, 1.8L);
    EXPECT_TRUE(GammaCorrectionOnRead);
    EXPECT_TRUE(PNGUseFileBackground);

    TPixelGraphic blackWhite;
    blackWhite.SetSize(3, 2, DepthClass::Bits1);
    blackWhite.SetPaletteIdent(TPaletteIdent::pBlackWhite);
    const Bytes pbm = Write("pbm", blackWhite);
    // P1 marks the plain text variant of the format and P4 the binary one, so this shows
    // PXMWriteBinary switched off again.
    EXPECT_EQ(std::string(pbm.begin(), pbm.begin() + 2), "P1");

    TPixelGraphic photo;
    photo.SetSize(37, 21, DepthClass::Bits24);
    // Red and green wrap at 256 while blue jumps between 20 and 220 in blocks of 7 by 5. Pixel (7,
    // 0), for example, gets red 63, green 49 and blue 220.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) photo.SetRawPixel(x, y, MakeRGB((x * 9 + y * 3) % 256, (x * x + y * 5) % 256, ((x / 7 + y / 5) % 2) * 200 + 20));
    // A PNG chunk carries its type as four ASCII letters, so a plain search finds the gamma chunk
    // that PNGWriteGamma controls.
    EXPECT_TRUE(Contains(Write("png", photo), "gAMA"));

    // The JPEG file is the one of quality 80 and the floating-point DCT, and both settings show in it.
    const Bytes jpeg = Write("jpg", photo);
    auto jpegWith = [&](int quality, int method) {
        JPEGCompQuality = static_cast<std::uint8_t>(quality);
        JPEGCompMethod = static_cast<std::uint8_t>(method);
        return Write("jpg", photo);
    };
    // Each of these two calls departs from the defaults in one setting only, so neither difference
    // can hide the other.
    EXPECT_NE(jpegWith(79, 2), jpeg);
    EXPECT_NE(jpegWith(80, 0), jpeg);
    // Equal bytes also show that the encoder repeats itself exactly, without which the two
    // inequalities above would prove nothing.
    EXPECT_EQ(jpegWith(80, 2), jpeg);

    try {
        TPixelGraphic().SetSize(-1, 1, DepthClass::Bits24);
        ADD_FAILURE();
    } catch (const EPGInvalidSize& e) {
        // The English text shows that PGGermanMessages, true before the restart, is off again.
        EXPECT_STREQ(e.what(), "Negative width");
    }
}

TEST(Startup, FurtherCallsOfEitherStepAreHarmless) {
    RestartOverOtherSettings();
    const Bytes bmp{'B', 'M'};
    TSpanStream stream(bmp);
    const TFileFormatReader* bmpReader = FindReader(stream, "");
    ASSERT_NE(bmpReader, nullptr);
    // Started already: the settings the application set and the registered objects stay.
    PXMWriteBinary = true;
    // 33 is not the default of 80, so a start that reset the settings would show.
    JPEGCompQuality = 33;
    InitPGraphic();
    EXPECT_TRUE(PXMWriteBinary);
    EXPECT_EQ(JPEGCompQuality, 33);
    EXPECT_EQ(FileFormatReaders.size(), 10u);
    // The same address means the object was kept, not replaced by an equal one. The comparison has
    // to come before DonePGraphic, which empties the list.
    EXPECT_EQ(FileFormatReaders[0].get(), bmpReader);
    // Down already: a second shut-down changes nothing, and a start after it begins afresh.
    DonePGraphic();
    DonePGraphic();
    EXPECT_TRUE(FileFormatReaders.empty());
    EXPECT_TRUE(FileFormatWriters.empty());
    InitPGraphic();
    EXPECT_FALSE(PXMWriteBinary);
    EXPECT_EQ(FileFormatReaders.size(), 10u);
    EXPECT_EQ(FileFormatWriters.size(), 9u);
}

TEST(Startup, RegistersEveryFormatOnceInExtensionOrder) {
    RestartOverOtherSettings();
    struct Reader { const char* ext; const char* description; };
    const Reader readers[] = {{"bmp", "Bitmap"},
                              {"dib", "Bitmap"},
                              {"jif", "JPEG (JFIF compliant)"},
                              {"jpeg", "JPEG (JFIF compliant)"},
                              {"jpg", "JPEG (JFIF compliant)"},
                              {"pbm", "Portable Bitmap"},
                              {"pcx", "Paintbrush"},
                              {"pgm", "Portable Graymap"},
                              {"png", "Portable Network Graphics"},
                              {"ppm", "Portable Pixelmap"}};
    // Fatal on a mismatch, since the loop indexes both sequences by the same position.
    ASSERT_EQ(FileFormatReaders.size(), std::size(readers));
    for (std::size_t i = 0; i < std::size(readers); ++i) {
        EXPECT_EQ(FileFormatReaders[i]->Extension, readers[i].ext);
        EXPECT_EQ(FileFormatReaders[i]->Description, readers[i].description);
        EXPECT_TRUE(FileFormatReaders[i]->UseInDefaultFilter);
        EXPECT_TRUE(FileFormatReaders[i]->CanCheckHeader);
    }

    // Some extensions, such as dib and jpeg, can be written but stay out of the default filter.
    // There is no pcx row: that format is only read.
    struct Writer { const char* ext; bool listed; TColorResolutions resolutions; };
    const TColorResolutions grey = ResolutionBit(5), trueColor = ResolutionBit(7);
    const Writer writers[] = {{"bmp", true, AllResolutions},           {"dib", false, AllResolutions},
                              {"jif", false, grey | trueColor},        {"jpeg", false, grey | trueColor},
                              {"jpg", true, grey | trueColor},         {"pbm", true, ResolutionBit(0)},
                              {"pgm", true, grey},                     {"png", true, AllResolutions},
                              {"ppm", true, trueColor}};
    ASSERT_EQ(FileFormatWriters.size(), std::size(writers));
    for (std::size_t i = 0; i < std::size(writers); ++i) {
        EXPECT_EQ(FileFormatWriters[i]->Extension, writers[i].ext);
        EXPECT_EQ(FileFormatWriters[i]->UseInDefaultFilter, writers[i].listed) << writers[i].ext;
        EXPECT_EQ(FileFormatWriters[i]->CanWriteResolutions, writers[i].resolutions) << writers[i].ext;
    }

    // The content decides, whatever the extension; of several readers the first in order wins.
    struct Detection { Bytes header; const char* ext; const char* reader; };
    // Two bytes BM give bmp even when dib is asked for, as bmp is registered ahead of it. In the
    // same way jif wins over jpeg and jpg.
    const Detection detections[] = {{{'B', 'M'}, "dib", "bmp"},
                                    {{0xFF, 0xD8, 0xFF}, "jpg", "jif"},
                                    {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "bmp", "png"},
                                    {{'P', '6'}, "pbm", "ppm"},
                                    {{0x0A}, "bmp", "pcx"},
                                    {{'t', 'e', 'x', 't'}, "bmp", ""}};
    for (const Detection& d : detections) {
        TSpanStream stream(d.header);
        const TFileFormatReader* reader = FindReader(stream, d.ext);
        // An empty name in the table stands for a null result, meaning that no reader accepts the
        // content.
        EXPECT_EQ(reader ? reader->Extension : "", d.reader);
    }
}

}  // namespace
}  // namespace varnelo

#include "engine/formats/Jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/core/Errors.h"
#include "engine/core/Settings.h"
#include "engine/core/WarningBox.h"

namespace varnelo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A smooth colour picture with some edges, so that the DCT methods give different pixels.
void Paint(TPixelGraphic& graphic, int width, int height) {
    graphic.SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            graphic.SetRawPixel(x, y, MakeRGB((x * 9 + y * 3) % 256, (x * x + y * 5) % 256, ((x / 7 + y / 5) % 2) * 200 + 20));
}

Bytes Encode(TPixelGraphic& graphic) {
    TMemoryStream stream;
    TJPGFileFormatWriter().WriteToStream(stream, graphic);
    return stream.TakeBytes();
}

void Decode(const Bytes& file, TPixelGraphic& graphic) {
    TSpanStream stream(file);
    TJPGFileFormatReader().ReadFromStream(stream, graphic);
}

std::string ReadError(const Bytes& file, TPixelGraphic& graphic) {
    try {
        Decode(file, graphic);
    } catch (const EPGJPGFileFormatReaderWriter& e) {
        return e.what();
    }
    return "";
}

TFileInfo InfoOf(const Bytes& file) {
    TSpanStream stream(file);
    TFileInfo info;
    TJPGFileFormatReader().GetInfo(stream, info);
    return info;
}

// The library's own decoding, rows as red, green, blue (or grey).
std::vector<Bytes> LibraryDecode(const Bytes& file, J_DCT_METHOD method) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    info.dct_method = method;
    jpeg_start_decompress(&info);
    std::vector<Bytes> rows;
    while (info.output_scanline < info.output_height) {
        rows.emplace_back(info.output_width * info.output_components);
        JSAMPROW row = rows.back().data();
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rows;
}

// The picture's rows in the library's order (red first), for comparing with it.
std::vector<Bytes> PictureRows(TPixelGraphic& graphic) {
    std::vector<Bytes> rows;
    for (int y = 0; y < graphic.GetHeight(); ++y) {
        Bytes row;
        for (int x = 0; x < graphic.GetWidth(); ++x) {
            const TRGB c = graphic.GetPixelColor(x, y);
            if (graphic.GetDepthClass() == DepthClass::Bits8) {
                row.push_back(static_cast<std::uint8_t>(graphic.GetRawPixel(x, y)));
            } else {
                row.push_back(static_cast<std::uint8_t>(RedOf(c)));
                row.push_back(static_cast<std::uint8_t>(GreenOf(c)));
                row.push_back(static_cast<std::uint8_t>(BlueOf(c)));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// The library's own encoding of RGB rows with the given settings.
Bytes LibraryEncode(TPixelGraphic& graphic, int quality, J_DCT_METHOD method, J_COLOR_SPACE space = JCS_RGB, int components = 3) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = graphic.GetWidth();
    info.image_height = graphic.GetHeight();
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = method;
    jpeg_start_compress(&info, TRUE);
    std::vector<Bytes> rows = PictureRows(graphic);
    for (Bytes& row : rows) {
        if (components == 4) {  // CMYK: a fourth sample of our own per pixel
            Bytes cmyk;
            for (std::size_t i = 0; i < row.size(); i += 3) cmyk.insert(cmyk.end(), {row[i], row[i + 1], row[i + 2], 77});
            row = cmyk;
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

class JpegSettings : public testing::Test {
protected:
    void TearDown() override {
        JPEGDecompMethod = 0;
        JPEGCompMethod = 2;
        JPEGCompQuality = 80;
        ScreenGamma = 1.8L;
        SetWarningBox(nullptr);
    }
};

// The writer gives exactly the library's file for the same quality, method and baseline
// tables, and the rows reach it in the right colour order.
TEST_F(JpegSettings, WriterEncodesLikeTheLibraryWithTheSettings) {
    TPixelGraphic picture;
    Paint(picture, 37, 21);
    for (int quality : {5, 80}) {
        for (int method : {0, 1, 2}) {
            SCOPED_TRACE(quality * 10 + method);
            JPEGCompQuality = static_cast<std::uint8_t>(quality);
            JPEGCompMethod = static_cast<std::uint8_t>(method);
            EXPECT_EQ(Encode(picture), LibraryEncode(picture, quality, static_cast<J_DCT_METHOD>(method)));
        }
    }
    // Baseline forced: at quality 5 no quantization value exceeds 8 bits.
    JPEGCompQuality = 5;
    const Bytes file = Encode(picture);
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    EXPECT_FALSE(info.progressive_mode);
    for (JQUANT_TBL* table : info.quant_tbl_ptrs) {
        if (table == nullptr) continue;
        for (UINT16 value : table->quantval) EXPECT_LE(value, 255);
    }
    jpeg_destroy_decompress(&info);
}

TEST_F(JpegSettings, ReaderDecodesWithTheChosenMethodInPictureOrder) {
    TPixelGraphic picture;
    Paint(picture, 45, 30);
    const Bytes file = LibraryEncode(picture, 90, JDCT_ISLOW);
    const auto accurate = LibraryDecode(file, JDCT_ISLOW);
    const auto fast = LibraryDecode(file, JDCT_IFAST);
    const auto floating = LibraryDecode(file, JDCT_FLOAT);
    ASSERT_NE(accurate, fast);
    ASSERT_NE(accurate, floating);

    TPixelGraphic read;
    Decode(file, read);
    EXPECT_EQ(read.GetDepthClass(), DepthClass::Bits24);
    EXPECT_EQ(read.GetGamma(), ScreenGamma);
    EXPECT_EQ(PictureRows(read), accurate);
    JPEGDecompMethod = 2;
    Decode(file, read);
    EXPECT_EQ(PictureRows(read), floating);
    read.SetFastRead(true);
    Decode(file, read);
    EXPECT_EQ(PictureRows(read), fast);
}

TEST_F(JpegSettings, GreyPicturesMakeGreyFilesAndBack) {
    TPixelGraphic grey;
    grey.SetSize(20, 9, DepthClass::Bits8);
    // The standard greys in order, not yet identified: the writer identifies them.
    grey.SetPaletteCount(256);
    for (int i = 0; i < 256; ++i) grey.SetPaletteEntry(i, Gray(i));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 20; ++x) grey.SetRawPixel(x, y, (x * 13 + y * 7) % 256);
    ASSERT_EQ(grey.GetPaletteIdent(), TPaletteIdent::pUnknown);
    const Bytes file = Encode(grey);
    const TFileInfo info = InfoOf(file);
    EXPECT_EQ(info.Detail, "JFIF, GrayScale");
    EXPECT_EQ(info.Colors, "256");
    EXPECT_EQ(info.BitsPerPixel, 8);

    TPixelGraphic read;
    Decode(file, read);
    EXPECT_EQ(read.GetDepthClass(), DepthClass::Bits8);
    EXPECT_EQ(read.GetPaletteIdent(), TPaletteIdent::pGray256);
    EXPECT_EQ(PictureRows(read), LibraryDecode(file, JDCT_ISLOW));
}

TEST_F(JpegSettings, WriterRefusesOtherResolutions) {
    for (DepthClass depth : {DepthClass::Bits1, DepthClass::Bits4, DepthClass::Bits8}) {
        TPixelGraphic picture;
        picture.SetSize(4, 4, depth);
        picture.SetPaletteIdent(depth == DepthClass::Bits8 ? TPaletteIdent::pSpecial216 : TPaletteIdent::pBlackWhite);
        TMemoryStream stream;
        try {
            TJPGFileFormatWriter().WriteToStream(stream, picture);
            ADD_FAILURE() << "wrote depth " << static_cast<int>(depth);
        } catch (const EPGJPGFileFormatReaderWriter& e) {
            EXPECT_STREQ(e.what(), "JPG: Invalid color resolution");
        }
    }
}

TEST_F(JpegSettings, InfoOfColourAndCmykFiles) {
    TPixelGraphic picture;
    Paint(picture, 17, 11);
    const TFileInfo colour = InfoOf(Encode(picture));
    EXPECT_EQ(colour.Detail, "JFIF, YCbCr");
    EXPECT_EQ(colour.Extra, "");
    EXPECT_EQ(colour.Colors, "16.7M");
    EXPECT_EQ(colour.BitsPerPixel, 24);
    EXPECT_EQ(colour.Width, 17);
    EXPECT_EQ(colour.Height, 11);

    const Bytes cmyk = LibraryEncode(picture, 80, JDCT_ISLOW, JCS_CMYK, 4);
    const TFileInfo info = InfoOf(cmyk);
    EXPECT_EQ(info.Detail, "Adope, CMYK");
    EXPECT_EQ(info.Colors, "4294.9M");
    EXPECT_EQ(info.BitsPerPixel, 32);

    TPixelGraphic read;
    EXPECT_EQ(ReadError(cmyk, read), "JPG: Not supported JPEG format");
    EXPECT_TRUE(read.GetEmpty());
}

TEST_F(JpegSettings, ProgressCountsRowsAndAbortStopsQuietly) {
    TPixelGraphic picture;
    Paint(picture, 8, 100);
    const Bytes file = Encode(picture);
    TPixelGraphic read;
    std::vector<int> steps;
    int ends = 0;
    read.OnProgress = [&](void*, int step, int max, bool& abort) {
        EXPECT_EQ(max, 100);
        steps.push_back(step);
        abort = step == 40;
    };
    read.OnProgressEnd = [&](void*) { ++ends; };
    EXPECT_EQ(ReadError(file, read), "");
    ASSERT_EQ(steps.size(), 40u);
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(read.GetHeight(), 100);
    EXPECT_NE(read.GetRawPixel(3, 39), 0u);
    for (int y = 40; y < 100; ++y) EXPECT_EQ(read.GetRawPixel(3, y), 0u);

    std::vector<int> written;
    picture.OnProgress = [&](void*, int step, int max, bool&) {
        EXPECT_EQ(max, 100);
        written.push_back(step);
    };
    Encode(picture);
    ASSERT_EQ(written.size(), 100u);
    EXPECT_EQ(written.front(), 1);
    EXPECT_EQ(written.back(), 100);
}

class TScriptedBox : public TWarningBox {
public:
    bool answer = true;
    std::vector<std::string> titles, texts;
    bool MessageDlg(const std::string&, TWarningButtons) override { return true; }
    bool MessageBox(const std::string& title, const std::string& text, TWarningButtons) override {
        titles.push_back(title);
        texts.push_back(text);
        return answer;
    }
};

// A file cut inside its image data gives the library's one warning; the action decides.
TEST_F(JpegSettings, TruncatedFileFollowsTheReadWarningAction) {
    TPixelGraphic picture;
    Paint(picture, 64, 64);
    const Bytes file = Encode(picture);
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
    TScriptedBox box;
    SetWarningBox(&box);
    TPixelGraphic read;

    read.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    EXPECT_EQ(ReadError(cut, read), "");
    EXPECT_EQ(read.GetHeight(), 64);
    EXPECT_TRUE(box.titles.empty());

    read.SetReadWarningAction(TPGWarningAction::pgwaOKCancelBox);
    box.answer = false;
    EXPECT_EQ(ReadError(cut, read), "JPG: Operation aborted on user request");
    ASSERT_EQ(box.titles.size(), 1u);
    EXPECT_EQ(box.titles[0], "JPG-Warning");
    EXPECT_EQ(box.texts[0], "Premature end of JPEG file");

    read.SetReadWarningAction(TPGWarningAction::pgwaRaise);
    EXPECT_EQ(ReadError(cut, read), "JPG: Premature end of JPEG file");

    // Cut inside the header: a library error, also for the header reader.
    const Bytes header(file.begin(), file.begin() + 100);
    read.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    EXPECT_EQ(ReadError(header, read).rfind("JPG: ", 0), 0u);
    EXPECT_THROW(InfoOf(header), EPGJPGFileFormatReaderWriter);
    EXPECT_EQ(ReadError({}, read), "JPG: Empty input file");
}

// 65500 × 65500 in under a kilobyte cannot be real: refused before anything is allocated.
TEST_F(JpegSettings, HeaderClaimingMoreBlocksThanTheFileHoldsIsRefused) {
    TPixelGraphic picture;
    Paint(picture, 16, 16);
    Bytes file = Encode(picture);
    ASSERT_LT(file.size(), 1024u);
    for (std::size_t i = 0; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = file[i + 7] = 0xFF;
            file[i + 6] = file[i + 8] = 0xDC;
            break;
        }
    EXPECT_EQ(InfoOf(file).Width, 65500);
    TPixelGraphic read;
    EXPECT_EQ(ReadError(file, read), "JPG: The file is too short for its image size");
    EXPECT_TRUE(read.GetEmpty());
}

// Arithmetic coding packs a plain area into far less than a bit per block: such a file of
// a picture of a few megabytes is read, however short it is.
TEST_F(JpegSettings, ShortArithmeticFileOfAPlainPictureIsRead) {
    constexpr int width = 1600, height = 1000;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    Bytes row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), {200, 100, 50});
    JSAMPROW pointer = row.data();
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, &pointer, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const Bytes file(buffer, buffer + size);
    std::free(buffer);
    ASSERT_GT((width / 8) * (height / 8), 8 * static_cast<int>(file.size()));

    TPixelGraphic read;
    read.SetReadWarningAction(TPGWarningAction::pgwaRaise);
    EXPECT_EQ(ReadError(file, read), "");
    EXPECT_EQ(read.GetWidth(), width);
    const TRGB colour = read.GetPixelColor(width - 1, height - 1);
    EXPECT_NEAR(RedOf(colour), 200, 2);
    EXPECT_NEAR(GreenOf(colour), 100, 2);
    EXPECT_NEAR(BlueOf(colour), 50, 2);
}

TEST(JpegFormat, RegistrationAndHeader) {
    TJPGFileFormatReader jpg;
    TJPEGFileFormatReader jpeg;
    TJIFFileFormatReader jif;
    const TFileFormatReader* readers[] = {&jpg, &jpeg, &jif};
    const char* extensions[] = {"jpg", "jpeg", "jif"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(readers[i]->Extension, extensions[i]);
        EXPECT_EQ(readers[i]->Description, "JPEG (JFIF compliant)");
        EXPECT_TRUE(readers[i]->UseInDefaultFilter);
        EXPECT_TRUE(readers[i]->CanCheckHeader);
    }
    TJPGFileFormatWriter jpgWriter;
    TJPEGFileFormatWriter jpegWriter;
    TJIFFileFormatWriter jifWriter;
    const TFileFormatWriter* writers[] = {&jpgWriter, &jpegWriter, &jifWriter};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(writers[i]->Extension, extensions[i]);
        EXPECT_EQ(writers[i]->Description, "JPEG (JFIF compliant)");
        EXPECT_EQ(writers[i]->UseInDefaultFilter, i == 0);
        EXPECT_EQ(writers[i]->CanWriteResolutions, ResolutionBit(5) | ResolutionBit(7));
    }
    THeader header{0xFF, 0xD8};
    EXPECT_TRUE(jpg.CheckHeader(header));
    header[1] = 0xD9;
    EXPECT_FALSE(jpg.CheckHeader(header));
}

}  // namespace
}  // namespace varnelo

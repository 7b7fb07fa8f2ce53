#include "engine/formats/Jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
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

struct TCoding {
    bool arithmetic = false;
    bool progressive = false;
    int quality = 75;  // the library's default
    J_DCT_METHOD method = JDCT_ISLOW;
    J_COLOR_SPACE space = JCS_UNKNOWN;  // grey or RGB by the components
    bool fullChroma = false;            // every component at full resolution
};

// The library's own encoding of width × height pixels of components samples each, rowOf(y)
// giving row y.
template <class RowOf>
Bytes EncodeRows(int width, int height, int components, TCoding coding, RowOf rowOf) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = coding.space != JCS_UNKNOWN ? coding.space : components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, coding.quality, TRUE);
    info.dct_method = coding.method;
    info.arith_code = coding.arithmetic;
    if (coding.fullChroma)
        for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (coding.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        Bytes row = rowOf(static_cast<int>(info.next_scanline));
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const Bytes file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

// The library's own encoding of the picture's rows with the given settings.
Bytes LibraryEncode(TPixelGraphic& graphic, int quality, J_DCT_METHOD method, J_COLOR_SPACE space = JCS_RGB, int components = 3) {
    const std::vector<Bytes> rows = PictureRows(graphic);
    return EncodeRows(graphic.GetWidth(), graphic.GetHeight(), components, {.quality = quality, .method = method, .space = space}, [&](int y) {
        if (components != 4) return rows[y];
        Bytes cmyk;  // a fourth sample of our own per pixel
        for (std::size_t i = 0; i < rows[y].size(); i += 3) cmyk.insert(cmyk.end(), {rows[y][i], rows[y][i + 1], rows[y][i + 2], 77});
        return cmyk;
    });
}

// Where the last scan begins (its SOS marker) and where the end marker stands, walking the
// marker segments and the entropy-coded data, in which 0xFF is followed by 0 or a restart.
std::pair<std::size_t, std::size_t> LastScanAndEnd(const Bytes& file) {
    std::size_t at = 2, lastScan = 0;
    while (at + 2 <= file.size()) {
        const std::uint8_t marker = file[at + 1];
        if (marker == 0xD9 || at + 4 > file.size()) return {lastScan, at};
        const std::size_t length = file[at + 2] << 8 | file[at + 3];
        if (marker == 0xDA) lastScan = at;
        at += 2 + length;
        if (marker == 0xDA)
            while (at + 1 < file.size() && !(file[at] == 0xFF && file[at + 1] != 0 && (file[at + 1] & 0xF8) != 0xD0)) ++at;
    }
    return {lastScan, file.size()};
}

// The file with its last scan repeated, as a hostile file does, until it holds `scans` scans more.
Bytes RepeatLastScan(const Bytes& file, int scans) {
    const auto [scan, end] = LastScanAndEnd(file);
    Bytes hostile(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end));
    for (int i = 0; i < scans; ++i) hostile.insert(hostile.end(), file.begin() + static_cast<std::ptrdiff_t>(scan), file.begin() + static_cast<std::ptrdiff_t>(end));
    hostile.insert(hostile.end(), {0xFF, 0xD9});
    return hostile;
}

// Sets the frame header's height and width, of any kind of frame.
void SetFrameSize(Bytes& file, int width, int height) {
    for (std::size_t i = 0; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2 || file[i + 1] == 0xC9)) {
            file[i + 5] = static_cast<std::uint8_t>(height >> 8);
            file[i + 6] = static_cast<std::uint8_t>(height);
            file[i + 7] = static_cast<std::uint8_t>(width >> 8);
            file[i + 8] = static_cast<std::uint8_t>(width);
            return;
        }
    ADD_FAILURE() << "no frame header";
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
    const Bytes huffman = Encode(picture);
    const Bytes arithmetic = EncodeRows(16, 16, 3, {.arithmetic = true}, [](int y) { return Bytes(48, static_cast<std::uint8_t>(y * 9)); });
    for (Bytes file : {huffman, arithmetic}) {
        ASSERT_LT(file.size(), 1024u);
        SetFrameSize(file, 65500, 65500);
        EXPECT_EQ(InfoOf(file).Width, 65500);
        TPixelGraphic read;
        EXPECT_EQ(ReadError(file, read), "JPG: The file is too short for its image size");
        EXPECT_TRUE(read.GetEmpty());
    }
}

// A comment right after the start of image fills the file up to size bytes.
void PadWithComment(Bytes& file, std::size_t size) {
    const std::size_t pad = size - file.size();
    Bytes comment = {0xFF, 0xFE, static_cast<std::uint8_t>((pad - 2) >> 8), static_cast<std::uint8_t>(pad - 2)};
    comment.resize(pad);
    file.insert(file.begin() + 2, comment.begin(), comment.end());
}

// Every component's blocks count: a colour file with full-resolution chroma codes three times
// the blocks of one component, and a file of several scans holds them all in memory at once.
// A header claiming as many blocks as the file could hold for one component, but three times
// that in all, is refused, in one scan or several.
TEST_F(JpegSettings, HeaderClaimingMoreBlocksOverAllComponentsThanTheFileHoldsIsRefused) {
    constexpr std::size_t padded = 30'000;
    constexpr int side = 3840;  // 480 × 480 blocks a component, a picture of 44 MB
    static_assert((side / 8) * (side / 8) <= 8 * padded && 3 * (side / 8) * (side / 8) > 8 * padded);
    for (const bool progressive : {true, false}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        Bytes file = EncodeRows(16, 16, 3, {.progressive = progressive, .fullChroma = true},
                                [](int y) { return Bytes(48, static_cast<std::uint8_t>(y * 9)); });
        PadWithComment(file, padded);
        SetFrameSize(file, side, side);
        TPixelGraphic read;
        read.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
        EXPECT_EQ(ReadError(file, read), "JPG: The file is too short for its image size");
        EXPECT_TRUE(read.GetEmpty());
    }
}

// A file of fewer bytes than Huffman coding spends on its blocks reads without a warning,
// its bottom right pixel near corner.
void ExpectShortFileReads(const Bytes& file, int width, int height, TRGB corner) {
    ASSERT_GT((width / 8) * (height / 8), 8 * static_cast<int>(file.size()));
    TPixelGraphic read;
    read.SetReadWarningAction(TPGWarningAction::pgwaRaise);
    EXPECT_EQ(ReadError(file, read), "");
    ASSERT_EQ(read.GetWidth(), width);
    const TRGB colour = read.GetPixelColor(width - 1, height - 1);
    EXPECT_NEAR(RedOf(colour), RedOf(corner), 3);
    EXPECT_NEAR(GreenOf(colour), GreenOf(corner), 3);
    EXPECT_NEAR(BlueOf(colour), BlueOf(corner), 3);
}

// Arithmetic coding packs a plain area into far less than a bit per block: such a file of
// a picture of a few megabytes is read, however short it is.
TEST_F(JpegSettings, ShortArithmeticFileOfAPlainPictureIsRead) {
    constexpr int width = 1600, height = 1000;
    Bytes row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), {200, 100, 50});
    const Bytes file = EncodeRows(width, height, 3, {.arithmetic = true}, [&](int) { return row; });
    ExpectShortFileReads(file, width, height, MakeRGB(200, 100, 50));
}

// A plain picture beyond the size read whatever the file's length, in a file a few kilobytes
// long: in one arithmetic scan it is read, in several, which keep twice its bytes in
// coefficients besides, it is refused as the Huffman bound of a bit a block says.
TEST_F(JpegSettings, ArithmeticFileOfSeveralScansGetsNoAllowance) {
    constexpr int side = 6000;  // 36 MB of grey, 750 × 750 blocks
    constexpr std::size_t padded = 4000;
    static_assert((side / 8) * (side / 8) <= 256 * padded && (side / 8) * (side / 8) > 8 * padded);
    const Bytes row(side, 120);
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "several scans" : "one scan");
        Bytes file = EncodeRows(side, side, 1, {.arithmetic = true, .progressive = progressive}, [&](int) { return row; });
        ASSERT_LT(file.size(), padded);
        PadWithComment(file, padded);
        TPixelGraphic read;
        read.SetReadWarningAction(TPGWarningAction::pgwaRaise);
        EXPECT_EQ(ReadError(file, read), progressive ? "JPG: The file is too short for its image size" : "");
        EXPECT_EQ(read.GetWidth(), progressive ? 0 : side);
    }
}

// A smooth picture larger than the size read whatever the file's length, in fewer bytes than
// Huffman coding could ever take for it.
TEST_F(JpegSettings, ArithmeticFileOfALargeGradientIsRead) {
    constexpr int width = 4000, height = 3000;
    const Bytes file = EncodeRows(width, height, 3, {.arithmetic = true}, [&](int y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            const auto level = static_cast<std::uint8_t>((x + y) * 255 / (width + height - 2));
            row.insert(row.end(), {level, level, level});
        }
        return row;
    });
    ExpectShortFileReads(file, width, height, Gray(255));
}

// A progressive file whose last scan repeats: every scan is a pass over the whole picture, so
// without a bound such a file of 64 kB takes many seconds. More scans than any encoder writes
// end the reading with an error before the first row; and it can be aborted before its first row.
TEST_F(JpegSettings, ProgressiveFileOfEndlessScansEndsInAnError) {
    constexpr int side = 1024;
    const Bytes file = EncodeRows(side, side, 1, {.progressive = true}, [](int y) { return Bytes(side, static_cast<std::uint8_t>(y / 4)); });
    TPixelGraphic read;
    read.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    int reports = 0, ends = 0;
    read.OnProgress = [&](void*, int step, int max, bool&) {
        EXPECT_EQ(max, side);
        reports += step == 0;
    };
    read.OnProgressEnd = [&](void*) { ++ends; };
    EXPECT_EQ(ReadError(RepeatLastScan(file, 32 - 6), read), "");
    EXPECT_NEAR(read.GetRawPixel(0, side - 1), 255u, 1u);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(reports, 32);

    reports = 0;
    EXPECT_EQ(ReadError(RepeatLastScan(file, 3000), read), "JPG: More scans than any encoder writes");
    EXPECT_EQ(reports, 32);
    EXPECT_EQ(ends, 2);

    // Aborted at the first scan: no row is read, the reading returns quietly.
    int rows = 0;
    read.OnProgress = [&](void*, int step, int, bool& abort) {
        rows += step > 0;
        abort = true;
    };
    EXPECT_EQ(ReadError(RepeatLastScan(file, 3000), read), "");
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(read.GetRawPixel(0, side - 1), 0u);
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

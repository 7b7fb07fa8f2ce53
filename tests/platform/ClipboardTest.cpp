#include <gtest/gtest.h>

#include <png.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <array>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/ScopeExit.h"
#include "engine/core/Settings.h"
#include "engine/core/Stream.h"
#include "engine/formats/LoadSave.h"
#include "platform/Clipboard.h"

namespace varnelo {
namespace {

void MakeTestPicture(TPixelGraphic& picture, int width, int height, DepthClass depth, int paletteCount) {
    picture.SetSize(width, height, depth);
    if (paletteCount > 0) {
        picture.SetPaletteCount(paletteCount);
        for (int i = 0; i < paletteCount; ++i) picture.SetPaletteEntry(i, MakeRGB(i * 37 % 256, 255 - i, i * 91 % 256));
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int n = y * width + x;
            picture.SetRawPixel(x, y, paletteCount > 0 ? static_cast<std::uint32_t>(n % paletteCount) : MakeRGB(n * 23 % 256, 200 - n, n * 7));
        }
}

// Pastes the clipboard into picture, which changes once and takes the screen's gamma.
void PasteAsOneChange(TPixelGraphic& picture) {
    picture.SetGamma(1.0L);
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    PasteFromClipboard(picture);
    picture.OnChange = nullptr;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picture.GetGamma(), ScreenGamma);
}

struct DepthCase {
    const char* name;
    DepthClass depth;
    int paletteCount;
};

class ClipboardRoundTrip : public testing::TestWithParam<DepthCase> {};

TEST_P(ClipboardRoundTrip, PasteGivesTheCopiedPictureBack) {
    const DepthCase& c = GetParam();
    TPixelGraphic copied;
    MakeTestPicture(copied, 7, 5, c.depth, c.paletteCount);
    CopyToClipboard(copied);
    ASSERT_TRUE(ClipboardHasBitmap());

    TPixelGraphic pasted;
    PasteAsOneChange(pasted);
    ASSERT_EQ(pasted.GetWidth(), 7);
    ASSERT_EQ(pasted.GetHeight(), 5);
    ASSERT_EQ(pasted.GetDepthClass(), c.depth);
    ASSERT_EQ(pasted.GetPaletteCount(), c.paletteCount);
    for (int i = 0; i < c.paletteCount; ++i) EXPECT_EQ(pasted.GetPaletteEntry(i), copied.GetPaletteEntry(i));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(pasted.GetRawPixel(x, y), copied.GetRawPixel(x, y));
}

INSTANTIATE_TEST_SUITE_P(Clipboard, ClipboardRoundTrip,
                         testing::Values(DepthCase{"Bits1", DepthClass::Bits1, 2}, DepthCase{"Bits4", DepthClass::Bits4, 16},
                                         DepthCase{"Bits8With100Colours", DepthClass::Bits8, 100},
                                         DepthCase{"Bits24", DepthClass::Bits24, 0}),
                         [](const testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

TEST(Clipboard, PaletteIsIdentifiedAnew) {
    TPixelGraphic gray;
    gray.SetSize(3, 3, DepthClass::Bits8);
    gray.SetPaletteIdent(TPaletteIdent::pGray256);
    CopyToClipboard(gray);
    TPixelGraphic pasted;
    PasteFromClipboard(pasted);
    EXPECT_EQ(pasted.GetPaletteIdent(), TPaletteIdent::pGray256);
    EXPECT_TRUE(pasted.IsGray);
}

TEST(Clipboard, OtherProgramsGetTheImageAndTheBmpFile) {
    TPixelGraphic picture;
    MakeTestPicture(picture, 5, 2, DepthClass::Bits24, 0);
    const auto data = SaveToClipboardFormat(picture);
    const QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), QSize(5, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) {
            const TRGB c = picture.GetPixelColor(x, y);
            ASSERT_EQ(image.pixel(x, y), qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
        }
    const QByteArray bmp = data->data(BmpMimeType);
    ASSERT_EQ(bmp.size(), 14 + 40 + picture.ImageSize());
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(bmp.mid(14 + 32, 4), QByteArray(4, '\0'));  // biClrUsed of a 24-bit picture
}

// An opaque pixel beside a transparent one.
QImage HalfTransparentImage() {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    return image;
}

TEST(Clipboard, PastesTheImageOfAnotherProgramOverTheBackground) {
    QMimeData data;
    data.setImageData(HalfTransparentImage());
    TPixelGraphic picture;
    picture.SetBackGroundColor(MakeRGB(200, 100, 50));
    LoadFromClipboardFormat(picture, data);
    ASSERT_EQ(picture.GetDepthClass(), DepthClass::Bits24);
    EXPECT_EQ(picture.GetPixelColor(0, 0), MakeRGB(10, 20, 30));
    EXPECT_EQ(picture.GetPixelColor(1, 0), MakeRGB(200, 100, 50));

    // Such an offer, an image without a BMP file, is a bitmap that can be pasted.
    auto* offer = new QMimeData;
    offer->setImageData(HalfTransparentImage());
    QGuiApplication::clipboard()->setMimeData(offer);
    EXPECT_TRUE(ClipboardHasBitmap());
    TPixelGraphic pasted;
    pasted.SetBackGroundColor(MakeRGB(200, 100, 50));
    PasteFromClipboard(pasted);
    EXPECT_EQ(pasted.GetPixelColor(1, 0), MakeRGB(200, 100, 50));
}

TEST(Clipboard, NoBitmapLeavesThePictureUntouched) {
    QGuiApplication::clipboard()->setText("words");
    EXPECT_FALSE(ClipboardHasBitmap());
    TPixelGraphic picture;
    picture.SetSize(3, 2, DepthClass::Bits24);
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    PasteFromClipboard(picture);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(picture.GetWidth(), 3);

    QMimeData text;
    text.setText("words");
    EXPECT_THROW(LoadFromClipboardFormat(picture, text), EPGUnknownClipboardFormat);
    EXPECT_EQ(changes, 0);
}

TEST(Clipboard, EmptyBmpOfferCountsAsNone) {
    QMimeData data;
    data.setData(BmpMimeType, QByteArray());
    TPixelGraphic picture;
    picture.SetSize(3, 2, DepthClass::Bits24);
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    EXPECT_THROW(LoadFromClipboardFormat(picture, data), EPGUnknownClipboardFormat);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(picture.GetWidth(), 3);

    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    data.setImageData(image);
    LoadFromClipboardFormat(picture, data);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picture.GetWidth(), 2);
    EXPECT_EQ(picture.GetPixelColor(1, 0), MakeRGB(10, 20, 30));
}

QByteArray BmpWithHeader(int headerSize, int bitCount) {
    QByteArray bytes(14 + 40, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    bytes[14] = static_cast<char>(headerSize);
    bytes[18] = 2;   // width
    bytes[22] = 2;   // height
    bytes[26] = 1;   // planes
    bytes[28] = static_cast<char>(bitCount);
    return bytes;
}

TEST(Clipboard, BadBmpDataIsAReaderError) {
    for (const QByteArray& bytes : {BmpWithHeader(124, 24), BmpWithHeader(40, 16), QByteArray("BM")}) {
        QMimeData data;
        data.setData(BmpMimeType, bytes);
        TPixelGraphic picture;
        int changes = 0;
        picture.OnChange = [&](void*) { ++changes; };
        EXPECT_THROW(LoadFromClipboardFormat(picture, data), EPGBMPFileFormatReader) << bytes.size();
        EXPECT_EQ(changes, 1);
    }
}

// Other programs offer their BMP with headers the engine does not read, beside a PNG
// that keeps the transparency; paste then takes the PNG.
TEST(Clipboard, UnreadableBmpGivesWayToTheOfferedImage) {
    QMimeData data;
    data.setImageData(HalfTransparentImage());
    data.setData(BmpMimeType, BmpWithHeader(124, 32));
    TPixelGraphic picture;
    picture.SetBackGroundColor(MakeRGB(200, 100, 50));
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    LoadFromClipboardFormat(picture, data);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(picture.GetWidth(), 2);
    ASSERT_EQ(picture.GetDepthClass(), DepthClass::Bits24);
    EXPECT_EQ(picture.GetPixelColor(0, 0), MakeRGB(10, 20, 30));
    EXPECT_EQ(picture.GetPixelColor(1, 0), MakeRGB(200, 100, 50));
    EXPECT_EQ(picture.GetGamma(), ScreenGamma);
}

// Another program's offer as the desktop's clipboard hands it to Qt: the files as offered and,
// when one of them is of a type Qt reads, Qt's image decoded from it, PNG first.
class TDesktopOffer : public QMimeData {
public:
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

    QStringList formats() const override {
        QStringList formats = QMimeData::formats();
        if (!ImageFile().isEmpty()) formats.append(ImageType);
        return formats;
    }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        if (format != ImageType) return QMimeData::retrieveData(format, type);
        const QImage image = QImage::fromData(ImageFile());
        return image.isNull() ? QVariant() : QVariant(image);
    }

private:
    static constexpr char ImageType[] = "application/x-qt-image";

    QByteArray ImageFile() const {
        QList<QByteArray> types = QImageReader::supportedMimeTypes();
        types.move(types.indexOf("image/png"), 0);
        const QStringList offered = QMimeData::formats();
        for (const QByteArray& type : types)
            if (offered.contains(QString::fromLatin1(type))) return data(QString::fromLatin1(type));
        return {};
    }
};

void AppendToBytes(png_structp png, png_bytep bytes, std::size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
}

// The four colours of the quarters of a picture: top left, top right, bottom left, bottom right.
constexpr std::array<TRGB, 4> QuarterColors = {MakeRGB(64, 128, 192), MakeRGB(0, 255, 128), MakeRGB(192, 64, 0), MakeRGB(255, 0, 255)};

// An RGB PNG in quarters of QuarterColors, written row by row: rows of a half are alike and
// compress to little, so that a large picture makes a small file. A file gamma of 0 writes no gAMA.
QByteArray QuarteredPng(int width, int height, int bitDepth, double fileGamma = 0) {
    QByteArray file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, &AppendToBytes, nullptr);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, bitDepth, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (fileGamma > 0) png_set_gAMA(png, info, 1 / fileGamma);
    png_write_info(png, info);
    const int sampleBytes = bitDepth / 8;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3 * sampleBytes);
    for (int y = 0; y < height; ++y) {
        if (y == 0 || y == height / 2)
            for (int x = 0; x < width; ++x) {
                const TRGB c = QuarterColors[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
                const int samples[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
                for (int s = 0; s < 3; ++s)  // a 16-bit sample v × 257 is the 8-bit v exactly
                    for (int b = 0; b < sampleBytes; ++b) row[(static_cast<std::size_t>(x) * 3 + s) * sampleBytes + b] = static_cast<png_byte>(samples[s]);
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

struct LargePngCase {
    const char* name;
    int width, height, bitDepth;
    bool besideAnUnreadableBmp;
};

void PrintTo(const LargePngCase& c, std::ostream* out) { *out << c.name; }

class ClipboardLargePng : public testing::TestWithParam<LargePngCase> {};

// Qt decodes an 8-bit RGB PNG at 4 bytes a pixel and a 16-bit one at 8, and refuses both
// sizes here for its allocation limit; the engine holds them at 3 bytes, as it opens their files.
// A BMP file that the engine does not read gives way to the PNG file, not to Qt's image.
TEST_P(ClipboardLargePng, PastesAsItsFileOpens) {
    const LargePngCase& c = GetParam();
    auto* offer = new TDesktopOffer;
    if (c.besideAnUnreadableBmp) offer->setData(BmpMimeType, BmpWithHeader(124, 32));
    offer->setData("image/png", QuarteredPng(c.width, c.height, c.bitDepth));
    ASSERT_TRUE(offer->hasImage());
    ASSERT_TRUE(qvariant_cast<QImage>(offer->imageData()).isNull()) << "Qt reads the picture itself";
    QGuiApplication::clipboard()->setMimeData(offer);
    ASSERT_TRUE(ClipboardHasBitmap());

    TPixelGraphic picture;
    PasteAsOneChange(picture);
    ASSERT_EQ(picture.GetWidth(), c.width);
    ASSERT_EQ(picture.GetHeight(), c.height);
    ASSERT_EQ(picture.GetDepthClass(), DepthClass::Bits24);
    const int w = c.width, h = c.height;
    const struct {
        int x, y, quarter;
    } probes[] = {{0, 0, 0},         {w / 2 - 1, h / 2 - 1, 0}, {w / 2, 0, 1},     {w - 1, h / 2 - 1, 1},
                  {0, h / 2, 2},     {w / 2 - 1, h - 1, 2},     {w / 2, h / 2, 3}, {w - 1, h - 1, 3}};
    for (const auto& p : probes) EXPECT_EQ(picture.GetPixelColor(p.x, p.y), QuarterColors[p.quarter]) << p.x << ", " << p.y;
    QGuiApplication::clipboard()->clear();
}

INSTANTIATE_TEST_SUITE_P(Clipboard, ClipboardLargePng,
                         testing::Values(LargePngCase{"Rgb8Bits", 5800, 5800, 8, false},
                                         LargePngCase{"Rgb16BitsBesideAnUnreadableBmp", 4100, 4100, 16, true}),
                         [](const testing::TestParamInfo<LargePngCase>& info) { return info.param.name; });

// Another instance's copy, as the desktop offers it: Qt's image of it as a PNG, listed first,
// beside the BMP file, which keeps the palette.
TEST(Clipboard, TheBmpFileGoesBeforeAPng) {
    TPixelGraphic copied;
    MakeTestPicture(copied, 7, 5, DepthClass::Bits8, 100);
    const auto copy = SaveToClipboardFormat(copied);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(qvariant_cast<QImage>(copy->imageData()).save(&buffer, "PNG"));
    TDesktopOffer offer;
    offer.setData("image/png", png);
    offer.setData(BmpMimeType, copy->data(BmpMimeType));
    ASSERT_EQ(offer.formats().first(), "image/png");
    TPixelGraphic pasted;
    LoadFromClipboardFormat(pasted, offer);
    ASSERT_EQ(pasted.GetDepthClass(), DepthClass::Bits8);
    ASSERT_EQ(pasted.GetPaletteCount(), 100);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(pasted.GetRawPixel(x, y), copied.GetRawPixel(x, y));
}

// A PNG of gamma 2.2 on a screen of 1.8, as its file opens: corrected on reading, 64, 128 and
// 192 become 47, 110 and 180 (0 and 255 stay) and the picture is of the screen's gamma; without
// the correction the pixels stay and the picture keeps the file's gamma, to be saved with it.
TEST(Clipboard, APastedPngIsCorrectedForTheScreenAsItsFileIs) {
    const long double screenGamma = ScreenGamma;
    const bool correction = GammaCorrectionOnRead;
    const TScopeExit restore([&] {
        ScreenGamma = screenGamma;
        GammaCorrectionOnRead = correction;
    });
    ScreenGamma = 1.8L;
    struct TCase {
        bool correct;
        long double gamma;
        std::uint8_t low, middle, high;
    };
    for (const TCase c : {TCase{true, 1.8L, 47, 110, 180}, TCase{false, 2.2L, 64, 128, 192}}) {
        SCOPED_TRACE(c.correct ? "corrected" : "not corrected");
        GammaCorrectionOnRead = c.correct;
        TDesktopOffer offer;
        offer.setData("image/png", QuarteredPng(4, 4, 8, 2.2));
        TPixelGraphic picture;
        LoadFromClipboardFormat(picture, offer);
        EXPECT_NEAR(static_cast<double>(picture.GetGamma()), static_cast<double>(c.gamma), 1e-4);
        EXPECT_EQ(picture.GetPixelColor(0, 0), MakeRGB(c.low, c.middle, c.high));
        EXPECT_EQ(picture.GetPixelColor(3, 0), MakeRGB(0, 255, c.middle));
        EXPECT_EQ(picture.GetPixelColor(0, 3), MakeRGB(c.high, c.low, 0));
        EXPECT_EQ(picture.GetPixelColor(3, 3), MakeRGB(255, 0, 255));
    }
}

TEST(Clipboard, ADamagedPngIsThePngReadersError) {
    QByteArray file = QuarteredPng(4, 4, 8);
    const qsizetype idat = file.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    file[idat + 6] = static_cast<char>(file[idat + 6] ^ 0x55);  // inside the compressed data
    TDesktopOffer offer;
    offer.setData("image/png", file);
    TPixelGraphic picture;
    MakeTestPicture(picture, 3, 2, DepthClass::Bits24, 0);
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    // The error that opening a file of these bytes shows.
    std::string readersError;
    try {
        TPixelGraphic opened;
        TSpanStream stream({reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size())});
        LoadFromStream(opened, stream);
    } catch (const EPGPNGFileFormatReaderWriter& error) {
        readersError = error.what();
    }
    ASSERT_FALSE(readersError.empty());
    try {
        LoadFromClipboardFormat(picture, offer);
        ADD_FAILURE() << "the damaged PNG was pasted";
    } catch (const EPGPNGFileFormatReaderWriter& error) {
        EXPECT_EQ(error.what(), readersError);
    }
    EXPECT_EQ(changes, 1);
    // The picture that was there stays, as after a refused BMP file.
    TPixelGraphic before;
    MakeTestPicture(before, 3, 2, DepthClass::Bits24, 0);
    ASSERT_EQ(picture.GetWidth(), 3);
    ASSERT_EQ(picture.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(picture.GetRawPixel(x, y), before.GetRawPixel(x, y));
}

// Bytes that no reader recognises, whatever type they are offered as, and that give Qt no image.
TEST(Clipboard, BytesOfNoFormatAreAnUnknownFormat) {
    const struct {
        const char* type;
        QByteArray bytes;
    } offers[] = {{"image/png", "no picture at all"}, {"image/jpeg", QByteArray(64, '\xFF')}, {BmpMimeType, "MB and more"}};
    TDesktopOffer offer;
    for (const auto& o : offers) offer.setData(o.type, o.bytes);
    TPixelGraphic picture;
    picture.SetSize(3, 2, DepthClass::Bits24);
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    EXPECT_THROW(LoadFromClipboardFormat(picture, offer), EPGUnknownClipboardFormat);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(picture.GetWidth(), 3);
}

// A GIF of two pixels in the colours of its table (red, then blue), behind a header that
// claims the given size. Qt reads the size from the header and sizes its image before the data.
QByteArray TwoPixelGif(int width, int height) {
    const auto word = [](int n) {
        const char bytes[2] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
        return QByteArray(bytes, 2);
    };
    QByteArray gif("GIF89a");
    gif += word(width) + word(height) + QByteArray("\x81\x00\x00", 3);  // a table of 4 colours
    gif += QByteArray("\xFF\x00\x00\x00\x00\xFF\x00\x00\x00\x00\x00\x00", 12);
    gif += QByteArray(",\x00\x00\x00\x00", 5) + word(width) + word(height) + QByteArray("\x00", 1);
    // 2-bit LZW: the codes clear, 0, 1, end in 3 bits each.
    gif += QByteArray("\x02\x02\x44\x0A\x00;", 6);
    return gif;
}

// The engine reads no GIF: Qt's image serves, and one that Qt refuses for its size is told so.
TEST(Clipboard, AnImageOnlyQtReadsGoesThroughQt) {
    TDesktopOffer small;
    small.setData("image/gif", TwoPixelGif(2, 1));
    TPixelGraphic picture;
    LoadFromClipboardFormat(picture, small);
    ASSERT_EQ(picture.GetWidth(), 2);
    ASSERT_EQ(picture.GetHeight(), 1);
    EXPECT_EQ(picture.GetPixelColor(0, 0), MakeRGB(255, 0, 0));
    EXPECT_EQ(picture.GetPixelColor(1, 0), MakeRGB(0, 0, 255));

    TDesktopOffer large;
    large.setData("image/gif", TwoPixelGif(7000, 7000));
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    try {
        LoadFromClipboardFormat(picture, large);
        ADD_FAILURE() << "a picture too large for Qt was pasted";
    } catch (const EPGInvalidSize& error) {
        EXPECT_NE(std::string(error.what()).find("7000 × 7000"), std::string::npos) << error.what();
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(picture.GetWidth(), 2);
}

}  // namespace
}  // namespace varnelo

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "engine/core/Errors.h"
#include "engine/core/Settings.h"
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
    pasted.SetGamma(1.0L);
    int changes = 0;
    pasted.OnChange = [&](void*) { ++changes; };
    PasteFromClipboard(pasted);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pasted.GetGamma(), ScreenGamma);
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

}  // namespace
}  // namespace varnelo

#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "engine/core/Errors.h"
#include "engine/core/ScopeExit.h"
#include "engine/core/Settings.h"
#include "engine/core/Stream.h"
#include "engine/formats/Bmp.h"
#include "platform/Canvas.h"

namespace varnelo {

namespace {

bool HoldsBitmap(const QMimeData& data) { return data.hasFormat(BmpMimeType) || data.hasImage(); }

[[noreturn]] void ThrowUnknownFormat() {
    throw EPGUnknownClipboardFormat({.de = "Unbekanntes Zwischenablageformat", .en = "Unknown clipboard format"});
}

void ReadBmp(TPixelGraphic& picture, const QByteArray& bytes) {
    TSpanStream stream({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    TBMPFileFormatReader().ReadFromStream(stream, picture);
}

void ReadImage(TPixelGraphic& picture, const QImage& image) {
    const TRGB background = picture.GetBackGroundColor();
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(QColor(RedOf(background), GreenOf(background), BlueOf(background)));
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    picture.SetSize(flat.width(), flat.height(), DepthClass::Bits24);
    for (int y = 0; y < flat.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        std::uint8_t* out = picture.ScanLine(y).data();
        for (int x = 0; x < flat.width(); ++x) {
            out[3 * x] = static_cast<std::uint8_t>(qBlue(in[x]));
            out[3 * x + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
            out[3 * x + 2] = static_cast<std::uint8_t>(qRed(in[x]));
        }
    }
}

}  // namespace

std::unique_ptr<QMimeData> SaveToClipboardFormat(const TPixelGraphic& picture) {
    TMemoryStream bmp;
    WriteBMP(picture, bmp);
    auto data = std::make_unique<QMimeData>();
    const QImage image = PictureToQImage(picture);
    if (!image.isNull()) data->setImageData(image);
    const auto& bytes = bmp.Bytes();
    data->setData(BmpMimeType, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    return data;
}

void LoadFromClipboardFormat(TPixelGraphic& picture, const QMimeData& data) {
    // An offer whose transfer brought no bytes is no data at all.
    const QByteArray bmpBytes = data.hasFormat(BmpMimeType) ? data.data(BmpMimeType) : QByteArray();
    const auto offeredImage = [&data] { return data.hasImage() ? qvariant_cast<QImage>(data.imageData()) : QImage(); };
    QImage image;
    if (bmpBytes.isEmpty()) {
        image = offeredImage();
        if (image.isNull()) ThrowUnknownFormat();
    }
    picture.CompletePendingDrawing();
    picture.BeginUpdate();
    const TScopeExit done([&picture] {
        picture.IdentifyPalette();
        picture.EndUpdate();
    });
    if (!bmpBytes.isEmpty()) {
        try {
            ReadBmp(picture, bmpBytes);
        } catch (const std::exception&) {
            // Another program's BMP may be of a kind the engine does not read (a newer
            // header, bit fields); the image offered beside it then serves.
            image = offeredImage();
            if (image.isNull()) throw;
        }
    }
    if (!image.isNull()) ReadImage(picture, image);
    picture.SetGamma(ScreenGamma);
}

bool ClipboardHasBitmap() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && HoldsBitmap(*data);
}

void PasteFromClipboard(TPixelGraphic& picture) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data != nullptr && HoldsBitmap(*data)) LoadFromClipboardFormat(picture, *data);
}

void CopyToClipboard(const TPixelGraphic& picture) { QGuiApplication::clipboard()->setMimeData(SaveToClipboardFormat(picture).release()); }

}  // namespace varnelo

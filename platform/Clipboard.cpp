#include "platform/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <algorithm>
#include <exception>

#include "engine/core/Errors.h"
#include "engine/core/ScopeExit.h"
#include "engine/core/Settings.h"
#include "engine/core/Stream.h"
#include "engine/formats/Bmp.h"
#include "engine/formats/FileFormat.h"
#include "engine/formats/LoadSave.h"
#include "platform/Canvas.h"

namespace varnelo {

namespace {

[[noreturn]] void ThrowUnknownFormat() {
    throw EPGUnknownClipboardFormat({.de = "Unbekanntes Zwischenablageformat", .en = "Unknown clipboard format"});
}

TSpanStream StreamOver(const QByteArray& bytes) {
    return TSpanStream({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
}

// Whether a reader of the engine that recognises its data by content is registered for an
// extension that files of this MIME type carry. The registry is sorted.
bool EngineReads(const QString& mimeType) {
    const QStringList suffixes = QMimeDatabase().mimeTypeForName(mimeType).suffixes();
    return std::any_of(FileFormatReaders.begin(), FileFormatReaders.end(), [&suffixes](const auto& reader) {
        return reader->CanCheckHeader && suffixes.contains(QString::fromStdString(reader->Extension));
    });
}

// The offered types whose files the engine reads, in the order paste tries them: the BMP file
// first, as the engine's own copy keeps the palette in it, then PNG, which keeps every colour,
// then the others as offered.
QStringList EngineFormats(const QMimeData& data) {
    SortFileFormatReaders();
    QStringList formats;
    for (const QString& format : data.formats())
        if (EngineReads(format)) formats.append(format);
    const auto rank = [](const QString& format) {
        const QString name = QMimeDatabase().mimeTypeForName(format).name();
        return name == QLatin1String(BmpMimeType) ? 0 : name == QLatin1String("image/png") ? 1 : 2;
    };
    std::stable_sort(formats.begin(), formats.end(), [&rank](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return formats;
}

bool HoldsBitmap(const QMimeData& data) { return data.hasImage() || !EngineFormats(data).isEmpty(); }

bool EngineRecognises(const QByteArray& bytes) {
    if (bytes.isEmpty()) return false;
    TSpanStream stream = StreamOver(bytes);
    return FindReader(stream, {}) != nullptr;
}

// Reads the file as opening one does, into a new picture with picture's background colour
// and answer to read warnings, which picture then becomes: a file that its reader refuses
// leaves picture as it was. The reading reports its progress through picture's handlers.
void ReadFile(TPixelGraphic& picture, const QByteArray& bytes) {
    TPixelGraphic read;
    read.SetBackGroundColor(picture.GetBackGroundColor());
    read.SetReadWarningAction(picture.GetReadWarningAction());
    read.OnProgressStart = picture.OnProgressStart;
    read.OnProgress = picture.OnProgress;
    read.OnProgressEnd = picture.OnProgressEnd;
    TSpanStream stream = StreamOver(bytes);
    LoadFromStream(read, stream);
    picture.Assign(read);
}

// Qt decodes an image only while it needs no more memory than Qt's allocation limit: an
// offer that Qt refuses for that alone is too large, not of an unknown kind. The test is
// Qt's own, on the size and the pixel format that the header names; a reader that names no
// format before it decodes (GIF) decodes to 32 bits.
void RefuseIfTooLargeForQt(const QMimeData& data) {
    const qint64 limit = qint64{QImageReader::allocationLimit()} << 20;
    if (limit == 0) return;
    for (const QByteArray& type : QImageReader::supportedMimeTypes()) {
        const QString format = QString::fromLatin1(type);
        if (!data.hasFormat(format)) continue;
        QByteArray bytes = data.data(format);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (!size.isValid()) continue;
        const QImage::Format pixelFormat = reader.imageFormat();
        const qint64 depth = pixelFormat == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(pixelFormat).bitsPerPixel();
        const qint64 bytesPerLine = (size.width() * depth + 31) / 32 * 4;
        if (bytesPerLine * size.height() > limit)
            throw EPGInvalidSize(Localized({.de = "Das Bild in der Zwischenablage ist zu groß zum Einfügen: %1 × %2 Pixel",
                                            .en = "The picture on the clipboard is too large to paste: %1 × %2 pixels"},
                                           {std::to_string(size.width()), std::to_string(size.height())}));
    }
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
    // The offers are fetched one at a time, as each may be a transfer from another program;
    // one whose transfer brought no bytes is no data at all.
    const QStringList formats = EngineFormats(data);
    qsizetype next = 0;
    QByteArray file;
    const auto fetchNextFile = [&] {
        while (next < formats.size()) {
            file = data.data(formats[next++]);
            if (EngineRecognises(file)) return true;
        }
        return false;
    };
    const auto offeredImage = [&data] { return data.hasImage() ? qvariant_cast<QImage>(data.imageData()) : QImage(); };
    bool haveFile = fetchNextFile();
    QImage image;
    if (!haveFile) {
        image = offeredImage();
        if (image.isNull()) {
            RefuseIfTooLargeForQt(data);
            ThrowUnknownFormat();
        }
    }
    picture.CompletePendingDrawing();
    picture.BeginUpdate();
    const TScopeExit done([&picture] {
        picture.IdentifyPalette();
        picture.EndUpdate();
    });
    std::exception_ptr failure;
    for (; haveFile; haveFile = fetchNextFile()) {
        try {
            ReadFile(picture, file);
            break;
        } catch (const std::exception&) {
            // Another program's file may be of a kind the engine does not read (a BMP with a
            // newer header or bit fields); the next offer, or else the image Qt offers, serves.
            if (failure == nullptr) failure = std::current_exception();
        }
    }
    if (!haveFile && failure != nullptr) {
        image = offeredImage();
        if (image.isNull()) std::rethrow_exception(failure);
    }
    // A file keeps the gamma its loading gave it; Qt's image knows none.
    if (!image.isNull()) {
        ReadImage(picture, image);
        picture.SetGamma(ScreenGamma);
    }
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

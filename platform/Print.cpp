#include "platform/Print.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "engine/core/Errors.h"
#include "engine/core/ScopeExit.h"
#include "platform/Canvas.h"

namespace varnelo {

TEdgeRect PrintRect(int width, int height, int pageWidth, int pageHeight, int aspectX, int aspectY) {
    if (width <= 0 || height <= 0 || pageWidth <= 0 || pageHeight <= 0 || aspectX <= 0 || aspectY <= 0) return {};
    using Real = long double;
    const Real ratio = static_cast<Real>(width) / height;
    // Narrower than the page (both as seen on paper): it fills the page's height.
    if (ratio < static_cast<Real>(pageWidth) * aspectX / (static_cast<Real>(pageHeight) * aspectY)) {
        const auto printed = static_cast<std::int64_t>(std::nearbyint(pageHeight * ratio * aspectY / aspectX));
        const int left = static_cast<int>((pageWidth - printed) / 2);
        return {left, 0, pageWidth - left, pageHeight};
    }
    const auto printed = static_cast<std::int64_t>(std::nearbyint(pageWidth * (static_cast<Real>(height) / width) * aspectX / aspectY));
    const int top = static_cast<int>((pageHeight - printed) / 2);
    return {0, top, pageWidth, pageHeight - top};
}

namespace {

// Whether something stands under the name, a link to nothing included.
bool Exists(const QString& name) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(QFile::encodeName(name).toStdString(), error));
}

// False when the printer prints into a file that does not end as a whole PDF does.
bool OutputComplete(const QPrinter& printer) {
    if (printer.outputFileName().isEmpty()) return true;
    QFile file(printer.outputFileName());
    constexpr qint64 MarkSize = 7;  // "%%EOF" and its line end, with room for a carriage return
    if (!file.open(QIODevice::ReadOnly) || file.size() < MarkSize || !file.seek(file.size() - MarkSize)) return false;
    return file.read(MarkSize).trimmed().endsWith("%%EOF");
}

}  // namespace

QString PrintDocumentTitle(const TPixelGraphic& picture) {
    return QGuiApplication::applicationDisplayName() + " Graphic " + QString::number(picture.GetWidth()) + "x" +
           QString::number(picture.GetHeight()) + "x" + QString::number(std::int64_t{1} << picture.GetBitsPerPixel());
}

void Print(TPixelGraphic& picture, QPrinter& printer, bool showDialog, bool autoOrientation, QWidget* owner) {
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    if (width == 0 || height == 0) return;
    if (showDialog) {
        QPrintDialog dialog(&printer, owner);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    const TScopeExit restoreOrientation([&printer, orientation = printer.pageLayout().orientation()] {
        printer.setPageOrientation(orientation);
    });
    if (autoOrientation && width != height) printer.setPageOrientation(width > height ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(PrintDocumentTitle(picture));
    // A failed job takes away the file it made itself, empty or cut short; what was there
    // before (a file printed over, a device) stays.
    const QString output = printer.outputFileName();
    const bool outputIsNew = !output.isEmpty() && !Exists(output);
    bool printed = false;
    const TScopeExit removeFailedOutput([&] {
        if (outputIsNew && !printed) QFile::remove(output);
    });

    QPainter painter;
    if (!painter.begin(&printer))
        throw EPixelGraphic({.de = "Der Druckauftrag kann nicht beginnen", .en = "The print job cannot start"});
    // Printer pixels are in the ratio of the resolutions across: a pixel is 1/dpiX wide and 1/dpiY high.
    const TEdgeRect rect = PrintRect(width, height, printer.width(), printer.height(), printer.logicalDpiY(), printer.logicalDpiX());
    Draw(painter, rect, picture);
    // Qt reports a file it could not write (a full disk) neither from end() nor in the
    // printer's state: a PDF that was written whole ends with its end-of-file mark.
    if (!painter.end() || printer.printerState() == QPrinter::Error || !OutputComplete(printer))
        throw EPixelGraphic({.de = "Der Druckauftrag ist fehlgeschlagen", .en = "The print job failed"});
    printed = true;
}

}  // namespace varnelo

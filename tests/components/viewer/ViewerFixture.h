#pragma once
// What the viewer's tests share: a style whose scroll bars are 16 pixels thick, a viewer
// without a border or with its default one, small pictures with known pixels, and reading
// what the viewer shows.

#include <QApplication>
#include <QBackingStore>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "components/viewer/PGImage.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo::testing_viewer {

// Scroll bars of 16 pixels; with a spacing, that many pixels between each bar and the view,
// the frame drawn around the view alone, as some desktops draw them.
class TSixteenPixelBars final : public QProxyStyle {
public:
    explicit TSixteenPixelBars(int spacing = 0) : spacing_(spacing) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent) return 16;
        if (metric == PM_ScrollView_ScrollBarSpacing) return spacing_;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override {
        if (hint == SH_ScrollView_FrameOnlyAroundContents) return spacing_ > 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    int spacing_;
};

inline QStyle* SixteenPixelStyle() {
    static TSixteenPixelBars* style = new TSixteenPixelBars;
    return style;
}

// A viewer without a border, or with the border a new viewer has, as the program's viewers do.
enum class TBorder { None, Default };

// Scroll bars of 16 pixels and, unless asked for, no border.
inline void UseSixteenPixelBars(TPGImage& viewer, TBorder border = TBorder::None) {
    viewer.setStyle(SixteenPixelStyle());
    viewer.horizontalScrollBar()->setStyle(SixteenPixelStyle());
    viewer.verticalScrollBar()->setStyle(SixteenPixelStyle());
    if (border == TBorder::None) viewer.setFrameStyle(QFrame::NoFrame);
}

// A shown viewer of the given outer size, by default without a border.
inline std::unique_ptr<TPGImage> MakeViewer(int width, int height, TBorder border = TBorder::None) {
    auto viewer = std::make_unique<TPGImage>();
    UseSixteenPixelBars(*viewer, border);
    viewer->resize(width, height);
    viewer->show();
    QApplication::processEvents();
    return viewer;
}

// A viewer without a border at geometry inside window, shown with picture, as a window's
// child; the window owns it.
inline TPGImage& ShowInWindow(QWidget& window, const QRect& geometry, std::unique_ptr<TPixelGraphic> picture) {
    auto* viewer = new TPGImage(&window);
    UseSixteenPixelBars(*viewer);
    viewer->setGeometry(geometry);
    window.show();
    viewer->SetPixelGraphic(std::move(picture));
    QApplication::processEvents();
    return *viewer;
}

// Pixel (x, y) of a 24-bit picture: a colour that tells x and y apart.
inline TRGB PatternColor(int x, int y) { return MakeRGB(20 + 37 * x % 230, 30 + 53 * y % 220, (x * 7 + y * 11) % 256); }

inline std::unique_ptr<TPixelGraphic> PatternPicture(int width, int height) {
    auto picture = std::make_unique<TPixelGraphic>();
    picture->SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture->SetPixelColor(x, y, PatternColor(x, y));
    return picture;
}

// Two cursors look alike: the same shape and, for cursors drawn from bitmaps, the same pictures.
inline bool SameCursor(const QCursor& a, const QCursor& b) {
    if (a.shape() != b.shape()) return false;
    if (a.shape() != Qt::BitmapCursor) return true;
    return a.bitmap().toImage() == b.bitmap().toImage() && a.mask().toImage() == b.mask().toImage() &&
           a.pixmap().toImage() == b.pixmap().toImage() && a.hotSpot() == b.hotSpot();
}

inline QRgb ToQRgb(TRGB c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

// The viewer's client area as it is painted, box and selection included.
inline QImage Shown(TPGImage& viewer) {
    QApplication::processEvents();
    return viewer.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The viewer's client area as its window last put it on screen: the window's backing store,
// which holds only what the paints that were asked for drew. Empty where the platform keeps
// the window elsewhere than in an image.
inline QImage OnScreen(TPGImage& viewer) {
    QApplication::processEvents();
    QBackingStore* store = viewer.window()->backingStore();
    if (store == nullptr || store->paintDevice() == nullptr || store->paintDevice()->devType() != QInternal::Image) return {};
    const auto* window = static_cast<const QImage*>(store->paintDevice());
    const qreal ratio = viewer.window()->devicePixelRatioF();
    const QRect client(viewer.viewport()->mapTo(viewer.window(), QPoint(0, 0)) * ratio, viewer.viewport()->size() * ratio);
    return window->copy(client).convertToFormat(QImage::Format_RGB32);
}

}  // namespace varnelo::testing_viewer

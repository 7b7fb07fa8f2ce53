#include "platform/Canvas.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/ScopeExit.h"

namespace varnelo {

namespace {

std::vector<TPGCanvas*>& LiveList() {
    static std::vector<TPGCanvas*> list;
    return list;
}

QRgb ToQRgb(TRGB color) { return qRgb(RedOf(color), GreenOf(color), BlueOf(color)); }

// The colour table the picture is shown with, as Qt colours.
std::vector<QRgb> ShownColorTable(const TPixelGraphic& picture) {
    const std::vector<TRGB> table = picture.ColorTable();
    std::vector<QRgb> shown(table.size());
    std::transform(table.begin(), table.end(), shown.begin(), ToQRgb);
    return shown;
}

// Colour of pixel x in a stored row.
QRgb PixelAt(const std::uint8_t* row, int x, DepthClass depth, const std::vector<QRgb>& table) {
    if (depth == DepthClass::Bits24) {
        const std::uint8_t* p = row + 3 * x;
        return qRgb(p[2], p[1], p[0]);
    }
    return table[StoredIndex(row, x, depth)];
}

// One axis of a stretch in the painter's coordinates: positions from First on, Extent
// of them, towards higher positions when Extent > 0 and lower ones when it is negative.
struct TAxis {
    std::int64_t first;
    std::int64_t extent;
    std::int64_t sourceSize;

    // The covered positions [Low, High); a mirrored axis covers Last + 1 .. First.
    std::int64_t Low() const { return extent > 0 ? first : first + extent + 1; }
    std::int64_t High() const { return extent > 0 ? first + extent : first + 1; }
};

// The same axis in device pixels, whose edges need not fall on a pixel's border (the
// device may have more pixels than the painter has positions, and a widget may lie at
// a fractional device offset). Edges are kept in 1/256 device pixel. A device pixel
// shows the source pixel under its centre.
struct TDeviceAxis {
    static constexpr std::int64_t Unit = 256;
    std::int64_t low;   // the covered span, in units
    std::int64_t high;
    bool mirrored;      // source 0 lies at high
    std::int64_t sourceSize;

    // scale and offset map the painter's positions to device pixels.
    TDeviceAxis(const TAxis& axis, double scale, double offset)
        : low(std::llround((static_cast<double>(axis.Low()) * scale + offset) * Unit)),
          high(std::llround((static_cast<double>(axis.High()) * scale + offset) * Unit)),
          mirrored(axis.extent < 0),
          sourceSize(axis.sourceSize) {}

    // The device pixels whose centre lies in the span, [FirstPixel, EndPixel). A centre
    // on an edge belongs to the side where the source starts: [low, high) runs from low,
    // a mirrored span (low, high] from high.
    std::int64_t FirstPixel() const { return mirrored ? FloorDiv(low - Unit / 2, Unit) + 1 : CeilDiv(low - Unit / 2, Unit); }
    std::int64_t EndPixel() const { return mirrored ? FloorDiv(high - Unit / 2, Unit) + 1 : CeilDiv(high - Unit / 2, Unit); }
    int Source(std::int64_t pixel) const {
        const std::int64_t centre = pixel * Unit + Unit / 2;
        const auto distance = static_cast<unsigned __int128>(mirrored ? high - centre : centre - low);
        return static_cast<int>(distance * static_cast<unsigned __int128>(sourceSize) / static_cast<std::uint64_t>(high - low));
    }

private:
    static std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    static std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }
};

// Whether the painter reaches a raster device, or the recording of a picture's canvas,
// through a transform that keeps the axes and their direction: then the picture is
// stretched here, exactly and only where it shows.
bool DrawsToThePixel(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr) return false;
    const bool sizedRecording = engine->type() == QPaintEngine::Picture && painter.device()->width() > 0 && painter.device()->height() > 0;
    if (engine->type() != QPaintEngine::Raster && !sizedRecording) return false;
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
}

// The device pixels the painter may change: the device (a window's whole backing
// store, where the painter's own device may be a child widget of it), the system clip
// (the widget and its region to repaint) and the painter's clip.
QRect VisibleDevicePixels(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine->paintDevice();
    const QTransform transform = painter.deviceTransform();
    const bool rasterDevice = device != nullptr && (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap ||
                                                    device->devType() == QInternal::Picture);
    QRect visible = rasterDevice ? QRect(0, 0, device->width(), device->height())
                                 : transform.mapRect(QRectF(0, 0, painter.device()->width(), painter.device()->height())).toAlignedRect();
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) visible &= system.boundingRect();
    if (painter.hasClipping()) visible &= transform.mapRect(painter.clipBoundingRect()).toAlignedRect();
    return visible;
}

void DrawToThePixel(QPainter& painter, const TAxis& ax, const TAxis& ay, const TPixelGraphic& picture,
                    QPainter::CompositionMode rop) {
    const QTransform transform = painter.deviceTransform();
    const TDeviceAxis dx(ax, transform.m11(), transform.dx());
    const TDeviceAxis dy(ay, transform.m22(), transform.dy());
    const QRect visible = VisibleDevicePixels(painter);
    const std::int64_t left = std::max<std::int64_t>(dx.FirstPixel(), visible.left());
    const std::int64_t right = std::min<std::int64_t>(dx.EndPixel(), std::int64_t{visible.left()} + visible.width());
    const std::int64_t top = std::max<std::int64_t>(dy.FirstPixel(), visible.top());
    const std::int64_t bottom = std::min<std::int64_t>(dy.EndPixel(), std::int64_t{visible.top()} + visible.height());
    if (left >= right || top >= bottom) return;

    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);
    std::vector<int> columns(width);
    for (int i = 0; i < width; ++i) columns[i] = dx.Source(left + i);
    const std::vector<QRgb> table = ShownColorTable(picture);
    const DepthClass depth = picture.GetDepthClass();

    QImage part(width, height, QImage::Format_RGB32);
    int previousSource = -1;
    for (int j = 0; j < height; ++j) {
        auto* out = reinterpret_cast<QRgb*>(part.scanLine(j));
        const int source = dy.Source(top + j);
        if (source == previousSource) {
            std::memcpy(out, part.constScanLine(j - 1), sizeof(QRgb) * static_cast<std::size_t>(width));
            continue;
        }
        previousSource = source;
        const std::uint8_t* row = picture.ScanLine(source).data();
        switch (depth) {
            case DepthClass::Bits24:
                for (int i = 0; i < width; ++i) {
                    const std::uint8_t* p = row + 3 * columns[i];
                    out[i] = qRgb(p[2], p[1], p[0]);
                }
                break;
            case DepthClass::Bits8:
                for (int i = 0; i < width; ++i) out[i] = table[row[columns[i]]];
                break;
            default:
                for (int i = 0; i < width; ++i) out[i] = table[StoredIndex(row, columns[i], depth)];
        }
    }
    // The part is laid onto the device pixels as they are: the painter's transform is
    // taken back to the identity for it.
    painter.save();
    painter.setCompositionMode(rop);
    painter.setViewTransformEnabled(false);
    painter.resetTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted());
    painter.drawImage(QPoint(static_cast<int>(left), static_cast<int>(top)), part);
    painter.restore();
}

void DrawScaledByDevice(QPainter& painter, const TAxis& ax, const TAxis& ay, const TPixelGraphic& picture,
                        QPainter::CompositionMode rop) {
    const QImage image = PictureToQImage(picture);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    const QPaintEngine* engine = painter.paintEngine();
    const bool rasterOp = rop >= QPainter::RasterOp_SourceOrDestination;
    if (engine && engine->hasFeature(rasterOp ? QPaintEngine::RasterOpModes : QPaintEngine::PorterDuff))
        painter.setCompositionMode(rop);
    // A mirrored axis covers Low .. First, drawn from First + 1 backwards.
    painter.translate(static_cast<qreal>(ax.extent > 0 ? ax.first : ax.first + 1),
                      static_cast<qreal>(ay.extent > 0 ? ay.first : ay.first + 1));
    painter.scale(ax.extent > 0 ? 1 : -1, ay.extent > 0 ? 1 : -1);
    painter.drawImage(QRectF(0, 0, static_cast<qreal>(std::abs(ax.extent)), static_cast<qreal>(std::abs(ay.extent))), image);
    painter.restore();
}


// A paint engine that draws nothing and only collects where drawing would reach, in
// device pixels. It offers no features, so QPainter hands it device coordinates and
// lays strokes, text and transformed shapes out as images or filled paths first.
class TReachEngine final : public QPaintEngine {
public:
    TReachEngine() : QPaintEngine(PaintEngineFeatures()) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyPen) pen_ = state.pen();
    }
    void drawPath(const QPainterPath& path) override { AddStroked(path.controlPointRect()); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        for (int i = 0; i < count; ++i) AddStroked(QRectF(points[i], points[i]));
    }
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { Add(rect); }
    void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { Add(rect); }
    void drawTiledPixmap(const QRectF& rect, const QPixmap&, const QPointF&) override { Add(rect); }

    // Empty when nothing was drawn.
    QRect Reach() const { return reached_ ? QRectF(QPointF(left_, top_), QPointF(right_, bottom_)).toAlignedRect() : QRect(); }

private:
    // Kept as edges: a shape of no extent (a point, a straight line) still reaches.
    void Add(const QRectF& shape) {
        const QRectF r = shape.normalized();
        left_ = reached_ ? std::min(left_, r.left()) : r.left();
        top_ = reached_ ? std::min(top_, r.top()) : r.top();
        right_ = reached_ ? std::max(right_, r.right()) : r.right();
        bottom_ = reached_ ? std::max(bottom_, r.bottom()) : r.bottom();
        reached_ = true;
    }
    // A stroke reaches at most its width beyond the shape (square caps, miter joins at
    // the default limit); one pixel more covers smoothing.
    void AddStroked(const QRectF& shape) {
        const qreal margin = (pen_.style() == Qt::NoPen ? 0 : std::max<qreal>(1, pen_.widthF()) * std::max<qreal>(1, pen_.miterLimit())) + 1;
        Add(shape.normalized().adjusted(-margin, -margin, margin, margin));
    }

    QPen pen_;
    bool reached_ = false;
    qreal left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

class TReachDevice final : public QPaintDevice {
public:
    TReachDevice(int width, int height) : width_(width), height_(height) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    QRect Reach() const { return engine_.Reach(); }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return width_;
            case PdmHeight: return height_;
            case PdmWidthMM: return width_ * 254 / 960;
            case PdmHeightMM: return height_ * 254 / 960;
            case PdmNumColors: return 0;
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    int width_;
    int height_;
    mutable TReachEngine engine_;
};

// The pixels of a width × height picture that a recorded drawing may change.
QRect DrawnArea(QPicture& recording, int width, int height) {
    TReachDevice device(width, height);
    {
        QPainter painter(&device);
        recording.play(&painter);
    }
    const QRect reach = device.Reach();
    return reach.isEmpty() ? QRect() : reach.adjusted(-1, -1, 1, 1) & QRect(0, 0, width, height);
}

// A recording for the picture's canvas; its size tells drawing what the picture holds.
QPicture EmptyRecording(const TPixelGraphic& picture) {
    QPicture recording;
    recording.setBoundingRect(QRect(0, 0, picture.GetWidth(), picture.GetHeight()));
    return recording;
}

// What a painter carries from one recording to the next when a read in the middle of a
// drawing operation ends the first. States saved before the read are not carried.
struct TPainterState {
    explicit TPainterState(const QPainter& painter)
        : pen(painter.pen()),
          brush(painter.brush()),
          brushOrigin(painter.brushOrigin()),
          background(painter.background()),
          backgroundMode(painter.backgroundMode()),
          font(painter.font()),
          compositionMode(painter.compositionMode()),
          opacity(painter.opacity()),
          hints(painter.renderHints()),
          layoutDirection(painter.layoutDirection()),
          world(painter.worldTransform()),
          worldEnabled(painter.worldMatrixEnabled()),
          window(painter.window()),
          viewport(painter.viewport()),
          viewEnabled(painter.viewTransformEnabled()),
          clipping(painter.hasClipping()),
          clip(painter.hasClipping() ? painter.clipPath() : QPainterPath()) {}

    void RestoreTo(QPainter& painter) const {
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.setBrushOrigin(brushOrigin);
        painter.setBackground(background);
        painter.setBackgroundMode(backgroundMode);
        painter.setFont(font);
        painter.setCompositionMode(compositionMode);
        painter.setOpacity(opacity);
        painter.setRenderHints(hints);
        painter.setLayoutDirection(layoutDirection);
        painter.setWindow(window);
        painter.setViewport(viewport);
        painter.setViewTransformEnabled(viewEnabled);
        painter.setWorldTransform(world);
        painter.setWorldMatrixEnabled(worldEnabled);
        if (clipping) painter.setClipPath(clip);
    }

    QPen pen;
    QBrush brush;
    QPointF brushOrigin;
    QBrush background;
    Qt::BGMode backgroundMode;
    QFont font;
    QPainter::CompositionMode compositionMode;
    qreal opacity;
    QPainter::RenderHints hints;
    Qt::LayoutDirection layoutDirection;
    QTransform world;
    bool worldEnabled;
    QRect window;
    QRect viewport;
    bool viewEnabled;
    bool clipping;
    QPainterPath clip;
};

}  // namespace

QImage PictureToQImage(const TPixelGraphic& picture) {
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    if (picture.GetEmpty() || width == 0 || height == 0) return {};
    const DepthClass depth = picture.GetDepthClass();
    if (depth == DepthClass::Bits24) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = picture.ScanLine(y).data();
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        }
        return image;
    }
    QImage image(width, height, QImage::Format_Indexed8);
    const std::vector<QRgb> table = ShownColorTable(picture);
    image.setColorTable(QList<QRgb>(table.begin(), table.end()));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = picture.ScanLine(y).data();
        std::uint8_t* out = image.scanLine(y);
        for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(StoredIndex(row, x, depth));
    }
    return image;
}

void DrawDC(QPainter& painter, const TEdgeRect& rect, const TPixelGraphic& picture, QPainter::CompositionMode rop) {
    if (picture.GetWidth() == 0 || picture.GetHeight() == 0 || picture.GetEmpty()) return;
    const TAxis ax{rect.Left, std::int64_t{rect.Right} - rect.Left, picture.GetWidth()};
    const TAxis ay{rect.Top, std::int64_t{rect.Bottom} - rect.Top, picture.GetHeight()};
    if (ax.extent == 0 || ay.extent == 0 || !painter.isActive()) return;
    picture.CompletePendingDrawing();
    if (DrawsToThePixel(painter))
        DrawToThePixel(painter, ax, ay, picture, rop);
    else
        DrawScaledByDevice(painter, ax, ay, picture, rop);
}

void Draw(QPainter& painter, const TEdgeRect& rect, const TPixelGraphic& picture) {
    DrawDC(painter, rect, picture, painter.compositionMode());
}

TPGCanvas::~TPGCanvas() { FreeHandle(); }

void TPGCanvas::CreateHandle() {
    const TPixelGraphic& picture = *graphic_;
    colorTable_.clear();
    nearest_.clear();
    if (picture.GetDepthClass() != DepthClass::Bits24) {
        const auto palette = picture.Palette();
        for (int i = 0; i < picture.GetColorCount(); ++i) {
            const TRGB color = palette.empty() ? 0 : i < static_cast<int>(palette.size()) ? palette[i] : palette[0];
            colorTable_.push_back(ToQRgb(color));
        }
        for (int i = static_cast<int>(colorTable_.size()) - 1; i >= 0; --i) nearest_.insert(colorTable_[i] & 0xFFFFFF, i);
    }
    handle_ = true;
    LiveList().push_back(this);
}

void TPGCanvas::FreeHandle() {
    if (!handle_) return;
    handle_ = false;
    colorTable_.clear();
    nearest_.clear();
    auto& list = LiveList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

int TPGCanvas::NearestIndex(QRgb color) {
    color &= 0xFFFFFF;
    if (auto found = nearest_.constFind(color); found != nearest_.constEnd()) return found.value();
    int best = 0;
    std::int64_t bestDistance = INT64_MAX;
    for (int i = 0; i < static_cast<int>(colorTable_.size()); ++i) {
        const std::int64_t dr = qRed(color) - qRed(colorTable_[i]);
        const std::int64_t dg = qGreen(color) - qGreen(colorTable_[i]);
        const std::int64_t db = qBlue(color) - qBlue(colorTable_[i]);
        const std::int64_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    nearest_.insert(color, best);
    return best;
}

void TPGCanvas::Apply(QPicture& recording) {
    TPixelGraphic& picture = *graphic_;
    const QRect area = DrawnArea(recording, picture.GetWidth(), picture.GetHeight());
    if (area.isEmpty()) return;
    if (!handle_) CreateHandle();
    const DepthClass depth = picture.GetDepthClass();

    QImage part(area.size(), QImage::Format_RGB32);
    for (int j = 0; j < area.height(); ++j) {
        const std::uint8_t* row = picture.ScanLine(area.top() + j).data();
        auto* out = reinterpret_cast<QRgb*>(part.scanLine(j));
        for (int i = 0; i < area.width(); ++i) out[i] = PixelAt(row, area.left() + i, depth, colorTable_);
    }
    const QImage before = part.copy();
    {
        QPainter painter(&part);
        painter.translate(-area.topLeft());
        recording.play(&painter);
    }
    for (int j = 0; j < area.height(); ++j) {
        const auto* now = reinterpret_cast<const QRgb*>(part.constScanLine(j));
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(j));
        if (std::memcmp(now, was, sizeof(QRgb) * static_cast<std::size_t>(area.width())) == 0) continue;
        std::uint8_t* row = picture.ScanLine(area.top() + j).data();
        for (int i = 0; i < area.width(); ++i) {
            if (((now[i] ^ was[i]) & 0xFFFFFF) == 0) continue;
            const int x = area.left() + i;
            if (depth == DepthClass::Bits24) {
                row[3 * x] = static_cast<std::uint8_t>(qBlue(now[i]));
                row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(now[i]));
                row[3 * x + 2] = static_cast<std::uint8_t>(qRed(now[i]));
                continue;
            }
            StoreIndex(row, x, depth, static_cast<std::uint8_t>(NearestIndex(now[i])));
        }
    }
}

void TPGCanvas::Paint(const std::function<void(QPainter&)>& paint) {
    if (graphic_->GetEmpty() || graphic_->GetWidth() == 0 || graphic_->GetHeight() == 0) return;
    graphic_->CompletePendingDrawing();
    QPicture recording = EmptyRecording(*graphic_);
    {
        QPainter painter(&recording);
        recording_ = &recording;
        painter_ = &painter;
        graphic_->GetCanvas();  // what is drawn now is pending until it is laid onto the pixels
        const TScopeExit done([this] {
            painter_ = nullptr;
            recording_ = nullptr;
        });
        paint(painter);
        painter.end();
        painter_ = nullptr;
        Apply(recording);
    }
    graphic_->DoChange();
}

void TPGCanvas::Flush() {
    if (painter_ == nullptr) return;
    // A read in the middle of a drawing operation: what is recorded so far goes onto the
    // pixels, and the painter records on with the state it had.
    const TPainterState state(*painter_);
    painter_->end();
    Apply(*recording_);
    *recording_ = EmptyRecording(*graphic_);
    painter_->begin(recording_);
    state.RestoreTo(*painter_);
    graphic_->GetCanvas();
}

TPGCanvas* GetPGCanvas(TPixelGraphic& picture) { return dynamic_cast<TPGCanvas*>(picture.GetCanvas()); }

const std::vector<TPGCanvas*>& LivePGCanvases() { return LiveList(); }

void ReleaseAllPGCanvasHandles() {
    auto& list = LiveList();
    while (!list.empty()) list.front()->FreeHandle();
}

std::unique_ptr<TCanvasBase> MakePGCanvas(TPixelGraphic& picture) { return std::make_unique<TPGCanvas>(picture); }

}  // namespace varnelo

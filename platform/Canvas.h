#pragma once
// Pictures meet QPainter here: a picture stretched onto any paint device (a window, a
// printer, another picture's canvas), and drawing into a picture's own pixels.

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// The picture as a QImage: Indexed8 with the picture's colour table at palette
// depths, RGB32 at 24 bits; a null image for an empty picture.
QImage PictureToQImage(const TPixelGraphic& picture);

// The rectangle a picture is drawn into is given by its edges in the painter's
// coordinates; Right and Bottom lie just outside the area. Source column 0 goes to
// column Left and the columns follow towards Right, so an edge pair in reverse order
// (Right < Left) mirrors the picture: it then covers columns Right + 1 to Left. The
// same holds for rows.
// Stretches the whole picture into rect, combined with what is there by rop (Source
// or SourceOver copy; the RasterOp_ modes combine bitwise). Each pixel takes the
// source pixel under its centre: rows and columns are repeated or dropped, never
// blended. Palette pictures are drawn through their colour table. An empty picture
// draws nothing. On raster devices without scaling (images, windows) this rule holds
// to the pixel; other devices (printers, PDF) receive the picture and scale it
// themselves, and only copy.
void DrawDC(QPainter& painter, const TEdgeRect& rect, const TPixelGraphic& picture, QPainter::CompositionMode rop);
// DrawDC with the painter's own composition mode.
void Draw(QPainter& painter, const TEdgeRect& rect, const TPixelGraphic& picture);

// A picture's canvas. A drawing operation is recorded first and then laid onto the
// picture's pixels, reading and writing only the area it reaches, so that a point on a
// large picture costs a point. Its handle (the colour table the pixels are read with
// and the nearest colours found in it) is made on the first drawing and kept until the
// picture's pixels or colour table are replaced; while it exists the canvas is in
// LivePGCanvases. The user-interface thread alone uses canvases.
class TPGCanvas final : public TCanvasBase {
public:
    explicit TPGCanvas(TPixelGraphic& graphic) : graphic_(&graphic) {}
    ~TPGCanvas() override;
    TPGCanvas(const TPGCanvas&) = delete;
    TPGCanvas& operator=(const TPGCanvas&) = delete;

    // One drawing operation: paint draws with a QPainter on the picture, whose device
    // has the picture's size; whatever it changes is written into the picture's memory
    // (at palette depths as the nearest colour of the colour table, the first of
    // equals), then the picture's OnChange fires. Reading the picture's pixels inside
    // paint sees what is drawn so far; the painter keeps its state, but states saved
    // before such a read can no longer be restored.
    void Paint(const std::function<void(QPainter&)>& paint);

    bool HandleAllocated() const { return handle_; }
    // Gives up the handle; nothing when there is none.
    void FreeHandle();

    void ReleaseHandle() override { FreeHandle(); }
    // Writes what an operation in progress has drawn so far into the picture.
    void Flush() override;

private:
    void CreateHandle();
    // Lays a recorded drawing onto the picture's pixels.
    void Apply(QPicture& recording);
    int NearestIndex(QRgb color);

    TPixelGraphic* graphic_;
    bool handle_ = false;
    std::vector<QRgb> colorTable_;  // empty at 24 bits
    QHash<QRgb, int> nearest_;      // colour → index, found so far
    QPainter* painter_ = nullptr;   // while Paint runs
    QPicture* recording_ = nullptr;
};

// The picture's canvas (made on first use); nullptr before InitializePlatform.
TPGCanvas* GetPGCanvas(TPixelGraphic& picture);

// The canvases that hold a drawing surface, in the order they made it.
const std::vector<TPGCanvas*>& LivePGCanvases();
// Frees every live canvas's handle.
void ReleaseAllPGCanvasHandles();

// The factory that InitializePlatform installs in the engine.
std::unique_ptr<TCanvasBase> MakePGCanvas(TPixelGraphic& picture);

}  // namespace varnelo

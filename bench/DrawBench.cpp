// Drawing a 6000x4000 photograph fitted into a 1920x1080 window area, at one and at two
// device pixels per position, against Qt drawing the same picture held as a QImage; and
// drawing on the photograph's canvas against drawing on the QImage.

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <string>

#include "bench/Harness.h"
#include "bench/Photograph.h"
#include "platform/Canvas.h"

namespace {

using namespace varnelo;

constexpr int Width = 6000, Height = 4000;
// The photograph scaled to the window's height: 1080 / 4000 = 0.27, and 6000 * 0.27 = 1620 of the
// 1920 positions across.
constexpr TEdgeRect Fitted{0, 0, 1620, 1080};

struct Inputs {
    TPixelGraphic photo;
    QImage qphoto;
};

// Made on first call, so registration during static initialization can use it; the closures share
// this one pair of pictures.
std::shared_ptr<Inputs> SharedInputs() {
    static auto inputs = std::make_shared<Inputs>();
    return inputs;
}

void Prepare(Inputs& p) {
    // qphoto is filled last, so once it is non-null both pictures are there and later cases reuse
    // them.
    if (!p.qphoto.isNull()) return;
    bench::PhotographInto(p.photo, Width, Height);
    p.qphoto = bench::PhotographAsQImage(Width, Height);
}

void AddDrawCase(double ratio) {
    auto inputs = SharedInputs();
    auto window = std::make_shared<QImage>();
    auto prepare = [=] {
        Prepare(*inputs);
        *window = QImage(static_cast<int>(1920 * ratio), static_cast<int>(1080 * ratio), QImage::Format_RGB32);
        // At ratio 2 the image has 3840x2160 pixels but the painter still counts 1920x1080
        // positions, so Fitted stays the same and covers 3240x2160 pixels.
        window->setDevicePixelRatio(ratio);
    };
    bench::Register({"draw 6000x4000 -> 1620x1080 at ratio " + std::to_string(static_cast<int>(ratio)), "Qt drawImage from a QImage",
                     prepare,
                     [=] {
                         QPainter painter(window.get());
                         Draw(painter, Fitted, inputs->photo);
                     },
                     [=] {
                         QPainter painter(window.get());
                         painter.drawImage(QRect(Fitted.Left, Fitted.Top, Fitted.Right - Fitted.Left, Fitted.Bottom - Fitted.Top), inputs->qphoto);
                     }});
}

// Both sides run the same paint function, so they differ only in what it draws on.
void AddCanvasCase(const std::string& what, const std::function<void(QPainter&)>& paint) {
    auto inputs = SharedInputs();
    auto image = std::make_shared<QImage>();
    bench::Register({what + " on a 6000x4000 canvas", "Qt on a QImage",
                     [=] {
                         Prepare(*inputs);
                         SetCanvasFactory(MakePGCanvas);
                         *image = inputs->qphoto.copy();
                     },
                     [=] { GetPGCanvas(inputs->photo)->Paint(paint); },
                     [=] {
                         QPainter painter(image.get());
                         paint(painter);
                     }});
}

// Initializing this constant registers the cases before main; the pictures wait for the prepare
// step.
const bool registered = [] {
    AddDrawCase(1);
    AddDrawCase(2);
    AddCanvasCase("one point", [](QPainter& p) { p.drawPoint(3001, 2002); });
    AddCanvasCase("a 200 px line", [](QPainter& p) {
        p.setPen(QPen(Qt::red, 3));
        p.drawLine(1000, 1000, 1200, 1100);
    });
    return true;
}();

}  // namespace

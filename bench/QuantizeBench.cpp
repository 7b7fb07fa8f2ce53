// Reducing a photograph to 256 colours with dithering: our optimized palette of 252 colours
// with the system colours, then the dithered mapping, against Qt's conversion to an indexed
// picture with diffuse dithering.

#include <QImage>
#include <cstring>
#include <memory>

#include "bench/Harness.h"
#include "bench/Photograph.h"
#include "engine/processing/Quantize.h"
#include "engine/processing/Resample.h"

namespace {

using namespace varnelo;

constexpr int Width = 3000, Height = 2000;

struct Pictures {
    TPixelGraphic photo;
    TPixelGraphic reduced;
    QImage qphoto;  // RGB32, the format Qt converts from without a first conversion
    QImage qreduced;
};

const bool registered = [] {
    auto p = std::make_shared<Pictures>();
    auto prepare = [p] {
        const cv::Mat& mat = bench::Photograph(Width, Height);
        p->photo.SetSize(Width, Height, DepthClass::Bits24);
        for (int y = 0; y < Height; ++y) std::memcpy(p->photo.ScanLine(y).data(), mat.ptr(y), 3 * std::size_t{Width});
        p->reduced.SetSize(Width, Height, DepthClass::Bits8);
        p->reduced.SetDither(true);
        const QImage bgr(mat.data, Width, Height, int(mat.step), QImage::Format_BGR888);
        p->qphoto = bgr.convertToFormat(QImage::Format_RGB32);
    };
    bench::Register({"optimized 252+16 dithered 3000x2000", "Qt Indexed8 DiffuseDither", prepare,
                     [p] {
                         CreateOptimizedPalette(p->reduced, p->photo, 252, true);
                         StretchFrom(p->reduced, p->photo);
                     },
                     [p] { p->qreduced = p->qphoto.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither); }});
    return true;
}();

}  // namespace

// Mapping a 3000x2000 photograph onto a palette alone, per palette kind, dithered and
// nearest colour, against Qt's diffuse-dithered conversion to an indexed picture.

#include <QImage>
#include <cstring>
#include <memory>
#include <string>

#include "bench/Harness.h"
#include "bench/Photograph.h"
#include "engine/processing/Quantize.h"
#include "engine/processing/Resample.h"

namespace {

using namespace varnelo;

constexpr int Width = 3000, Height = 2000;

// One set serves all ten cases. Prepare fills the three pictures that are read, and qreduced only
// receives the peer's result.
struct Inputs {
    TPixelGraphic photo;
    TPixelGraphic optimized;  // holds the optimized palette of the photograph
    QImage qphoto;
    QImage qreduced;
};

// Created on the first call. The closures of each case hold a shared_ptr to the same set, so the
// photograph is converted once and not ten times.
std::shared_ptr<Inputs> SharedInputs() {
    static auto inputs = std::make_shared<Inputs>();
    return inputs;
}

// Harness calls this before each case in both tables, but the work happens once. A filled qphoto
// stands for the whole set being ready, so it has to stay the last member assigned here.
void Prepare(Inputs& p) {
    if (!p.qphoto.isNull()) return;
    const cv::Mat& mat = bench::Photograph(Width, Height);
    p.photo.SetSize(Width, Height, DepthClass::Bits24);
    for (int y = 0; y < Height; ++y) std::memcpy(p.photo.ScanLine(y).data(), mat.ptr(y), 3 * std::size_t{Width});
    p.optimized.SetSize(Width, Height, DepthClass::Bits8);
    // Computed here, outside the timed closures, so that the "optimized" cases measure the mapping
    // and not the search for a palette.
    CreateOptimizedPalette(p.optimized, p.photo, 252, true);
    // This image only wraps the pixels of mat. The conversion below writes a new buffer, so qphoto
    // does not depend on them afterwards.
    const QImage bgr(mat.data, Width, Height, int(mat.step), QImage::Format_BGR888);
    p.qphoto = bgr.convertToFormat(QImage::Format_RGB32);
}

struct Kind {
    const char* name;
    TPaletteIdent ident;  // pUnknown: the optimized palette
    bool fastUnknown;
};

const bool registered = [] {
    const Kind kinds[] = {{"optimized", TPaletteIdent::pUnknown, true},
                          {"special252", TPaletteIdent::pSpecial252, true},
                          {"sys16", TPaletteIdent::pSys16, true},
                          {"gray256", TPaletteIdent::pGray256, true},
                          {"special216", TPaletteIdent::pSpecial216, true}};
    for (bool dither : {true, false})
        for (const Kind& kind : kinds) {
            auto inputs = SharedInputs();
            // A target per case keeps one case's palette and dither setting out of the next.
            auto target = std::make_shared<TPixelGraphic>();
            // Gives for example "map nearest sys16 3000x2000", so the argument "nearest" picks
            // five of the ten cases. The peer dithers in those as well.
            const std::string name = std::string("map ") + (dither ? "dithered " : "nearest ") + kind.name + " 3000x2000";
            // Runs during static initialization, so it only stores closures; the photograph is
            // loaded in the prepare step. kind is captured by value because the kinds array is
            // gone once registration returns.
            bench::Register({name, "Qt Indexed8 DiffuseDither",
                             [inputs, target, kind, dither] {
                                 Prepare(*inputs);
                                 target->SetSize(Width, Height, DepthClass::Bits8);
                                 // pUnknown names no fixed palette, so the entries found by
                                 // Prepare are copied over one by one.
                                 if (kind.ident == TPaletteIdent::pUnknown) {
                                     target->SetPaletteCount(inputs->optimized.GetPaletteCount());
                                     for (int i = 0; i < inputs->optimized.GetPaletteCount(); ++i)
                                         target->SetPaletteEntry(i, inputs->optimized.GetPaletteEntry(i));
                                 } else {
                                     target->SetPaletteIdent(kind.ident);
                                 }
                                 target->SetFastUnknownPalette(kind.fastUnknown);
                                 target->SetDither(dither);
                             },
                             [inputs, target] { StretchFrom(*target, inputs->photo); },
                             [inputs] { inputs->qreduced = inputs->qphoto.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither); }});
        }
    return true;
}();

}  // namespace

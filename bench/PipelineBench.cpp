// The stages the main window runs on a photograph: stretch 6000x4000 to 1920x1280, sharpen,
// frame, then an optimized palette of 252 colours with dithered mapping. The peer is the same
// on one engine thread, so that the all-cores table shows what the other cores bring.

#include <cstring>
#include <memory>

#include "bench/Harness.h"
#include "bench/Photograph.h"
#include "engine/core/WorkerPool.h"
#include "engine/processing/Filter.h"
#include "engine/processing/Frame.h"
#include "engine/processing/Quantize.h"
#include "engine/processing/Resample.h"

namespace {

using namespace varnelo;

constexpr int Width = 6000, Height = 4000;

struct Stages {
    TPixelGraphic photo, stretched, sharpened, framed, reduced;
    TConvFilter filter;
    void Run() {
        StretchFrom(stretched, photo);
        ApplyFilter(sharpened, filter, stretched);
        BorderFrom(framed, false, 20, 0xFFFFFF, sharpened);
        reduced.SetSize(framed.GetWidth(), framed.GetHeight(), DepthClass::Bits8);
        CreateOptimizedPalette(reduced, framed, 252, true);
        StretchFrom(reduced, framed);
    }
};

const bool registered = [] {
    auto s = std::make_shared<Stages>();
    bench::Register({"pipeline 6000x4000 -> 1920x1280 framed 252", "ours on one thread",
                     [s] {
                         const cv::Mat& mat = bench::Photograph(Width, Height);
                         s->photo.SetSize(Width, Height, DepthClass::Bits24);
                         for (int y = 0; y < Height; ++y) std::memcpy(s->photo.ScanLine(y).data(), mat.ptr(y), 3 * std::size_t{Width});
                         s->stretched.SetSize(1920, 1280, DepthClass::Bits24);
                         s->stretched.SetStretchMode(TStretchMode::smPrecise);
                         s->filter.SetSharpenKernel(TBlurKind::bkTriangle, false, 0.75L, 50);
                         s->reduced.SetDither(true);
                     },
                     [s] { s->Run(); },
                     [s] {
                         SetEngineThreads(1);
                         s->Run();
                         SetEngineThreads(bench::PeerThreads() == 1 ? 1 : 0);
                     }});
    return true;
}();

}  // namespace

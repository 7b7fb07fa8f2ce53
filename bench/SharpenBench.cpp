// The pipeline's sharpening (triangle kernel, separable, Sigma 0.75, 50 %) on a photograph
// against OpenCV's filter2D with the same 3 × 3 weights divided by their sum.

#include <cstring>
#include <opencv2/imgproc.hpp>

#include "bench/Harness.h"
#include "bench/Photograph.h"
#include "engine/processing/Filter.h"

namespace {

using namespace varnelo;

constexpr int Width = 3000, Height = 2000;

struct Sharpen {
    TPixelGraphic source, target;
    TConvFilter filter;
    cv::Mat peerKernel, peerTarget;
};

// A function-local static that the three closures below share, since they capture nothing. It is
// constructed on first use, in the prepare step.
Sharpen& State() {
    static Sharpen state;
    return state;
}

// Registration happens during static initialization. It does not depend on the order in which
// source files are initialized, because the list of cases is itself created on first use.
const bench::Registrar registrar({
    .name = "sharpen 3000x2000 triangle 0.75 50%",
    .peer = "OpenCV filter2D 3x3",
    .prepare =
        [] {
            Sharpen& s = State();
            const cv::Mat& photo = bench::Photograph(Width, Height);
            s.source.SetSize(Width, Height, DepthClass::Bits24);
            for (int y = 0; y < Height; ++y) std::memcpy(s.source.ScanLine(y).data(), photo.ptr(y), 3 * Width);
            s.filter.SetSharpenKernel(TBlurKind::bkTriangle, false, 0.75L, 50);
            // filter2D applies its weights as given, so they are divided by their sum to add up to
            // 1 and keep the overall brightness.
            long double total = 0;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x) total += s.filter.GetKernel(x, y);
            // GetKernel takes the column first, while at<float> takes the row first, hence the
            // swapped indices below.
            s.peerKernel.create(3, 3, CV_32F);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x) s.peerKernel.at<float>(y, x) = static_cast<float>(s.filter.GetKernel(x, y) / total);
            cv::setNumThreads(bench::PeerThreads());
        },
    .ours = [] { ApplyFilter(State().target, State().filter, State().source); },
    .theirs =
        [] {
            // The -1 keeps the source's 8-bit depth, the point (-1, -1) centres the kernel, and
            // pixels beyond the edge repeat the border pixel.
            cv::filter2D(bench::Photograph(Width, Height), State().peerTarget, -1, State().peerKernel, cv::Point(-1, -1), 0,
                         cv::BORDER_REPLICATE);
        },
});

}  // namespace

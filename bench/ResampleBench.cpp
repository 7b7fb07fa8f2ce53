// Shrinking and enlarging a photograph (and a preview-sized picture) with smPrecise against Qt's smooth scaling and
// OpenCV's area and linear resizing.

#include <QImage>
#include <cstring>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "bench/Harness.h"
#include "bench/Photograph.h"
#include "engine/processing/Resample.h"

namespace {

using namespace varnelo;

// The same pixels in the form each of the three libraries reads, so that no timed call includes a
// conversion.
struct Inputs {
    cv::Mat mat;
    TPixelGraphic picture;
    QImage qimage;  // RGB32, the format Qt scales without converting first
};

// Builds the set for a size on the first call and afterwards only looks it up. Nothing is ever
// erased from the map, so the returned reference stays valid until the program ends.
const Inputs& InputsOf(int width, int height) {
    static std::map<std::pair<int, int>, std::unique_ptr<Inputs>> made;
    auto& inputs = made[{width, height}];
    if (!inputs) {
        inputs = std::make_unique<Inputs>();
        // Shares the pixels of the photograph cache by reference count; nothing is copied here.
        inputs->mat = bench::Photograph(width, height);
        inputs->picture.SetSize(width, height, DepthClass::Bits24);
        for (int y = 0; y < height; ++y) std::memcpy(inputs->picture.ScanLine(y).data(), inputs->mat.ptr(y), 3 * std::size_t(width));
        // A view of the matrix's pixels that lives only until the conversion below has made its
        // own copy.
        QImage rgb(inputs->mat.data, width, height, int(inputs->mat.step), QImage::Format_BGR888);
        inputs->qimage = rgb.convertToFormat(QImage::Format_RGB32);
    }
    return *inputs;
}

struct Outputs {
    TPixelGraphic picture;
    cv::Mat mat;
    QImage qimage;
};

// Registers two cases when shrinking, one per peer, and one when enlarging. The five calls below
// therefore make nine cases.
void AddCases(int sw, int sh, int dw, int dh, bool shrinking) {
    // Shared by the closures registered in this call, which outlive it. Both shrinking cases write
    // into the same set of outputs.
    auto out = std::make_shared<Outputs>();
    const std::string name = std::string(shrinking ? "shrink " : "enlarge ") + std::to_string(sw) + "x" + std::to_string(sh) + " -> " +
                             std::to_string(dw) + "x" + std::to_string(dh);
    // The thread count has to be asked for here and not at registration, because it changes
    // between the two tables. Calling InputsOf now moves the costly first build out of the timing.
    auto prepare = [=] {
        cv::setNumThreads(bench::PeerThreads());
        InputsOf(sw, sh);
        out->picture.SetSize(dw, dh, DepthClass::Bits24);
        out->picture.SetStretchMode(TStretchMode::smPrecise);
    };
    // By now InputsOf costs only a map lookup, which the peers' closures pay as well.
    auto ours = [=] { StretchFrom(out->picture, InputsOf(sw, sh).picture); };
    if (shrinking) {
        bench::Register({name, "Qt SmoothTransformation", prepare, ours,
                         [=] { out->qimage = InputsOf(sw, sh).qimage.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); }});
        bench::Register({name, "OpenCV INTER_AREA", prepare, ours,
                         [=] { cv::resize(InputsOf(sw, sh).mat, out->mat, cv::Size(dw, dh), 0, 0, cv::INTER_AREA); }});
    } else {
        bench::Register({name, "OpenCV INTER_LINEAR", prepare, ours,
                         [=] { cv::resize(InputsOf(sw, sh).mat, out->mat, cv::Size(dw, dh), 0, 0, cv::INTER_LINEAR); }});
    }
}

const bool registered = [] {
    AddCases(400, 400, 300, 300, true);  // a dialog preview: small enough for the calling thread alone
    AddCases(6000, 4000, 320, 213, true);
    AddCases(6000, 4000, 1920, 1280, true);
    AddCases(6000, 4000, 3000, 2000, true);
    AddCases(3000, 2000, 6000, 4000, false);
    return true;
}();

}  // namespace

#pragma once
// The benchmark's test photograph: a real picture from the installed desktop
// backgrounds, scaled and tiled to the size asked for. Never stored in the repository.

#include <QImage>
#include <opencv2/core.hpp>

#include "engine/image/PixelGraphic.h"

namespace bench {

// 8-bit blue-green-red pixels, width x height; made once per size and kept.
const cv::Mat& Photograph(int width, int height);
// The photograph as a 24-bit picture, and as the RGB32 image that Qt draws and scales
// without converting first.
void PhotographInto(varnelo::TPixelGraphic& picture, int width, int height);
QImage PhotographAsQImage(int width, int height);

}  // namespace bench

#pragma once
// The benchmark's test photograph: a real picture from the installed desktop
// backgrounds, scaled and tiled to the size asked for. Never stored in the repository.

#include <opencv2/core.hpp>

namespace bench {

// 8-bit blue-green-red pixels, width x height; made once per size and kept.
const cv::Mat& Photograph(int width, int height);

}  // namespace bench

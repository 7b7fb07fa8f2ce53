#pragma once

namespace varnelo {

// A rectangle of pixels: its top-left corner and its extent.
struct TRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

}  // namespace varnelo

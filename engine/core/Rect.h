#pragma once

namespace varnelo {

// A rectangle of pixels: its top-left corner and its extent.
struct TRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A rectangle by its edges: Left and Top lie inside, Right and Bottom outside.
struct TEdgeRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

}  // namespace varnelo

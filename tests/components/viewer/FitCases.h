#pragma once
// The fitting table: for a picture, a mode, a zoom and centring, the box, the zoom in force,
// the scroll bars and the scroll positions a fresh layout starts from. The fitting's own test
// runs it on the arithmetic, the viewer's test through viewers with and without a border.

#include <cstdint>
#include <limits>
#include <vector>

#include "components/viewer/Fitting.h"

namespace varnelo::testing_viewer {

struct FitCase {
    std::int64_t pw, ph;
    TStretch stretch;
    long double zoom;
    bool center;
    std::int64_t width, height;
    long double expectedZoom;
    bool hBar, vBar;
    std::int64_t left = 0, top = 0, hPosition = 0, vPosition = 0;
    std::int64_t cw = 400, ch = 300;
};

// A client of 400 x 300 with scroll bars 16 pixels thick unless the case says otherwise.
inline std::vector<FitCase> FitCases() {
    using S = TStretch;
    return {
        {500, 200, S::sNeverKAR, 1, false, 500, 200, 1, true, false},
        {100, 100, S::sNeverKAR, 1, false, 100, 100, 1, false, false},
        {100, 50, S::sAlways, 1, false, 400, 300, -1, false, false},
        {100, 50, S::sAlwaysKAR, 1, false, 400, 200, 4, false, false},
        {50, 100, S::sAlwaysKAR, 1, false, 150, 300, 3, false, false},
        // Each axis is cut on its own.
        {500, 200, S::sShrink, 1, false, 400, 200, -1, false, false},
        {100, 400, S::sShrink, 1, false, 100, 300, -1, false, false},
        {100, 100, S::sShrink, 1, false, 100, 100, 1, false, false},
        // Fitted when either edge is too long; an edge as long as the client is not.
        {800, 300, S::sShrinkKAR, 1, false, 400, 150, 0.5L, false, false},
        {800, 100, S::sShrinkKAR, 1, false, 400, 50, 0.5L, false, false},
        {100, 600, S::sShrinkKAR, 1, false, 50, 300, 0.5L, false, false},
        {400, 100, S::sShrinkKAR, 1, false, 400, 100, 1, false, false},
        {100, 100, S::sShrinkKAR, 1, false, 100, 100, 1, false, false},
        // Taller than the client: widened to exactly the client less the vertical bar; as tall
        // as the client or as wide, the other axis needs no bar.
        {100, 400, S::sEnlarge, 1, false, 384, 400, -1, false, true},
        {500, 100, S::sEnlarge, 1, false, 500, 284, -1, true, false},
        {100, 100, S::sEnlarge, 1, false, 400, 300, -1, false, false},
        {100, 300, S::sEnlarge, 1, false, 400, 300, -1, false, false},
        {400, 100, S::sEnlarge, 1, false, 400, 300, -1, false, false},
        // Enlarged only when both edges are shorter than the client.
        {100, 50, S::sEnlargeKAR, 1, false, 400, 200, 4, false, false},
        {500, 100, S::sEnlargeKAR, 1, false, 500, 100, 1, true, false},
        {100, 400, S::sEnlargeKAR, 1, false, 100, 400, 1, false, true},
        // The keep-aspect fit leaves a margin wider than a bar: the box fills the width beside it.
        {100, 100, S::sAlwaysLongerEdgeKAR, 1, false, 384, 384, 3.84L, false, true},
        {200, 100, S::sAlwaysLongerEdgeKAR, 1, false, 568, 284, 2.84L, true, false},
        // Fitted when the natural size needs both bars: too wide and taller than the client
        // beside a horizontal bar, or too tall and wider than the client beside a vertical one.
        {1000, 1000, S::sShrinkLongerEdgeKAR, 1, false, 384, 384, 0.384L, false, true},
        {390, 290, S::sShrinkLongerEdgeKAR, 1, false, 390, 290, 1, false, false},
        {500, 290, S::sShrinkLongerEdgeKAR, 1, false, 489, 284, 284.0L / 290, true, false},
        {390, 500, S::sShrinkLongerEdgeKAR, 1, false, 384, 492, 384.0L / 390, false, true},
        {500, 100, S::sShrinkLongerEdgeKAR, 1, false, 500, 100, 1, true, false},
        {100, 500, S::sShrinkLongerEdgeKAR, 1, false, 100, 500, 1, false, true},
        {100, 50, S::sEnlargeShrinkLongerEdgeKAR, 1, false, 400, 200, 4, false, false},
        {1000, 1000, S::sEnlargeShrinkLongerEdgeKAR, 1, false, 384, 384, 0.384L, false, true},
        {500, 100, S::sEnlargeShrinkLongerEdgeKAR, 1, false, 500, 100, 1, true, false},
        {100, 400, S::sEnlargeShrinkLongerEdgeKAR, 1, false, 100, 400, 1, false, true},
        {500, 290, S::sEnlargeShrinkLongerEdgeKAR, 1, false, 489, 284, 284.0L / 290, true, false},
        {390, 500, S::sEnlargeShrinkLongerEdgeKAR, 1, false, 384, 492, 384.0L / 390, false, true},
        // Fitted when either edge is shorter than the client.
        {100, 100, S::sEnlargeLongerEdgeKAR, 1, false, 384, 384, 3.84L, false, true},
        {100, 500, S::sEnlargeLongerEdgeKAR, 1, false, 384, 1920, 3.84L, false, true},
        {500, 100, S::sEnlargeLongerEdgeKAR, 1, false, 1420, 284, 2.84L, true, false},
        {1000, 1000, S::sEnlargeLongerEdgeKAR, 1, false, 1000, 1000, 1, true, true},
        // Halves go to the even neighbour: 12.5 → 12, 7.5 → 8.
        {5, 3, S::sZoomKAR, 2.5L, false, 12, 8, 2.5L, false, false},
        {5, 3, S::sZoomKAR, 0, false, 5, 3, 1, false, false},
        {5, 3, S::sZoomKAR, -2, false, 5, 3, 1, false, false},
        // Never 0 pixels on a side, never more than the widget limit, no 32-bit wrap.
        {10000, 1, S::sAlwaysKAR, 1, false, 400, 1, 0.04L, false, false},
        {2147483647, 1, S::sZoomKAR, 1000, false, MaxBoxExtent, 1000, 1000, true, true},
        {2147483647, 2147483647, S::sNeverKAR, 1, false, MaxBoxExtent, MaxBoxExtent, 1, true, true},
        // A zoom that is no number shows the natural size; an endless one the widget limit.
        {5, 3, S::sZoomKAR, std::numeric_limits<long double>::quiet_NaN(), false, 5, 3, 1, false, false},
        {5, 3, S::sZoomKAR, std::numeric_limits<long double>::infinity(), false, MaxBoxExtent, MaxBoxExtent,
         std::numeric_limits<long double>::infinity(), true, true},
        // Centring, with and without bars; an empty viewer centres a box of nothing.
        {100, 100, S::sNeverKAR, 1, true, 100, 100, 1, false, false, 150, 100},
        {500, 400, S::sNeverKAR, 1, true, 500, 400, 1, true, true, 0, 0, 58, 58},
        {0, 0, S::sAlwaysKAR, 1, true, 0, 0, 1, false, false, 200, 150},
        // An odd free space is halved toward zero: the odd pixel stays right of and below the
        // box. 400 - 101 = 299 gives 149, 300 - 101 = 199 gives 99; a fit of 307 leaves 93 and
        // 46; one of 103 leaves 197 and 98; a zoomed 99 leaves 301 and 201; beside a vertical
        // bar 384 - 101 = 283 gives 141, and the odd overflow 501 - 300 = 201 scrolls to 100.
        {101, 101, S::sNeverKAR, 1, true, 101, 101, 1, false, false, 149, 99},
        {101, 101, S::sShrink, 1, true, 101, 101, 1, false, false, 149, 99},
        {101, 101, S::sShrinkKAR, 1, true, 101, 101, 1, false, false, 149, 99},
        {131, 128, S::sAlwaysKAR, 1, true, 307, 300, 300.0L / 128, false, false, 46, 0},
        {128, 33, S::sAlwaysKAR, 1, true, 400, 103, 400.0L / 128, false, false, 0, 98},
        {33, 33, S::sZoomKAR, 3, true, 99, 99, 3, false, false, 150, 100},
        {101, 501, S::sNeverKAR, 1, true, 101, 501, 1, false, true, 141, 0, 0, 100},
        {0, 0, S::sNeverKAR, 1, true, 0, 0, 1, false, false, 200, 150, 0, 0, 401, 301},
        // A client of no extent shows the natural size.
        {30, 20, S::sAlways, 1, false, 30, 20, 1, true, true, 0, 0, 0, 0, 0, 0},
    };
}

}  // namespace varnelo::testing_viewer

#include "components/viewer/Fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varnelo {
namespace {

using S = TStretch;

struct FitCase {
    std::int64_t pw, ph;
    S stretch;
    long double zoom;
    bool center;
    std::int64_t width, height;
    long double expectedZoom;
    bool hBar, vBar;
    std::int64_t left = 0, top = 0, hPosition = 0, vPosition = 0;
    std::int64_t cw = 400, ch = 300;
};

// A client of 400 x 300 with scroll bars 16 pixels thick unless the case says otherwise.
TEST(Fitting, EveryModeGivesItsBoxZoomAndScrollBars) {
    const FitCase cases[] = {
        {500, 200, S::sNeverKAR, 1, false, 500, 200, 1, true, false},
        {100, 100, S::sNeverKAR, 1, false, 100, 100, 1, false, false},
        {100, 50, S::sAlways, 1, false, 400, 300, -1, false, false},
        {100, 50, S::sAlwaysKAR, 1, false, 400, 200, 4, false, false},
        {50, 100, S::sAlwaysKAR, 1, false, 150, 300, 3, false, false},
        {500, 200, S::sShrink, 1, false, 400, 200, -1, false, false},
        {100, 100, S::sShrink, 1, false, 100, 100, 1, false, false},
        {800, 300, S::sShrinkKAR, 1, false, 400, 150, 0.5L, false, false},
        {100, 100, S::sShrinkKAR, 1, false, 100, 100, 1, false, false},
        // Taller than the client: widened to exactly the client less the vertical bar.
        {100, 400, S::sEnlarge, 1, false, 384, 400, -1, false, true},
        {500, 100, S::sEnlarge, 1, false, 500, 284, -1, true, false},
        {100, 50, S::sEnlargeKAR, 1, false, 400, 200, 4, false, false},
        {500, 100, S::sEnlargeKAR, 1, false, 500, 100, 1, true, false},
        // The keep-aspect fit leaves a margin wider than a bar: the box fills the width beside it.
        {100, 100, S::sAlwaysLongerEdgeKAR, 1, false, 384, 384, 3.84L, false, true},
        {200, 100, S::sAlwaysLongerEdgeKAR, 1, false, 568, 284, 2.84L, true, false},
        {1000, 1000, S::sShrinkLongerEdgeKAR, 1, false, 384, 384, 0.384L, false, true},
        {390, 290, S::sShrinkLongerEdgeKAR, 1, false, 390, 290, 1, false, false},
        {100, 50, S::sEnlargeShrinkLongerEdgeKAR, 1, false, 400, 200, 4, false, false},
        {1000, 1000, S::sEnlargeShrinkLongerEdgeKAR, 1, false, 384, 384, 0.384L, false, true},
        {500, 100, S::sEnlargeShrinkLongerEdgeKAR, 1, false, 500, 100, 1, true, false},
        {100, 100, S::sEnlargeLongerEdgeKAR, 1, false, 384, 384, 3.84L, false, true},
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
        // A client of no extent shows the natural size.
        {30, 20, S::sAlways, 1, false, 30, 20, 1, true, true, 0, 0, 0, 0, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const FitCase& c = cases[i];
        TFitInput in;
        in.pictureWidth = c.pw;
        in.pictureHeight = c.ph;
        in.clientWidth = c.cw;
        in.clientHeight = c.ch;
        in.stretch = c.stretch;
        in.zoomFactor = c.zoom;
        in.center = c.center;
        const TFit fit = FitPicture(in);
        SCOPED_TRACE(testing::Message() << "case " << i);
        EXPECT_EQ(fit.width, c.width);
        EXPECT_EQ(fit.height, c.height);
        if (std::isinf(c.expectedZoom))
            EXPECT_EQ(fit.zoom, c.expectedZoom);
        else
            EXPECT_NEAR(static_cast<double>(fit.zoom), static_cast<double>(c.expectedZoom), 1e-12);
        EXPECT_EQ(fit.hScrollBar, c.hBar);
        EXPECT_EQ(fit.vScrollBar, c.vBar);
        EXPECT_EQ(fit.left, c.left);
        EXPECT_EQ(fit.top, c.top);
        EXPECT_EQ(fit.hPosition, c.hPosition);
        EXPECT_EQ(fit.vPosition, c.vPosition);
    }
}

TEST(Fitting, AutoSizeAddsTheBorderAndAScrollBarWhereALimitCuts) {
    EXPECT_EQ(AutoSizeFor(100, 50, 2, 16, 16, {}).width, 104);
    EXPECT_EQ(AutoSizeFor(100, 50, 2, 16, 16, {}).height, 54);
    // Cut to 80 wide, it grows by one horizontal bar, and the bar is counted once.
    const TSize64 cut = AutoSizeFor(100, 50, 2, 16, 16, {.minWidth = 0, .maxWidth = 80, .minHeight = 0, .maxHeight = 60});
    EXPECT_EQ(cut.width, 80);
    EXPECT_EQ(cut.height, 60);
    const TSize64 small = AutoSizeFor(10, 10, 0, 16, 16, {.minWidth = 50, .maxWidth = 2147483647, .minHeight = 40, .maxHeight = 2147483647});
    EXPECT_EQ(small.width, 50);
    EXPECT_EQ(small.height, 40);
    // A picture of 2^31 - 1 pixels plus its border does not wrap.
    EXPECT_EQ(AutoSizeFor(2147483647, 1, 2, 16, 16, {.minWidth = 0, .maxWidth = 2147483647, .minHeight = 0, .maxHeight = 2147483647}).width,
              2147483647);
}

}  // namespace
}  // namespace varnelo

#pragma once
// Where the viewer puts its picture: the box size for each fitting mode, the zoom that
// goes with it, the scroll bars that follow, centring and the size the viewer takes
// when it sizes itself to the picture. Plain arithmetic, in 64 bits.

#include <cstdint>

namespace varnelo {

// The viewer's fitting modes; KAR: the aspect ratio is kept.
enum class TStretch : std::uint8_t {
    sNeverKAR,
    sAlways,
    sAlwaysKAR,
    sShrink,
    sShrinkKAR,
    sEnlarge,
    sEnlargeKAR,
    sAlwaysLongerEdgeKAR,
    sShrinkLongerEdgeKAR,
    sEnlargeShrinkLongerEdgeKAR,
    sEnlargeLongerEdgeKAR,
    sZoomKAR,
};

// The largest extent Qt gives a widget; larger boxes are cut down to it.
inline constexpr std::int64_t MaxBoxExtent = 16'777'215;

struct TFitInput {
    std::int64_t pictureWidth = 0;
    std::int64_t pictureHeight = 0;
    // The whole inside of the viewer's border, scroll bars not subtracted.
    std::int64_t clientWidth = 0;
    std::int64_t clientHeight = 0;
    std::int64_t hScrollBarHeight = 16;
    std::int64_t vScrollBarWidth = 16;
    TStretch stretch = TStretch::sNeverKAR;
    long double zoomFactor = 1.0L;
    bool center = false;
};

struct TFit {
    // The box, in content coordinates (before scrolling).
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // 1.0 at the natural size, -1.0 where the aspect ratio is not kept.
    long double zoom = 1.0L;
    bool hScrollBar = false;
    bool vScrollBar = false;
    // The client extent left beside the scroll bars.
    std::int64_t viewWidth = 0;
    std::int64_t viewHeight = 0;
    // The scroll positions a fresh layout starts from: 0, or the middle with centring.
    std::int64_t hPosition = 0;
    std::int64_t vPosition = 0;
};

// Box size and zoom for the mode; a picture of positive size never becomes 0 pixels
// on a side, and no side exceeds MaxBoxExtent.
TFit FitPicture(const TFitInput& in);

// The rounding the zoom uses: to the nearest integer, halves to the even neighbour.
std::int64_t RoundHalfEven(long double value);

struct TAutoSizeLimits {
    std::int64_t minWidth = 0;
    std::int64_t maxWidth = 2147483647;
    std::int64_t minHeight = 0;
    std::int64_t maxHeight = 2147483647;
};

struct TSize64 {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The viewer's own size for a picture: the picture plus the border on both sides, grown by
// a scroll bar where the other axis is cut by its limit, then held within the limits.
TSize64 AutoSizeFor(std::int64_t pictureWidth, std::int64_t pictureHeight, std::int64_t frame,
                    std::int64_t hScrollBarHeight, std::int64_t vScrollBarWidth, const TAutoSizeLimits& limits);

}  // namespace varnelo

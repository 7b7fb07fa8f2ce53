/*
 * Computes the picture's box, zoom, scroll bars and start positions from plain numbers, holding no
 * state. FitPicture gets a mode's box from FitByMode, turns its fractional sides into bounded
 * integers, then works out which bars that box needs and where centring puts it. AutoSizeFor goes
 * the other way and derives the viewer's size from the picture. The fits divide by picture and
 * client sides, so FitPicture lets them run only when all four are positive.
 */
#include "components/viewer/Fitting.h"

#include <algorithm>
#include <cmath>

namespace varnelo {

namespace {

struct TBox {
    long double width;
    long double height;
    long double zoom;
};

// The largest box of the picture's shape that fits the client.
TBox FitKeepAspect(const TFitInput& in) {
    const long double cw = static_cast<long double>(in.clientWidth);
    const long double ch = static_cast<long double>(in.clientHeight);
    const long double rc = cw / ch;
    const long double rp = static_cast<long double>(in.pictureWidth) / static_cast<long double>(in.pictureHeight);
    // A client narrower in shape than the picture is bound by its width. Client 100x100 and
    // picture 400x200 give rc 1 and rp 2, so a box of 100x50 at zoom 0.25.
    if (rc < rp) return {cw, std::trunc(cw / rp), cw / static_cast<long double>(in.pictureWidth)};
    return {std::trunc(ch * rp), ch, ch / static_cast<long double>(in.pictureHeight)};
}

// The keep-aspect fit, widened to fill the client along the relatively shorter edge
// beside the scroll bar that the other edge then needs.
TBox FitLongerEdge(const TFitInput& in) {
    TBox box = FitKeepAspect(in);
    const long double cw = static_cast<long double>(in.clientWidth);
    const long double ch = static_cast<long double>(in.clientHeight);
    const long double vsb = static_cast<long double>(in.vScrollBarWidth);
    const long double hsb = static_cast<long double>(in.hScrollBarHeight);
    // Grows the fit only where room is left beside a bar. A 400x200 picture fitted to 100x50 in a
    // 100x100 client with 16 pixel bars leaves 84 > 50 in height, so the height becomes 84, the
    // width 168 and the zoom 0.42: the picture then scrolls sideways only.
    if (cw - vsb > box.width || ch - hsb > box.height) {
        const long double rc = cw / ch;
        const long double rp = static_cast<long double>(in.pictureWidth) / static_cast<long double>(in.pictureHeight);
        if (rc > rp) {
            box.width = cw - vsb;
            box.height = std::trunc(box.width / rp);
            box.zoom = box.width / static_cast<long double>(in.pictureWidth);
        } else {
            box.height = ch - hsb;
            box.width = std::trunc(box.height * rp);
            box.zoom = box.height / static_cast<long double>(in.pictureHeight);
        }
    }
    return box;
}

TBox Natural(const TFitInput& in) {
    return {static_cast<long double>(in.pictureWidth), static_cast<long double>(in.pictureHeight), 1.0L};
}

TBox FitByMode(const TFitInput& in) {
    const std::int64_t pw = in.pictureWidth, ph = in.pictureHeight, cw = in.clientWidth, ch = in.clientHeight;
    const std::int64_t hsb = in.hScrollBarHeight, vsb = in.vScrollBarWidth;
    // One edge overflows the client and the other overflows what the first edge's bar leaves: with
    // client 100x100 and 16 pixel bars, a 120x90 picture qualifies because 90 > 84.
    const bool wouldNeedBothBars = (pw > cw && ph > ch - hsb) || (pw > cw - vsb && ph > ch);
    switch (in.stretch) {
        case TStretch::sNeverKAR: return Natural(in);
        case TStretch::sAlways:
            return {static_cast<long double>(cw), static_cast<long double>(ch), -1.0L};
        case TStretch::sAlwaysKAR: return FitKeepAspect(in);
        case TStretch::sShrink: {
            TBox box = Natural(in);
            if (pw > cw) box.width = static_cast<long double>(cw);
            if (ph > ch) box.height = static_cast<long double>(ch);
            if (pw > cw || ph > ch) box.zoom = -1.0L;
            return box;
        }
        case TStretch::sShrinkKAR: return pw > cw || ph > ch ? FitKeepAspect(in) : Natural(in);
        case TStretch::sEnlarge: {
            TBox box = Natural(in);
            // The vertical bar of a too tall picture takes its width first: a 50x200 picture in a
            // 100x100 client with 16 pixel bars becomes 84x200.
            const std::int64_t w = ph > ch ? cw - vsb : cw;
            const std::int64_t t = pw > cw ? ch - hsb : ch;
            if (w > pw) box.width = static_cast<long double>(w);
            if (ph < t) box.height = static_cast<long double>(t);
            if (w > pw || ph < t) box.zoom = -1.0L;
            return box;
        }
        case TStretch::sEnlargeKAR: return pw < cw && ph < ch ? FitKeepAspect(in) : Natural(in);
        case TStretch::sAlwaysLongerEdgeKAR: return FitLongerEdge(in);
        case TStretch::sShrinkLongerEdgeKAR: return wouldNeedBothBars ? FitLongerEdge(in) : Natural(in);
        case TStretch::sEnlargeShrinkLongerEdgeKAR:
            if (pw < cw && ph < ch) return FitKeepAspect(in);
            return wouldNeedBothBars ? FitLongerEdge(in) : Natural(in);
        case TStretch::sEnlargeLongerEdgeKAR: return pw < cw || ph < ch ? FitLongerEdge(in) : Natural(in);
        case TStretch::sZoomKAR: {
            // A factor of zero or less would leave no box to show, so it counts as 1.
            const long double s = in.zoomFactor > 0 ? in.zoomFactor : 1.0L;
            return {static_cast<long double>(pw) * s, static_cast<long double>(ph) * s, s};
        }
    }
    return Natural(in);
}

// A fitted extent as a box side: rounded where the zoom asks for it, at least 1, at most
// the widget limit.
std::int64_t BoxExtent(long double value, bool round) {
    // Negated so that a NaN also lands on the limit, and tested before the cast, which is
    // undefined for values beyond the integer's range.
    if (!(value < static_cast<long double>(MaxBoxExtent))) return MaxBoxExtent;
    const std::int64_t extent = round ? RoundHalfEven(value) : static_cast<std::int64_t>(value);
    return std::clamp<std::int64_t>(extent, 1, MaxBoxExtent);
}

}  // namespace

std::int64_t RoundHalfEven(long double value) {
    const long double floor = std::floor(value);
    const long double rest = value - floor;
    auto result = static_cast<std::int64_t>(floor);
    // 2.5 stays 2 and 3.5 becomes 4; as floor rounds down, -2.5 gives -3 with rest 0.5 and ends at
    // -2.
    if (rest > 0.5L || (rest == 0.5L && result % 2 != 0)) ++result;
    return result;
}

TFit FitPicture(const TFitInput& in) {
    TFit fit;
    fit.width = std::min(in.pictureWidth, MaxBoxExtent);
    fit.height = std::min(in.pictureHeight, MaxBoxExtent);
    if (in.pictureWidth > 0 && in.pictureHeight > 0 && in.clientWidth > 0 && in.clientHeight > 0) {
        const TBox box = FitByMode(in);
        const bool round = in.stretch == TStretch::sZoomKAR;
        fit.width = BoxExtent(box.width, round);
        fit.height = BoxExtent(box.height, round);
        fit.zoom = box.zoom;
    }

    // The scroll bars the box needs: a bar on one axis narrows the other.
    std::int64_t w = in.clientWidth, t = in.clientHeight;
    // The second pass is for a bar caused by the other: with 16 pixel bars, a 90x120 box in a
    // 100x100 client needs the vertical bar, which leaves 84 < 90 and so brings the horizontal
    // one. The flags keep a bar from being subtracted twice.
    for (int pass = 0; pass < 2; ++pass) {
        if (w < fit.width && !fit.hScrollBar) {
            t -= in.hScrollBarHeight;
            fit.hScrollBar = true;
        }
        if (fit.height > t && !fit.vScrollBar) {
            w -= in.vScrollBarWidth;
            fit.vScrollBar = true;
        }
    }
    fit.viewWidth = w;
    fit.viewHeight = t;
    if (in.center) {
        if (t > fit.height) fit.top = (t - fit.height) / 2;
        if (w > fit.width) fit.left = (w - fit.width) / 2;
        if (fit.hScrollBar) fit.hPosition = (fit.width - w) / 2;
        if (fit.vScrollBar) fit.vPosition = (fit.height - t) / 2;
    }
    return fit;
}

TSize64 AutoSizeFor(std::int64_t pictureWidth, std::int64_t pictureHeight, std::int64_t frame,
                    std::int64_t hScrollBarHeight, std::int64_t vScrollBarWidth, const TAutoSizeLimits& limits) {
    std::int64_t w = pictureWidth + 2 * frame, h = pictureHeight + 2 * frame;
    bool hBar = false, vBar = false;
    for (int pass = 0; pass < 2; ++pass) {
        if (w > limits.maxWidth && !hBar) {
            h += hScrollBarHeight;
            hBar = true;
        }
        if (h > limits.maxHeight && !vBar) {
            w += vScrollBarWidth;
            vBar = true;
        }
    }
    // The minimum is applied last and so wins over a smaller maximum.
    return {std::max(std::min(w, limits.maxWidth), limits.minWidth), std::max(std::min(h, limits.maxHeight), limits.minHeight)};
}

}  // namespace varnelo

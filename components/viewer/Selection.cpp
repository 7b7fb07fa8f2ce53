/*
 * Holds the selection's geometry as plain calculations without state. Bounds are kept in picture
 * pixels, while the frame, handles and strips are in box pixels, with SelectionBoxRect leading
 * from one to the other. A drag takes its offset once from DragOffset at the press and hands it to
 * DraggedSelection on each move. The order of the handles ties HandleRects to HandleDrag.
 */
#include "components/viewer/Selection.h"

#include <algorithm>
#include <cstdlib>

namespace varnelo {

// Both edges are mapped as positions instead of scaling the width, so a shared edge of two
// selections lands on the same box pixel.
TRect64 SelectionBoxRect(const TSelectionBounds& s, const TBoxScale& scale) {
    return {scale.PictureToBoxX(s.left), scale.PictureToBoxY(s.top), scale.PictureToBoxX(s.left + s.width),
            scale.PictureToBoxY(s.top + s.height)};
}

// Handles are 5 × 5 pixels with a gap of 3 to the selection.
std::array<TRect64, 8> HandleRects(const TRect64& b) {
    const std::int64_t mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
    return {{
        {b.left - 8, b.top - 8, b.left - 3, b.top - 3},
        {mx - 2, b.top - 8, mx + 3, b.top - 3},
        {b.right + 3, b.top - 8, b.right + 8, b.top - 3},
        {b.left - 8, my - 2, b.left - 3, my + 3},
        {b.right + 3, my - 2, b.right + 8, my + 3},
        {b.left - 8, b.bottom + 3, b.left - 3, b.bottom + 8},
        {mx - 2, b.bottom + 3, mx + 3, b.bottom + 8},
        {b.right + 3, b.bottom + 3, b.right + 8, b.bottom + 8},
    }};
}

// Requires handle 0..7 and eight consecutive sizing enumerators in the order of HandleRects.
TDragAction HandleDrag(int handle) {
    return static_cast<TDragAction>(static_cast<int>(TDragAction::daSizeTopLeft) + handle);
}

TPoint64 DragOffset(TDragAction drag, TPoint64 p, const TSelectionBounds& s) {
    const std::int64_t fromLeft = p.x - s.left, fromTop = p.y - s.top;
    // For a right or bottom edge the offset is taken from the size, not the position. Left 100,
    // width 100, pressed at 205 gives 105; at 215 the new width is 110.
    const std::int64_t fromWidth = p.x - s.width, fromHeight = p.y - s.height;
    switch (drag) {
        case TDragAction::daMoveSelection:
        case TDragAction::daSizeTopLeft: return {fromLeft, fromTop};
        case TDragAction::daSizeTop: return {0, fromTop};
        case TDragAction::daSizeTopRight: return {fromWidth, fromTop};
        case TDragAction::daSizeLeft: return {fromLeft, 0};
        case TDragAction::daSizeRight: return {fromWidth, 0};
        case TDragAction::daSizeBottomLeft: return {fromLeft, fromHeight};
        case TDragAction::daSizeBottom: return {0, fromHeight};
        case TDragAction::daSizeBottomRight: return {fromWidth, fromHeight};
        default: return {};
    }
}

TSelectionBounds DraggedSelection(TDragAction drag, TPoint64 p, TPoint64 offset, const TSelectionBounds& s,
                                  std::int64_t pictureWidth, std::int64_t pictureHeight) {
    const std::int64_t l = s.left, t = s.top, w = s.width, h = s.height;
    // Stopping one pixel before the opposite edge keeps the size at 1 or more, so an edge cannot
    // be dragged past its counterpart.
    const std::int64_t nl = std::min(p.x - offset.x, l + w - 1), nt = std::min(p.y - offset.y, t + h - 1);
    const std::int64_t nw = std::max<std::int64_t>(p.x - offset.x, 1), nh = std::max<std::int64_t>(p.y - offset.y, 1);
    switch (drag) {
        case TDragAction::daSizeTopLeft: return {nl, nt, w + l - nl, h + t - nt};
        case TDragAction::daSizeTop: return {l, nt, w, h + t - nt};
        case TDragAction::daSizeTopRight: return {l, nt, nw, h + t - nt};
        case TDragAction::daSizeLeft: return {nl, t, w + l - nl, h};
        case TDragAction::daSizeRight: return {l, t, nw, h};
        case TDragAction::daSizeBottomLeft: return {nl, t, w + l - nl, nh};
        case TDragAction::daSizeBottom: return {l, t, w, nh};
        case TDragAction::daSizeBottomRight: return {l, t, nw, nh};
        case TDragAction::daMoveSelection:
            // At least one pixel column and row stay over the picture: a selection 50 wide may go
            // left to -49 and right to pictureWidth - 1.
            return {std::min(std::max(p.x - offset.x, 1 - w), pictureWidth - 1),
                    std::min(std::max(p.y - offset.y, 1 - h), pictureHeight - 1), w, h};
        default: return s;
    }
}

// Both end pixels belong to the selection, hence the + 1: anchor 10 and pointer 7 give left 7,
// width 4.
TSelectionBounds SpanSelection(TPoint64 a, TPoint64 p) {
    return {std::min(p.x, a.x), std::min(p.y, a.y), std::llabs(p.x - a.x) + 1, std::llabs(p.y - a.y) + 1};
}

// The second modulo brings negative sums into 0..7, for example -3 to 5.
int StripePhase(int selectionPhase, std::int64_t boxLeft, std::int64_t boxTop) {
    return static_cast<int>(((selectionPhase + boxLeft + boxTop) % 8 + 8) % 8);
}

// The strips lie wholly outside f and overlap at the corners, which does no harm when they are
// united into a region.
std::array<TRect64, 4> FrameStrips(const TRect64& f, std::int64_t m) {
    return {{
        {f.left - m, f.top - m, f.left, f.bottom + m},
        {f.left - m, f.top - m, f.right + m, f.top},
        {f.right, f.top - m, f.right + m, f.bottom + m},
        {f.left - m, f.bottom, f.right + m, f.bottom + m},
    }};
}

}  // namespace varnelo

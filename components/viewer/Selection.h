#pragma once
// The viewer's selection as plain arithmetic: picture and box coordinates, the handles,
// how each drag changes the rectangle, and the stripes of the frame. All in 64 bits, so
// that no position the user can reach wraps.

#include <array>
#include <cstdint>
#include <optional>

namespace varnelo {

// What the left mouse button does on the picture.
enum class TActionMode : std::uint8_t {
    amMoveImage,
    amMoveResizeCreateSelection,
    amMoveSelection,
    amMoveSelectionMoveImage,
    amNone,
};

// The drag in progress; daMoveSelection to daSizeBottomRight are the selection drags.
enum class TDragAction : std::uint8_t {
    daNone,
    daMoveImage,
    daMoveSelection,
    daCreateSelection,
    daSizeTopLeft,
    daSizeTop,
    daSizeTopRight,
    daSizeLeft,
    daSizeRight,
    daSizeBottomLeft,
    daSizeBottom,
    daSizeBottomRight,
};
constexpr bool IsSelectionDrag(TDragAction drag) { return drag >= TDragAction::daMoveSelection; }

struct TPoint64 {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// Left, top, right, bottom; right and bottom exclusive.
struct TRect64 {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(TPoint64 p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
};

// A selection in picture pixels.
struct TSelectionBounds {
    std::int64_t left = 0, top = 0, width = 1, height = 1;
    bool operator==(const TSelectionBounds&) const = default;
};

// Picture and box scales: the picture size pw × ph shown in a box of bw × bh.
struct TBoxScale {
    std::int64_t pictureWidth = 0, pictureHeight = 0, boxWidth = 0, boxHeight = 0;
    std::int64_t PictureToBoxX(std::int64_t x) const { return pictureWidth <= 0 ? 0 : x * boxWidth / pictureWidth; }
    std::int64_t PictureToBoxY(std::int64_t y) const { return pictureHeight <= 0 ? 0 : y * boxHeight / pictureHeight; }
    std::int64_t BoxToPictureX(std::int64_t x) const { return boxWidth <= 0 ? 0 : x * pictureWidth / boxWidth; }
    std::int64_t BoxToPictureY(std::int64_t y) const { return boxHeight <= 0 ? 0 : y * pictureHeight / boxHeight; }
    TPoint64 BoxToPicture(TPoint64 p) const { return {BoxToPictureX(p.x), BoxToPictureY(p.y)}; }
};

// The selection's rectangle in box pixels.
TRect64 SelectionBoxRect(const TSelectionBounds& selection, const TBoxScale& scale);

// The eight handles in the order top-left, top, top-right, left, right, bottom-left,
// bottom, bottom-right; each 5 × 5 and 3 pixels clear of the selection's edge.
std::array<TRect64, 8> HandleRects(const TRect64& box);
// The drag of handle i of HandleRects.
TDragAction HandleDrag(int handle);

// The offset of the pressed picture pixel that a drag keeps.
TPoint64 DragOffset(TDragAction drag, TPoint64 pixel, const TSelectionBounds& selection);

// The selection a move to picture pixel `pixel` gives during a resize or move drag;
// for daMoveSelection the picture size keeps one column and row of it on the picture.
TSelectionBounds DraggedSelection(TDragAction drag, TPoint64 pixel, TPoint64 offset, const TSelectionBounds& selection,
                                  std::int64_t pictureWidth, std::int64_t pictureHeight);

// The selection spanned by the anchor pixel and the pixel under the pointer, both inside.
TSelectionBounds SpanSelection(TPoint64 anchor, TPoint64 pixel);

// Whether stripe bitmap `phase` (0..7) has the second colour at (x, y) of its 8 × 8 cell.
constexpr bool StripeIsSecondColor(int phase, int x, int y) { return (x + y - phase + 8) % 8 > 3; }
// The bitmap the frame is drawn with: the phase moved on by the frame's box position.
int StripePhase(int selectionPhase, std::int64_t boxLeft, std::int64_t boxTop);

// The four strips around a frame in viewer client coordinates (left, top, right, bottom)
// that reach `margin` pixels out of it.
std::array<TRect64, 4> FrameStrips(const TRect64& frame, std::int64_t margin);

}  // namespace varnelo

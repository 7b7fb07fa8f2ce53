// The viewer's selection frame, its handles and the mouse: pressing, dragging, releasing,
// the marching frame, the auto-scroll and the cursor.

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "components/viewer/PGImage.h"
#include "platform/Cursors.h"
#include "platform/ErrorBox.h"

namespace varnelo {

namespace {

// Limiting coordinates to ±2^29 keeps the arithmetic inside QRect within int: the distance between
// two clamped values is at most 2^30.
int ToPaint(std::int64_t value) {
    constexpr std::int64_t limit = std::int64_t{1} << 29;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

// TRect64 is half-open while QRect's two-point constructor takes inclusive corners, hence the -1.
// A rectangle from 0 to 10 becomes pixels 0..9, width 10.
QRect ToQRect(const TRect64& r) {
    return QRect(QPoint(ToPaint(r.left), ToPaint(r.top)), QPoint(ToPaint(r.right) - 1, ToPaint(r.bottom) - 1));
}

// A one-pixel frame just inside r, in the brush.
void FrameRect(QPainter& painter, const TRect64& r, const QBrush& brush) {
    // The side lines are given a fixed width of 1, so without this check a rectangle with height
    // but no width would still leave vertical lines.
    if (r.right <= r.left || r.bottom <= r.top) return;
    const QRect q = ToQRect(r);
    painter.fillRect(QRect(q.left(), q.top(), q.width(), 1), brush);
    painter.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), brush);
    painter.fillRect(QRect(q.left(), q.top(), 1, q.height()), brush);
    painter.fillRect(QRect(q.right(), q.top(), 1, q.height()), brush);
}

// Makes the tile that the texture brush repeats. Its side of 8 matches the phase, which runs 0..7,
// so the pattern joins up with itself in both directions.
QImage StripeBitmap(int phase, const QColor& first, const QColor& second) {
    QImage bitmap(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) bitmap.setPixel(x, y, (StripeIsSecondColor(phase, x, y) ? second : first).rgb());
    return bitmap;
}

// Saturates where a plain cast would wrap, so a coordinate far to the right cannot come back as a
// negative one when 64-bit geometry returns to the int fields.
int Clamp32(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Built anew on each call from the box's current size, so a mapping taken before a resize must not
// be kept for use after it.
TBoxScale TPGImage::Scale() const { return {pictureWidth_, pictureHeight_, box_->width(), box_->height()}; }

// Right and bottom are exclusive. Left and top are widened before the addition, so a selection
// near INT32_MAX does not overflow.
TRect64 TPGImage::GetSelectionRect() const {
    const auto& s = selectionBounds_;
    return {s.left, s.top, std::int64_t{s.left} + s.width, std::int64_t{s.top} + s.height};
}

// The four values saturate independently, so an extreme rectangle may lose its right edge: left
// -3000000000 with right 0 becomes left -2147483648 with width 2147483647, which ends at -1.
void TPGImage::SetSelectionRect(const TRect64& r) {
    SetSelectionBounds(Clamp32(r.left), Clamp32(r.top), Clamp32(r.right - r.left), Clamp32(r.bottom - r.top));
}

// The single-field setters pass the other three values through unchanged. Moving the left edge
// therefore moves the right one too, as the width is kept.
void TPGImage::SetSelectionLeft(int value) {
    SetSelectionBounds(value, selectionBounds_.top, selectionBounds_.width, selectionBounds_.height);
}
void TPGImage::SetSelectionTop(int value) {
    SetSelectionBounds(selectionBounds_.left, value, selectionBounds_.width, selectionBounds_.height);
}
void TPGImage::SetSelectionWidth(int value) {
    SetSelectionBounds(selectionBounds_.left, selectionBounds_.top, value, selectionBounds_.height);
}
void TPGImage::SetSelectionHeight(int value) {
    SetSelectionBounds(selectionBounds_.left, selectionBounds_.top, selectionBounds_.width, value);
}

// Gives the area, in viewport coordinates, that the frame and handles can touch. The margin must
// cover what PicBoxPaint draws outside the selected area: one pixel for the frame, eight where
// handles are shown, since HandleRects reaches out that far.
QRegion TPGImage::SelectionStrips() const {
    const std::int64_t margin = actionMode_ == TActionMode::amMoveResizeCreateSelection ? 8 : 1;
    const TSelectionBounds s{selectionBounds_.left, selectionBounds_.top, selectionBounds_.width, selectionBounds_.height};
    TRect64 frame = SelectionBoxRect(s, Scale());
    // SelectionBoxRect answers in box coordinates; adding the box's position turns them into
    // viewport coordinates.
    frame.left += box_->x();
    frame.right += box_->x();
    frame.top += box_->y();
    frame.bottom += box_->y();
    QRegion region;
    for (const TRect64& strip : FrameStrips(frame, margin))
        if (strip.right > strip.left && strip.bottom > strip.top) region += ToQRect(strip);
    return region;
}

// All changes of position and size end here. The strips are collected once before and once after
// the assignment, so the old frame is erased as well as the new one drawn. OnSelectionChange runs
// even while the selection is hidden, and it already sees the new bounds. A handler that sets the
// same bounds again stops at the equality check instead of recursing.
void TPGImage::SetSelectionBounds(int left, int top, int width, int height) {
    auto& s = selectionBounds_;
    if (s.left == left && s.top == top && s.width == width && s.height == height) return;
    QRegion dirty;
    if (selection_) dirty = SelectionStrips();
    s = {left, top, width, height};
    if (selection_) dirty += SelectionStrips();
    if (OnSelectionChange) OnSelectionChange(this);
    // The repaint is immediate, not queued, so the frame keeps up with the pointer during a drag.
    if (selection_) viewport()->repaint(dirty.intersected(viewport()->rect()));
}

// The marching timer exists only while the selection is on. At 50 ms a tick, the eight phases take
// 400 ms to come round.
void TPGImage::SetSelection(bool on) {
    if (on == selection_) return;
    selection_ = on;
    if (on && !selectionTimer_) {
        selectionTimer_ = std::make_unique<QTimer>();
        selectionTimer_->setInterval(50);
        QObject::connect(selectionTimer_.get(), &QTimer::timeout, this, Guard([this] { SelectionTimerTick(); }));
        selectionTimer_->start();
    } else if (!on) {
        selectionTimer_.reset();
    }
    // The whole box is updated because the frame and handles appear or vanish altogether, unlike
    // in a tick, which touches just the strips.
    box_->update();
    if (OnSelectionChange) OnSelectionChange(this);
}

void TPGImage::SetSelectionColor1(const QColor& color) {
    if (color == selectionColor1_) return;
    selectionColor1_ = color;
    box_->update();
}

void TPGImage::SetSelectionColor2(const QColor& color) {
    if (color == selectionColor2_) return;
    selectionColor2_ = color;
    box_->update();
}

// Paints in box coordinates. The frame is drawn one pixel outside the selected area, so it covers
// none of the selected pixels.
void TPGImage::PicBoxPaint(QPainter& painter) {
    if (!selection_) return;
    const TSelectionBounds s{selectionBounds_.left, selectionBounds_.top, selectionBounds_.width, selectionBounds_.height};
    const TRect64 b = SelectionBoxRect(s, Scale());
    // The frame's corner enters the phase along with the tick counter, so the stripes shift when
    // the selection moves as well as with time.
    const int k = StripePhase(selectionPhase_, b.left, b.top);
    const QBrush brush(StripeBitmap(k, selectionColor1_, selectionColor2_));
    // The stripes are anchored at the viewer's client origin.
    painter.setBrushOrigin(-box_->pos());
    FrameRect(painter, {b.left - 1, b.top - 1, b.right + 1, b.bottom + 1}, brush);
    if (actionMode_ == TActionMode::amMoveResizeCreateSelection)
        for (const TRect64& handle : HandleRects(b)) FrameRect(painter, handle, brush);
}

void TPGImage::SelectionTimerTick() {
    selectionPhase_ = (selectionPhase_ + 1) % 8;
    // Only the frame and the handles change.
    QRegion frame = SelectionStrips().translated(-box_->pos());
    box_->update(frame);
}

// An axis counts when the box is larger than the viewport there and fit_ has a scroll bar for it;
// one such axis is enough.
bool TPGImage::CanScroll() const {
    const QSize client = viewport()->size();
    return (client.width() < box_->width() && fit_.hScrollBar) || (client.height() < box_->height() && fit_.vScrollBar);
}

// Chooses the drag by priority: inside the selection moves it, then a scrollable picture is
// grabbed, then the handles are tried, and in the resize mode whatever is left starts a new
// selection. In amMoveSelection a press outside the selection does nothing.
void TPGImage::PicBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button != Qt::LeftButton) return;
    const TPoint64 p{x, y};
    const TBoxScale scale = Scale();
    const TPoint64 pixel = scale.BoxToPicture(p);
    const TSelectionBounds s{selectionBounds_.left, selectionBounds_.top, selectionBounds_.width, selectionBounds_.height};
    const TRect64 box = SelectionBoxRect(s, scale);
    const TActionMode mode = actionMode_;
    const bool selectionMode = mode == TActionMode::amMoveResizeCreateSelection || mode == TActionMode::amMoveSelection ||
                               mode == TActionMode::amMoveSelectionMoveImage;
    const bool imageMode = mode == TActionMode::amMoveImage || mode == TActionMode::amMoveSelectionMoveImage;
    TDragAction drag = TDragAction::daNone;
    if (selectionMode && selection_ && box.Contains(p)) {
        drag = TDragAction::daMoveSelection;
        // The offset from the grabbed point is kept for the whole drag, so the selection does not
        // jump to the pointer on the first move.
        dragOffset_ = DragOffset(drag, pixel, s);
    } else if (imageMode && CanScroll()) {
        drag = TDragAction::daMoveImage;
        box_->setCursor(PGGrabCursor());
    } else if (mode == TActionMode::amMoveResizeCreateSelection && selection_) {
        // The handles lie at least three pixels outside the selection rectangle, so the earlier
        // inside test cannot swallow a press on one.
        const auto handles = HandleRects(box);
        for (int i = 0; i < 8 && drag == TDragAction::daNone; ++i)
            if (handles[i].Contains(p)) {
                drag = HandleDrag(i);
                dragOffset_ = DragOffset(drag, pixel, s);
            }
    }
    if (drag == TDragAction::daNone && mode == TActionMode::amMoveResizeCreateSelection) {
        drag = TDragAction::daCreateSelection;
        // Set before SetSelection and SpanSelectionTo because both can call OnSelectionChange,
        // whose handler should find the drag already under way.
        dragAction_ = drag;
        SetSelection(true);
        // The anchor must be in place before the span is computed. Anchor and pointer are the same
        // pixel here, so the new selection starts as 1 × 1.
        selectionAnchor_ = pixel;
        SpanSelectionTo(x, y);
    }
    if (drag == TDragAction::daNone) return;
    dragAction_ = drag;
    dragStart_ = QPoint(x, y);
    // Kept relative to the viewport, so that it stays right when scrolling moves the box under a
    // resting pointer.
    lastPointer_ = box_->pos() + QPoint(x, y);
    // Drags of the selection get the auto-scroll timer; dragging the picture scrolls by itself.
    if (IsSelectionDrag(drag)) {
        scrollTimer_ = std::make_unique<QTimer>();
        scrollTimer_->setInterval(50);
        QObject::connect(scrollTimer_.get(), &QTimer::timeout, this, Guard([this] { ScrollTimerTick(); }));
        scrollTimer_->start();
    }
}

// Spans from the fixed anchor, not from the previous bounds, so the pointer may cross the anchor
// in either direction.
void TPGImage::SpanSelectionTo(int x, int y) {
    const TSelectionBounds s = SpanSelection(selectionAnchor_, Scale().BoxToPicture({x, y}));
    SetSelectionBounds(Clamp32(s.left), Clamp32(s.top), Clamp32(s.width), Clamp32(s.height));
}

void TPGImage::PicBoxMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
    // Stored before anything else because EndDrag and UpdateBoxCursor read it for the cursor.
    lastPointer_ = box_->pos() + QPoint(x, y);
    if (dragAction_ != TDragAction::daNone && !(buttons & Qt::LeftButton)) {
        // The release went elsewhere (a box that opened during the drag took the mouse).
        EndDrag();
        return;
    }
    const TPoint64 pixel = Scale().BoxToPicture({x, y});
    const TSelectionBounds s{selectionBounds_.left, selectionBounds_.top, selectionBounds_.width, selectionBounds_.height};
    switch (dragAction_) {
        case TDragAction::daNone: UpdateBoxCursor(); return;
        case TDragAction::daCreateSelection: SpanSelectionTo(x, y); return;
        // Here x and y are relative to the box, which shifts as it scrolls. With the grab at 100,
        // the pointer at 90 and the bar at 50, the bar goes to 60.
        case TDragAction::daMoveImage: {
            QScrollBar* h = horizontalScrollBar();
            QScrollBar* v = verticalScrollBar();
            const int oh = h->value(), ov = v->value();
            h->setValue(static_cast<int>(std::clamp<std::int64_t>(std::int64_t{oh} + dragStart_.x() - x, h->minimum(), h->maximum())));
            v->setValue(static_cast<int>(std::clamp<std::int64_t>(std::int64_t{ov} + dragStart_.y() - y, v->minimum(), v->maximum())));
            // The anchor follows the distance really scrolled, which may be less at the end of a
            // bar. From 90 with the bar moved 50 to 60 it becomes 100, where the resting pointer
            // now is in the box, so the next move does not scroll again.
            dragStart_ = QPoint(x + h->value() - oh, y + v->value() - ov);
            return;
        }
        // Moving and the eight sizing drags share this path; the offset taken at the press tells
        // DraggedSelection where the selection was held.
        default: {
            const TSelectionBounds n = DraggedSelection(dragAction_, pixel, dragOffset_, s, pictureWidth_, pictureHeight_);
            SetSelectionBounds(Clamp32(n.left), Clamp32(n.top), Clamp32(n.width), Clamp32(n.height));
            return;
        }
    }
}

void TPGImage::PicBoxMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { EndDrag(); }

// Reached from a release, from a move without the left button and from the scroll timer. Without a
// running drag it just drops the timer and refreshes the cursor.
void TPGImage::EndDrag() {
    const TDragAction drag = dragAction_;
    if (drag != TDragAction::daNone) {
        // Cleared before the mouse is released and the handlers run, so an event arriving in
        // between finds no drag and OnSelectionMade is not called twice for it.
        dragAction_ = TDragAction::daNone;
        box_->releaseMouse();
        if (IsSelectionDrag(drag)) {
            // Has an effect only if the selection was switched off during the drag, for example by
            // a handler; then it is shown again before being reported.
            SetSelection(true);
            if (OnSelectionMade) OnSelectionMade(this);
        }
    }
    scrollTimer_.reset();
    dragAction_ = TDragAction::daNone;
    // Comes after dragAction_ is cleared, since CursorAt picks the grab or the hand cursor by it.
    UpdateBoxCursor();
}

// A pointer held still outside the viewport sends no moves, so the timer goes on scrolling from
// lastPointer_, 5 units per 50 ms on each axis. The button is asked for directly because the
// release may have gone to another window.
void TPGImage::ScrollTimerTick() {
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        EndDrag();
        return;
    }
    const QPoint p = lastPointer_;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const QSize client = viewport()->size();
    // QScrollBar bounds the value to its range, so a step from 3 stops at the minimum instead of
    // going to -2.
    if (p.x() < 0 && h->value() > 0) h->setValue(h->value() - 5);
    if (p.y() < 0 && v->value() > 0) v->setValue(v->value() - 5);
    if (p.x() >= client.width() && h->value() < h->maximum()) h->setValue(h->value() + 5);
    if (p.y() >= client.height() && v->value() < v->maximum()) v->setValue(v->value() + 5);
}

// Takes p in box coordinates. Later rules override earlier ones: the box's own cursor, hand or
// grab, cross, move, then a handle's sizing cursor. This order has to agree with what
// PicBoxMouseDown would start at the same point.
QCursor TPGImage::CursorAt(QPoint p) const {
    QCursor cursor = picBoxCursor_;
    const TActionMode mode = actionMode_;
    if ((mode == TActionMode::amMoveImage || mode == TActionMode::amMoveSelectionMoveImage) && CanScroll())
        cursor = dragAction_ == TDragAction::daMoveImage ? PGGrabCursor() : PGHandCursor();
    if (mode == TActionMode::amMoveResizeCreateSelection) cursor = PGCrossCursor();
    const TSelectionBounds s{selectionBounds_.left, selectionBounds_.top, selectionBounds_.width, selectionBounds_.height};
    const TRect64 box = SelectionBoxRect(s, Scale());
    const bool selectionMode = mode == TActionMode::amMoveResizeCreateSelection || mode == TActionMode::amMoveSelection ||
                               mode == TActionMode::amMoveSelectionMoveImage;
    if (selectionMode && selection_ && box.Contains({p.x(), p.y()})) cursor = PGMoveCursor();
    if (mode == TActionMode::amMoveResizeCreateSelection && selection_) {
        // Indexed like HandleRects: the top row from the left, the two sides, then the bottom row.
        // A change of order there must be repeated here.
        static constexpr Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                                      Qt::SizeHorCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor};
        const auto handles = HandleRects(box);
        for (int i = 0; i < 8; ++i)
            if (handles[i].Contains({p.x(), p.y()})) {
                cursor = QCursor(shapes[i]);
                break;
            }
    }
    // The hook comes after the built-in choice and is called on each cursor update, so it runs
    // often while the mouse moves.
    if (PicBoxOnSetCursor) PicBoxOnSetCursor(const_cast<TPGImage*>(this), cursor);
    return cursor;
}

void TPGImage::UpdateBoxCursor() { box_->setCursor(CursorAt(lastPointer_ - box_->pos())); }

}  // namespace varnelo

/*
 * Keeps one optional cursor per slot in a function-local array: creation fills the slots from the
 * engine's masks, destruction empties them, and the getters copy out what is there or else an
 * arrow.
 */
#include "platform/Cursors.h"

#include <QBitmap>
#include <array>
#include <optional>

namespace varnelo {

namespace {

enum CursorSlot { Hand, Grab, Cross, Move, SlotCount };

std::array<std::optional<QCursor>, SlotCount>& Made() {
    static std::array<std::optional<QCursor>, SlotCount> cursors;
    return cursors;
}

QCursor Get(CursorSlot slot) {
    const auto& cursor = Made()[slot];
    return cursor ? *cursor : QCursor(Qt::ArrowCursor);
}

}  // namespace

// A Qt cursor bitmap is 1 for black, its mask 1 for every pixel that is not transparent.
QCursor CursorFromMask(const TCursorMask& mask) {
    std::array<uchar, CursorSize * CursorSize / 8> black{}, opaque{};
    for (std::size_t i = 0; i < black.size(); ++i) {
        // Eight mask pixels by example: AndMask 0xF0 with XorMask 0x0C gives opaque 0x0F and black
        // 0x03, so from the left four pixels are transparent, two white and two black. Where both
        // masks have a 1 the pixel is transparent too.
        opaque[i] = static_cast<uchar>(~mask.AndMask[i]);
        black[i] = static_cast<uchar>(~mask.AndMask[i] & ~mask.XorMask[i]);
    }
    const QSize size(CursorSize, CursorSize);
    return QCursor(QBitmap::fromData(size, black.data(), QImage::Format_Mono),
                   QBitmap::fromData(size, opaque.data(), QImage::Format_Mono), mask.HotX, mask.HotY);
}

QCursor PGHandCursor() { return Get(Hand); }
QCursor PGGrabCursor() { return Get(Grab); }
QCursor PGCrossCursor() { return Get(Cross); }
QCursor PGMoveCursor() { return Get(Move); }

void CreatePGCursors() {
    auto& made = Made();
    made[Hand] = CursorFromMask(PGHandCursorMask);
    made[Grab] = CursorFromMask(PGGrabCursorMask);
    made[Cross] = CursorFromMask(PGCrossCursorMask);
    made[Move] = CursorFromMask(PGMoveCursorMask);
}

void DestroyPGCursors() {
    for (auto& cursor : Made()) cursor.reset();
}

}  // namespace varnelo

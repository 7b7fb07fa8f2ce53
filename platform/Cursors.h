#pragma once
// The viewer's four cursors, made from the engine's masks.

#include <QCursor>

#include "engine/core/CursorMasks.h"

namespace varnelo {

QCursor CursorFromMask(const TCursorMask& mask);

// Made by InitializePlatform; before it and after FinalizePlatform the arrow cursor.
QCursor PGHandCursor();
QCursor PGGrabCursor();
QCursor PGCrossCursor();
QCursor PGMoveCursor();

void CreatePGCursors();
void DestroyPGCursors();

}  // namespace varnelo

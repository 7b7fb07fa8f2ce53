#pragma once
// The viewer's four cursors, made from the engine's masks.

#include <QCursor>

#include "engine/core/CursorMasks.h"

namespace varnelo {

// A cursor with the mask's black, white and transparent pixels and its hot spot.
QCursor CursorFromMask(const TCursorMask& mask);

// Made by InitializePlatform; before it and after FinalizePlatform the arrow cursor.
QCursor PGHandCursor();
QCursor PGGrabCursor();
QCursor PGCrossCursor();
QCursor PGMoveCursor();

// Makes the four cursors from their masks; DestroyPGCursors drops them again.
void CreatePGCursors();
void DestroyPGCursors();

}  // namespace varnelo

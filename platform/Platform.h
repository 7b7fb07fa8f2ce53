#pragma once
// Start and end of the desktop floor.

namespace varnelo {

// Call once a QApplication exists: Language from the desktop's locale with Qt's
// translation to match, the four cursors, the canvas factory and the warning box. A
// second call does nothing.
void InitializePlatform();
// Before the engine shuts down at program end: destroys the cursors, releases every
// canvas surface, and removes Qt's translation, the canvas factory and the warning box.
// Canvases destroyed afterwards are safe.
void FinalizePlatform();

}  // namespace varnelo

/*
 * Switches the desktop services on and off as a pair, with one flag making a repeated start or end
 * do nothing.
 */
#include "platform/Platform.h"

#include "platform/Canvas.h"
#include "platform/Cursors.h"
#include "platform/Language.h"
#include "platform/WarningBox.h"

namespace varnelo {

namespace {
bool started = false;
// Installed by address, so it has static storage and outlives the time it is installed.
TDesktopWarningBox desktopWarningBox;
}  // namespace

void InitializePlatform() {
    if (started) return;
    started = true;
    DialogsInit();
    ApplyQtTranslations();
    CreatePGCursors();
    SetCanvasFactory(MakePGCanvas);
    SetWarningBox(&desktopWarningBox);
}

void FinalizePlatform() {
    if (!started) return;
    started = false;
    DestroyPGCursors();
    ReleaseAllPGCanvasHandles();
    RemoveQtTranslations();
    SetCanvasFactory({});
    SetWarningBox(nullptr);
}

}  // namespace varnelo

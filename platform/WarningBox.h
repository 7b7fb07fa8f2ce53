#pragma once
// The engine's warnings shown on the desktop.

#include "engine/core/WarningBox.h"

namespace varnelo {

// MessageDlg is the warning-type message dialog in the user's language; MessageBox a
// box with the given title, the exclamation icon and the toolkit's own OK and Cancel
// buttons (named "OK" and "Cancel"). Off the user-interface thread, or without an
// application, every warning counts as answered with OK, as with no box installed.
class TDesktopWarningBox final : public TWarningBox {
public:
    bool MessageDlg(const std::string& text, TWarningButtons buttons) override;
    bool MessageBox(const std::string& title, const std::string& text, TWarningButtons buttons) override;
};

}  // namespace varnelo

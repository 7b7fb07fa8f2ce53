/*
 * Forwards warnings to one box shared by the whole process.
 */
#include "engine/core/WarningBox.h"

#include <atomic>

namespace varnelo {

namespace {
std::atomic<TWarningBox*> installedBox{nullptr};
}

void SetWarningBox(TWarningBox* box) { installedBox = box; }
TWarningBox* GetWarningBox() { return installedBox; }

bool WarningMessageDlg(const std::string& text, TWarningButtons buttons) {
    // Loaded once, so that the null test and the call see the same box even if another thread
    // installs a different one in between.
    TWarningBox* box = installedBox;
    return box == nullptr || box->MessageDlg(text, buttons);
}

bool WarningMessageBox(const std::string& title, const std::string& text, TWarningButtons buttons) {
    TWarningBox* box = installedBox;
    return box == nullptr || box->MessageBox(title, text, buttons);
}

}  // namespace varnelo

#pragma once
// The engine's warnings reach the user through this interface, which the desktop
// floor fills in. With none installed, every warning counts as answered with OK.

#include <string>

namespace varnelo {

enum class TWarningButtons { OK, OKCancel };

class TWarningBox {
public:
    virtual ~TWarningBox() = default;
    // A modal message dialog of the warning type, titled and labelled in the user's language.
    // True when the user chose OK.
    virtual bool MessageDlg(const std::string& text, TWarningButtons buttons) = 0;
    // A modal message box with the given title (English) and the exclamation icon.
    virtual bool MessageBox(const std::string& title, const std::string& text, TWarningButtons buttons) = 0;
};

// Installs the box (not owned); nullptr removes it.
void SetWarningBox(TWarningBox* box);
TWarningBox* GetWarningBox();

// Through the installed box, or true when there is none.
bool WarningMessageDlg(const std::string& text, TWarningButtons buttons);
bool WarningMessageBox(const std::string& title, const std::string& text, TWarningButtons buttons);

}  // namespace varnelo

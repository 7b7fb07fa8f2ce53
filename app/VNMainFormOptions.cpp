// The options command: the dialog filled from the settings, and after OK its values taken over.

#include "app/OptionsValues.h"
#include "app/VNMainForm.h"
#include "app/VNOptionsForm.h"

namespace varnelo {

void TVNMainForm::OptionsMainMenuItemClick() {
    TVNOptionsForm options(ResultPGImage, this);
    options.SetValues(OptionsFromSettings());
    if (options.exec() != QDialog::Accepted) return;
    // Every value is checked before any is taken over: a bad one leaves all settings as they were.
    TakeOverOptions(options.Values());
    UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
    ApplyLanguage();
}

}  // namespace varnelo

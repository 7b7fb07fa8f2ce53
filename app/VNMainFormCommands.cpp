// The commands that bring a source in and a result out: open, the command line, save as.

#include <QApplication>
#include <QFileInfo>

#include "app/FileNames.h"
#include "app/Settings.h"
#include "app/VNMainForm.h"
#include "components/dialogs/PreviewFileDialog.h"
#include "components/viewer/PGImage.h"
#include "engine/core/ScopeExit.h"
#include "engine/formats/LoadSave.h"
#include "engine/image/PixelGraphic.h"
#include "platform/FilePath.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"

namespace varnelo {

// Shared by the open dialog and by files dropped on the window. A failed read leaves as an
// exception once the run has been scheduled again, so the caller has to report it. The name is
// expected with '/' between its folders.
void TVNMainForm::LoadSource(const QString& fileName) {
    // A run that was due or under way works on the source as it stands; when the read fails,
    // nothing has changed and it is due again.
    const bool due = ThreadStartTimer->isActive() || FBusy;
    // The timer and the busy flag have to be read before this call: it stops the timer, so
    // isActive() would afterwards be false and a waiting run would be forgotten when the read
    // fails.
    StopProcessing();
    // Set before reading, so that it follows also a file that can't be read.
    AppSettings.OpenDir = FolderOf(fileName);
    // Read into a picture of our own, which becomes the source only once it is read: a failed
    // read keeps the source, the result and the controls as they were. A name without a file
    // part loads nothing and leaves an empty source.
    auto picture = std::make_unique<TPixelGraphic>();
    // With "pics/a.png" the part after the slash is "a.png"; with "pics/" it is empty and the read
    // is skipped. A name without any slash gives -1 + 1 = 0, so the whole name counts as the file
    // part.
    if (!fileName.mid(fileName.lastIndexOf('/') + 1).isEmpty()) {
        // Both settings are carried over from the current source before the read, so that they are
        // in force while the file is being read.
        picture->SetReadWarningAction(SourcePGImage->GetReadWarningAction());
        picture->SetBackGroundColor(SourcePGImage->GetBackGroundColor());
        const bool hourGlass = SourcePGImage->GetShowHourGlass();
        if (hourGlass) QApplication::setOverrideCursor(Qt::WaitCursor);
        // Runs when the block is left, by an exception too. Qt stacks override cursors, so one set
        // needs exactly one restore; the flag is copied once, which keeps the two paired even if
        // the viewer's setting changes in between.
        const TScopeExit cursor([hourGlass] {
            if (hourGlass) QApplication::restoreOverrideCursor();
        });
        try {
            LoadFromFile(*picture, PathOf(fileName));
        } catch (...) {
            // Starts the full wait anew. A run that was under way has only been asked to abort; if
            // it is still unwinding when the timer fires, the timer handler puts the new run off.
            if (due) ScheduleProcessing();
            throw;
        }
    }
    // Ownership passes to the viewer here, after the last step that can fail on a bad file.
    SourcePGImage->SetPixelGraphic(std::move(picture));
    // No control counts as edited, so the sender is null; the SourceChanged branch works out both
    // pixel sizes again from the percentages and drops the old result.
    UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
}

// Cancelling changes nothing, not even the remembered folder, as that is set in LoadSource.
void TVNMainForm::SourceOpenBitBtnClick() {
    PGOpenDialog->FileName.clear();
    PGOpenDialog->InitialDir = AppSettings.OpenDir;
    if (PGOpenDialog->Execute(this)) LoadSource(PGOpenDialog->FileName);
}

// Gives the question to ask before saving in a format that suits the result badly, or an empty
// text when there is nothing to ask. The comparisons are exact, so the extension must come in
// lower case and without its dot.
QString TVNMainForm::SaveHint(const QString& ext, const TPixelGraphic& result) {
    using enum TPaletteIdent;
    const DepthClass depth = result.GetDepthClass();
    const TPaletteIdent ident = result.GetPaletteIdent();
    if (ext == "jpg" || ext == "jpeg" || ext == "jif") {
        // Either condition is enough here: a 24 bit result passes, and so does one with the 256
        // grays, but 8 bits with another palette bring the question.
        if (depth == DepthClass::Bits24 || ident == pGray256) return {};
        return UiText({.de = "Das JPG-Format eignet sich besonders für die Speicherung von True-Color Grafiken oder "
                         "Grafiken mit 256 Graustufen. Um eine maximale Qualität zu erhalten sollten Sie daher auf "
                         "der \"Ergebnis\"-Seite \"8 Bit (256 Farben), Grau 256\" bzw. \"24 Bit (True Color)\" "
                         "wählen. Für die Speicherung von Grafiken mit bestimmten Paletten benutzen Sie besser ein "
                         "anderes Dateiformat, z.B. BMP oder PNG.\r\rTrotzdem speichern?",
                   .en = "The JPG-format is specially suited to save True-Color graphics or graphics with 256 "
                         "shades of gray. You should select \"8 bit (256 colors), Gray 256\" or 24 bit (True "
                         "Color)\" on the \"Result\"-page to achieve best quality. You should use another "
                         "format, e.g. BMP or PNG, to save graphics with special palettes.\r\rSave anyway?"});
    }
    if (ext == "ppm") {
        if (depth == DepthClass::Bits24) return {};
        return UiText({.de = "Das PPM-Format eignet sich besonders für die Speicherung von True-Color Grafiken. Um eine "
                         "maximale Qualität zu erhalten sollten Sie daher auf der \"Ergebnis\"-Seite \"24 Bit (True "
                         "Color)\" wählen. Für die Speicherung von Grafiken mit bestimmten Paletten benutzen Sie "
                         "besser ein anderes Dateiformat, z.B. BMP oder PNG.\r\rTrotzdem speichern?",
                   .en = "The PPM-format is specially suited to save True-Color graphics. You should select 24 "
                         "bit (True Color)\" on the \"Result\"-page to achieve best quality. You should use "
                         "another format, e.g. BMP or PNG, to save graphics with special palettes.\r\rSave "
                         "anyway?"});
    }
    if (ext == "pgm") {
        // Depth and palette must both fit, so a 24 bit result is questioned here although it
        // passes for JPG.
        if (depth == DepthClass::Bits8 && ident == pGray256) return {};
        return UiText({.de = "Das PGM-Format eignet sich besonders für die Speicherung von Grafiken mit 256 Graustufen. "
                         "Um eine maximale Qualität zu erhalten sollten Sie daher auf der \"Ergebnis\"-Seite \"8 "
                         "Bit (256 Farben), Grau 256\" wählen. Für die Speicherung von True-Color Grafiken oder "
                         "Grafiken mit bestimmten Paletten benutzen Sie besser ein anderes Dateiformat.\r\rTrotzdem "
                         "speichern?",
                   .en = "The PGM-format is specially suited to save graphics with 256 shades of gray. You "
                         "should select \"8 bit (256 colors), Gray 256\" on the \"Result\"-page to achieve best "
                         "quality. You should use another format to save graphics with special palettes or "
                         "True-Color graphics.\r\rSave anyway?"});
    }
    if (ext == "pbm") {
        if (depth == DepthClass::Bits1 && ident == pBlackWhite) return {};
        return UiText({.de = "Das PBM-Format eignet sich besonders für die Speicherung von Schwarz-Weiß "
                         "Grafiken.\r\rTrotzdem speichern?",
                   .en = "The PBM-format is specially suited to save Black&&White graphics.\r\rSave anyway?"});
    }
    // Any other extension, an empty one included, is saved without a question.
    return {};
}

// Saves the result that the viewer holds once the dialog has closed. Cancelling the dialog, a
// missing result or a declined hint each end the command before anything is written.
void TVNMainForm::ResultSaveToFileAsBitBtnClick() {
    PGSaveDialog->FileName.clear();
    PGSaveDialog->InitialDir = AppSettings.SaveDir;
    if (!PGSaveDialog->Execute(this)) return;
    const QString fileName = PGSaveDialog->FileName;
    // The suffix is what follows the last dot, so "scan.v2.JPG" gives "jpg", the form that
    // SaveHint compares with.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    // Follows the chosen folder also when a hint then cancels the save.
    AppSettings.SaveDir = FolderOf(fileName);
    TPixelGraphic* result = ResultPGImage->WaitForPixelGraphic();
    if (result == nullptr) return;
    // An empty hint skips the message box altogether. Any answer but Yes gives up the save.
    if (const QString hint = SaveHint(ext, *result); !hint.isEmpty() &&
        MessageDlg(hint, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != TModalResult::mrYes)
        return;
    // The gamma is set on the viewer's own result, not on a copy, so it stays there after the
    // save. Without a source the result keeps the gamma it has.
    if (const TPixelGraphic* source = SourcePGImage->GetPixelGraphic()) result->SetGamma(source->GetGamma());
    result->SetSaveColorResWarningAction(TPGWarningAction::pgwaIgnore);
    SaveToFile(*result, PathOf(fileName));
}

}  // namespace varnelo

// The commands that move pictures in and out by other ways than open and save: a dropped
// file, the clipboard, the printer and the individual palette.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPrinter>
#include <QUrl>
#include <memory>

#include "app/Settings.h"
#include "app/VNMainForm.h"
#include "components/dialogs/PreviewFileDialog.h"
#include "components/viewer/PGImage.h"
#include "engine/formats/LoadSave.h"
#include "engine/image/PixelGraphic.h"
#include "platform/Clipboard.h"
#include "platform/ErrorBox.h"
#include "platform/FilePath.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"
#include "platform/Print.h"

namespace varnelo {

namespace {

// The whole path of the first local file among the dropped items, or empty.
QString FirstLocalFile(const QMimeData* data) {
    if (data == nullptr) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

// A drop of files is taken as a copy whatever the source proposes: taken as a move, the
// source may delete the user's original. A source that does not allow copying is refused,
// as Qt would turn the copy back into the move it proposed.
bool TakesAsCopy(const QDropEvent& event) {
    return !FirstLocalFile(event.mimeData()).isEmpty() && event.possibleActions().testFlag(Qt::CopyAction);
}

// Tells the source whether the drop is taken, and then as a copy.
void Answer(QDropEvent& event, bool taken) {
    if (!taken) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
}

}  // namespace

void TVNMainForm::dragEnterEvent(QDragEnterEvent* event) { Answer(*event, TakesAsCopy(*event)); }

void TVNMainForm::dragMoveEvent(QDragMoveEvent* event) { Answer(*event, TakesAsCopy(*event)); }

void TVNMainForm::dropEvent(QDropEvent* event) {
    const bool taken = TakesAsCopy(*event);
    // The drop is over for the other program whatever the load then does.
    Answer(*event, taken);
    if (taken) Guarded([&] { LoadSource(FirstLocalFile(event->mimeData())); });
}

void TVNMainForm::SourceLoadFromClipboardBitBtnClick() {
    if (!ClipboardHasBitmap()) return;
    TPixelGraphic* source = SourcePGImage->WaitForPixelGraphic();
    if (source == nullptr) return;
    // A paste that fails leaves the source as it was: nothing to refresh, nothing to compute.
    PasteFromClipboard(*source);
    UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
}

void TVNMainForm::ResultSaveToClipboardBitBtnClick() {
    if (const TPixelGraphic* result = ResultPGImage->WaitForPixelGraphic()) CopyToClipboard(*result);
}

QPrinter& TVNMainForm::Printer() {
    if (!FPrinter) FPrinter = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

void TVNMainForm::PrintPicture(TPGImage& viewer) {
    if (TPixelGraphic* picture = viewer.WaitForPixelGraphic()) Print(*picture, Printer(), true, true, this);
}

void TVNMainForm::FilePrintSourceMainMenuItemClick() { PrintPicture(*SourcePGImage); }

void TVNMainForm::FilePrintResultMainMenuItemClick() { PrintPicture(*ResultPGImage); }

void TVNMainForm::PaletteOpenMainMenuItemClick() {
    PalettePGOpenDialog->Title = UiText({.de = "Individuelle Palette laden", .en = "Load individual palette"});
    if (!PalettePGOpenDialog->Execute(this)) return;
    auto palette = std::make_unique<TPixelGraphic>();
    LoadFromFile(*palette, PathOf(PalettePGOpenDialog->FileName));
    // The pixels go, the palette stays.
    palette->SetWidth(0);
    palette->SetHeight(0);
    const int count = palette->GetPaletteCount();
    if (count < 1 || count > 256) {
        ShowMessage(UiText({.de = "Keine Palette!", .en = "No Palette!"}));
        return;
    }
    IndividualPalette = std::move(palette);
    UpdateControls(nullptr, {.RefreshPalettes = true});
}

}  // namespace varnelo

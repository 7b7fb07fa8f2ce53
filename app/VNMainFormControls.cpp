// The result page's logic: every change of a result control ends in UpdateControls, which
// turns the controls into settings and schedules a computation.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>

#include "app/PaletteChoice.h"
#include "app/Settings.h"
#include "app/SizeConversion.h"
#include "app/SizeEdit.h"
#include "app/StatusBar.h"
#include "app/VNMainForm.h"
#include "components/viewer/PGImage.h"
#include "engine/image/PixelGraphic.h"
#include "platform/Clipboard.h"
#include "platform/ErrorBox.h"
#include "platform/Language.h"

namespace varnelo {

namespace {

// The percentage in an edit; a text that is no number becomes "0", selected, and counts 0,
// as does a negative number (whose text stays).
TDecimal PercentOf(TSizeEdit* edit) {
    const auto number = ParseDecimal(edit->text());
    if (!number) {
        // Writing to the edit here raises no new UpdateControls, since that method, the only
        // caller, has disconnected the result events first.
        edit->setText("0");
        // With the 0 selected the next digit replaces it: typing 5 gives "5" and not "05".
        edit->setSelection(0, 1);
        return {};
    }
    return number->Negative() ? TDecimal{} : *number;
}

// The counterpart of PercentOf for whole pixels, with the same treatment of unreadable and
// negative texts: "-20" stays in the edit and counts 0.
int PixelsOf(TSizeEdit* edit) {
    const auto number = ParseInteger(edit->text());
    if (!number) {
        edit->setText("0");
        edit->setSelection(0, 1);
        return 0;
    }
    return *number < 0 ? 0 : *number;
}


}  // namespace

// A missing picture is reported as 0 × 0, so callers need only one test, both sides above 0, for a
// missing and an empty source alike.
std::pair<int, int> TVNMainForm::SourceSize() {
    const TPixelGraphic* source = SourcePGImage->WaitForPixelGraphic();
    return source != nullptr ? std::pair{source->GetWidth(), source->GetHeight()} : std::pair{0, 0};
}

void TVNMainForm::UpdateSourceLabels() {
    const TPixelGraphic* source = SourcePGImage->WaitForPixelGraphic();
    if (source == nullptr || source->GetWidth() <= 0 || source->GetHeight() <= 0) {
        SourceSizeLabel->clear();
        SourceColorLabel->clear();
        return;
    }
    SourceSizeLabel->setText(UiText({.de = "Breite: %1; Höhe: %2", .en = "Width: %1; Height: %2"})
                                 .arg(source->GetWidth())
                                 .arg(source->GetHeight()));
    const int bits = source->GetBitsPerPixel();
    // The shift is done in 64 bits: 8 bits give 256 colors, 24 give 16777216, and even 32 would
    // not overflow.
    QString colors = UiText({.de = "Bits pro Pixel: %1; Max. Farben: %2", .en = "Bits per pixel: %1; Max. colors: %2"})
                         .arg(bits)
                         .arg(std::int64_t{1} << bits);
    // Palette entries are shown for the depths below true color only.
    if (source->GetDepthClass() != DepthClass::Bits24)
        colors += UiText({.de = "; Paletteneinträge: %1", .en = "; Palette-entries: %1"}).arg(source->GetPaletteCount());
    SourceColorLabel->setText(colors);
}

void TVNMainForm::SetResultCommandsEnabled(bool on) {
    for (QAction* item : {FileSaveAsMainMenuItem, CopyMenuItem, FilePrintResultMainMenuItem}) item->setEnabled(on);
    ResultSaveToFileAsBitBtn->setEnabled(on);
    ResultSaveToClipboardBitBtn->setEnabled(on);
}

// Brings the controls into agreement, copies them into the settings and schedules a run. The
// sender tells which control the user changed, so that the others follow it and not the reverse;
// null means none. The steps build on each other: sizes first, then palettes, then the visibility
// that depends on both, and last the settings.
void TVNMainForm::UpdateControls(QObject* sender, TControlsChange change) {
    // Texts, combo box indexes and the slider signal a change also when code sets them, so each
    // write below would otherwise call this method again.
    DisconnectResultEvents();
    StopProcessing();
    // Plain variables, not a structured binding, since the lambdas below capture them.
    const std::pair<int, int> sourceSize = SourceSize();
    const int sourceWidth = sourceSize.first;
    const int sourceHeight = sourceSize.second;
    const bool source = sourceWidth > 0 && sourceHeight > 0;

    if (change.SourceChanged) {
        // A run under way holds a reference to this copy while it pumps events, so the copy may be
        // freed only when no run is busy. If it is kept, the next run sees from the viewer's
        // change count that it is out of date.
        if (!FBusy) FRunSource.reset();
        UpdateSourceLabels();
        if (TPixelGraphic* result = ResultPGImage->WaitForPixelGraphic()) {
            // The old result doesn't belong to the new source. It is emptied rather than removed,
            // and the commands that would save, copy or print it are switched off with it.
            result->SetHeight(0);
            result->SetWidth(0);
        }
        SetResultCommandsEnabled(false);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 Result1BitRB, ResultPalette1BitComboBox, Result4BitRB, ResultPalette4BitComboBox, Result8BitRB,
                 ResultPalette8BitComboBox, Result24BitRB, ResultWidthPercentEdit, ResultWidthPixelsEdit,
                 ResultHeightPercentEdit, ResultHeightPixelsEdit, ResultKeepAspectRatioCB, ResultStretchModeFastRB,
                 ResultStretchModePreciseRB, SharpenTrackBar, NoBorderRB, RectBorderRB, OvalBorderRB})
            control->setEnabled(source);
        FilePrintSourceMainMenuItem->setEnabled(source);
        // Naming a percentage edit as the sender keeps the percentages and works out the pixels
        // for the new source: 50 % of 800 × 600 becomes 400 × 300. Neither call sets
        // SourceChanged, so the recursion ends after one level.
        UpdateControls(ResultWidthPercentEdit, {.RefreshPalettes = true});
        UpdateControls(ResultHeightPercentEdit, {.RefreshPalettes = true});
        // Each of the two calls ended by connecting the events again, and the rest of this method
        // still writes to the controls.
        DisconnectResultEvents();
    }

    const bool keep = ResultKeepAspectRatioCB->isChecked();
    // The percentage is copied as text and the pixels are derived from it: for an 800 × 600
    // source, a width of 25 % puts "25" and 150 pixels in the height edits. The width text must be
    // cleaned up before, which the callers see to by setting it or by passing it through
    // PercentOf.
    auto heightFollowsWidth = [&] {
        ResultHeightPercentEdit->setText(ResultWidthPercentEdit->text());
        ResultHeightPixelsEdit->setText(QString::number(PercentToPixels(sourceHeight, PercentOf(ResultHeightPercentEdit))));
    };
    auto widthFollowsHeight = [&] {
        ResultWidthPercentEdit->setText(ResultHeightPercentEdit->text());
        ResultWidthPixelsEdit->setText(QString::number(PercentToPixels(sourceWidth, PercentOf(ResultWidthPercentEdit))));
    };
    // Only the partner of the edited field is rewritten, never a readable text in the field
    // itself, so typing isn't disturbed. A pixel size typed by the user is turned into a
    // percentage first, for example 200 of 800 into 25, and the other side then follows that
    // percentage.
    if (sender == ResultWidthPercentEdit) {
        ResultWidthPixelsEdit->setText(QString::number(PercentToPixels(sourceWidth, PercentOf(ResultWidthPercentEdit))));
        if (keep) heightFollowsWidth();
    } else if (sender == ResultWidthPixelsEdit) {
        ResultWidthPercentEdit->setText(DecimalToText(PixelsToPercent(PixelsOf(ResultWidthPixelsEdit), sourceWidth)));
        if (keep) heightFollowsWidth();
    } else if (sender == ResultHeightPercentEdit) {
        ResultHeightPixelsEdit->setText(QString::number(PercentToPixels(sourceHeight, PercentOf(ResultHeightPercentEdit))));
        if (keep) widthFollowsHeight();
    } else if (sender == ResultHeightPixelsEdit) {
        ResultHeightPercentEdit->setText(DecimalToText(PixelsToPercent(PixelsOf(ResultHeightPixelsEdit), sourceHeight)));
        if (keep) widthFollowsHeight();
    } else if (sender == ResultKeepAspectRatioCB && keep) {
        // When the box is ticked the width wins and the height is adjusted to it. Unticking it
        // leaves both sizes alone.
        heightFollowsWidth();
    }
    // Choosing a palette also chooses its depth. The loop ends at 3 because the fourth radio
    // button, 24 bit, has no combo box; the first three must stand in the same order as the combo
    // boxes.
    for (int depth = 0; depth < 3; ++depth)
        if (sender == FPaletteComboBoxes[depth]) FDepthRadioButtons[depth]->setChecked(true);

    if (source) {
        // The choice in the controls goes into the settings before the lists are rebuilt, and is
        // read once more afterwards because the rebuilt lists may have another selection.
        ReadPaletteSelection();
        if (change.RefreshPalettes) {
            FillPaletteCombos();
            ReadPaletteSelection();
        }
        ResultDitheringCB->setVisible(!Result24BitRB->isChecked());
        using enum TPaletteIdent;
        // The selection is an index into PaletteTable. The weighting box is offered just for black
        // and white and the gray palettes.
        const TPaletteIdent ident = PaletteTable[AppSettings.PaletteSelection].Ident;
        ResultRGBWeightingCB->setVisible(ident == pBlackWhite || ident == pSysGray4 || ident == pGray4 ||
                                         ident == pGray16 || ident == pGray236 || ident == pGray256);
    }
    // True when a source side is twice the result side plus one: 801 pixels reduced to 400 match,
    // as 801 = 2 * 400 + 1. A side of 1 is excluded, since it would match a result of 0. The
    // doubling is done in 64 bits so that a large typed number can't overflow.
    const bool interference =
        source && sourceWidth >= 2 && sourceHeight >= 2 &&
        (sourceWidth == 2 * static_cast<std::int64_t>(ResultWidthPixelsEdit->Integer()) + 1 ||
         sourceHeight == 2 * static_cast<std::int64_t>(ResultHeightPixelsEdit->Integer()) + 1);
    InterferenceLabel->setVisible(interference);
    InterferenceCB->setVisible(interference);

    // Read only now, when the controls have their final state. A hidden check box keeps its tick
    // and is stored like a visible one.
    AppSettings.Dithering = ResultDitheringCB->isChecked();
    AppSettings.RGBWeighting = ResultRGBWeightingCB->isChecked();
    AppSettings.StretchMode = ResultStretchModeFastRB->isChecked() ? TStretchMode::smFast : TStretchMode::smPrecise;
    AppSettings.Sharpen = SharpenTrackBar->value();
    SharpenPercentLabel->setText(QString::number(AppSettings.Sharpen) + '%');
    // No border gives false and false, a rectangle true and false, an oval true and true.
    AppSettings.DoBorder = RectBorderRB->isChecked() || OvalBorderRB->isChecked();
    AppSettings.BorderEllipse = OvalBorderRB->isChecked();
    AppSettings.MinimizeInterference = InterferenceCB->isChecked();
    AppSettings.KeepAspectRatio = keep;

    // Scheduled without a source as well; the run then finds an empty picture and ends without a
    // result. The events come back last, when nothing more is written to the controls.
    ScheduleProcessing();
    ConnectResultEvents();
}

// The focused widget stands in for the sender, which is how UpdateControls recognises the edit
// being typed in. A widget it doesn't compare with just has its value stored.
void TVNMainForm::ResultSettingChange() { UpdateControls(focusWidget(), {}); }

void TVNMainForm::ResultPaletteChange() { UpdateControls(focusWidget(), {.RefreshPalettes = true}); }

// Disconnecting first keeps a second call from connecting a control twice. Every connection made
// here is kept in FResultConnections, the list by which DisconnectResultEvents finds it again, so
// a new control has to be added in the same way.
void TVNMainForm::ConnectResultEvents() {
    DisconnectResultEvents();
    auto& c = FResultConnections;
    for (QRadioButton* radio : FDepthRadioButtons)
        c.push_back(connect(radio, &QRadioButton::clicked, this, Guard(this, &TVNMainForm::ResultPaletteChange)));
    for (int depth = 0; depth < 3; ++depth)
        c.push_back(connect(FPaletteComboBoxes[depth], &QComboBox::currentIndexChanged, this,
                            Guard(this, &TVNMainForm::ResultPaletteChange)));
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             ResultStretchModePreciseRB, ResultStretchModeFastRB, NoBorderRB, RectBorderRB, OvalBorderRB, InterferenceCB,
             ResultRGBWeightingCB, ResultDitheringCB, ResultKeepAspectRatioCB})
        c.push_back(connect(button, &QAbstractButton::clicked, this, Guard(this, &TVNMainForm::ResultSettingChange)));
    c.push_back(connect(SharpenTrackBar, &QSlider::valueChanged, this, Guard(this, &TVNMainForm::ResultSettingChange)));
    for (TSizeEdit* edit : {ResultWidthPercentEdit, ResultWidthPixelsEdit, ResultHeightPercentEdit, ResultHeightPixelsEdit})
        c.push_back(connect(edit, &QLineEdit::textChanged, this, Guard(this, &TVNMainForm::ResultSettingChange)));
}

// Only the stored connections are cut; others on the same controls stay.
void TVNMainForm::DisconnectResultEvents() {
    for (const QMetaObject::Connection& connection : FResultConnections) disconnect(connection);
    FResultConnections.clear();
}

// A snapshot of the lists, selections and ticked depth as plain data, on which the palette
// functions outside the window work. An empty combo box gives the index -1.
TPaletteCombos TVNMainForm::CombosShown() const {
    TPaletteCombos combos;
    for (int depth = 0; depth < 3; ++depth) {
        const QComboBox* combo = FPaletteComboBoxes[depth];
        for (int i = 0; i < combo->count(); ++i) combos.Items[depth] << combo->itemText(i);
        combos.Selected[depth] = combo->currentIndex();
    }
    for (int depth = 0; depth < 4; ++depth)
        if (FDepthRadioButtons[depth]->isChecked()) combos.CheckedDepth = depth;
    return combos;
}

// The way back from CombosShown. The blocker keeps clearing and refilling silent even if the
// events are connected, as the index passes through values that nobody chose.
void TVNMainForm::ShowCombos(const TPaletteCombos& combos) {
    for (int depth = 0; depth < 3; ++depth) {
        QComboBox* combo = FPaletteComboBoxes[depth];
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(combos.Items[depth]);
        combo->setCurrentIndex(combos.Selected[depth]);
    }
    FDepthRadioButtons[combos.CheckedDepth]->setChecked(true);
}

// Takes a snapshot, lets the function of the same name in the namespace change it, and shows it
// again; the qualified call is needed because this member hides that function. A missing source or
// individual palette counts as 0 entries. Painting is off meanwhile, so the half-filled lists
// aren't seen.
void TVNMainForm::FillPaletteCombos() {
    FPaletteCombosFilled = true;
    ResultInnerColorPanel->setUpdatesEnabled(false);
    TPaletteCombos combos = CombosShown();
    const TPixelGraphic* source = SourcePGImage->WaitForPixelGraphic();
    varnelo::FillPaletteCombos(combos, source != nullptr ? source->GetPaletteCount() : 0,
                      IndividualPalette ? IndividualPalette->GetPaletteCount() : 0, AppSettings.OptimizedPaletteSize);
    ShowCombos(combos);
    ResultInnerColorPanel->setUpdatesEnabled(true);
}

void TVNMainForm::ReadPaletteSelection() {
    // Until the first filling the combo boxes say nothing about the choice, and reading them would
    // overwrite the palette in the settings.
    if (FPaletteCombosFilled) varnelo::ReadPaletteSelection(CombosShown());
}

// The hint is about the picture on the visible page, so it changes with the page.
void TVNMainForm::PageControlChange() { UpdateQualityHint(); }

void TVNMainForm::ClipboardChanged() {
    const bool offered = ClipboardHasBitmap();
    SourceLoadFromClipboardBitBtn->setEnabled(offered);
    PasteMenuItem->setEnabled(offered);
}

}  // namespace varnelo

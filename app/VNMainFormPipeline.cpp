// The pipeline as the window runs it: a one-shot timer coalesces changes, the stages run on
// the interface thread with events processed between rows, and the status bar reports.

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "app/Pipeline.h"
#include "app/Settings.h"
#include "app/SizeConversion.h"
#include "app/SizeEdit.h"
#include "app/StatusBar.h"
#include "app/VNMainForm.h"
#include "components/viewer/PGImage.h"
#include "engine/core/ScopeExit.h"
#include "platform/Clock.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"

namespace varnelo {

namespace {

constexpr int StartDelay = 1500;  // ms after the last change
constexpr int BusyRetry = 100;    // ms while an earlier run unwinds
constexpr int EventPump = 10;     // ms between two rounds of pending events

}  // namespace

void TVNMainForm::ScheduleProcessing() {
    StopProcessing();
    SetStatus(TProcessingState::stWaiting);
    ThreadStartTimer->start(StartDelay);
    ResultSaveToFileAsBitBtn->setEnabled(false);
    ResultSaveToClipboardBitBtn->setEnabled(false);
}

void TVNMainForm::StopProcessing() {
    ThreadStartTimer->stop();
    if (FBusy) FAbortRequested = true;
}

void TVNMainForm::ThreadStartTimerTimer() {
    ThreadStartTimer->stop();
    if (FBusy) {
        ThreadStartTimer->start(BusyRetry);
        return;
    }
    const TPixelGraphic* shown = SourcePGImage->WaitForPixelGraphic();
    const std::int64_t sourcePixels = shown != nullptr ? std::int64_t{shown->GetWidth()} * shown->GetHeight() : 0;
    const int width = ResultWidthPixelsEdit->Integer();
    const int height = ResultHeightPixelsEdit->Integer();
    const std::int64_t need = MemoryNeed(sourcePixels, width, height);
    if (need >= std::int64_t{AppSettings.MemWarning} << 20 &&
        MessageDlg(MemoryWarningText(need), TMsgDlgType::mtWarning,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != TModalResult::mrYes)
        return;

    FBusy = true;
    const TScopeExit idle([this] { FBusy = false; });
    shown = SourcePGImage->WaitForPixelGraphic();
    if (shown == nullptr || shown->GetWidth() <= 0 || shown->GetHeight() <= 0) return;
    ReadPaletteSelection();
    FAbortRequested = false;
    // The run works on copies: the source and its settings may change while it pumps events.
    // The source's copy is kept between runs and taken again only when the source viewer has
    // announced a change since: copying a 6000 × 4000 photograph costs a tenth of a run.
    const std::uint64_t sourceChanges = SourcePGImage->PictureChanges();
    if (!FRunSource || FRunSourceChanges != sourceChanges) {
        if (!FRunSource) FRunSource = std::make_unique<TPixelGraphic>();
        FRunSource->Assign(*shown);
        FRunSourceChanges = sourceChanges;
    }
    const TPixelGraphic& source = *FRunSource;
    const TPipelineSettings settings = CurrentPipelineSettings(width, height, InterferenceCB->isChecked());
    TPipelineHooks hooks;
    hooks.StageBegins = [this](TStage stage) { FStageText = StageName(stage); };
    hooks.Progress = [this](void*, int step, int max, bool& abort) { ProcessingProgress(step, max, abort); };
    hooks.AbortRequested = [this] { return FAbortRequested; };

    std::unique_ptr<TPixelGraphic> result;
    try {
        result = RunPipeline(source, settings, hooks);
    } catch (...) {
        SetStatus(TProcessingState::stWaiting);
        throw;
    }
    if (!result) {
        SetStatus(TProcessingState::stWaiting);
        return;
    }
    ResultPGImage->SetPixelGraphic(std::move(result));
    SetStatus(TProcessingState::stReady);
    // An empty result (a size that rounds to 0 pixels) can't be saved, copied or printed; the
    // commands would otherwise keep the state of the result before.
    const TPixelGraphic* shownResult = ResultPGImage->GetPixelGraphic();
    SetResultCommandsEnabled(shownResult != nullptr && shownResult->GetWidth() > 0 && shownResult->GetHeight() > 0);
    if (const auto percent = ParseDecimal(ResultWidthPercentEdit->text())) AppSettings.WidthPercent = ToLongDouble(*percent);
    if (const auto percent = ParseDecimal(ResultHeightPercentEdit->text())) AppSettings.HeightPercent = ToLongDouble(*percent);
}

void TVNMainForm::ProcessingProgress(int step, int max, bool& abort) {
    SetStatus(TProcessingState::stBusy, step, max);
    abort = FAbortRequested;
    const std::int64_t now = TickCount();
    if (now - FLastEventPump >= EventPump || now < FLastEventPump) {
        FLastEventPump = now;
        QApplication::processEvents();
    }
}

void TVNMainForm::SetStatus(TProcessingState state, int step, int max) {
    StatusBar->ShowStatus(state, step, max, FStageText);
    if (state != TProcessingState::stBusy) UpdateQualityHint();
}

void TVNMainForm::UpdateQualityHint() {
    const TPGImage* viewer = PageControl->currentWidget() == SourceTabSheet ? SourcePGImage : ResultPGImage;
    const TPixelGraphic* picture = viewer->GetPixelGraphic();
    StatusBar->ShowQualityHint(picture != nullptr && static_cast<int>(picture->GetDepthClass()) > DisplayDepthClass &&
                               picture->GetWidth() > 0 && picture->GetHeight() > 0);
}

}  // namespace varnelo

/*
 * Loads one selected file, shrinks the picture to the preview box, reduces it to the screen's
 * colours where needed and posts the result to the dialog's inbox. run takes these steps in order
 * and holds one current picture, which a step may replace with a new one. Loading and resampling
 * report through Progress, which posts events and hands a stop request back to the running step. A
 * build that fails, or is stopped before the last check, delivers no picture.
 */
#include "components/dialogs/PreviewWorker.h"

#include <algorithm>
#include <vector>

#include "components/workers/ScreenColors.h"
#include "engine/formats/LoadSave.h"
#include "engine/processing/Quantize.h"
#include "engine/processing/Resample.h"
#include "platform/Clock.h"

namespace varnelo {

TPreviewSize PreviewSizeInBox(int width, int height, int boxWidth, int boxHeight) {
    boxWidth = std::max(boxWidth, 1);
    boxHeight = std::max(boxHeight, 1);
    if (width <= boxWidth && height <= boxHeight) return {std::max(width, 1), std::max(height, 1)};
    // The side that limits the picture takes the box's full length and the other follows from the
    // proportions: 400 × 200 in a box of 100 × 100 gives q = 2 and b = 1, so the width becomes 100
    // and the height 100 / 2 = 50.
    const double q = double(width) / height, b = double(boxWidth) / boxHeight;
    // The truncation can reach 0 for a long thin picture; a preview keeps one pixel.
    if (b >= q) return {std::max(int(boxHeight * q), 1), boxHeight};
    return {boxWidth, std::max(int(boxWidth / q), 1)};
}

TCreateOpenSaveDialogPaintPGThread::TCreateOpenSaveDialogPaintPGThread(bool noWork, std::shared_ptr<TWorkerInbox> inbox,
                                                                       TPreviewRequest request)
    : noWork_(noWork), inbox_(std::move(inbox)), request_(std::move(request)) {}

void TCreateOpenSaveDialogPaintPGThread::Progress(int step, int max, bool& abort) {
    if (max > 0) {
        // The 64-bit product keeps step * 100 from overflowing an int once step passes about 21
        // million.
        const int percent = static_cast<int>(std::int64_t{step} * 100 / max);
        const std::int64_t tick = TickCount();
        if (percent != lastPercent_ && (tick / 100 != lastTick_ / 100 || percent / 16 != lastPercentStep_)) {
            lastPercentStep_ = percent / 16;
            lastPercent_ = percent;
            lastTick_ = tick;
            inbox_->Post(std::make_unique<TPaintProgressEvent>(request_.Build, phase_, percent, subPhase_));
        }
    }
    abort = StopRequested();
}

std::unique_ptr<TPixelGraphic> TCreateOpenSaveDialogPaintPGThread::StretchedInto(std::unique_ptr<TPixelGraphic> target,
                                                                                const TPixelGraphic& source) {
    ++phase_;
    target->OnProgress = [this](void*, int step, int max, bool& abort) { Progress(step, max, abort); };
    StretchFrom(*target, source);
    // The handler captures this worker, while the picture may go on to the dialog, so it must not
    // leave with it.
    target->OnProgress = {};
    return target;
}

std::unique_ptr<TPixelGraphic> TCreateOpenSaveDialogPaintPGThread::Reduced(const TPixelGraphic& picture) {
    const TScreenColors colors = ScreenColorsFor(request_.ScreenBits, picture.GetBitsPerPixel(), request_.Palette8BitSys24BitGraphic,
                                                 request_.Palette8BitSys8BitGraphic);
    // With nullptr, run keeps the picture it has.
    if (colors.depth == DepthClass::Bits24) return nullptr;
    auto reduced = std::make_unique<TPixelGraphic>();
    reduced->SetSize(picture.GetWidth(), picture.GetHeight(), colors.depth);
    if (colors.optimizePalette)
        CreateOptimized252Sys16Palette(*reduced, picture);  // before a progress handler: it neither reports nor stops
    else
        SetScreenPalette(*reduced, colors, picture);
    // Both pictures have the same size here, so the pass changes colours, not dimensions.
    return StretchedInto(std::move(reduced), picture);
}

void TCreateOpenSaveDialogPaintPGThread::run() {
    if (noWork_) return;
    const TEngineSettingsScope settings(StartSettings());
    phase_ = 1;
    lastPercent_ = 0;
    lastPercentStep_ = 0;
    // Counting from now holds back the first event: after a start at tick 1230, 5 percent at tick
    // 1290 is not posted, but at tick 1300 it is.
    lastTick_ = TickCount();
    subPhase_ = 0;
    // Only a regular file is opened: a pipe or a device could keep the reader waiting for ever.
    std::error_code error;
    // The overload with an error code returns false for a missing file instead of throwing, which
    // matters because this check stands outside the try.
    if (!std::filesystem::is_regular_file(request_.FileName, error)) return;
    try {
        auto picture = std::make_unique<TPixelGraphic>();
        picture->OnProgress = [this](void*, int step, int max, bool& abort) { Progress(step, max, abort); };
        picture->SetReadWarningAction(TPGWarningAction::pgwaIgnore);
        picture->SetFastRead(true);
        LoadFromFile(*picture, request_.FileName);
        picture->OnProgress = {};
        // The pictures a step has replaced are freed only after the delivery: freeing a
        // large one takes long enough to be seen.
        std::vector<std::unique_ptr<TPixelGraphic>> spent;
        auto replace = [&](std::unique_ptr<TPixelGraphic> next) {
            spent.push_back(std::move(picture));
            picture = std::move(next);
        };
        if (!StopRequested()) {
            const TPreviewSize size = PreviewSizeInBox(picture->GetWidth(), picture->GetHeight(), request_.BoxWidth, request_.BoxHeight);
            if (size.Width != picture->GetWidth() || size.Height != picture->GetHeight()) {
                auto shrunk = std::make_unique<TPixelGraphic>();
                shrunk->SetSize(size.Width, size.Height, DepthClass::Bits24);
                shrunk->SetStretchMode(request_.StretchMode);
                // The argument is complete before replace moves picture away, so the source stays
                // valid while it is read.
                replace(StretchedInto(std::move(shrunk), *picture));
            }
            // Reducing after shrinking fits an optimized palette to the pixels of the preview and
            // not to those of the full picture.
            if (!StopRequested())
                if (auto reduced = Reduced(*picture)) replace(std::move(reduced));
        }
        if (!StopRequested() && !picture->GetEmpty())
            inbox_->Post(std::make_unique<TPaintReadyEvent>(request_.Build, std::move(picture)));
    } catch (...) {
        // A file that cannot be read has no preview; the pictures go with the stack.
    }
}

}  // namespace varnelo

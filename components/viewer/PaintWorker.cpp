/*
 * Decides whether the viewer shows its picture through a separate display copy, plans the copy's
 * depth and palette, and builds it on a worker. A build may first resample into a help copy, then
 * make an optimized palette, and last fills the paint copy by index mapping or by stretching.
 * Progress and the finished copy take the same way out, as events posted to the inbox or, without
 * one, through the callbacks. Stop requests are checked between the steps and in the progress
 * callback, and a stopped build delivers nothing.
 */
#include "components/viewer/PaintWorker.h"

#include <array>
#include <exception>

#include "engine/core/Errors.h"
#include "engine/processing/Quantize.h"
#include "engine/processing/Resample.h"
#include "platform/Clock.h"

namespace varnelo {

bool DisplayCopyNeeded(const TDisplayCopyInput& in) {
    if (!in.hasPicture) return false;
    const int d = in.screenBits, g = in.pictureBits;
    // A screen of at most 8 bits cannot show a deeper picture directly, for example 24 bits on 8,
    // whatever the other settings say.
    if (g > d && d <= 8) return true;
    if (in.stretchMode != TStretchMode::smFast && in.boxDiffersFromPicture) return true;
    // Depth fits by now, so only the palette can still call for a copy. A 4-bit screen needs
    // pSys16; an 8-bit one accepts pSource or a picture that already has the wanted palette.
    if (g <= 8 && d <= 8 && (!in.reduceOnLoad || in.stale)) {
        if (d == 4) return in.pictureIdent != TPaletteIdent::pSys16;
        return in.palette8BitSys8BitGraphic != TPaletteIdent::pSource && in.palette8BitSys8BitGraphic != in.pictureIdent;
    }
    return false;
}

TDisplayCopyPlan PlanDisplayCopy(const TDisplayCopyInput& in) {
    TDisplayCopyPlan plan;
    const bool resampling = in.stretchMode != TStretchMode::smFast && in.boxDiffersFromPicture;
    plan.boxSize = in.stretchMode != TStretchMode::smFast;
    plan.helpCopy = in.allow24BitStretch && resampling && in.screenBits == 8 &&
                    in.palette8BitSys24BitGraphic == TPaletteIdent::pOptimized252Sys16;
    // Assigns just the base part, so helpCopy and boxSize set above survive. With a help copy the
    // colours are planned for 24 bits, because that is what the final step then reads.
    static_cast<TScreenColors&>(plan) = ScreenColorsFor(in.screenBits, plan.helpCopy ? 24 : in.pictureBits,
                                                        in.palette8BitSys24BitGraphic, in.palette8BitSys8BitGraphic);
    return plan;
}

TCreatePaintPGThread::TCreatePaintPGThread(TJob job, std::shared_ptr<TWorkerInbox> inbox, std::uint64_t build)
    : job_(std::move(job)), inbox_(std::move(inbox)), build_(build) {
    // The callback captures this, so the worker must outlive its use by the copies; Deliver
    // removes it before the copy leaves.
    const auto progress = [this](void*, int step, int max, bool& abort) { Progress(step, max, abort); };
    if (job_.paintCopy) job_.paintCopy->OnProgress = progress;
    if (job_.helpCopy) job_.helpCopy->OnProgress = progress;
}

void TCreatePaintPGThread::run() { DoTheWork(); }

// Started at tick 1000, step 3 of 200 is 1 %: at 1049 it is held back, as both ticks lie in bucket
// 20, and at 1050 it goes out. The 64-bit product keeps step * 100 from overflowing.
int TProgressThrottle::Report(int step, int max, std::int64_t tick) {
    const int percent = max != 0 ? static_cast<int>(std::int64_t{step} * 100 / max) : 100;
    if (percent == lastPercent_ || tick / 50 == lastTick_ / 50) return -1;
    lastPercent_ = percent;
    lastTick_ = tick;
    return percent;
}

void TCreatePaintPGThread::Progress(int step, int max, bool& abort) {
    const int percent = throttle_.Report(step, max, TickCount());
    if (percent >= 0) {
        if (inbox_)
            inbox_->Post(std::make_unique<TPaintProgressEvent>(build_, phase_, percent));
        else if (OnProgress)
            OnProgress(phase_, percent);
    }
    // Set on every call, also when the throttle swallows the report, so a stop is noticed without
    // waiting for the next percent.
    abort = StopRequested();
}

// An 8-bit picture of the copy's size maps through one search per palette entry.
void TCreatePaintPGThread::Remap() {
    const TPixelGraphic& help = job_.helpCopy ? *job_.helpCopy : *job_.picture;
    TPixelGraphic& copy = *job_.paintCopy;
    std::array<std::uint8_t, 256> table{};
    const int entries = help.GetPaletteCount();
    for (int i = 0; i < entries; ++i) table[i] = static_cast<std::uint8_t>(copy.ColorToIndex(help.GetPaletteEntry(i)));
    const int width = copy.GetWidth(), height = copy.GetHeight();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = help.ScanLine(y).data();
        std::uint8_t* out = copy.ScanLine(y).data();
        for (int x = 0; x < width; ++x) {
            // The table holds zeros past the palette's end, so without this check a bad index
            // would quietly take colour 0. The exception ends the build, and DoTheWork delivers
            // null.
            if (in[x] >= entries)
                throw EPGInvalidPaletteIndex({.de = "Ungültiger Palettenindex", .en = "Invalid palette index"});
            out[x] = table[in[x]];
        }
        bool abort = false;
        // With height - 1 as the maximum, the last row reports 100 %; for a single row the maximum
        // is 0, which also counts as 100.
        Progress(y, height - 1, abort);
        if (abort) return;
    }
}

void TCreatePaintPGThread::Deliver(std::unique_ptr<TPixelGraphic> copy) {
    if (copy) copy->OnProgress = nullptr;
    if (inbox_)
        inbox_->Post(std::make_unique<TPaintReadyEvent>(build_, std::move(copy)));
    else if (OnReady)
        OnReady(std::move(copy));
}

void TCreatePaintPGThread::DoTheWork() {
    const TEngineSettingsScope settings(StartSettings());
    throttle_ = TProgressThrottle(TickCount());
    phase_ = 1;
    // Covers the worker without a job, and a second run too, since a delivered paintCopy has been
    // moved away.
    if (!job_.paintCopy || job_.picture == nullptr) return;
    try {
        TPixelGraphic& copy = *job_.paintCopy;
        if (StopRequested()) return;
        if (job_.helpCopy) {
            StretchFrom(*job_.helpCopy, *job_.picture);
            ++phase_;
        }
        const TPixelGraphic& help = job_.helpCopy ? *job_.helpCopy : *job_.picture;
        if (StopRequested()) return;
        if (job_.optimizePalette) {
            CreateOptimized252Sys16Palette(copy, help);
            ++phase_;
        }
        if (StopRequested()) return;
        // With equal size and 8-bit pixels nothing needs resampling, so translating the indices is
        // enough.
        if (job_.optimizePalette && help.GetDepthClass() == DepthClass::Bits8 && help.GetWidth() == copy.GetWidth() &&
            help.GetHeight() == copy.GetHeight())
            Remap();
        else
            StretchFrom(copy, help);
        ++phase_;
        if (StopRequested()) return;
        // Frees the intermediate copy before delivery, so it is not held while the receiver works
        // with the result.
        job_.helpCopy.reset();
        Deliver(std::move(job_.paintCopy));
    } catch (const std::exception&) {
        // Nothing is delivered; the viewer shows the empty frame until its next change.
        if (!StopRequested()) Deliver(nullptr);
    }
}

}  // namespace varnelo

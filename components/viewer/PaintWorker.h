#pragma once
// The viewer's display copy: when one is needed, what it is, and the worker that builds it.

#include <cstdint>
#include <functional>
#include <memory>

#include "components/workers/ScreenColors.h"
#include "components/workers/Worker.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// What the decision needs to know of the screen, the picture and the viewer's settings.
struct TDisplayCopyInput {
    int screenBits = 24;                 // the screen's bits per pixel
    bool hasPicture = false;
    int pictureBits = 24;                // 1, 4, 8 or 24
    TPaletteIdent pictureIdent = TPaletteIdent::pTrueColor;
    TStretchMode stretchMode = TStretchMode::smFast;
    bool boxDiffersFromPicture = false;  // the box is not of the picture's size
    bool reduceOnLoad = false;
    bool stale = false;
    bool allow24BitStretch = false;
    TPaletteIdent palette8BitSys24BitGraphic = TPaletteIdent::pOptimized252Sys16;
    TPaletteIdent palette8BitSys8BitGraphic = TPaletteIdent::pOptimized252Sys16;
};

// Whether the picture is shown through a display copy.
bool DisplayCopyNeeded(const TDisplayCopyInput& in);

// The copy to build: its depth and palette, and the steps that lead to it.
struct TDisplayCopyPlan : TScreenColors {
    bool helpCopy = false;  // first resample into a 24-bit copy of the box size
    bool boxSize = false;   // the copy has the box's size, else the picture's
};
TDisplayCopyPlan PlanDisplayCopy(const TDisplayCopyInput& in);

// The worker's progress throttle: a report goes out only with a changed percent and in
// another 50-millisecond bucket of the clock than the last one. The first percent counted
// as reported is 0, and it is not reset between phases.
class TProgressThrottle {
public:
    explicit TProgressThrottle(std::int64_t startTick) : lastTick_(startTick) {}
    // The percent to report for step of max at tick, or -1 for none; max 0 counts as 100 %.
    int Report(int step, int max, std::int64_t tick);

private:
    int lastPercent_ = 0;
    std::int64_t lastTick_;
};

// One build of a display copy. It reads the picture and writes only the copies it was
// handed; with an inbox it delivers by posted events, without one through OnReady and
// OnProgress on the calling thread.
class TCreatePaintPGThread final : public TWorkerThread {
public:
    struct TJob {
        const TPixelGraphic* picture = nullptr;
        std::unique_ptr<TPixelGraphic> paintCopy;
        std::unique_ptr<TPixelGraphic> helpCopy;  // null: the picture serves
        bool optimizePalette = false;
    };
    // A worker with nothing to do.
    TCreatePaintPGThread() = default;
    TCreatePaintPGThread(TJob job, std::shared_ptr<TWorkerInbox> inbox, std::uint64_t build);

    // Delivery without a receiver.
    std::function<void(std::unique_ptr<TPixelGraphic>)> OnReady;
    std::function<void(int phase, int percent)> OnProgress;

    // Runs the phases on the calling thread.
    void DoTheWork();

protected:
    void run() override;

private:
    void Progress(int step, int max, bool& abort);
    void Remap();
    void Deliver(std::unique_ptr<TPixelGraphic> copy);

    TJob job_;
    std::shared_ptr<TWorkerInbox> inbox_;
    std::uint64_t build_ = 0;
    int phase_ = 1;
    TProgressThrottle throttle_{0};
};

}  // namespace varnelo

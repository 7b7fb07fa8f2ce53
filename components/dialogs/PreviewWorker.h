#pragma once
// The file dialogs' preview worker: loads the selected file into a picture of its own,
// shrinks it to the preview box and reduces it to the screen's colours, reporting progress
// and delivering the picture by events posted to the dialog.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "components/workers/Worker.h"
#include "engine/color/PaletteIdent.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// A preview's progress goes out as a TPaintProgressEvent: phase 1 loading, 2 shrinking (or
// reducing when no shrinking was needed), 3 reducing after shrinking; the sub-phase always 0.
// The finished preview goes out as a TPaintReadyEvent.

// What the dialog hands a worker; the worker reads nothing else of the dialog.
struct TPreviewRequest {
    std::filesystem::path FileName;
    std::uint64_t Build = 0;  // carried by every event, so that the dialog can drop a stale one
    int BoxWidth = 0;         // the inside of the preview box, in pixels
    int BoxHeight = 0;
    int ScreenBits = 24;      // the screen's bits per pixel, read on the dialog's thread
    TStretchMode StretchMode = TStretchMode::smPrecise;
    TPaletteIdent Palette8BitSys24BitGraphic = TPaletteIdent::pOptimized252Sys16;
    TPaletteIdent Palette8BitSys8BitGraphic = TPaletteIdent::pOptimized252Sys16;
};

// The size a picture of width × height is shrunk to for a box, keeping its proportions;
// the picture's own size when it fits. Never below 1 × 1.
struct TPreviewSize {
    int Width, Height;
    bool operator==(const TPreviewSize&) const = default;
};
TPreviewSize PreviewSizeInBox(int width, int height, int boxWidth, int boxHeight);

class TCreateOpenSaveDialogPaintPGThread final : public TWorkerThread {
public:
    // A worker with noWork ends at once and posts nothing.
    TCreateOpenSaveDialogPaintPGThread(bool noWork, std::shared_ptr<TWorkerInbox> inbox, TPreviewRequest request);

    // The progress handler of the pictures the worker works on: posts a progress event when
    // the percent changed and either a new 100 ms interval of the clock began or the percent
    // entered a new block of 16; abort := the stop request.
    void Progress(int step, int max, bool& abort);

protected:
    void run() override;

private:
    // The picture in the screen's colours (4-bit system colours below 8 bits, 8 bits with
    // the palette the request names at 8 bits), or nullptr above 8 bits.
    std::unique_ptr<TPixelGraphic> Reduced(const TPixelGraphic& picture);
    // target, sized and given its palette, receives source resampled, as the next phase.
    std::unique_ptr<TPixelGraphic> StretchedInto(std::unique_ptr<TPixelGraphic> target, const TPixelGraphic& source);

    const bool noWork_;
    const std::shared_ptr<TWorkerInbox> inbox_;
    const TPreviewRequest request_;
    int phase_ = 1;
    int subPhase_ = 0;
    int lastPercent_ = 0;
    int lastPercentStep_ = 0;
    std::int64_t lastTick_ = 0;
};

}  // namespace varnelo

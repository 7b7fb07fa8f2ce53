#pragma once
// The stages that turn the source into the result: stretching, sharpening, frame, palette
// and mapping, each one call of the engine, with the arguments the result page sets.

#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/Settings.h"
#include "engine/core/Events.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

enum class TStage { Stretching, Sharpening, Frame, OptimizedPalette, Mapping };

// Everything a run reads, taken before it starts: the result's size, the stored settings,
// the palette choice's row and the individual palette's colours.
struct TPipelineSettings : TRunSettings {
    int Width = 0;
    int Height = 0;
    TPaletteTableEntry Row = PaletteTable[TrueColorSelection];
    std::vector<TRGB> IndividualPalette;
};

// The settings of now, for a result of width × height.
TPipelineSettings CurrentPipelineSettings(int width, int height, bool minimizeInterference);

struct TPipelineHooks {
    // A stage that has a name of its own begins.
    std::function<void(TStage)> StageBegins;
    // Every row of every stage; sets Abort to stop.
    TPGProgressEvent Progress;
    // Read before each stage that checks it.
    std::function<bool()> AbortRequested;
};

// The result, or nullptr when an abort was requested. The engine's errors pass on.
std::unique_ptr<TPixelGraphic> RunPipeline(const TPixelGraphic& source, const TPipelineSettings& settings,
                                           const TPipelineHooks& hooks);

// The bytes a run needs: the larger of 3 × source pixels + 3 × result pixels and 6 × result pixels.
std::int64_t MemoryNeed(std::int64_t sourcePixels, std::int64_t width, std::int64_t height);
// The memory question for that need, in MB to one decimal, in the current Language.
QString MemoryWarningText(std::int64_t need, const QLocale& locale = QLocale());
// The stage's name in the status bar, in the current Language.
QString StageName(TStage stage);

}  // namespace varnelo

/*
 * Turns a source picture into the result page's picture, one stage after another, and estimates
 * the memory this takes. RunPipeline holds the latest picture in `current`; each stage after
 * stretching draws into a new picture that then replaces it, so at most two result-sized pictures
 * exist at a time. Settings are copied by CurrentPipelineSettings before the run, so later changes
 * to the globals don't reach it. An abort skips the stages still to come and ends in nullptr,
 * which works only if the abort hook keeps answering true once it has.
 */
#include "app/Pipeline.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

#include "app/SizeConversion.h"
#include "engine/core/Rect.h"
#include "engine/processing/Filter.h"
#include "engine/processing/Frame.h"
#include "engine/processing/Quantize.h"
#include "engine/processing/Resample.h"
#include "platform/Language.h"

namespace varnelo {

namespace {

std::unique_ptr<TPixelGraphic> NewPicture(int width, int height, DepthClass depth, const TPipelineHooks& hooks) {
    auto picture = std::make_unique<TPixelGraphic>();
    picture->SetSize(width, height, depth);
    picture->OnProgress = hooks.Progress;
    return picture;
}

// The hook is optional, and calling an empty std::function would throw.
void Begin(const TPipelineHooks& hooks, TStage stage) {
    if (hooks.StageBegins) hooks.StageBegins(stage);
}

bool Aborted(const TPipelineHooks& hooks) { return hooks.AbortRequested && hooks.AbortRequested(); }

// Sets the target's palette from one of three origins, chosen by the row's flags. It must run
// before the mapping, which needs the palette in place.
void GivePalette(TPixelGraphic& target, const TPixelGraphic& current, const TPixelGraphic& source,
                 const TPipelineSettings& settings, const TPipelineHooks& hooks) {
    const TPaletteTableEntry& row = settings.Row;
    if (row.Optimized && !Aborted(hooks)) {
        Begin(hooks, TStage::OptimizedPalette);
        // The system colours are included only above 16 entries: with the setting on, a size of
        // 252 includes them, a size of 16 does not.
        CreateOptimizedPalette(target, current, settings.OptimizedPaletteSize,
                               settings.OptimizedPaletteIncludeSys && settings.OptimizedPaletteSize > 16);
    } else if (row.Individual || row.FromSource) {
        const std::span<const TRGB> palette =
            row.Individual ? std::span<const TRGB>(settings.IndividualPalette) : source.Palette();
        // A palette larger than the target's depth holds gives it its first entries.
        target.SetPaletteCount(std::min(static_cast<int>(palette.size()), ColorCountOf(target.GetDepthClass())));
        // Counting to the target's palette size, already cut to the smaller of the two, keeps the
        // index inside the span: 216 individual colours on a 4-bit row copy entries 0 to 15.
        for (int i = 0; i < target.GetPaletteCount(); ++i) target.SetPaletteEntry(i, palette[i]);
    } else {
        target.SetPaletteIdent(row.Ident);
    }
}

}  // namespace

TPipelineSettings CurrentPipelineSettings(int width, int height, bool minimizeInterference) {
    TPipelineSettings settings;
    // Copies the whole shared base at once, so a field added to TRunSettings comes along by
    // itself. It has to precede the assignment of MinimizeInterference, where the caller's value
    // replaces the stored one.
    static_cast<TRunSettings&>(settings) = AppSettings;
    settings.Width = width;
    settings.Height = height;
    settings.MinimizeInterference = minimizeInterference;
    // The index is not checked here; PaletteSelection must stay within 0 to PaletteTableSize - 1,
    // as the settings reader ensures for stored values.
    settings.Row = PaletteTable[AppSettings.PaletteSelection];
    // SaveSettings releases the global palette; without one the colour list stays empty.
    if (IndividualPalette) settings.IndividualPalette.assign(IndividualPalette->Palette().begin(), IndividualPalette->Palette().end());
    return settings;
}

std::unique_ptr<TPixelGraphic> RunPipeline(const TPixelGraphic& source, const TPipelineSettings& settings,
                                           const TPipelineHooks& hooks) {
    Begin(hooks, TStage::Stretching);
    auto current = std::make_unique<TPixelGraphic>();
    // At once, so that a size too large is refused with both its extents.
    current->SetSize(settings.Width, settings.Height, DepthClass::Bits24);
    current->SetStretchMode(settings.StretchMode);
    current->OnProgress = hooks.Progress;

    // Interference minimising: an extent of 2n + 1 shrinks to n exactly 2:1, without its last column or row.
    int sourceWidth = source.GetWidth();
    int sourceHeight = source.GetHeight();
    const int width = current->GetWidth();
    const int height = current->GetHeight();
    // A source 201 wide with a result of 100 is read as 200 wide, while 202 stays as it is. The
    // test for more than one pixel keeps an extent of 1 from becoming 0.
    if (settings.MinimizeInterference && sourceWidth > 1 && sourceWidth == 2 * width + 1) sourceWidth = 2 * width;
    if (settings.MinimizeInterference && sourceHeight > 1 && sourceHeight == 2 * height + 1) sourceHeight = 2 * height;
    StretchRect(*current, {0, 0, width, height}, source, {0, 0, sourceWidth, sourceHeight});

    if (settings.Sharpen != 0 && !Aborted(hooks)) {
        Begin(hooks, TStage::Sharpening);
        // The filter reads neighbouring pixels of `current`, so its output goes to a separate
        // picture.
        auto sharpened = NewPicture(width, height, DepthClass::Bits24, hooks);
        TConvFilter filter;
        filter.SetSharpenKernel(TBlurKind::bkTriangle, false, 0.75L, settings.Sharpen);
        ApplyFilter(*sharpened, filter, *current);
        current = std::move(sharpened);
    }
    if (settings.DoBorder && settings.BorderWidth > 0 && !Aborted(hooks)) {
        Begin(hooks, TStage::Frame);
        auto framed = NewPicture(width, height, DepthClass::Bits24, hooks);
        BorderFrom(*framed, settings.BorderEllipse, settings.BorderWidth, settings.BorderColor, *current);
        current = std::move(framed);
    }
    // A 24-bit result has no palette and is finished here.
    if (settings.Row.Depth != DepthClass::Bits24) {
        auto mapped = NewPicture(width, height, settings.Row.Depth, hooks);
        mapped->SetDither(settings.Dithering);
        mapped->SetRGBWeighting(settings.RGBWeighting);
        mapped->SetStretchMode(settings.StretchMode);
        // An optimized palette is computed from `current`, after sharpening and frame, so the
        // border colour counts too. A source palette still comes from the untouched source.
        GivePalette(*mapped, *current, source, settings, hooks);
        if (!Aborted(hooks)) {
            Begin(hooks, TStage::Mapping);
            mapped->SetFastUnknownPalette(settings.FastUnknownPalette);
            // Both pictures have the same size, so this call serves to bring the colours to the
            // palette.
            StretchFrom(*mapped, *current);
        }
        // After an abort this picture may be unmapped, but the check below then discards it.
        current = std::move(mapped);
    }
    if (Aborted(hooks)) return nullptr;
    // The result outlives the run, while whatever the progress callback refers to may not.
    current->OnProgress = nullptr;
    return current;
}

std::int64_t MemoryNeed(std::int64_t sourcePixels, std::int64_t width, std::int64_t height) {
    // Sizes near the 32-bit limit on both axes pass 64 bits: the estimate stops at the largest.
    const __int128 result = static_cast<__int128>(width) * height;
    // At 3 bytes a pixel, the first term is source plus result, the second two result-sized
    // pictures. The second wins once the result has more pixels than the source. A source of
    // 1,000,000 pixels and a result of 500 × 500 need max(3,750,000, 1,500,000) = 3,750,000 bytes.
    const __int128 need = std::max(3 * static_cast<__int128>(sourcePixels) + 3 * result, 6 * result);
    return static_cast<std::int64_t>(std::min<__int128>(need, std::numeric_limits<std::int64_t>::max()));
}

QString MemoryWarningText(std::int64_t need, const QLocale& locale) {
    // Tenths of a MB, ties to the even tenth.
    const long double tenths = std::nearbyint(static_cast<long double>(need) / 1048576.0L * 10.0L);
    const QString mb = FloatToText(tenths * 0.1L, locale);
    return UiText({.de = "Der geschätzte Speicherbedarf für die Berechnung liegt bei %1 MB. Bei der Anforderung von "
                         "großen Speicherbereichen kann es zu Verzögerungen kommen. Speicheranforderungen können auch "
                         "fehlschlagen. \r\rMöchten Sie trotzdem fortfahren?\r\r(Über das Optionen-Dialogfenster kann "
                         "festgelegt werden ab welchem Speicherbedarf diese Warnung angezeigt wird.)",
                   .en = "The estimated memory consumption for this calculation is %1 MB. It can take some time to "
                         "allocate large amounts of memory. Memory allocations can also fail. \r\rContinue "
                         "anyway?\r\r(You can set the limit for this warning in the options dialog.)"})
        .arg(mb);
}

QString StageName(TStage stage) {
    // With no default case, a compiler can warn when a new stage has no name here.
    switch (stage) {
        case TStage::Stretching: return UiText({.de = "Strecken/schrumpfen", .en = "Stretching"});
        case TStage::Sharpening: return UiText({.de = "Schärfen", .en = "Sharpening"});
        case TStage::Frame: return UiText({.de = "Rand bearbeiten", .en = "Border"});
        case TStage::OptimizedPalette: return UiText({.de = "Optimale Palette bestimmen", .en = "Create optimized palette"});
        case TStage::Mapping: return UiText({.de = "Auf Palette abbilden", .en = "Map to palette"});
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

}  // namespace varnelo

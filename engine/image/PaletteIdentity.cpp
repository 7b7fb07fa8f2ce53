/*
 * Moves between a palette's entries and its identity: SetPaletteIdent loads the standard colours
 * of a given identity, and IdentifyPalette derives the identity from the entries. GetPalette hands
 * out a copy of the entries, rebuilt on request once a palette change has marked it stale.
 */
#include <algorithm>

#include "engine/color/StandardPalettes.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// The pixels keep their indices, which now stand for the new palette's colours.
void TPixelGraphic::SetPaletteIdent(TPaletteIdent ident) {
    if (ident == paletteIdent_) return;
    switch (ident) {
        case TPaletteIdent::pNone:
        case TPaletteIdent::pTrueColor:
            SetPaletteCount(0);
            paletteIdent_ = ident;
            break;
        case TPaletteIdent::pUnknown: paletteIdent_ = TPaletteIdent::pUnknown; break;
        case TPaletteIdent::pOptimized252Sys16:
        // Neither the entries nor the identity change for these two; just the caches below are
        // dropped.
        case TPaletteIdent::pSource: break;
        default: {
            const std::span<const TRGB> colors = StandardPalette(ident);
            SetPaletteCount(static_cast<int>(colors.size()));
            // An unchanged count leaves the identity as it was; the entries may be set whatever it was.
            paletteIdent_ = TPaletteIdent::pUnknown;
            for (std::size_t i = 0; i < colors.size(); ++i) SetPaletteEntry(static_cast<int>(i), colors[i]);
            // Set after the loop, because SetPaletteEntry puts the identity back to pUnknown on
            // each call.
            paletteIdent_ = ident;
        }
    }
    colorMemo_.Forget();
    paletteHandleStale_ = true;
    FreeColorCache();
}

void TPixelGraphic::IdentifyPalette() {
    // all_of holds for an empty range, so a palette depth without entries counts as grey.
    IsGray = depth_ != DepthClass::Bits24 &&
             std::all_of(palette_.begin(), palette_.end(), [](TRGB c) { return RedOf(c) == GreenOf(c) && RedOf(c) == BlueOf(c); });
    paletteIdent_ = IdentifyStandardPalette(palette_);
    if (paletteIdent_ == TPaletteIdent::pUnknown && palette_.empty())
        paletteIdent_ = depth_ == DepthClass::Bits24 ? TPaletteIdent::pTrueColor : TPaletteIdent::pNone;
}

const std::vector<TRGB>* TPixelGraphic::GetPalette() {
    if (paletteHandleStale_) {
        logicalPalette_.clear();
        hasLogicalPalette_ = paletteIdent_ != TPaletteIdent::pTrueColor && !palette_.empty();
        if (hasLogicalPalette_)
            for (TRGB c : palette_) logicalPalette_.push_back(c & 0x00FFFFFF);
        paletteHandleStale_ = false;
    }
    // The pointer leads to a member that is refilled after a palette change, so its contents last
    // until then.
    return hasLogicalPalette_ ? &logicalPalette_ : nullptr;
}

}  // namespace varnelo

/*
 * Fills the lookup tables of error diffusion: one shared clamp table, built once, and a limit
 * table built per call in the caller's storage.
 */
#include "engine/color/Dither.h"

#include <algorithm>
#include <mutex>

namespace varnelo {

void BuildDitherClampTable() {
    static std::once_flag built;
    std::call_once(built, [] {
        for (int i = -510; i <= 510; ++i) detail::ditherClampValues[i + 510] = std::max(std::min(i, 255), 0);
    });
}

int AutoDitherErrorLimit(TPaletteIdent ident) {
    switch (ident) {
        case TPaletteIdent::pBlackWhite: return 255;
        case TPaletteIdent::pSysGray4:
        case TPaletteIdent::pSys16:
        case TPaletteIdent::pGray4: return 128;
        case TPaletteIdent::pSpecial125:
        case TPaletteIdent::pSpecial252: return 104;
        case TPaletteIdent::pSpecial216: return 86;
        case TPaletteIdent::pNone:
        case TPaletteIdent::pTrueColor:
        case TPaletteIdent::pUnknown:
        case TPaletteIdent::pGray16: return 32;
        case TPaletteIdent::pGray236: return 3;
        case TPaletteIdent::pGray256: return 2;
        case TPaletteIdent::pOptimized252Sys16:
        // A limit of 0 makes BuildDitherLimitTable write zeros throughout.
        case TPaletteIdent::pSource: return 0;
    }
    return 32;
}

void BuildDitherLimitTable(std::span<std::int32_t, DitherLimitTableSize> table, int limit, bool soft) {
    std::int32_t* t = table.data() + 255;
    for (int e = 0; e <= 255; ++e) t[e] = e;
    if (limit < 255)
        for (int e = std::max(limit, 0); e <= 255; ++e) t[e] = limit;
    // The knee overwrites part of the cap, so it comes after it. With limit 128 it runs from e =
    // 64 to 192, giving 64 at the start, 96 at e = 128 and 128 at the end, and so meets the
    // straight parts on both sides.
    if (soft)
        for (int e = limit / 2; e <= 3 * limit / 2; ++e)
            if (e >= 0 && e < 255) t[e] = e / 2 + limit / 4;
    // Mirrors the finished positive half, so it has to run last.
    for (int e = 1; e <= 255; ++e) t[-e] = -t[e];
}

}  // namespace varnelo

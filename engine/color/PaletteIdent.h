#pragma once
#include <cstdint>

namespace varnelo {

// What a picture's palette is. pOptimized252Sys16 and pSource are never held by a
// picture; they are choices of the viewer and dialog settings.
enum class TPaletteIdent : std::uint8_t {
    pNone,
    pTrueColor,
    pUnknown,
    pBlackWhite,
    pSysGray4,
    pSys16,
    pGray4,
    pGray16,
    pGray236,
    pGray256,
    pSpecial125,
    pSpecial216,
    pSpecial252,
    pOptimized252Sys16,
    pSource,
};

}  // namespace varnelo

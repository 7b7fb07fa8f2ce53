/*
 * Builds the fixed colour tables at compile time and hands out read-only views of them by
 * identity. The 252-colour table is put together from the system colours, the 125 cube and a coded
 * list, so those must be defined before it. Recognition fetches the tables through the same lookup
 * and compares them with a given palette.
 */
#include "engine/color/StandardPalettes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace varnelo {

namespace {

// The order counts too: a position is a palette index, and the 252 palette keeps these entries at
// the same indices.
constexpr std::array<TRGB, 16> Sys16 = {
    MakeRGB(0, 0, 0),       MakeRGB(128, 0, 0),   MakeRGB(0, 128, 0),   MakeRGB(128, 128, 0),
    MakeRGB(0, 0, 128),     MakeRGB(128, 0, 128), MakeRGB(0, 128, 128), MakeRGB(192, 192, 192),
    MakeRGB(128, 128, 128), MakeRGB(255, 0, 0),   MakeRGB(0, 255, 0),   MakeRGB(255, 255, 0),
    MakeRGB(0, 0, 255),     MakeRGB(255, 0, 255), MakeRGB(0, 255, 255), MakeRGB(255, 255, 255),
};

constexpr std::array<TRGB, 2> BlackWhite = {Gray(0), Gray(255)};
constexpr std::array<TRGB, 4> SysGray4 = {Gray(0), Gray(128), Gray(192), Gray(255)};

// Greys i × 255 div (n − 1).
template <int N>
constexpr std::array<TRGB, N> EvenGrays() {
    // N must be at least 2, as the divisor is N − 1. Four greys come out as 0, 85, 170, 255.
    std::array<TRGB, N> grays{};
    for (int i = 0; i < N; ++i) grays[i] = Gray(i * 255 / (N - 1));
    return grays;
}

// Greys 255 i / 235 to the nearest integer; no entry falls on a half.
constexpr std::array<TRGB, 236> MakeGray236() {
    std::array<TRGB, 236> grays{};
    // Doubling both sides keeps the rounding half an integer: i = 7 gives 3805 div 470 = 8, where
    // plain truncation gives 7.
    for (int i = 0; i < 236; ++i) grays[i] = Gray((2 * 255 * i + 235) / 470);
    return grays;
}

// A colour cube with levels (255 k + n − 2) div (n − 1), red outermost.
template <int N>
constexpr std::array<TRGB, N * N * N> MakeCube() {
    std::array<TRGB, N * N * N> cube{};
    // Rounds up, so five levels are 0, 64, 128, 192, 255. Truncation would give 127 and 191, and
    // the 252 palette would no longer find its system colours in the cube.
    auto level = [](int k) { return (255 * k + N - 2) / (N - 1); };
    for (int r = 0; r < N; ++r)
        for (int g = 0; g < N; ++g)
            for (int b = 0; b < N; ++b) cube[(r * N + g) * N + b] = MakeRGB(level(r), level(g), level(b));
    return cube;
}

constexpr auto Cube125 = MakeCube<5>();
constexpr auto Cube216 = MakeCube<6>();

// The third group of the 252 palette: each colour as the level numbers (0..8 of
// 0, 32, …, 224, 255) of red, green and blue.
constexpr std::string_view Special252Extra =
    "111 333 555 777 878 778 788 787 887 877 867 768 678 687 786 876 767 667 677 676 776 766 856 857 858 758 658 558 "
    "568 578 588 587 586 585 685 785 885 875 865 855 756 757 657 557 567 577 576 575 675 775 765 755 845 847 748 548 "
    "458 478 487 485 584 784 874 854 656 556 566 565 665 655 745 746 747 647 547 447 457 467 477 476 475 474 574 674 "
    "774 764 754 744 834 835 836 837 838 738 638 538 438 338 348 358 368 378 388 387 386 385 384 383 483 583 683 783 "
    "883 873 863 853 843 833 645 546 456 465 564 654 734 735 736";

constexpr int NineLevel(char digit) {
    const int k = digit - '0';
    // Level 8 would be 256, which MakeRGB does not mask, so it would spill into the next channel.
    return k == 8 ? 255 : 32 * k;
}

// The 16 system colours, the rest of the 125 cube, then the listed colours.
constexpr std::array<TRGB, 252> MakeSpecial252() {
    std::array<TRGB, 252> palette{};
    int n = 0;
    for (TRGB c : Sys16) palette[n++] = c;
    for (TRGB c : Cube125) {
        // All 16 system colours occur in the cube, so 109 entries are added and the listed colours
        // start at index 125.
        bool inSys16 = false;
        for (TRGB s : Sys16) inSys16 = inSys16 || s == c;
        if (!inSys16) palette[n++] = c;
    }
    // Three digits and a space make a step of 4; the last colour has no space after it. 568
    // becomes (160, 192, 255).
    for (std::size_t i = 0; i + 2 < Special252Extra.size(); i += 4)
        palette[n++] = MakeRGB(NineLevel(Special252Extra[i]), NineLevel(Special252Extra[i + 1]), NineLevel(Special252Extra[i + 2]));
    // A wrong count makes the constant evaluation fail here, at compile time.
    return n == 252 ? palette : throw "pSpecial252 must have 252 colours";
}

constexpr auto Gray4 = EvenGrays<4>();
constexpr auto Gray16 = EvenGrays<16>();
constexpr auto Gray236 = MakeGray236();
constexpr auto Gray256 = EvenGrays<256>();
constexpr auto Special252 = MakeSpecial252();

}  // namespace

// The views point into constants of static lifetime, so they stay valid after the call.
std::span<const TRGB> StandardPalette(TPaletteIdent ident) {
    switch (ident) {
        case TPaletteIdent::pBlackWhite: return BlackWhite;
        case TPaletteIdent::pSysGray4: return SysGray4;
        case TPaletteIdent::pSys16: return Sys16;
        case TPaletteIdent::pGray4: return Gray4;
        case TPaletteIdent::pGray16: return Gray16;
        case TPaletteIdent::pGray236: return Gray236;
        case TPaletteIdent::pGray256: return Gray256;
        case TPaletteIdent::pSpecial125: return Cube125;
        case TPaletteIdent::pSpecial216: return Cube216;
        case TPaletteIdent::pSpecial252: return Special252;
        default: return {};
    }
}

TPaletteIdent IdentifyStandardPalette(std::span<const TRGB> palette) {
    constexpr TPaletteIdent order[] = {
        TPaletteIdent::pBlackWhite, TPaletteIdent::pGray4,      TPaletteIdent::pSysGray4,   TPaletteIdent::pGray16,
        TPaletteIdent::pGray236,    TPaletteIdent::pGray256,    TPaletteIdent::pSys16,      TPaletteIdent::pSpecial216,
        TPaletteIdent::pSpecial125, TPaletteIdent::pSpecial252,
    };
    for (TPaletteIdent ident : order) {
        const std::span<const TRGB> standard = StandardPalette(ident);
        // This form compares lengths too, so a mere prefix of a standard palette, or an empty one,
        // does not match.
        if (std::equal(palette.begin(), palette.end(), standard.begin(), standard.end())) return ident;
    }
    return TPaletteIdent::pUnknown;
}

}  // namespace varnelo

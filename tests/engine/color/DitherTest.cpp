/*
 * Checks error-diffusion dithering from its lookup tables up to whole small pictures. The table
 * tests pin down clamping, rounding and the limit put on errors, and the picture tests then rely
 * on those numbers. Dither() drives a run in the order the engine expects: PrepareDither, then
 * NextDitherRow before the pixels of a row, then DitherPixel along it, then FreeDitherBuffers. The
 * run's buffers and the IsGray flag live in the picture, and the chosen palette indices are read
 * back from its pixels.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "engine/color/Dither.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {
namespace {

using P = TPaletteIdent;

// Negative indices are legal here, so the table has to be reached through an offset into its
// storage, and it must be built before the first lookup.
TEST(DitherClampTable, ClampsToAByte) {
    BuildDitherClampTable();
    for (const auto& [index, value] : {std::pair{-510, 0}, {-3, 0}, {0, 0}, {200, 200}, {255, 255}, {300, 255}, {510, 255}})
        EXPECT_EQ(DitherClampTable[index], value) << index;
}

// The sign matters: adding 8 and shifting right by four would turn -8 into 0 and -24 into -1,
// while the rule wants -1 and -2. The last case is a full level, 4080 / 16 = 255.
TEST(RoundSixteenths, RoundsHalvesAwayFromZero) {
    for (const auto& [sum, level] : {std::pair{8, 1}, {7, 0}, {-8, -1}, {-7, 0}, {24, 2}, {-24, -2}, {0, 0}, {4080, 255}})
        EXPECT_EQ(RoundSixteenths(sum), level) << sum;
}

// One lookup: the error e must come out as t under the given limit, with or without the knee.
struct LimitCase {
    int limit;
    bool soft;
    int e;
    int t;
};

// With limit 32 and the knee, errors up to 16 pass unchanged, then grow at half speed: 31 gives 16
// + 15 / 2 = 23 and 48 gives 32, where the curve goes flat. Without the knee the error is simply
// cut at the limit. A limit of 255 bends at 126, so 254 gives 126 + 128 / 2 = 190.
TEST(DitherLimitTable, FollowsTheLimitWithItsKnee) {
    const LimitCase cases[] = {
        {32, true, 15, 15},   {32, true, 16, 16},   {32, true, 17, 16},   {32, true, 31, 23},   {32, true, 48, 32},
        {32, true, 49, 32},   {32, false, 31, 31},  {32, false, 33, 32},  {32, false, 255, 32}, {3, true, 1, 0},
        {3, true, 2, 1},      {3, true, 3, 1},      {3, true, 4, 2},      {3, true, 5, 3},      {3, true, 255, 3},
        {2, true, 1, 0},      {2, true, 2, 1},      {2, true, 3, 1},      {2, true, 4, 2},      {2, true, 255, 2},
        {255, true, 126, 126}, {255, true, 127, 126}, {255, true, 254, 190}, {255, true, 255, 255}, {0, true, 0, 0},
        {0, true, 100, 0},
    };
    for (const LimitCase& c : cases) {
        std::array<std::int32_t, DitherLimitTableSize> table{};
        BuildDitherLimitTable(table, c.limit, c.soft);
        // Error zero sits at index 255, so errors from -255 to 255 need 511 slots. The second
        // check demands that negative errors mirror positive ones.
        EXPECT_EQ(table[255 + c.e], c.t) << "L " << c.limit << " soft " << c.soft << " e " << c.e;
        EXPECT_EQ(table[255 - c.e], -c.t) << "L " << c.limit << " soft " << c.soft << " e " << -c.e;
    }
}

// Palettes with wide gaps between their entries let large errors through, fine grey ramps hardly
// any. Unknown palettes share 32 with several others, and a limit of 0 stops diffusion, since the
// limit table then turns an error of 100 into 0.
TEST(AutoDitherErrorLimit, DependsOnTheIdentity) {
    const std::pair<P, int> cases[] = {
        {P::pBlackWhite, 255}, {P::pSysGray4, 128}, {P::pSys16, 128},     {P::pGray4, 128},   {P::pSpecial125, 104},
        {P::pSpecial252, 104}, {P::pSpecial216, 86}, {P::pUnknown, 32},   {P::pGray16, 32},   {P::pNone, 32},
        {P::pTrueColor, 32},   {P::pGray236, 3},    {P::pGray256, 2},     {P::pSource, 0},    {P::pOptimized252Sys16, 0},
    };
    for (const auto& [ident, limit] : cases) EXPECT_EQ(AutoDitherErrorLimit(ident), limit) << static_cast<int>(ident);
}

using TPixelSource = std::function<std::array<int, 3>(int x, int y)>;

// Drives a run as the writers do: rows downwards, odd rows right to left.
std::vector<std::vector<int>> Dither(TPixelGraphic& picture, const TPixelSource& source) {
    picture.PrepareDither();
    std::vector<std::vector<int>> indices(picture.GetHeight(), std::vector<int>(picture.GetWidth()));
    for (int y = 0; y < picture.GetHeight(); ++y) {
        // Needed before the first row as well, because it moves the run on to the row about to be
        // written.
        picture.NextDitherRow();
        for (int i = 0; i < picture.GetWidth(); ++i) {
            // The direction must alternate just as the engine assumes: in a three pixel wide odd
            // row the columns come as 2, 1, 0. Walking it left to right would pick up errors meant
            // for other pixels.
            const int x = y % 2 == 0 ? i : picture.GetWidth() - 1 - i;
            const auto [r, g, b] = source(x, y);
            picture.DitherPixel(x, y, r, g, b);
        }
    }
    picture.FreeDitherBuffers();
    // The indices are stored in the picture itself, so they outlive the run's buffers.
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) indices[y][x] = static_cast<int>(picture.GetRawPixel(x, y));
    return indices;
}

TPixelSource Flat(int r, int g, int b) {
    return [=](int, int) { return std::array{r, g, b}; };
}

// Worked by hand: grey 100 on black and white, limit 255. The odd row takes its 7/16
// from the pixel to its right, which turns its middle pixel white.
TEST(DitherPixel, DiffusesGreyErrorOverSerpentineRows) {
    TPixelGraphic picture;
    picture.SetSize(3, 2, DepthClass::Bits8);
    picture.SetPaletteIdent(P::pBlackWhite);
    // First row: 100 becomes black and leaves error 100, of which 700 / 16 rounds to 44. The next
    // pixel is 144, so white with error -111, and passes on -49, which leaves 51 and black.
    EXPECT_EQ(Dither(picture, Flat(100, 100, 100)), (std::vector<std::vector<int>>{{0, 1, 0}, {0, 1, 0}}));
    EXPECT_TRUE(picture.IsGray);
}

// A checker of greys 60 and 70, where the odd row's 3/16 going below right shows in the third row.
TEST(DitherPixel, OddRowsSendTheirShareBelowRight) {
    TPixelGraphic picture;
    picture.SetSize(3, 3, DepthClass::Bits8);
    picture.SetPaletteIdent(P::pBlackWhite);
    const auto checker = [](int x, int y) { return (x + y) % 2 == 0 ? std::array{60, 60, 60} : std::array{70, 70, 70}; };
    // The middle pixel turns white at 160 and leaves error -95. Its 3/16 going below right holds
    // the last pixel of the third row at 116, black; with the shares mirrored that pixel would
    // reach 128 and turn white.
    EXPECT_EQ(Dither(picture, checker), (std::vector<std::vector<int>>{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}));
}

// Worked by hand: red 100 on the 125 cube goes to 128, its error −28 brings the next
// pixel to 88 and level 64.
TEST(DitherPixel, DiffusesEachChannelOnColourPalettes) {
    TPixelGraphic picture;
    picture.SetSize(2, 2, DepthClass::Bits8);
    picture.SetPaletteIdent(P::pSpecial125);
    // Indices count red in steps of 25, so 50 is red 128 and 25 is red 64.
    EXPECT_EQ(Dither(picture, Flat(100, 0, 0)), (std::vector<std::vector<int>>{{50, 25}, {25, 50}}));
    EXPECT_FALSE(picture.IsGray);
}

// The field second is the expected index of the second pixel: 0 is white and 1 is black, as the
// palette is set up in that order.
struct LimitRunCase {
    bool automatic;
    int limit;
    bool soft;
    int second;
};

// Palette white, black (no standard identity, limit 32 when automatic). The first
// pixel's error of 100 reaches the second as 44: 30 with the knee, 32 without, which
// puts grey 96 on either side of the midpoint.
TEST(DitherPixel, AutomaticLimitAlwaysUsesTheKnee) {
    const LimitRunCase cases[] = {
        {true, 0, false, 1},
        {false, 32, true, 1},
        {false, 32, false, 0},
    };
    for (const LimitRunCase& c : cases) {
        TPixelGraphic picture;
        picture.SetSize(2, 1, DepthClass::Bits8);
        picture.SetPaletteCount(2);
        picture.SetPaletteEntry(0, Gray(255));
        picture.SetPaletteEntry(1, Gray(0));
        picture.SetDitherErrorLimitAuto(c.automatic);
        picture.SetDitherErrorLimit(static_cast<std::uint8_t>(c.limit));
        picture.SetDitherErrorLimitSoft(c.soft);
        const auto source = [](int x, int) { return x == 0 ? std::array{100, 100, 100} : std::array{96, 96, 96}; };
        EXPECT_EQ(Dither(picture, source)[0][1], c.second) << c.automatic << " " << c.soft;
    }
}

// A single entry whose channels differ by one level is enough to need the colour variant, and a
// palette without entries counts as grey.
TEST(PrepareDither, ChoosesTheGreyVariantForGreyPalettes) {
    const std::pair<std::vector<TRGB>, bool> cases[] = {
        {{Gray(200), Gray(10), Gray(90)}, true},
        {{Gray(200), MakeRGB(10, 10, 11), Gray(90)}, false},
        {{}, true},
    };
    for (const auto& [colors, gray] : cases) {
        TPixelGraphic picture;
        picture.SetSize(1, 1, DepthClass::Bits8);
        picture.SetPaletteIdent(P::pUnknown);
        picture.SetPaletteCount(static_cast<int>(colors.size()));
        for (std::size_t i = 0; i < colors.size(); ++i) picture.SetPaletteEntry(static_cast<int>(i), colors[i]);
        picture.PrepareDither();
        EXPECT_EQ(picture.IsGray, gray) << colors.size();
        picture.FreeDitherBuffers();
    }
}

// Outside a run, or outside the row the run was made for, a pixel gets its nearest
// colour and nothing is diffused.
TEST(DitherPixel, WithoutARunStoresTheNearestColour) {
    TPixelGraphic picture;
    picture.SetSize(4, 1, DepthClass::Bits8);
    picture.SetPaletteIdent(P::pBlackWhite);
    picture.NextDitherRow();
    picture.DitherPixel(0, 0, 200, 200, 200);
    picture.DitherPixel(1, 0, 100, 100, 100);
    EXPECT_EQ(picture.GetRawPixel(0, 0), 1u);
    EXPECT_EQ(picture.GetRawPixel(1, 0), 0u);

    // The run is made while the picture is two pixels wide. After widening, column 3 is inside the
    // picture but outside the run's row, and column -1 is outside both, so neither may touch the
    // error buffers.
    picture.SetWidth(2);
    picture.PrepareDither();
    picture.SetWidth(4);
    picture.NextDitherRow();
    picture.DitherPixel(3, 0, 200, 200, 200);
    picture.DitherPixel(-1, 0, 200, 200, 200);
    picture.FreeDitherBuffers();
    EXPECT_EQ(picture.GetRawPixel(3, 0), 1u);
}

}  // namespace
}  // namespace varnelo

/*
 * Checks how a colour is turned into a palette index, both through the public ColorToIndex and
 * through the tables behind it. Standard palettes have rules of their own: brightness tables for
 * greys, level arithmetic for cubes, and candidate lists with boxes in front for the 16 and 252
 * colour palettes. These are compared with brute-force searches or with hand-picked border values.
 * Unidentified palettes use either an exact search or a cache of coarse cells, whose answers may
 * depend on earlier queries, so those tests care about the order of calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "engine/color/NearestColor.h"
#include "engine/color/StandardPalettes.h"
#include "engine/core/Errors.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {
namespace {

using P = TPaletteIdent;

// A colour whose unweighted brightness is v (0..765).
TRGB ColorOfSum(int v) { return MakeRGB(std::min(v, 255), std::clamp(v - 255, 0, 255), std::max(v - 510, 0)); }

// Both scales run from 0 to 765 and agree on greys, where the result is three times the level, so
// one set of grey thresholds can serve weighted and unweighted lookups alike.
TEST(Brightness, SumsOrWeightsTheChannels) {
    EXPECT_EQ(Brightness(MakeRGB(255, 0, 0), true), 228);
    EXPECT_EQ(Brightness(MakeRGB(255, 0, 0), false), 255);
    EXPECT_EQ(Brightness(MakeRGB(0, 0, 255), true), 87);
    for (int g = 0; g < 256; ++g) {
        EXPECT_EQ(Brightness(Gray(g), true), 3 * g);
        EXPECT_EQ(Brightness(Gray(g), false), 3 * g);
    }
}

// One lookup: under this identity and weighting, the colour must give this index.
struct SearchCase {
    P ident;
    bool weighted;
    TRGB color;
    int index;
};

// Most cases sit on both sides of a border. For pSysGray4 the sums of the first two entries are 0
// and 384, so 192 is a tie and goes to the lower entry, while 193 goes up. In the 125 cube 32
// likewise stays at level 0 and 33 moves to 64. The 216 cube steps up one value after the
// midpoint: 26 keeps level 0 and 27 takes level 51, and 77, 128 and 230 also keep the lower level.
TEST(ColorToIndex, FollowsEachStandardIdentitysRule) {
    const SearchCase cases[] = {
        {P::pBlackWhite, false, ColorOfSum(382), 0},
        {P::pBlackWhite, false, ColorOfSum(383), 1},
        {P::pSysGray4, false, ColorOfSum(192), 0},
        {P::pSysGray4, false, ColorOfSum(193), 1},
        {P::pSysGray4, false, ColorOfSum(480), 1},
        {P::pSysGray4, false, ColorOfSum(481), 2},
        {P::pSysGray4, false, ColorOfSum(670), 2},
        {P::pSysGray4, false, ColorOfSum(671), 3},
        {P::pGray4, false, ColorOfSum(127), 0},
        {P::pGray4, false, ColorOfSum(128), 1},
        {P::pGray16, false, ColorOfSum(25), 0},
        {P::pGray16, false, ColorOfSum(26), 1},
        {P::pGray256, false, ColorOfSum(1), 0},
        {P::pGray256, false, ColorOfSum(2), 1},
        {P::pGray256, false, ColorOfSum(765), 255},
        {P::pGray256, true, MakeRGB(255, 0, 0), 76},
        {P::pGray256, false, MakeRGB(255, 0, 0), 85},
        {P::pGray236, false, Gray(7), 6},
        {P::pGray236, false, Gray(6), 5},
        {P::pSpecial125, false, MakeRGB(32, 33, 223), 0 * 25 + 1 * 5 + 3},
        {P::pSpecial125, false, MakeRGB(224, 225, 255), 4 * 25 + 4 * 5 + 4},
        {P::pSpecial216, false, MakeRGB(25, 26, 27), 0 * 36 + 0 * 6 + 1},
        {P::pSpecial216, false, MakeRGB(77, 128, 230), 1 * 36 + 2 * 6 + 4},
        {P::pSpecial216, false, MakeRGB(255, 255, 255), 215},
        {P::pSpecial252, false, MakeRGB(0, 0, 0), 0},
        {P::pSpecial252, false, MakeRGB(255, 255, 255), 15},
        {P::pSpecial252, false, MakeRGB(32, 32, 32), 125},
        {P::pSys16, false, MakeRGB(200, 200, 200), 7},
        {P::pSys16, false, MakeRGB(100, 100, 100), 8},
        {P::pSys16, false, MakeRGB(0, 0, 100), 4},
    };
    for (const SearchCase& c : cases) {
        TPixelGraphic picture;
        picture.SetSize(1, 1, DepthClass::Bits8);
        picture.SetPaletteIdent(c.ident);
        // Weighting changes the outcome for pure red on pGray256: 228 / 3 = 76 weighted against
        // 255 / 3 = 85 unweighted.
        picture.SetRGBWeighting(c.weighted);
        EXPECT_EQ(picture.ColorToIndex(c.color), c.index) << static_cast<int>(c.ident) << " colour " << std::hex << c.color;
    }
}

// Every entry that can be nearest in a cell is among its candidates, so the 252 rule
// finds an entry at the smallest distance.
TEST(ColorToIndex, Special252AgreesWithTheExactSearch) {
    TPixelGraphic picture;
    picture.SetSize(1, 1, DepthClass::Bits8);
    picture.SetPaletteIdent(P::pSpecial252);
    const std::span<const TRGB> palette = StandardPalette(P::pSpecial252);
    int differences = 0;
    // The uneven steps give 52 x 37 x 24 = 46176 colours spread over the cube.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 11) {
                const TRGB color = MakeRGB(r, g, b);
                const int found = picture.ColorToIndex(color);
                // Distances are compared and not indices, because two entries may be equally near
                // and the two searches are free to pick different ones.
                if (ColorDistance(color, palette[found]) != ColorDistance(color, palette[ExactNearestIndex(palette, color)]))
                    ++differences;
            }
    EXPECT_EQ(differences, 0);
}

// The boxes answer every colour as the candidate rule does, and leave almost none to it.
TEST(ColorBoxes, AgreeWithTheCandidateRulesOnEveryColour) {
    // The boxes are held by address, so the loop works on the shared tables themselves.
    for (const auto& [ident, boxes] : {std::pair{P::pSys16, &Sys16Boxes()}, std::pair{P::pSpecial252, &Special252Boxes()}}) {
        const std::span<const TRGB> palette = StandardPalette(ident);
        int differences = 0, left = 0;
        for (int r = 0; r < 256; ++r)
            for (int g = 0; g < 256; ++g)
                for (int b = 0; b < 256; ++b) {
                    const int found = boxes->Find(r, g, b);
                    // Mixed means that the box lookup gives no single answer and the candidate
                    // rule must decide. Such colours are counted and not compared.
                    if (found == TColorBoxes::Mixed)
                        ++left;
                    else
                        differences += found != StandardNearestIndex(ident, MakeRGB(r, g, b), false, palette);
                }
        EXPECT_EQ(differences, 0) << static_cast<int>(ident);
        // The bound is 16384 of the 16777216 colours, fewer than one in 1024.
        EXPECT_LT(left, 1 << 14) << static_cast<int>(ident);
    }
}

// A cell number packs two bits per channel, red highest: cell 27 is binary 01 10 11, so red from
// 64, green from 128 and blue from 192. A cell has three slots in ascending order, and an index is
// repeated where fewer candidates are needed, as in {4, 4, 4}.
TEST(Sys16Candidates, HoldEverySamplePointsNearestEntry) {
    const TSys16Candidates& table = Sys16Candidates();
    const std::pair<int, std::array<int, 3>> telling[] = {
        {0, {0, 0, 0}}, {1, {4, 4, 4}},  {5, {6, 6, 6}},   {21, {8, 8, 8}},
        {23, {8, 12, 12}}, {27, {7, 8, 14}}, {42, {7, 8, 8}}, {63, {7, 15, 15}},
    };
    for (const auto& [cell, expected] : telling)
        EXPECT_EQ((std::array<int, 3>{table[cell][0], table[cell][1], table[cell][2]}), expected) << cell;
    const std::span<const TRGB> sys16 = StandardPalette(P::pSys16);
    for (int cell = 0; cell < 64; ++cell) {
        EXPECT_LE(table[cell][0], table[cell][1]);
        EXPECT_LE(table[cell][1], table[cell][2]);
        for (int point = 0; point < 8; ++point) {
            // The three bits of point choose 16 or 48 within the 64 wide cell for red, green and
            // blue, which gives eight samples. Point 5 in cell 0 is (48, 16, 48).
            const TRGB sample = MakeRGB(64 * (cell >> 4) + ((point & 4) ? 48 : 16), 64 * ((cell >> 2) & 3) + ((point & 2) ? 48 : 16),
                                        64 * (cell & 3) + ((point & 1) ? 48 : 16));
            const int nearest = ExactNearestIndex(sys16, sample);
            EXPECT_TRUE(std::find(table[cell].begin(), table[cell].end(), nearest) != table[cell].end()) << cell;
        }
    }
}

// The table is indexed by brightness sum, 0 to 765, so a grey level is multiplied by three before
// it is compared.
TEST(Gray236Nearest, GivesTheNearestGreyAndTheLowerOnATie) {
    const std::span<const TRGB> grays = StandardPalette(P::pGray236);
    const auto& table = Gray236Nearest();
    int ties = 0;
    for (int v = 0; v < 766; ++v) {
        const int i = table[v];
        const int best = std::abs(3 * RedOf(grays[i]) - v);
        for (int j = 0; j < 236; ++j) {
            EXPECT_GE(std::abs(3 * RedOf(grays[j]) - v), best) << v;
            // Entries below the chosen one must be strictly farther away; this is what proves that
            // a tie goes to the lower entry.
            if (j < i) {
                EXPECT_GT(std::abs(3 * RedOf(grays[j]) - v), best) << v;
            }
        }
        if (i + 1 < 236 && std::abs(3 * RedOf(grays[i + 1]) - v) == best) ++ties;
    }
    // Ties arise only at the 20 levels the palette skips. Level 6 is missing, and its sum 18 lies
    // 3 from both 15 and 21; neighbours one level apart have sums 3 apart, with no whole number
    // midway.
    EXPECT_EQ(ties, 20);
}

// Every colour of the cell, by brute force: the entries that are its single nearest.
std::vector<int> SingleNearestOfCell(int cell) {
    const std::span<const TRGB> palette = StandardPalette(P::pSpecial252);
    // Cells are centred on multiples of 32, so the two outer ones are only half as wide: 0 covers
    // 0 to 15, 4 covers 112 to 143 and 8 covers 240 to 255.
    auto low = [](int q) { return q == 0 ? 0 : 32 * q - 16; };
    auto high = [](int q) { return q == 8 ? 255 : 32 * q + 15; };
    // A cell number has three base 9 digits, red first: 364 = 4 * 81 + 4 * 9 + 4 is the cell
    // around middle grey.
    const int q[3] = {cell / 81, cell / 9 % 9, cell % 9};
    std::vector<bool> hit(252);
    for (int r = low(q[0]); r <= high(q[0]); ++r)
        for (int g = low(q[1]); g <= high(q[1]); ++g)
            for (int b = low(q[2]); b <= high(q[2]); ++b) {
                int best = INT_MAX, bestIndex = -1, count = 0;
                for (int i = 0; i < 252; ++i) {
                    const int d = ColorDistance(MakeRGB(r, g, b), palette[i]);
                    if (d < best) {
                        best = d;
                        bestIndex = i;
                        count = 1;
                    } else if (d == best) {
                        ++count;
                    }
                }
                // An entry that only ever ties is left out, since some other entry is just as
                // near. An inner cell costs 32768 colours times 252 entries, about 8 million
                // distances, so keep the number of cells checked this way small.
                if (count == 1) hit[bestIndex] = true;
            }
    std::vector<int> result;
    for (int i = 0; i < 252; ++i)
        if (hit[i]) result.push_back(i);
    return result;
}

// The offsets mark half-open ranges in one flat list, so cell 728 needs an offset numbered 729,
// which equals the length of the list.
std::vector<int> CandidatesOfCell(int cell) {
    const auto cells = Special252Cells();
    const auto candidates = Special252Candidates();
    return {candidates.begin() + cells[cell], candidates.begin() + cells[cell + 1]};
}

TEST(Special252Candidates, ListTheSingleNearestEntriesOfEachCell) {
    const auto cells = Special252Cells();
    EXPECT_EQ(Special252Candidates().size(), 1928u);
    EXPECT_EQ(cells[0], 0u);
    EXPECT_EQ(cells[729], 1928u);
    for (int cell = 0; cell < 729; ++cell) {
        // Were the offsets ever to fall, the difference would become a huge unsigned number and
        // fail the upper bound below.
        const std::size_t count = cells[cell + 1] - cells[cell];
        EXPECT_GE(count, 1u) << cell;
        EXPECT_LE(count, 8u) << cell;
    }
    EXPECT_EQ(CandidatesOfCell(0), (std::vector<int>{0}));
    EXPECT_EQ(CandidatesOfCell(1), (std::vector<int>{0, 16, 125}));
    EXPECT_EQ(CandidatesOfCell(10), (std::vector<int>{0, 16, 18, 19, 125}));
    EXPECT_EQ(CandidatesOfCell(91), (std::vector<int>{125}));
    EXPECT_EQ(CandidatesOfCell(364), (std::vector<int>{8}));
    EXPECT_EQ(CandidatesOfCell(728), (std::vector<int>{15}));
    for (int cell : {1, 10, 95, 170, 283, 333, 411, 476, 530, 602, 660, 717})
        EXPECT_EQ(CandidatesOfCell(cell), SingleNearestOfCell(cell)) << cell;
}

// Entries set one at a time leave the palette unidentified, even if they match a standard one, so
// lookups go through the search for unknown palettes. The reference returned is the picture passed
// in.
TPixelGraphic& WithPalette(TPixelGraphic& picture, const std::vector<TRGB>& colors) {
    picture.SetSize(1, 1, DepthClass::Bits8);
    picture.SetPaletteCount(static_cast<int>(colors.size()));
    for (std::size_t i = 0; i < colors.size(); ++i) picture.SetPaletteEntry(static_cast<int>(i), colors[i]);
    return picture;
}

TEST(ColorToIndex, ExactSearchTakesTheLowestOfEqualEntries) {
    TPixelGraphic picture;
    WithPalette(picture, {Gray(0), Gray(200), Gray(100), Gray(200)});
    picture.SetFastUnknownPalette(false);
    EXPECT_EQ(picture.ColorToIndex(Gray(190)), 1);
    // 150 is 50 away from both 100 and 200, and the lower index wins, not the darker entry.
    EXPECT_EQ(picture.ColorToIndex(Gray(150)), 1);
    EXPECT_EQ(picture.ColorToIndex(Gray(149)), 2);
}

TEST(ColorToIndex, CacheAgreesWithExactSearchOnEntriesAndOnFirstQueries) {
    std::vector<TRGB> colors;
    // The odd multiplier 97 gives 40 different reds, so no two entries are equal and the expected
    // index is unambiguous.
    for (int i = 0; i < 40; ++i) colors.push_back(MakeRGB(i * 97 % 256, i * 53 % 256, i * 191 % 256));
    TPixelGraphic cached, exact;
    WithPalette(cached, colors);
    WithPalette(exact, colors);
    exact.SetFastUnknownPalette(false);
    for (TRGB c : colors) EXPECT_EQ(cached.ColorToIndex(c), exact.ColorToIndex(c)) << std::hex << c;
    // A palette of one entry answers everything with it, seeded or not.
    TPixelGraphic black;
    WithPalette(black, {Gray(0)});
    for (TRGB c : {Gray(0), Gray(20), MakeRGB(255, 0, 0), Gray(255)}) EXPECT_EQ(black.ColorToIndex(c), 0);
}

TEST(ColorToIndex, CacheAnswersByCellDistance) {
    // (31, 0, 0) is exactly nearer to (60, 0, 0), but its cell lies 3 cells from black's and 4 from the other's.
    TPixelGraphic picture;
    WithPalette(picture, {Gray(0), MakeRGB(60, 0, 0)});
    // The cells are 8 wide in red: 31 / 8 = 3 and 60 / 8 = 7, so black wins by 3 cells to 4,
    // although the true distances are 31 and 29.
    EXPECT_EQ(picture.ColorToIndex(MakeRGB(31, 0, 0)), 0);
    picture.SetFastUnknownPalette(false);
    EXPECT_EQ(picture.ColorToIndex(MakeRGB(31, 0, 0)), 1);
}

TEST(ColorToIndex, CacheMissLendsItsAnswerToTheCell) {
    // Green 124..127 is one cell, far from both entries; the midpoint is 125.
    for (const auto& [first, second, expected] : {std::tuple{127, 124, 1}, std::tuple{124, 127, 0}}) {
        // A new picture for each order, because the first answer stays in the cell. Asked first,
        // 127 is nearer to 250 and gives 1, which 124 then inherits; asked first, 124 gives 0,
        // which 127 inherits.
        TPixelGraphic picture;
        WithPalette(picture, {Gray(0), MakeRGB(0, 250, 0)});
        EXPECT_EQ(picture.ColorToIndex(MakeRGB(0, first, 0)), expected);
        EXPECT_EQ(picture.ColorToIndex(MakeRGB(0, second, 0)), expected);
    }
}

TEST(ColorToIndex, MemoAnswersUntilAChangeInvalidatesIt) {
    // Weighted, blue is nearest to 85 by distance but to 0 by brightness.
    TPixelGraphic picture;
    WithPalette(picture, {Gray(0), Gray(85), Gray(170), Gray(255)});
    picture.SetFastUnknownPalette(false);
    const TRGB blue = MakeRGB(0, 0, 255);
    EXPECT_EQ(picture.ColorToIndex(blue), 1);
    picture.IdentifyPalette();
    ASSERT_EQ(picture.GetPaletteIdent(), P::pGray4);
    // Identifying the palette does not drop the remembered answer, so the exact search's 1 is
    // still returned although the pGray4 rule would now give 0.
    EXPECT_EQ(picture.ColorToIndex(blue), 1);
    picture.SetFastUnknownPalette(true);
    // The changed setting dropped the memo. Weighted, blue has brightness 87, below the border
    // between 127 and 128, hence entry 0; unweighted it would be 255 and entry 1, so this relies
    // on weighting being on in a new picture.
    EXPECT_EQ(picture.ColorToIndex(blue), 0);

    picture.SetPaletteEntry(3, blue);
    // Shows two things: the new entry dropped the memo, and the palette no longer follows the
    // pGray4 rule, which would still answer 0.
    EXPECT_EQ(picture.ColorToIndex(blue), 3);
}

TEST(ColorToIndex, TrueColorGivesTheColourItself) {
    TPixelGraphic picture;
    picture.SetSize(1, 1, DepthClass::Bits24);
    EXPECT_EQ(picture.ColorToIndex(MakeRGB(1, 2, 3)), static_cast<int>(MakeRGB(1, 2, 3)));
    // The high byte survives too. The value is negative as an int, so it is cast back before
    // comparing.
    EXPECT_EQ(static_cast<TRGB>(picture.ColorToIndex(0xFF123456)), 0xFF123456u);
}

TEST(ColorToIndex, WithoutEntriesRaisesEveryTime) {
    TPixelGraphic none;
    none.SetSize(1, 1, DepthClass::Bits8);
    none.SetPaletteIdent(P::pNone);
    TPixelGraphic relabelled;
    relabelled.SetSize(1, 1, DepthClass::Bits8);
    relabelled.SetPaletteIdent(P::pUnknown);
    for (TPixelGraphic* picture : {&none, &relabelled}) {
        // The second attempt shows that a failed lookup leaves nothing behind that could be
        // mistaken for an answer.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                picture->ColorToIndex(Gray(9));
                ADD_FAILURE() << "no error";
            } catch (const EPGNoPalette& e) {
                EXPECT_STREQ(e.what(), "NoPalette");
            }
        }
    }
    // The language switch is global to the process, so it is put back before the check below, or
    // later tests would see German messages.
    PGGermanMessages = true;
    std::string message;
    try {
        none.ColorToIndex(Gray(9));
    } catch (const EPGNoPalette& e) {
        message = e.what();
    }
    PGGermanMessages = false;
    EXPECT_EQ(message, "Keine Palette");
}

TEST(SetFastUnknownPalette, NotifiesOnlyOnAChange) {
    TPixelGraphic picture;
    int changes = 0;
    picture.OnChange = [&](void* sender) {
        EXPECT_EQ(sender, &picture);
        ++changes;
    };
    // The setting is on in a new picture, so this assigns the value it already has.
    picture.SetFastUnknownPalette(true);
    EXPECT_EQ(changes, 0);
    picture.SetFastUnknownPalette(false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(picture.GetFastUnknownPalette());
}

}  // namespace
}  // namespace varnelo

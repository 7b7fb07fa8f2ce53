#include "engine/processing/Quantize.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/color/StandardPalettes.h"
#include "engine/core/Errors.h"

namespace varnelo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr TRGB Black = MakeRGB(0, 0, 0), White = MakeRGB(255, 255, 255);
constexpr TRGB Red = MakeRGB(255, 0, 0), Green = MakeRGB(0, 255, 0), Blue = MakeRGB(0, 0, 255);

// The centre of the colour cell (r, g, b) of 32 × 64 × 32.
constexpr TRGB Centre(int r, int g, int b) { return MakeRGB(8 * r + 4, 4 * g + 2, 8 * b + 4); }
// A colour inside cell (r, g, b).
constexpr TRGB InCell(int r, int g, int b) { return MakeRGB(8 * r, 4 * g, 8 * b); }

// A 24-bit picture whose pixel (x, y) is color(x, y).
void Fill24(TPixelGraphic& picture, int width, int height, const std::function<TRGB(int, int)>& color) {
    picture.SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetRawPixel(x, y, color(x, y));
}

// One row of the given colours, each pixel once.
void Row24(TPixelGraphic& picture, std::initializer_list<TRGB> colors) {
    const std::vector<TRGB> list(colors);
    Fill24(picture, static_cast<int>(list.size()), 1, [&](int x, int) { return list[x]; });
}

// A palette picture, one row of the given indices.
void RowIndexed(TPixelGraphic& picture, DepthClass depth, const std::vector<TRGB>& palette, const std::vector<int>& indices) {
    picture.SetSize(static_cast<int>(indices.size()), 1, depth);
    picture.SetPaletteCount(static_cast<int>(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i) picture.SetPaletteEntry(static_cast<int>(i), palette[i]);
    for (std::size_t x = 0; x < indices.size(); ++x) picture.SetRawPixel(static_cast<int>(x), 0, static_cast<std::uint32_t>(indices[x]));
}

std::vector<TRGB> PaletteOf(const TPixelGraphic& picture) { return {picture.Palette().begin(), picture.Palette().end()}; }

std::vector<TRGB> Optimized(const TPixelGraphic& source, int colors, bool addSys16 = false) {
    TPixelGraphic destination;
    destination.SetSize(1, 1, DepthClass::Bits8);
    CreateOptimizedPalette(destination, source, colors, addSys16);
    return PaletteOf(destination);
}

std::vector<TRGB> SystemColors(int count = 16) {
    const auto sys = StandardPalette(TPaletteIdent::pSys16);
    return {sys.begin(), sys.begin() + count};
}

TEST(MedianCut, BlackAndWhiteSplitOnGreenIntoCellCentres) {
    TPixelGraphic source;
    Row24(source, {Black, White, Black});
    EXPECT_THAT(Optimized(source, 2), ElementsAre(MakeRGB(4, 2, 4), MakeRGB(252, 254, 252)));
}

TEST(MedianCut, OneColourGivesItsCellCentreHoweverManyAreAsked) {
    TPixelGraphic source;
    Fill24(source, 3, 2, [](int, int) { return MakeRGB(200, 10, 10); });
    for (int colors : {1, 2, 252, 256}) EXPECT_THAT(Optimized(source, colors), ElementsAre(MakeRGB(204, 10, 12))) << colors;
}

TEST(MedianCut, BoxesComeInTheOrderOfTheirCreation) {
    TPixelGraphic source;
    Row24(source, {Red, Green, Blue, White});
    EXPECT_THAT(Optimized(source, 2), ElementsAre(MakeRGB(128, 2, 128), MakeRGB(128, 254, 128)));
    EXPECT_THAT(Optimized(source, 4),
                ElementsAre(MakeRGB(4, 2, 252), MakeRGB(4, 254, 4), MakeRGB(252, 2, 4), MakeRGB(252, 254, 252)));
}

// Three cells whose grouping tells which of two equally long axes was split.
TEST(MedianCut, TiedAxesPreferGreenThenRed) {
    struct Case {
        const char* tie;
        TRGB a, b, c;
        std::vector<TRGB> expected;
    };
    const Case cases[] = {
        // red 16 × 3 = green 12 × 4: green splits {a} | {b, c}
        {"red-green", InCell(0, 0, 0), InCell(3, 4, 0), InCell(0, 4, 0), {Centre(0, 0, 0), MakeRGB(16, 18, 4)}},
        // red 16 × 2 = blue 16 × 2: red splits {a, c} | {b}
        {"red-blue", InCell(0, 0, 0), InCell(2, 0, 2), InCell(0, 0, 2), {MakeRGB(4, 2, 12), Centre(2, 0, 2)}},
        // green 12 × 4 = blue 16 × 3: green splits {a} | {b, c}
        {"green-blue", InCell(0, 0, 0), InCell(0, 4, 3), InCell(0, 4, 0), {Centre(0, 0, 0), MakeRGB(4, 18, 16)}},
    };
    for (const Case& c : cases) {
        TPixelGraphic source;
        Row24(source, {c.a, c.b, c.c});
        EXPECT_THAT(Optimized(source, 2), ElementsAreArray(c.expected)) << c.tie;
    }
}

// A thin line of 32 cells below green 26 and a cube of 1331 cells above: the cube is split
// first while the boxes number at most half the colours, then the line, the longer one.
TEST(MedianCut, FirstTheWidestInCellsThenTheLongest) {
    TPixelGraphic source;
    Row24(source, {InCell(0, 0, 0), InCell(31, 0, 0), InCell(0, 40, 0), InCell(10, 50, 10)});
    EXPECT_THAT(Optimized(source, 4), ElementsAre(Centre(0, 0, 0), Centre(0, 40, 0), Centre(10, 50, 10), Centre(31, 0, 0)));
}

TEST(MedianCut, MeanWeighsByPixelsAndRoundsHalvesUp) {
    TPixelGraphic source;
    // Three pixels in cell (0, 0, 0), one in (1, 1, 1): red (3·4 + 12 + 2) div 4 = 6.
    Row24(source, {InCell(0, 0, 0), InCell(0, 0, 0), InCell(0, 0, 0), InCell(1, 1, 1)});
    EXPECT_THAT(Optimized(source, 1), ElementsAre(MakeRGB(6, 3, 6)));
    // Fifteen in (0, 0, 0), one in (1, 2, 1): red 4.5, green 2.5 and blue 4.5 round up.
    Fill24(source, 16, 1, [](int x, int) { return x == 15 ? InCell(1, 2, 1) : InCell(0, 0, 0); });
    EXPECT_THAT(Optimized(source, 1), ElementsAre(MakeRGB(5, 3, 5)));
}

TEST(MedianCut, CellCounterStopsAt65535) {
    // 65535 white pixels and twice as many black: black counts as 65535 too, so the single
    // box's mean lies halfway.
    TPixelGraphic source;
    Fill24(source, 65535, 3, [](int, int y) { return y == 0 ? White : Black; });
    EXPECT_THAT(Optimized(source, 1), ElementsAre(MakeRGB(128, 128, 128)));
    // 65536 black pixels in the left column, one in the right beside 65535 white ones: black
    // still counts as 65535 however its pixels fall into columns, never as more or as none.
    Fill24(source, 2, 65536, [](int x, int y) { return x == 0 || y == 0 ? Black : White; });
    EXPECT_THAT(Optimized(source, 1), ElementsAre(MakeRGB(128, 128, 128)));
}

TEST(MedianCut, SystemColoursFollowTheComputedOnes) {
    TPixelGraphic source;
    Row24(source, {Black, White});
    std::vector<TRGB> expected{MakeRGB(4, 2, 4), MakeRGB(252, 254, 252)};
    for (TRGB c : SystemColors()) expected.push_back(c);
    EXPECT_THAT(Optimized(source, 252, true), ElementsAreArray(expected));
}

TEST(MedianCut, ManyColoursGiveExactlyTheAskedNumber) {
    TPixelGraphic source;
    Fill24(source, 64, 64, [](int x, int y) { return MakeRGB(4 * x, 4 * y, (x * y) & 0xFF); });
    const std::vector<TRGB> palette = Optimized(source, 252, true);
    EXPECT_EQ(palette.size(), 252u);
    EXPECT_THAT(std::vector<TRGB>(palette.end() - 16, palette.end()), ElementsAreArray(SystemColors()));
}

TEST(Octree, FewColoursStayExactInOctreeOrder) {
    // Octree order interleaves the bits of red, green and blue, the most significant first.
    const std::vector<TRGB> palette{White, MakeRGB(0, 0, 200), Black, Red, MakeRGB(0, 10, 0), MakeRGB(1, 2, 3)};
    TPixelGraphic source;
    RowIndexed(source, DepthClass::Bits8, palette, {0, 1, 2, 3, 4, 5, 0, 3});
    EXPECT_THAT(Optimized(source, 16),
                ElementsAre(Black, MakeRGB(1, 2, 3), MakeRGB(0, 10, 0), MakeRGB(0, 0, 200), Red, White));
}

TEST(Octree, ReadsEveryPaletteDepth) {
    struct Case {
        DepthClass depth;
        std::vector<TRGB> palette;
        std::vector<int> indices;
        std::vector<TRGB> expected;
    };
    const std::vector<TRGB> sys = SystemColors();
    const Case cases[] = {
        {DepthClass::Bits1, {White, Black}, {0, 0, 0, 0, 0, 0, 0, 0, 1}, {Black, White}},
        {DepthClass::Bits1, {White, Black}, {0, 0, 0}, {White}},
        // 4 bits: the odd pixel's low nibble, the even pixel's high nibble.
        {DepthClass::Bits4, sys, {9, 12, 9}, {sys[12], sys[9]}},
        {DepthClass::Bits8, {Red, Green, Blue}, {2, 2}, {Blue}},
    };
    for (const Case& c : cases) {
        TPixelGraphic source;
        RowIndexed(source, c.depth, c.palette, c.indices);
        EXPECT_THAT(Optimized(source, 16), ElementsAreArray(c.expected)) << static_cast<int>(c.depth);
    }
}

// A colour that passes through a node with two children into an existing child lists that
// node; a reduction folds a node of the deepest non-empty list, the smallest key first.
TEST(Octree, ReductionFoldsTheDeepestListedNodeWithTheSmallestKey) {
    struct Case {
        const char* what;
        std::vector<TRGB> palette;  // one pixel per entry unless indices repeat it
        std::vector<int> indices;
        int colors;
        std::vector<TRGB> expected;
    };
    const TRGB q = MakeRGB(200, 200, 200), q2 = MakeRGB(200, 200, 201);
    const Case cases[] = {
        // Entries 0 and 1 differ in their lowest bits only; entry 2 repeats entry 0 and lists
        // their parent, which entry 3 then folds. Weights 1, 2, 1: the means 100.5, 50.5 and
        // 30.5 are truncated.
        {"truncated mean",
         {MakeRGB(100, 50, 31), MakeRGB(101, 51, 30), MakeRGB(100, 50, 31), q},
         {0, 1, 1, 2, 3},
         2,
         {MakeRGB(100, 50, 30), q}},
        // The unlisted parent of black and (0, 0, 1) is deeper than the listed node of white
        // and grey 128, but only the listed one is folded: (255 + 255 + 128) div 3. The leaf
        // level rises to 2, so (0, 0, 2) is then absorbed by a node on level 2 and lost.
        {"listed before deeper",
         {Black, MakeRGB(0, 0, 1), White, Gray(128), White, Blue, MakeRGB(0, 0, 2)},
         {0, 1, 2, 3, 4, 5, 6},
         4,
         {Black, MakeRGB(0, 0, 1), Blue, Gray(212)}},
        // Two listed nodes on level 7: the dark pair has the smaller key.
        {"smallest key",
         {Black, MakeRGB(0, 0, 1), Black, q, q2, q, Gray(100)},
         {0, 1, 2, 3, 4, 5, 6},
         4,
         {Black, Gray(100), q, q2}},
    };
    for (const Case& c : cases) {
        TPixelGraphic source;
        RowIndexed(source, DepthClass::Bits8, c.palette, c.indices);
        EXPECT_THAT(Optimized(source, c.colors), ElementsAreArray(c.expected)) << c.what;
    }
}

// The key counts every pixel: a node of 1.5 million near-white pixels keeps a key far above
// the dark pair's, so the dark pair is folded and pure white stays, whatever the size.
TEST(Octree, ReductionKeyHoldsForLargePictures) {
    const TRGB q = MakeRGB(255, 255, 254);
    const std::vector<TRGB> palette{Black, MakeRGB(0, 0, 1), Black, q, White, q, Gray(100)};
    for (const auto& [width, height] : {std::pair{1000, 1000}, std::pair{1500, 1000}, std::pair{3000, 1000}}) {
        TPixelGraphic source;
        source.SetSize(width, height, DepthClass::Bits8);
        source.SetPaletteCount(static_cast<int>(palette.size()));
        for (std::size_t i = 0; i < palette.size(); ++i) source.SetPaletteEntry(static_cast<int>(i), palette[i]);
        for (int y = 0; y < height; ++y) std::fill_n(source.ScanLine(y).data(), width, std::uint8_t{3});
        for (int i : {0, 1, 2, 4, 5, 6}) source.SetRawPixel(i, 0, static_cast<std::uint32_t>(i));
        EXPECT_THAT(Optimized(source, 4), ElementsAre(Black, Gray(100), q, White)) << width << "x" << height;
    }
}

// Folding as the colours come in took a node near the root and then absorbed every later
// colour into it; the palette now has the colours asked wherever the tree can give them.
TEST(Octree, GivesTheColoursAskedWhereTheTreeCanHoldThem) {
    struct Case {
        const char* what;
        std::vector<TRGB> palette;  // one pixel per entry
        int colors;
        std::size_t expected;
    };
    const auto special252 = StandardPalette(TPaletteIdent::pSpecial252);
    std::vector<TRGB> ramp(256);
    for (int i = 0; i < 256; ++i) ramp[i] = Gray(i);
    const Case cases[] = {
        {"252 standard colours", {special252.begin(), special252.end()}, 16, 16},
        {"252 standard colours", {special252.begin(), special252.end()}, 100, 100},
        {"grey ramp", ramp, 2, 2},
        {"grey ramp", ramp, 17, 17},
        // The system colours first: three of them lie in three top octants, so a tree of two
        // leaves cannot be had, and one of eight leaves is the nearest to four.
        {"252 standard colours", {special252.begin(), special252.end()}, 2, 1},
        {"252 standard colours", {special252.begin(), special252.end()}, 4, 1},
        {"252 standard colours", {special252.begin(), special252.end()}, 9, 8},
    };
    for (const Case& c : cases) {
        std::vector<int> indices(c.palette.size());
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
        TPixelGraphic source;
        RowIndexed(source, DepthClass::Bits8, c.palette, indices);
        EXPECT_EQ(Optimized(source, c.colors).size(), c.expected) << c.what << " " << c.colors;
    }
    // Folded bottom up, the ramp splits at its top bit into the truncated means of its halves.
    TPixelGraphic source;
    std::vector<int> indices(256);
    for (int i = 0; i < 256; ++i) indices[i] = i;
    RowIndexed(source, DepthClass::Bits8, ramp, indices);
    EXPECT_THAT(Optimized(source, 2), ElementsAre(Gray(63), Gray(191)));
}

TEST(Octree, NeverMoreColoursThanAsked) {
    // Colours whose top bits differ leave every reducible list empty when a reduction falls due.
    TPixelGraphic source;
    RowIndexed(source, DepthClass::Bits8, {Black, Red, Green}, {0, 1, 2});
    EXPECT_LE(Optimized(source, 2).size(), 2u);
    RowIndexed(source, DepthClass::Bits8, {MakeRGB(10, 10, 10), MakeRGB(12, 10, 10)}, {0, 1});
    EXPECT_THAT(Optimized(source, 1), ElementsAre(MakeRGB(11, 10, 10)));

    std::vector<TRGB> many(256);
    std::vector<int> indices(256);
    for (int i = 0; i < 256; ++i) {
        many[i] = MakeRGB(i, (i * 37) & 0xFF, (i * 101) & 0xFF);
        indices[i] = i;
    }
    RowIndexed(source, DepthClass::Bits8, many, indices);
    for (int colors : {1, 2, 3, 16, 100, 252}) {
        const std::size_t n = Optimized(source, colors).size();
        EXPECT_GE(n, 1u) << colors;
        EXPECT_LE(n, static_cast<std::size_t>(colors)) << colors;
    }
}

TEST(Octree, IndexWithoutPaletteEntryRaisesAndLeavesThePaletteEmpty) {
    TPixelGraphic source;
    RowIndexed(source, DepthClass::Bits8, {Red, Green}, {0, 1, 5});
    TPixelGraphic destination;
    destination.SetSize(1, 1, DepthClass::Bits8);
    destination.SetPaletteIdent(TPaletteIdent::pGray16);
    EXPECT_THROW(CreateOptimizedPalette(destination, source, 16, false), EPGInvalidPaletteIndex);
    EXPECT_EQ(destination.GetPaletteCount(), 0);
}

TEST(Quantize, WithoutColoursToComputeTheSystemColoursStand) {
    struct Case {
        int width, height, colors;
        bool addSys16;
        int expectedCount;
        TPaletteIdent expectedIdent;
    };
    const Case cases[] = {
        {4, 4, 16, true, 16, TPaletteIdent::pSys16},   // no room beside the system colours
        {4, 4, 10, true, 10, TPaletteIdent::pUnknown},
        {0, 0, 252, true, 16, TPaletteIdent::pSys16},  // empty source; not appended twice
        {0, 5, 16, false, 16, TPaletteIdent::pSys16},
        {5, 0, 8, false, 8, TPaletteIdent::pUnknown},  // shortening takes the identity away
    };
    for (const Case& c : cases) {
        TPixelGraphic source;
        Fill24(source, c.width, c.height, [](int, int) { return Red; });
        TPixelGraphic destination;
        destination.SetSize(1, 1, DepthClass::Bits8);
        CreateOptimizedPalette(destination, source, c.colors, c.addSys16);
        EXPECT_THAT(PaletteOf(destination), ElementsAreArray(SystemColors(c.expectedCount))) << c.colors;
        EXPECT_EQ(destination.GetPaletteIdent(), c.expectedIdent) << c.colors;
    }
}

TEST(Quantize, OnlyTheDestinationsPaletteChanges) {
    TPixelGraphic source;
    Row24(source, {Red, Blue});
    TPixelGraphic destination;
    destination.SetSize(3, 2, DepthClass::Bits8);
    destination.SetRawPixel(2, 1, 7);
    int changes = 0, starts = 0, ends = 0;
    destination.OnChange = [&](void*) { ++changes; };
    destination.OnProgressStart = [&](void*) { ++starts; };
    destination.OnProgressEnd = [&](void*) { ++ends; };
    CreateOptimizedPalette(destination, source, 4, false);
    EXPECT_EQ(destination.GetPaletteCount(), 2);
    EXPECT_EQ(destination.GetWidth(), 3);
    EXPECT_EQ(destination.GetDepthClass(), DepthClass::Bits8);
    EXPECT_EQ(destination.GetRawPixel(2, 1), 7u);
    EXPECT_EQ(changes + starts + ends, 0);
}

TEST(Quantize, ReportsEachSourceRowOnTheDestination) {
    for (bool palette : {false, true}) {
        TPixelGraphic source;
        source.SetSize(2, 5, palette ? DepthClass::Bits4 : DepthClass::Bits24);
        if (palette) source.SetPaletteIdent(TPaletteIdent::pSys16);
        TPixelGraphic destination;
        destination.SetSize(1, 1, DepthClass::Bits8);
        std::vector<int> steps;
        destination.OnProgress = [&](void* sender, int step, int max, bool& abort) {
            EXPECT_EQ(sender, &destination);
            EXPECT_EQ(max, 4);
            EXPECT_FALSE(abort);
            steps.push_back(step);
        };
        CreateOptimizedPalette(destination, source, 16, false);
        EXPECT_THAT(steps, ElementsAre(0, 1, 2, 3, 4)) << palette;
    }
}

TEST(Quantize, AbortEndsTheCountingAndThePaletteComesFromTheRowsCounted) {
    // Row y holds colour y alone; an abort at the report of row k leaves rows 0 … k.
    const std::vector<TRGB> rows{Red, Green, Blue, White, Black};
    for (bool palette : {false, true}) {
        for (int k : {0, 2, 4}) {
            TPixelGraphic source;
            if (palette) {
                source.SetSize(3, 5, DepthClass::Bits8);
                source.SetPaletteCount(5);
                for (int y = 0; y < 5; ++y) source.SetPaletteEntry(y, rows[y]);
            } else {
                source.SetSize(3, 5, DepthClass::Bits24);
            }
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 3; ++x) source.SetRawPixel(x, y, palette ? static_cast<std::uint32_t>(y) : rows[y]);
            TPixelGraphic destination;
            destination.SetSize(1, 1, DepthClass::Bits8);
            int reports = 0;
            destination.OnProgress = [&](void*, int step, int, bool& abort) {
                ++reports;
                abort = step == k;
            };
            CreateOptimizedPalette(destination, source, 16, false);
            EXPECT_EQ(reports, k + 1);

            // Each row's colour, as the method gives it back: the cell centre or the colour itself.
            std::vector<TRGB> expected;
            for (int y = 0; y <= k; ++y) {
                const TRGB c = rows[y];
                expected.push_back(palette ? c : Centre(RedOf(c) >> 3, GreenOf(c) >> 2, BlueOf(c) >> 3));
            }
            std::vector<TRGB> got = PaletteOf(destination);
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected) << "palette " << palette << ", k " << k;
        }
    }
}

}  // namespace
}  // namespace varnelo

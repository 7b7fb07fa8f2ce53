/*
 * Checks the fixed palettes and how a picture holds, recognises, hands out and copies its palette.
 * A picture keeps the entries, an identity label, a colour table behind its 40-byte bitmap header,
 * and a logical palette that is rebuilt on request once stale. Setting an identity replaces,
 * clears or merely relabels the entries, depending on which one it is. Editing or copying entries
 * leaves the label unknown until IdentifyPalette compares them with the standard palettes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/color/StandardPalettes.h"
#include "engine/image/PaletteCopy.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {
namespace {

using P = TPaletteIdent;

// One sample: the palette of this identity has count entries, and the one at index has this
// colour.
struct EntryCase {
    P ident;
    std::size_t count;
    int index;
    TRGB color;
};

// Cube indices are written out as level numbers, red first. In the 125 cube 3 * 25 + 1 * 5 + 4
// takes levels 3, 1 and 4 of 0, 64, 128, 192, 255; in the 216 cube the levels are 51 apart, so 2,
// 5, 3 give 102, 255, 153.
TEST(StandardPalettes, HoldTheirColoursInOrder) {
    const EntryCase cases[] = {
        {P::pBlackWhite, 2, 1, Gray(255)},
        {P::pSysGray4, 4, 1, Gray(128)},
        {P::pSysGray4, 4, 2, Gray(192)},
        {P::pGray4, 4, 1, Gray(85)},
        {P::pGray4, 4, 2, Gray(170)},
        {P::pGray16, 16, 7, Gray(119)},
        {P::pGray256, 256, 200, Gray(200)},
        {P::pSys16, 16, 3, MakeRGB(128, 128, 0)},
        {P::pSys16, 16, 7, MakeRGB(192, 192, 192)},
        {P::pSys16, 16, 8, MakeRGB(128, 128, 128)},
        {P::pSys16, 16, 13, MakeRGB(255, 0, 255)},
        {P::pSpecial125, 125, 3 * 25 + 1 * 5 + 4, MakeRGB(192, 64, 255)},
        {P::pSpecial216, 216, 2 * 36 + 5 * 6 + 3, MakeRGB(102, 255, 153)},
        {P::pSpecial252, 252, 9, MakeRGB(255, 0, 0)},
        {P::pSpecial252, 252, 16, MakeRGB(0, 0, 64)},
        {P::pSpecial252, 252, 17, MakeRGB(0, 0, 192)},
        {P::pSpecial252, 252, 18, MakeRGB(0, 64, 0)},
        {P::pSpecial252, 252, 124, MakeRGB(255, 255, 192)},
        {P::pSpecial252, 252, 125, Gray(32)},
        {P::pSpecial252, 252, 129, MakeRGB(255, 224, 255)},
        {P::pSpecial252, 252, 251, MakeRGB(224, 96, 192)},
    };
    for (const EntryCase& c : cases) {
        const std::span<const TRGB> palette = StandardPalette(c.ident);
        // Stops the test on a wrong size, since the next line would otherwise index past the end.
        ASSERT_EQ(palette.size(), c.count) << static_cast<int>(c.ident);
        EXPECT_EQ(palette[c.index], c.color) << static_cast<int>(c.ident) << " entry " << c.index;
    }
    // Identities without fixed colours give an empty span and raise no error, so callers have to
    // check for emptiness before they index.
    for (P ident : {P::pNone, P::pTrueColor, P::pUnknown, P::pOptimized252Sys16, P::pSource})
        EXPECT_TRUE(StandardPalette(ident).empty());
}

TEST(StandardPalettes, Special252StartsWithTheSystemColoursAndRepeatsNone) {
    const std::span<const TRGB> special = StandardPalette(P::pSpecial252);
    const std::span<const TRGB> sys16 = StandardPalette(P::pSys16);
    EXPECT_TRUE(std::equal(sys16.begin(), sys16.end(), special.begin()));
    EXPECT_EQ(std::set<TRGB>(special.begin(), special.end()).size(), 252u);
    // The second group is the rest of the 125 cube, the third lies off it.
    const std::span<const TRGB> cube = StandardPalette(P::pSpecial125);
    const std::set<TRGB> cubeColors(cube.begin(), cube.end());
    // The 16 system colours all lie on the cube, and with the next 109 entries they fill its 125
    // places. The remaining 127 must be off it, so the border is exactly at index 125.
    for (int i = 0; i < 252; ++i) EXPECT_EQ(cubeColors.count(special[i]) == 1, i < 125) << i;
}

TEST(StandardPalettes, Gray236RoundsItsRuleAndSkipsTwentyLevels) {
    const std::span<const TRGB> grays = StandardPalette(P::pGray236);
    std::set<int> levels;
    for (int i = 0; i < 236; ++i) {
        // Worked for entry 6: 255 * 6 / 235 is about 6.51, which rounds to 7, while entry 5 gives
        // 5.43 and so 5. Level 6 is therefore skipped. Spreading 236 entries over 256 levels
        // leaves out 20 in this way.
        const long double exact = (255.0L * i - 4.0L / 47.0L) / 235.0L;
        EXPECT_EQ(grays[i], Gray(static_cast<int>(std::nearbyint(exact)))) << i;
        levels.insert(RedOf(grays[i]));
    }
    std::set<int> missing;
    for (int g = 0; g < 256; ++g)
        if (!levels.count(g)) missing.insert(g);
    EXPECT_EQ(missing, (std::set<int>{6, 19, 32, 45, 57, 70, 83, 96, 108, 121, 134, 147, 159, 172, 185, 198, 210, 223, 236, 249}));
}

// An 8-bit picture whose palette is set entry by entry, so that it starts pUnknown.
void SetEntries(TPixelGraphic& picture, const std::vector<TRGB>& colors) {
    // The count comes first so that the entries exist before they are set; an empty list leaves
    // the palette without entries.
    picture.SetPaletteCount(static_cast<int>(colors.size()));
    for (std::size_t i = 0; i < colors.size(); ++i) picture.SetPaletteEntry(static_cast<int>(i), colors[i]);
}

// Copies the span into a vector, which can be compared with == and edited without touching the
// shared palette.
std::vector<TRGB> Colors(P ident) {
    const std::span<const TRGB> palette = StandardPalette(ident);
    return {palette.begin(), palette.end()};
}

TEST(SetPaletteIdent, GivesTheStandardPaletteAndKeepsThePixels) {
    TPixelGraphic picture;
    picture.SetSize(2, 1, DepthClass::Bits8);
    picture.SetPaletteIdent(P::pGray16);
    picture.SetRawPixel(1, 0, 5);
    picture.SetPaletteIdent(P::pSpecial216);
    EXPECT_EQ(picture.GetPaletteIdent(), P::pSpecial216);
    EXPECT_EQ(picture.GetPaletteCount(), 216);
    EXPECT_EQ(picture.GetPaletteEntry(215), Gray(255));
    EXPECT_EQ(picture.GetRawPixel(1, 0), 5u);
    // The stored index stays 5 and only its meaning changes: grey 85 under pGray16, full blue in
    // the 216 cube, where 5 is the blue digit.
    EXPECT_EQ(picture.GetPixelColor(1, 0), MakeRGB(0, 0, 255));
    // The colour table follows the palette.
    const std::uint8_t* blue = picture.BitmapInfo().data() + 40 + 4 * 5;
    EXPECT_EQ((std::vector<int>{blue[0], blue[1], blue[2], blue[3]}), (std::vector<int>{255, 0, 0, 0}));
}

TEST(SetPaletteIdent, SameIdentityChangesNothing) {
    TPixelGraphic picture;
    picture.SetSize(1, 1, DepthClass::Bits8);
    picture.SetPaletteIdent(P::pGray16);
    EXPECT_TRUE(picture.PaletteHandleStale());
    // Building the logical palette clears the stale mark. If setting the same identity again did
    // any work, the mark would be back.
    picture.GetPalette();
    picture.SetPaletteIdent(P::pGray16);
    EXPECT_FALSE(picture.PaletteHandleStale());
}

TEST(SetPaletteIdent, ClearsOrRelabels) {
    TPixelGraphic picture;
    picture.SetSize(1, 1, DepthClass::Bits8);
    picture.SetPaletteIdent(P::pSys16);
    // Only the label changes: the 16 entries stay, which is why IdentifyPalette can find pSys16
    // again below.
    picture.SetPaletteIdent(P::pUnknown);
    EXPECT_EQ(picture.GetPaletteIdent(), P::pUnknown);
    EXPECT_EQ(picture.GetPaletteCount(), 16);
    picture.IdentifyPalette();
    EXPECT_EQ(picture.GetPaletteIdent(), P::pSys16);

    // These two name a way of choosing a palette and have no colours of their own, so the picture
    // keeps both its label and its entries.
    for (P choice : {P::pOptimized252Sys16, P::pSource}) {
        picture.SetPaletteIdent(choice);
        EXPECT_EQ(picture.GetPaletteIdent(), P::pSys16);
        EXPECT_EQ(picture.GetPaletteCount(), 16);
    }
    // Unlike pUnknown, this removes the entries as well.
    picture.SetPaletteIdent(P::pNone);
    EXPECT_EQ(picture.GetPaletteIdent(), P::pNone);
    EXPECT_EQ(picture.GetPaletteCount(), 0);
}

// A palette longer than the depth's colour table lives in the palette alone; the table
// keeps its capacity.
TEST(SetPaletteIdent, LongerThanTheColourTableKeepsTheTable) {
    TPixelGraphic mono;
    mono.SetSize(3, 1, DepthClass::Bits1);
    mono.SetPaletteIdent(P::pSys16);
    EXPECT_EQ(mono.GetPaletteIdent(), P::pSys16);
    EXPECT_EQ(mono.GetPaletteCount(), 16);
    // One bit a pixel leaves room for two entries, 48 bytes in all. The size is asserted because
    // the next line reads byte 46.
    ASSERT_EQ(mono.BitmapInfo().size(), 40u + 2 * 4);
    // Byte 46 is the red of entry 1, so the table holds the start of the longer palette.
    EXPECT_EQ(mono.BitmapInfo()[40 + 4 + 2], 128);

    TPixelGraphic trueColor;
    trueColor.SetSize(3, 1, DepthClass::Bits24);
    trueColor.SetPaletteIdent(P::pGray4);
    EXPECT_EQ(trueColor.GetPaletteIdent(), P::pGray4);
    EXPECT_EQ(trueColor.BitmapInfo().size(), 40u);
}

struct IdentifyCase {
    const char* name;
    DepthClass depth;
    std::vector<TRGB> palette;
    P ident;
    bool gray;
};

// The list is taken by value, so the caller's colours stay as they were. The index must be within
// the list.
std::vector<TRGB> With(std::vector<TRGB> colors, int index, TRGB color) {
    colors[index] = color;
    return colors;
}

// Recognition goes by position and full value: the reversed system colours hold the same set, and
// one stray high byte differs in nothing visible, yet both stay pUnknown. The grey flag is decided
// separately, so an unrecognised palette can still be grey, and an empty one is grey on a palette
// depth but not in true colour.
TEST(IdentifyPalette, RecognisesStandardPalettesExactly) {
    std::vector<TRGB> sys16Reversed = Colors(P::pSys16);
    std::reverse(sys16Reversed.begin(), sys16Reversed.end());
    const IdentifyCase cases[] = {
        {"thirds", DepthClass::Bits8, {Gray(0), Gray(85), Gray(170), Gray(255)}, P::pGray4, true},
        {"system greys", DepthClass::Bits8, {Gray(0), Gray(128), Gray(192), Gray(255)}, P::pSysGray4, true},
        {"black and white", DepthClass::Bits1, {Gray(0), Gray(255)}, P::pBlackWhite, true},
        {"system colours", DepthClass::Bits4, Colors(P::pSys16), P::pSys16, false},
        {"system colours reversed", DepthClass::Bits4, sys16Reversed, P::pUnknown, false},
        {"gray236", DepthClass::Bits8, Colors(P::pGray236), P::pGray236, true},
        {"gray236 with level 6", DepthClass::Bits8, With(Colors(P::pGray236), 6, Gray(6)), P::pUnknown, true},
        {"high byte", DepthClass::Bits8, With(Colors(P::pGray256), 3, Gray(3) | 0x01000000), P::pUnknown, true},
        {"cube 125", DepthClass::Bits8, Colors(P::pSpecial125), P::pSpecial125, false},
        {"cube 216", DepthClass::Bits8, Colors(P::pSpecial216), P::pSpecial216, false},
        {"special 252", DepthClass::Bits8, Colors(P::pSpecial252), P::pSpecial252, false},
        {"no entries", DepthClass::Bits8, {}, P::pNone, true},
        {"true colour", DepthClass::Bits24, {}, P::pTrueColor, false},
    };
    for (const IdentifyCase& c : cases) {
        TPixelGraphic picture;
        picture.SetSize(1, 1, c.depth);
        // Starts from an unknown label, so that the identity checked below can only come from
        // IdentifyPalette.
        picture.SetPaletteIdent(P::pUnknown);
        SetEntries(picture, c.palette);
        picture.IdentifyPalette();
        EXPECT_EQ(picture.GetPaletteIdent(), c.ident) << c.name;
        EXPECT_EQ(picture.IsGray, c.gray) << c.name;
    }
}

TEST(GetPalette, IsMadeWhenStaleAndDroppedWithThePalette) {
    TPixelGraphic picture;
    picture.SetSize(1, 1, DepthClass::Bits4);
    // Without entries there is nothing to build, so callers must expect a null pointer.
    EXPECT_EQ(picture.GetPalette(), nullptr);
    picture.SetPaletteIdent(P::pSys16);
    const std::vector<TRGB>* logical = picture.GetPalette();
    ASSERT_NE(logical, nullptr);
    EXPECT_EQ(*logical, Colors(P::pSys16));
    EXPECT_FALSE(picture.PaletteHandleStale());

    picture.SetPaletteEntry(0, MakeRGB(1, 2, 3) | 0xFF000000);
    // The pointer is fetched again after the edit, because the logical palette is rebuilt then.
    // The rebuilt entry has lost the high byte that was set above.
    ASSERT_NE(picture.GetPalette(), nullptr);
    EXPECT_EQ(picture.GetPalette()->front(), MakeRGB(1, 2, 3));

    picture.SetPaletteIdent(P::pTrueColor);
    EXPECT_EQ(picture.GetPalette(), nullptr);
    // With the palette gone nothing is waiting to be rebuilt, so the mark is cleared too.
    EXPECT_FALSE(picture.PaletteHandleStale());
}

TEST(CopyPaletteFrom, CopiesEntriesWithoutIdentifying) {
    TPixelGraphic source, dest;
    source.SetSize(1, 1, DepthClass::Bits8);
    source.SetPaletteIdent(P::pGray256);
    dest.SetSize(1, 1, DepthClass::Bits8);
    dest.SetPaletteIdent(P::pSys16);
    CopyPaletteFrom(dest, source);
    // The entries are exactly those of pGray256, but the old pSys16 label is replaced by unknown
    // and not by the source's. Callers who need the identity must call IdentifyPalette afterwards.
    EXPECT_EQ(dest.GetPaletteIdent(), P::pUnknown);
    EXPECT_EQ(std::vector<TRGB>(dest.Palette().begin(), dest.Palette().end()), Colors(P::pGray256));

    TPixelGraphic empty;
    empty.SetSize(1, 1, DepthClass::Bits8);
    // Copying from a picture without entries clears the destination and does not leave its old
    // palette in place.
    CopyPaletteFrom(dest, empty);
    EXPECT_EQ(dest.GetPaletteIdent(), P::pNone);
    EXPECT_EQ(dest.GetPaletteCount(), 0);
}

}  // namespace
}  // namespace varnelo

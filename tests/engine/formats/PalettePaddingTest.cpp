// The palette grows to the highest index the pixels use, read from the stored bytes: every
// pixel of a row counts, the high and the low nibble alike, and the padding after the last
// pixel of a row, whatever it holds, does not.

#include "engine/formats/PalettePadding.h"

#include <gtest/gtest.h>

#include <cstring>

namespace varnelo {
namespace {

TEST(PalettePadding, GrowsToTheHighestIndexThePixelsUse) {
    struct Case {
        DepthClass depth;
        int width, height, paletteCount;
        int x, y, index;  // the one pixel set apart from index 0
        int expected;
    };
    const Case cases[] = {
        {DepthClass::Bits8, 7, 5, 3, 6, 4, 200, 201},   // the last pixel of the last row
        {DepthClass::Bits8, 7, 5, 3, 0, 0, 2, 3},       // within the palette: unchanged
        {DepthClass::Bits8, 7, 5, 0, 3, 2, 0, 1},       // no palette, index 0 used
        {DepthClass::Bits4, 7, 3, 2, 6, 1, 13, 14},     // the high nibble of an odd row's last byte
        {DepthClass::Bits4, 7, 3, 2, 5, 1, 9, 10},      // a low nibble
        {DepthClass::Bits4, 8, 3, 2, 0, 2, 15, 16},
        {DepthClass::Bits1, 11, 2, 1, 10, 1, 1, 2},     // the last pixel, in a partial byte
        {DepthClass::Bits1, 11, 2, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        TPixelGraphic picture;
        picture.SetSize(c.width, c.height, c.depth);
        picture.SetPaletteCount(c.paletteCount);
        // Every byte set, then the pixels cleared: all that stays set lies past the pixels.
        std::memset(picture.Bits(), 0xFF, static_cast<std::size_t>(picture.ImageSize()));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) StoreIndex(picture.ScanLine(y).data(), x, c.depth, 0);
        StoreIndex(picture.ScanLine(c.y).data(), c.x, c.depth, static_cast<std::uint32_t>(c.index));
        PadPaletteToIndicesUsed(picture);
        EXPECT_EQ(picture.GetPaletteCount(), c.expected) << "depth " << int(c.depth) << " width " << c.width << " index " << c.index;
        for (int i = c.paletteCount; i < picture.GetPaletteCount(); ++i) EXPECT_EQ(picture.GetPaletteEntry(i), 0u) << i;
    }
}

// Rows of many pixels, every index below the highest one, which stands at any place of a row
// and on either side of a top bit: 0x80 beside 0x7F, 8 beside 7.
TEST(PalettePadding, FindsTheHighestIndexAmongManyAtAnyPlace) {
    struct Case {
        DepthClass depth;
        int highest;
    };
    const Case cases[] = {
        {DepthClass::Bits8, 0x80}, {DepthClass::Bits8, 0x81}, {DepthClass::Bits8, 0xFF}, {DepthClass::Bits8, 0x7F},
        {DepthClass::Bits8, 0xC0}, {DepthClass::Bits4, 8},    {DepthClass::Bits4, 9},    {DepthClass::Bits4, 15},
        {DepthClass::Bits4, 7},
    };
    constexpr int width = 61, height = 3;
    for (const Case& c : cases) {
        for (const int place : {0, 1, 7, 8, 15, 16, 31, 56, 59, 60}) {
            TPixelGraphic picture;
            picture.SetSize(width, height, c.depth);
            picture.SetPaletteCount(2);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    StoreIndex(picture.ScanLine(y).data(), x, c.depth, static_cast<std::uint32_t>(c.highest - 1 - (x * 37 + y * 11) % 3));
            StoreIndex(picture.ScanLine(1).data(), place, c.depth, static_cast<std::uint32_t>(c.highest));
            PadPaletteToIndicesUsed(picture);
            EXPECT_EQ(picture.GetPaletteCount(), c.highest + 1) << "depth " << int(c.depth) << " highest " << c.highest << " at " << place;
        }
    }
}

}  // namespace
}  // namespace varnelo

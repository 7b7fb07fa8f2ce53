// The engine's interface as other programs use it, compiled exactly as documented.

#include "engine/PGraphic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/ScopeExit.h"
#include "tests/TempFolder.h"

namespace {

using namespace varnelo;

void RunExample() {
    TPixelGraphic photo, small, sharp, framed, reduced;
    LoadFromFile(photo, "photo.jpg");                       // std::filesystem::path

    small.SetSize(320, 240, photo.GetDepthClass());
    small.SetStretchMode(TStretchMode::smPrecise);
    StretchFrom(small, photo);                              // sources are const
    StretchRect(small, {0, 0, 320, 240}, photo, {0, 0, 640, 480});   // x, y, width, height

    TConvFilter filter;
    filter.SetSharpenKernel(TBlurKind::bkTriangle, false, 0.75, 50);
    ApplyFilter(sharp, filter, small);
    BorderFrom(framed, /*oval*/ true, 20, TRGB{0xFFFFFF}, sharp);    // TRGB is std::uint32_t

    reduced.SetSize(320, 240, DepthClass::Bits8);           // Bits1, Bits4, Bits8, Bits24 = 0..3
    reduced.SetDither(true);
    CreateOptimizedPalette(reduced, framed, 252, true);     // or reduced.SetPaletteIdent(TPaletteIdent::pSys16)
    StretchFrom(reduced, framed);

    photo.Assign(reduced);
    SaveToFile(photo, "small.png");                         // every error derives from std::exception
}

TEST(DesignExample, RunsFromAPhotographToASmallReducedPng) {
    const TTempFolder dir;
    const TScopeExit backToThePreviousFolder([previous = std::filesystem::current_path()] { std::filesystem::current_path(previous); });
    std::filesystem::current_path(dir.Path());

    TPixelGraphic gradient;
    gradient.SetSize(640, 480, DepthClass::Bits24);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) gradient.SetRawPixel(x, y, MakeRGB(x * 255 / 639, y * 255 / 479, (x + y) % 256));
    SaveToFile(gradient, "photo.jpg");

    EXPECT_NO_THROW(RunExample());

    TPixelGraphic result;
    LoadFromFile(result, "small.png");
    EXPECT_EQ(result.GetWidth(), 320);
    EXPECT_EQ(result.GetHeight(), 240);
    EXPECT_EQ(result.GetDepthClass(), DepthClass::Bits8);
    EXPECT_EQ(result.GetPaletteCount(), 252);
    // The oval frame is white in the corners (as near as the computed palette's cells
    // allow); the middle keeps the picture's colours.
    const TRGB corner = result.GetPixelColor(0, 0);
    EXPECT_GE(std::min({RedOf(corner), GreenOf(corner), BlueOf(corner)}), 240) << std::hex << corner;
    const TRGB middle = result.GetPixelColor(160, 120);
    EXPECT_LT(std::min({RedOf(middle), GreenOf(middle), BlueOf(middle)}), 200) << std::hex << middle;
}

}  // namespace

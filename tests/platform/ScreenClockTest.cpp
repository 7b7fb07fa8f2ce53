/*
 * Checks that the screen depth and tick count overrides take effect and clear, and how bit depths
 * map to depth classes.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Screen.h"

using namespace varnelo;

TEST(Screen, OverrideStandsForTheScreenUntilCleared) {
    const int real = ScreenBitsPerPixel();
    SetScreenBitsPerPixelOverride(4);
    EXPECT_EQ(ScreenBitsPerPixel(), 4);
    // Zero clears the override.
    SetScreenBitsPerPixelOverride(0);
    EXPECT_EQ(ScreenBitsPerPixel(), real);
}

TEST(Screen, OnlyOneFourAndEightBitsAreLowDepthClasses) {
    // 2 lies between two low depths, yet gives 3 like 15 and above.
    const std::pair<int, int> cases[] = {{1, 0}, {4, 1}, {8, 2}, {2, 3}, {15, 3}, {16, 3}, {24, 3}, {32, 3}};
    for (auto [bits, depthClass] : cases) EXPECT_EQ(DepthClassOfScreenBits(bits), depthClass) << bits;
}

TEST(Clock, TestsSetTheTimeAndGiveTheSteadyClockBack) {
    SetTickCountOverride(1234);
    EXPECT_EQ(TickCount(), 1234);
    SetTickCountOverride(5000);
    EXPECT_EQ(TickCount(), 5000);
    SetTickCountOverride(std::nullopt);
    const auto first = TickCount();
    EXPECT_GE(TickCount(), first);
    // A leftover override of 5000 would pass the check above but fails this one.
    EXPECT_GT(first, 5000);
}

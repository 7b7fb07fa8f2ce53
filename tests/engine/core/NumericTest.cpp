/*
 * Checks the number helpers where they are easiest to get wrong: at the ends of the int range, at
 * NaN, on the edges of a rectangle, and for powers whose sign or error depends on the exponent
 * being whole.
 */
#include "engine/core/Numeric.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/core/Errors.h"

namespace varnelo {
namespace {

TEST(Numeric, MinAndMaxOfTwoIntegers) {
    EXPECT_EQ(Min(3, 3), 3);
    EXPECT_EQ(Max(3, 3), 3);
    EXPECT_EQ(Min(-5, 2), -5);
    EXPECT_EQ(Max(-5, 2), 2);
    EXPECT_EQ(Min(INT_MAX, INT_MIN), INT_MIN);
    EXPECT_EQ(Max(INT_MAX, INT_MIN), INT_MAX);
}

TEST(Numeric, PointInRectIsHalfOpen) {
    const TEdgeRect r{0, 0, 10, 10};
    EXPECT_FALSE(PointInRect({10, 0}, r));
    EXPECT_FALSE(PointInRect({0, 10}, r));
    EXPECT_FALSE(PointInRect({-1, 5}, r));
    EXPECT_TRUE(PointInRect({0, 9}, r));
    EXPECT_TRUE(PointInRect({9, 0}, r));
    EXPECT_FALSE(PointInRect({0, 0}, TEdgeRect{0, 0, 0, 0}));
}

TEST(Numeric, FloorRoundsDownward) {
    struct Case { long double x; int floor; };
    // Results are held to the int range: -2147483647.5 floors to exactly INT_MIN, while 1e30 and
    // -1e30 stop at INT_MAX and INT_MIN.
    const Case cases[] = {{2.5L, 2}, {-2.5L, -3}, {-3.0L, -3}, {0.0L, 0}, {-0.25L, -1}, {7.999L, 7},
                          {-2147483647.5L, INT_MIN}, {1e30L, INT_MAX}, {-1e30L, INT_MIN}};
    for (const Case& c : cases) EXPECT_EQ(Floor(c.x), c.floor) << static_cast<double>(c.x);
    // Converting NaN to int is undefined in C++, so it needs a result of its own.
    EXPECT_EQ(Floor(NAN), 0);
}

TEST(Numeric, IntegerPowerTakesTheExponentFirst) {
    EXPECT_EQ(IntegerPower(-2, 2), 0.25L);
    EXPECT_EQ(IntegerPower(0, 5), 1.0L);
    EXPECT_EQ(IntegerPower(3, -2), -8.0L);
    EXPECT_EQ(IntegerPower(10, 2), 1024.0L);
    EXPECT_EQ(IntegerPower(63, 2), 9223372036854775808.0L);
    // Negating INT_MIN overflows an int, so this exponent cannot simply be turned positive.
    EXPECT_EQ(IntegerPower(INT_MIN, 1), 1.0L);
    EXPECT_EQ(IntegerPower(INT_MIN, -1), 1.0L);
}

TEST(Numeric, PowerChoosesItsPathInOrder) {
    EXPECT_EQ(Power(0, 0), 1.0L);
    EXPECT_EQ(Power(-7, 0), 1.0L);
    EXPECT_EQ(Power(0, 2.5L), 0.0L);
    EXPECT_EQ(Power(-2, 3), -8.0L);
    EXPECT_EQ(Power(2, -1), 0.5L);
    EXPECT_EQ(Power(-2, -2), 0.25L);
    EXPECT_NEAR(static_cast<double>(Power(4, 0.5L)), 2.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(Power(10, 1.0L / 1.8L)), std::pow(10.0, 1.0 / 1.8), 1e-14);
    EXPECT_EQ(Power(2, 2147483647.0L), std::exp(2147483647.0L * std::log(2.0L)));
}

TEST(Numeric, PowerOfANegativeBaseNeedsAWholeExponent) {
    // The expected text stays the same with this global flag on; it is cleared at the end for the
    // tests that follow.
    PGGermanMessages = true;
    for (long double exponent : {0.5L, 2147483647.0L, static_cast<long double>(INFINITY)}) {
        try {
            Power(-2, exponent);
            ADD_FAILURE() << static_cast<double>(exponent);
        } catch (const EPixelGraphic& e) {
            EXPECT_STREQ(e.what(), "Invalid Argument");
        }
    }
    PGGermanMessages = false;
}

TEST(Numeric, PowerOfANegativeBaseWithAWholeExponentBeyondThe32BitRange) {
    // One below INT_MIN, the exponent no longer fits an int, yet its oddness must still decide the
    // sign.
    EXPECT_EQ(Power(-1, -2147483649.0L), -1.0L);
    EXPECT_EQ(Power(-1, -4294967296.0L), 1.0L);
    EXPECT_EQ(Power(-2, -1e30L), 0.0L);
    // 1 / -0.5 is -2, and an odd power of it this large passes the range of long double.
    EXPECT_EQ(Power(-0.5L, -2147483651.0L), -static_cast<long double>(INFINITY));
}

}  // namespace
}  // namespace varnelo

#pragma once
// Small numeric helpers of the engine: integer minimum and maximum, the half-open
// point-in-rectangle test, and floor and powers in extended precision.

#include "engine/core/Rect.h"

namespace varnelo {

struct TPoint {
    int X = 0;
    int Y = 0;
};

// Either gives b when the two are equal.
constexpr int Min(int a, int b) { return a < b ? a : b; }
constexpr int Max(int a, int b) { return a > b ? a : b; }

constexpr bool PointInRect(TPoint p, TEdgeRect r) { return r.Left <= p.X && p.X < r.Right && r.Top <= p.Y && p.Y < r.Bottom; }

// The largest integer not above x; values beyond the 32-bit range give its nearest end, NaN gives 0.
int Floor(long double x);

// Base raised to a whole exponent by binary exponentiation; a negative exponent gives 1 / base^|exponent|.
long double IntegerPower(int exponent, long double base);

// Base raised to exponent. A negative base needs a whole exponent, else EPixelGraphic "Invalid Argument".
long double Power(long double base, long double exponent);

}  // namespace varnelo

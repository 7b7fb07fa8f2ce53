#pragma once
// The screen's colour depth, as the viewer, the dialog preview and the application see it.

namespace varnelo {

// Bits per pixel of the primary screen (Qt paints every screen here in true colour, so
// this is 24 or 32 unless a test has set another depth).
int ScreenBitsPerPixel();

// Tests reach the paths for screens of 1, 4 and 8 bits through this; 0 gives the real
// screen's depth again. Safe to call while workers read the depth.
void SetScreenBitsPerPixelOverride(int bits);

// The DepthClass of a screen of the given bits per pixel: 1 → 0, 4 → 1, 8 → 2, else 3.
int DepthClassOfScreenBits(int bits);

}  // namespace varnelo

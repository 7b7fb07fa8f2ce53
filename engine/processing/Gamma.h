#pragma once
// Gamma correction of a picture whose pixel values were made for another gamma than the screen's.

#include <array>
#include <cstdint>

#include "engine/image/PixelGraphic.h"

namespace varnelo {

// T[i] = 255 × (i / 255) ^ exponent rounded to the nearest integer (halves to even), T[0] = 0.
// exponent must be finite and above 0, which keeps every entry within 0..255.
std::array<std::uint8_t, 256> GammaTable(long double exponent);

// True when gamma and screenGamma differ by more than 5 % (|gamma / screenGamma − 1| > 0.05).
bool GammaDiffers(long double gamma, long double screenGamma);

// Maps the colours of a picture read with picture.GetGamma() onto screenGamma, when the two
// differ: the bytes of every 24-bit pixel (not the row padding), or the palette entries.
// Afterwards the picture's gamma is screenGamma. A picture gamma that is not a positive finite
// number tells nothing and is replaced by screenGamma without a correction. A screenGamma
// that is not a positive finite number raises EPixelGraphic.
void CorrectGamma(TPixelGraphic& picture, long double screenGamma);

// Raises EPixelGraphic with the value when screenGamma is not a positive finite number.
void CheckScreenGamma(long double screenGamma);

}  // namespace varnelo

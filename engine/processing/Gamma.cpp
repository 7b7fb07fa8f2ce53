/*
 * Remaps a picture's colours from its own gamma to the screen's through a table of 256 entries.
 * CorrectGamma checks the screen gamma first, since it divides by it, then applies one table to
 * all three channels of the pixels or the palette. It finally records the new gamma, so a repeated
 * call finds a ratio of 1 and changes nothing.
 */
#include "engine/processing/Gamma.h"

#include <cmath>
#include <sstream>

#include "engine/core/Errors.h"
#include "engine/core/Numeric.h"
#include "engine/processing/Rounding.h"

namespace varnelo {

namespace {

// NaN fails the comparison, infinity the second test.
bool UsableGamma(long double gamma) { return gamma > 0 && std::isfinite(gamma); }

}  // namespace

std::array<std::uint8_t, 256> GammaTable(long double exponent) {
    std::array<std::uint8_t, 256> table{};
    for (int i = 1; i < 256; ++i) {
        // With exponent 0.5, i = 64 gives 127.75 and so 128.
        const long double v = RoundHalfEven(255 * Power(i / 255.0L, exponent));
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return table;
}

// The difference is relative to screenGamma: 2.2 against 2.0 gives 0.1 and counts, 2.2 against
// 2.15 about 0.023 and does not.
bool GammaDiffers(long double gamma, long double screenGamma) { return std::fabs(gamma / screenGamma - 1) > 0.05L; }

void CheckScreenGamma(long double screenGamma) {
    if (UsableGamma(screenGamma)) return;
    std::ostringstream value;
    value << static_cast<double>(screenGamma);
    throw EPixelGraphic(Localized({.de = "Ungültiger Wert für ScreenGamma: ", .en = "Invalid value of ScreenGamma: "}) + value.str());
}

void CorrectGamma(TPixelGraphic& picture, long double screenGamma) {
    CheckScreenGamma(screenGamma);
    const long double gamma = picture.GetGamma();
    if (!UsableGamma(gamma)) {
        picture.SetGamma(screenGamma);
        return;
    }
    // Here the picture keeps its colours and its recorded gamma.
    if (!GammaDiffers(gamma, screenGamma)) return;
    const std::array<std::uint8_t, 256> table = GammaTable(gamma / screenGamma);
    if (picture.GetDepthClass() == DepthClass::Bits24) {
        if (picture.GetWidth() > 0 && picture.GetHeight() > 0)
            for (int y = 0; y < picture.GetHeight(); ++y) {
                std::uint8_t* row = picture.ScanLine(y).data();
                for (int i = 0; i < 3 * picture.GetWidth(); ++i) row[i] = table[row[i]];
            }
    } else {
        for (int i = 0; i < picture.GetPaletteCount(); ++i) {
            const TRGB c = picture.GetPaletteEntry(i);
            picture.SetPaletteEntry(i, MakeRGB(table[static_cast<std::size_t>(RedOf(c))], table[static_cast<std::size_t>(GreenOf(c))],
                                               table[static_cast<std::size_t>(BlueOf(c))]));
        }
    }
    picture.SetGamma(screenGamma);
}

}  // namespace varnelo

#pragma once
#include <cstdint>

namespace varnelo {

// A colour as $00BBGGRR: red in the low byte.
using TRGB = std::uint32_t;

constexpr int RedOf(TRGB c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(TRGB c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(TRGB c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr TRGB MakeRGB(int r, int g, int b) {
    return static_cast<TRGB>(r) | static_cast<TRGB>(g) << 8 | static_cast<TRGB>(b) << 16;
}
constexpr TRGB Gray(int g) { return MakeRGB(g, g, g); }

// A 24-bit pixel as it is stored: blue, green, red.
struct Bgr {
    std::uint8_t b = 0, g = 0, r = 0;
    constexpr TRGB ToRGB() const { return MakeRGB(r, g, b); }
    static constexpr Bgr FromRGB(TRGB c) {
        return {static_cast<std::uint8_t>(BlueOf(c)), static_cast<std::uint8_t>(GreenOf(c)), static_cast<std::uint8_t>(RedOf(c))};
    }
    friend constexpr bool operator==(Bgr, Bgr) = default;
};
static_assert(sizeof(Bgr) == 3);

}  // namespace varnelo

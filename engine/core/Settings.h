#pragma once
// The engine's own settings. They hold their defaults from the engine's start-up, before
// the program's globals are made (RestoreEngineDefaults sets them all back to them); the
// application loads and stores them.

#include <atomic>
#include <cstdint>

namespace varnelo {

// The defaults, written once.
struct TEngineDefaults {
    static constexpr std::uint8_t JPEGDecompMethod = 0;
    static constexpr std::uint8_t JPEGCompMethod = 2;
    static constexpr std::uint8_t JPEGCompQuality = 80;
    static constexpr long double ScreenGamma = 1.8L;
    static constexpr bool GammaCorrectionOnRead = true;
    static constexpr bool PNGUseFileBackground = true;
    static constexpr bool PNGWriteGamma = true;
    static constexpr bool PXMWriteBinary = false;
};

// The JPEG library's DCT method for reading: 0 accurate integer, 1 fast integer, 2 floating point.
inline std::uint8_t JPEGDecompMethod = TEngineDefaults::JPEGDecompMethod;
// The DCT method for writing, on the same scale.
inline std::uint8_t JPEGCompMethod = TEngineDefaults::JPEGCompMethod;
// JPEG quality, 0..100.
inline std::uint8_t JPEGCompQuality = TEngineDefaults::JPEGCompQuality;
// Gamma of the screen; pictures whose gamma differs are corrected on reading.
inline long double ScreenGamma = TEngineDefaults::ScreenGamma;
inline bool GammaCorrectionOnRead = TEngineDefaults::GammaCorrectionOnRead;
// Composite PNG transparency onto the file's own background colour, when it has one.
inline bool PNGUseFileBackground = TEngineDefaults::PNGUseFileBackground;
inline bool PNGWriteGamma = TEngineDefaults::PNGWriteGamma;
// Write PBM, PGM and PPM in their binary form instead of ASCII.
inline bool PXMWriteBinary = TEngineDefaults::PXMWriteBinary;

// Every setting above back to its default, in the start-up's order.
inline void RestoreEngineDefaults() {
    JPEGDecompMethod = TEngineDefaults::JPEGDecompMethod;
    JPEGCompMethod = TEngineDefaults::JPEGCompMethod;
    JPEGCompQuality = TEngineDefaults::JPEGCompQuality;
    ScreenGamma = TEngineDefaults::ScreenGamma;
    GammaCorrectionOnRead = TEngineDefaults::GammaCorrectionOnRead;
    PNGUseFileBackground = TEngineDefaults::PNGUseFileBackground;
    PNGWriteGamma = TEngineDefaults::PNGWriteGamma;
    PXMWriteBinary = TEngineDefaults::PXMWriteBinary;
}

}  // namespace varnelo

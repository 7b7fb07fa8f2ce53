#pragma once
// The engine's own settings. They hold their defaults from the engine's start-up, before
// the program's globals are made; the application loads and stores them.

#include <atomic>
#include <cstdint>

namespace varnelo {

// The JPEG library's DCT method for reading: 0 accurate integer, 1 fast integer, 2 floating point.
inline std::uint8_t JPEGDecompMethod = 0;
// The DCT method for writing, on the same scale.
inline std::uint8_t JPEGCompMethod = 2;
// JPEG quality, 0..100.
inline std::uint8_t JPEGCompQuality = 80;
// Gamma of the screen; pictures whose gamma differs are corrected on reading.
inline long double ScreenGamma = 1.8L;
inline bool GammaCorrectionOnRead = true;
// Composite PNG transparency onto the file's own background colour, when it has one.
inline bool PNGUseFileBackground = true;
inline bool PNGWriteGamma = true;
// Write PBM, PGM and PPM in their binary form instead of ASCII.
inline bool PXMWriteBinary = false;

}  // namespace varnelo

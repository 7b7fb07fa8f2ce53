#pragma once
// The engine's own settings. The globals hold their defaults from the engine's start-up,
// before the program's globals are made (RestoreEngineDefaults sets them all back to them);
// the application loads, edits and stores them. The engine itself reads them only through
// EngineSettings(), so that a thread that works with a copy of its own (TEngineSettingsScope)
// reads nothing another thread writes meanwhile.

#include <cstdint>

namespace varnelo {

// One set of the engine's settings; a default-made one holds the defaults.
struct TEngineSettings {
    // The JPEG library's DCT method for reading: 0 accurate integer, 1 fast integer, 2 floating point.
    std::uint8_t JPEGDecompMethod = 0;
    // The DCT method for writing, on the same scale.
    std::uint8_t JPEGCompMethod = 2;
    // JPEG quality, 0..100.
    std::uint8_t JPEGCompQuality = 80;
    // Gamma of the screen; pictures whose gamma differs are corrected on reading.
    long double ScreenGamma = 1.8L;
    bool GammaCorrectionOnRead = true;
    // Composite PNG transparency onto the file's own background colour, when it has one.
    bool PNGUseFileBackground = true;
    bool PNGWriteGamma = true;
    // Write PBM, PGM and PPM in their binary form instead of ASCII.
    bool PXMWriteBinary = false;
};

inline constexpr TEngineSettings EngineDefaults{};

// The settings the program edits; their meaning is TEngineSettings's.
inline std::uint8_t JPEGDecompMethod = EngineDefaults.JPEGDecompMethod;
inline std::uint8_t JPEGCompMethod = EngineDefaults.JPEGCompMethod;
inline std::uint8_t JPEGCompQuality = EngineDefaults.JPEGCompQuality;
inline long double ScreenGamma = EngineDefaults.ScreenGamma;
inline bool GammaCorrectionOnRead = EngineDefaults.GammaCorrectionOnRead;
inline bool PNGUseFileBackground = EngineDefaults.PNGUseFileBackground;
inline bool PNGWriteGamma = EngineDefaults.PNGWriteGamma;
inline bool PXMWriteBinary = EngineDefaults.PXMWriteBinary;

// A copy of the globals as they stand now, made on the thread that writes them.
TEngineSettings GlobalEngineSettings();

// Every global set to the values of settings.
void SetGlobalEngineSettings(const TEngineSettings& settings);

// Every global back to its default.
inline void RestoreEngineDefaults() { SetGlobalEngineSettings(EngineDefaults); }

// The settings the engine reads on the calling thread: the copy of the innermost
// TEngineSettingsScope that lives on it, else the globals.
TEngineSettings EngineSettings();

// While it lives, the engine reads its settings on this thread from settings (which must
// outlive the scope) instead of the globals. A worker made on the thread that writes the
// globals keeps a copy of them and works inside a scope over it.
class TEngineSettingsScope {
public:
    explicit TEngineSettingsScope(const TEngineSettings& settings);
    ~TEngineSettingsScope();
    TEngineSettingsScope(const TEngineSettingsScope&) = delete;
    TEngineSettingsScope& operator=(const TEngineSettingsScope&) = delete;

private:
    const TEngineSettings* outer_;
};

}  // namespace varnelo

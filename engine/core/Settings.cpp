#include "engine/core/Settings.h"

namespace varnelo {

namespace {

// The copy the engine reads on this thread, or nullptr for the globals. Constant-initialized,
// so that the program's globals may read settings before main and after it.
constinit thread_local const TEngineSettings* threadSettings = nullptr;

}  // namespace

TEngineSettings GlobalEngineSettings() {
    return {.JPEGDecompMethod = JPEGDecompMethod,
            .JPEGCompMethod = JPEGCompMethod,
            .JPEGCompQuality = JPEGCompQuality,
            .ScreenGamma = ScreenGamma,
            .GammaCorrectionOnRead = GammaCorrectionOnRead,
            .PNGUseFileBackground = PNGUseFileBackground,
            .PNGWriteGamma = PNGWriteGamma,
            .PXMWriteBinary = PXMWriteBinary};
}

void SetGlobalEngineSettings(const TEngineSettings& settings) {
    JPEGDecompMethod = settings.JPEGDecompMethod;
    JPEGCompMethod = settings.JPEGCompMethod;
    JPEGCompQuality = settings.JPEGCompQuality;
    ScreenGamma = settings.ScreenGamma;
    GammaCorrectionOnRead = settings.GammaCorrectionOnRead;
    PNGUseFileBackground = settings.PNGUseFileBackground;
    PNGWriteGamma = settings.PNGWriteGamma;
    PXMWriteBinary = settings.PXMWriteBinary;
}

TEngineSettings EngineSettings() { return threadSettings != nullptr ? *threadSettings : GlobalEngineSettings(); }

TEngineSettingsScope::TEngineSettingsScope(const TEngineSettings& settings) : outer_(threadSettings) { threadSettings = &settings; }

TEngineSettingsScope::~TEngineSettingsScope() { threadSettings = outer_; }

}  // namespace varnelo

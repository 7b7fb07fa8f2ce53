#include "engine/formats/Startup.h"

#include "engine/color/Dither.h"
#include "engine/core/Errors.h"
#include "engine/core/Settings.h"
#include "engine/formats/Bmp.h"
#include "engine/formats/FileFormat.h"
#include "engine/formats/Jpeg.h"
#include "engine/formats/Pcx.h"
#include "engine/formats/Png.h"
#include "engine/formats/Pnm.h"

namespace varnelo {

// The engine's globals stand here, beside the start-up that fills them: whatever uses one of
// them links this file, so a static library cannot lose the start-up to the linker. They are
// made at the priority of the start-up below, before the program's globals, and destroyed after
// everything of that priority, so that no global of the program outlives them.
[[gnu::init_priority(200)]] std::vector<std::unique_ptr<TFileFormatReader>> FileFormatReaders;
[[gnu::init_priority(200)]] std::vector<std::unique_ptr<TFileFormatWriter>> FileFormatWriters;
[[gnu::init_priority(200)]] const TBMPFileFormatWriter DefaultBMPWriter;

namespace {

bool started = false;

// The engine's initialisation and finalisation: started before the globals of default
// priority (the program's), so that settings the program loads in them overwrite the engine's
// defaults, and shut down after their destructors have stored them.
struct TPGraphicLifetime {
    TPGraphicLifetime() { InitPGraphic(); }
    ~TPGraphicLifetime() { DonePGraphic(); }
};
[[gnu::init_priority(200)]] const TPGraphicLifetime lifetime;

}  // namespace

void InitPGraphic() {
    if (started) return;
    started = true;
    PGGermanMessages = false;
    BuildDitherClampTable();
    RestoreEngineDefaults();

    FileFormatReaders.clear();
    FileFormatReaders.push_back(std::make_unique<TBMPFileFormatReader>());
    FileFormatReaders.push_back(std::make_unique<TDIBFileFormatReader>());
    FileFormatReaders.push_back(std::make_unique<TJPGFileFormatReader>());
    FileFormatReaders.push_back(std::make_unique<TJPEGFileFormatReader>());
    FileFormatReaders.push_back(std::make_unique<TJIFFileFormatReader>());
    FileFormatReaders.push_back(std::make_unique<TPNGFileFormatReader>());
    FileFormatReaders.push_back(std::make_unique<TPCXFileFormatReader>());
    FileFormatReaders.push_back(std::make_unique<TPBMFileFormatReader>());
    FileFormatReaders.push_back(std::make_unique<TPGMFileFormatReader>());
    FileFormatReaders.push_back(std::make_unique<TPPMFileFormatReader>());

    FileFormatWriters.clear();
    FileFormatWriters.push_back(std::make_unique<TBMPFileFormatWriter>());
    FileFormatWriters.push_back(std::make_unique<TDIBFileFormatWriter>());
    FileFormatWriters.push_back(std::make_unique<TJPGFileFormatWriter>());
    FileFormatWriters.push_back(std::make_unique<TJPEGFileFormatWriter>());
    FileFormatWriters.push_back(std::make_unique<TJIFFileFormatWriter>());
    FileFormatWriters.push_back(std::make_unique<TPNGFileFormatWriter>());
    FileFormatWriters.push_back(std::make_unique<TPBMFileFormatWriter>());
    FileFormatWriters.push_back(std::make_unique<TPGMFileFormatWriter>());
    FileFormatWriters.push_back(std::make_unique<TPPMFileFormatWriter>());
    // Sorted once now, so that the lists never move again while other threads search them.
    SortFileFormatReaders();
    SortFileFormatWriters();
}

void DonePGraphic() {
    if (!started) return;
    started = false;
    FileFormatReaders.clear();
    FileFormatWriters.clear();
}

}  // namespace varnelo

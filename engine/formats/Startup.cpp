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

namespace {
bool started = false;
}

void InitializeEngine() {
    if (started) return;
    started = true;
    PGGermanMessages = false;
    BuildDitherClampTable();
    JPEGDecompMethod = 0;
    JPEGCompMethod = 2;
    JPEGCompQuality = 80;
    ScreenGamma = 1.8L;
    GammaCorrectionOnRead = true;
    PNGUseFileBackground = true;
    PNGWriteGamma = true;
    PXMWriteBinary = false;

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

void FinalizeEngine() {
    if (!started) return;
    started = false;
    FileFormatReaders.clear();
    FileFormatWriters.clear();
}

}  // namespace varnelo

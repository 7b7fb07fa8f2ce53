/*
 * Runs each input through one BMP reader that lives across calls.
 */
#include "engine/formats/Bmp.h"
#include "fuzz/FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static varnelo::TBMPFileFormatReader reader;
    return varnelo::FuzzReader(reader, data, size);
}

// Loading by content: the registry picks the reader from the first bytes, as a dropped
// file of unknown kind is loaded.

#include "fuzz/FuzzReader.h"

#if __has_include("engine/formats/LoadSave.h")
#include "engine/formats/LoadSave.h"
#define VARNELO_FUZZ_LOAD_FROM_STREAM 1
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnelo;
    TSpanStream stream(std::span<const std::uint8_t>(data, size));
    if (TFileFormatReader* reader = FindReader(stream, "")) FuzzGetInfo(*reader, stream);
    stream.SetPosition(0);
#ifdef VARNELO_FUZZ_LOAD_FROM_STREAM
    TPixelGraphic graphic;
    graphic.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    try {
        LoadFromStream(graphic, stream);
    } catch (const EPixelGraphic&) {
    } catch (const EStreamError&) {
    }
    volatile unsigned sink = TouchPixels(graphic);
    (void)sink;
#else
    if (TFileFormatReader* reader = FindReader(stream, "")) FuzzReadFromStream(*reader, stream);
#endif
    return 0;
}

#pragma once
// Paintbrush files: 1 bit, 16 colours in four planes, 256 colours with the palette at
// the end of the file, and 24 bits in three planes; run-length encoded.

#include "engine/formats/FileFormat.h"

namespace varnelo {

class TPCXFileFormatReader : public TFileFormatReader {
public:
    TPCXFileFormatReader();
    bool CheckHeader(const THeader& header) const override;  // byte 0 is 10
    void ReadFromStream(TStream& stream, TPixelGraphic& graphic) override;
    // Detail is the version's name; BitsPerPixel counts all planes. The layout is not tested.
    void GetInfo(TStream& stream, TFileInfo& info) override;
};

}  // namespace varnelo

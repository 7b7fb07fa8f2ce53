#pragma once
// Portable Network Graphics through libpng: every colour type and bit depth read into
// 1, 4, 8 or 24 bits per pixel, transparency composited onto a background colour;
// every colour resolution written.

#include "engine/formats/FileFormat.h"

namespace varnelo {

class TPNGFileFormatReader : public TFileFormatReader {
public:
    TPNGFileFormatReader();
    bool CheckHeader(const THeader& header) const override;
    // Sets the picture's Gamma from the file's gAMA (ScreenGamma without one) and, when the
    // file's own background is used, its BackGroundColor. Progress: Step p × height + y of
    // Max height × passes, Sender this reader.
    void ReadFromStream(TStream& stream, TPixelGraphic& graphic) override;
    // Detail "GrayScale"/"palette"/"RGB" with ", alpha" and ", interlaced"; Extra the flagged
    // chunks before the image data, as "(gama, plte)"; any warning raises.
    void GetInfo(TStream& stream, TFileInfo& info) override;
};

class TPNGFileFormatWriter : public TFileFormatWriter {
public:
    TPNGFileFormatWriter();
    // 24 bits as RGB, pGray256 as greyscale, every other palette picture as a palette file;
    // a gAMA chunk of 1 / Gamma when PNGWriteGamma is set. Progress: Step y of Max height − 1.
    void WriteToStream(TStream& stream, TPixelGraphic& graphic) override;
};

}  // namespace varnelo

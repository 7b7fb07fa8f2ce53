#pragma once
// The portable bitmap, graymap and pixmap formats, ASCII (P1..P3) and binary (P4..P6).

#include "engine/formats/FileFormat.h"

namespace varnelo {

// Reads all six kinds; the subclasses give extension, name and the magic numbers they accept.
class TPxMFileFormatReader : public TFileFormatReader {
public:
    TPxMFileFormatReader();
    void ReadFromStream(TStream& stream, TPixelGraphic& graphic) override;
    // Detail "ASCII" or "Binary", the size, and the colours of the kind; MaxVal is not read.
    void GetInfo(TStream& stream, TFileInfo& info) override;
};

class TPBMFileFormatReader : public TPxMFileFormatReader {
public:
    TPBMFileFormatReader();
    bool CheckHeader(const THeader& header) const override;  // P1, P4
};

class TPGMFileFormatReader : public TPxMFileFormatReader {
public:
    TPGMFileFormatReader();
    bool CheckHeader(const THeader& header) const override;  // P2, P5
};

class TPPMFileFormatReader : public TPxMFileFormatReader {
public:
    TPPMFileFormatReader();
    bool CheckHeader(const THeader& header) const override;  // P3, P6
};

// Writes PBM, PGM or PPM by its own Extension, binary when PXMWriteBinary is set.
class TPXMFileFormatWriter : public TFileFormatWriter {
public:
    TPXMFileFormatWriter();
    void WriteToStream(TStream& stream, TPixelGraphic& graphic) override;
};

class TPBMFileFormatWriter : public TPXMFileFormatWriter {
public:
    TPBMFileFormatWriter();
};

class TPGMFileFormatWriter : public TPXMFileFormatWriter {
public:
    TPGMFileFormatWriter();
};

class TPPMFileFormatWriter : public TPXMFileFormatWriter {
public:
    TPPMFileFormatWriter();
};

}  // namespace varnelo

#pragma once
// JPEG/JFIF through libjpeg: greyscale files as 8-bit pictures with the standard
// 256 greys, colour files as 24 bits; the same for writing. One reader and one writer
// class serve "jpg"; "jpeg" and "jif" are the same classes under other extensions.

#include "engine/formats/FileFormat.h"

namespace varnelo {

class TJPGFileFormatReader : public TFileFormatReader {
public:
    TJPGFileFormatReader();
    bool CheckHeader(const THeader& header) const override;
    // The DCT method is the fast integer one with the picture's FastRead, else JPEGDecompMethod.
    // Progress: Step rows read so far (1 after the first) of Max height, Sender this reader.
    void ReadFromStream(TStream& stream, TPixelGraphic& graphic) override;
    // Detail the colour space ("JFIF, YCbCr"), Colors by components; any warning raises.
    void GetInfo(TStream& stream, TFileInfo& info) override;
};

class TJPEGFileFormatReader : public TJPGFileFormatReader {
public:
    TJPEGFileFormatReader();
};

class TJIFFileFormatReader : public TJPGFileFormatReader {
public:
    TJIFFileFormatReader();
};

class TJPGFileFormatWriter : public TFileFormatWriter {
public:
    TJPGFileFormatWriter();
    // 24 bits as colour, 8 bits with the standard 256 greys as greyscale, with JPEGCompQuality
    // (baseline) and JPEGCompMethod. Progress: Step rows written so far of Max height.
    void WriteToStream(TStream& stream, TPixelGraphic& graphic) override;
};

class TJPEGFileFormatWriter : public TJPGFileFormatWriter {
public:
    TJPEGFileFormatWriter();
};

class TJIFFileFormatWriter : public TJPGFileFormatWriter {
public:
    TJIFFileFormatWriter();
};

}  // namespace varnelo

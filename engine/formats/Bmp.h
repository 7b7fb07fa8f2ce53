#pragma once
// BMP files: a 14-byte file header before a DIB. The "dib" reader and writer are the
// same code under another extension.

#include "engine/core/Stream.h"
#include "engine/formats/FileFormat.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

inline constexpr int BMPFileHeaderSize = 14;

class TBMPFileFormatReader : public TFileFormatReader {
public:
    TBMPFileFormatReader();
    bool CheckHeader(const THeader& header) const override;
    void ReadFromStream(TStream& stream, TPixelGraphic& graphic) override;
    // Detail "OS/2" or "Windows" with ", RGB", ", RLE8" or ", RLE4" and ", Top-Down";
    // Height is negative for top-down files.
    void GetInfo(TStream& stream, TFileInfo& info) override;
};

class TDIBFileFormatReader : public TBMPFileFormatReader {
public:
    TDIBFileFormatReader();
};

class TBMPFileFormatWriter : public TFileFormatWriter {
public:
    TBMPFileFormatWriter();
    void WriteToStream(TStream& stream, TPixelGraphic& graphic) override;
    // The same; writing a BMP file never changes the picture.
    void WriteToStream(TStream& stream, const TPixelGraphic& graphic) const;
};

class TDIBFileFormatWriter : public TBMPFileFormatWriter {
public:
    TDIBFileFormatWriter();
};

// Writes picture as a BMP file at the stream's position, whatever its colour resolution.
void WriteBMP(const TPixelGraphic& picture, TStream& stream);

// The writer apart from the registered ones that SaveToStream and WriteData write through.
extern const TBMPFileFormatWriter DefaultBMPWriter;

// The picture's own writing: a BMP file, with no palette identification and no conversion.
void SaveToStream(const TPixelGraphic& picture, TStream& stream);
// A BMP file behind its 4-byte length, as ReadData reads it back; the stream ends behind it.
void WriteData(const TPixelGraphic& picture, TStream& stream);

}  // namespace varnelo

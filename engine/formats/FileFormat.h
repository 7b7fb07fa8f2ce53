#pragma once
// Reader and writer objects, one per format and extension, and the two registries
// that loading, saving and the file dialogs search.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Stream.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// The first 17 bytes of a file; zero beyond the end of shorter data.
using THeader = std::array<std::uint8_t, 17>;

// What GetInfo tells of a file's header, for the file dialogs.
struct TFileInfo {
    std::string Detail;  // variant and compression, e.g. "Windows, RLE8"
    std::string Extra;   // further information, e.g. the optional chunks of a PNG file
    int Width = 0;
    int Height = 0;
    std::string Colors;  // "256", "16.7M"
    int BitsPerPixel = 0;
};

// The colours a pixel of bitsPerPixel bits can take, as TFileInfo's Colors: "16.7M" for 24
// bits, else the count in decimal ("2", "16", "256"); empty where no count fits in 64 bits.
std::string ColorCountText(int bitsPerPixel);

class TFileFormatReaderWriter {
public:
    virtual ~TFileFormatReaderWriter() = default;
    bool UseInDefaultFilter = true;
    std::string Extension;    // lower case, without the dot
    std::string Description;  // the format's name for people
};

class TFileFormatReader : public TFileFormatReaderWriter {
public:
    bool CanCheckHeader = false;
    // True when the bytes identify this reader's format. Changes nothing, never raises.
    virtual bool CheckHeader(const THeader& header) const = 0;
    // Decodes from the stream's position into graphic, which the caller has emptied
    // and holds inside BeginUpdate/EndUpdate.
    virtual void ReadFromStream(TStream& stream, TPixelGraphic& graphic) = 0;
    // Summarises the header at the stream's position without decoding pixels.
    // Concrete readers call this base first: it clears every value.
    virtual void GetInfo(TStream& stream, TFileInfo& info) { info = TFileInfo{}; }
};

// Pictures up to this size are read whatever the file's length, so that a cut-off file keeps
// what it holds; a larger one must find its data in the file before it is sized, so that a
// damaged header in a small file cannot claim gigabytes.
inline constexpr std::int64_t PictureBytesAlwaysRead = std::int64_t{32} << 20;

// Bit n stands for colour resolution n (0..7).
using TColorResolutions = std::uint8_t;
constexpr TColorResolutions ResolutionBit(int resolution) { return static_cast<TColorResolutions>(1u << resolution); }
constexpr TColorResolutions AllResolutions = 0xFF;

class TFileFormatWriter : public TFileFormatReaderWriter {
public:
    TColorResolutions CanWriteResolutions = 0;
    // Encodes graphic at the stream's position. Failures raise.
    virtual void WriteToStream(TStream& stream, TPixelGraphic& graphic) = 0;
};

// The registries. The engine owns their objects from its start-up to its shut-down.
extern std::vector<std::unique_ptr<TFileFormatReader>> FileFormatReaders;
extern std::vector<std::unique_ptr<TFileFormatWriter>> FileFormatWriters;

// -1, 0 or 1 by the lower-cased extensions, compared as unsigned bytes.
int CompareFormatExtensions(const TFileFormatReaderWriter& item1, const TFileFormatReaderWriter& item2);
// Sorts by extension. A list already in order is left untouched, so concurrent
// callers after start-up only read it.
void SortFileFormatReaders();
void SortFileFormatWriters();

// The text with A..Z made lower case; other bytes stay.
std::string Lower(std::string text);

// The extension after the last '.' that follows the last '/', '\' and ':', lower-cased, without the dot.
std::string ExtractExtensionLower(const std::string& fileName);

// Reads up to 17 bytes at the stream's position (restored afterwards, zero-filled when short).
THeader ReadHeader(TStream& stream);
// The reader for the data at the stream's position: by content first, then by ext among
// readers that cannot check a header. nullptr when there is none.
TFileFormatReader* FindReader(TStream& stream, const std::string& ext);
// The writer registered for ext (lower-cased), or nullptr.
TFileFormatWriter* FindWriter(const std::string& ext);

// Raises EStreamError, naming the file, when the name leads to something other than a regular
// file (a folder, a pipe, a device, a socket), before anything opens it: opening a pipe waits
// for some other program to write to it. A name that leads nowhere is left to the opening.
void RefuseIfNotRegularFile(const std::filesystem::path& fileName);

// The header summary of a file, for the dialogs. Never raises; false when no reader
// was found or its GetInfo failed (values assigned before the failure stay).
bool GetFileFormatInfo(const std::filesystem::path& fileName, std::string& description, TFileInfo& info);

}  // namespace varnelo

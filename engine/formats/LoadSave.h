#pragma once
// Loading a picture from a file or stream by its content, and saving it by the extension,
// converting to a colour resolution the writer can store.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Stream.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// How many colours a picture holds, for saving; the numbers are the bits of a writer's
// CanWriteResolutions.
enum class ColorResolution : std::uint8_t {
    BlackWhite,  // 1 bit, pBlackWhite
    TwoColors,   // 1 bit, any other palette
    Gray16,      // 4 bits, pGray16
    System16,    // 4 bits, pSys16
    Colors16,    // 4 bits, any other palette
    Gray256,     // 8 bits, pGray256
    Colors256,   // 8 bits, any other palette
    TrueColor,   // 24 bits
};

// Each resolution's name, as the save warnings show it.
inline constexpr TText ColorResolutionNames[8] = {
    {.de = "schwarz-weiß", .en = "black and white"},
    {.de = "2 Farben", .en = "2 colors"},
    {.de = "16 Graustufen", .en = "16 shades of gray"},
    {.de = "16 Systemfarben", .en = "16 system colors"},
    {.de = "16 Farben", .en = "16 colors"},
    {.de = "256 Graustufen", .en = "256 shades of gray"},
    {.de = "256 Farben", .en = "256 colors"},
    {.de = "16.7 Millionen Farben", .en = "16.7 million colors"},
};

// Row R: the resolutions to save a picture of resolution R with, in the order of preference.
inline constexpr std::array<std::array<std::uint8_t, 8>, 8> ColorResolutionFallback = {{
    {0, 1, 2, 3, 4, 5, 6, 7},
    {1, 4, 6, 7, 3, 0, 2, 5},
    {2, 4, 5, 6, 7, 3, 0, 1},
    {3, 4, 6, 7, 2, 5, 0, 1},
    {4, 6, 7, 3, 2, 5, 0, 1},
    {5, 6, 7, 2, 4, 3, 0, 1},
    {6, 7, 4, 3, 5, 2, 0, 1},
    {7, 6, 4, 3, 5, 2, 0, 1},
}};

// The resolution of a picture of this depth and palette identity.
ColorResolution ColorResolutionOf(DepthClass depth, TPaletteIdent ident);

// Replaces the picture by the image whose data begins at the stream's position, chosen by
// its first bytes (ext only matters for readers that cannot check a header), and corrects
// it for ScreenGamma when GammaCorrectionOnRead is on. One OnChange, also after a failure.
// No reader: EPGUnknownFileFormat. The reader's errors pass through.
void LoadFromStreamByExtension(TPixelGraphic& picture, TStream& stream, const std::string& ext);
// The data may be in any registered format.
void LoadFromStream(TPixelGraphic& picture, TStream& stream);
// Refuses a name that leads to no regular file before opening it (RefuseIfNotRegularFile); the
// picture then stays as it was.
void LoadFromFile(TPixelGraphic& picture, const std::filesystem::path& fileName);
// A BMP file behind its 4-byte little-endian length, as WriteData stores it; the stream
// ends up just behind the data whatever the reader consumed.
void ReadData(TPixelGraphic& picture, TStream& stream);

// Writes the picture with the writer registered for ext, at the stream's position. When
// the writer cannot store the picture's colour resolution, a copy in the first resolution of
// ColorResolutionFallback it can store is written instead, after the warning that the
// picture's SaveColorResWarningAction asks for; a refusal raises EPGCannotWriteColorRes.
// The picture changes only in its palette identity.
void SaveToStreamByExtension(TPixelGraphic& picture, TStream& stream, const std::string& ext);
// Saves by the file name's extension. The file is changed only once the new contents are
// complete; after any failure it is as it was and no new file remains (TSaveFile says where
// the bytes go, and what the file keeps).
void SaveToFile(TPixelGraphic& picture, const std::filesystem::path& fileName);

}  // namespace varnelo

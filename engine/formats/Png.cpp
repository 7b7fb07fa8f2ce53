#include "engine/formats/Png.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Settings.h"
#include "engine/formats/PalettePadding.h"
#include "engine/formats/PngBridge.h"
#include "engine/image/ProgressFrame.h"

namespace varnelo {

namespace {

constexpr std::uint8_t Signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Deflate gives at most 1032 bytes for one byte of input (258 bytes for two bits).
constexpr std::int64_t MaxInflateRatio = 1032;

struct THeaderValues {
    int width;
    int height;
    int bitDepth;
    int colorType;
    int interlace;
    int channels;
    int pixelDepth() const { return bitDepth * channels; }
};

THeaderValues HeaderValues(const TPngBridge& png) {
    THeaderValues h{};
    h.width = static_cast<int>(png_get_image_width(png.Png(), png.Info()));
    h.height = static_cast<int>(png_get_image_height(png.Png(), png.Info()));
    h.bitDepth = png_get_bit_depth(png.Png(), png.Info());
    h.colorType = png_get_color_type(png.Png(), png.Info());
    h.interlace = png_get_interlace_type(png.Png(), png.Info());
    h.channels = png_get_channels(png.Png(), png.Info());
    return h;
}

DepthClass DepthOf(const THeaderValues& h) {
    if (h.channels >= 3) return DepthClass::Bits24;
    if (h.bitDepth == 1) return DepthClass::Bits1;
    if (h.bitDepth <= 4) return DepthClass::Bits4;
    return DepthClass::Bits8;
}

TPaletteIdent GrayPaletteOf(int bitDepth) {
    switch (bitDepth) {
        case 1: return TPaletteIdent::pBlackWhite;
        case 2: return TPaletteIdent::pGray4;
        case 4: return TPaletteIdent::pGray16;
        default: return TPaletteIdent::pGray256;
    }
}

// Highest level of a grey sample of 1, 2 or 4 bits.
int MaxLevel(int bitDepth) { return (1 << bitDepth) - 1; }

// A sample of the file's depth brought to 8 bits.
int SampleTo8(int sample, int bitDepth) {
    if (bitDepth == 16) return sample >> 8;
    if (bitDepth < 8) return std::min(sample, MaxLevel(bitDepth)) * 255 / MaxLevel(bitDepth);
    return std::min(sample, 255);
}

// Sets up compositing of transparent pixels onto the file's background or the picture's.
// The file's colour is first brought to 8 bits as the picture's BackGroundColor, so both
// reach the library the same way and transparent pixels show exactly that colour.
void SetUpBackground(TPngBridge& png, const THeaderValues& h, TPixelGraphic& graphic) {
    png_color_16p fileBackground = nullptr;
    if (EngineSettings().PNGUseFileBackground && png_get_bKGD(png.Png(), png.Info(), &fileBackground) != 0 && fileBackground != nullptr) {
        const png_color_16& file = *fileBackground;
        if ((h.colorType & PNG_COLOR_MASK_PALETTE) != 0)
            graphic.SetBackGroundColor(file.index < graphic.GetPaletteCount() ? graphic.GetPaletteEntry(file.index) : 0);
        else if ((h.colorType & PNG_COLOR_MASK_COLOR) != 0)
            graphic.SetBackGroundColor(
                MakeRGB(SampleTo8(file.red, h.bitDepth), SampleTo8(file.green, h.bitDepth), SampleTo8(file.blue, h.bitDepth)));
        else
            graphic.SetBackGroundColor(Gray(SampleTo8(file.gray, h.bitDepth)));
    }
    const TRGB color = graphic.GetBackGroundColor();
    const int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
    png_color_16 background{};
    if (h.bitDepth == 16) {
        background.red = static_cast<png_uint_16>(r * 256);
        background.green = static_cast<png_uint_16>(g * 256);
        background.blue = static_cast<png_uint_16>(b * 256);
        // The high byte of (r + g + b) * 256 div 3 with a zero low byte: libpng reduces a 16-bit
        // grey background to 8 bits by a rule that mixes in the low byte.
        background.gray = static_cast<png_uint_16>((r + g + b) / 3 * 256);
    } else {
        background.red = static_cast<png_uint_16>(r);
        background.green = static_cast<png_uint_16>(g);
        background.blue = static_cast<png_uint_16>(b);
        background.gray = static_cast<png_uint_16>((r + g + b) / 3);
        // A grey file below 8 bits composites at its own depth: the nearest level of it.
        if ((h.colorType & PNG_COLOR_MASK_PALETTE) == 0 && h.bitDepth < 8)
            background.gray = static_cast<png_uint_16>((background.gray * MaxLevel(h.bitDepth) + 127) / 255);
    }
    // libpng takes a grey file's background for a colour one unless all three samples equal its grey.
    if ((h.colorType & PNG_COLOR_MASK_COLOR) == 0) background.red = background.green = background.blue = background.gray;
    // Compositing works on the stored samples. libpng blends in linear light whenever the
    // file's gAMA is not 1, so both its file and screen gamma are set to 1; the picture's
    // Gamma is taken from the information structure, which this leaves alone.
    png.Call([&] {
        png_set_gamma(png.Png(), 1.0, 1.0);
        png_set_background(png.Png(), &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    });
}

// Row of 2-bit samples widened in place to 4 bits; right to left, so no sample is
// overwritten before it is read.
void WidenRow(std::span<std::uint8_t> row, int width) {
    for (int x = width - 1; x >= 0; --x) {
        StoreIndex(row.data(), x, DepthClass::Bits4, (row[x / 4] >> (6 - 2 * (x % 4))) & 3u);
    }
}

}  // namespace

TPNGFileFormatReader::TPNGFileFormatReader() {
    Extension = "png";
    Description = "Portable Network Graphics";
    CanCheckHeader = true;
}

bool TPNGFileFormatReader::CheckHeader(const THeader& header) const {
    return std::memcmp(header.data(), Signature, sizeof Signature) == 0;
}

void TPNGFileFormatReader::ReadFromStream(TStream& stream, TPixelGraphic& graphic) {
    const long double screenGamma = EngineSettings().ScreenGamma;
    graphic.SetGamma(screenGamma);
    const std::int64_t available = stream.Remaining();
    TPngBridge png(TPngBridge::TDirection::Read, stream, graphic.GetReadWarningAction());
    png.Call([&] { png_read_info(png.Png(), png.Info()); });
    const THeaderValues h = HeaderValues(png);

    const DepthClass depth = DepthOf(h);
    if ((h.colorType & PNG_COLOR_MASK_PALETTE) != 0) {
        png_colorp colors = nullptr;
        int count = 0;
        png_get_PLTE(png.Png(), png.Info(), &colors, &count);
        if (colors == nullptr) count = 0;
        graphic.SetPaletteIdent(TPaletteIdent::pNone);
        graphic.SetPaletteCount(count);
        for (int i = 0; i < count; ++i) graphic.SetPaletteEntry(i, MakeRGB(colors[i].red, colors[i].green, colors[i].blue));
    } else if ((h.colorType & PNG_COLOR_MASK_COLOR) == 0) {
        graphic.SetPaletteIdent(GrayPaletteOf(h.bitDepth));
    }

    if (png_get_valid(png.Png(), png.Info(), PNG_INFO_tRNS) != 0 || (h.colorType & PNG_COLOR_MASK_ALPHA) != 0)
        SetUpBackground(png, h, graphic);

    graphic.SetGamma(screenGamma);
    png_fixed_point fileGamma = 0;
    if (png_get_gAMA_fixed(png.Png(), png.Info(), &fileGamma) != 0 && fileGamma > 0)
        graphic.SetGamma(100000.0L / fileGamma);

    int passes = 1;
    png.Call([&] {
        if (h.bitDepth == 16) png_set_strip_16(png.Png());
        if (h.colorType == PNG_COLOR_TYPE_RGB || h.colorType == PNG_COLOR_TYPE_RGB_ALPHA) png_set_bgr(png.Png());
        passes = png_set_interlace_handling(png.Png());
        png_read_update_info(png.Png(), png.Info());
    });

    // Even the best-compressed image data cannot be shorter than this; a file that
    // claims more pixels than its bytes can hold is refused before anything is allocated.
    const std::int64_t leastImageBytes = std::int64_t{h.width} * h.height * h.pixelDepth() / 8;
    if (leastImageBytes / MaxInflateRatio > available)
        throw EPGPNGFileFormatReaderWriter(
            {.de = "PNG: Die Datei ist zu kurz für ihre Bildgröße", .en = "PNG: The file is too short for its image size"});
    if (png_get_rowbytes(png.Png(), png.Info()) > static_cast<std::size_t>(BytesPerLineOf(h.width, depth)))
        throw EPGPNGFileFormatReaderWriter(
            {.de = "PNG: Die Zeilen der Datei passen nicht ins Bild", .en = "PNG: The file's rows do not fit the picture"});

    graphic.SetSize(h.width, h.height, depth);

    bool aborted = false;
    {
        TProgressFrame frame(graphic, this);
        if (h.width > 0 && h.height > 0) {
            for (int pass = 0; pass < passes && !aborted; ++pass) {
                for (int y = 0; y < h.height; ++y) {
                    png_bytep row = graphic.ScanLine(y).data();
                    png.Call([&] { png_read_row(png.Png(), row, nullptr); });
                    if (graphic.Progress(this, pass * h.height + y, h.height * passes)) {
                        aborted = true;
                        break;
                    }
                }
            }
        }
        if (h.pixelDepth() == 2 && !aborted)
            for (int y = 0; y < h.height; ++y) WidenRow(graphic.ScanLine(y), h.width);
        PadPaletteToIndicesUsed(graphic);
    }
    if (!aborted) png.Call([&] { png_read_end(png.Png(), png.Info()); });
}

void TPNGFileFormatReader::GetInfo(TStream& stream, TFileInfo& info) {
    TFileFormatReader::GetInfo(stream, info);
    TPngBridge png(TPngBridge::TDirection::Read, stream, TPGWarningAction::pgwaRaise);
    png.Call([&] { png_read_info(png.Png(), png.Info()); });
    const THeaderValues h = HeaderValues(png);

    info.Detail = "GrayScale";
    if ((h.colorType & PNG_COLOR_MASK_PALETTE) != 0)
        info.Detail = "palette";
    else if ((h.colorType & PNG_COLOR_MASK_COLOR) != 0)
        info.Detail = "RGB";
    if ((h.colorType & PNG_COLOR_MASK_ALPHA) != 0) info.Detail += ", alpha";
    if (h.interlace == PNG_INTERLACE_ADAM7) info.Detail += ", interlaced";

    static constexpr struct {
        png_uint_32 flag;
        const char* name;
    } chunks[] = {{PNG_INFO_gAMA, "gama"}, {PNG_INFO_sBIT, "sbit"}, {PNG_INFO_cHRM, "chrm"}, {PNG_INFO_PLTE, "plte"},
                  {PNG_INFO_tRNS, "trns"}, {PNG_INFO_bKGD, "bkgd"}, {PNG_INFO_hIST, "hist"}, {PNG_INFO_pHYs, "phys"},
                  {PNG_INFO_oFFs, "offs"}, {PNG_INFO_tIME, "time"}};
    std::string names;
    for (const auto& chunk : chunks) {
        if (png_get_valid(png.Png(), png.Info(), chunk.flag) == 0) continue;
        if (!names.empty()) names += ", ";
        names += chunk.name;
    }
    if (!names.empty()) info.Extra = "(" + names + ")";

    info.Width = h.width;
    info.Height = h.height;
    // 16 and 32 bits, which may hold alpha, have words of their own; deeper pixels have none.
    switch (h.pixelDepth()) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 24: info.Colors = ColorCountText(h.pixelDepth()); break;
        case 16: info.Colors = "64K?"; break;
        case 32: info.Colors = "16.7M?"; break;
        default: info.Colors = "?";
    }
    info.BitsPerPixel = h.pixelDepth();
}

TPNGFileFormatWriter::TPNGFileFormatWriter() {
    Extension = "png";
    Description = "Portable Network Graphics";
    CanWriteResolutions = AllResolutions;
}

void TPNGFileFormatWriter::WriteToStream(TStream& stream, TPixelGraphic& graphic) {
    TPngBridge png(TPngBridge::TDirection::Write, stream, graphic.GetReadWarningAction());
    const int width = graphic.GetWidth();
    const int height = graphic.GetHeight();
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    if (graphic.GetDepthClass() != DepthClass::Bits24) {
        bitDepth = graphic.GetBitsPerPixel();
        colorType = graphic.GetPaletteIdent() == TPaletteIdent::pGray256 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
    }
    std::vector<png_color> palette;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        for (TRGB c : graphic.Palette()) {
            // A PLTE longer than the bit depth can index is invalid; no pixel names the rest.
            if (static_cast<int>(palette.size()) == 1 << bitDepth) break;
            palette.push_back({static_cast<png_byte>(RedOf(c)), static_cast<png_byte>(GreenOf(c)), static_cast<png_byte>(BlueOf(c))});
        }
    const double fileGamma = static_cast<double>(1.0L / graphic.GetGamma());
    const bool writeGamma = EngineSettings().PNGWriteGamma;

    png.Call([&] {
        png_set_IHDR(png.Png(), png.Info(), static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colorType,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_PLTE(png.Png(), png.Info(), palette.data(), static_cast<int>(palette.size()));
        if (writeGamma) png_set_gAMA(png.Png(), png.Info(), fileGamma);
        png_write_info(png.Png(), png.Info());
        png_set_bgr(png.Png());
    });
    {
        TProgressFrame frame(graphic, this);
        for (int y = 0; y < height; ++y) {
            png_const_bytep row = graphic.ScanLine(y).data();
            png.Call([&] { png_write_row(png.Png(), row); });
            graphic.Progress(this, y, height - 1);
        }
    }
    png.Call([&] { png_write_end(png.Png(), png.Info()); });
}

}  // namespace varnelo

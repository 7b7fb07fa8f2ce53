#include "engine/formats/Jpeg.h"

#include "engine/core/Errors.h"
#include "engine/core/Settings.h"
#include "engine/formats/JpegBridge.h"
#include "engine/image/ProgressFrame.h"

namespace varnelo {

namespace {

constexpr const char* JpegDescription = "JPEG (JFIF compliant)";

J_DCT_METHOD DctMethodOf(std::uint8_t method) { return static_cast<J_DCT_METHOD>(method); }

// 8 × 8 blocks, of all components together, that one byte of data may stand for. Huffman
// coding spends at least one bit on every block of every component (its DC difference in the
// first scan that holds it); a file of several scans keeps all of them in memory at once.
// Arithmetic coding packs a plain area far tighter, into a few hundred bytes at any size, so
// real pictures of plain areas and gradients in one scan are let through up to a bound of
// their own. A file of several scans keeps twice the picture's bytes in coefficients besides,
// so it gets no such allowance, whatever its coding.
constexpr std::int64_t HuffmanBlocksPerByte = 8;
constexpr std::int64_t ArithmeticBlocksPerByte = 256;
// Encoders write 6 scans for grey, 10 for colour and 18 for CMYK pictures by the usual script,
// and rarely more; the scans of a hostile file may repeat without end, each a pass over all of
// a component's blocks (some 30 ms for the largest picture read whatever the file's length).
constexpr int MaxScans = 32;

// Whether the data can hold the blocks its header claims; refused before anything is allocated.
bool DataCanHold(jpeg_decompress_struct& info, std::int64_t available) {
    const std::int64_t width = info.image_width, height = info.image_height;
    const std::int64_t pictureBytes = BytesPerLineOf(width, info.num_components == 1 ? DepthClass::Bits8 : DepthClass::Bits24) * height;
    if (pictureBytes <= PictureBytesAlwaysRead) return true;
    std::int64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += std::int64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
    const bool tight = info.arith_code && !jpeg_has_multiple_scans(&info);
    return blocks <= (tight ? ArithmeticBlocksPerByte : HuffmanBlocksPerByte) * available;
}

}  // namespace

TJPGFileFormatReader::TJPGFileFormatReader() {
    Extension = "jpg";
    Description = JpegDescription;
    CanCheckHeader = true;
}

TJPEGFileFormatReader::TJPEGFileFormatReader() { Extension = "jpeg"; }
TJIFFileFormatReader::TJIFFileFormatReader() { Extension = "jif"; }

bool TJPGFileFormatReader::CheckHeader(const THeader& header) const { return header[0] == 0xFF && header[1] == 0xD8; }

void TJPGFileFormatReader::ReadFromStream(TStream& stream, TPixelGraphic& graphic) {
    graphic.SetGamma(EngineSettings().ScreenGamma);
    const std::int64_t available = stream.Remaining();
    TJpegDecoder jpeg(stream, graphic.GetReadWarningAction());
    jpeg_decompress_struct& info = jpeg.Info();
    jpeg.Call([&] { jpeg_read_header(&info, TRUE); });
    if (!DataCanHold(info, available))
        throw EPGJPGFileFormatReaderWriter(
            {.de = "JPG: Die Datei ist zu kurz für ihre Bildgröße", .en = "JPG: The file is too short for its image size"});

    info.scale_num = 1;
    info.scale_denom = 1;
    info.dct_method = graphic.GetFastRead() ? JDCT_IFAST : DctMethodOf(EngineSettings().JPEGDecompMethod);
    info.quantize_colors = FALSE;
    info.dither_mode = JDITHER_NONE;
    info.two_pass_quantize = FALSE;
    // Rows pass straight into the picture, whose pixels are blue, green, red.
    if (info.out_color_space == JCS_RGB) info.out_color_space = JCS_EXT_BGR;
    // Multi-scan files keep every coefficient; no more than the largest picture may take.
    info.mem->max_memory_to_use = static_cast<long>(MaxImageSize);
    jpeg.Call([&] { jpeg_calc_output_dimensions(&info); });

    DepthClass depth = DepthClass::Bits24;
    if (info.output_components == 1) {
        graphic.SetPaletteIdent(TPaletteIdent::pGray256);
        depth = DepthClass::Bits8;
    } else if (info.output_components != 3) {
        throw EPGJPGFileFormatReaderWriter({.de = "JPG: Nicht unterstütztes JPEG-Format", .en = "JPG: Not supported JPEG format"});
    }
    graphic.SetSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height), depth);

    bool aborted = false;
    {
        TProgressFrame frame(graphic, this);
        const int height = static_cast<int>(info.output_height);
        // A file of several scans is read whole before its first row: each scan reports no
        // row yet, so that the reading can be aborted there too.
        jpeg.WatchScans(MaxScans, [&] { return graphic.Progress(this, 0, height); });
        aborted = !jpeg.Call([&] { jpeg_start_decompress(&info); });
        while (!aborted && info.output_scanline < info.output_height) {
            JSAMPROW row = graphic.ScanLine(static_cast<int>(info.output_scanline)).data();
            JDIMENSION read = 0;
            jpeg.Call([&] { read = jpeg_read_scanlines(&info, &row, 1); });
            if (read == 0) break;  // only a suspending source returns no row; ours never suspends
            aborted = graphic.Progress(this, static_cast<int>(info.output_scanline), height);
        }
    }
    if (!aborted) jpeg.Call([&] { jpeg_finish_decompress(&info); });
}

void TJPGFileFormatReader::GetInfo(TStream& stream, TFileInfo& fileInfo) {
    TFileFormatReader::GetInfo(stream, fileInfo);
    TJpegDecoder jpeg(stream, TPGWarningAction::pgwaRaise);
    jpeg_decompress_struct& info = jpeg.Info();
    jpeg.Call([&] { jpeg_read_header(&info, TRUE); });
    fileInfo.Width = static_cast<int>(info.image_width);
    fileInfo.Height = static_cast<int>(info.image_height);
    switch (info.jpeg_color_space) {
        case JCS_UNKNOWN: fileInfo.Detail = "unknown"; break;
        case JCS_GRAYSCALE: fileInfo.Detail = "GrayScale"; break;
        case JCS_RGB: fileInfo.Detail = "RGB"; break;
        case JCS_YCbCr: fileInfo.Detail = "YCbCr"; break;
        case JCS_CMYK: fileInfo.Detail = "CMYK"; break;
        case JCS_YCCK: fileInfo.Detail = "YCbCrK"; break;
        default: break;
    }
    if (info.saw_Adobe_marker) fileInfo.Detail = "Adope, " + fileInfo.Detail;
    if (info.saw_JFIF_marker) fileInfo.Detail = "JFIF, " + fileInfo.Detail;
    switch (info.num_components) {
        case 1:
        case 3: fileInfo.Colors = ColorCountText(8 * info.num_components); break;
        case 2: fileInfo.Colors = "64K"; break;
        case 4: fileInfo.Colors = "4294.9M"; break;
        default: fileInfo.Colors = "?";
    }
    fileInfo.BitsPerPixel = 8 * info.num_components;
}

TJPGFileFormatWriter::TJPGFileFormatWriter() {
    Extension = "jpg";
    Description = JpegDescription;
    CanWriteResolutions = ResolutionBit(5) | ResolutionBit(7);
}

TJPEGFileFormatWriter::TJPEGFileFormatWriter() {
    Extension = "jpeg";
    UseInDefaultFilter = false;
}

TJIFFileFormatWriter::TJIFFileFormatWriter() {
    Extension = "jif";
    UseInDefaultFilter = false;
}

void TJPGFileFormatWriter::WriteToStream(TStream& stream, TPixelGraphic& graphic) {
    TJpegEncoder jpeg(stream, graphic.GetReadWarningAction());
    jpeg_compress_struct& info = jpeg.Info();
    info.image_width = static_cast<JDIMENSION>(graphic.GetWidth());
    info.image_height = static_cast<JDIMENSION>(graphic.GetHeight());
    graphic.IdentifyPalette();
    const bool gray = graphic.GetDepthClass() == DepthClass::Bits8 && graphic.GetPaletteIdent() == TPaletteIdent::pGray256;
    if (!gray && graphic.GetDepthClass() != DepthClass::Bits24)
        throw EPGJPGFileFormatReaderWriter({.de = "JPG: Ungültige Farbauflösung", .en = "JPG: Invalid color resolution"});
    info.input_components = gray ? 1 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
    const TEngineSettings settings = EngineSettings();
    const int quality = settings.JPEGCompQuality;
    const J_DCT_METHOD method = DctMethodOf(settings.JPEGCompMethod);
    jpeg.Call([&] {
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        info.dct_method = method;
        jpeg_start_compress(&info, TRUE);
    });
    {
        TProgressFrame frame(graphic, this);
        const int height = static_cast<int>(info.image_height);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = graphic.ScanLine(static_cast<int>(info.next_scanline)).data();
            jpeg.Call([&] { jpeg_write_scanlines(&info, &row, 1); });
            graphic.Progress(this, static_cast<int>(info.next_scanline), height);
        }
    }
    jpeg.Call([&] { jpeg_finish_compress(&info); });
}

}  // namespace varnelo

/*
 * Loads pictures through the registered readers and saves them through the registered writers. The
 * loading entry points converge on LoadFromStreamByExtension, which empties the picture, lets a
 * reader fill it, then corrects gamma and identifies the palette. Saving runs through
 * SaveToStreamByExtension, which classes the picture by depth and palette identity and walks that
 * class's fallback row to the first resolution the writer stores. It then writes either the
 * picture itself or a converted copy. Failures travel as exceptions, so the closing EndUpdate sits
 * in a scope guard and SaveToFile commits last.
 */
#include "engine/formats/LoadSave.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Settings.h"
#include "engine/core/SaveFile.h"
#include "engine/core/ScopeExit.h"
#include "engine/core/WarningBox.h"
#include "engine/formats/FileFormat.h"
#include "engine/processing/Gamma.h"
#include "engine/processing/Quantize.h"
#include "engine/processing/Resample.h"

namespace varnelo {

namespace {

// The table is indexed by the enum's value, so its entries must stay in the order of
// ColorResolution: Gray256 is 5 and gives the sixth name.
std::string ResolutionName(ColorResolution resolution) { return Localized(ColorResolutionNames[static_cast<int>(resolution)]); }

// The writer's class name as people know it, without namespace.
std::string ClassName(const TFileFormatWriter& writer) {
    const char* mangled = typeid(writer).name();
    int status = 0;
    // __cxa_demangle hands back a malloc'd buffer, hence free as the deleter; on failure the
    // pointer is null and the mangled text serves as the name.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cuts behind the last ::, so varnelo::TFileFormatWriter becomes TFileFormatWriter; a name
    // without one stays whole.
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// %1 is the resolution and %2 the writer's description in both languages, although the sentences
// use them in different orders.
std::string CannotSaveText(const TFileFormatWriter& writer, ColorResolution current) {
    return Localized({.de = "Die Grafik kann nicht mit der augenblicklichen Farbauflösung (%1) in eine %2 Datei gespeichert werden",
                      .en = "The graphic cannot be saved with to a %2 file the current color resolution (%1)"},
                     {ResolutionName(current), writer.Description});
}

std::string WarningText(const TFileFormatWriter& writer, ColorResolution current, ColorResolution target) {
    return CannotSaveText(writer, current) +
           Localized({.de = ".\r\rDie Grafik wird mit einer anderen Auflösung (%1) gespeichert.",
                      .en = ".\r\rThe graphic will be saved with a different color resolution (%1)."},
                     {ResolutionName(target)});
}

// A copy of picture in the target resolution, reporting through the picture's progress events.
void ConvertAndWrite(TPixelGraphic& picture, ColorResolution target, TFileFormatWriter& writer, TStream& stream) {
    // The conversion happens in a separate picture, so the caller's picture keeps its depth and
    // pixels whatever happens here.
    TPixelGraphic work;
    work.OnProgressStart = picture.OnProgressStart;
    work.OnProgress = picture.OnProgress;
    work.OnProgressEnd = picture.OnProgressEnd;
    // Black and white, the grays and the system colours take a fixed palette by its identity; the
    // other palettes are computed from the colours of picture. Each case sets the depth before the
    // palette that has to fit it.
    switch (target) {
        case ColorResolution::BlackWhite:
            work.SetDepthClass(DepthClass::Bits1);
            work.SetPaletteIdent(TPaletteIdent::pBlackWhite);
            break;
        case ColorResolution::TwoColors:
            work.SetDepthClass(DepthClass::Bits1);
            CreateOptimizedPalette(work, picture, 2, false);
            break;
        case ColorResolution::Gray16:
            work.SetDepthClass(DepthClass::Bits4);
            work.SetPaletteIdent(TPaletteIdent::pGray16);
            break;
        case ColorResolution::System16:
            work.SetDepthClass(DepthClass::Bits4);
            work.SetPaletteIdent(TPaletteIdent::pSys16);
            break;
        case ColorResolution::Colors16:
            work.SetDepthClass(DepthClass::Bits4);
            CreateOptimizedPalette(work, picture, 16, false);
            break;
        case ColorResolution::Gray256:
            work.SetDepthClass(DepthClass::Bits8);
            work.SetPaletteIdent(TPaletteIdent::pGray256);
            break;
        case ColorResolution::Colors256:
            work.SetDepthClass(DepthClass::Bits8);
            CreateOptimized252Sys16Palette(work, picture);
            break;
        case ColorResolution::TrueColor: work.SetDepthClass(DepthClass::Bits24); break;
    }
    // The size equals the source's, so StretchFrom scales nothing here and only carries the pixels
    // over into the depth and palette of work.
    work.SetWidth(picture.GetWidth());
    work.SetHeight(picture.GetHeight());
    StretchFrom(work, picture);
    writer.WriteToStream(stream, work);
}

}  // namespace

// An identity counts only at its own depth: pGray16 at 8 bits gives Colors256, because that case
// tests for pGray256 alone. The identity passed in must be up to date.
ColorResolution ColorResolutionOf(DepthClass depth, TPaletteIdent ident) {
    switch (depth) {
        case DepthClass::Bits1: return ident == TPaletteIdent::pBlackWhite ? ColorResolution::BlackWhite : ColorResolution::TwoColors;
        case DepthClass::Bits4:
            return ident == TPaletteIdent::pGray16  ? ColorResolution::Gray16
                   : ident == TPaletteIdent::pSys16 ? ColorResolution::System16
                                                    : ColorResolution::Colors16;
        case DepthClass::Bits8: return ident == TPaletteIdent::pGray256 ? ColorResolution::Gray256 : ColorResolution::Colors256;
        case DepthClass::Bits24: return ColorResolution::TrueColor;
    }
    // Reached only by a value that is none of the four depths.
    return ColorResolution::TrueColor;
}

void LoadFromStreamByExtension(TPixelGraphic& picture, TStream& stream, const std::string& ext) {
    // One copy of the settings serves the whole load, so the gamma checked here is also the one
    // set and corrected for below.
    const TEngineSettings settings = EngineSettings();
    if (settings.GammaCorrectionOnRead) CheckScreenGamma(settings.ScreenGamma);
    picture.CompletePendingDrawing();
    picture.BeginUpdate();
    // Runs on every way out, so an exception from the reader still closes the BeginUpdate above.
    const TScopeExit endUpdate([&picture] { picture.EndUpdate(); });

    // Emptied before a reader is sought, so an unknown format leaves an empty 24-bit picture and
    // not the old one.
    picture.SetSize(0, 0, DepthClass::Bits24);
    picture.SetGamma(settings.ScreenGamma);
    TFileFormatReader* reader = FindReader(stream, ext);
    if (reader == nullptr) throw EPGUnknownFileFormat({.de = "Unbekanntes Dateiformat", .en = "Unknown file-format"});
    reader->ReadFromStream(stream, picture);
    if (settings.GammaCorrectionOnRead) CorrectGamma(picture, settings.ScreenGamma);
    // Comes last so that the identity is judged on the palette as it stands after the correction.
    picture.IdentifyPalette();
}

void LoadFromStream(TPixelGraphic& picture, TStream& stream) { LoadFromStreamByExtension(picture, stream, {}); }

void LoadFromFile(TPixelGraphic& picture, const std::filesystem::path& fileName) {
    RefuseIfNotRegularFile(fileName);
    TFileStream stream(fileName, TFileMode::Read);
    LoadFromStreamByExtension(picture, stream, ExtractExtensionLower(fileName.string()));
}

void ReadData(TPixelGraphic& picture, TStream& stream) {
    std::uint8_t size[4];
    stream.ReadBuffer(size, sizeof size);
    // Bytes 36 00 01 00 (hex) give 65536 + 54 = 65590. The top byte is widened before its shift,
    // so 80 there counts as 2147483648 and not as a negative length.
    const std::int64_t length = size[0] | size[1] << 8 | size[2] << 16 | static_cast<std::int64_t>(size[3]) << 24;
    const std::int64_t start = stream.Position();
    LoadFromStreamByExtension(picture, stream, "bmp");
    // start was taken behind the length bytes, so this lands on the first byte after the data. An
    // exception from the load skips it.
    stream.SetPosition(start + length);
}

void SaveToStreamByExtension(TPixelGraphic& picture, TStream& stream, const std::string& ext) {
    picture.CompletePendingDrawing();
    SortFileFormatWriters();
    if (FileFormatWriters.empty())
        throw EPGFileFormatWritersEmpty({.de = "Die Liste FileFormatWriters ist leer!", .en = "Die Liste FileFormatWriters is empty!"});
    TFileFormatWriter* writer = FindWriter(ext);
    if (writer == nullptr)
        throw EPGUnknownExtention(Localized({.de = "Unbekannte Dateinamenerweiterung ", .en = "Unknown file extention "}) + "\"" +
                                  Lower(ext) + "\"");

    // Must precede the classing: an 8-bit gray picture not yet identified would count as Colors256
    // and follow row 6 of the fallback table instead of row 5.
    picture.IdentifyPalette();
    const ColorResolution current = ColorResolutionOf(picture.GetDepthClass(), picture.GetPaletteIdent());
    const auto& order = ColorResolutionFallback[static_cast<std::size_t>(current)];
    // For a Gray16 picture (row 2, 4, 5, 6, 7, ...) and a writer that stores only Gray256 and
    // TrueColor, 2 and 4 fail and 5 is taken. Each row lists all eight resolutions, so the search
    // fails only when the writer has none of their bits set.
    const auto found = std::find_if(order.begin(), order.end(), [&](std::uint8_t r) { return (writer->CanWriteResolutions & ResolutionBit(r)) != 0; });
    if (found == order.end())
        throw EPGCanWriteResolutionsEmpty(ClassName(*writer) +
                                          Localized({.de = ".CanWriteResolutions ist leer!", .en = ".CanWriteResolutions is empty!"}));
    const auto target = static_cast<ColorResolution>(*found);
    // Each row starts with its own resolution, so a writer that can store the picture as it is
    // gets it unconverted and without a warning.
    if (target == current) {
        writer->WriteToStream(stream, picture);
        return;
    }

    // Stays true for pgwaIgnore and for the OK box, whose result is not used. Cancelling and
    // pgwaRaise end in the same exception, before the writer is called.
    bool convert = true;
    switch (picture.GetSaveColorResWarningAction()) {
        case TPGWarningAction::pgwaIgnore: break;
        case TPGWarningAction::pgwaOKBox: WarningMessageDlg(WarningText(*writer, current, target), TWarningButtons::OK); break;
        case TPGWarningAction::pgwaOKCancelBox:
            convert = WarningMessageDlg(WarningText(*writer, current, target), TWarningButtons::OKCancel);
            break;
        case TPGWarningAction::pgwaRaise: convert = false; break;
    }
    if (!convert) throw EPGCannotWriteColorRes(CannotSaveText(*writer, current));
    ConvertAndWrite(picture, target, *writer, stream);
}

void SaveToFile(TPixelGraphic& picture, const std::filesystem::path& fileName) {
    TSaveFile file(fileName);
    SaveToStreamByExtension(picture, file, ExtractExtensionLower(fileName.string()));
    // Reached only when the writer returned normally; an exception leaves file to be destroyed
    // uncommitted.
    file.Commit();
}

}  // namespace varnelo

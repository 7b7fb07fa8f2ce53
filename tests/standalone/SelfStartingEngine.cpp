// A program as others write one: the umbrella header, the static library, and no start-up
// call. Its globals load settings and files before main and save after it, as an
// application's do; each step that fails ends the program with its own exit code.

#include "engine/PGraphic.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/TempFolder.h"

namespace {

using namespace varnelo;

// A 2 × 1 binary pixmap: red, then blue.
void WritePixmap(const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary) << std::string("P6\n2 1\n255\n\xFF\x00\x00\x00\x00\xFF", 17);
}

void Check(bool ok, int code, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s\n", what);
    std::_Exit(code);
}

void CheckReads(const std::filesystem::path& path, int code) {
    TPixelGraphic picture;
    try {
        LoadFromFile(picture, path);
    } catch (const std::exception& e) {
        Check(false, code, e.what());
    }
    Check(picture.GetWidth() == 2 && picture.GetHeight() == 1 && picture.GetPixelColor(0, 0) == MakeRGB(255, 0, 0) &&
              picture.GetPixelColor(1, 0) == MakeRGB(0, 0, 255),
          code, "the picture read is not the one written");
}

// A halving of a picture, which runs on all the machine's cores.
void Shrink(int code) {
    TPixelGraphic large, small;
    large.SetSize(64, 64, DepthClass::Bits24);
    for (int i = 0; i < 4; ++i) large.SetPixelColor(i % 2, i / 2, MakeRGB(255, 0, 0));
    small.SetSize(32, 32, DepthClass::Bits24);
    StretchFrom(small, large);
    Check(small.GetPixelColor(0, 0) == MakeRGB(255, 0, 0) && small.GetPixelColor(1, 0) == 0, code, "the halved picture is not the mean of the large one");
}

// The application's globals: settings loaded and a file read before main, a file saved and a
// picture computed after it, when the engine's threads have been used in main.
struct TApplicationGlobals {
    TTempFolder folder;
    TApplicationGlobals() {
        PGGermanMessages = true;
        JPEGCompQuality = 55;
        WritePixmap(folder / "before.ppm");
        CheckReads(folder / "before.ppm", 3);
    }
    ~TApplicationGlobals() {
        TPixelGraphic picture;
        LoadFromFile(picture, folder / "before.ppm");
        SaveToFile(picture, folder / "after.bmp");
        CheckReads(folder / "after.bmp", 4);
        Shrink(12);
    }
} globals;

}  // namespace

const std::filesystem::path& folder = globals.folder.Path();

int main() {
    // The engine started before the globals above, so their settings stand.
    Check(PGGermanMessages && JPEGCompQuality == 55, 5, "the engine's start-up overwrote the program's settings");
    WritePixmap(folder / "main.ppm");
    CheckReads(folder / "main.ppm", 6);
    Shrink(11);
    // The picture's own BMP writing goes through the engine's default writer.
    TPixelGraphic picture;
    LoadFromFile(picture, folder / "main.ppm");
    {
        TFileStream stream(folder / "stream.bmp", TFileMode::Create);
        SaveToStream(picture, stream);
    }
    CheckReads(folder / "stream.bmp", 7);

    // The rest of what is public comes with the umbrella header too.
    TMemoryStream dib;
    WriteDIB(picture, dib);
    Check(dib.Size() == GetDIBSize(picture), 8, "the packed DIB has another size than GetDIBSize");
    TPixelGraphic copy;
    ReadDIB(copy, dib.Bytes());
    Check(copy.GetPixelColor(1, 0) == MakeRGB(0, 0, 255), 9, "the packed DIB reads back otherwise");
    CopyPaletteFrom(copy, picture);
    TMemoryStream data;
    WriteData(picture, data);
    DefaultBMPWriter.WriteToStream(data, picture);
    const std::unique_ptr<TPGFilterClass> filter = std::make_unique<TConvFilter>();
    const TDIBFileFormatReader dibReader;
    Check(dibReader.Extension == "dib", 10, "the DIB reader has another extension");
    return 0;
}

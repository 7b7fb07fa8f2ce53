#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/PGraphic.h"
#include "tests/TempFolder.h"

namespace varnelo {
namespace {

// One file of each format and colour depth, as the viewer and the dialogs meet them.
struct TJob {
    std::filesystem::path file;
    std::vector<std::uint8_t> bytes;
};

// Everything a worker makes of a file, as bytes: the information the dialog shows, then
// the picture read, stretched, sharpened, framed and mapped onto computed and standard
// palettes, with and without dithering, and written as a BMP.
std::string Work(const TJob& job) {
    std::string result;
    auto add = [&](const TPixelGraphic& picture) {
        result += std::to_string(picture.GetWidth()) + "x" + std::to_string(picture.GetHeight()) + ":";
        for (int i = 0; i < picture.GetPaletteCount(); ++i) result += std::to_string(picture.GetPaletteEntry(i)) + ",";
        for (int y = 0; y < picture.GetHeight(); ++y) {
            const auto row = picture.ScanLine(y);
            result.append(row.begin(), row.end());
        }
    };
    std::string description;
    TFileInfo info;
    GetFileFormatInfo(job.file, description, info);
    result += description + info.Detail + std::to_string(info.Width) + "x" + std::to_string(info.Height) + ";";

    TPixelGraphic picture, fromMemory;
    for (TPixelGraphic* read : {&picture, &fromMemory}) {
        read->SetFastRead(true);
        read->SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    }
    LoadFromFile(picture, job.file);
    TMemoryStream stream(job.bytes);
    LoadFromStream(fromMemory, stream);
    add(picture);
    add(fromMemory);

    TPixelGraphic small, sharp, framed, reduced, system, special;
    small.SetSize(picture.GetWidth() * 2 / 3 + 1, picture.GetHeight() / 2 + 3, DepthClass::Bits24);
    small.SetStretchMode(TStretchMode::smPrecise);
    StretchFrom(small, picture);
    TConvFilter filter;
    filter.SetSharpenKernel(TBlurKind::bkGauss, false, 0.8, 60);
    ApplyFilter(sharp, filter, small);
    BorderFrom(framed, true, 6, TRGB{0xFFFFFF}, sharp);
    add(framed);

    reduced.SetSize(framed.GetWidth(), framed.GetHeight(), DepthClass::Bits8);
    reduced.SetDither(true);
    CreateOptimizedPalette(reduced, framed, 252, true);
    StretchFrom(reduced, framed);
    add(reduced);
    system.SetSize(framed.GetWidth(), framed.GetHeight(), DepthClass::Bits4);
    system.SetPaletteIdent(TPaletteIdent::pSys16);
    system.SetDither(true);
    StretchFrom(system, framed);
    add(system);
    special.SetSize(framed.GetWidth(), framed.GetHeight(), DepthClass::Bits8);
    special.SetPaletteIdent(TPaletteIdent::pSpecial252);
    StretchFrom(special, framed);
    add(special);

    TMemoryStream bmp;
    SaveToStreamByExtension(reduced, bmp, "bmp");
    result.append(bmp.Bytes().begin(), bmp.Bytes().end());
    return result;
}

TEST(Threads, PicturesAreReadStretchedAndMappedInParallel) {
    const TTempFolder folder;
    TPixelGraphic source;
    source.SetSize(61, 47, DepthClass::Bits24);
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x) source.SetRawPixel(x, y, MakeRGB(x * 4, y * 5, (x * y) % 251));
    TPixelGraphic gray;
    gray.SetSize(61, 47, DepthClass::Bits8);
    gray.SetPaletteIdent(TPaletteIdent::pGray256);
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x) gray.SetRawPixel(x, y, (x * 3 + y * 2) % 256);

    std::vector<TJob> jobs;
    for (const char* name : {"a.bmp", "b.png", "c.jpg", "d.ppm", "e.pgm", "f.png"}) {
        TJob job{.file = folder / name, .bytes = {}};
        const bool grayFile = name[0] == 'e' || name[0] == 'f';
        SaveToFile(grayFile ? gray : source, job.file);
        TFileStream file(job.file, TFileMode::Read);
        job.bytes = ReadRest(file);
        jobs.push_back(std::move(job));
    }
    // A JPEG cut short, which the library reads with a warning.
    TJob cut{.file = folder / "g.jpg", .bytes = jobs[2].bytes};
    cut.bytes.resize(cut.bytes.size() * 2 / 3);
    TFileStream(cut.file, TFileMode::Create).WriteBuffer(cut.bytes.data(), cut.bytes.size());
    jobs.push_back(std::move(cut));
    // Each thread takes every file once, starting at a file of its own; the tables that are
    // made on first use are made while they run.
    constexpr int Threads = 6;
    std::vector<std::vector<std::string>> results(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < jobs.size(); ++i) results[t].push_back(Work(jobs[(t + i) % jobs.size()]));
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> expected;
    for (const TJob& job : jobs) {
        expected.push_back(Work(job));
        EXPECT_NE(expected.back().find(";61x47:"), std::string::npos) << job.file;  // the whole picture was read
    }
    for (int t = 0; t < Threads; ++t)
        for (std::size_t i = 0; i < jobs.size(); ++i)
            EXPECT_TRUE(results[t][i] == expected[(t + i) % jobs.size()]) << "thread " << t << ", " << jobs[(t + i) % jobs.size()].file;
}

}  // namespace
}  // namespace varnelo

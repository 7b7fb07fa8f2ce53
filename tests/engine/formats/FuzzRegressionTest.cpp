// Every seed the fuzzers start from, and every input that once went wrong, is loaded again by
// content as a dropped file is: each ends in a picture that every later step can take, or in
// its format's own error.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/PGraphic.h"

namespace varnelo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

fs::path FuzzFolder() {
    const char* root = std::getenv("VARNELO_SOURCE_DIR");
    const fs::path source = root != nullptr ? fs::path(root) : fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    return source / "fuzz";
}

std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

Bytes Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Whether e is the error of reader's format, or the picture's refusal of a size it was asked for.
bool IsFormatError(const TFileFormatReader* reader, const std::exception& e) {
    if (dynamic_cast<const EPGInvalidSize*>(&e) != nullptr) return true;
    if (reader == nullptr) return dynamic_cast<const EPGUnknownFileFormat*>(&e) != nullptr;
    if (dynamic_cast<const TBMPFileFormatReader*>(reader) != nullptr) return dynamic_cast<const EPGBMPFileFormatReader*>(&e) != nullptr;
    if (dynamic_cast<const TJPGFileFormatReader*>(reader) != nullptr) return dynamic_cast<const EPGJPGFileFormatReaderWriter*>(&e) != nullptr;
    if (dynamic_cast<const TPNGFileFormatReader*>(reader) != nullptr) return dynamic_cast<const EPGPNGFileFormatReaderWriter*>(&e) != nullptr;
    if (dynamic_cast<const TPCXFileFormatReader*>(reader) != nullptr) return dynamic_cast<const EPGPCXFileFormatReader*>(&e) != nullptr;
    if (dynamic_cast<const TPxMFileFormatReader*>(reader) != nullptr) return dynamic_cast<const EPGPxMFileFormatReader*>(&e) != nullptr;
    return false;
}

// A picture that later steps can take: its memory matches its size, and every pixel of a
// palette picture names an entry of its palette.
void ExpectUsablePicture(const TPixelGraphic& picture) {
    EXPECT_EQ(picture.ImageSize(), std::int64_t{picture.BytesPerLine()} * picture.GetHeight());
    if (picture.GetEmpty() || picture.GetDepthClass() == DepthClass::Bits24) return;
    int highest = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) highest = std::max(highest, StoredIndex(picture.ScanLine(y).data(), x, picture.GetDepthClass()));
    EXPECT_LT(highest, picture.GetPaletteCount());
}

struct TLoad {
    bool loaded = false;
    TFileInfo info;
};

// Summarises and loads one file by content; any error but the format's own fails the test.
TLoad LoadByContent(const fs::path& path) {
    TMemoryStream stream(Contents(path));
    TFileFormatReader* reader = FindReader(stream, "");
    TLoad result;
    if (reader != nullptr) {
        try {
            reader->GetInfo(stream, result.info);
        } catch (const std::exception& e) {
            EXPECT_TRUE(IsFormatError(reader, e)) << "header: " << e.what();
        }
    }
    stream.SetPosition(0);
    TPixelGraphic picture;
    picture.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    try {
        LoadFromStream(picture, stream);
        result.loaded = true;
    } catch (const std::exception& e) {
        EXPECT_TRUE(IsFormatError(reader, e)) << e.what();
    }
    ExpectUsablePicture(picture);
    return result;
}

TEST(FuzzRegression, EverySeedLoadsAsTheHeaderDescribesIt) {
    const std::vector<fs::path> seeds = FilesBelow(FuzzFolder() / "seeds");
    ASSERT_FALSE(seeds.empty()) << "no seeds below " << FuzzFolder();
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        const TLoad load = LoadByContent(seed);
        EXPECT_TRUE(load.loaded);
        EXPECT_GT(load.info.Width, 0);
    }
}

TEST(FuzzRegression, EveryFoundInputLoadsOrIsRefused) {
    const std::vector<fs::path> inputs = FilesBelow(FuzzFolder() / "regressions");
    ASSERT_FALSE(inputs.empty()) << "no inputs below " << FuzzFolder();
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        LoadByContent(input);
    }
}

// The most address space this process has held so far, from the kernel's own count.
std::int64_t PeakAddressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmPeak:", 0) == 0) return std::stoll(line.substr(7)) * 1024;
    return -1;
}

struct TCost {
    std::int64_t grown = -1;
    std::int64_t picture = 0;
};

// What loading a file by content adds to the peak address space, beyond the picture's pixels,
// measured in a child process so that no earlier load hides it.
TCost CostOfLoading(const fs::path& path) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        TMemoryStream stream(Contents(path));
        TCost cost;
        const std::int64_t before = PeakAddressSpace();
        {
            TPixelGraphic picture;
            picture.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
            try {
                LoadFromStream(picture, stream);
            } catch (const std::exception&) {
            }
            cost.picture = picture.ImageSize();
        }
        cost.grown = PeakAddressSpace() - before;
        const bool written = write(channel[1], &cost, sizeof cost) == static_cast<ssize_t>(sizeof cost);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    TCost cost;
    if (child < 0 || read(channel[0], &cost, sizeof cost) != static_cast<ssize_t>(sizeof cost)) cost = {};
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return cost;
}

// No small file may make the reader allocate what the file cannot hold: whatever a seed or a
// found input costs beyond the pixels of the picture it declares stays far below its claims.
TEST(FuzzRegression, NoInputCostsMoreThanItsPicture) {
    constexpr std::int64_t budget = std::int64_t{100} << 20;
    std::vector<fs::path> inputs = FilesBelow(FuzzFolder() / "seeds");
    const std::vector<fs::path> found = FilesBelow(FuzzFolder() / "regressions");
    inputs.insert(inputs.end(), found.begin(), found.end());
    ASSERT_GT(PeakAddressSpace(), 0);
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        const TCost cost = CostOfLoading(input);
        ASSERT_GE(cost.grown, 0);
        EXPECT_LT(cost.grown - cost.picture, budget);
    }
}

}  // namespace
}  // namespace varnelo

// Every input the fuzzers once crashed on is loaded again by content: it may be refused
// with the engine's errors, but nothing else may happen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Stream.h"
#include "engine/formats/FileFormat.h"

#if __has_include("engine/formats/LoadSave.h")
#include "engine/formats/LoadSave.h"
#define VARNELO_HAS_LOAD_FROM_STREAM 1
#endif

namespace varnelo {
namespace {

std::filesystem::path RegressionFolder() {
    const char* root = std::getenv("VARNELO_SOURCE_DIR");
    std::filesystem::path source = root != nullptr ? std::filesystem::path(root)
                                                   : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    return source / "fuzz" / "regressions";
}

void Load(std::vector<std::uint8_t> bytes) {
    TMemoryStream stream(std::move(bytes));
    if (TFileFormatReader* reader = FindReader(stream, "")) {
        TFileInfo info;
        try {
            reader->GetInfo(stream, info);
        } catch (const EPixelGraphic&) {
        } catch (const EStreamError&) {
        }
    }
    stream.SetPosition(0);
    TPixelGraphic graphic;
    graphic.SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    try {
#ifdef VARNELO_HAS_LOAD_FROM_STREAM
        LoadFromStream(graphic, stream);
#else
        graphic.BeginUpdate();
        if (TFileFormatReader* reader = FindReader(stream, "")) reader->ReadFromStream(stream, graphic);
        graphic.EndUpdate();
#endif
    } catch (const EPixelGraphic&) {
    } catch (const EStreamError&) {
    }
}

TEST(FuzzRegression, EveryFoundInputLoadsOrIsRefused) {
    std::filesystem::path folder = RegressionFolder();
    if (!std::filesystem::is_directory(folder)) return;  // nothing found yet
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_NO_THROW(Load(std::move(bytes)));
    }
}

}  // namespace
}  // namespace varnelo

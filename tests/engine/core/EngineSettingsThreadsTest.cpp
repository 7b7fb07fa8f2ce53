#include "engine/core/Settings.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/PGraphic.h"
#include "engine/core/ScopeExit.h"
#include "engine/core/WorkerPool.h"
#include "engine/image/RowWriter.h"

namespace varnelo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture as text: gamma, size, palette and pixels.
std::string Describe(const TPixelGraphic& picture) {
    std::ostringstream text;
    text.precision(20);
    text << picture.GetGamma() << " " << picture.GetWidth() << "x" << picture.GetHeight() << ":";
    for (int i = 0; i < picture.GetPaletteCount(); ++i) text << picture.GetPaletteEntry(i) << ",";
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (const std::uint8_t byte : picture.ScanLine(y)) text << int{byte} << ",";
    return text.str();
}

std::string Read(const Bytes& file, TRGB background = 0) {
    TPixelGraphic picture;
    picture.SetBackGroundColor(background);
    TMemoryStream stream(file);
    LoadFromStream(picture, stream);
    return Describe(picture);
}

// A picture of many colours of the given gamma, written as ext.
std::string Written(const std::string& ext, long double gamma = 1.8L) {
    TPixelGraphic picture;
    picture.SetSize(32, 24, DepthClass::Bits24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) picture.SetPixelColor(x, y, MakeRGB(x * 37 % 256, y * 53 % 256, (x * y + 60) % 256));
    picture.SetGamma(gamma);
    TMemoryStream stream;
    SaveToStreamByExtension(picture, stream, ext);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

Bytes Saved(const std::string& ext, long double gamma = 1.8L) {
    const std::string bytes = Written(ext, gamma);
    return Bytes(bytes.begin(), bytes.end());
}

// One row of two pixels, opaque and transparent, with a background colour of the file's own.
Bytes TransparentPngWithBackground() {
    Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, std::size_t size) {
            auto& out = *static_cast<Bytes*>(png_get_io_ptr(p));
            out.insert(out.end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 background{0, 200, 100, 50, 0};
    png_set_bKGD(png, info, &background);
    png_write_info(png, info);
    png_byte row[8] = {10, 20, 30, 255, 0, 0, 0, 0};
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A 1 × 1 PCX of one bit.
Bytes OneBitPcx() {
    Bytes bytes(129);
    bytes[0] = 10, bytes[1] = 5, bytes[2] = 1, bytes[3] = 1, bytes[65] = 1, bytes[66] = 1, bytes[68] = 1;
    bytes[128] = 0x80;
    return bytes;
}

// Files of each kind, made with the defaults.
struct TFiles {
    Bytes linearPng = Saved("png", 1.0L);  // with a gAMA chunk of 1.0
    Bytes jpeg = Saved("jpg");
    Bytes bmp = Saved("bmp");
    Bytes ppm = Saved("ppm");
    Bytes pcx = OneBitPcx();
    Bytes plainPng;  // without a gAMA chunk
    Bytes transparentPng = TransparentPngWithBackground();
    TFiles() {
        PNGWriteGamma = false;
        plainPng = Saved("png");
        RestoreEngineDefaults();
    }
};

// Each engine setting where the engine reads it: settings differ from the defaults in what
// the row names, and observe shows what the engine makes of them.
struct TSettingUse {
    const char* name;
    std::function<void(TEngineSettings&)> change;
    std::function<std::string(const TFiles&)> observe;
};

const std::vector<TSettingUse>& SettingUses() {
    static const std::vector<TSettingUse> uses = {
        {"a new picture's gamma", [](TEngineSettings& s) { s.ScreenGamma = 2.5L; },
         [](const TFiles&) { return Describe(TPixelGraphic()); }},
        {"the gamma of a file that names none", [](TEngineSettings& s) { s.ScreenGamma = 1.0L, s.GammaCorrectionOnRead = false; },
         [](const TFiles& f) { return Read(f.plainPng) + Read(f.jpeg) + Read(f.bmp) + Read(f.ppm) + Read(f.pcx); }},
        {"correction on reading", [](TEngineSettings& s) { s.GammaCorrectionOnRead = false; },
         [](const TFiles& f) { return Read(f.linearPng); }},
        {"correction to the screen gamma", [](TEngineSettings& s) { s.ScreenGamma = 2.5L; },
         [](const TFiles& f) { return Read(f.linearPng); }},
        {"the JPEG reading method", [](TEngineSettings& s) { s.JPEGDecompMethod = 1; },
         [](const TFiles& f) { return Read(f.jpeg); }},
        {"the JPEG quality", [](TEngineSettings& s) { s.JPEGCompQuality = 10; },
         [](const TFiles&) { return Written("jpg"); }},
        {"the JPEG writing method", [](TEngineSettings& s) { s.JPEGCompMethod = 1; },
         [](const TFiles&) { return Written("jpg"); }},
        {"the PNG gamma chunk", [](TEngineSettings& s) { s.PNGWriteGamma = false; },
         [](const TFiles&) { return Written("png"); }},
        {"the PNG file's background", [](TEngineSettings& s) { s.PNGUseFileBackground = false; },
         [](const TFiles& f) { return Read(f.transparentPng, MakeRGB(1, 2, 3)); }},
        {"binary PBM, PGM and PPM", [](TEngineSettings& s) { s.PXMWriteBinary = true; },
         [](const TFiles&) { return Written("ppm"); }},
    };
    return uses;
}

TEngineSettings Changed(const TSettingUse& use) {
    TEngineSettings settings;
    use.change(settings);
    return settings;
}

struct EngineSettingsScope : testing::Test {
    TFiles files;
    void TearDown() override { RestoreEngineDefaults(); }
    // What the engine makes of the row with the globals set to settings, outside any scope.
    std::string WithGlobals(const TSettingUse& use, const TEngineSettings& settings) {
        SetGlobalEngineSettings(settings);
        std::string seen = use.observe(files);
        RestoreEngineDefaults();
        return seen;
    }
};

TEST_F(EngineSettingsScope, InsideAScopeTheEngineReadsItsCopyAndAfterItTheGlobalsAgain) {
    EXPECT_EQ(GlobalEngineSettings().ScreenGamma, 1.8L);
    for (const TSettingUse& use : SettingUses()) {
        SCOPED_TRACE(use.name);
        const TEngineSettings changed = Changed(use);
        const std::string byDefault = WithGlobals(use, EngineDefaults), byChanged = WithGlobals(use, changed);
        ASSERT_NE(byDefault, byChanged);  // the row shows its setting
        {
            const TEngineSettingsScope scope(changed);
            EXPECT_EQ(use.observe(files), byChanged);
            {
                const TEngineSettingsScope inner(EngineDefaults);
                EXPECT_EQ(use.observe(files), byDefault);
            }
            EXPECT_EQ(use.observe(files), byChanged);
        }
        EXPECT_EQ(use.observe(files), byDefault);
        // A scope leaves the globals as they are.
        EXPECT_EQ(GlobalEngineSettings().ScreenGamma, 1.8L);
    }
}

// A thread that works inside a scope reads nothing of the globals while another thread writes
// them: under the thread sanitizer any such read shows as a race.
TEST_F(EngineSettingsScope, AThreadInsideAScopeReadsNoneOfTheGlobalsAnotherThreadWrites) {
    std::vector<std::string> expected;
    for (const TSettingUse& use : SettingUses()) expected.push_back(WithGlobals(use, Changed(use)));
    std::vector<std::string> seen;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (const TSettingUse& use : SettingUses()) {
            const TEngineSettings changed = Changed(use);
            const TEngineSettingsScope scope(changed);
            seen.push_back(use.observe(files));
        }
        done = true;
    });
    TEngineSettings other{.JPEGDecompMethod = 2, .JPEGCompMethod = 0, .JPEGCompQuality = 55, .ScreenGamma = 1.3L,
                          .GammaCorrectionOnRead = true, .PNGUseFileBackground = true, .PNGWriteGamma = true, .PXMWriteBinary = false};
    for (int i = 0; !done; ++i) SetGlobalEngineSettings(i % 2 == 0 ? other : EngineDefaults);
    worker.join();
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << SettingUses()[i].name;
}

// The engine's own threads, computing rows for a thread inside a scope, read that scope's copy
// too: the rows are the same whichever thread fills them. The caller's first row waits until
// another thread has filled one, so that both kinds of thread are seen.
TEST_F(EngineSettingsScope, TheEnginesThreadsReadTheSettingsOfTheThreadTheyComputeFor) {
    SetEngineThreads(4);
    SetParallelWork(1);
    const TScopeExit restore([] {
        SetEngineThreads(0);
        SetParallelWork(0);
    });
    constexpr int Rows = 64;
    TPixelGraphic target;
    target.SetSize(8, Rows, DepthClass::Bits24);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable filled;
    bool filledElsewhere = false;
    std::vector<long double> seen(Rows, 0.0L);
    const TEngineSettings changed{.ScreenGamma = 1.3L};
    {
        const TEngineSettingsScope scope(changed);
        const TRowArea area{.firstRow = 0, .lastRow = Rows - 1, .firstColumn = 0, .lastColumn = 7};
        WriteRowsInParallel(target, area, [&]() -> TRowFill {
            return [&](int y, std::span<Bgr> row) {
                seen[static_cast<std::size_t>(y)] = EngineSettings().ScreenGamma;
                std::unique_lock lock(mutex);
                if (std::this_thread::get_id() == caller) {
                    filled.wait_for(lock, std::chrono::seconds(10), [&] { return filledElsewhere; });
                } else {
                    filledElsewhere = true;
                    filled.notify_all();
                }
                std::fill(row.begin(), row.end(), Bgr{});
                return true;
            };
        }, false);
    }
    EXPECT_TRUE(filledElsewhere);
    for (int y = 0; y < Rows; ++y) EXPECT_EQ(seen[static_cast<std::size_t>(y)], 1.3L) << "row " << y;
}

}  // namespace
}  // namespace varnelo

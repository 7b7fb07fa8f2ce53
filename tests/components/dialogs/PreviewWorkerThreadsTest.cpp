#include "components/dialogs/PreviewWorker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <semaphore>

#include "engine/color/StandardPalettes.h"
#include "engine/core/ScopeExit.h"
#include "engine/core/Settings.h"
#include "engine/core/WarningBox.h"
#include "engine/formats/FileFormat.h"
#include "engine/formats/LoadSave.h"
#include "engine/formats/Png.h"
#include "engine/processing/Resample.h"
#include "platform/Clock.h"
#include "tests/TempFolder.h"

namespace varnelo {
namespace {

// Takes what a worker posts, on the test's thread.
struct TCollector : QObject {
    std::vector<std::pair<int, int>> progress;  // (16 × phase + sub-phase, percent)
    std::vector<std::unique_ptr<TPixelGraphic>> pictures;
    std::function<void()> onProgress;
    bool event(QEvent* event) override {
        if (const auto* p = WorkerEventOf<TPaintProgressEvent>(event)) {
            progress.emplace_back(16 * p->Phase + p->SubPhase, p->Percent);
            if (onProgress) onProgress();
            return true;
        }
        if (auto* ready = WorkerEventOf<TPaintReadyEvent>(event)) {
            pictures.push_back(std::move(ready->Picture));
            return true;
        }
        return QObject::event(event);
    }
};

// Runs a worker to its end and takes everything it posted.
void RunWorker(TCollector& collector, TPreviewRequest request, bool noWork = false) {
    TCreateOpenSaveDialogPaintPGThread worker(noWork, std::make_shared<TWorkerInbox>(&collector), std::move(request));
    collector.onProgress = [&] {
        if (!collector.progress.empty() && collector.progress.size() == 1 && request.Build == 99) worker.requestInterruption();
    };
    worker.start();
    while (!worker.Join(QDeadlineTimer(1))) QCoreApplication::sendPostedEvents(&collector);
    QCoreApplication::sendPostedEvents(&collector);
}

void SavePicture(const std::filesystem::path& file, int width, int height) {
    TPixelGraphic picture;
    picture.SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetPixelColor(x, y, TRGB(x * 255 / width | (y * 255 / height) << 8 | 0x400000));
    SaveToFile(picture, file);
}

struct PreviewWorkerTest : testing::Test {
    TTempFolder folder;
    void TearDown() override { SetTickCountOverride(std::nullopt); }
    TPreviewRequest Request(const std::string& name, int screenBits = 24) {
        return {.FileName = folder / name, .Build = 1, .BoxWidth = 150, .BoxHeight = 135, .ScreenBits = screenBits};
    }
};

TEST(PreviewSize, FitsTheBoxKeepingTheProportions) {
    struct Row {
        int width, height;
        TPreviewSize size;
    };
    const Row rows[] = {
        {1000, 500, {150, 75}}, {100, 1000, {13, 135}}, {150, 135, {150, 135}}, {40, 30, {40, 30}},
        {10000, 10, {150, 1}},  {10, 10000, {1, 135}},  {151, 10, {150, 9}},
    };
    for (const Row& row : rows) EXPECT_EQ(PreviewSizeInBox(row.width, row.height, 150, 135), row.size) << row.width << "x" << row.height;
}

TEST_F(PreviewWorkerTest, PostsNothingWithoutAPictureToShow) {
    std::ofstream(folder / "notes.bmp") << "not a picture";
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    SavePicture(folder / "real.bmp", 20, 20);
    for (const char* name : {"missing.bmp", "notes.bmp", "pipe.png", ""}) {
        TCollector collector;
        RunWorker(collector, Request(name));
        EXPECT_TRUE(collector.progress.empty() && collector.pictures.empty()) << name;
    }
    TCollector idle;
    RunWorker(idle, Request("real.bmp"), /*noWork*/ true);
    EXPECT_TRUE(idle.progress.empty() && idle.pictures.empty());
}

TEST_F(PreviewWorkerTest, PictureThatFitsArrivesUnchangedAfterLoadingAlone) {
    SetTickCountOverride(5000);
    SavePicture(folder / "small.ppm", 50, 100);  // read with one report per row
    TCollector collector;
    RunWorker(collector, Request("small.ppm"));
    const std::vector<std::pair<int, int>> expected = {{16, 16}, {16, 32}, {16, 48}, {16, 64}, {16, 80}, {16, 96}};
    EXPECT_EQ(collector.progress, expected);
    ASSERT_EQ(collector.pictures.size(), 1u);
    TPixelGraphic loaded;
    LoadFromFile(loaded, folder / "small.ppm");
    TPixelGraphic& preview = *collector.pictures[0];
    ASSERT_EQ(preview.GetWidth(), 50);
    ASSERT_EQ(preview.GetDepthClass(), DepthClass::Bits24);
    for (int y = 0; y < 100; ++y) EXPECT_TRUE(std::ranges::equal(preview.ScanLine(y), loaded.ScanLine(y))) << y;
}

TEST_F(PreviewWorkerTest, ShrinksThenReducesToTheScreensColours) {
    SavePicture(folder / "large.png", 1000, 500);
    struct Row {
        int screenBits;
        DepthClass depth;
        std::vector<int> phases;
    };
    const Row rows[] = {
        {32, DepthClass::Bits24, {1, 2}},
        {8, DepthClass::Bits8, {1, 2, 3}},
        {4, DepthClass::Bits4, {1, 2, 3}},
    };
    for (const Row& row : rows) {
        TCollector collector;
        RunWorker(collector, Request("large.png", row.screenBits));
        ASSERT_EQ(collector.pictures.size(), 1u) << row.screenBits;
        TPixelGraphic& preview = *collector.pictures[0];
        EXPECT_EQ(preview.GetWidth(), 150);
        EXPECT_EQ(preview.GetHeight(), 75);
        EXPECT_EQ(preview.GetDepthClass(), row.depth);
        std::vector<int> phases;
        for (const auto& [phase, percent] : collector.progress)
            if (phases.empty() || phases.back() != phase / 16) phases.push_back(phase / 16);
        EXPECT_EQ(phases, row.phases) << row.screenBits;
        if (row.screenBits == 4) {
            EXPECT_EQ(preview.GetPaletteIdent(), TPaletteIdent::pSys16);
        }
        if (row.screenBits == 8) {
            // An optimized palette that ends with the 16 system colours.
            const int count = preview.GetPaletteCount();
            ASSERT_GE(count, 16);
            EXPECT_LE(count, 252);
            TPixelGraphic system;
            system.SetSize(1, 1, DepthClass::Bits4);
            system.SetPaletteIdent(TPaletteIdent::pSys16);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(preview.GetPaletteEntry(count - 16 + i), system.GetPaletteEntry(i)) << i;
        }
    }
}

// Counts the warnings it is asked to show, from any thread, and refuses each.
struct TRefusingBox final : TWarningBox {
    std::atomic<int> shown{0};
    bool MessageDlg(const std::string&, TWarningButtons) override { return ++shown, false; }
    bool MessageBox(const std::string&, const std::string&, TWarningButtons) override { return ++shown, false; }
};

// A JPEG cut in the middle of its data: the reader's warning is skipped without a box, and the
// rows are decoded with the fast method, whose pixels differ from the accurate one's.
TEST_F(PreviewWorkerTest, TruncatedJpegIsPreviewedReadTheFastWayWithoutAWarning) {
    TPixelGraphic noisy;
    noisy.SetSize(64, 48, DepthClass::Bits24);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) noisy.SetPixelColor(x, y, MakeRGB(x * 37 % 256, y * 53 % 256, (x * y) % 256));
    SaveToFile(noisy, folder / "whole.jpg");
    std::ifstream whole(folder / "whole.jpg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(folder / "cut.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    TPixelGraphic fast, accurate;
    for (TPixelGraphic* read : {&fast, &accurate}) {
        read->SetReadWarningAction(TPGWarningAction::pgwaIgnore);
        read->SetFastRead(read == &fast);
        LoadFromFile(*read, folder / "cut.jpg");
    }
    bool methodsDiffer = false;
    for (int y = 0; y < 48; ++y) methodsDiffer |= !std::ranges::equal(fast.ScanLine(y), accurate.ScanLine(y));
    ASSERT_TRUE(methodsDiffer);

    TRefusingBox box;
    TWarningBox* before = GetWarningBox();
    SetWarningBox(&box);
    const TScopeExit restore([before] { SetWarningBox(before); });
    TCollector collector;
    RunWorker(collector, Request("cut.jpg"));
    EXPECT_EQ(box.shown, 0);
    ASSERT_EQ(collector.pictures.size(), 1u);
    const TPixelGraphic& preview = *collector.pictures[0];
    ASSERT_EQ(preview.GetWidth(), 64);
    ASSERT_EQ(preview.GetHeight(), 48);
    for (int y = 0; y < 48; ++y) EXPECT_TRUE(std::ranges::equal(preview.ScanLine(y), fast.ScanLine(y))) << y;
}

TEST_F(PreviewWorkerTest, StopWhileLoadingPostsNoPicture) {
    SetTickCountOverride(5000);
    SavePicture(folder / "big.png", 2000, 2000);
    TCollector collector;
    TPreviewRequest request = Request("big.png");
    request.Build = 99;  // RunWorker stops this one at its first progress report
    RunWorker(collector, request);
    EXPECT_FALSE(collector.progress.empty());
    EXPECT_LT(collector.progress.back().second, 100);
    EXPECT_TRUE(collector.pictures.empty());
}

TEST_F(PreviewWorkerTest, ReportWithoutMaximumPostsNothingButAnswersTheStop) {
    TCollector collector;
    TCreateOpenSaveDialogPaintPGThread worker(true, std::make_shared<TWorkerInbox>(&collector), Request("x"));
    bool abort = true;
    worker.Progress(5, 0, abort);
    EXPECT_FALSE(abort);
    QCoreApplication::sendPostedEvents(&collector);
    EXPECT_TRUE(collector.progress.empty());
}

TEST_F(PreviewWorkerTest, DeliveryNobodyTakesIsFreed) {
    // Run under the address sanitizer, a picture kept by a lost event shows as a leak.
    SavePicture(folder / "small.bmp", 30, 30);
    auto lost = std::make_unique<TCollector>();
    auto inbox = std::make_shared<TWorkerInbox>(lost.get());
    TCreateOpenSaveDialogPaintPGThread worker(false, inbox, Request("small.bmp"));
    worker.start();
    ASSERT_TRUE(worker.Join(QDeadlineTimer(5000)));
    lost.reset();  // its posted events go with it
    inbox->Close();
    inbox->Post(std::make_unique<TPaintReadyEvent>(1, std::make_unique<TPixelGraphic>()));
}

// A reader that holds the read up until its gate opens, as a file system can keep a read
// waiting: its files are "HOLD" followed by a PNG file, which it reads on once let go.
struct THeldReader final : TFileFormatReader {
    std::counting_semaphore<> entered{0}, gate{0};
    THeldReader() {
        Extension = "held";
        Description = "Held";
        UseInDefaultFilter = false;
        CanCheckHeader = true;
    }
    bool CheckHeader(const THeader& header) const override { return std::memcmp(header.data(), "HOLD", 4) == 0; }
    void ReadFromStream(TStream& stream, TPixelGraphic& graphic) override {
        entered.release();
        gate.acquire();
        char hold[4];
        stream.ReadBuffer(hold, sizeof hold);
        TPNGFileFormatReader().ReadFromStream(stream, graphic);
    }
};

// Every engine setting other than its default, a screen gamma of 1.0 and no correction on
// reading among them.
constexpr TEngineSettings OtherEngineSettings{.JPEGDecompMethod = 2, .JPEGCompMethod = 0, .JPEGCompQuality = 10,
                                              .ScreenGamma = 1.0L, .GammaCorrectionOnRead = false,
                                              .PNGUseFileBackground = false, .PNGWriteGamma = false, .PXMWriteBinary = true};

// The options dialog's OK writes every engine setting on the interface thread, also while a
// worker that was asked to stop is still reading. The worker reads the settings as they stood
// when it was made, in the reader and in the pictures it makes after it (a new picture takes
// the screen gamma); under the thread sanitizer a read of the globals shows as a race.
TEST_F(PreviewWorkerTest, ReadsTheEngineSettingsItWasMadeWithWhateverIsWrittenMeanwhile) {
    const TScopeExit defaults([] { RestoreEngineDefaults(); });
    RestoreEngineDefaults();  // a screen gamma of 1.8, pictures corrected on reading
    TPixelGraphic linear;     // written with a gAMA chunk of 1.0, shrunk to 150 × 50 for the box
    linear.SetSize(300, 100, DepthClass::Bits24);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) linear.SetPixelColor(x, y, MakeRGB(x * 255 / 300, y * 2, 128));
    linear.SetGamma(1.0L);
    SaveToFile(linear, folder / "linear.png");
    std::ifstream png(folder / "linear.png", std::ios::binary);
    std::ofstream(folder / "linear.held", std::ios::binary) << "HOLD" << png.rdbuf();

    TPixelGraphic loaded, expected, uncorrected;
    LoadFromFile(loaded, folder / "linear.png");
    expected.SetSize(150, 50, DepthClass::Bits24);
    StretchFrom(expected, loaded);
    ASSERT_EQ(expected.GetGamma(), 1.8L);
    SetGlobalEngineSettings(OtherEngineSettings);
    LoadFromFile(uncorrected, folder / "linear.png");
    RestoreEngineDefaults();
    ASSERT_EQ(uncorrected.GetGamma(), 1.0L);
    ASSERT_NE(uncorrected.GetPixelColor(150, 50), loaded.GetPixelColor(150, 50));

    FileFormatReaders.push_back(std::make_unique<THeldReader>());
    auto& held = static_cast<THeldReader&>(*FileFormatReaders.back());
    SortFileFormatReaders();
    const TScopeExit unregister([&held] {
        std::erase_if(FileFormatReaders, [&held](const auto& reader) { return reader.get() == &held; });
    });

    TCollector collector;
    TCreateOpenSaveDialogPaintPGThread worker(false, std::make_shared<TWorkerInbox>(&collector), Request("linear.held"));
    worker.start();
    const TScopeExit letGo([&] {
        held.gate.release();
        worker.Join(QDeadlineTimer(QDeadlineTimer::Forever));
    });
    ASSERT_TRUE(held.entered.try_acquire_for(std::chrono::seconds(20)));
    SetGlobalEngineSettings(OtherEngineSettings);  // while the read is held up
    held.gate.release();
    SetGlobalEngineSettings(OtherEngineSettings);  // and while it goes on
    ASSERT_TRUE(worker.Join(QDeadlineTimer(20000)));
    QCoreApplication::sendPostedEvents(&collector);

    ASSERT_EQ(collector.pictures.size(), 1u);
    const TPixelGraphic& preview = *collector.pictures[0];
    EXPECT_EQ(preview.GetGamma(), 1.8L);
    ASSERT_EQ(preview.GetWidth(), 150);
    ASSERT_EQ(preview.GetHeight(), 50);
    for (int y = 0; y < 50; ++y) EXPECT_TRUE(std::ranges::equal(preview.ScanLine(y), expected.ScanLine(y))) << y;
}

}  // namespace
}  // namespace varnelo

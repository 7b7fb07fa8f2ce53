// The file dialogs' preview: how long after the engine's own reading of a large file the
// preview is ready, how soon the last of a burst of selections arrives, and how long the
// interface waits at most while a large file is previewed.

#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/Harness.h"
#include "bench/Photograph.h"
#include "components/dialogs/PreviewWorker.h"
#include "engine/formats/FileFormat.h"
#include "engine/formats/LoadSave.h"

namespace {

using namespace varnelo;

// The desktop application the workers post to; made on first use.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "varnelo_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() != nullptr) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end: destroyed among the statics after main, it would outlive parts of Qt.
    new QApplication(argc, argv);
}

// A 6000 × 4000 photograph in a file of the given extension, in a folder removed at exit.
std::filesystem::path LargeFile(const std::string& ext) {
    static std::filesystem::path folder;
    if (folder.empty()) {
        std::string name = (std::filesystem::temp_directory_path() / "varnelo-bench-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        folder = name;
        std::atexit([] { std::filesystem::remove_all(folder); });
    }
    const std::filesystem::path file = folder / ("photo." + ext);
    if (!std::filesystem::exists(file)) {
        const cv::Mat& mat = bench::Photograph(6000, 4000);
        TPixelGraphic picture;
        picture.SetSize(6000, 4000, DepthClass::Bits24);
        for (int y = 0; y < 4000; ++y) std::memcpy(picture.ScanLine(y).data(), mat.ptr(y), 3 * 6000);
        SaveToFile(picture, file);
    }
    return file;
}

// Takes the previews on the interface's thread, as the dialog does: only the current build's.
struct TReceiver : QObject {
    std::uint64_t current = 0;
    int taken = 0;
    int stale = 0;
    bool event(QEvent* event) override {
        const auto* ready = PreviewEventOf<TPGPreviewReadyEvent>(event);
        if (ready == nullptr) return QObject::event(event);
        ++(ready->Build == current ? taken : stale);
        return true;
    }
};

// One selection as the dialog makes it: the header lines at once, then a worker for the preview.
std::unique_ptr<TCreateOpenSaveDialogPaintPGThread> Select(TReceiver& receiver, const std::shared_ptr<TPreviewInbox>& inbox,
                                                           const std::filesystem::path& file, std::uint64_t build) {
    std::string description;
    TFileInfo info;
    GetFileFormatInfo(file, description, info);
    receiver.current = build;
    auto worker = std::make_unique<TCreateOpenSaveDialogPaintPGThread>(
        false, inbox, TPreviewRequest{.FileName = file, .Build = build, .BoxWidth = 153, .BoxHeight = 138});
    worker->start();
    return worker;
}

// Runs the interface's events until the current preview has arrived.
void AwaitPreview(TReceiver& receiver) {
    QEventLoop loop;
    while (receiver.taken == 0) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// Each side stops its clock when its picture is ready; what is left to free (the worker
// with the large picture it loaded, or the large picture read) goes at the side's next run.
void PreviewOnce(const std::filesystem::path& file) {
    static std::unique_ptr<TCreateOpenSaveDialogPaintPGThread> ending;
    if (ending) ending->Join();
    static TReceiver receiver;
    receiver.taken = 0;
    static auto inbox = std::make_shared<TPreviewInbox>(&receiver);
    ending = Select(receiver, inbox, file, 1);
    AwaitPreview(receiver);
}

void ReadWithFastRead(const std::filesystem::path& file) {
    static std::unique_ptr<TPixelGraphic> read;
    read = std::make_unique<TPixelGraphic>();
    read->SetFastRead(true);
    read->SetReadWarningAction(TPGWarningAction::pgwaIgnore);
    LoadFromFile(*read, file);
}

// The longest wait of a 1 ms timer of the interface while a PNG preview runs, over all runs.
double longestWaitMs = 0;
int staleTaken = 0;

// The figures the table has no column for, printed once at the end.
void ReportAtExit() {
    static const bool registered = [] {
        std::atexit([] {
            std::printf("burst: previews of earlier selections taken: %d\n", staleTaken);
            std::printf("PNG preview: longest wait of the interface %.2f ms\n", longestWaitMs);
            std::fflush(stdout);
        });
        return true;
    }();
    (void)registered;
}

const bool registered = [] {
    bench::Register({"dialog preview 6000x4000 JPEG", "engine read, FastRead", [] {
                         EnsureApplication();
                         LargeFile("jpg");
                     },
                     [] { PreviewOnce(LargeFile("jpg")); }, [] { ReadWithFastRead(LargeFile("jpg")); }});

    bench::Register({"dialog preview 6000x4000 PNG", "engine read, FastRead", [] {
                         EnsureApplication();
                         LargeFile("png");
                     },
                     [] { PreviewOnce(LargeFile("png")); }, [] { ReadWithFastRead(LargeFile("png")); }});

    bench::Register({"dialog burst of 20 selections, last shown", "one preview", [] {
                         EnsureApplication();
                         LargeFile("jpg");
                         ReportAtExit();
                     },
                     [] {
                         TReceiver receiver;
                         auto inbox = std::make_shared<TPreviewInbox>(&receiver);
                         std::vector<std::unique_ptr<TCreateOpenSaveDialogPaintPGThread>> retired;
                         std::unique_ptr<TCreateOpenSaveDialogPaintPGThread> worker;
                         for (std::uint64_t build = 1; build <= 20; ++build) {
                             if (worker) {
                                 worker->requestInterruption();
                                 retired.push_back(std::move(worker));
                             }
                             worker = Select(receiver, inbox, LargeFile("jpg"), build);
                             QCoreApplication::processEvents();
                         }
                         AwaitPreview(receiver);
                         staleTaken += receiver.taken - 1;
                         for (auto& old : retired) old->Join();
                         worker->Join();
                     },
                     [] { PreviewOnce(LargeFile("jpg")); }});

    bench::Register({"dialog preview 6000x4000 PNG, interface", "engine read, FastRead", [] {
                         EnsureApplication();
                         LargeFile("png");
                         ReportAtExit();
                     },
                     [] {
                         TReceiver receiver;
                         auto inbox = std::make_shared<TPreviewInbox>(&receiver);
                         QElapsedTimer clock;
                         clock.start();
                         qint64 last = 0;
                         QTimer ping;
                         ping.setTimerType(Qt::PreciseTimer);
                         QObject::connect(&ping, &QTimer::timeout, [&] {
                             const qint64 now = clock.nsecsElapsed();
                             longestWaitMs = std::max(longestWaitMs, (now - last) / 1e6);
                             last = now;
                         });
                         ping.start(1);
                         last = clock.nsecsElapsed();
                         auto worker = Select(receiver, inbox, LargeFile("png"), 1);
                         AwaitPreview(receiver);
                         ping.stop();
                         worker->Join();
                     },
                     [] { ReadWithFastRead(LargeFile("png")); }});
    return true;
}();

}  // namespace

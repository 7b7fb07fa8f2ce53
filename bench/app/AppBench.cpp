// The main window's pipeline on one core: a 6000 x 4000 photograph at 50 %, sharpening 50,
// an optimized palette of 252 colours with the system colours, dithered. Prints the run as
// the window does it against the sum of the bare engine stages, how long a change takes to
// stop a running computation, the time from the last keystroke to READY, and the peak memory.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <vector>

#include "app/Settings.h"
#include "app/SizeEdit.h"
#include "app/StatusBar.h"
#include "app/VNMainForm.h"
#include "bench/Photograph.h"
#include "bench/app/Figures.h"
#include "components/viewer/PGImage.h"
#include "engine/core/WorkerPool.h"
#include "engine/processing/Filter.h"
#include "engine/processing/Quantize.h"
#include "engine/processing/Resample.h"
#include "platform/Language.h"
#include "platform/Platform.h"

using namespace varnelo;

namespace {

constexpr int Runs = 5;

using appbench::Figures;
using appbench::Print;
using appbench::Summary;

double Ms(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The bare stages, as a program that calls the engine itself would run them.
void BareStages(const TPixelGraphic& photo) {
    TPixelGraphic stretched, sharpened, reduced;
    stretched.SetSize(3000, 2000, DepthClass::Bits24);
    stretched.SetStretchMode(TStretchMode::smPrecise);
    StretchFrom(stretched, photo);
    sharpened.SetSize(3000, 2000, DepthClass::Bits24);
    TConvFilter filter;
    filter.SetSharpenKernel(TBlurKind::bkTriangle, false, 0.75L, 50);
    ApplyFilter(sharpened, filter, stretched);
    reduced.SetSize(3000, 2000, DepthClass::Bits8);
    reduced.SetDither(true);
    CreateOptimizedPalette(reduced, sharpened, 252, true);
    StretchFrom(reduced, sharpened);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InitializePlatform();
    SetEngineThreads(1);
    SetDefaultSettings();
    Language = LangEnglish;
    PaletteSelection = 18;  // optimized, 8 bits
    MemWarning = 1024;

    const cv::Mat& mat = bench::Photograph(6000, 4000);
    auto picture = std::make_unique<TPixelGraphic>();
    picture->SetSize(6000, 4000, DepthClass::Bits24);
    for (int y = 0; y < 4000; ++y) std::memcpy(picture->ScanLine(y).data(), mat.ptr(y), 3 * std::size_t{6000});
    const TPixelGraphic& photo = *picture;

    TVNMainForm form;
    form.FormCreate({});
    form.ApplyLanguage();
    form.resize(1200, 900);
    form.show();
    form.SourcePGImage->SetPixelGraphic(std::move(picture));
    form.UpdateControls(nullptr, true, true);
    QApplication::processEvents();

    std::vector<double> window, bare;
    for (int run = 0; run < Runs; ++run) {
        window.push_back(Ms([&] { form.ThreadStartTimerTimer(); }));
        bare.push_back(Ms([&] { BareStages(photo); }));
    }
    std::vector<double> copies;
    for (int run = 0; run < Runs; ++run) copies.push_back(Ms([&] { TPixelGraphic copy; copy.Assign(photo); }));
    Print("a new source's copy, once before its first run", Summary(copies));
    const Figures w = Summary(window), b = Summary(bare);
    Print("pipeline as the window runs it", w);
    Print("bare engine stages", b);
    std::printf("%-58s %9.3f\n", "ratio (at most 1.15)", w.median / b.median);

    // A change halfway through a run at 50 %: the time until the run has stopped and returned.
    // The change belongs to its run: a timer that would fire after the run is dropped with it.
    std::vector<double> stops;
    for (int run = 0; run < Runs; ++run) {
        form.ResultWidthPercentEdit->setText("50");
        QElapsedTimer sinceChange;
        const QObject thisRun;
        QTimer::singleShot(static_cast<int>(w.median / 2), &thisRun, [&] {
            sinceChange.start();
            form.ResultWidthPercentEdit->setFocus();
            form.ResultWidthPercentEdit->setText(QString::number(40 + run));
        });
        form.ThreadStartTimerTimer();
        if (sinceChange.isValid()) stops.push_back(static_cast<double>(sinceChange.nsecsElapsed()) / 1e6);
    }
    Print("a change stops a running computation (at most 20)", Summary(stops));

    // The last keystroke to READY, less the computation itself: the events handled in one go
    // that took longest, the timer's run.
    std::vector<double> ready;
    for (int run = 0; run < Runs; ++run) {
        form.ResultWidthPercentEdit->setText(QString::number(50 + run));
        QElapsedTimer sinceKey;
        sinceKey.start();
        double computation = 0;
        while (form.StatusBar->PanelText(0) != "READY")
            computation = std::max(computation, Ms([] { QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5); }));
        ready.push_back(static_cast<double>(sinceKey.nsecsElapsed()) / 1e6 - computation);
    }
    Print("last keystroke to READY, less the computation (at most 1500)", Summary(ready));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double photograph = 6000.0 * 4000 * 3 / 1048576;
    std::printf("%-58s %9.1f MB\n", "peak memory of the process", usage.ru_maxrss / 1024.0);
    std::printf("%-58s %9.1f MB\n", "of it the bench's own copy of the photograph", photograph);
    std::printf("%-58s %9.1f MB\n", "the program's peak (at most 350)", usage.ru_maxrss / 1024.0 - photograph);
    FinalizePlatform();
    return 0;
}

// The options dialog's JPEG test on a 3000 x 2000 photograph at quality 80 with the default
// methods: its write and read times as the dialog reports them, beside Qt's own JPEG writer
// and reader at the same quality on the same picture, each with its spread.

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/Settings.h"
#include "app/VNJPEGPreviewForm.h"
#include "bench/Photograph.h"
#include "bench/app/Figures.h"
#include "components/viewer/PGImage.h"
#include "engine/core/Settings.h"
#include "engine/core/WorkerPool.h"
#include "platform/Platform.h"

using namespace varnelo;

namespace {

constexpr int Runs = 7;

using appbench::Figures;
using appbench::Print;
using appbench::Summary;

// Reads the timer without stopping it; each measurement has to begin with its own start().
double Ms(QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    // Has to happen before the QApplication is constructed, which picks its platform plugin then.
    // A value set by the caller wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InitializePlatform();
    SetEngineThreads(1);
    RestoreEngineDefaults();

    TPixelGraphic result;
    // Both pictures come from the same cached photograph and are made before the loop, so neither
    // writer's time includes preparing them.
    bench::PhotographInto(result, 3000, 2000);
    const QImage image = bench::PhotographAsQImage(3000, 2000);

    std::vector<double> writes, reads, peerWrites, peerReads;
    std::int64_t size = 0;
    // Ours and Qt's take turns within each round, so a slow phase of the machine touches both
    // series.
    for (int run = 0; run < Runs; ++run) {
        TVNJPEGPreviewForm preview;
        // Only the quality of 80 is given; the two methods are left unset. The stage callback does
        // nothing, as no one watches the progress here.
        const TJPEGTestFigures figures = RunJPEGTest(preview, &result, {std::nullopt, std::nullopt, 80}, [](TJPEGTestStage) {},
                                                     MakeTempFileName);
        // These are the times the test measured itself; the timer below serves only Qt's side.
        writes.push_back(static_cast<double>(figures.WriteMilliseconds));
        reads.push_back(static_cast<double>(figures.ReadMilliseconds));
        size = figures.FileSize;

        // Qt's reader decodes the file its writer has just produced, so the order is fixed and the
        // file may go only after the read.
        const QString name = MakeTempFileName();
        QElapsedTimer timer;
        timer.start();
        image.save(name, "JPG", 80);
        peerWrites.push_back(Ms(timer));
        // Starting again resets the clock, which keeps the write out of the read's time.
        timer.start();
        const QImage back(name, "JPG");
        peerReads.push_back(Ms(timer));
        QFile::remove(name);
    }
    // The size is that of the last run's file.
    std::printf("JPEG test, 3000 x 2000, quality 80: %lld bytes\n", static_cast<long long>(size));
    const Figures w = Summary(writes), r = Summary(reads), pw = Summary(peerWrites), pr = Summary(peerReads);
    Print("write, as the test reports it", w);
    Print("write, Qt's JPEG writer", pw);
    Print("read, as the test reports it (into the viewer)", r);
    Print("read, Qt's JPEG reader", pr);
    // Ours over Qt's: 60 ms against 50 ms gives 1.200, so a value above 1 means that ours is
    // slower.
    std::printf("%-58s %9.3f\n", "ratio write", w.median / pw.median);
    std::printf("%-58s %9.3f\n", "ratio read", r.median / pr.median);
}

// The viewer's speed: repaints, scrolling, tiling, stopping a build, the interface's answer
// during a build, the selection frame and dragging, in a 1920 x 1080 viewer with a
// 6000 x 4000 photograph. Prints each case's median and spread in milliseconds; with
// VIEWER_BENCH_BASELINE naming the output of an earlier run (VIEWER_BENCH_OUT), also the
// ratio to it (the run at QT_SCALE_FACTOR=2 against the one at 1).

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "bench/Photograph.h"
#include "components/viewer/PGImage.h"
#include "platform/Platform.h"
#include "platform/Screen.h"

using namespace varnelo;

namespace {

struct Figures {
    double median, low, high;
};

// Takes a copy because it sorts. The series must hold at least one value. The median is the
// element at half the length: index 10 of 21 values, and with an even count the upper of the two
// middle ones.
Figures Summary(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

std::unique_ptr<TPixelGraphic> Photo() {
    const cv::Mat& photo = bench::Photograph(6000, 4000);
    auto picture = std::make_unique<TPixelGraphic>();
    picture->SetSize(photo.cols, photo.rows, DepthClass::Bits24);
    for (int y = 0; y < photo.rows; ++y) std::copy_n(photo.ptr<std::uint8_t>(y), 3 * photo.cols, picture->ScanLine(y).data());
    return picture;
}

// Shows the viewer and handles the pending events, so that the first layout and paint do not fall
// into a case's timing.
std::unique_ptr<TPGImage> Viewer() {
    auto viewer = std::make_unique<TPGImage>();
    viewer->SetCenter(true);
    viewer->resize(1920, 1080);
    viewer->show();
    QApplication::processEvents();
    return viewer;
}

double Ms(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The first run is not timed and warms the caches, so run is called times + 1 times. Closures that
// keep state, such as a scroll direction, have already moved one step when timing begins.
std::vector<double> Repeat(int times, const std::function<void()>& run) {
    std::vector<double> ms;
    run();
    for (int i = 0; i < times; ++i) ms.push_back(Ms(run));
    return ms;
}

// Handles what is pending in the event loop. Inside a timed closure this brings the repaint that a
// scroll or a move has merely requested into the measured time.
void Flush() { QApplication::processEvents(); }

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializePlatform();
    const int times = 21;
    std::vector<std::pair<std::string, Figures>> results;
    const auto report = [&](const std::string& name, const std::vector<double>& ms) {
        results.emplace_back(name, Summary(ms));
    };
    // Declared outside the blocks below, so it outlives each viewer that is handed its raw
    // pointer.
    const std::shared_ptr<TPixelGraphic> photo = Photo();

    {
        auto viewer = Viewer();
        viewer->AssignPixelGraphic(photo.get());
        Flush();
        std::fprintf(stderr, "device pixel ratio %.1f\n", viewer->devicePixelRatioF());
        // repaint() paints before it returns, whereas update() would only queue a request and
        // leave the cost outside the timing.
        report("full repaint, zoom 1", Repeat(times, [&] { viewer->viewport()->repaint(); }));
        int direction = 20;
        report("scroll step of 20 pixels", Repeat(times, [&] {
                   QScrollBar* bar = viewer->horizontalScrollBar();
                   // Turns round before a step would leave the bar's range. From 20 going left the
                   // bar reaches 0; the next step would give -20, so it goes right again. A
                   // clamped step would move less and cost less.
                   if (bar->value() + direction > bar->maximum() || bar->value() + direction < 0) direction = -direction;
                   bar->setValue(bar->value() + direction);
                   Flush();
               }));
        // The pointer in client pixels, handed to the box in its own.
        QPoint client(900, 500);
        // The box moves as the picture scrolls, so its position is subtracted afresh for each
        // event: with the box at -300, client x 900 is 1200 in the box.
        QPoint at = client - viewer->GetPicBox()->pos();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewer->GetPicBox()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewer->GetPicBox(), &press);
        int step = 10;
        report("mouse move while dragging the picture", Repeat(times, [&] {
                   // Keeps the pointer within 200 pixels of its start. Twenty moves take x from
                   // 900 to 1100 and y from 500 to 600; the next one reverses the step and gives
                   // 1090 and 595.
                   if (std::abs(client.x() - 900) >= 200) step = -step;
                   client += QPoint(step, step / 2);
                   at = client - viewer->GetPicBox()->pos();
                   // A move names no button of its own, but the left one must appear among those
                   // held down, or it would not describe a drag.
                   QMouseEvent move(QEvent::MouseMove, at, viewer->GetPicBox()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
                   QApplication::sendEvent(viewer->GetPicBox(), &move);
                   Flush();
               }));
        // Shows that the drag really scrolled the picture. Such notes go to stderr, which leaves
        // the table alone on stdout.
        std::fprintf(stderr, "dragged to %d, %d\n", viewer->horizontalScrollBar()->value(), viewer->verticalScrollBar()->value());
        // Ends the drag before the viewer is switched to another stretch and action mode.
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewer->GetPicBox()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(viewer->GetPicBox(), &release);

        viewer->SetStretch(TStretch::sAlwaysKAR);
        Flush();
        report("fitted repaint", Repeat(times, [&] { viewer->viewport()->repaint(); }));

        viewer->SetActionMode(TActionMode::amMoveResizeCreateSelection);
        viewer->SetSelectionBounds(1000, 800, 3000, 2000);
        viewer->SetSelection(true);
        Flush();
        report("selection frame tick", Repeat(times, [&] {
                   // Called directly, so the case measures the work of a tick and not the interval
                   // of a timer.
                   viewer->SelectionTimerTick();
                   Flush();
               }));
    }
    {
        auto viewer = Viewer();
        auto dot = std::make_unique<TPixelGraphic>();
        // The extreme case for tiling: a single pixel has to fill a viewer of 1920 x 1080, about
        // two million positions.
        dot->SetSize(1, 1, DepthClass::Bits24);
        viewer->SetTiling(TTiling::tMirror);
        viewer->SetPixelGraphic(std::move(dot));
        Flush();
        report("tiling a 1x1 picture", Repeat(times, [&] { viewer->viewport()->repaint(); }));
    }
    {
        // A build on an 8-bit screen: optimized palette and mapping of the whole photograph.
        SetScreenBitsPerPixelOverride(8);
        // Created after the override, which stays in force for this whole block and is taken back
        // at its end.
        auto viewer = Viewer();
        std::vector<double> stops, answers;
        // Repeat does not fit here, since each round needs a fresh build that must not be timed.
        // The assignment and the repaint set it going, the 40 ms let it get under way, and only
        // the wait is measured.
        for (int i = 0; i < 7; ++i) {
            viewer->AssignPixelGraphic(photo.get());
            viewer->viewport()->repaint();
            QThread::msleep(40);
            stops.push_back(Ms([&] { viewer->WaitForPixelGraphic(); }));
        }
        report("stop a running build and wait", stops);
        viewer->AssignPixelGraphic(photo.get());
        viewer->viewport()->repaint();
        QElapsedTimer build;
        build.start();
        // Runs until the build has delivered its picture. The limit of 60 seconds keeps the bench
        // from hanging if it never does.
        while (viewer->PaintPixelGraphic() == nullptr && build.elapsed() < 60000) {
            QElapsedTimer answer;
            answer.start();
            bool ran = false;
            // A timer of 0 ms fires as soon as the event loop gets to it, so the time until ran is
            // set is how long a user's input would wait. The inner loop ends only after the timer
            // has fired, so the captured local is still alive then.
            QTimer::singleShot(0, [&] { ran = true; });
            while (!ran) QApplication::processEvents(QEventLoop::AllEvents);
            answers.push_back(static_cast<double>(answer.nsecsElapsed()) / 1e6);
            // Comes after the answer was recorded, so the pause is not counted. It spaces the
            // samples and leaves processor time to the build.
            QThread::msleep(2);
        }
        std::fprintf(stderr, "build took %lld ms\n", static_cast<long long>(build.elapsed()));
        report("interface answer during a build", answers);
        SetScreenBitsPerPixelOverride(0);
    }

    // Stays empty if the variable is unset or the file cannot be opened; the ratio column is then
    // blank.
    std::map<std::string, double> baseline;
    if (qEnvironmentVariableIsSet("VIEWER_BENCH_BASELINE")) {
        QFile file(qEnvironmentVariable("VIEWER_BENCH_BASELINE"));
        if (file.open(QIODevice::ReadOnly)) {
            QTextStream in(&file);
            while (!in.atEnd()) {
                // Case names contain spaces and commas, hence the tab as separator. Lines without
                // exactly two fields are skipped.
                const QStringList parts = in.readLine().split('\t');
                if (parts.size() == 2) baseline[parts[0].toStdString()] = parts[1].toDouble();
            }
        }
    }
    std::printf("%-40s %10s %10s %10s %8s\n", "viewer case", "median ms", "min ms", "max ms", "ratio");
    for (const auto& [name, f] : results) {
        // The ratio is this run over the earlier one: 12 ms against 10 ms gives 1.20, which is
        // slower. A case the baseline does not know is printed without one.
        const auto base = baseline.find(name);
        if (base != baseline.end())
            std::printf("%-40s %10.3f %10.3f %10.3f %8.2f\n", name.c_str(), f.median, f.low, f.high, f.median / base->second);
        else
            std::printf("%-40s %10.3f %10.3f %10.3f %8s\n", name.c_str(), f.median, f.low, f.high, "");
    }
    // Written only after the baseline has been read, so both variables may name the same file:
    // opening it here empties it, but the old medians are already in the map.
    if (qEnvironmentVariableIsSet("VIEWER_BENCH_OUT")) {
        QFile file(qEnvironmentVariable("VIEWER_BENCH_OUT"));
        if (file.open(QIODevice::WriteOnly)) {
            QTextStream out(&file);
            for (const auto& [name, f] : results) out << QString::fromStdString(name) << '\t' << f.median << '\n';
        }
    }
    // The viewers have been destroyed with their blocks by now, while the application object still
    // exists.
    FinalizePlatform();
    return 0;
}

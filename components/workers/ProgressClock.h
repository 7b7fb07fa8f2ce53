#pragma once
// The small clock that stands for a worker's progress, in the viewer's box and in the file
// dialogs' preview: one turn of the minute hand per phase, a twelfth of a turn of the hour
// hand, both drawn on the pixel grid without smoothing.

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <vector>

namespace varnelo {

// What the clock shows: the phase (from 1) and the percent (0..100) within it.
struct TProgressClock {
    int Phase = 1;
    int Percent = 0;
};

// The hour and the minute hand's end points of a clock at origin.
struct TClockHands {
    QPoint centre, hour, minute;
};
TClockHands ClockHands(QPoint origin, int phase, int percent);

// The pixels of a line from a to b without its end point.
std::vector<QPoint> LinePixels(QPoint a, QPoint b);

struct TClockColors {
    QColor line;
    QColor face;
};
// One clock of 15 × 15 pixels with its bounding square's top-left corner at origin.
void DrawOneClock(QPainter& painter, QPoint origin, int phase, int percent, const TClockColors& colors);

}  // namespace varnelo

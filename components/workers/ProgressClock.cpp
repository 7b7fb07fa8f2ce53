/*
 * DrawOneClock paints the face, then has ClockHands turn phase and percent into end points and
 * LinePixels turn each hand into single pixels, so the hands do not depend on the painter's own
 * line drawing.
 */
#include "components/workers/ProgressClock.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace varnelo {

TClockHands ClockHands(QPoint origin, int phase, int percent) {
    const long double pi = std::numbers::pi_v<long double>;
    // Percent 25 gives pi / 2; with sine for x and negated cosine for y, the hand then points
    // right.
    const long double minute = percent * pi * 0.02L;
    // Phase 4 at percent 0 gives 6 pi / 12, a quarter turn; the minute angle adds up to one
    // further twelfth.
    const long double hour = ((phase - 1) * 2 * pi + minute) / 12;
    const QPoint centre = origin + QPoint(7, 7);
    const auto hand = [&](long double angle, long double length) {
        return centre + QPoint(static_cast<int>(std::nearbyint(std::sin(angle) * length)),
                               static_cast<int>(std::nearbyint(-std::cos(angle) * length)));
    };
    return {centre, hand(hour, 6), hand(minute, 7)};
}

std::vector<QPoint> LinePixels(QPoint a, QPoint b) {
    std::vector<QPoint> pixels;
    const int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    // dy is kept negative, so this one term weighs both axes and any slope works without swapping
    // them.
    int error = dx + dy;
    QPoint p = a;
    while (p != b) {
        pixels.push_back(p);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.rx() += sx;
        }
        // Tests the value from before the x step, so one pass can move both ways, as on a
        // diagonal.
        if (twice <= dx) {
            error += dx;
            p.ry() += sy;
        }
    }
    return pixels;
}

void DrawOneClock(QPainter& painter, QPoint origin, int phase, int percent, const TClockColors& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colors.line, 0));
    painter.setBrush(colors.face);
    // The face covers 15 × 15 pixels: Qt's outline includes the right and bottom edge.
    painter.drawEllipse(QRect(origin, QSize(14, 14)));
    const TClockHands hands = ClockHands(origin, phase, percent);
    for (const QPoint end : {hands.hour, hands.minute})
        for (const QPoint p : LinePixels(hands.centre, end)) painter.fillRect(QRect(p, QSize(1, 1)), colors.line);
    painter.restore();
}

}  // namespace varnelo

#pragma once
// The progress clock as the viewer and the file dialogs show it, checked pixel by pixel.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>

namespace varnelo::testing_clock {

// A clock in phase 2 at 50 %, inside its rim: the minute hand points straight down, the hour
// hand a twelfth of a turn and half of one more on, to the upper right, to 4 pixels right and
// 4 up of the centre (6 · sin 45° rounded). Each hand stops one pixel short of its end; the
// face fills the rest.
inline void ExpectClockAtHalfOfPhase2(const QImage& shown, QPoint centre, const QColor& line, const QColor& face) {
    const auto onHand = [](int dx, int dy) { return (dx == 0 && dy >= 0) || (dx >= 0 && dx == -dy && dx < 4); };
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            if (dx * dx + dy * dy > 32) continue;
            EXPECT_EQ(QColor(shown.pixel(centre + QPoint(dx, dy))).name().toStdString(), (onHand(dx, dy) ? line : face).name().toStdString())
                << dx << "," << dy << " from the centre";
        }
}

}  // namespace varnelo::testing_clock

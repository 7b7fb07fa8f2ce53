/*
 * Shows the pipeline's progress in a row of four cells, three labels and one that paints a bar.
 * Texts are set through SetPanelText, which drops repeats, and the texts the cells hold also serve
 * as state: ShowStatus compares the bar's text before rewriting it, and ShowQualityHint takes an
 * empty percentage as the sign that no run reports.
 */
#include "app/StatusBar.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

#include "platform/Clock.h"
#include "platform/Language.h"

namespace varnelo {

QRect ProgressBarRect(const QRect& panel, int percent) {
    const int left = panel.left() + 2;
    // At 50 % a panel 100 wide gives 50 × 96 / 100 = 48 pixels. At 0 % right equals left and the
    // width is 0, which paintEvent takes as nothing to draw.
    const int right = left + percent * (panel.width() - 4) / 100;  // exclusive
    const int top = panel.top() + 2;
    const int bottom = panel.top() + panel.height() - 2;           // exclusive
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// An empty text leaves a plain cell; otherwise the text is the percentage in digits, without the
// "%".
class TProgressCell : public QFrame {
public:
    explicit TProgressCell(QWidget* parent) : QFrame(parent) { setFrameStyle(QFrame::Panel | QFrame::Sunken); }

    QString text;

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const QRect panel = contentsRect();
        if (text.isEmpty()) {
            painter.fillRect(panel, palette().color(QPalette::Button));
            return;
        }
        const QRect bar = ProgressBarRect(panel, text.toInt());
        if (bar.width() <= 0 || bar.height() <= 0) return;
        // An outline in the pen's colour around a fill in the active caption's colour.
        painter.fillRect(bar, palette().color(QPalette::Active, QPalette::Highlight));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setBrush(Qt::NoBrush);
        // The one-pixel outline of drawRect reaches one pixel beyond the width and height given,
        // so the smaller rectangle keeps it on the edge of the fill.
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
    }
};

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    constexpr int widths[PanelCount] = {90, 40, 100, 50};
    for (int panel = 0; panel < PanelCount; ++panel) {
        QWidget* cell = nullptr;
        if (panel == ProgressPanel) {
            FProgress = new TProgressCell(this);
            cell = FProgress;
        } else {
            auto* label = new QLabel(this);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            if (panel < ProgressPanel) label->setAlignment(Qt::AlignCenter);
            FLabels[panel] = label;
            cell = label;
        }
        cell->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        cell->setMinimumWidth(widths[panel]);
        // The last cell takes the rest of the bar.
        addWidget(cell, panel == PanelCount - 1 ? 1 : 0);
        FPanels[panel] = cell;
    }
    setMinimumHeight(19);
}

void TStatusBar::SetPanelText(int panel, const QString& text) {
    // The same text again changes nothing on the screen; the pipeline sets them at every row.
    if (PanelText(panel) == text) return;
    if (panel == ProgressPanel) {
        FProgress->text = text;
        // repaint() draws before it returns, so the bar moves even while no event loop runs.
        FProgress->repaint();
    } else {
        FLabels[panel]->setText(text);
    }
}

QString TStatusBar::PanelText(int panel) const {
    return panel == ProgressPanel ? FProgress->text : FLabels[panel]->text();
}

void TStatusBar::ShowStatus(TProcessingState state, int step, int max, const QString& stage) {
    constexpr int barRedraw = 20;  // ms between rewrites of the bar
    if (max == 0) max = 1;
    if (state == TProcessingState::stBusy) {
        SetPanelText(StatePanel, UiText({.de = "BESCHÄFTIGT", .en = "BUSY"}));
        // The product is taken in 64 bits, as step × 100 exceeds an int from step 21474837 on.
        // Step 3 of 8 gives 37.
        const int percent = static_cast<int>(static_cast<std::int64_t>(step) * 100 / max);
        SetPanelText(PercentPanel, QString::number(percent) + '%');
        const std::int64_t tick = TickCount();
        const QString bar = QString::number(percent);
        // A change from 41 to 42 within 20 ms reaches the percentage label but not the bar, which
        // catches up at a later call. 100 is exempt, so that the bar ends full. Without the test
        // for a clock set back, the bar would stand still until the old tick was passed again.
        if (percent == 100 ||
            ((tick > FLastProgressTick + barRedraw || tick < FLastProgressTick) && PanelText(ProgressPanel) != bar)) {
            SetPanelText(ProgressPanel, bar);
            FLastProgressTick = TickCount();
        }
        SetPanelText(StagePanel, stage);
        return;
    }
    SetPanelText(StatePanel, state == TProcessingState::stReady ? UiText({.de = "FERTIG", .en = "READY"})
                                                                : UiText({.de = "WARTE", .en = "WAITING"}));
    // The loop relies on the order of the enum. Emptying the percentage lets ShowQualityHint
    // through again, and emptying the stage removes a hint, so a hint has to be given after this
    // call.
    for (int panel = PercentPanel; panel < PanelCount; ++panel) SetPanelText(panel, QString());
}

void TStatusBar::ShowQualityHint(bool better) {
    if (!PanelText(PercentPanel).isEmpty()) return;
    SetPanelText(StagePanel, better ? UiText({.de = "Bildqualität ist besser als angezeigt!",
                                              .en = "Quality of picture is better than displayed!"})
                                    : QString());
}

}  // namespace varnelo

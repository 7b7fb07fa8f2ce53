#include "app/StatusBar.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace varnelo {

QRect ProgressBarRect(const QRect& panel, int percent) {
    const int left = panel.left() + 2;
    const int right = left + percent * (panel.width() - 4) / 100;  // exclusive
    const int top = panel.top() + 2;
    const int bottom = panel.top() + panel.height() - 2;           // exclusive
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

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
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
    }
};

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    constexpr int widths[PanelCount] = {90, 40, 100, 50};
    for (int panel = 0; panel < PanelCount; ++panel) {
        QWidget* cell = nullptr;
        if (panel == ProgressPanel) {
            progress_ = new TProgressCell(this);
            cell = progress_;
        } else {
            auto* label = new QLabel(this);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            if (panel < ProgressPanel) label->setAlignment(Qt::AlignCenter);
            labels_[panel] = label;
            cell = label;
        }
        cell->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        cell->setMinimumWidth(widths[panel]);
        // The last cell takes the rest of the bar.
        addWidget(cell, panel == PanelCount - 1 ? 1 : 0);
        panels_[panel] = cell;
    }
    setMinimumHeight(19);
}

void TStatusBar::SetPanelText(int panel, const QString& text) {
    // The same text again changes nothing on the screen; the pipeline sets them at every row.
    if (PanelText(panel) == text) return;
    if (panel == ProgressPanel) {
        progress_->text = text;
        progress_->repaint();
    } else {
        labels_[panel]->setText(text);
    }
}

QString TStatusBar::PanelText(int panel) const {
    return panel == ProgressPanel ? progress_->text : labels_[panel]->text();
}

}  // namespace varnelo

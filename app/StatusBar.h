#pragma once
// The main window's status bar and what it shows: four panels of 90, 40 and 100 pixels and
// the rest. The progress panel draws a bar from the percentage it holds as its text.

#include <QRect>
#include <QStatusBar>
#include <QString>
#include <array>
#include <cstdint>

class QLabel;

namespace varnelo {

// The bar of a cell whose rectangle is panel, at percent: from (left + 2, top + 2) to
// (left + 2 + percent × (width − 4) div 100, bottom − 2), right and bottom edges excluded.
QRect ProgressBarRect(const QRect& panel, int percent);

class TProgressCell;

// The pipeline's state as the status bar shows it.
enum class TProcessingState { stReady, stBusy, stWaiting };

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // The panels from left to right: the state's word, the percentage, the progress bar
    // (its text the percentage, never shown) and the stage or the quality hint.
    enum : int { StatePanel, PercentPanel, ProgressPanel, StagePanel, PanelCount };
    // Setting a text repaints the panel; the progress panel then draws its bar.
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    QWidget* Panel(int panel) const { return FPanels[panel]; }

    // Busy: "BUSY", step × 100 div max (a max of 0 counts 1) with "%", the bar (rewritten at
    // 100 %, else only when it changes and more than 20 ms have passed since it last was, or
    // the clock went back) and the stage. Ready and waiting: their word, the rest empty.
    // The words in the current Language.
    void ShowStatus(TProcessingState state, int step, int max, const QString& stage);
    // The hint that the picture's colours are better than the screen's, or none; nothing
    // while a run reports.
    void ShowQualityHint(bool better);

private:
    std::array<QWidget*, PanelCount> FPanels{};
    std::array<QLabel*, PanelCount> FLabels{};  // none for the progress panel
    TProgressCell* FProgress = nullptr;
    // The clock at the bar's last rewrite.
    std::int64_t FLastProgressTick = 0;
};

}  // namespace varnelo

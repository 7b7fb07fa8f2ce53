#pragma once
// The main window's status bar: four cells of 90, 40 and 100 pixels and the rest. Cell 2
// draws a progress bar from the percentage it holds as its (never shown) text.

#include <QRect>
#include <QStatusBar>
#include <QString>
#include <array>

class QLabel;

namespace varnelo {

// The bar of a cell whose rectangle is panel, at percent: from (left + 2, top + 2) to
// (left + 2 + percent × (width − 4) div 100, bottom − 2), right and bottom edges excluded.
QRect ProgressBarRect(const QRect& panel, int percent);

class TProgressCell;

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    static constexpr int PanelCount = 4;
    static constexpr int ProgressPanel = 2;
    // Setting a text repaints the cell; cell 2 then draws its bar.
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    QWidget* Panel(int panel) const { return panels_[panel]; }

private:
    std::array<QWidget*, PanelCount> panels_{};
    std::array<QLabel*, PanelCount> labels_{};  // none for the progress cell
    TProgressCell* progress_ = nullptr;
};

}  // namespace varnelo

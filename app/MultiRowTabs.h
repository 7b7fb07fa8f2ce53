#pragma once
// The tabs of a page control in as many rows as their captions need, instead of one row
// that scrolls: the row of the current page stands next to the pages, the others above
// it, and each row is stretched to the full width.

#include <QWidget>
#include <vector>

class QTabWidget;

namespace varnelo {

class TMultiRowTabs final : public QWidget {
public:
    // Takes the place of the pages' own tab bar, which it hides.
    explicit TMultiRowTabs(QTabWidget* pages, QWidget* parent = nullptr);

    // The captions changed: lay the rows out anew.
    void Refresh();

    // Each tab's rectangle at the current width, the current page's row at the bottom.
    std::vector<QRect> TabRects() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tabs' indices, row by row, for a width; the first row is the topmost.
    std::vector<std::vector<int>> Rows(int width) const;
    int TabWidth(int index) const;
    int RowHeight() const;

    QTabWidget* pages_;
};

}  // namespace varnelo

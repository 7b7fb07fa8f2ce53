#pragma once
// The tabs of a page control in as many rows as their captions need, instead of one row
// that scrolls: each row is stretched to the full width, and the current tab is marked in
// its place, so that a tab stays under the pointer that clicked it. The rows take the
// keyboard focus; the arrow keys move along them, and Ctrl+Tab, Ctrl+Shift+Tab,
// Ctrl+PgDn and Ctrl+PgUp switch the pages from anywhere in the window.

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

    // Each tab's rectangle at the current width, the rows in the order of the tabs.
    std::vector<QRect> TabRects() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tabs' indices, row by row, for a width; the first row is the topmost.
    std::vector<std::vector<int>> Rows(int width) const;
    int TabWidth(int index) const;
    int RowHeight() const;
    // Makes the page at index current (clamped to the pages, or wrapped round with wrap);
    // the focus stays on the rows when they hold it, else it goes to the page's first control.
    void Select(int index, bool wrap);

    QTabWidget* pages_;
};

}  // namespace varnelo

/*
 * Draws and drives several rows of tabs in place of a QTabWidget's own bar. No layout is stored:
 * Rows breaks the present captions into rows, TabRects turns them into rectangles, and painting
 * and hit testing both use those, so they agree. Mouse, keys and shortcuts all end in Select,
 * which changes the page and settles the focus. The page control must exist for as long as this
 * widget is used, and Refresh must follow a change of captions.
 */
#include "app/MultiRowTabs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "platform/ErrorBox.h"

namespace varnelo {

namespace {

constexpr int TabPadding = 16;  // pixels beside a caption

}  // namespace

TMultiRowTabs::TMultiRowTabs(QTabWidget* pages, QWidget* parent) : QWidget(parent), pages_(pages) {
    setObjectName("MultiRowTabs");
    pages_->tabBar()->hide();
    // The rows take the focus that the hidden bar would have had.
    pages_->setFocusPolicy(Qt::NoFocus);
    pages_->setFocusProxy(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    // Pages can also be switched by other code than Select; the marked tab has to follow then too.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { update(); });
    const auto step = [this](QKeySequence keys, int by) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, Guard([this, by] { Select(pages_->currentIndex() + by, true); }));
    };
    step(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    step(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    // Shift+Tab arrives as Backtab, with or without the Shift.
    step(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    step(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    step(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}

void TMultiRowTabs::Refresh() {
    updateGeometry();
    update();
}

int TMultiRowTabs::TabWidth(int index) const {
    return fontMetrics().horizontalAdvance(pages_->tabText(index)) + TabPadding;
}

int TMultiRowTabs::RowHeight() const { return fontMetrics().height() + 10; }

std::vector<std::vector<int>> TMultiRowTabs::Rows(int width) const {
    std::vector<std::vector<int>> rows;
    int used = 0;
    for (int i = 0; i < pages_->count(); ++i) {
        const int tab = TabWidth(i);
        // A row takes its first tab whatever its width, so a caption wider than the widget gets a
        // row of its own and no row is empty. With tabs of 60, 50 and 40 pixels and a width of
        // 100, 60 + 50 is too much, which gives the rows {0} and {1, 2}.
        if (rows.empty() || (used + tab > width && !rows.back().empty())) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(i);
        used += tab;
    }
    return rows;
}

int TMultiRowTabs::heightForWidth(int width) const {
    // Without pages there are no rows, but the height of one is kept.
    return static_cast<int>(std::max<std::size_t>(1, Rows(width).size())) * RowHeight();
}

QSize TMultiRowTabs::sizeHint() const { return {width(), heightForWidth(width())}; }

// The widest tab sets the least width, so that at this width or more every tab fits into a row.
QSize TMultiRowTabs::minimumSizeHint() const {
    int widest = 0;
    for (int i = 0; i < pages_->count(); ++i) widest = std::max(widest, TabWidth(i));
    return {widest, RowHeight()};
}

std::vector<QRect> TMultiRowTabs::TabRects() const {
    const std::vector<std::vector<int>> rows = Rows(width());
    // Indexed by page, not by place in a row; Rows names each page exactly once, so each entry
    // gets filled.
    std::vector<QRect> rects(static_cast<std::size_t>(pages_->count()));
    const int height = RowHeight();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        int natural = 0;
        for (int i : rows[r]) natural += TabWidth(i);
        // Each row fills the width; the spare pixels are shared out from the left.
        const int spare = std::max(0, width() - natural);
        int x = 0;
        for (std::size_t k = 0; k < rows[r].size(); ++k) {
            const int i = rows[r][k];
            // The remainder goes to the leftmost tabs, one pixel each: 11 spare pixels over 3 tabs
            // give 4, 4 and 3, and the row ends exactly at the right edge. The division is sound
            // because Rows makes no empty row.
            const int share = spare / static_cast<int>(rows[r].size()) +
                              (static_cast<int>(k) < spare % static_cast<int>(rows[r].size()) ? 1 : 0);
            const int w = TabWidth(i) + share;
            rects[static_cast<std::size_t>(i)] = QRect(x, static_cast<int>(r) * height, w, height);
            x += w;
        }
    }
    return rects;
}

void TMultiRowTabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const std::vector<QRect> rects = TabRects();
    const int current = pages_->currentIndex();
    for (int i = 0; i < pages_->count(); ++i) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.rect = rects[static_cast<std::size_t>(i)];
        option.text = pages_->tabText(i);
        option.position = QStyleOptionTab::Middle;
        // initFrom copies the state of the whole widget; left in, focus and hover would show on
        // every tab at once.
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (i == current) option.state |= QStyle::State_Selected;
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    }
    if (hasFocus() && current >= 0) {
        // Shown from the start, not only after the first key, so that the opened dialog shows
        // where the keyboard is.
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.rect = rects[static_cast<std::size_t>(current)].adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void TMultiRowTabs::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const std::vector<QRect> rects = TabRects();
    for (int i = 0; i < pages_->count(); ++i)
        if (rects[static_cast<std::size_t>(i)].contains(event->position().toPoint())) {
            // Taken before Select, which then finds the focus on the rows and leaves it there
            // instead of passing it to a control on the page.
            setFocus(Qt::MouseFocusReason);
            Guarded([&] { Select(i, false); });
            return;
        }
}

void TMultiRowTabs::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier counts as none, so that arrow keys that carry it work as well; other
    // combinations go to the base class.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int current = pages_->currentIndex();
    int to = current;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: to = current - 1; break;
        case Qt::Key_Right:
        case Qt::Key_Down: to = current + 1; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = pages_->count() - 1; break;
        default: QWidget::keyPressEvent(event); return;
    }
    Guarded([&] { Select(to, false); });
    event->accept();
}

void TMultiRowTabs::Select(int index, bool wrap) {
    const int count = pages_->count();
    if (count == 0) return;
    // The remainder of a negative number is negative in C++, hence the added count: with 5 pages,
    // -1 becomes -1 + 5 = 4, the last page, and 5 becomes 0. Without wrap, -1 is clamped to 0, so
    // the left arrow on the first tab stays there.
    index = wrap ? (index % count + count) % count : std::clamp(index, 0, count - 1);
    // Asked before the page changes, which hides the control that had the focus.
    const bool rowsHaveFocus = hasFocus();
    pages_->setCurrentIndex(index);
    update();
    if (rowsHaveFocus) return;
    QWidget* page = pages_->currentWidget();
    // The focus chain is a ring through the whole window. The walk starts just after the page and
    // ends at the first widget outside it, or on coming back to the page itself.
    for (QWidget* next = page->nextInFocusChain(); next != page; next = next->nextInFocusChain()) {
        if (!page->isAncestorOf(next)) break;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(page) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // No control on the page takes the Tab focus, so the rows take it and the keyboard keeps a
    // visible place.
    setFocus(Qt::TabFocusReason);
}

void TMultiRowTabs::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // sizeHint depends on the present width; a narrower widget may need more rows, so the layout
    // has to ask again.
    updateGeometry();
}

}  // namespace varnelo

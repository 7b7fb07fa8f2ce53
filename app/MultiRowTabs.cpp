#include "app/MultiRowTabs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace varnelo {

namespace {

constexpr int TabPadding = 16;  // pixels beside a caption

}  // namespace

TMultiRowTabs::TMultiRowTabs(QTabWidget* pages, QWidget* parent) : QWidget(parent), pages_(pages) {
    setObjectName("MultiRowTabs");
    pages_->tabBar()->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(pages_, &QTabWidget::currentChanged, this, [this] { update(); });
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
    return static_cast<int>(std::max<std::size_t>(1, Rows(width).size())) * RowHeight();
}

QSize TMultiRowTabs::sizeHint() const { return {width(), heightForWidth(width())}; }

QSize TMultiRowTabs::minimumSizeHint() const {
    int widest = 0;
    for (int i = 0; i < pages_->count(); ++i) widest = std::max(widest, TabWidth(i));
    return {widest, RowHeight()};
}

std::vector<QRect> TMultiRowTabs::TabRects() const {
    std::vector<std::vector<int>> rows = Rows(width());
    // The current page's row goes next to the pages, as a card pulled to the front.
    const int current = pages_->currentIndex();
    const auto holdsCurrent = [current](const std::vector<int>& row) {
        return std::find(row.begin(), row.end(), current) != row.end();
    };
    if (const auto it = std::find_if(rows.begin(), rows.end(), holdsCurrent); it != rows.end())
        std::rotate(it, it + 1, rows.end());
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
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (i == current) option.state |= QStyle::State_Selected;
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    }
}

void TMultiRowTabs::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const std::vector<QRect> rects = TabRects();
    for (int i = 0; i < pages_->count(); ++i)
        if (rects[static_cast<std::size_t>(i)].contains(event->position().toPoint())) {
            pages_->setCurrentIndex(i);
            pages_->currentWidget()->setFocus(Qt::TabFocusReason);
            return;
        }
}

void TMultiRowTabs::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateGeometry();
}

}  // namespace varnelo

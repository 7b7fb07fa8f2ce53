/*
 * Paints a group box, a panel and a bevel in palette colours, and tells whether a widget counts as
 * transparent. The setters store a value and call update(), so drawing waits until Qt calls
 * paintEvent, which works everything out again from the fields. Two helpers do the line work with
 * different conventions: FrameEdges takes exclusive right and bottom bounds, while Frame3D takes a
 * QRect and shrinks it in place, so that successive calls nest. The order of fills, text and lines
 * matters, because later strokes cover earlier ones unless a clip keeps them out.
 */
#include "components/controls/TransparentControls.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

namespace varnelo {

namespace {

QColor Highlight(const QPalette& palette) { return palette.color(QPalette::Light); }
QColor Shadow(const QPalette& palette) { return palette.color(QPalette::Dark); }
QColor WindowFrame(const QPalette& palette) { return palette.color(QPalette::WindowText); }

// The one-pixel border of the pixels [left, right) × [top, bottom).
void FrameEdges(QPainter& painter, int left, int top, int right, int bottom, const QColor& color) {
    // The side strips are one pixel wide whatever the bounds, so without this test an area of
    // width 0 would still leave a column. From (0, 7) to (99, 49) the strips lie on rows 7 and 48
    // and columns 0 and 98.
    if (right <= left || bottom <= top) return;
    painter.fillRect(left, top, right - left, 1, color);
    painter.fillRect(left, bottom - 1, right - left, 1, color);
    painter.fillRect(left, top, 1, bottom - top, color);
    painter.fillRect(right - 1, top, 1, bottom - top, color);
}

// A bevel of width lines around the inside of rect, which shrinks by width: the top and
// left lines in topLeft, the bottom and right ones (with both far corners) in bottomRight.
void Frame3D(QPainter& painter, QRect& rect, const QColor& topLeft, const QColor& bottomRight, int width) {
    // Each pass draws one ring and steps inwards, leaving the caller's rect as the area still
    // free: 10 × 10 with width 2 ends as 6 × 6. The size test ends the loop when width asks for
    // more rings than fit.
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        painter.fillRect(rect.left(), rect.top(), rect.width() - 1, 1, topLeft);
        painter.fillRect(rect.left(), rect.top(), 1, rect.height() - 1, topLeft);
        // QRect's right() and bottom() name the last pixel inside, left + width − 1, so these
        // lines need no − 1 of their own.
        painter.fillRect(rect.right(), rect.top(), 1, rect.height(), bottomRight);
        painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, bottomRight);
        rect.adjust(1, 1, -1, -1);
    }
}

// The colours of a panel's bevel, top-left and bottom-right.
std::pair<QColor, QColor> BevelColors(TPanelBevel bevel, const QPalette& palette, const QColor& color) {
    switch (bevel) {
        case TPanelBevel::bvLowered: return {Shadow(palette), Highlight(palette)};
        case TPanelBevel::bvRaised: return {Highlight(palette), Shadow(palette)};
        // A bvSpace bevel ends up here: it takes its width from the panel but shows no edge.
        default: return {color, color};
    }
}

// Looked up by role because a widget without a background role of its own takes its parent's.
QColor ColorOf(const QWidget& widget) { return widget.palette().color(widget.backgroundRole()); }

}  // namespace

bool IsTransparentControl(const QWidget* control) {
    if (control == nullptr) return false;
    // A bevel has no switch, so its type alone decides. The others are asked one type at a time,
    // since TTransparentSwitch is a template and its instances share no base that declares
    // Transparent(); a further control type needs its own line.
    if (dynamic_cast<const TPGBevel*>(control) != nullptr) return true;
    if (const auto* label = dynamic_cast<const TPGLabel*>(control)) return label->Transparent();
    if (const auto* check = dynamic_cast<const TPGCheckBox*>(control)) return check->Transparent();
    if (const auto* radio = dynamic_cast<const TPGRadioButton*>(control)) return radio->Transparent();
    if (const auto* group = dynamic_cast<const TPGGroupBox*>(control)) return group->Transparent();
    if (const auto* panel = dynamic_cast<const TPGPanel*>(control)) return panel->Transparent();
    return false;
}

void TPGGroupBox::SetCtl3D(bool on) {
    if (on == ctl3D_) return;
    ctl3D_ = on;
    update();
}

void TPGGroupBox::PaintGroupFrame(QPainter& painter, const QFont& font, bool transparent, const QColor& color, bool ctl3D,
                                  const QString& caption, int width, int height, const QPalette& palette) {
    // Confines the font, pen and clip set below to this call; the caller's painter gets its own
    // back at restore().
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    constexpr int CaptionFlags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (!caption.isEmpty()) {
        const QRect text(QPoint(8, 0), metrics.size(CaptionFlags, caption));
        if (!transparent) painter.fillRect(text, color);
        painter.setPen(palette.color(QPalette::WindowText));
        painter.drawText(text, CaptionFlags, caption);
        // Set only after the caption is drawn, or it would hide the text. It keeps both the fill
        // below and the frame's top line off the caption.
        painter.setClipRegion(QRegion(0, 0, width, height) - QRegion(text.adjusted(-1, 0, 1, 0)));
    }
    if (!transparent) painter.fillRect(0, 0, width, height, color);
    // The top line runs through the middle of the caption's height. With h = 16 in a 100 × 50 box
    // top is 7; the three-dimensional look then draws the highlight from (1, 8) to (100, 50) and
    // the shadow from (0, 7) to (99, 49), ends exclusive.
    int left = 0, top = h / 2 - 1, right = width, bottom = height;
    QColor frame = WindowFrame(palette);
    if (ctl3D) {
        ++left;
        ++top;
        FrameEdges(painter, left, top, right, bottom, Highlight(palette));
        // Moves all four bounds, so both frames have the same size. The shadow comes second and
        // wins where they cross.
        --left, --top, --right, --bottom;
        frame = Shadow(palette);
    }
    FrameEdges(painter, left, top, right, bottom, frame);
    painter.restore();
}

void TPGGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintGroupFrame(painter, font(), Transparent(), ColorOf(*this), ctl3D_, title(), width(), height(), palette());
}

void TPGPanel::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TPGPanel::SetAlignment(Qt::Alignment alignment) {
    // Vertical flags are dropped because paintEvent adds its own Qt::AlignVCenter.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TPGPanel::SetBevelInner(TPanelBevel bevel) {
    bevelInner_ = bevel;
    update();
}

void TPGPanel::SetBevelOuter(TPanelBevel bevel) {
    bevelOuter_ = bevel;
    update();
}

void TPGPanel::SetBevelWidth(int width) {
    // At least 1, so a bevel is taken away with bvNone and not with a width of 0.
    bevelWidth_ = std::max(1, width);
    update();
}

void TPGPanel::SetBorderWidth(int width) {
    borderWidth_ = std::max(0, width);
    update();
}

QRect TPGPanel::InnerRect() const {
    // These insets must match the rings paintEvent draws. Two bevels of width 2 and a border of 3
    // give 7, so a 100 × 40 panel keeps 86 × 26 at (7, 7).
    int inset = borderWidth_;
    if (bevelInner_ != TPanelBevel::bvNone) inset += bevelWidth_;
    if (bevelOuter_ != TPanelBevel::bvNone) inset += bevelWidth_;
    return rect().adjusted(inset, inset, -inset, -inset);
}

void TPGPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor color = ColorOf(*this);
    const int captionFlags = Qt::TextSingleLine | Qt::TextExpandTabs | Qt::AlignVCenter | static_cast<int>(alignment_);
    painter.setPen(palette().color(QPalette::WindowText));
    if (Transparent()) {
        // The caption once, over what lies behind, centred on the client's height.
        const int h = QFontMetrics(font()).height();
        const int top = (height() - h) / 2;
        // Aligned across the full width, whereas the opaque panel aligns within its bevels. The
        // rings are painted afterwards and cover any text beneath them.
        painter.drawText(QRect(0, top, width(), h), captionFlags, caption_);
        painter.setClipRegion(QRegion(rect()) - QRegion(InnerRect()));
    }
    // Handed from ring to ring, each starting where the last one stopped; what remains at the end
    // is the inner area.
    QRect edge = rect();
    if (bevelOuter_ != TPanelBevel::bvNone) {
        const auto [topLeft, bottomRight] = BevelColors(bevelOuter_, palette(), color);
        Frame3D(painter, edge, topLeft, bottomRight, bevelWidth_);
    }
    Frame3D(painter, edge, color, color, borderWidth_);
    if (bevelInner_ != TPanelBevel::bvNone) {
        const auto [topLeft, bottomRight] = BevelColors(bevelInner_, palette(), color);
        Frame3D(painter, edge, topLeft, bottomRight, bevelWidth_);
    }
    if (!Transparent()) {
        // Fill first, or it would wipe out the caption.
        painter.fillRect(edge, color);
        painter.drawText(edge, captionFlags, caption_);
    }
}

void TPGBevel::SetShape(TBevelShape shape) {
    shape_ = shape;
    update();
}

void TPGBevel::SetStyle(TBevelStyle style) {
    style_ = style;
    update();
}

void TPGBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool lowered = style_ == TBevelStyle::bsLowered;
    // In the etched lines below, first is the upper or left one of a pair and second its neighbour
    // below or to the right. Lowered puts the dark colour first.
    const QColor first = lowered ? Shadow(palette()) : Highlight(palette());
    const QColor second = lowered ? Highlight(palette()) : Shadow(palette());
    const int w = width(), h = height();
    switch (shape_) {
        case TBevelShape::bsBox: {
            QRect edge = rect();
            Frame3D(painter, edge, first, second, 1);
            break;
        }
        case TBevelShape::bsFrame:
            FrameEdges(painter, 1, 1, w, h, second);
            // Drawn last so that it wins at the two crossings, (w − 2, 1) and (1, h − 2).
            FrameEdges(painter, 0, 0, w - 1, h - 1, first);
            break;
        case TBevelShape::bsTopLine:
            painter.fillRect(0, 0, w, 1, first);
            painter.fillRect(0, 1, w, 1, second);
            break;
        case TBevelShape::bsBottomLine:
            // Here second lies on the widget's edge and first inside it: a height of 20 gives rows
            // 18 and 19.
            painter.fillRect(0, h - 2, w, 1, first);
            painter.fillRect(0, h - 1, w, 1, second);
            break;
        case TBevelShape::bsLeftLine:
            painter.fillRect(0, 0, 1, h, first);
            painter.fillRect(1, 0, 1, h, second);
            break;
        case TBevelShape::bsRightLine:
            painter.fillRect(w - 2, 0, 1, h, first);
            painter.fillRect(w - 1, 0, 1, h, second);
            break;
        case TBevelShape::bsSpacer: break;
    }
}

}  // namespace varnelo

#pragma once
// Controls that can stand on a picture: drawn over whatever lies behind them instead of
// filling their own rectangle. Transparency is a widget that does not fill its
// background; Qt then paints what lies behind it first whenever the control, or its
// parent, is repainted, moved or resized, so changing or moving a control repaints its
// parent's area at the old and the new place by itself. Switched off, a control fills
// its rectangle with its colour (the palette's colour of its background role) and
// otherwise looks the same.
//
// The three-dimensional look of frames (Ctl3D) stands for the style's own look: a
// highlight line inside a shadow line in the palette's Light and Dark colours; without
// it, one line in the palette's WindowText colour (the window-frame colour).

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

class QPainter;

namespace varnelo {

// Whether control is a TPGLabel, TPGCheckBox, TPGRadioButton, TPGGroupBox or TPGPanel
// whose Transparent is on, or any TPGBevel. A viewer repaints such children with
// itself; false for every other widget and for nullptr.
bool IsTransparentControl(const QWidget* control);

// The Transparent switch of a control, on from creation.
template <class Base>
class TTransparentSwitch : public Base {
public:
    using Base::Base;
    bool Transparent() const { return !this->autoFillBackground(); }
    // Off: the control paints its own background at once.
    void SetTransparent(bool on) {
        if (on == Transparent()) return;
        this->setAutoFillBackground(!on);
        this->update();
    }
};

class TPGLabel final : public TTransparentSwitch<QLabel> {
public:
    using TTransparentSwitch::TTransparentSwitch;
};

class TPGRadioButton final : public TTransparentSwitch<QRadioButton> {
public:
    using TTransparentSwitch::TTransparentSwitch;
};

class TPGCheckBox final : public TTransparentSwitch<QCheckBox> {
public:
    using TTransparentSwitch::TTransparentSwitch;
};

// A group box that paints its caption and frame itself (PaintGroupFrame); its title is
// the caption.
class TPGGroupBox final : public TTransparentSwitch<QGroupBox> {
public:
    using TTransparentSwitch::TTransparentSwitch;

    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool on);

    // Caption and frame of a group box of width × height, in palette's colours. H is the
    // font's height of "0". A caption stands on one line from x = 8 at the top, on color
    // unless transparent, and the frame leaves it out with one pixel on either side.
    // Unless transparent the box is filled with color. The frame's outer edges are
    // (0, H div 2 − 1, width, height); with the three-dimensional look a highlight frame
    // one pixel inwards at the left and top, and a shadow frame one pixel up and left of
    // it; without, one frame in the window-frame colour.
    static void PaintGroupFrame(QPainter& painter, const QFont& font, bool transparent, const QColor& color, bool ctl3D,
                                const QString& caption, int width, int height, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool ctl3D_ = true;
};

// How a panel's or a bevel's edge looks.
enum class TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

// A panel: an outer bevel, a border in its colour, an inner bevel, and its caption on
// one line, centred vertically and placed by Alignment. Transparent, the area inside
// the bevels and the border stays unpainted and the caption stands over what lies
// behind.
class TPGPanel final : public TTransparentSwitch<QWidget> {
public:
    using TTransparentSwitch::TTransparentSwitch;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);

    // The client rectangle less the bevels and the border: what a transparent panel
    // leaves unpainted.
    QRect InnerRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    TPanelBevel bevelInner_ = TPanelBevel::bvNone;
    TPanelBevel bevelOuter_ = TPanelBevel::bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum class TBevelStyle { bsLowered, bsRaised };

// Lines only, so always transparent: a lowered or raised box, an etched frame, one
// etched edge, or nothing.
class TPGBevel final : public QWidget {
public:
    using QWidget::QWidget;

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape shape_ = TBevelShape::bsBox;
    TBevelStyle style_ = TBevelStyle::bsLowered;
};

}  // namespace varnelo

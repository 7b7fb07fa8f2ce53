/*
 * Renders controls on a checkerboard parent into an image and compares single pixels with the
 * colour expected there: the parent's pattern, the control's fill, or a line colour. Pattern gives
 * the parent's colour for a coordinate both when it is painted and when it is checked, and
 * SetColor gives every tested surface its own colour. The order in a pixel test is to build the
 * control, colour it, set its properties and geometry, and only then Grab. Parameterized cases
 * carry the variations, and a colour of 0 in their tables stands for the parent's pattern.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "components/controls/TransparentControls.h"

namespace varnelo {
namespace {

// A parent painted in a checkerboard of 4 × 4 squares, so that a pixel shows whether it
// is the parent's.
QRgb Pattern(int x, int y) { return ((x / 4 + y / 4) & 1) ? qRgb(16, 32, 48) : qRgb(224, 208, 192); }

// It has to be larger than the control's rectangle in every test, since the grab covers the
// parent's area only. The furthest reach is x = 239 and y = 149, by the control at (40, 30) with
// 200 × 120.
class PatternedParent : public QWidget {
public:
    PatternedParent() { resize(320, 200); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Both loops start at 0 and step by 4, so a square's corner gives the colour of its 16
        // pixels: x / 4 is 1 for x from 4 to 7. Another step or origin would part the painting
        // from what Pattern answers.
        for (int y = 0; y < height(); y += 4)
            for (int x = 0; x < width(); x += 4) painter.fillRect(x, y, 4, 4, Pattern(x, y));
    }
};

// It must differ from both pattern colours and from the line colours below, as a comparison tells
// only by the value who painted a pixel.
constexpr QRgb Color = qRgb(90, 160, 70);

// The control's own colour, told apart from the pattern and from the frames.
void SetColor(QWidget& control) {
    // The palette is taken as a copy and takes effect only with setPalette. The fill goes to the
    // role that the control itself names as its background, so the helper suits controls of
    // different classes. Light and Dark colour the bevels and 3D frames, WindowText the flat
    // frame.
    QPalette palette = control.palette();
    palette.setColor(control.backgroundRole(), Color);
    palette.setColor(QPalette::Light, qRgb(255, 255, 0));
    palette.setColor(QPalette::Dark, qRgb(128, 0, 128));
    palette.setColor(QPalette::WindowText, qRgb(0, 0, 255));
    control.setPalette(palette);
}

// Grabbing the parent renders its children over it, without a window being shown. In RGB32 a pixel
// reads with alpha 255, as qRgb builds it, so the values compare directly.
QImage Grab(QWidget& parent) { return parent.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Hides the control's class behind QWidget, so that one test body serves classes whose
// SetTransparent has no common base here. The name becomes the last part of the test's name and
// must be unique in the suite.
struct ControlCase {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;  // the control at (40, 30), 200 × 120
    std::function<void(QWidget&, bool)> setTransparent;
};

// The downcast is unchecked: setTransparent may only be given a control that make of the same case
// produced.
template <class Control>
ControlCase Case(const char* name, std::function<Control*(QWidget*)> make) {
    return {name, [make](QWidget* parent) { return make(parent); },
            [](QWidget& control, bool on) { static_cast<Control&>(control).SetTransparent(on); }};
}

class TransparentControlTest : public testing::TestWithParam<ControlCase> {};

// Where the control draws nothing (its lower right, away from text and box), the parent
// shows through while Transparent is on, and the control's colour once it is off.
TEST_P(TransparentControlTest, ShowsTheParentUntilSwitchedOff) {
    // The parent lives on the stack and deletes the control, its child, when the test ends.
    PatternedParent parent;
    QWidget* control = GetParam().make(&parent);
    SetColor(*control);
    control->setGeometry(40, 30, 200, 120);
    // Nothing has called SetTransparent yet, so this also pins that transparency is on from the
    // start.
    EXPECT_TRUE(IsTransparentControl(control));
    // In the parent's coordinates, x from 190 to 229 and y from 120 to 139. right() and bottom()
    // of a QRect are the last pixels inside it, hence the <= in the loops.
    const QRect empty(40 + 150, 30 + 90, 40, 20);

    QImage shot = Grab(parent);
    // ASSERT stops at the first wrong pixel, where EXPECT could report all 800.
    for (int y = empty.top(); y <= empty.bottom(); ++y)
        for (int x = empty.left(); x <= empty.right(); ++x) ASSERT_EQ(shot.pixel(x, y), Pattern(x, y)) << "at " << x << ", " << y;

    // The same control is switched and grabbed again, so the setter has to work on a control that
    // has already been painted.
    GetParam().setTransparent(*control, false);
    EXPECT_FALSE(IsTransparentControl(control));
    shot = Grab(parent);
    for (int y = empty.top(); y <= empty.bottom(); ++y)
        for (int x = empty.left(); x <= empty.right(); ++x) ASSERT_EQ(shot.pixel(x, y), Color) << "at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, TransparentControlTest,
    testing::Values(Case<TPGLabel>("Label", [](QWidget* p) { return new TPGLabel("Label", p); }),
                    Case<TPGCheckBox>("CheckBox", [](QWidget* p) { return new TPGCheckBox("Check", p); }),
                    Case<TPGRadioButton>("RadioButton", [](QWidget* p) { return new TPGRadioButton("Radio", p); }),
                    Case<TPGGroupBox>("GroupBox", [](QWidget* p) { return new TPGGroupBox("Group", p); }),
                    Case<TPGPanel>("Panel", [](QWidget* p) {
                        // The caption is aligned left to keep its text away from the probed
                        // rectangle, which begins 150 pixels into the control.
                        auto* panel = new TPGPanel(p);
                        panel->SetCaption("Panel");
                        panel->SetAlignment(Qt::AlignLeft);
                        return panel;
                    })),
    [](const testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

TEST(TransparentControls, OnlyTheLibrarysControlsWithTransparencyOnCount) {
    // The parent must be declared first. The children on the stack are then destroyed before it
    // and leave its child list; in the reverse order the parent would delete objects it doesn't
    // own.
    PatternedParent parent;
    TPGBevel bevel(&parent);
    QLabel plain(&parent);
    TPGCheckBox check(&parent);
    EXPECT_TRUE(IsTransparentControl(&bevel));
    EXPECT_FALSE(IsTransparentControl(&plain));
    EXPECT_FALSE(IsTransparentControl(&parent));
    // Null is a valid argument and counts as not transparent.
    EXPECT_FALSE(IsTransparentControl(nullptr));
    check.SetTransparent(false);
    EXPECT_FALSE(IsTransparentControl(&check));
    check.SetTransparent(true);
    EXPECT_TRUE(IsTransparentControl(&check));
}

// 0 can stand for the pattern because qRgb always sets alpha to 255, so no colour built with it
// equals 0.
struct FramePixel {
    int x, y;  // negative: from the right or bottom edge (−1 the last)
    QRgb color;  // 0: the pattern
};

struct FrameCase {
    const char* name;
    bool ctl3D;
    bool transparent;
    std::vector<FramePixel> pixels;  // at the middle column or row where x or y is 'M'
};

// Lies beyond any coordinate in use, so it can't be mistaken for a real position.
constexpr int M = 10000;  // the middle column or row
// The same values as SetColor puts into Light, Dark and WindowText; change them together.
constexpr QRgb Light = qRgb(255, 255, 0), Dark = qRgb(128, 0, 128), Frame = qRgb(0, 0, 255);

class GroupFrameTest : public testing::TestWithParam<FrameCase> {};

// Without caption: the frame's outer top edge at H div 2 − 1, H the height of "0".
TEST_P(GroupFrameTest, FrameStandsWhereTheLookPutsIt) {
    const FrameCase& c = GetParam();
    PatternedParent parent;
    auto* group = new TPGGroupBox(&parent);
    SetColor(*group);
    group->SetCtl3D(c.ctl3D);
    group->SetTransparent(c.transparent);
    group->setGeometry(20, 10, 160, 100);
    // The edge depends on the font, so it is computed rather than written down: a height of 16
    // puts it at row 7.
    const int top = QFontMetrics(group->font()).height() / 2 - 1;
    // The copy makes (0, 0) the group's own corner. Pattern still counts from the parent's, which
    // is why 20 and 10 are added back below.
    const QImage shot = Grab(parent).copy(group->geometry());
    for (const FramePixel& p : c.pixels) {
        const int x = p.x == M ? 80 : p.x < 0 ? 160 + p.x : p.x;
        // M is tested first because it also satisfies p.y >= 990. With top = 7, 999 becomes row 6,
        // just above the frame, and 1001 becomes row 8; −2 becomes row 98. The widths and heights
        // here repeat the group's 160 × 100.
        const int y = p.y == M ? 55 : p.y < 0 ? 100 + p.y : p.y >= 990 ? top + p.y - 1000 : p.y;
        const QRgb expected = p.color != 0 ? p.color : Pattern(20 + x, 10 + y);
        EXPECT_EQ(shot.pixel(x, y), expected) << "at " << x << ", " << y;
    }
}

// y near 1000 counts from the frame's top edge (1000 is the edge itself).
INSTANTIATE_TEST_SUITE_P(
    Controls, GroupFrameTest,
    testing::Values(FrameCase{"ThreeDimensional",
                              true,
                              true,
                              {{0, M, Dark},
                               {1, M, Light},
                               {-2, M, Dark},
                               {-1, M, Light},
                               {M, 1000, Dark},
                               {M, 1001, Light},
                               {M, -2, Dark},
                               {M, -1, Light},
                               {M, 999, 0},
                               {M, M, 0},
                               {2, M, 0}}},
                    FrameCase{"Flat", false, true, {{0, M, Frame}, {-1, M, Frame}, {M, 1000, Frame}, {M, -1, Frame}, {1, M, 0}, {M, 1001, 0}, {M, M, 0}}},
                    FrameCase{"FlatFilled", false, false, {{0, M, Frame}, {M, 1000, Frame}, {M, 999, Color}, {1, M, Color}, {M, M, Color}}}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// The caption stands from x = 8 on the top line, and the frame leaves a pixel free on
// either side of it.
TEST(GroupFrame, FrameLeavesTheCaptionOut) {
    PatternedParent parent;
    auto* group = new TPGGroupBox("Wide caption", &parent);
    SetColor(*group);
    group->SetCtl3D(false);
    group->setGeometry(20, 10, 200, 100);
    const QFontMetrics metrics(group->font());
    const int top = metrics.height() / 2 - 1;
    // Measured with the mnemonic flag, under which an ampersand marks a letter and takes no width
    // of its own.
    const int captionWidth = metrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, "Wide caption").width();
    const QImage shot = Grab(parent).copy(group->geometry());
    // For a caption 80 pixels wide, the text takes x from 8 to 87, pixels 7 and 88 stay free, and
    // the frame ends at 6 and resumes at 89.
    EXPECT_EQ(shot.pixel(6, top), Frame);
    EXPECT_EQ(shot.pixel(7, top), Pattern(20 + 7, 10 + top));
    EXPECT_EQ(shot.pixel(8 + captionWidth, top), Pattern(20 + 8 + captionWidth, 10 + top));
    EXPECT_EQ(shot.pixel(9 + captionWidth, top), Frame);
    // The frame is absent from these columns of its top line, so what differs from the pattern is
    // the caption's ink. The low threshold keeps the check independent of the font.
    int captionPixels = 0;
    for (int y = 0; y < metrics.height(); ++y)
        for (int x = 8; x < 8 + captionWidth; ++x) captionPixels += shot.pixel(x, y) != Pattern(20 + x, 10 + y);
    EXPECT_GT(captionPixels, 10);
}

// Bevel width 2, an inner and an outer bevel and a border of 1: a transparent panel
// paints a ring of 5 pixels and leaves the rest of its client to the parent.
TEST(Panel, TransparentPanelPaintsOnlyItsBevelsAndBorder) {
    PatternedParent parent;
    auto* panel = new TPGPanel(&parent);
    SetColor(*panel);
    panel->SetBevelWidth(2);
    panel->SetBevelInner(TPanelBevel::bvLowered);
    panel->SetBevelOuter(TPanelBevel::bvRaised);
    panel->SetBorderWidth(1);
    panel->setGeometry(30, 20, 120, 90);
    // 2 + 1 + 2 = 5 pixels go on each side, which leaves 120 − 10 by 90 − 10.
    EXPECT_EQ(panel->InnerRect(), QRect(5, 5, 110, 80));
    const QImage shot = Grab(parent).copy(panel->geometry());
    // Along the middle row: raised outer bevel, border, lowered inner bevel, then the parent.
    const QRgb ring[] = {Light, Light, Color, Dark, Dark};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(shot.pixel(x, 45), ring[x]) << x;
    // Read inward from the right edge. A raised bevel is light on the left and dark on the right,
    // a lowered one the reverse, so the ring's colours swap while the border keeps the control's
    // colour.
    const QRgb farRing[] = {Dark, Dark, Color, Light, Light};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shot.pixel(119 - i, 45), farRing[i]) << i;
    // Samples every seventh row over the full inner width. The panel has no caption, so no text
    // can interrupt the pattern.
    for (int y = 5; y < 85; y += 7)
        for (int x = 5; x < 115; ++x) ASSERT_EQ(shot.pixel(x, y), Pattern(30 + x, 20 + y)) << "at " << x << ", " << y;
}

TEST(Panel, OpaquePanelFillsItsInsideAndCentresTheCaption) {
    PatternedParent parent;
    auto* panel = new TPGPanel(&parent);
    SetColor(*panel);
    panel->SetCaption("Mitte");
    panel->SetTransparent(false);
    panel->setGeometry(30, 20, 120, 90);
    const QImage shot = Grab(parent).copy(panel->geometry());
    EXPECT_EQ(shot.pixel(5, 5), Color);
    // No bevel was set, so these two pixels pin the default: raised, light on the left and dark on
    // the right.
    EXPECT_EQ(shot.pixel(0, 45), Light);
    EXPECT_EQ(shot.pixel(119, 45), Dark);
    int text = 0;
    // Starts as a null rectangle; uniting it with the first pixel gives just that pixel, and it
    // then grows to the bounds of the ink.
    QRect inked;
    // The outermost pixel on each side is skipped because the bevel there would count as text.
    for (int y = 1; y < 89; ++y)
        for (int x = 1; x < 119; ++x)
            if (shot.pixel(x, y) != Color) {
                ++text;
                inked |= QRect(x, y, 1, 1);
            }
    EXPECT_GT(text, 10);
    // The middle of 120 × 90 is (60, 45). The tolerance of 3 allows for the ink not filling its
    // text box evenly.
    EXPECT_NEAR(inked.center().x(), 60, 3);
    EXPECT_NEAR(inked.center().y(), 45, 3);
}

struct BevelCase {
    const char* name;
    TBevelShape shape;
    TBevelStyle style;
    QPoint at;
    QRgb color;  // 0: the pattern
};

class BevelTest : public testing::TestWithParam<BevelCase> {};

TEST_P(BevelTest, DrawsOnlyItsLines) {
    const BevelCase& c = GetParam();
    PatternedParent parent;
    auto* bevel = new TPGBevel(&parent);
    SetColor(*bevel);
    bevel->SetShape(c.shape);
    bevel->SetStyle(c.style);
    bevel->setGeometry(10, 10, 50, 30);
    const QImage shot = Grab(parent).copy(bevel->geometry());
    EXPECT_EQ(shot.pixel(c.at), c.color != 0 ? c.color : Pattern(10 + c.at.x(), 10 + c.at.y()));
}

// The bevel is 50 × 30, so row 29 and column 49 are its last. Lines are two pixels thick: a
// lowered frame is dark in row 0 and light in row 1, and row 2 under a top line already belongs to
// the parent.
INSTANTIATE_TEST_SUITE_P(Controls, BevelTest,
                         testing::Values(BevelCase{"LoweredBoxTop", TBevelShape::bsBox, TBevelStyle::bsLowered, {20, 0}, Dark},
                                         BevelCase{"LoweredBoxBottom", TBevelShape::bsBox, TBevelStyle::bsLowered, {20, 29}, Light},
                                         BevelCase{"RaisedBoxLeft", TBevelShape::bsBox, TBevelStyle::bsRaised, {0, 15}, Light},
                                         BevelCase{"BoxInside", TBevelShape::bsBox, TBevelStyle::bsLowered, {20, 15}, 0},
                                         BevelCase{"FrameOuter", TBevelShape::bsFrame, TBevelStyle::bsLowered, {20, 0}, Dark},
                                         BevelCase{"FrameInner", TBevelShape::bsFrame, TBevelStyle::bsLowered, {20, 1}, Light},
                                         BevelCase{"TopLineBelow", TBevelShape::bsTopLine, TBevelStyle::bsLowered, {20, 2}, 0},
                                         BevelCase{"BottomLine", TBevelShape::bsBottomLine, TBevelStyle::bsRaised, {20, 28}, Light},
                                         BevelCase{"RightLine", TBevelShape::bsRightLine, TBevelStyle::bsLowered, {49, 15}, Light},
                                         BevelCase{"Spacer", TBevelShape::bsSpacer, TBevelStyle::bsLowered, {0, 0}, 0}),
                         [](const testing::TestParamInfo<BevelCase>& info) { return info.param.name; });

}  // namespace
}  // namespace varnelo

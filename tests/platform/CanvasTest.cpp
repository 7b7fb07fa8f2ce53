#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/processing/Resample.h"
#include "platform/Canvas.h"

namespace varnelo {
namespace {

// A picture whose every pixel differs from its neighbours; palette depths get a palette
// of distinct colours and indices that run through it.
void MakeTestPicture(TPixelGraphic& picture, int width, int height, DepthClass depth) {
    picture.SetSize(width, height, depth);
    const int colors = ColorCountOf(depth);
    if (colors > 0) {
        picture.SetPaletteCount(colors);
        for (int i = 0; i < colors; ++i) picture.SetPaletteEntry(i, MakeRGB(10 + i * 37 % 240, 255 - i, i * 91 % 256));
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int n = y * width + x;
            picture.SetRawPixel(x, y, colors > 0 ? static_cast<std::uint32_t>(n % colors) : MakeRGB(n * 23 % 256, 200 - n, n * 7));
        }
}

QRgb Shown(TPixelGraphic& picture, int x, int y) {
    const TRGB c = picture.GetPixelColor(x, y);
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

// The source pixel under the centre of destination pixel k of an extent of n.
int Nearest(int k, int n, int size) { return (2 * k + 1) * size / (2 * std::abs(n)); }

constexpr QRgb Background = 0xFF123456;

struct DrawCase {
    const char* name;
    DepthClass depth;
    TEdgeRect rect;
};

class DrawTest : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawTest, EveryPixelShowsTheNearestSourcePixel) {
    const DrawCase& c = GetParam();
    TPixelGraphic picture;
    MakeTestPicture(picture, 5, 3, c.depth);
    QImage target(24, 16, QImage::Format_RGB32);
    target.fill(Background);
    {
        QPainter painter(&target);
        Draw(painter, c.rect, picture);
    }
    const int w = c.rect.Right - c.rect.Left;
    const int h = c.rect.Bottom - c.rect.Top;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const int kx = w > 0 ? x - c.rect.Left : c.rect.Left - x;
            const int ky = h > 0 ? y - c.rect.Top : c.rect.Top - y;
            const bool inside = kx >= 0 && kx < std::abs(w) && ky >= 0 && ky < std::abs(h);
            const QRgb expected = inside ? Shown(picture, Nearest(kx, w, 5), Nearest(ky, h, 3)) : Background;
            ASSERT_EQ(target.pixel(x, y), expected) << "at " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Draw, DrawTest,
    testing::Values(DrawCase{"Enlarged1Bit", DepthClass::Bits1, {2, 1, 13, 8}}, DrawCase{"Enlarged4Bit", DepthClass::Bits4, {0, 0, 12, 9}},
                    DrawCase{"Enlarged8Bit", DepthClass::Bits8, {3, 2, 20, 15}}, DrawCase{"Enlarged24Bit", DepthClass::Bits24, {1, 1, 9, 7}},
                    DrawCase{"Shrunk24Bit", DepthClass::Bits24, {4, 4, 7, 6}}, DrawCase{"MirroredLeftRight", DepthClass::Bits8, {15, 2, 4, 9}},
                    DrawCase{"MirroredTopBottom", DepthClass::Bits24, {2, 12, 12, 3}},
                    DrawCase{"ClippedByTheDevice", DepthClass::Bits24, {-6, -4, 30, 20}}),
    [](const testing::TestParamInfo<DrawCase>& info) { return info.param.name; });

// The source pixel that device pixel p shows when the painter's positions lie at
// scale × position + offset in device pixels and the picture's edge pair is low, high
// (reversed: mirrored); -1 where the picture does not reach.
int ExpectedSource(int p, double scale, double offset, int first, int last, int size) {
    const bool mirrored = last < first;
    const double low = (mirrored ? last + 1 : first) * scale + offset;
    const double high = (mirrored ? first + 1 : last) * scale + offset;
    const double centre = p + 0.5;
    // A centre on an edge belongs to the side where the source starts.
    if (mirrored ? centre <= low || centre > high : centre < low || centre >= high) return -1;
    return static_cast<int>(std::floor((mirrored ? high - centre : centre - low) * size / (high - low)));
}

// Every pixel of image, whose pixels stand at scale × position + offset, shows the
// source pixel under its centre where rect reaches and the background elsewhere.
void ExpectStretched(const QImage& image, TPixelGraphic& picture, const TEdgeRect& rect, double scale, QPointF offset, QRgb background) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int sx = ExpectedSource(x, scale, offset.x(), rect.Left, rect.Right, picture.GetWidth());
            const int sy = ExpectedSource(y, scale, offset.y(), rect.Top, rect.Bottom, picture.GetHeight());
            const QRgb expected = sx >= 0 && sy >= 0 ? Shown(picture, sx, sy) : background;
            ASSERT_EQ(image.pixel(x, y), expected) << "at " << x << ", " << y;
        }
}

struct RatioCase {
    const char* name;
    double ratio;   // device pixels per painter position
    QPointF moved;  // the painter's translation, in positions
    TEdgeRect rect;
};

class DrawRatioTest : public testing::TestWithParam<RatioCase> {};

// High-density screens and widgets at fractional device offsets keep the rule of the
// nearest source pixel, now per device pixel.
TEST_P(DrawRatioTest, EveryDevicePixelShowsTheSourcePixelUnderItsCentre) {
    const RatioCase& c = GetParam();
    TPixelGraphic picture;
    MakeTestPicture(picture, 7, 5, DepthClass::Bits8);
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Background);
    target.setDevicePixelRatio(c.ratio);
    {
        QPainter painter(&target);
        painter.translate(c.moved);
        Draw(painter, c.rect, picture);
    }
    ExpectStretched(target, picture, c.rect, c.ratio, c.moved * c.ratio, Background);
}

INSTANTIATE_TEST_SUITE_P(Draw, DrawRatioTest,
                         testing::Values(RatioCase{"Ratio2", 2, {0, 0}, {1, 2, 18, 13}}, RatioCase{"Ratio1_5", 1.5, {0, 0}, {2, 1, 25, 17}},
                                         RatioCase{"Ratio1_5AtHalfPixel", 1.5, {1, 3}, {0, 0, 11, 9}},
                                         RatioCase{"Ratio1_25Mirrored", 1.25, {0, 0}, {29, 20, 2, 1}},
                                         RatioCase{"Ratio2ClippedByTheDevice", 2, {0, 0}, {-5, -3, 30, 25}}),
                         [](const testing::TestParamInfo<RatioCase>& info) { return info.param.name; });

// A widget that draws the picture over its whole area.
class PictureBox : public QWidget {
public:
    PictureBox(QWidget* parent, TPixelGraphic& picture) : QWidget(parent), picture_(picture) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Draw(painter, {0, 0, width(), height()}, picture_);
    }

private:
    TPixelGraphic& picture_;
};

// A box inside a window draws into the window's backing store at the box's offset; the
// whole box shows the picture, up to its right and bottom edges.
TEST(Draw, ChildWidgetsShowTheWholePicture) {
    TPixelGraphic picture;
    MakeTestPicture(picture, 7, 5, DepthClass::Bits24);
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(480, 400);
    auto* panel = new QWidget(&window);
    panel->setGeometry(30, 40, 420, 340);
    auto* box = new PictureBox(&window, picture);
    box->setGeometry(100, 121, 300, 200);
    auto* inner = new PictureBox(panel, picture);
    inner->setGeometry(17, 290, 301, 45);

    const auto expectBoxes = [&](const QImage& shot, const char* how) {
        SCOPED_TRACE(how);
        for (const PictureBox* b : {box, inner}) {
            const QPoint at = b->mapTo(&window, QPoint(0, 0));
            ExpectStretched(shot.copy(QRect(at, b->size())), picture, {0, 0, b->width(), b->height()}, 1, {0, 0}, 0);
        }
    };
    expectBoxes(window.grab().toImage().convertToFormat(QImage::Format_RGB32), "grabbed");

    window.show();
    box->repaint();
    panel->repaint();
    QApplication::processEvents();
    const QPixmap screen = window.screen()->grabWindow(window.winId());
    if (screen.size() == window.size()) expectBoxes(screen.toImage().convertToFormat(QImage::Format_RGB32), "on screen");
}

TEST(Draw, RasterOperationCombinesWithTheDestination) {
    TPixelGraphic picture;
    MakeTestPicture(picture, 2, 2, DepthClass::Bits24);
    QImage target(2, 2, QImage::Format_RGB32);
    target.fill(Background);
    {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        Draw(painter, {0, 0, 2, 2}, picture);
    }
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(target.pixel(x, y) & 0xFFFFFF, (Shown(picture, x, y) ^ Background) & 0xFFFFFF);
}

// The engine's rectangles and the drawing rectangle live side by side in one program.
TEST(Draw, OneToOneShowsWhatTheEngineResampled) {
    TPixelGraphic source, picture;
    MakeTestPicture(source, 3, 2, DepthClass::Bits24);
    picture.SetSize(7, 5, DepthClass::Bits24);
    StretchRect(picture, TRect{1, 1, 6, 4}, source, TRect{0, 0, 3, 2});
    QImage target(7, 5, QImage::Format_RGB32);
    {
        QPainter painter(&target);
        Draw(painter, TEdgeRect{0, 0, 7, 5}, picture);
    }
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(target.pixel(x, y), Shown(picture, x, y)) << "at " << x << ", " << y;
    EXPECT_NE(Shown(picture, 1, 1), Shown(picture, 6, 4));
}

// A device that is no raster of its own (a printer, a recording without a size) stretches
// the picture itself, and mirrors it as the rectangle says.
TEST(Draw, ADeviceWithoutPixelsMirrorsEachAxis) {
    TPixelGraphic picture;
    MakeTestPicture(picture, 5, 4, DepthClass::Bits24);
    for (const TEdgeRect& rect : {TEdgeRect{1, 1, 6, 5}, TEdgeRect{6, 1, 1, 5}, TEdgeRect{1, 5, 6, 1}, TEdgeRect{6, 5, 1, 1}}) {
        QPicture recording;
        {
            QPainter painter(&recording);
            Draw(painter, rect, picture);
        }
        QImage target(8, 7, QImage::Format_RGB32);
        target.fill(Background);
        {
            QPainter painter(&target);
            painter.drawPicture(0, 0, recording);
        }
        SCOPED_TRACE(testing::Message() << rect.Left << ", " << rect.Top << ", " << rect.Right << ", " << rect.Bottom);
        ExpectStretched(target, picture, rect, 1, {0, 0}, Background);
    }
}

TEST(Draw, EmptyPictureDrawsNothing) {
    TPixelGraphic picture;
    picture.SetSize(0, 4, DepthClass::Bits8);
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Background);
    {
        QPainter painter(&target);
        Draw(painter, {0, 0, 4, 4}, picture);
    }
    EXPECT_EQ(target.pixel(1, 1), Background);
}

TEST(Canvas, GetCanvasGivesTheSameCanvasAndMarksPendingDrawing) {
    TPixelGraphic picture;
    picture.SetSize(2, 2, DepthClass::Bits24);
    TPGCanvas* first = GetPGCanvas(picture);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(picture.GdiFlushPending());
    picture.GetRawPixel(0, 0);
    EXPECT_FALSE(picture.GdiFlushPending());
    EXPECT_EQ(GetPGCanvas(picture), first);
    EXPECT_TRUE(picture.GdiFlushPending());
}

TEST(Canvas, GreyLineOnGrey256PictureWritesItsIndexAndFiresOnChange) {
    TPixelGraphic picture;
    picture.SetSize(8, 3, DepthClass::Bits8);
    picture.SetPaletteIdent(TPaletteIdent::pGray256);
    int changes = 0;
    picture.OnChange = [&](void* sender) { changes += sender == &picture; };
    GetPGCanvas(picture)->Paint([](QPainter& p) {
        p.setPen(QColor(100, 100, 100));
        p.drawLine(0, 1, 7, 1);
    });
    EXPECT_EQ(changes, 1);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(picture.GetRawPixel(x, 0), 0u);
        EXPECT_EQ(picture.GetRawPixel(x, 1), 100u);
        EXPECT_EQ(picture.GetRawPixel(x, 2), 0u);
    }
}

TEST(Canvas, PixelReadWhileDrawingSeesWhatIsDrawn) {
    TPixelGraphic picture;
    picture.SetSize(3, 1, DepthClass::Bits24);
    std::uint32_t seen = 0;
    GetPGCanvas(picture)->Paint([&](QPainter& p) {
        p.fillRect(1, 0, 1, 1, QColor(9, 8, 7));
        seen = picture.GetRawPixel(1, 0);
    });
    EXPECT_EQ(seen, MakeRGB(9, 8, 7));
    EXPECT_EQ(picture.GetRawPixel(1, 0), MakeRGB(9, 8, 7));
}

class CanvasDepthTest : public testing::TestWithParam<DepthClass> {};

// A filled rectangle in the colour of palette entry 1 (or a colour at 24 bits) lands in
// the picture's memory, and the pixels around it keep their stored values.
TEST_P(CanvasDepthTest, DrawingLandsInThePixelMemory) {
    TPixelGraphic picture;
    MakeTestPicture(picture, 9, 5, GetParam());
    TPixelGraphic before;
    before.Assign(picture);
    const TRGB fill = GetParam() == DepthClass::Bits24 ? MakeRGB(1, 2, 3) : picture.GetPaletteEntry(1);
    GetPGCanvas(picture)->Paint([&](QPainter& p) { p.fillRect(QRect(2, 1, 5, 3), QColor(RedOf(fill), GreenOf(fill), BlueOf(fill))); });
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 1 && y < 4;
            const std::uint32_t expected = inside ? (GetParam() == DepthClass::Bits24 ? fill : 1u) : before.GetRawPixel(x, y);
            ASSERT_EQ(picture.GetRawPixel(x, y), expected) << "at " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Canvas, CanvasDepthTest, testing::Values(DepthClass::Bits1, DepthClass::Bits4, DepthClass::Bits8, DepthClass::Bits24));

// A row of four 4-bit pixels with a palette of three entries.
void ThreeEntryRow(TPixelGraphic& picture, TRGB first, TRGB second, TRGB third) {
    picture.SetSize(4, 1, DepthClass::Bits4);
    picture.SetPaletteCount(3);
    picture.SetPaletteEntry(0, first);
    picture.SetPaletteEntry(1, second);
    picture.SetPaletteEntry(2, third);
}

TEST(Canvas, ColoursOutsideThePaletteBecomeTheNearestEntry) {
    TPixelGraphic picture;
    ThreeEntryRow(picture, MakeRGB(0, 0, 0), MakeRGB(200, 0, 0), MakeRGB(0, 0, 200));
    GetPGCanvas(picture)->Paint([](QPainter& p) {
        p.fillRect(0, 0, 1, 1, QColor(250, 30, 20));
        p.fillRect(1, 0, 1, 1, QColor(20, 30, 150));
        p.fillRect(2, 0, 1, 1, QColor(40, 40, 40));
    });
    EXPECT_EQ(picture.GetRawPixel(0, 0), 1u);
    EXPECT_EQ(picture.GetRawPixel(1, 0), 2u);
    EXPECT_EQ(picture.GetRawPixel(2, 0), 0u);
    // Entries beyond the palette's count stand for entry 0 and are never chosen over it.
    EXPECT_EQ(picture.GetRawPixel(3, 0), 0u);
}

// Only the pixels a drawing changes are mapped back to the palette: an untouched pixel keeps
// its index even where an earlier entry has its colour. A pixel beyond the palette's count
// shows entry 0, which a half-transparent drawing then blends with.
TEST(Canvas, UntouchedPixelsKeepTheirIndexAndIndicesBeyondTheCountShowEntryZero) {
    TPixelGraphic picture;
    ThreeEntryRow(picture, MakeRGB(255, 255, 255), MakeRGB(200, 0, 0), MakeRGB(200, 0, 0));
    const std::uint32_t before[] = {2, 0, 7, 0};
    for (int x = 0; x < 4; ++x) picture.SetRawPixel(x, 0, before[x]);
    GetPGCanvas(picture)->Paint([](QPainter& p) {
        p.fillRect(1, 0, 1, 1, QColor(200, 0, 0));
        p.fillRect(2, 0, 1, 1, QColor(0, 0, 0, 64));  // over white: a light grey, nearest to white
    });
    const std::uint32_t after[] = {2, 1, 0, 0};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.GetRawPixel(x, 0), after[x]) << x;
}

TEST(Canvas, NewColourTableAfterSetPaletteEntry) {
    TPixelGraphic picture;
    picture.SetSize(2, 1, DepthClass::Bits1);
    picture.SetPaletteCount(2);
    picture.SetPaletteEntry(0, MakeRGB(0, 0, 0));
    picture.SetPaletteEntry(1, MakeRGB(255, 255, 255));
    TPGCanvas* canvas = GetPGCanvas(picture);
    canvas->Paint([](QPainter& p) { p.fillRect(0, 0, 1, 1, QColor(255, 0, 0)); });
    EXPECT_EQ(picture.GetRawPixel(0, 0), 0u);  // red is nearer to black than to white
    EXPECT_TRUE(canvas->HandleAllocated());

    picture.SetPaletteEntry(1, MakeRGB(255, 0, 0));
    EXPECT_FALSE(canvas->HandleAllocated());
    canvas->Paint([](QPainter& p) { p.fillRect(1, 0, 1, 1, QColor(255, 0, 0)); });
    EXPECT_EQ(picture.GetRawPixel(1, 0), 1u);
}

TEST(Canvas, DrawsAnotherPictureIntoItsPicture) {
    TPixelGraphic source, target;
    MakeTestPicture(source, 3, 2, DepthClass::Bits8);
    target.SetSize(6, 4, DepthClass::Bits24);
    GetPGCanvas(target)->Paint([&](QPainter& p) { Draw(p, {0, 0, 6, 4}, source); });
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(target.GetPixelColor(x, y), source.GetPixelColor(x / 2, y / 2));
}

struct OperationCase {
    const char* name;
    // Draws; picture is the canvas's own picture while it draws, nullptr for the reference.
    std::function<void(QPainter&, TPixelGraphic* picture)> paint;
};

class CanvasOperationTest : public testing::TestWithParam<OperationCase> {};

// The canvas reads and writes only the area a drawing reaches; every pixel still ends as
// the same drawing on the whole picture at once would leave it.
TEST_P(CanvasOperationTest, EndsAsTheSameDrawingOnTheWholePicture) {
    TPixelGraphic picture;
    MakeTestPicture(picture, 61, 47, DepthClass::Bits24);
    QImage reference = PictureToQImage(picture);
    {
        QPainter painter(&reference);
        GetParam().paint(painter, nullptr);
    }
    GetPGCanvas(picture)->Paint([&](QPainter& p) { GetParam().paint(p, &picture); });
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x) ASSERT_EQ(Shown(picture, x, y), reference.pixel(x, y)) << "at " << x << ", " << y;
}

const TPixelGraphic& SmallPicture() {
    static TPixelGraphic small;
    if (small.GetEmpty()) MakeTestPicture(small, 5, 3, DepthClass::Bits8);
    return small;
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, CanvasOperationTest,
    testing::Values(
        OperationCase{"Point", [](QPainter& p, TPixelGraphic*) { p.drawPoint(30, 20); }},
        OperationCase{"Nothing", [](QPainter&, TPixelGraphic*) {}},
        OperationCase{"ThickMiteredPolyline",
                      [](QPainter& p, TPixelGraphic*) {
                          p.setPen(QPen(Qt::yellow, 7, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                          const QPoint points[] = {{10, 10}, {30, 12}, {12, 16}, {40, 40}};
                          p.drawPolyline(points, 4);
                      }},
        OperationCase{"SmoothEllipse",
                      [](QPainter& p, TPixelGraphic*) {
                          p.setRenderHint(QPainter::Antialiasing);
                          p.setBrush(QColor(20, 200, 90, 128));
                          p.drawEllipse(QRectF(7.3, 5.6, 21.5, 13.2));
                      }},
        OperationCase{"Text",
                      [](QPainter& p, TPixelGraphic*) {
                          p.setPen(Qt::white);
                          p.drawText(4, 30, "Wg");
                      }},
        OperationCase{"ScaledTransformAndXor",
                      [](QPainter& p, TPixelGraphic*) {
                          p.translate(5, 3);
                          p.scale(3, 2);
                          p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                          p.fillRect(QRect(1, 1, 4, 5), QColor(255, 0, 255));
                      }},
        OperationCase{"AnotherPictureStretched", [](QPainter& p, TPixelGraphic*) { Draw(p, {3, 2, 20, 15}, SmallPicture()); }},
        OperationCase{"AnotherPictureMirroredAndMoved",
                      [](QPainter& p, TPixelGraphic*) {
                          p.translate(9, 4);
                          Draw(p, {33, 30, 2, 1}, SmallPicture());
                      }},
        OperationCase{"ReadInTheMiddleKeepsThePainterState",
                      [](QPainter& p, TPixelGraphic* picture) {
                          p.translate(3, 2);
                          p.setPen(Qt::NoPen);
                          p.setBrush(Qt::red);
                          p.setClipRect(0, 0, 30, 25);
                          p.drawRect(0, 0, 4, 4);
                          if (picture != nullptr) {
                              EXPECT_EQ(picture->GetPixelColor(3, 2), MakeRGB(255, 0, 0));
                          }
                          p.drawRect(10, 10, 40, 40);
                      }}),
    [](const testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

TEST(Canvas, ReleaseAllHandlesEmptiesTheLiveList) {
    TPixelGraphic a, b;
    a.SetSize(2, 2, DepthClass::Bits24);
    b.SetSize(2, 2, DepthClass::Bits8);
    b.SetPaletteIdent(TPaletteIdent::pGray256);
    auto dot = [](QPainter& p) { p.fillRect(0, 0, 1, 1, Qt::white); };
    GetPGCanvas(a)->Paint(dot);
    GetPGCanvas(b)->Paint(dot);
    ASSERT_EQ(LivePGCanvases().size(), 2u);
    ReleaseAllPGCanvasHandles();
    EXPECT_TRUE(LivePGCanvases().empty());
    EXPECT_FALSE(GetPGCanvas(a)->HandleAllocated());
    EXPECT_FALSE(GetPGCanvas(b)->HandleAllocated());
    GetPGCanvas(b)->Paint([](QPainter& p) { p.fillRect(1, 1, 1, 1, Qt::white); });
    EXPECT_EQ(LivePGCanvases().size(), 1u);
    EXPECT_EQ(b.GetRawPixel(1, 1), 255u);
}

TEST(Canvas, PictureGoneLeavesTheLiveList) {
    {
        TPixelGraphic picture;
        picture.SetSize(1, 1, DepthClass::Bits24);
        GetPGCanvas(picture)->Paint([](QPainter& p) { p.fillRect(0, 0, 1, 1, Qt::red); });
        ASSERT_EQ(LivePGCanvases().size(), 1u);
    }
    EXPECT_TRUE(LivePGCanvases().empty());
}

}  // namespace
}  // namespace varnelo

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/resource.h>

#include "engine/core/Errors.h"
#include "engine/core/ScopeExit.h"
#include "platform/Print.h"

namespace varnelo {
namespace {

struct RectCase {
    const char* name;
    int width, height, pageWidth, pageHeight, aspectX, aspectY;
    TEdgeRect expected;
};

class PrintRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(PrintRectTest, FitsAndCentresThePicture) {
    const RectCase& c = GetParam();
    const TEdgeRect r = PrintRect(c.width, c.height, c.pageWidth, c.pageHeight, c.aspectX, c.aspectY);
    EXPECT_EQ(r.Left, c.expected.Left);
    EXPECT_EQ(r.Top, c.expected.Top);
    EXPECT_EQ(r.Right, c.expected.Right);
    EXPECT_EQ(r.Bottom, c.expected.Bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Print, PrintRectTest,
    testing::Values(RectCase{"WideFillsTheWidth", 400, 300, 480, 660, 1, 1, {0, 150, 480, 510}},
                    RectCase{"TallFillsTheHeight", 200, 400, 480, 660, 1, 1, {75, 0, 405, 660}},
                    RectCase{"HalfRoundsToEven", 1, 2, 480, 661, 1, 1, {75, 0, 405, 661}},
                    // Pixels twice as wide as high: the page is 960 × 660 on paper, wider than 4 : 3.
                    RectCase{"WidePixels", 400, 300, 480, 660, 2, 1, {20, 0, 460, 660}},
                    RectCase{"TallPixels", 300, 400, 480, 660, 1, 2, {0, 170, 480, 490}},
                    RectCase{"NoPage", 10, 10, 0, 660, 1, 1, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<RectCase>& info) { return info.param.name; });

TEST(Print, DocumentTitleNamesSizeAndColours) {
    TPixelGraphic picture;
    picture.SetSize(400, 300, DepthClass::Bits24);
    EXPECT_EQ(PrintDocumentTitle(picture).toStdString(), "Varnelo Graphic 400x300x16777216");
    picture.SetSize(7, 5, DepthClass::Bits1);
    EXPECT_EQ(PrintDocumentTitle(picture).toStdString(), "Varnelo Graphic 7x5x2");
}

// A PDF printer with a page of 480 × 660 points at 72 dpi and no margins.
class PdfPrint : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(72);
        printer.setOutputFileName(PdfPath());
        printer.setPageSize(QPageSize(QSizeF(480, 660), QPageSize::Point, "Test", QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        picture.SetSize(4, 3, DepthClass::Bits24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) picture.SetPixelColor(x, y, MakeRGB(40 + 60 * x, 30 + 90 * y, 200 - 40 * x));
    }

    QString PdfPath() const { return dir.filePath("page.pdf"); }

    QImage Rendered() const {
        const QString prefix = dir.filePath("page");
        EXPECT_EQ(QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", PdfPath(), prefix}), 0);
        return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }

    // Each picture pixel at the centre of its block, white just outside the rectangle.
    void ExpectPictureIn(const QImage& page, const TEdgeRect& r) {
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
        };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const int px = r.Left + (2 * x + 1) * (r.Right - r.Left) / 8;
                const int py = r.Top + (2 * y + 1) * (r.Bottom - r.Top) / 6;
                const TRGB c = picture.GetPixelColor(x, y);
                EXPECT_TRUE(near(page.pixel(px, py), qRgb(RedOf(c), GreenOf(c), BlueOf(c)))) << x << ", " << y;
            }
        const TRGB corner = picture.GetPixelColor(0, 0);
        EXPECT_TRUE(near(page.pixel(r.Left + 1, r.Top + 1), qRgb(RedOf(corner), GreenOf(corner), BlueOf(corner))));
        if (r.Top > 1) {
            EXPECT_TRUE(near(page.pixel(r.Left + 1, r.Top - 2), qRgb(255, 255, 255)));
        }
        if (r.Left > 1) {
            EXPECT_TRUE(near(page.pixel(r.Left - 2, r.Top + 1), qRgb(255, 255, 255)));
        }
    }

    QTemporaryDir dir;
    QPrinter printer;
    TPixelGraphic picture;
};

TEST_F(PdfPrint, WidePictureFillsThePageWidth) {
    Print(picture, printer, false, false, nullptr);
    const QImage page = Rendered();
    ASSERT_EQ(page.size(), QSize(480, 660));
    ExpectPictureIn(page, {0, 150, 480, 510});
    EXPECT_EQ(printer.docName().toStdString(), "Varnelo Graphic 4x3x16777216");
}

TEST_F(PdfPrint, AutoOrientationPrintsAWidePictureInLandscapeAndRestoresPortrait) {
    Print(picture, printer, false, true, nullptr);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    const QImage page = Rendered();
    ASSERT_EQ(page.size(), QSize(660, 480));
    // 4 : 3 is narrower than 660 : 480, so the picture fills the height: 640 wide.
    ExpectPictureIn(page, {10, 0, 650, 480});
}

TEST_F(PdfPrint, CancelledDialogPrintsNothing) {
    printer.setPageOrientation(QPageLayout::Landscape);
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    Print(picture, printer, true, true, nullptr);
    EXPECT_FALSE(QFile::exists(PdfPath()));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(PdfPrint, EmptyPicturePrintsNothing) {
    for (const QSize size : {QSize(0, 3), QSize(3, 0)}) {
        picture.SetSize(size.width(), size.height(), DepthClass::Bits24);
        Print(picture, printer, false, true, nullptr);
        EXPECT_FALSE(QFile::exists(PdfPath())) << size.width() << " x " << size.height();
    }
}

// A square picture leaves the orientation as the printer has it.
TEST_F(PdfPrint, AutoOrientationLeavesASquarePictureOnThePrintersPage) {
    printer.setPageOrientation(QPageLayout::Landscape);
    picture.SetSize(3, 3, DepthClass::Bits24);
    Print(picture, printer, false, true, nullptr);
    EXPECT_EQ(Rendered().size(), QSize(660, 480));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(PdfPrint, JobThatCannotStartOrCannotWriteItsFileRaisesAndRestoresTheOrientation) {
    // A folder that isn't there, and a disk that is full: the device, through a link of the
    // test's own, so that a job that wrongly took away what it found takes only the link.
    const QString full = dir.filePath("full");
    ASSERT_TRUE(QFile::link("/dev/full", full));
    for (const QString& file : {dir.filePath("missing/folder/page.pdf"), full}) {
        printer.setOutputFileName(file);
        EXPECT_THROW(Print(picture, printer, false, true, nullptr), EPixelGraphic) << file.toStdString();
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    }
    // The device was there before the job: it stays.
    EXPECT_TRUE(std::filesystem::is_character_file(full.toStdString()));
}

// Runs action while no file of the process can grow beyond bytes, as on a full disk: a write
// past them fails (the signal that would end the process is ignored meanwhile).
void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& action) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit lowered{bytes, limit.rlim_max};
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    const TScopeExit restore([&] {
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, signal);
    });
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    action();
}

// A job that fails while it writes a file of its own (nothing fits, or the start of it) leaves
// nothing behind; a file that was there before is the user's and stays.
TEST_F(PdfPrint, AJobThatFailsWhileWritingRemovesOnlyTheFileItMade) {
    for (const rlim_t bytes : {rlim_t{0}, rlim_t{200}}) {
        SCOPED_TRACE(bytes);
        WithFileSizeLimit(bytes, [&] { EXPECT_THROW(Print(picture, printer, false, true, nullptr), EPixelGraphic); });
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(", ").toStdString(), "");
    }
    QFile before(PdfPath());
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.close();
    WithFileSizeLimit(200, [&] { EXPECT_THROW(Print(picture, printer, false, true, nullptr), EPixelGraphic); });
    EXPECT_TRUE(QFileInfo(PdfPath()).isFile());
    // With room again, the job writes its file whole.
    Print(picture, printer, false, false, nullptr);
    ExpectPictureIn(Rendered(), {0, 150, 480, 510});
}

}  // namespace
}  // namespace varnelo

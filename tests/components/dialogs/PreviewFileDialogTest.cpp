/*
 * Opens the file dialog on a temporary folder, selects pictures in its list and checks the
 * preview, the drawn box and the header lines. RunDialog queues a callback before Execute blocks,
 * so the steps run inside the dialog's own event loop with the live window in hand. Previews
 * arrive later than the selection, so the steps pump events through WaitUntil before they look at
 * one. The fixture resets the shared screen depth and message language after each test.
 */
#include "components/dialogs/PreviewFileDialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <functional>

#include "engine/core/Settings.h"
#include "engine/formats/LoadSave.h"
#include "platform/Screen.h"
#include "tests/TempFolder.h"

namespace varnelo {
namespace {

// Processes events until done() holds, at most for the given time.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The limit is looked at only after done() has failed, so a condition that came true in
        // the last round of events still counts as met.
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// TRGB keeps red in its lowest byte: 0x0000FF is the red that the grabbed box later shows as
// QColor(255, 0, 0).
void SavePicture(const std::filesystem::path& file, int width, int height, TRGB color) {
    TPixelGraphic picture;
    picture.SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetPixelColor(x, y, color);
    SaveToFile(picture, file);
}

// Makes the file the list's current item, as a click on it does.
void Select(QFileDialog& dialog, const std::filesystem::path& file) {
    // A failed ASSERT leaves only this function, not the calling test, which goes on to its own
    // wait for the preview.
    auto* list = dialog.findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(list->model());
    ASSERT_NE(model, nullptr);
    const QString path = QString::fromStdString(file.string());
    // The model lists a folder in the background, so a file that exists on disk can lack a valid
    // index at first.
    ASSERT_TRUE(WaitUntil([&] { return model->index(path).isValid(); })) << path.toStdString();
    list->setCurrentIndex(model->index(path));
}

// Runs the dialog with steps driving it from inside; steps end it (accept or reject).
bool RunDialog(TPGOpenDialog& dialog, const std::function<void(QFileDialog&)>& steps) {
    QTimer::singleShot(0, [&] {
        QFileDialog* window = dialog.RunningDialog();
        ASSERT_NE(window, nullptr);
        steps(*window);
        // Steps that return early, for instance at a failed ASSERT, leave the window open;
        // rejecting it lets Execute return instead of hanging the test.
        if (window->isVisible()) window->reject();
    });
    return dialog.Execute();
}

std::vector<std::string> Lines(const TPGOpenDialog& dialog) {
    std::vector<std::string> lines;
    for (const QString& line : dialog.InfoLines()) lines.push_back(line.toStdString());
    return lines;
}

TRGB ColorAt(const TPixelGraphic& picture, int x, int y) { return const_cast<TPixelGraphic&>(picture).GetPixelColor(x, y); }

struct DialogTest : testing::Test {
    TTempFolder folder;
    void TearDown() override {
        SetScreenBitsPerPixelOverride(0);
        PGGermanMessages = false;
    }
};

TEST_F(DialogTest, SelectionShowsThePreviewAndTheHeaderLines) {
    SavePicture(folder / "wide.bmp", 600, 200, 0x0000FF);
    PXMWriteBinary = true;
    SavePicture(folder / "photo.ppm", 640, 480, 0x00FF00);
    PXMWriteBinary = false;
    TPGOpenDialog dialog;
    dialog.InitialDir = QString::fromStdString(folder.Path().string());
    RunDialog(dialog, [&](QFileDialog& window) {
        auto* box = window.findChild<QWidget*>("PreviewBox");
        auto* info = window.findChild<QWidget*>("InfoBox");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(info, nullptr);
        Select(window, folder / "wide.bmp");
        ASSERT_TRUE(WaitUntil([&] { return dialog.PreviewGraphic() != nullptr; }));
        const TPixelGraphic& preview = *dialog.PreviewGraphic();
        // The frame takes two pixels on each side. With 150 pixels between them, the 600x200
        // picture becomes 150x50.
        const int boxWidth = box->width() - 4, boxHeight = box->height() - 4;
        // 3:1 fits the box's width.
        EXPECT_EQ(preview.GetWidth(), boxWidth);
        EXPECT_EQ(preview.GetHeight(), boxWidth / 3);
        EXPECT_EQ(ColorAt(preview, boxWidth / 2, 2), TRGB{0x0000FF});
        const QImage shown = box->grab().toImage();
        EXPECT_EQ(shown.pixelColor(box->width() / 2, box->height() / 2), QColor(255, 0, 0));
        EXPECT_EQ(shown.pixelColor(box->width() / 2, 3), box->palette().color(QPalette::Button));  // above the picture
        // The frame looks sunken: dark at the top left, light at the bottom right.
        EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::black));
        EXPECT_EQ(shown.pixelColor(box->width() - 1, box->height() - 1), QColor(Qt::white));
        EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"Bitmap", "Windows, RGB", "600x200x16.7M 24 bit"}));

        Select(window, folder / "photo.ppm");
        EXPECT_EQ(dialog.PreviewGraphic(), nullptr);
        // The lines follow the flag as it stands when they are asked for, so the selection need
        // not be repeated to get "24 Bit" instead of "24 bit".
        PGGermanMessages = true;
        EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"Portable Pixelmap", "Binary", "640x480x16.7M 24 Bit"}));
        PGGermanMessages = false;
        // Line i of n starts at i n-ths of the box's height.
        const QImage lines = info->grab().toImage();
        const int lineHeight = info->fontMetrics().height();
        for (int i = 0; i < 3; ++i) {
            bool inked = false;
            // In a box 90 pixels high the three lines start at 0, 30 and 60; each must have
            // text-coloured pixels within one font height of its start.
            for (int y = info->height() * i / 3; y < info->height() * i / 3 + lineHeight; ++y)
                for (int x = 0; x < lines.width() && !inked; ++x) inked = lines.pixelColor(x, y) == info->palette().color(QPalette::WindowText);
            EXPECT_TRUE(inked) << "line " << i;
        }
        ASSERT_TRUE(WaitUntil([&] { return dialog.PreviewGraphic() != nullptr; }));
        EXPECT_EQ(ColorAt(*dialog.PreviewGraphic(), 0, 0), TRGB{0x00FF00});
    });
}

}  // namespace
}  // namespace varnelo

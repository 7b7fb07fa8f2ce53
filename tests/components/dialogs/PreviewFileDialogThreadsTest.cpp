/*
 * Runs the open and save dialogs as a user would and checks previews, the progress clock, typed
 * names, options, language and placement. Steps run as a callback while the modal dialog is open;
 * results such as FileName, Files and FilterIndex are read after it has closed. Previews and
 * progress reports reach the dialog as events from a worker, so tests pump events to receive them,
 * or install an event filter on the dialog to see them pass. Boxes the dialog raises are modal
 * too, so whatever answers them has to be armed before the step that raises them.
 */
#include "components/dialogs/PreviewFileDialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>

#include "engine/core/Settings.h"
#include "engine/formats/LoadSave.h"
#include "platform/Clock.h"
#include "platform/Language.h"
#include "platform/Screen.h"
#include "tests/KernelLog.h"
#include "tests/TempFolder.h"
#include "tests/components/ClockPixels.h"
#include "tests/components/dialogs/DialogSteps.h"

namespace varnelo {
namespace {

void SavePicture(const std::filesystem::path& file, int width, int height, TRGB color) {
    TPixelGraphic picture;
    picture.SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetPixelColor(x, y, color);
    SaveToFile(picture, file);
}

std::vector<std::string> Lines(const TPGOpenDialog& dialog) {
    std::vector<std::string> lines;
    for (const QString& line : dialog.InfoLines()) lines.push_back(line.toStdString());
    return lines;
}

TRGB ColorAt(const TPixelGraphic& picture, int x, int y) { return const_cast<TPixelGraphic&>(picture).GetPixelColor(x, y); }

struct DialogTest : testing::Test {
    TTempFolder folder;
    // TearDown also runs after a test body that a failed ASSERT ended early, so neither the
    // overrides nor the German messages reach the next test.
    void TearDown() override {
        SetScreenBitsPerPixelOverride(0);
        SetTickCountOverride(std::nullopt);
        PGGermanMessages = false;
    }
};

TEST_F(DialogTest, SelectionShowsThePreviewAndTheHeaderLines) {
    SavePicture(folder / "wide.bmp", 600, 200, 0x0000FF);
    // The switch is shared state that is read while saving. It is on just for this file, whose
    // second header line must then say "Binary".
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
        // Two pixels on each side belong to the frame. For an inner area of 150x135 the preview is
        // 150x50, which leaves some 42 rows of plain background above it; the probe at y = 3 falls
        // there.
        const int boxWidth = box->width() - 4, boxHeight = box->height() - 4;
        // 3:1 is wider than the box, so it fits the box's width.
        ASSERT_LT(boxWidth, 3 * boxHeight);
        EXPECT_EQ(preview.GetWidth(), boxWidth);
        EXPECT_EQ(preview.GetHeight(), boxWidth / 3);
        EXPECT_EQ(ColorAt(preview, boxWidth / 2, 2), TRGB{0x0000FF});
        const QImage shown = box->grab().toImage();
        EXPECT_EQ(shown.pixelColor(box->width() / 2, box->height() / 2), QColor(255, 0, 0));
        // Also where the box is painted as a part of the whole window.
        const QPoint centre = box->mapTo(&window, QPoint(box->width() / 2, box->height() / 2));
        EXPECT_EQ(window.grab().toImage().pixelColor(centre), QColor(255, 0, 0));
        EXPECT_EQ(shown.pixelColor(box->width() / 2, 3), box->palette().color(QPalette::Button));  // above the picture
        EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::black));
        EXPECT_EQ(shown.pixelColor(box->width() - 1, box->height() - 1), QColor(Qt::white));
        EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"Bitmap", "Windows, RGB", "600x200x16.7M 24 bit"}));

        Select(window, folder / "photo.ppm");
        // The old preview has to go with the selection itself, not when the next one arrives;
        // otherwise the wait further down would end at once on the wrong picture.
        EXPECT_EQ(dialog.PreviewGraphic(), nullptr);
        PGGermanMessages = true;
        EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"Portable Pixelmap", "Binary", "640x480x16.7M 24 Bit"}));
        PGGermanMessages = false;
        // Line i of n starts at i n-ths of the box's height.
        const QImage lines = info->grab().toImage();
        const int lineHeight = info->fontMetrics().height();
        for (int i = 0; i < 3; ++i) {
            bool inked = false;
            for (int y = info->height() * i / 3; y < info->height() * i / 3 + lineHeight; ++y)
                for (int x = 0; x < lines.width() && !inked; ++x) inked = lines.pixelColor(x, y) == info->palette().color(QPalette::WindowText);
            EXPECT_TRUE(inked) << "line " << i;
        }
        ASSERT_TRUE(WaitUntil([&] { return dialog.PreviewGraphic() != nullptr; }));
        EXPECT_EQ(ColorAt(*dialog.PreviewGraphic(), 0, 0), TRGB{0x00FF00});
    });
}

// A preview is built while the user may already have moved on, so a finished one can belong to a
// file that is no longer selected. The test covers one stale delivery that is already queued, and
// then a quick run through all the files.
TEST_F(DialogTest, OnlyThePreviewOfTheLastSelectionIsShown) {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 20; ++i) {
        files.push_back(folder / ("f" + std::to_string(10 + i) + ".png"));
        // The colour tells which file a preview came from: the values run from 10 for file 0 to 19
        // * 12 + 10 = 238 for file 19, all different and within the red byte.
        SavePicture(files.back(), 300, 200, TRGB(i * 12 + 10));
    }
    TPGOpenDialog dialog;
    dialog.InitialDir = Q(folder.Path());
    RunDialog(dialog, [&](QFileDialog& window) {
        // A finished preview of the first file is already on its way when the second is chosen.
        Select(window, files[0]);
        // Sleeping does not process events, so what the worker posts in this time stays queued
        // until after the next selection. WaitUntil here would deliver it too early and miss the
        // case.
        QThread::msleep(300);
        Select(window, files[1]);
        ASSERT_TRUE(WaitUntil([&] { return dialog.PreviewGraphic() != nullptr; }));
        EXPECT_EQ(ColorAt(*dialog.PreviewGraphic(), 5, 5), TRGB(1 * 12 + 10));

        // Each selection makes the build before it obsolete; only the colour 238 of the last file
        // may remain.
        for (const auto& file : files) Select(window, file);
        ASSERT_TRUE(WaitUntil([&] { return dialog.PreviewGraphic() != nullptr; }));
        WaitUntil([] { return false; }, 300);  // any later delivery would land now
        EXPECT_EQ(ColorAt(*dialog.PreviewGraphic(), 5, 5), TRGB(19 * 12 + 10));
    });
}

TEST_F(DialogTest, APipeInTheFolderBlocksNothing) {
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. Done on the interface thread that would freeze the dialog; done in a worker it
    // could hold up closing.
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    SavePicture(folder / "real.png", 30, 20, 0x123456);
    TPGOpenDialog dialog;
    dialog.InitialDir = Q(folder.Path());
    // Lives outside the callback because it is started by the last step and read after the dialog
    // has returned, so it measures the closing alone.
    QElapsedTimer closing;
    RunDialog(dialog, [&](QFileDialog& window) {
        QElapsedTimer timer;
        timer.start();
        Select(window, folder / "pipe.png");
        EXPECT_TRUE(dialog.InfoLines().empty());
        Select(window, folder / "real.png");
        ASSERT_TRUE(WaitUntil([&] { return dialog.PreviewGraphic() != nullptr; }));
        EXPECT_EQ(ColorAt(*dialog.PreviewGraphic(), 0, 0), TRGB{0x123456});
        // Going back to the pipe after a real picture checks that the picture's preview is cleared
        // although nothing will replace it. The pipe is also the selection with which the dialog
        // then closes.
        Select(window, folder / "pipe.png");
        EXPECT_EQ(dialog.PreviewGraphic(), nullptr);
        EXPECT_LT(timer.elapsed(), 2000);
        closing.start();
    });
    EXPECT_LT(closing.elapsed(), 1000);
}

// /proc holds files that say nothing by their names, the kernel's log among them: listing the
// folder must not read them.
TEST_F(DialogTest, AFolderOfEndlessFilesBlocksNothing) {
    // Reading the kernel's log can need rights the test run lacks, and without them the file would
    // not show the endless read the test is about.
    if (!KernelLogReadable()) GTEST_SKIP() << KernelLog << " can't be read here";
    const TWaitLimit limit(60);
    TPGOpenDialog dialog;
    dialog.InitialDir = "/proc";
    QElapsedTimer closing;
    RunDialog(dialog, [&](QFileDialog& window) {
        auto* model = qobject_cast<QFileSystemModel*>(window.findChild<QListView*>("listView")->model());
        ASSERT_TRUE(WaitUntil([&] { return model->index(KernelLog).isValid(); }));
        // Whatever the model learns about the files arrives in the next moments.
        int ticks = 0;
        // The timer ticks only while the interface thread returns to its event loop. In 1500 ms at
        // 10 ms each about 150 ticks are possible; more than 50 are asked for, which leaves room
        // for a slow machine but not for a thread stuck for most of that time.
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        WaitUntil([] { return false; }, 1500);
        EXPECT_GT(ticks, 50);
        // A type in the model shows that it has gathered its details about the log by now, so the
        // ticks were counted while that work went on.
        EXPECT_FALSE(model->type(model->index(KernelLog)).isEmpty());
        closing.start();
    });
    EXPECT_LT(closing.elapsed(), 1000);
}

// The question has to be about the file that would really be written: "result" is typed, but the
// chosen PNG type makes it result.png, which exists. Answering No must leave the dialog open for
// another try, and Yes must close it.
TEST_F(DialogTest, SaveAsksBeforeReplacingANameTypedWithoutExtension) {
    SavePicture(folder / "result.png", 4, 4, 0);
    TPGSaveDialog dialog;
    dialog.SetOptions(dialog.GetOptions() | TOpenOption::ofOverwritePrompt);
    dialog.InitialDir = Q(folder.Path());
    dialog.FileName = "old.png";  // preselects the PNG entry
    QString question;
    const bool saved = RunDialog(dialog, [&](QFileDialog& window) {
        NameEdit(window).setText("result");
        // The question opens inside Confirm and blocks it, so the answer has to be prepared first.
        // The same holds for the second round.
        AnswerNextBox(QMessageBox::No, &question);
        Confirm(window);
        EXPECT_TRUE(window.isVisible());
        AnswerNextBox(QMessageBox::Yes, nullptr);
        Confirm(window);
    });
    EXPECT_TRUE(question.contains("result.png")) << question.toStdString();
    EXPECT_TRUE(saved);
    EXPECT_EQ(dialog.FileName, Q(folder / "result.png"));
    EXPECT_EQ(dialog.FilterIndex, 5);
}

// The save dialog shows the caller's title, and asks before it replaces a file only with the
// option to ask.
TEST_F(DialogTest, SaveTakesItsTitleAndAsksBeforeReplacingOnlyWhenTold) {
    SavePicture(folder / "a.png", 4, 4, 0);
    for (const bool ask : {false, true}) {
        TPGSaveDialog dialog;
        if (ask) dialog.SetOptions(dialog.GetOptions() | TOpenOption::ofOverwritePrompt);
        dialog.InitialDir = Q(folder.Path());
        dialog.Title = "Save the result";
        bool asked = false;
        // Polling suits both rounds: without the option no box may appear, and asked then simply
        // stays false. The timer keeps firing inside the event loops of the dialog and of the
        // question.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&asked] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                // A box without a Yes button is rejected, so that an unexpected message cannot
                // block the test for ever.
                box->button(QMessageBox::Yes) != nullptr ? box->button(QMessageBox::Yes)->click() : box->reject();
            }
        });
        poll.start(5);
        QString title;
        const bool saved = RunDialog(dialog, [&](QFileDialog& window) {
            title = window.windowTitle();
            NameEdit(window).setText("a.png");
            Confirm(window);  // a question is answered Yes from within it
        });
        // Names the round in the failures of the checks below, which are the same for both values.
        SCOPED_TRACE(ask);
        EXPECT_EQ(title, "Save the result");
        EXPECT_EQ(asked, ask);
        EXPECT_TRUE(saved);
        EXPECT_EQ(dialog.FileName, Q(folder / "a.png"));
    }
}

TEST_F(DialogTest, ChosenTypeGivesTheTypedNameItsExtension) {
    std::filesystem::create_directory(folder / "sub");
    TPGSaveDialog dialog;
    dialog.InitialDir = Q(folder.Path());
    RunDialog(dialog, [&](QFileDialog& window) {
        NameEdit(window).setText("result");
        // The expected extensions show the numbering used here, which counts from 1: 2 is jpg, 3
        // pbm, 4 pgm, 5 png and 6 ppm. A bare name gains the extension, and a picture extension
        // already there is replaced, so result.jpg becomes result.pbm.
        ChooseType(window, 5);
        EXPECT_EQ(NameEdit(window).text(), "result.png");
        NameEdit(window).setText("result.jpg");
        ChooseType(window, 3);
        EXPECT_EQ(NameEdit(window).text(), "result.pbm");
        // "sub" is the folder made above. A name that leads to a folder is expected back as typed,
        // without an extension.
        NameEdit(window).setText("sub");
        ChooseType(window, 1);
        EXPECT_EQ(NameEdit(window).text(), "sub");
        NameEdit(window).setText("result");
        ChooseType(window, 4);
        Confirm(window);
    });
    EXPECT_EQ(dialog.FileName, Q(folder / "result.pgm"));
    EXPECT_EQ(dialog.FilterIndex, 4);

    // A typed name with another folder keeps that folder.
    RunDialog(dialog, [&](QFileDialog& window) {
        NameEdit(window).setText(Q(folder / "sub" / "result"));
        ChooseType(window, 2);
        Confirm(window);
    });
    EXPECT_EQ(dialog.FileName, Q(folder / "sub" / "result.jpg"));

    // Cancelled: the name still gets the chosen type's extension.
    dialog.FileName = "photo";
    // The dialog object is reused, so the index is set again for this run. Entry 6 turns "photo"
    // into "photo.ppm" although Execute returns false.
    dialog.FilterIndex = 6;
    EXPECT_FALSE(RunDialog(dialog, [](QFileDialog& window) { window.reject(); }));
    EXPECT_EQ(dialog.FileName, "photo.ppm");
    // dib is not listed: the index stays as it was.
    dialog.FileName = "photo.dib";
    RunDialog(dialog, [](QFileDialog& window) { window.reject(); });
    EXPECT_EQ(dialog.FilterIndex, 6);
}

// Lets the dialog take each progress report of its worker at once and then calls look, so
// that no report can pass unseen between two polls of a busy test.
struct TAfterEachReport : QObject {
    std::function<void()> look;
    bool eventFilter(QObject* target, QEvent* event) override {
        // Returning false passes every other event on to the dialog as usual.
        if (!WorkerEventOf<TPaintProgressEvent>(event)) return false;
        // Calling event() directly hands the report to the dialog without going through the event
        // filters again; sending it would lead back into this function. Returning true afterwards
        // keeps Qt from delivering it a second time.
        target->event(event);
        if (look) look();
        return true;
    }
};

// Tells two things apart: that a clock exists during the build, in both rounds, and that it is
// painted, only with ProgressClockVisible. The picture is large so that its build yields progress
// reports to look at.
TEST_F(DialogTest, ClockShowsWhileThePreviewIsBuilt) {
    SavePicture(folder / "big.png", 1500, 1500, 0x808080);
    for (const bool visible : {true, false}) {
        TPGOpenDialog dialog;
        dialog.InitialDir = Q(folder.Path());
        dialog.ProgressClockVisible = visible;
        dialog.ProgressClockLineColor = QColor(255, 0, 255);
        bool clockSeen = false, clockDrawn = false;
        TAfterEachReport reports;
        dialog.installEventFilter(&reports);
        RunDialog(dialog, [&](QFileDialog& window) {
            auto* box = window.findChild<QWidget*>("PreviewBox");
            // Set before the selection, so that the first report is not missed.
            reports.look = [&] {
                if (!dialog.ProgressClock()) return;
                clockSeen = true;
                const QImage shown = box->grab().toImage();
                const QPoint centre(box->width() / 2, box->height() / 2);
                // Searches the 16x16 pixels around the centre of the box, where the hands meet.
                // The magenta set above cannot come from the grey picture, so a single hit proves
                // the clock was drawn.
                for (int y = -8; y < 8; ++y)
                    for (int x = -8; x < 8; ++x) clockDrawn |= shown.pixelColor(centre + QPoint(x, y)) == QColor(255, 0, 255);
            };
            Select(window, folder / "big.png");
            ASSERT_TRUE(WaitUntil([&] { return dialog.PreviewGraphic() != nullptr; }));
            EXPECT_FALSE(dialog.ProgressClock());  // the preview replaces it
            // The filter outlives this callback, while look refers to box, a local of it; it is
            // emptied before that reference dangles.
            reports.look = {};
        });
        EXPECT_TRUE(clockSeen);
        EXPECT_EQ(clockDrawn, visible);
    }
}

TEST_F(DialogTest, ListsPicturesWhateverTheCaseOfTheirExtension) {
    // The contents are no pictures at all, so the list can go only by the names. Three of the four
    // should stay, with notes.txt left out.
    for (const char* name : {"a.png", "B.PNG", "c.Jpg", "notes.txt"}) std::ofstream(folder / name) << "x";
    TPGOpenDialog dialog;
    dialog.InitialDir = Q(folder.Path());
    RunDialog(dialog, [&](QFileDialog& window) {
        auto* list = window.findChild<QListView*>("listView");
        auto* model = qobject_cast<QFileSystemModel*>(list->model());
        const QModelIndex root = model->index(Q(folder.Path()));
        EXPECT_TRUE(WaitUntil([&] { return model->rowCount(root) == 3; })) << model->rowCount(root);
    });
}

TEST_F(DialogTest, OptionsDecideWhatMayBeConfirmed) {
    SavePicture(folder / "a.png", 4, 4, 0);
    SavePicture(folder / "b.png", 4, 4, 0);
    // One case: the dialog's kind and options, the text typed, and what confirming it must lead
    // to.
    struct Row {
        bool save;
        TOpenOptions options;
        const char* typed;
        bool refused;     // the dialog stays
        const char* told;  // in a box, when refused
        // In the order typed, not sorted: "b.png" "a.png" gives b.png first, and FileName has to
        // equal that first entry.
        std::vector<std::string> files;
    };
    // Part of every row because SetOptions raises a modal box when this option is missing, as
    // OptionsAlwaysKeepShareAware shows, and nothing here would answer it.
    const TOpenOptions shareAware = TOpenOption::ofShareAware;
    const Row rows[] = {
        {false, shareAware | TOpenOption::ofAllowMultiSelect, "\"b.png\" \"a.png\"", false, "", {"b.png", "a.png"}},
        {false, shareAware | TOpenOption::ofFileMustExist, "missing.png", true, "", {}},  // the Open button is off
        {false, shareAware, "missing.png", false, "", {"missing.png"}},
        {true, shareAware | TOpenOption::ofPathMustExist, "nowhere/x.png", true, "nowhere", {}},
        {true, shareAware, "x.png", false, "", {"x.png"}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<TPGOpenDialog> dialog(row.save ? new TPGSaveDialog : new TPGOpenDialog);
        dialog->SetOptions(row.options);
        dialog->InitialDir = Q(folder.Path());
        QString told;
        const bool confirmed = RunDialog(*dialog, [&](QFileDialog& window) {
            NameEdit(window).setText(row.typed);
            // An answer is prepared only where a box is expected. The refused missing.png raises
            // none, since its button is disabled.
            if (*row.told != 0) AnswerNextBox(QMessageBox::Ok, &told);
            Confirm(window);
            EXPECT_EQ(window.isVisible(), row.refused) << row.typed;
        });
        EXPECT_TRUE(told.contains(row.told)) << row.typed;
        EXPECT_EQ(confirmed, !row.refused) << row.typed;
        // After a refusal there is no result to compare.
        if (!confirmed) continue;
        QStringList expected;
        for (const std::string& file : row.files) expected << Q(folder / file);
        EXPECT_EQ(dialog->Files, expected) << row.typed;
        EXPECT_EQ(dialog->FileName, expected.first()) << row.typed;
    }
}

TEST_F(DialogTest, SpeaksGermanWhileTheLanguageIsGerman) {
    SavePicture(folder / "result.png", 4, 4, 0);
    Language = LangGerman;
    PGGermanMessages = true;
    // Called after each change of Language, here and at the end, so that Qt's own texts follow it.
    ApplyQtTranslations();
    TPGSaveDialog dialog;
    dialog.InitialDir = Q(folder.Path());
    dialog.SetOptions(dialog.GetOptions() | TOpenOption::ofOverwritePrompt | TOpenOption::ofPathMustExist);
    dialog.FileName = "x.png";
    QString question, missing, title, button, types;
    RunDialog(dialog, [&](QFileDialog& window) {
        // The texts are copied while the window is running and compared after the language has
        // been put back.
        title = window.windowTitle();
        types = window.findChild<QComboBox*>("fileTypeCombo")->currentText();
        auto* buttons = window.findChild<QDialogButtonBox*>("buttonBox");
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) button = b->text();
        // Two boxes are collected in one run: the missing folder keeps the dialog open, so a
        // second name can be tried, and answering No to its question leaves the dialog
        // unconfirmed.
        NameEdit(window).setText("nowhere/x");
        AnswerNextBox(QMessageBox::Ok, &missing);
        Confirm(window);
        NameEdit(window).setText("result");
        AnswerNextBox(QMessageBox::No, &question);
        Confirm(window);
    });
    // TearDown resets PGGermanMessages but not Language, so English is restored here, ahead of the
    // checks.
    Language = LangEnglish;
    ApplyQtTranslations();
    EXPECT_EQ(title, "Speichern unter");
    // The button's text may hold an ampersand that marks its shortcut key; it is no part of the
    // word.
    EXPECT_EQ(button.remove('&'), "Speichern");
    EXPECT_EQ(types, "PNG - Portable Network Graphics (*.png)");
    EXPECT_TRUE(question.contains("result.png")) << question.toStdString();
    EXPECT_FALSE(question.contains("exists")) << question.toStdString();
    EXPECT_TRUE(missing.contains("nowhere") && !missing.contains("not found")) << missing.toStdString();
}

TEST_F(DialogTest, OptionsAlwaysKeepShareAware) {
    TPGOpenDialog dialog;
    int boxes = 0;
    // SetOptions blocks in the box it raises, so the timer has to run beforehand to count and
    // accept it from within. Deleting it straight after the call keeps it from accepting any later
    // dialog.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++boxes;
            form->accept();
        }
    });
    poll->start(5);
    dialog.SetOptions(TOpenOption::ofHideReadOnly);
    delete poll;
    EXPECT_EQ(boxes, 1);
    // Share-aware is added to what was asked for, and the requested option is kept.
    EXPECT_EQ(dialog.GetOptions(), TOpenOption::ofHideReadOnly | TOpenOption::ofShareAware);
}

TEST_F(DialogTest, OpensCentredAtAThirdOfTheScreensHeight) {
    TPGOpenDialog dialog;
    RunDialog(dialog, [](QFileDialog& window) {
        ASSERT_TRUE(WaitUntil([&] { return window.isVisible(); }));
        const QRect screen = window.screen()->geometry();
        EXPECT_EQ(window.x(), (screen.width() - window.width()) / 2);
        // A third of the free height lies above the window and two thirds below: on a screen 1080
        // high, a window of 480 stands at (1080 - 480) / 3 = 200.
        EXPECT_EQ(window.y(), (screen.height() - window.height()) / 3);
    });
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

// Repeats the change of type with the keyboard focus in the name field, as it is for a user who
// has just typed, and with names that lead into another folder.
TEST_F(DialogTest, ChosenTypeRewritesTheNameBeingTypedWhereverItStands) {
    std::filesystem::create_directory(folder / "sub");
    TPGSaveDialog dialog;
    dialog.InitialDir = Q(folder.Path());
    RunDialog(dialog, [&](QFileDialog& window) {
        ASSERT_TRUE(WaitUntil([&] { return window.isVisible(); }));
        QLineEdit& edit = NameEdit(window);
        edit.setFocus();
        ASSERT_TRUE(WaitUntil([&] { return edit.hasFocus(); }));
        edit.setText("focused");
        ChooseType(window, 5);
        EXPECT_EQ(edit.text().toStdString(), "focused.png");
        // A folder of its own stays in the text, in full, and the dialog stays where it is.
        for (const QString& typed : {QString("sub/result"), Q(folder / "sub" / "result")}) {
            edit.setText(typed);
            ChooseType(window, 2);
            // The relative and the absolute spelling must both end as the same full path, while
            // the next check makes sure that the dialog has not moved into that folder.
            EXPECT_EQ(edit.text().toStdString(), (folder / "sub" / "result.jpg").string());
            EXPECT_EQ(window.directory().absolutePath().toStdString(), folder.Path().string());
        }
        Confirm(window);
    });
    EXPECT_EQ(dialog.FileName, Q(folder / "sub" / "result.jpg"));
}

}  // namespace
}  // namespace varnelo

namespace varnelo {
namespace {

// Keeps the number of the build whose preview the dialog received.
struct TNoteDelivery : QObject {
    std::uint64_t build = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // The event is only read: returning false lets the dialog still receive it and take its
        // picture.
        if (const auto* ready = WorkerEventOf<TPaintReadyEvent>(event)) build = ready->Build;
        return false;
    }
};

// The clock shows the phase and percent of the report, as the worker posts it, over the
// preview, in the dialog's own colours.
TEST_F(DialogTest, ClockHandsShowThePhaseAndPercentOfTheReport) {
    SavePicture(folder / "small.png", 30, 20, 0x808080);
    TPGOpenDialog dialog;
    dialog.InitialDir = Q(folder.Path());
    // With equal colours the hands could not be told from the clock's face, and the pixel check
    // below would mean nothing.
    ASSERT_NE(dialog.ProgressClockLineColor, dialog.ProgressClockBkColor);
    TNoteDelivery delivery;
    dialog.installEventFilter(&delivery);
    RunDialog(dialog, [&](QFileDialog& window) {
        auto* box = window.findChild<QWidget*>("PreviewBox");
        Select(window, folder / "small.png");
        ASSERT_TRUE(WaitUntil([&] { return dialog.PreviewGraphic() != nullptr; }));
        // Carries the number noted from the delivery, so that the report belongs to the build on
        // show. Qt takes ownership of a posted event, which is why it is created with new and not
        // deleted here.
        QCoreApplication::postEvent(&dialog, new TPaintProgressEvent(delivery.build, 2, 50));
        // Delivers the report at once and only this type of event, so the clock can be checked on
        // the next line without waiting.
        QCoreApplication::sendPostedEvents(&dialog, TPaintProgressEvent::EventType());
        ASSERT_TRUE(dialog.ProgressClock());
        const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        testing_clock::ExpectClockAtHalfOfPhase2(shown, QPoint(box->width() / 2 - 1, box->height() / 2 - 1), dialog.ProgressClockLineColor,
                                                 dialog.ProgressClockBkColor);
    });
}

}  // namespace
}  // namespace varnelo

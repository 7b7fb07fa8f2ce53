#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <sys/stat.h>
#include <functional>
#include <tuple>

#include "app/Help.h"
#include "app/Pipeline.h"
#include "app/Settings.h"
#include "app/SizeEdit.h"
#include "app/StatusBar.h"
#include "app/VNAboutForm.h"
#include "app/VNMainForm.h"
#include "components/dialogs/PreviewFileDialog.h"
#include "components/viewer/PGImage.h"
#include "engine/core/ScopeExit.h"
#include "engine/core/Settings.h"
#include "engine/core/WarningBox.h"
#include "engine/formats/LoadSave.h"
#include "engine/image/PixelGraphic.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/FilePath.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"
#include "tests/ErrorBoxCloser.h"
#include "tests/TempFolder.h"

using namespace varnelo;

namespace {

// A picture of width × height whose colours differ from pixel to pixel; with a depth of a
// palette, colors grey entries used in turn.
std::unique_ptr<TPixelGraphic> Picture(int width, int height, DepthClass depth = DepthClass::Bits24, int colors = 0) {
    auto picture = std::make_unique<TPixelGraphic>();
    picture->SetSize(width, height, depth);
    if (depth == DepthClass::Bits24) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture->SetPixelColor(x, y, static_cast<TRGB>((x * 37 + y * 11) * 0x010305 & 0xFFFFFF));
        return picture;
    }
    picture->SetPaletteCount(colors);
    for (int i = 0; i < colors; ++i) picture->SetPaletteEntry(i, static_cast<TRGB>(i * (255 / (colors - 1)) * 0x010101));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture->SetRawPixel(x, y, static_cast<std::uint32_t>((x + y) % colors));
    return picture;
}

std::string Saved(const TTempFolder& folder, const char* name, std::unique_ptr<TPixelGraphic> picture) {
    const std::string path = (folder.Path() / name).string();
    SaveToFile(*picture, path);
    return path;
}

// An open dialog that "chooses" a file without showing itself, and remembers its title.
class TChoosingDialog : public TPGOpenDialog {
public:
    explicit TChoosingDialog(QObject* owner) : TPGOpenDialog(owner) {}
    QString Choice;
    QString TitleShown;
    QString FolderShown;
    QString NameShown;
    bool Execute(QWidget*) override {
        TitleShown = Title;
        FolderShown = InitialDir;
        NameShown = FileName;
        FileName = Choice;
        return !Choice.isEmpty();
    }
};

// A save dialog that "chooses" a name without showing itself.
class TNamingSaveDialog : public TPGSaveDialog {
public:
    explicit TNamingSaveDialog(QObject* owner) : TPGSaveDialog(owner) {}
    QString Choice;
    QString FolderShown;
    QString NameShown;
    bool Execute(QWidget*) override {
        FolderShown = InitialDir;
        NameShown = FileName;
        FileName = Choice;
        return !Choice.isEmpty();
    }
};

// Counts the engine's warnings, each answered with OK, while it is installed.
class TCountingWarnings : public TWarningBox {
public:
    TCountingWarnings() : previous_(GetWarningBox()) { SetWarningBox(this); }
    ~TCountingWarnings() override { SetWarningBox(previous_); }
    bool MessageDlg(const std::string&, TWarningButtons) override { return ++Count, true; }
    bool MessageBox(const std::string&, const std::string&, TWarningButtons) override { return ++Count, true; }
    int Count = 0;

private:
    TWarningBox* previous_;
};

// The value of a PNG file's gAMA chunk, read from its bytes (the file gamma × 100 000); 0 without one.
std::uint32_t GamaOf(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray bytes = file.readAll();
    const auto word = [&](qsizetype at) {
        std::uint32_t value = 0;
        for (qsizetype i = at; i < at + 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
        return value;
    };
    for (qsizetype at = 8; at + 12 <= bytes.size(); at += 12 + word(at))
        if (bytes.mid(at + 4, 4) == "gAMA") return word(at + 8);
    return 0;
}

// The same size and the same colour at every pixel, whatever the depths.
testing::AssertionResult SameColors(TPixelGraphic& a, TPixelGraphic& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return testing::AssertionFailure() << a.GetWidth() << " x " << a.GetHeight() << " against " << b.GetWidth()
                                           << " x " << b.GetHeight();
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixelColor(x, y) != b.GetPixelColor(x, y)) return testing::AssertionFailure() << "differs at " << x << ", " << y;
    return testing::AssertionSuccess();
}

// The colour in the middle of the first page of a PDF, as pdftoppm renders it.
QColor MiddleOfPage(const QString& pdf) {
    const QString png = pdf + ".png";
    QProcess render;
    render.start("pdftoppm", {"-r", "20", "-png", "-singlefile", pdf, pdf});
    if (!render.waitForFinished(30000) || render.exitCode() != 0) return {};
    const QImage page(png);
    return page.isNull() ? QColor() : page.pixelColor(page.width() / 2, page.height() / 2);
}

class Commands : public testing::Test {
protected:
    void SetUp() override {
        SetDefaultSettings();
        Language = LangEnglish;
        QGuiApplication::clipboard()->clear();
        form.FormCreate({});
        form.ApplyLanguage();
        form.show();  // a drop target from here on
    }
    void TearDown() override { Language = LangEnglish; }

    // Answers the next modal box with OK, or with the named button ("Yes", "No"), and gives its text.
    static void AnswerNextMessage(QString& text, const char* button = nullptr) {
        QTimer::singleShot(0, [&text, button] {
            if (auto* box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget())) {
                if (auto* label = box->findChild<QLabel*>("Message")) text = label->text();
                if (button != nullptr)
                    box->findChild<QPushButton*>(button)->click();
                else
                    box->accept();
            }
        });
    }

    TTempFolder folder;
    TVNMainForm form;
};

TEST_F(Commands, ADropLoadsTheFirstLocalFileAndIgnoresTheOthers) {
    const std::string first = Saved(folder, "first.bmp", Picture(5, 3));
    const std::string second = Saved(folder, "second.bmp", Picture(7, 2));
    const std::string third = Saved(folder, "third.bmp", Picture(2, 9));
    QMimeData data;
    data.setUrls({QUrl("https://example.org/remote.bmp"), QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl::fromLocalFile(QString::fromStdString(second)), QUrl::fromLocalFile(QString::fromStdString(third))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    EXPECT_TRUE(drop.isAccepted());
    const TPixelGraphic* source = form.SourcePGImage->GetPixelGraphic();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetWidth(), 5);
    EXPECT_EQ(source->GetHeight(), 3);
    EXPECT_EQ(std::filesystem::path(AppSettings.OpenDir.toStdString()), folder.Path());
    EXPECT_TRUE(form.ThreadStartTimer->isActive());

    // Nothing local in the drop: it is not taken.
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/other.bmp")});
    QDragEnterEvent none(QPoint(10, 10), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &none);
    EXPECT_FALSE(none.isAccepted());
}

// Every drop of files that the window takes is a copy, also where the source proposes a move
// (a file manager with Shift held): taken as a move, the source would delete the original.
// A source that allows no copy is refused, and the source picture stays as it was.
TEST_F(Commands, ADropIsTakenAsACopyOrNotAtAll) {
    const std::string before = Saved(folder, "before.bmp", Picture(7, 2));
    const std::string picture = Saved(folder, "picture.bmp", Picture(5, 3));
    const std::string text = (folder.Path() / "notes.txt").string();
    QFile(QString::fromStdString(text)).open(QIODevice::WriteOnly);
    const std::string subfolder = (folder.Path() / "folder").string();
    std::filesystem::create_directory(subfolder);
    const std::string pipe = (folder.Path() / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct TCase {
        const std::string& file;
        Qt::DropActions allowed;
        Qt::KeyboardModifiers keys;
        bool taken;
        int width;  // of the source afterwards: 7 is the one before
        std::size_t errors;
    };
    const TCase cases[] = {
        {picture, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true, 5, 0},
        {text, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true, 7, 1},
        {subfolder, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true, 7, 1},
        {pipe, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true, 7, 1},
        {picture, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::ShiftModifier, true, 5, 0},
        {picture, Qt::MoveAction, Qt::NoModifier, false, 7, 0},
        {picture, Qt::MoveAction | Qt::LinkAction, Qt::NoModifier, false, 7, 0},
    };
    for (const TCase& c : cases) {
        const std::string name = std::filesystem::path(c.file).filename().string() + " allowing " +
                                 std::to_string(static_cast<int>(c.allowed));
        form.LoadSource(QString::fromStdString(before));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(c.file))});
        const TErrorBoxCloser boxes;
        QDragEnterEvent enter(QPoint(10, 10), c.allowed, &data, Qt::LeftButton, c.keys);
        QDragMoveEvent move(QPoint(12, 12), c.allowed, &data, Qt::LeftButton, c.keys);
        QDropEvent drop(QPointF(12, 12), c.allowed, &data, Qt::LeftButton, c.keys);
        for (QDropEvent* event : std::initializer_list<QDropEvent*>{&enter, &move, &drop}) {
            ASSERT_EQ(event->proposedAction(), Qt::MoveAction) << name;
            QApplication::sendEvent(&form, event);
            EXPECT_EQ(event->isAccepted(), c.taken) << name << ", event " << event->type();
            if (c.taken) {
                EXPECT_EQ(event->dropAction(), Qt::CopyAction) << name << ", event " << event->type();
            }
        }
        EXPECT_EQ(boxes.Shown.size(), c.errors) << name;
        EXPECT_EQ(form.SourcePGImage->GetPixelGraphic()->GetWidth(), c.width) << name;
        EXPECT_TRUE(std::filesystem::exists(c.file)) << name;
    }
}

// A file that can't be read keeps what the user has: the source, the result and the
// controls stay, and only the folder of the next open dialog follows the file. The error
// stops at the command's edge, in the box titled with the program's name; a run that was due
// is due again.
TEST_F(Commands, AFailedOpenKeepsTheSourceTheResultAndTheControls) {
    form.LoadSource(QString::fromStdString(Saved(folder, "photo.bmp", Picture(40, 30))));
    form.ThreadStartTimerTimer();
    const TPixelGraphic* source = form.SourcePGImage->GetPixelGraphic();
    const TPixelGraphic* result = form.ResultPGImage->GetPixelGraphic();
    ASSERT_EQ(result->GetWidth(), 20);
    const QString sizeText = form.SourceSizeLabel->text();
    const TTempFolder elsewhere;
    const std::string damaged = (elsewhere.Path() / "damaged.png").string();
    {
        QFile file(QString::fromStdString(damaged));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n and then nothing of a picture");
    }
    auto* dialog = new TChoosingDialog(&form);
    form.PGOpenDialog = dialog;
    dialog->Choice = QString::fromStdString(damaged);
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString(damaged))});
    struct Way {
        const char* name;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"button", [&] { form.SourceOpenBitBtn->click(); }},
        {"menu", [&] { form.FileOpenMainMenuItem->trigger(); }},
        {"drop", [&] {
             QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&form, &enter);
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&form, &drop);
         }},
    };
    for (const Way& way : ways) {
        AppSettings.OpenDir = QString::fromStdString(folder.Path().string());
        const TErrorBoxCloser boxes;
        EXPECT_NO_THROW(way.open()) << way.name;
        ASSERT_EQ(boxes.Shown.size(), 1u) << way.name;
        EXPECT_EQ(boxes.Shown[0].title, "Varnelo") << way.name;
        EXPECT_EQ(form.SourcePGImage->GetPixelGraphic(), source) << way.name;
        EXPECT_EQ(form.ResultPGImage->GetPixelGraphic(), result) << way.name;
        EXPECT_EQ(result->GetWidth(), 20) << way.name;
        EXPECT_EQ(form.SourceSizeLabel->text(), sizeText) << way.name;
        for (QAction* item : {form.FileSaveAsMainMenuItem, form.CopyMenuItem, form.FilePrintResultMainMenuItem,
                              form.FilePrintSourceMainMenuItem})
            EXPECT_TRUE(item->isEnabled()) << way.name << " " << item->objectName().toStdString();
        EXPECT_TRUE(form.ResultSaveToFileAsBitBtn->isEnabled()) << way.name;
        EXPECT_TRUE(form.ResultWidthPercentEdit->isEnabled()) << way.name;
        EXPECT_EQ(form.StatusBar->PanelText(0), "READY") << way.name;
        EXPECT_FALSE(form.ThreadStartTimer->isActive()) << way.name;
        EXPECT_EQ(std::filesystem::path(AppSettings.OpenDir.toStdString()), elsewhere.Path()) << way.name;
    }
    // A change had armed the start: it is armed again after the failed open.
    form.ResultWidthPercentEdit->setFocus();
    form.ResultWidthPercentEdit->setText("25");
    ASSERT_TRUE(form.ThreadStartTimer->isActive());
    const TErrorBoxCloser boxes;
    form.SourceOpenBitBtn->click();
    EXPECT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(form.ThreadStartTimer->isActive());
    EXPECT_EQ(form.StatusBar->PanelText(0), "WAITING");
}

// A name the system spells in bytes that are no UTF-8 opens all the same.
TEST_F(Commands, AFileWhoseNameIsNoUTF8Opens) {
    const std::filesystem::path name = folder.Path() / std::string("Bild-\xE4\xFF.bmp");
    SaveToFile(*Picture(7, 5), name);
    const QString text = FileNameFromBytes(QByteArray::fromStdString(name.string()));
    form.LoadSource(text);
    EXPECT_EQ(form.SourcePGImage->GetPixelGraphic()->GetWidth(), 7);
    EXPECT_EQ(std::filesystem::path(AppSettings.OpenDir.toStdString()), folder.Path());
}

// Save as: No to the format's hint writes nothing; Yes writes the result converted to what the
// format stores, without a question of the engine's; and the file states the source's gamma.
TEST_F(Commands, SaveAsHeedsTheHintConvertsSilentlyAndKeepsTheSourcesGamma) {
    GammaCorrectionOnRead = false;  // the source keeps the gamma its file states
    const TScopeExit engineDefaults([] { RestoreEngineDefaults(); });
    auto source = std::make_unique<TPixelGraphic>();
    source->SetSize(6, 4, DepthClass::Bits24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) source->SetPixelColor(x, y, Gray(x * 40 + y * 10));
    source->SetGamma(2.5L);
    const std::string sourceFile = Saved(folder, "source.png", std::move(source));
    ASSERT_EQ(GamaOf(sourceFile), 40000u);
    form.LoadSource(QString::fromStdString(sourceFile));
    form.SharpenTrackBar->setValue(0);
    form.ResultWidthPercentEdit->setFocus();
    form.ResultWidthPercentEdit->setText("100");  // the result is the source, in 24 bits
    form.ThreadStartTimerTimer();
    auto* dialog = new TNamingSaveDialog(&form);
    form.PGSaveDialog = dialog;
    const TCountingWarnings warnings;

    const std::string pgm = (folder.Path() / "result.pgm").string();
    dialog->Choice = QString::fromStdString(pgm);
    QString hint;
    AnswerNextMessage(hint, "No");
    form.ResultSaveToFileAsBitBtn->click();
    EXPECT_TRUE(hint.startsWith("The PGM-format")) << hint.toStdString();
    EXPECT_FALSE(std::filesystem::exists(pgm));

    hint.clear();
    AnswerNextMessage(hint, "Yes");
    form.ResultSaveToFileAsBitBtn->click();
    EXPECT_TRUE(hint.startsWith("The PGM-format")) << hint.toStdString();
    EXPECT_EQ(warnings.Count, 0);
    TPixelGraphic saved;
    LoadFromFile(saved, pgm);
    ASSERT_EQ(saved.GetDepthClass(), DepthClass::Bits8);
    EXPECT_EQ(saved.GetPaletteIdent(), TPaletteIdent::pGray256);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(saved.GetRawPixel(x, y), static_cast<std::uint32_t>(x * 40 + y * 10)) << x << ", " << y;

    const std::string png = (folder.Path() / "result.png").string();
    dialog->Choice = QString::fromStdString(png);
    form.ResultSaveToFileAsBitBtn->click();
    EXPECT_EQ(GamaOf(png), 40000u);
}

// The save dialog's folder follows the chosen file also when the hint then cancels, and the
// extension counts in any case.
TEST_F(Commands, SaveAsFollowsTheFolderAndReadsTheExtensionInAnyCase) {
    AppSettings.PaletteSelection = 7;  // 4 bits, System 16: every format below has a hint for it
    form.SourcePGImage->AssignPixelGraphic(Picture(6, 4).get());
    form.UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
    form.ThreadStartTimerTimer();
    ASSERT_EQ(form.ResultPGImage->GetPixelGraphic()->GetDepthClass(), DepthClass::Bits4);
    auto* dialog = new TNamingSaveDialog(&form);
    form.PGSaveDialog = dialog;
    struct TCase {
        const char* folder;
        const char* name;
        const char* hint;
    };
    for (const TCase& c : {TCase{"a", "result.PPM", "The PPM-format"}, TCase{"b", "result.Pbm", "The PBM-format"},
                           TCase{"c", "result.JIF", "The JPG-format"}, TCase{"d", "result.jpeg", "The JPG-format"}}) {
        const std::filesystem::path where = folder.Path() / c.folder;
        std::filesystem::create_directory(where);
        dialog->Choice = QString::fromStdString((where / c.name).string());
        QString hint;
        AnswerNextMessage(hint, "No");
        form.ResultSaveToFileAsBitBtn->click();
        EXPECT_TRUE(hint.startsWith(c.hint)) << c.name << ": " << hint.toStdString();
        EXPECT_FALSE(std::filesystem::exists(where / c.name)) << c.name;
        EXPECT_EQ(std::filesystem::path(AppSettings.SaveDir.toStdString()), where) << c.name;
    }
}

// Open, from the menu and from the button: the dialog starts in the folder of the last open
// with no name, and the chosen picture becomes the source, pixel for pixel.
TEST_F(Commands, OpenTakesTheChosenPictureAsTheSource) {
    auto* dialog = new TChoosingDialog(&form);
    form.PGOpenDialog = dialog;
    const std::string first = Saved(folder, "first.bmp", Picture(5, 3));
    const TTempFolder elsewhere;
    const std::string second = Saved(elsewhere, "second.png", Picture(7, 4));
    struct TCase {
        const char* way;
        const std::string& file;
        QString startedIn;
    };
    const TCase cases[] = {{"menu", first, "/"}, {"button", second, QString::fromStdString(folder.Path().string())}};
    AppSettings.OpenDir = "/";
    for (const TCase& c : cases) {
        dialog->FileName = "left from before.bmp";
        dialog->Choice = QString::fromStdString(c.file);
        if (std::string(c.way) == "menu")
            form.FileOpenMainMenuItem->trigger();
        else
            form.SourceOpenBitBtn->click();
        EXPECT_EQ(dialog->FolderShown, c.startedIn) << c.way;
        EXPECT_EQ(dialog->NameShown, "") << c.way;
        TPixelGraphic file;
        LoadFromFile(file, c.file);
        EXPECT_TRUE(SameColors(*form.SourcePGImage->WaitForPixelGraphic(), file)) << c.way;
        EXPECT_EQ(std::filesystem::path(AppSettings.OpenDir.toStdString()), std::filesystem::path(c.file).parent_path()) << c.way;
        EXPECT_TRUE(form.ThreadStartTimer->isActive()) << c.way;
    }
}

// Save as, from the menu and from the button, writes the result's pixels, not the source's,
// under the chosen name; the dialog starts in the folder of the last save with no name.
TEST_F(Commands, SaveAsWritesTheResult) {
    form.LoadSource(QString::fromStdString(Saved(folder, "photo.bmp", Picture(40, 30))));
    form.ThreadStartTimerTimer();
    TPixelGraphic& result = *form.ResultPGImage->WaitForPixelGraphic();
    ASSERT_EQ(result.GetWidth(), 20);
    auto* dialog = new TNamingSaveDialog(&form);
    form.PGSaveDialog = dialog;
    AppSettings.SaveDir = "/";
    const TTempFolder elsewhere;
    struct TCase {
        const char* way;
        std::string file;
        QString startedIn;
    };
    const TCase cases[] = {{"menu", (folder.Path() / "by menu.png").string(), "/"},
                           {"button", (elsewhere.Path() / "by button.bmp").string(), QString::fromStdString(folder.Path().string())}};
    for (const TCase& c : cases) {
        dialog->FileName = "left from before.png";
        dialog->Choice = QString::fromStdString(c.file);
        if (std::string(c.way) == "menu")
            form.FileSaveAsMainMenuItem->trigger();
        else
            form.ResultSaveToFileAsBitBtn->click();
        EXPECT_EQ(dialog->FolderShown, c.startedIn) << c.way;
        EXPECT_EQ(dialog->NameShown, "") << c.way;
        TPixelGraphic saved;
        ASSERT_NO_THROW(LoadFromFile(saved, c.file)) << c.way;
        EXPECT_TRUE(SameColors(saved, result)) << c.way;
    }
}

// Print source prints the source and print result the result: the middle of each printed page
// shows its picture's colour, a red source and its grey result.
TEST_F(Commands, EachPrintCommandPrintsItsOwnPicture) {
    auto red = std::make_unique<TPixelGraphic>();
    red->SetSize(60, 20, DepthClass::Bits24);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) red->SetPixelColor(x, y, MakeRGB(255, 0, 0));
    form.LoadSource(QString::fromStdString(Saved(folder, "red.bmp", std::move(red))));
    form.ResultPalette8BitComboBox->setFocus();
    form.ResultPalette8BitComboBox->setCurrentText("Gray 256");
    ASSERT_TRUE(form.Result8BitRB->isChecked());
    form.ThreadStartTimerTimer();
    TPixelGraphic& result = *form.ResultPGImage->WaitForPixelGraphic();
    ASSERT_EQ(result.GetPaletteIdent(), TPaletteIdent::pGray256);
    const TRGB grey = result.GetPixelColor(15, 5);
    ASSERT_EQ(RedOf(grey), GreenOf(grey));
    struct TCase {
        QAction* item;
        TRGB shown;
    };
    for (const TCase& c : {TCase{form.FilePrintSourceMainMenuItem, MakeRGB(255, 0, 0)}, TCase{form.FilePrintResultMainMenuItem, grey}}) {
        const QString pdf = QString::fromStdString((folder.Path() / (c.item->objectName().toStdString() + ".pdf")).string());
        form.Printer().setOutputFormat(QPrinter::PdfFormat);
        form.Printer().setOutputFileName(pdf);
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) dialog->accept();
        });
        c.item->trigger();
        const QColor middle = MiddleOfPage(pdf);
        ASSERT_TRUE(middle.isValid()) << c.item->objectName().toStdString();
        for (const auto& [printed, expected] : {std::pair{middle.red(), RedOf(c.shown)}, std::pair{middle.green(), GreenOf(c.shown)},
                                                std::pair{middle.blue(), BlueOf(c.shown)}})
            EXPECT_NEAR(printed, expected, 4) << c.item->objectName().toStdString();
    }
}

// Help ▸ Contents opens the help file of the language the window speaks.
TEST_F(Commands, HelpContentsOpensTheHelpFileOfTheLanguage) {
    for (const char* name : {HelpFileNameEnglish, HelpFileNameGerman})
        ASSERT_TRUE(FindHelpFile(name, HelpFolders())) << name << " is built beside the program";
    // The desktop hands the file to the browser's setSource, as it would to a browser.
    QTextBrowser opened;
    QDesktopServices::setUrlHandler("file", &opened, "setSource");
    const TScopeExit unset([] { QDesktopServices::unsetUrlHandler("file"); });
    for (const auto& [language, lang] : {std::pair{LangGerman, "<html lang=\"de\">"}, std::pair{LangEnglish, "<html lang=\"en\">"}}) {
        Language = language;
        form.ApplyLanguage();
        opened.setSource(QUrl());
        form.HilfeInhaltMenuItem->trigger();
        ASSERT_TRUE(opened.source().isLocalFile()) << lang;
        QFile file(opened.source().toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << lang;
        EXPECT_TRUE(file.readAll().contains(lang)) << opened.source().toString().toStdString();
    }
}

// Info shows the about box the start made, and leaves the pictures as they are.
TEST_F(Commands, InfoShowsTheAboutBox) {
    form.LoadSource(QString::fromStdString(Saved(folder, "photo.bmp", Picture(4, 4))));
    TVNAboutForm about;
    form.SetAboutForm(&about);
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget();
        if (shown != nullptr) static_cast<QDialog*>(shown)->accept();
    });
    form.Info2->trigger();
    EXPECT_EQ(shown, &about);
    EXPECT_EQ(form.SourcePGImage->GetPixelGraphic()->GetWidth(), 4);
    EXPECT_TRUE(form.ThreadStartTimer->isActive());
}

// Copy, from the menu and from the button, puts the result on the clipboard, not the source:
// as the engine's BMP and as the image other programs paste. Paste, from either, takes the
// clipboard's picture as the source, pixel for pixel; with no picture there the source stays.
TEST_F(Commands, CopyOffersTheResultAndPasteTakesTheClipboardsPicture) {
    form.LoadSource(QString::fromStdString(Saved(folder, "photo.bmp", Picture(40, 30))));
    form.ThreadStartTimerTimer();
    TPixelGraphic& result = *form.ResultPGImage->WaitForPixelGraphic();
    ASSERT_EQ(result.GetWidth(), 20);
    ASSERT_TRUE(form.CopyMenuItem->isEnabled());
    for (const auto& [way, copy] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"menu", [&] { form.CopyMenuItem->trigger(); }}, {"button", [&] { form.ResultSaveToClipboardBitBtn->click(); }}}) {
        QGuiApplication::clipboard()->clear();
        copy();
        const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(offered, nullptr) << way;
        ASSERT_TRUE(offered->hasFormat(BmpMimeType)) << way;
        ASSERT_TRUE(offered->hasImage()) << way;
        TPixelGraphic bmp, image;
        LoadFromClipboardFormat(bmp, *offered);
        EXPECT_TRUE(SameColors(bmp, result)) << way;
        QMimeData imageAlone;
        imageAlone.setImageData(offered->imageData());
        LoadFromClipboardFormat(image, imageAlone);
        EXPECT_TRUE(SameColors(image, result)) << way;
        EXPECT_TRUE(form.PasteMenuItem->isEnabled()) << way;
    }

    // Something that is no picture: the source stays as it was, paste is not offered.
    QGuiApplication::clipboard()->setText("no picture");
    EXPECT_FALSE(form.PasteMenuItem->isEnabled());
    form.SourceLoadFromClipboardBitBtnClick();
    EXPECT_EQ(form.SourcePGImage->GetPixelGraphic()->GetWidth(), 40);

    const auto fromMenu = Picture(9, 5, DepthClass::Bits8, 256);
    const auto fromButton = Picture(6, 11);
    for (const auto& [way, picture, paste] : std::initializer_list<std::tuple<const char*, TPixelGraphic*, std::function<void()>>>{
             {"menu", fromMenu.get(), [&] { form.PasteMenuItem->trigger(); }},
             {"button", fromButton.get(), [&] { form.SourceLoadFromClipboardBitBtn->click(); }}}) {
        CopyToClipboard(*picture);
        ASSERT_TRUE(form.SourceLoadFromClipboardBitBtn->isEnabled()) << way;
        form.StopProcessing();
        paste();
        EXPECT_TRUE(SameColors(*form.SourcePGImage->WaitForPixelGraphic(), *picture)) << way;
        EXPECT_TRUE(form.ThreadStartTimer->isActive()) << way;
    }
}

// A window that starts with a picture already on the clipboard offers to paste it at once.
TEST_F(Commands, APictureOnTheClipboardAtTheStartCanBePastedAtOnce) {
    CopyToClipboard(*Picture(3, 2));
    TVNMainForm later;
    later.FormCreate({});
    QApplication::processEvents();
    EXPECT_TRUE(later.SourceLoadFromClipboardBitBtn->isEnabled());
    EXPECT_TRUE(later.PasteMenuItem->isEnabled());
}

TEST_F(Commands, APasteTheReaderRefusesKeepsTheSourceAndItsControls) {
    form.LoadSource(QString::fromStdString(Saved(folder, "photo.bmp", Picture(40, 30))));
    form.ThreadStartTimerTimer();
    ASSERT_FALSE(form.ThreadStartTimer->isActive());
    auto broken = std::make_unique<QMimeData>();
    // A BMP header with 7 bits per pixel and nothing beside it.
    const unsigned char header[] = {'B', 'M', 0x40, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0,
                                    16,  0,   0,    0, 16, 0, 0, 0, 1, 0, 7,    0};
    broken->setData(BmpMimeType, QByteArray(reinterpret_cast<const char*>(header), sizeof header));
    QGuiApplication::clipboard()->setMimeData(broken.release());
    ASSERT_TRUE(form.PasteMenuItem->isEnabled());
    EXPECT_THROW(form.SourceLoadFromClipboardBitBtnClick(), std::exception);
    EXPECT_EQ(form.SourcePGImage->GetPixelGraphic()->GetWidth(), 40);
    EXPECT_EQ(form.SourceSizeLabel->text(), "Width: 40; Height: 30");
    EXPECT_TRUE(form.Result24BitRB->isEnabled());
    // The source is what it was: no new computation, so no memory question before the error.
    EXPECT_FALSE(form.ThreadStartTimer->isActive());
    // From the menu and the button, the error stops in its box.
    for (const std::function<void()>& paste : std::initializer_list<std::function<void()>>{
             [&] { form.PasteMenuItem->trigger(); }, [&] { form.SourceLoadFromClipboardBitBtn->click(); }}) {
        const TErrorBoxCloser boxes;
        EXPECT_NO_THROW(paste());
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_EQ(boxes.Shown[0].title, "Varnelo");
    }
}

TEST_F(Commands, PrintingTheResultWritesAPdfAndACancelledDialogPrintsNothing) {
    form.LoadSource(QString::fromStdString(Saved(folder, "photo.bmp", Picture(60, 20))));
    form.ThreadStartTimerTimer();
    QPrinter& printer = form.Printer();
    EXPECT_EQ(&printer, &form.Printer());
    const QString pdf = QString::fromStdString((folder.Path() / "result.pdf").string());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);

    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    form.FilePrintResultMainMenuItem->trigger();
    EXPECT_FALSE(QFile::exists(pdf));

    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            dialog->printer()->setOutputFileName(dialog->printer()->outputFileName());
            dialog->accept();
        }
    });
    form.FilePrintResultMainMenuItem->trigger();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    // Landscape for a picture wider than tall, and back as it was afterwards.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(Commands, TheIndividualPaletteComesFromAnyPictureWithOneTo256Entries) {
    form.LoadSource(QString::fromStdString(Saved(folder, "photo.bmp", Picture(20, 20))));
    auto* dialog = new TChoosingDialog(&form);
    form.PalettePGOpenDialog = dialog;
    const std::size_t before = IndividualPalette->Palette().size();
    struct TCase {
        const char* file;
        int language;
        const char* title;
        const char* message;  // empty: taken over
    };
    const std::string sixteen = Saved(folder, "sixteen.bmp", Picture(8, 8, DepthClass::Bits4, 16));
    const std::string trueColor = Saved(folder, "true.bmp", Picture(8, 8));
    for (const TCase& c : {TCase{"true.bmp", LangEnglish, "Load individual palette", "No Palette!"},
                           TCase{"true.bmp", LangGerman, "Individuelle Palette laden", "Keine Palette!"}}) {
        Language = c.language;
        dialog->Choice = QString::fromStdString((folder.Path() / c.file).string());
        QString shown;
        AnswerNextMessage(shown);
        form.PaletteOpenMainMenuItem->trigger();
        EXPECT_EQ(dialog->TitleShown, c.title);
        EXPECT_EQ(shown, c.message);
        EXPECT_EQ(IndividualPalette->Palette().size(), before);
    }
    Language = LangEnglish;

    // An unreadable file passes the engine's error on and keeps the palette.
    const std::string junk = (folder.Path() / "junk.bmp").string();
    QFile(QString::fromStdString(junk)).open(QIODevice::WriteOnly);
    dialog->Choice = QString::fromStdString(junk);
    EXPECT_THROW(form.PaletteOpenMainMenuItemClick(), std::exception);
    EXPECT_EQ(IndividualPalette->Palette().size(), before);

    // Sixteen colours: the individual choice moves to the 4-bit list, with no pixels kept.
    dialog->Choice = QString::fromStdString(sixteen);
    form.PaletteOpenMainMenuItemClick();
    ASSERT_EQ(IndividualPalette->GetPaletteCount(), 16);
    EXPECT_EQ(IndividualPalette->GetWidth(), 0);
    EXPECT_EQ(IndividualPalette->GetPaletteEntry(15), Picture(1, 1, DepthClass::Bits4, 16)->GetPaletteEntry(15));
    EXPECT_GE(form.ResultPalette4BitComboBox->findText("Individual"), 0);
    EXPECT_LT(form.ResultPalette8BitComboBox->findText("Individual"), 0);
    // The next result chosen with it has its colours.
    form.ResultPalette4BitComboBox->setFocus();
    form.ResultPalette4BitComboBox->setCurrentText("Individual");
    ASSERT_TRUE(form.Result4BitRB->isChecked());
    form.ThreadStartTimerTimer();
    const TPixelGraphic* result = form.ResultPGImage->GetPixelGraphic();
    ASSERT_EQ(result->GetPaletteCount(), 16);
    TPixelGraphic file;
    LoadFromFile(file, sixteen);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(result->GetPaletteEntry(i), file.GetPaletteEntry(i)) << i;

    // A cancelled dialog changes nothing.
    dialog->Choice.clear();
    form.PaletteOpenMainMenuItemClick();
    EXPECT_EQ(IndividualPalette->GetPaletteCount(), 16);

    // One colour is a palette too.
    auto one = std::make_unique<TPixelGraphic>();
    one->SetSize(2, 2, DepthClass::Bits1);
    one->SetPaletteCount(1);
    one->SetPaletteEntry(0, MakeRGB(51, 102, 153));
    dialog->Choice = QString::fromStdString(Saved(folder, "one.bmp", std::move(one)));
    QString refused;
    AnswerNextMessage(refused);
    form.PaletteOpenMainMenuItemClick();
    EXPECT_EQ(refused, "");
    ASSERT_EQ(IndividualPalette->GetPaletteCount(), 1);
    EXPECT_EQ(IndividualPalette->GetPaletteEntry(0), MakeRGB(51, 102, 153));
}

TEST_F(Commands, CommandsRunInTheMiddleOfAComputation) {
    form.LoadSource(QString::fromStdString(Saved(folder, "photo.bmp", Picture(300, 200))));
    form.ThreadStartTimerTimer();  // a first result to copy and print
    const auto small = Picture(7, 5);
    CopyToClipboard(*small);
    bool ran = false;
    // The run handles events at most every 10 ms: with the clock moved on, its first report does.
    SetTickCountOverride(TickCount() + 1000);
    const TScopeExit realClock([] { SetTickCountOverride(std::nullopt); });
    QTimer::singleShot(0, &form, [&] {
        ASSERT_TRUE(form.Busy());
        form.CopyMenuItem->trigger();  // the previous result, which the run does not touch
        CopyToClipboard(*small);
        form.PasteMenuItem->trigger();
        ran = true;
    });
    form.UpdateControls(nullptr, {});
    form.ThreadStartTimerTimer();
    ASSERT_TRUE(ran);
    EXPECT_EQ(form.SourcePGImage->GetPixelGraphic()->GetWidth(), 7);
    EXPECT_TRUE(form.ThreadStartTimer->isActive());  // the pasted source is computed anew
    form.ThreadStartTimerTimer();
    EXPECT_EQ(form.ResultPGImage->GetPixelGraphic()->GetWidth(), form.ResultWidthPixelsEdit->text().toInt());
    EXPECT_LE(form.ResultPGImage->GetPixelGraphic()->GetWidth(), 7);
}

TEST(PaletteFromTheSource, ALowerDepthTakesNoMoreEntriesThanItHolds) {
    const auto source = Picture(16, 16, DepthClass::Bits8, 256);
    struct TCase {
        DepthClass depth;
        int entries;
    };
    for (const TCase& c : {TCase{DepthClass::Bits1, 2}, TCase{DepthClass::Bits4, 16}, TCase{DepthClass::Bits8, 256}}) {
        TPipelineSettings settings;
        settings.Width = 8;
        settings.Height = 8;
        for (const TPaletteTableEntry& row : PaletteTable)
            if (row.FromSource && row.Depth == c.depth) settings.Row = row;
        ASSERT_TRUE(settings.Row.FromSource);
        const auto result = RunPipeline(*source, settings, {});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetPaletteCount(), c.entries);
        for (int i = 0; i < c.entries; ++i) ASSERT_EQ(result->GetPaletteEntry(i), source->GetPaletteEntry(i));
    }
}

}  // namespace

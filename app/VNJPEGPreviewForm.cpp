/*
 * Tries out JPEG settings: RunJPEGTest saves the picture from the preview's viewer to a file,
 * loads that file into the same viewer and times both. JPEGTestCaptions turns the figures into
 * texts, and ShowJPEGTestCaptions puts them into the form. The settings under test are the
 * engine's globals JPEGCompMethod, JPEGCompQuality and JPEGDecompMethod, so they are changed for
 * one run and put back however it ends. The file is written through a stream class of its own,
 * which throws EStreamError when opening, seeking or closing fails.
 */
#include "app/VNJPEGPreviewForm.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/SizeConversion.h"
#include "app/Widgets.h"
#include "components/viewer/PGImage.h"
#include "engine/core/Errors.h"
#include "engine/core/ScopeExit.h"
#include "engine/core/Settings.h"
#include "engine/core/Stream.h"
#include "engine/formats/LoadSave.h"
#include "engine/image/PixelGraphic.h"
#include "platform/Clock.h"
#include "platform/Language.h"

namespace varnelo {

namespace {

// A file that already exists, emptied and written; it is never created here, so that the
// name its maker reserved is the file that is written.
class TExistingFileStream final : public TStream {
public:
    explicit TExistingFileStream(const QString& fileName) : file_(fileName) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly))
            throw EStreamError(QStringLiteral("%1: %2").arg(fileName, file_.errorString()).toStdString());
    }
    // The stream only writes; reading yields no bytes.
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override {
        const qint64 written = file_.write(static_cast<const char*>(buffer), static_cast<qint64>(count));
        // QFile gives -1 for a failure, which would become a huge count as std::size_t; 0 tells
        // the caller that nothing was written.
        return written < 0 ? 0 : static_cast<std::size_t>(written);
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        const std::int64_t base = origin == TSeekOrigin::Beginning ? 0 : origin == TSeekOrigin::Current ? file_.pos() : file_.size();
        if (base + offset < 0 || !file_.seek(base + offset)) throw EStreamError(file_.errorString().toStdString());
        return file_.pos();
    }
    std::int64_t Size() override { return file_.size(); }
    // Data still in QFile's buffer can fail as late as the flush, so its result is kept and the
    // file closed before an error is thrown. The destructor closes the file too but reports
    // nothing, so a writer has to call Close to learn of a late failure.
    void Close() {
        const bool flushed = file_.flush();
        file_.close();
        if (!flushed || file_.error() != QFileDevice::NoError)
            throw EStreamError(QStringLiteral("%1: %2").arg(file_.fileName(), file_.errorString()).toStdString());
    }

private:
    QFile file_;
};

}  // namespace

TVNJPEGPreviewForm::TVNJPEGPreviewForm(QWidget* parent) : QDialog(parent) {
    setObjectName("VNJPEGPreviewForm");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(435, 300);

    JPEGPrevPGImage = Named<TPGImage>("JPEGPrevPGImage", this);
    JPEGPrevPGImage->SetCenter(true);
    JPEGPrevPGImage->SetStretch(TStretch::sZoomKAR);
    JPEGPrevPGImage->SetZoomFactor(1.0L);
    JPEGPrevPGImage->SetPicBoxColor(palette().color(QPalette::Button));

    Panel1 = Named<QWidget>("Panel1", this);
    Panel1->setFixedHeight(61);
    WTimeLabel = Named<QLabel>("WTimeLabel", Panel1);
    RTimeLabel = Named<QLabel>("RTimeLabel", Panel1);
    FSizeLabel = Named<QLabel>("FSizeLabel", Panel1);
    Panel2 = Named<QWidget>("Panel2", Panel1);
    Button1 = Named<QPushButton>("Button1", "OK", Panel2);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    labels->addWidget(WTimeLabel);
    labels->addWidget(RTimeLabel);
    labels->addWidget(FSizeLabel);
    auto* button = new QVBoxLayout(Panel2);
    button->addStretch();
    button->addWidget(Button1);
    button->addStretch();
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(8, 4, 8, 4);
    bottom->addLayout(labels);
    bottom->addStretch();
    bottom->addWidget(Panel2);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(JPEGPrevPGImage, 1);
    window->addWidget(Panel1);
}

QString JPEGTestStageText(TJPEGTestStage stage) {
    if (stage == TJPEGTestStage::Writing) return UiText({.de = "Schreibe Test-Datei!", .en = "Writing test-file!"});
    return UiText({.de = "Lese Test-Datei!", .en = "Reading test-file!"});
}

TJPEGTestFigures RunJPEGTest(TVNJPEGPreviewForm& preview, const TPixelGraphic* result, const TJPEGTestChoice& choice,
                             const std::function<void(TJPEGTestStage)>& stage,
                             const std::function<QString()>& makeFileName) {
    stage(TJPEGTestStage::Writing);
    preview.JPEGPrevPGImage->AssignPixelGraphic(result);

    const std::uint8_t decompMethod = JPEGDecompMethod;
    const std::uint8_t compMethod = JPEGCompMethod;
    const std::uint8_t compQuality = JPEGCompQuality;
    // The guard stands before the first change, so an exception from a later step restores the old
    // values too. It runs at the end of the function, which leaves the chosen DecompMethod in
    // force for the reading.
    const TScopeExit restoreSettings([&] {
        JPEGDecompMethod = decompMethod;
        JPEGCompMethod = compMethod;
        JPEGCompQuality = compQuality;
    });
    if (choice.CompMethod) JPEGCompMethod = *choice.CompMethod;
    JPEGCompQuality = choice.Quality;
    if (choice.DecompMethod) JPEGDecompMethod = *choice.DecompMethod;

    const QString fileName = makeFileName();
    // Set up once the name is known, so a makeFileName that throws leaves nothing to remove. It
    // runs before restoreSettings and after the inner block has destroyed the stream, so the file
    // is no longer open for writing when it is removed.
    const TScopeExit removeFile([&] { QFile::remove(fileName); });

    TJPEGTestFigures figures;
    // The write time covers opening and emptying the file, waiting for the viewer's graphic,
    // saving and closing.
    std::int64_t start = TickCount();
    {
        TExistingFileStream file(fileName);
        TPixelGraphic* copy = preview.JPEGPrevPGImage->WaitForPixelGraphic();
        if (copy == nullptr) throw EPGEmpty({.de = "PixelGraphic ist leer", .en = "PixelGraphic is empty"});
        copy->SetSaveColorResWarningAction(TPGWarningAction::pgwaIgnore);
        SaveToStreamByExtension(*copy, file, "jpg");
        // The size and the reading below go by the file's name, so all data has to be out of the
        // buffer by now. An error here ends the test before a short file is measured.
        file.Close();
    }
    figures.WriteMilliseconds = TickCount() - start;
    figures.FileSize = QFileInfo(fileName).size();

    stage(TJPEGTestStage::Reading);
    // Taken after stage returns, so the time spent in the callback is not counted.
    start = TickCount();
    preview.JPEGPrevPGImage->LoadFromFile(fileName);
    figures.ReadMilliseconds = TickCount() - start;
    return figures;
}

TJPEGTestCaptions JPEGTestCaptions(const TJPEGTestFigures& figures, const QLocale& locale) {
    const auto seconds = [&](std::int64_t milliseconds) {
        return FloatToText(static_cast<long double>(milliseconds) * 0.001L, locale);
    };
    // To the thousandth of a kilobyte, a tie to the even thousandth.
    const double thousandths = std::nearbyint(static_cast<double>(figures.FileSize) / 1024.0 * 1000.0);
    // 64 bytes make 62.5 thousandths, rounded to 62 and shown as 0.062; 192 bytes make 187.5,
    // rounded to 188. The 15 digits of FloatToText keep the binary error of the product with 0.001
    // out of the text.
    const QString kilobytes = FloatToText(static_cast<long double>(thousandths * 0.001), locale);
    return {UiText({.de = "Test der JPEG-Einstellungen", .en = "Test of JPEG-settings"}),
            UiText({.de = "Schreiben: %1 Sek.", .en = "Write: %1 sec."}).arg(seconds(figures.WriteMilliseconds)),
            UiText({.de = "Lesen: %1 Sek.", .en = "Read: %1 sec."}).arg(seconds(figures.ReadMilliseconds)),
            UiText({.de = "Datei-Größe: %1 KB.", .en = "File-size: %1 KB."}).arg(kilobytes)};
}

// Sets texts only; the picture in the viewer stays the one RunJPEGTest left there.
void ShowJPEGTestCaptions(TVNJPEGPreviewForm& preview, const TJPEGTestCaptions& captions) {
    preview.setWindowTitle(captions.Title);
    preview.WTimeLabel->setText(captions.WriteTime);
    preview.RTimeLabel->setText(captions.ReadTime);
    preview.FSizeLabel->setText(captions.FileSize);
}

}  // namespace varnelo

#include "components/dialogs/PreviewFileDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "engine/core/Errors.h"
#include "platform/Canvas.h"
#include "platform/ErrorBox.h"
#include "platform/MessageDialog.h"
#include "platform/Screen.h"

namespace varnelo {

namespace {

// The desktop dialog, centred at a third of the screen's height when it appears, and
// refusing a name in a missing folder where the folder must exist.
class TDesktopFileDialog : public QFileDialog {
public:
    TDesktopFileDialog(QWidget* parent, bool pathMustExist) : QFileDialog(parent), pathMustExist_(pathMustExist) {}

    void accept() override {
        const QStringList files = selectedFiles();
        if (pathMustExist_ && fileMode() == AnyFile && !files.isEmpty()) {
            const QFileInfo file(files.first());
            if (!file.isDir() && !file.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     QCoreApplication::translate("QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                                         .arg(file.absolutePath()));
                return;
            }
        }
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if (centred_ || event->spontaneous()) return;
        centred_ = true;
        if (const QScreen* target = screen()) {
            const QRect area = target->geometry();
            move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 3);
        }
    }

private:
    bool pathMustExist_;
    bool centred_ = false;
};

// Names and draws the listed files by their names alone. The desktop's own provider reads the
// first bytes of every file whose name says nothing, and a file whose reading never ends (the
// kernel's log in /proc) would hold the dialog for good.
class TNameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::icon(info);
        return QIcon::fromTheme(TypeOf(info).iconName(), QFileIconProvider::icon(File));
    }
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType type = TypeOf(info);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    QMimeType TypeOf(const QFileInfo& info) const { return types_.mimeTypeForFile(info, QMimeDatabase::MatchExtension); }
    QMimeDatabase types_;
};

// Dialog units of a font, as pixels: a quarter of the average character width across,
// an eighth of the line height down.
struct TDialogUnits {
    explicit TDialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        baseX_ = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        baseY_ = metrics.height();
    }
    int X(int units) const { return units * baseX_ / 4; }
    int Y(int units) const { return units * baseY_ / 8; }

private:
    int baseX_, baseY_;
};

// A polyline of axis-parallel segments in one colour, drawn up to (not including) its last point.
void Polyline(QPainter& painter, const QColor& color, std::initializer_list<QPoint> points) {
    painter.setPen(QPen(color, 0));
    const QPoint* p = points.begin();
    for (std::size_t i = 1; i < points.size(); ++i) {
        QPoint end = p[i];
        if (i + 1 == points.size()) end -= QPoint((end.x() > p[i - 1].x()) - (end.x() < p[i - 1].x()), (end.y() > p[i - 1].y()) - (end.y() < p[i - 1].y()));
        painter.drawLine(p[i - 1], end);
    }
}

// The clock on the face colour of its 15 × 15 square.
QImage ClockImage(const TProgressClock& clock, const QColor& face, const TClockColors& colors) {
    QImage image(15, 15, QImage::Format_RGB32);
    image.fill(face);
    QPainter painter(&image);
    DrawOneClock(painter, QPoint(0, 0), clock.Phase, clock.Percent, colors);
    return image;
}

std::filesystem::path LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// The preview: a sunken frame, the picture centred inside, the clock while it is built.
class TPGOpenDialog::TPreviewBox : public QWidget {
public:
    TPreviewBox(TPGOpenDialog& owner, QWidget* parent) : QWidget(parent), owner_(owner) { setObjectName("PreviewBox"); }

protected:
    void paintEvent(QPaintEvent*) override {
        Guarded([&] {
            QPainter painter(this);
            const int l = 0, t = 0, r = width(), b = height();
            const QColor face = palette().color(QPalette::Button), shadow = palette().color(QPalette::Dark);
            painter.fillRect(QRect(l + 2, t + 2, r - l - 3, b - t - 3), face);
            Polyline(painter, shadow, {{l, b - 2}, {l, t}, {r - 1, t}});
            Polyline(painter, Qt::black, {{l + 1, b - 3}, {l + 1, t + 1}, {r - 2, t + 1}});
            Polyline(painter, Qt::white, {{l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1}});
            Polyline(painter, face, {{l + 1, b - 2}, {r - 2, b - 2}, {r - 2, t}});
            if (const TPixelGraphic* picture = owner_.previewGraphic_.get()) {
                const TPreviewSize size = PreviewSizeInBox(picture->GetWidth(), picture->GetHeight(), r - l - 4, b - t - 4);
                const int left = (l + r - size.Width) / 2, top = (t + b - size.Height) / 2;
                // The worker has already shrunk the picture to the box: this only copies it.
                painter.drawImage(QRect(left, top, size.Width, size.Height), PictureToQImage(*picture));
            }
            if (owner_.ProgressClockVisible && owner_.clock_)
                painter.drawImage(QPoint((l + r) / 2 - 8, (t + b) / 2 - 8),
                                  ClockImage(*owner_.clock_, face, {owner_.ProgressClockLineColor, owner_.ProgressClockBkColor}));
        });
    }

private:
    TPGOpenDialog& owner_;
};

// The information lines, line i of n at the i-th n-th of the height.
class TPGOpenDialog::TInfoBox : public QWidget {
public:
    TInfoBox(TPGOpenDialog& owner, QWidget* parent) : QWidget(parent), owner_(owner) { setObjectName("InfoBox"); }

protected:
    void paintEvent(QPaintEvent*) override {
        Guarded([&] {
            const std::vector<QString> lines = owner_.InfoLines();
            QPainter painter(this);
            painter.setPen(palette().color(QPalette::WindowText));
            const int n = static_cast<int>(lines.size());
            for (int i = 0; i < n; ++i) painter.drawText(QPoint(0, height() * i / n + fontMetrics().ascent()), lines[i]);
        });
    }

private:
    TPGOpenDialog& owner_;
};

TPGOpenDialog::TPGOpenDialog(QObject* owner)
    : QObject(owner),
      ProgressClockBkColor(QApplication::palette().color(QPalette::Button)),
      ProgressClockLineColor(QApplication::palette().color(QPalette::Dark)) {
    StartWorker(true, {});
    Filter = GetDefaultFilter();
}

// A read that the system keeps waiting past the workers' bound is left to end on its own;
// it posts nowhere by then.
TPGOpenDialog::~TPGOpenDialog() = default;

void TPGOpenDialog::SetOptions(TOpenOptions options) {
    if (!options.testFlag(TOpenOption::ofShareAware)) {
        ShowMessage("TPGOpenDialog.Options and TPGSaveDialog.Options must include ofShareAware!");
        options |= TOpenOption::ofShareAware;
    }
    options_ = options;
}

std::string TPGOpenDialog::GetDefaultFilter() const { return DefaultFilter(filterKind_, GetFileFormatList()); }

std::string TPGOpenDialog::GetDefaultFilterExt(int index) const {
    return UseDefaultFilter ? DefaultFilterExt(filterKind_, GetFileFormatList(), index) : std::string();
}

int TPGOpenDialog::GetDefaultFilterCount() const { return UseDefaultFilter ? DefaultFilterCount(filterKind_, GetFileFormatList()) : 0; }

TFileFormatList TPGOpenDialog::GetFileFormatList() const { return FileFormatList(filterKind_); }

std::vector<QString> TPGOpenDialog::InfoLines() const {
    std::vector<QString> lines;
    if (!infoValid_) return lines;
    const QString size = QString("%1x%2x%3 %4 %5")
                             .arg(info_.Width)
                             .arg(info_.Height)
                             .arg(QString::fromStdString(info_.Colors))
                             .arg(info_.BitsPerPixel)
                             .arg(QString::fromStdString(Localized({.de = "Bit", .en = "bit"})));
    for (const QString& line : {QString::fromStdString(infoDescription_), QString::fromStdString(info_.Detail), QString::fromStdString(info_.Extra), size})
        if (!line.isEmpty()) lines.push_back(line);
    return lines;
}

std::optional<TProgressClock> TPGOpenDialog::ProgressClock() const { return clock_; }

void TPGOpenDialog::StartWorker(bool noWork, TPreviewRequest request) {
    auto worker = std::make_unique<TCreateOpenSaveDialogPaintPGThread>(noWork, workers_.Inbox(), std::move(request));
    connect(worker.get(), &QThread::finished, this, Guard(this, &TPGOpenDialog::WorkerEnded));
    workers_.Take(std::move(worker), {}, true);
}

void TPGOpenDialog::WorkerEnded() {
    if (clock_ && workers_.CurrentEnded()) {
        clock_.reset();
        if (previewBox_ != nullptr) previewBox_->update();
    }
}

bool TPGOpenDialog::event(QEvent* event) {
    if (const auto* progress = WorkerEventOf<TPaintProgressEvent>(event)) {
        if (window_ && progress->Build == build_) {
            clock_ = TProgressClock{progress->Phase, progress->Percent};
            if (previewBox_ != nullptr) previewBox_->update();
        }
        return true;
    }
    if (auto* ready = WorkerEventOf<TPaintReadyEvent>(event)) {
        // A preview of a file that is no longer selected is freed with its event; the
        // worker of the current file goes on.
        if (window_ && ready->Build == build_) {
            previewGraphic_ = std::move(ready->Picture);
            clock_.reset();
            Invalidate();
        }
        return true;
    }
    return QObject::event(event);
}

void TPGOpenDialog::Invalidate() {
    if (previewBox_ != nullptr) previewBox_->update();
    if (infoBox_ != nullptr) infoBox_->update();
}

void TPGOpenDialog::SelectionChanged(const QString& path) {
    previewGraphic_.reset();
    clock_.reset();
    const std::filesystem::path file = LocalPath(path);
    infoValid_ = !path.isEmpty() && GetFileFormatInfo(file, infoDescription_, info_);
    Invalidate();
    TPreviewRequest request{
        .FileName = file,
        .Build = ++build_,
        .BoxWidth = previewBox_->width() - 4,
        .BoxHeight = previewBox_->height() - 4,
        .ScreenBits = ScreenBitsPerPixel(),
        .StretchMode = StretchMode,
        .Palette8BitSys24BitGraphic = Palette8BitSys24BitGraphic,
        .Palette8BitSys8BitGraphic = Palette8BitSys8BitGraphic,
    };
    StartWorker(false, std::move(request));
}

void TPGOpenDialog::TypeChanged(const QString& nameFilter) {
    if (filterKind_ != TFilterKind::Save || !window_) return;
    const std::string ext = GetDefaultFilterExt(window_->nameFilters().indexOf(nameFilter) + 1);
    window_->setDefaultSuffix(QString::fromStdString(ext));
    if (options_.testFlag(TOpenOption::ofAllowMultiSelect)) return;
    auto* edit = window_->findChild<QLineEdit*>("fileNameEdit");
    if (edit == nullptr) return;
    const QDir folder = window_->directory();
    const QString path = QDir::cleanPath(folder.absoluteFilePath(edit->text()));
    const auto text = NameForChosenType(LocalPath(path), LocalPath(folder.absolutePath()), ext);
    if (!text) return;
    // Written into the field itself: the dialog's own selectFile leaves a field with the
    // keyboard focus alone, and moves to the folder of a name in another one.
    edit->setText(QFile::decodeName(text->c_str()));
}

void TPGOpenDialog::Attach(QFileDialog& dialog) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    auto* area = new QWidget(&dialog);
    area->setObjectName("PreviewArea");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    const TDialogUnits units(dialog.font());
    previewBox_ = new TPreviewBox(*this, area);
    previewBox_->setFixedSize(units.X(92), units.Y(85));
    infoBox_ = new TInfoBox(*this, area);
    infoBox_->setFixedSize(units.X(92), std::max(units.Y(33), 4 * QFontMetrics(dialog.font()).height()));
    column->addWidget(previewBox_);
    column->addSpacing(units.Y(5));
    column->addWidget(infoBox_);
    column->addStretch();
    if (grid != nullptr)
        grid->addWidget(area, 0, grid->columnCount(), grid->rowCount(), 1);
    else
        dialog.layout()->addWidget(area);
    // The dialog took its size before the preview column was there.
    dialog.resize(dialog.size().expandedTo(dialog.sizeHint()));
    connect(&dialog, &QFileDialog::currentChanged, this, Guard(this, &TPGOpenDialog::SelectionChanged));
    connect(&dialog, &QFileDialog::filterSelected, this, Guard(this, &TPGOpenDialog::TypeChanged));
}

bool TPGOpenDialog::Execute(QWidget* parent) {
    infoValid_ = false;
    if (UseDefaultFilter) Filter = GetDefaultFilter();
    const bool saving = filterKind_ == TFilterKind::Save;
    TNameOnlyIconProvider names;  // outlives the dialog's model and its reading thread
    TDesktopFileDialog dialog(parent, options_.testFlag(TOpenOption::ofPathMustExist));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&names);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (saving)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (options_.testFlag(TOpenOption::ofAllowMultiSelect))
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(options_.testFlag(TOpenOption::ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options_.testFlag(TOpenOption::ofOverwritePrompt));
    QStringList nameFilters;
    for (const std::string& nameFilter : NameFiltersOf(Filter)) nameFilters << QString::fromStdString(nameFilter);
    if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
    if (FilterIndex >= 1 && FilterIndex <= nameFilters.size()) dialog.selectNameFilter(nameFilters[FilterIndex - 1]);
    if (saving) dialog.setDefaultSuffix(QString::fromStdString(GetDefaultFilterExt(nameFilters.indexOf(dialog.selectedNameFilter()) + 1)));
    const QFileInfo named(FileName);
    if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    else if (!FileName.isEmpty() && named.dir().exists())
        dialog.setDirectory(named.absolutePath());
    if (!FileName.isEmpty()) dialog.selectFile(named.fileName());
    if (!Title.isEmpty()) dialog.setWindowTitle(Title);
    Attach(dialog);

    window_ = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    workers_.StopAll();
    window_ = nullptr;
    previewBox_ = nullptr;
    infoBox_ = nullptr;
    previewGraphic_.reset();
    clock_.reset();
    if (confirmed) {
        Files = dialog.selectedFiles();
        FileName = Files.value(0);
        if (const int index = nameFilters.indexOf(dialog.selectedNameFilter()); index >= 0) FilterIndex = index + 1;
    }
    return confirmed;
}

TPGSaveDialog::TPGSaveDialog(QObject* owner) : TPGOpenDialog(owner) {
    filterKind_ = TFilterKind::Save;
    Filter = GetDefaultFilter();
}

bool TPGSaveDialog::Execute(QWidget* parent) {
    if (UseDefaultFilter) {
        Filter = GetDefaultFilter();
        if (const std::optional<int> index = FilterIndexOfFileName(TFilterKind::Save, GetFileFormatList(), FileName.toStdString())) FilterIndex = *index;
    }
    const bool confirmed = TPGOpenDialog::Execute(parent);
    // Also after a cancelled dialog, as callers of the save dialog have always had it.
    if (UseDefaultFilter) FileName = QFile::decodeName(WithDefaultExtension(QFile::encodeName(FileName).toStdString(), GetDefaultFilterExt(FilterIndex)).c_str());
    return confirmed;
}

}  // namespace varnelo

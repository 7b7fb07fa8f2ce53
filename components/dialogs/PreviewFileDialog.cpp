#include "components/dialogs/PreviewFileDialog.h"

#include <pwd.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/core/Errors.h"
#include "platform/Canvas.h"
#include "platform/ErrorBox.h"
#include "platform/MessageDialog.h"
#include "platform/Screen.h"

namespace varnelo {

namespace {

// Whether a file that is not there yet cannot be made under its name: longer than the file
// system of its folder allows.
bool NameTooLong(const QFileInfo& file) {
    const long most = ::pathconf(QFile::encodeName(file.path()).constData(), _PC_NAME_MAX);
    return most >= 0 && file.fileName().size() > most;
}

// The desktop dialog, centred at a third of the screen's height when it appears, and
// refusing a name in a missing folder where the folder must exist. Where it takes one file,
// the text of its name field is that one name, quotes and all; the desktop dialog itself reads
// double quotes there as marks around several names.
class TDesktopFileDialog : public QFileDialog {
public:
    TDesktopFileDialog(QWidget* parent, bool pathMustExist) : QFileDialog(parent), pathMustExist_(pathMustExist) {}

    // Once the modes are set: the list's selection and the accept button follow the one name.
    void FollowTheNameField() {
        if (fileMode() == ExistingFiles) return;
        nameEdit_ = findChild<QLineEdit*>("fileNameEdit");
        if (auto* buttons = findChild<QDialogButtonBox*>("buttonBox"))
            acceptButton_ = buttons->button(acceptMode() == AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
        if (nameEdit_ == nullptr) return;
        // After the desktop dialog's own handlers, which read the text first.
        connect(nameEdit_, &QLineEdit::textChanged, this, Guard(this, &TDesktopFileDialog::FollowTypedName));
        connect(this, &QFileDialog::directoryEntered, this, Guard(this, &TDesktopFileDialog::UpdateAcceptButton));
        if (acceptButton_ != nullptr) acceptButton_->installEventFilter(this);
    }

    // The files the user chose: the one name typed where that holds a quote, else the desktop
    // dialog's choice.
    QStringList ChosenFiles() const { return OneNameTyped() ? QStringList{TypedFile()} : selectedFiles(); }

    void accept() override {
        const QStringList files = ChosenFiles();
        if (pathMustExist_ && fileMode() == AnyFile && !files.isEmpty()) {
            const QFileInfo file(files.first());
            if (!file.isDir() && !file.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     QCoreApplication::translate("QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                                         .arg(file.absolutePath()));
                return;
            }
        }
        if (OneNameTyped())
            AcceptTypedFile(files.first());
        else
            QFileDialog::accept();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The desktop dialog sets its button by the names it reads in the text.
        if (watched == acceptButton_ && event->type() == QEvent::EnabledChange) UpdateAcceptButton();
        return QFileDialog::eventFilter(watched, event);
    }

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
    bool OneNameTyped() const { return nameEdit_ != nullptr && nameEdit_->text().contains(u'"'); }
    QString TypedFile() const { return TypedFileName(nameEdit_->text(), directory().absolutePath(), defaultSuffix()); }

    // Where the field has no focus, the desktop dialog selects the files it reads out of a text
    // set into it and writes their names back over it: the text that was set stands.
    void FollowTypedName(const QString& typed) {
        const bool rewritten = nameEdit_->text() != typed;
        if (rewritten) {
            const QSignalBlocker quiet(nameEdit_);
            nameEdit_->setText(typed);
        }
        if (rewritten || OneNameTyped()) SelectTypedFile();
        UpdateAcceptButton();
    }

    // Selects the typed file in the list where it stands there, as the desktop dialog does with
    // a name it reads, and nothing else.
    void SelectTypedFile() {
        auto* list = findChild<QListView*>("listView");
        auto* model = list != nullptr ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
        if (model == nullptr) return;
        const QModelIndex row = nameEdit_->text().isEmpty() ? QModelIndex() : model->index(TypedFile());
        QItemSelectionModel* selection = list->selectionModel();
        {
            // The desktop dialog would read the selection back into the text.
            const QSignalBlocker quiet(selection);
            selection->clearSelection();
            if (row.isValid() && row.parent() == list->rootIndex()) selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        for (const char* name : {"listView", "treeView"})
            if (auto* view = findChild<QAbstractItemView*>(name)) view->viewport()->update();
    }

    // On as the desktop dialog has it for a name it reads: a file to open must be there, a new
    // one must fit its folder; a folder is opened.
    void UpdateAcceptButton() {
        if (acceptButton_ == nullptr || !OneNameTyped()) return;
        const QFileInfo file(TypedFile());
        acceptButton_->setEnabled(file.exists() || (fileMode() == AnyFile && !NameTooLong(file)));
        const bool opens = file.isDir() || acceptMode() == AcceptOpen;
        acceptButton_->setText(QCoreApplication::translate("QFileDialog", opens ? "&Open" : "&Save"));
    }

    // The desktop dialog's confirmation of one name, for the name it would read as several.
    void AcceptTypedFile(const QString& name) {
        const QFileInfo file(name);
        if (file.isDir()) {
            setDirectory(file.absoluteFilePath());
            if (fileMode() == ExistingFile) nameEdit_->clear();
            return;
        }
        if (!file.exists()) {
            if (fileMode() == ExistingFile) {
                QMessageBox::warning(this, windowTitle(),
                                     QCoreApplication::translate("QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.")
                                         .arg(file.fileName()));
                return;
            }
            if (NameTooLong(file)) return;
        } else if (acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite)) {
            const QString question = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
            const auto answer = QMessageBox::warning(this, windowTitle(), question.arg(file.fileName()),
                                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) return;
        }
        emit filesSelected({name});
        emit fileSelected(name);
        QDialog::accept();
    }

    bool pathMustExist_;
    bool centred_ = false;
    QLineEdit* nameEdit_ = nullptr;
    QPushButton* acceptButton_ = nullptr;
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

// The home folder of a user, or empty when there is no such user.
QString HomeOf(const QString& user) {
    const QByteArray name = QFile::encodeName(user);
    std::vector<char> buffer(std::max<long>(::sysconf(_SC_GETPW_R_SIZE_MAX), 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
    return QFile::decodeName(found->pw_dir);
}

// A leading "~" or "~user" as the home folder it names; the name as it is where that is unknown.
QString WithHomeExpanded(const QString& name) {
    if (!name.startsWith(u'~')) return name;
    const QString first = name.section(u'/', 0, 0);
    const QString home = first == u"~" ? QDir::homePath() : HomeOf(first.mid(1));
    return home.isEmpty() ? name : home + name.mid(first.size());
}

}  // namespace

QString TypedFileName(const QString& typed, const QString& folder, const QString& defaultSuffix) {
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString name = QFileInfo::exists(base + typed) ? typed : WithHomeExpanded(typed);
    const QString path = QFileInfo(name).isAbsolute() ? name : base + name;
    const QFileInfo file(path);
    if (defaultSuffix.isEmpty() || file.isDir() || file.fileName().contains(u'.')) return path;
    return path + u'.' + defaultSuffix;
}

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
    dialog.FollowTheNameField();

    window_ = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    workers_.StopAll();
    window_ = nullptr;
    previewBox_ = nullptr;
    infoBox_ = nullptr;
    previewGraphic_.reset();
    clock_.reset();
    if (confirmed) {
        Files = dialog.ChosenFiles();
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

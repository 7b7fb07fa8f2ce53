#pragma once
// The open and save dialogs with a preview of the selected picture and up to four lines
// of what its header tells. They are the desktop's own file dialog with a preview area
// beside its controls; the preview is built by a worker while the user goes on choosing.

#include <QColor>
#include <QFileDialog>
#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/dialogs/DefaultFilter.h"
#include "components/dialogs/PreviewWorker.h"
#include "components/workers/ProgressClock.h"
#include "engine/formats/FileFormat.h"

class QWidget;

namespace varnelo {

// The dialog options. On this desktop: ofOverwritePrompt asks before an existing file is
// replaced, ofFileMustExist and ofPathMustExist refuse a name whose file or folder is
// missing, ofAllowMultiSelect lets the open dialog take several files (FileName is the
// first). ofHideReadOnly, ofExtensionDifferent and ofShareAware change nothing here;
// ofShareAware is always part of the set.
enum class TOpenOption : std::uint16_t {
    ofOverwritePrompt = 1 << 0,
    ofHideReadOnly = 1 << 1,
    ofAllowMultiSelect = 1 << 2,
    ofExtensionDifferent = 1 << 3,
    ofPathMustExist = 1 << 4,
    ofFileMustExist = 1 << 5,
    ofShareAware = 1 << 6,
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

// The file that a name typed into a dialog of one file stands for, taken as typed, a double
// quote being a character of it: relative to folder unless absolute; a leading "~" or "~user"
// is that home, unless folder holds the name as typed; a name without a dot that is no folder
// receives defaultSuffix.
QString TypedFileName(const QString& typed, const QString& folder, const QString& defaultSuffix);

class TPGOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TPGOpenDialog(QObject* owner = nullptr);
    ~TPGOpenDialog() override;

    // Resampling that shrinks the preview.
    TStretchMode StretchMode = TStretchMode::smPrecise;
    // Build Filter from the registered formats at each Execute.
    bool UseDefaultFilter = true;
    QColor ProgressClockBkColor;    // the button face by default
    QColor ProgressClockLineColor;  // the button shadow by default
    bool ProgressClockVisible = true;
    // The preview's palette on a screen of 8 bits per pixel, for a 24-bit picture and for a
    // picture with a palette (pOptimized252Sys16, pSource or a standard palette).
    TPaletteIdent Palette8BitSys24BitGraphic = TPaletteIdent::pOptimized252Sys16;
    TPaletteIdent Palette8BitSys8BitGraphic = TPaletteIdent::pOptimized252Sys16;

    // Entries of a text and a pattern, joined by "|" (DefaultFilter's form).
    std::string Filter;
    // The chosen entry of Filter, from 1.
    int FilterIndex = 1;
    // The chosen file, with its folder once the user confirmed; all of them with ofAllowMultiSelect.
    QString FileName;
    QStringList Files;
    // The folder the dialog opens in; empty: the folder of FileName, else the working folder.
    QString InitialDir;
    // The window title; empty: the desktop's own "Open" or "Save As".
    QString Title;

    TOpenOptions GetOptions() const { return options_; }
    // A set without ofShareAware is told about in a message and gets it added.
    void SetOptions(TOpenOptions options);

    // Runs the dialog modally over parent; true when the user confirmed a file.
    virtual bool Execute(QWidget* parent = nullptr);

    virtual std::string GetDefaultFilter() const;
    // The extension of the format at a filter index; empty without UseDefaultFilter.
    virtual std::string GetDefaultFilterExt(int index) const;
    // The number of formats in the default filter; 0 without UseDefaultFilter.
    virtual int GetDefaultFilterCount() const;
    // The formats the filter is built on: the readers (open) or the writers (save).
    virtual TFileFormatList GetFileFormatList() const;

    // While Execute runs: the desktop dialog; nullptr otherwise.
    QFileDialog* RunningDialog() const { return window_; }
    // The preview the worker delivered for the selected file, or nullptr.
    const TPixelGraphic* PreviewGraphic() const { return previewGraphic_.get(); }
    // The lines the information box shows: description, detail, extra and size, each
    // only when not empty; none when the selection has no readable header.
    std::vector<QString> InfoLines() const;
    // The clock the preview box shows now, if any.
    std::optional<TProgressClock> ProgressClock() const;

protected:
    bool event(QEvent* event) override;
    TFilterKind filterKind_ = TFilterKind::Open;

private:
    class TPreviewBox;
    class TInfoBox;
    friend class TPreviewBox;
    friend class TInfoBox;

    void Attach(QFileDialog& dialog);
    void SelectionChanged(const QString& path);
    void TypeChanged(const QString& nameFilter);
    void Invalidate();
    // Starts a worker as the current one; the previous one is asked to stop.
    void StartWorker(bool noWork, TPreviewRequest request);
    // The clock goes when the current worker has ended.
    void WorkerEnded();

    TOpenOptions options_ = TOpenOption::ofHideReadOnly | TOpenOption::ofShareAware;
    TWorkerCrew workers_{this};
    std::unique_ptr<TPixelGraphic> previewGraphic_;
    std::uint64_t build_ = 0;
    std::optional<TProgressClock> clock_;
    QPointer<QFileDialog> window_;
    TPreviewBox* previewBox_ = nullptr;
    TInfoBox* infoBox_ = nullptr;

    bool infoValid_ = false;
    std::string infoDescription_;
    TFileInfo info_;
};

// The same dialog asking for a name to save under: its filter lists the writers, choosing
// a type gives the typed name that type's extension, and a name without one receives it.
class TPGSaveDialog : public TPGOpenDialog {
    Q_OBJECT
public:
    explicit TPGSaveDialog(QObject* owner = nullptr);
    bool Execute(QWidget* parent = nullptr) override;
};

}  // namespace varnelo

#pragma once
// The main window: the source and result pages with their viewers, the result's controls,
// the menu, the status bar and the timers. Every control carries its name as objectName.

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/StatusBar.h"

class QAction;
class QCheckBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QPrinter;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTimer;

namespace varnelo {

class TPGImage;
class TPGOpenDialog;
class TPGSaveDialog;
class TPixelGraphic;
struct TPaletteCombos;

class TSizeEdit;
class TVNAboutForm;

class TVNMainForm : public QMainWindow {
    Q_OBJECT
public:
    TVNMainForm();
    ~TVNMainForm() override;

    // The window's creation handler: empty pictures, the controls from the settings, and the
    // picture named by the first argument, if any, as the source. Its errors pass on after
    // the window stands.
    void FormCreate(const QStringList& arguments);
    // Every caption in the current Language, and the engine's message language.
    void ApplyLanguage();
    // The box the about command shows; created by the program start.
    void SetAboutForm(TVNAboutForm* about) { FAboutForm = about; }

    // Layout.
    QWidget* FormTopBorderPanel;
    QFrame* Bevel1;
    QTabWidget* PageControl;
    QWidget* FormBottomBorderPanel;
    TStatusBar* StatusBar;

    // Source page.
    QWidget* SourceTabSheet;
    TPGImage* SourcePGImage;
    QWidget* SourceButtonPanel;
    QLabel* SourceSizeLabel;
    QLabel* SourceColorLabel;
    QPushButton* SourceOpenBitBtn;
    QPushButton* SourceLoadFromClipboardBitBtn;

    // Result page.
    QWidget* ResultTabSheet;
    TPGImage* ResultPGImage;
    QWidget* ResultColorPanel;
    QWidget* ResultInnerColorPanel;
    QRadioButton* Result1BitRB;
    QComboBox* ResultPalette1BitComboBox;
    QRadioButton* Result4BitRB;
    QComboBox* ResultPalette4BitComboBox;
    QRadioButton* Result8BitRB;
    QComboBox* ResultPalette8BitComboBox;
    QRadioButton* Result24BitRB;
    QCheckBox* ResultRGBWeightingCB;
    QCheckBox* ResultDitheringCB;
    QWidget* ResultWidthHeightPanel;
    QLabel* ResultWidthLabel;
    TSizeEdit* ResultWidthPercentEdit;
    QLabel* ResultWidthPercentLabel;
    TSizeEdit* ResultWidthPixelsEdit;
    QLabel* ResultWidthPixelsLabel;
    QLabel* ResultHeightLabel;
    TSizeEdit* ResultHeightPercentEdit;
    QLabel* ResultHeightPercentLabel;
    TSizeEdit* ResultHeightPixelsEdit;
    QLabel* ResultHeightPixelsLabel;
    QCheckBox* ResultKeepAspectRatioCB;
    QWidget* ResultButtonPanel;
    QWidget* PrecisionPanel;
    QLabel* ResultPrecisionLabel;
    QRadioButton* ResultStretchModePreciseRB;
    QRadioButton* ResultStretchModeFastRB;
    QWidget* SharpenPanel;
    QLabel* SharpenLabel;
    QSlider* SharpenTrackBar;
    QLabel* SharpenPercentLabel;
    QWidget* FramePanel;
    QLabel* BorderLabel;
    QRadioButton* NoBorderRB;
    QRadioButton* RectBorderRB;
    QRadioButton* OvalBorderRB;
    QWidget* InterferencePanel;
    QLabel* InterferenceLabel;
    QCheckBox* InterferenceCB;
    QWidget* ResultRightButtonPanel;
    QPushButton* ResultSaveToFileAsBitBtn;
    QPushButton* ResultSaveToClipboardBitBtn;

    // The one-shot timer that starts the pipeline.
    QTimer* ThreadStartTimer;

    // Dialogs.
    TPGOpenDialog* PGOpenDialog;
    TPGOpenDialog* PalettePGOpenDialog;
    TPGSaveDialog* PGSaveDialog;

    // Menu.
    QMenu* FileMainMenuItem;
    QAction* FileOpenMainMenuItem;
    QAction* FileSaveAsMainMenuItem;
    QAction* PaletteOpenMainMenuItem;
    QAction* FilePrintSourceMainMenuItem;
    QAction* FilePrintResultMainMenuItem;
    QAction* EndMainMenuItem;
    QMenu* EditMainMenuItem;
    QAction* CopyMenuItem;
    QAction* PasteMenuItem;
    QAction* OptionsMainMenuItem;
    QMenu* HelpMainMenuItem;
    QAction* HilfeInhaltMenuItem;
    QAction* Info2;

    // What a change brings besides the control that made it.
    struct TControlsChange {
        // A new source: the result is emptied and the kept percentages become its pixel sizes.
        bool SourceChanged = false;
        // The palette combo boxes are filled anew.
        bool RefreshPalettes = false;
    };
    // The window's single reaction to change: sender is the control that changed (or none).
    void UpdateControls(QObject* sender, TControlsChange change);
    void ResultSettingChange();
    void ResultPaletteChange();
    void ConnectResultEvents();
    void DisconnectResultEvents();
    void FillPaletteCombos();
    void ReadPaletteSelection();
    void PageControlChange();
    // Paste is offered while the clipboard holds a picture; asked once per change of it.
    void ClipboardChanged();

    // The pipeline.
    void ScheduleProcessing();
    void StopProcessing();
    void ThreadStartTimerTimer();
    void ProcessingProgress(int step, int max, bool& abort);
    void SetStatus(TProcessingState state, int step = 0, int max = 0);
    void UpdateQualityHint();
    bool Busy() const { return FBusy; }

    // Commands.
    void LoadSource(const QString& fileName);
    void SourceOpenBitBtnClick();
    void ResultSaveToFileAsBitBtnClick();
    void EndMainMenuItemClick();
    void Info2Click();
    void HilfeInhaltMenuItemClick();
    // Shows the options dialog; after OK its values become the settings, then the window
    // recomputes and takes up the language.
    void OptionsMainMenuItemClick();
    // The per-format hint for saving a result of that depth and palette as ext, in the
    // current Language, or empty.
    static QString SaveHint(const QString& ext, const TPixelGraphic& result);
    // Paste, when the clipboard holds a picture, as the new source; copy of the result.
    void SourceLoadFromClipboardBitBtnClick();
    void ResultSaveToClipboardBitBtnClick();
    // Each prints its viewer's picture after the print dialog, on the window's one printer.
    void FilePrintSourceMainMenuItemClick();
    void FilePrintResultMainMenuItemClick();
    // The palette of a picture file, of 1 to 256 entries, becomes the individual palette.
    void PaletteOpenMainMenuItemClick();
    // The printer every print command uses; its settings last as long as the window.
    QPrinter& Printer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A drop of files loads the first local one as the source.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildSourcePage();
    void BuildResultPage();
    void BuildMenu();
    TPaletteCombos CombosShown() const;
    void ShowCombos(const TPaletteCombos& combos);
    // The source's width and height after its viewer's worker has stopped; 0 × 0 without one.
    std::pair<int, int> SourceSize();
    void UpdateSourceLabels();
    void SetResultCommandsEnabled(bool on);
    void PrintPicture(TPGImage& viewer);

    TVNAboutForm* FAboutForm = nullptr;
    bool FBusy = false;
    bool FAbortRequested = false;
    QString FStageText;
    std::int64_t FLastEventPump = 0;
    std::array<QRadioButton*, 4> FDepthRadioButtons{};
    std::array<QComboBox*, 4> FPaletteComboBoxes{};
    bool FPaletteCombosFilled = false;
    bool FWaitCursor = false;
    std::vector<QMetaObject::Connection> FResultConnections;
    // The pipeline's copy of the source, dropped when a new source arrives, and the source
    // viewer's PictureChanges when it was taken.
    std::unique_ptr<TPixelGraphic> FRunSource;
    std::uint64_t FRunSourceChanges = 0;
    std::shared_ptr<QPrinter> FPrinter;
};

}  // namespace varnelo

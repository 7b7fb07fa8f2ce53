#pragma once
// The main window: the source and result pages with their viewers, the result's controls,
// the menu, the status bar and the timers. Every control carries its name as objectName.

#include <QMainWindow>
#include <QStringList>

class QAction;
class QCheckBox;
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
class TSizeEdit;
class TStatusBar;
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
    void SetAboutForm(TVNAboutForm* about) { aboutForm_ = about; }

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

    // Timers.
    QTimer* ClipBoardTimer;
    QTimer* ThreadStartTimer;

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

    void EndMainMenuItemClick();
    void Info2Click();
    void HilfeInhaltMenuItemClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildSourcePage();
    void BuildResultPage();
    void BuildMenu();

    TVNAboutForm* aboutForm_ = nullptr;
};

}  // namespace varnelo

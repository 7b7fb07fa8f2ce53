/*
 * Builds the main window and connects its commands to their handlers. The constructor creates the
 * widget tree, dialogs, menu and start timer, all still without most of their texts. ApplyLanguage
 * then fills in the captions from one table keyed by object name, so a name given while building
 * must match its row there. FormCreate copies the stored settings into the controls, and only
 * after that connects the result controls' change signals, so the copying does not pass for user
 * input. The wait cursor set in FormCreate stays until the first showEvent, and closing the window
 * stops a running computation first.
 */
#include "app/VNMainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "app/Captions.h"
#include "app/FileNames.h"
#include "app/Help.h"
#include "app/Settings.h"
#include "app/SizeConversion.h"
#include "app/StatusBar.h"
#include "app/SizeEdit.h"
#include "app/VNAboutForm.h"
#include "app/Widgets.h"
#include "components/dialogs/PreviewFileDialog.h"
#include "components/viewer/PGImage.h"
#include "engine/core/Errors.h"
#include "engine/image/PixelGraphic.h"
#include "platform/ErrorBox.h"
#include "platform/Language.h"

namespace varnelo {

namespace {

// A panel at least as large as the window's layout gives it, and larger where its contents
// need more room, as German captions do. (An explicit minimum size would let the layout
// squeeze the contents below theirs.)
class TPanel : public QWidget {
public:
    explicit TPanel(QSize least) : least_(least) {}
    // expandedTo takes the larger value of each dimension separately. With a least size of 160 × 0
    // and contents that need 150 × 60, the panel reports 160 × 60.
    QSize minimumSizeHint() const override { return QWidget::minimumSizeHint().expandedTo(least_); }
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo(least_); }

private:
    // A zero in either dimension sets no floor there, because the contents' own hint is then at
    // least as large.
    QSize least_;
};

// Leave a dimension at 0 to let the contents alone decide it; the result page's size row, for
// instance, fixes only a least height of 41.
QWidget* Panel(const char* name, int leastWidth = 0, int leastHeight = 0) {
    return Named<TPanel>(name, QSize(leastWidth, leastHeight));
}

// Both viewers fit their picture keeping its aspect ratio, never above its own size, centred.
TPGImage* Viewer(const char* name) {
    auto* viewer = Named<TPGImage>(name);
    viewer->SetCenter(true);
    viewer->SetStretch(TStretch::sZoomKAR);
    viewer->SetZoomFactor(1.0L);
    viewer->SetPicBoxColor(viewer->palette().color(QPalette::Button));
    viewer->SetPicBoxCursor(Qt::ArrowCursor);
    return viewer;
}

// The line has no parent yet and belongs to nobody until the caller adds it to a layout that is
// installed on a widget, which then owns it.
QFrame* BevelLine(Qt::Orientation orientation) {
    auto* line = new QFrame;
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Passing owner to the layout's constructor installs it as that widget's layout and hands over
// ownership. Qt allows one layout per widget, so call this once for each owner; nested rows are
// created without an owner and added with addLayout instead. Callers that need strips to touch set
// the spacing back to 0.
template <class Layout>
Layout* TightLayout(QWidget* owner, int margin = 0) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(2);
    return layout;
}

// A button as wide as its panel, which is wider than the window's 153 pixels.
QPushButton* CommandButton(const char* name) {
    auto* button = Named<QPushButton>(name);
    // Minimum lets the button grow sideways but not shrink below its caption, so a longer
    // translation widens the panel instead of being cut off. The height stays at the hint.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Starts disabled because there is no picture to act on while the window is being built. The
    // caller enables a button that needs none.
    button->setEnabled(false);
    return button;
}

// The width may vary between 40 and 64 pixels, so the size row can give way in a narrow window.
// The field stays disabled until a source gives it a meaning.
TSizeEdit* SizeEdit(const char* name) {
    auto* edit = Named<TSizeEdit>(name, 6);
    edit->setMinimumWidth(40);
    edit->setMaximumWidth(64);
    edit->setEnabled(false);
    return edit;
}

// Every caption that differs by language; the window's title, "In&fo...", the two "%"
// labels and the separators read the same in both and stay as built.
constexpr TCaption Captions[] = {
    {"SourceTabSheet", {.de = "Quelle", .en = "Source"}},
    {"SourceOpenBitBtn", {.de = "Datei &öffnen...", .en = "O&pen file..."}},
    {"SourceLoadFromClipboardBitBtn", {.de = "Aus &Zwischenablage laden", .en = "Load from &clipboard"}},
    {"ResultTabSheet", {.de = "Ergebnis", .en = "Result"}},
    {"ResultWidthLabel", {.de = "Br&eite:", .en = "&Width:"}},
    {"ResultWidthPixelsLabel", {.de = "Pixel", .en = "pixels"}},
    {"ResultHeightLabel", {.de = "H&öhe:", .en = "Hei&ght:"}},
    {"ResultHeightPixelsLabel", {.de = "Pixel", .en = "pixel"}},
    {"ResultKeepAspectRatioCB", {.de = "&Seitenverhältnis beibehalten", .en = "&Keep aspect-ratio"}},
    {"Result1BitRB", {.de = "&1 Bit (2 Farben)", .en = "&1 bit (2 colors)"}},
    {"Result4BitRB", {.de = "&4 Bit (16 Farben)", .en = "&4 bit (16 colors)"}},
    {"Result8BitRB", {.de = "&8 Bit (256 Farben)", .en = "&8 bit (256 colors)"}},
    {"Result24BitRB", {.de = "&24 Bit (True Color)", .en = "&24 bit (True Color)"}},
    {"ResultRGBWeightingCB", {.de = "RGB-&Wichtung", .en = "RG&B-weighting"}},
    {"ResultDitheringCB", {.de = "Di&thering", .en = "&Dithering"}},
    {"ResultPrecisionLabel", {.de = "Genauigkeit", .en = "Precision"}},
    {"ResultStretchModePreciseRB", {.de = "&genau", .en = "&precise"}},
    {"ResultStretchModeFastRB", {.de = "schne&ll", .en = "fas&t"}},
    {"SharpenLabel", {.de = "Schär&fen", .en = "&Sharpen"}},
    {"BorderLabel", {.de = "Rahmen", .en = "Frame"}},
    {"NoBorderRB", {.de = "&keinen", .en = "&none"}},
    {"RectBorderRB", {.de = "rechte&ckig", .en = "re&ctangle"}},
    {"OvalBorderRB", {.de = "o&val", .en = "o&val"}},
    {"InterferenceLabel", {.de = "Interferenz", .en = "Interference"}},
    {"InterferenceCB", {.de = "&minimieren", .en = "&minimize"}},
    {"ResultSaveToFileAsBitBtn", {.de = "Speichern &unter...", .en = "Save &as..."}},
    {"ResultSaveToClipboardBitBtn", {.de = "In &Zwischenablage kopieren", .en = "Copy to &clipboard"}},
    {"FileMainMenuItem", {.de = "&Datei", .en = "&File"}},
    {"FileOpenMainMenuItem", {.de = "&Quelle öffnen...", .en = "&Open source..."}},
    {"FileSaveAsMainMenuItem", {.de = "&Ergebnis speichern unter...", .en = "&Save result as..."}},
    {"PaletteOpenMainMenuItem", {.de = "&Palette laden...", .en = "&Load palette..."}},
    {"FilePrintSourceMainMenuItem", {.de = "Quelle &drucken...", .en = "&Print source..."}},
    {"FilePrintResultMainMenuItem", {.de = "Ergebnis d&rucken...", .en = "P&rint result..."}},
    {"EndMainMenuItem", {.de = "&Beenden", .en = "E&xit"}},
    {"EditMainMenuItem", {.de = "&Bearbeiten", .en = "&Edit"}},
    {"CopyMenuItem", {.de = "Ergebnis &Kopieren", .en = "&Copy result"}},
    {"PasteMenuItem", {.de = "Als Quelle &Einfügen", .en = "&Paste as source"}},
    {"OptionsMainMenuItem", {.de = "&Optionen...", .en = "&Options..."}},
    {"HelpMainMenuItem", {.de = "&Hilfe", .en = "&Help"}},
    {"HilfeInhaltMenuItem", {.de = "&Inhalt", .en = "&Contents"}},
};

}  // namespace

// The widget members have no initial value, so each one must be created before anything here reads
// it: PageControl before the pages that add their tabs to it, and pages and menu before the arrays
// and connections at the end. The result controls' change signals are not connected here but in
// FormCreate, once the settings are in place.
TVNMainForm::TVNMainForm() {
    setObjectName("VNMainForm");
    setWindowTitle("Varnelo");
    resize(600, 475);

    auto* client = new QWidget;
    auto* column = TightLayout<QVBoxLayout>(client);
    // Replaces the 2 pixels from TightLayout, so the border strips, the bevel and the pages adjoin
    // without gaps.
    column->setSpacing(0);
    FormTopBorderPanel = Panel("FormTopBorderPanel");
    FormTopBorderPanel->setFixedHeight(2);
    Bevel1 = BevelLine(Qt::Horizontal);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFixedHeight(5);
    PageControl = Named<QTabWidget>("PageControl");
    FormBottomBorderPanel = Panel("FormBottomBorderPanel");
    FormBottomBorderPanel->setFixedHeight(2);
    column->addWidget(FormTopBorderPanel);
    column->addWidget(Bevel1);
    // The only item with a stretch factor, so the pages take all the height gained when the window
    // grows.
    column->addWidget(PageControl, 1);
    column->addWidget(FormBottomBorderPanel);
    setCentralWidget(client);
    StatusBar = Named<TStatusBar>("StatusBar");
    setStatusBar(StatusBar);

    // The order of these two calls is the order of the tabs, because addTab appends: source is
    // index 0, result index 1.
    BuildSourcePage();
    BuildResultPage();
    BuildMenu();

    ThreadStartTimer = Named<QTimer>("ThreadStartTimer", this);
    // One start gives one run. Calling start() on a QTimer that is still waiting begins the wait
    // anew, so several changes in quick succession can lead to a single run after the last of
    // them.
    ThreadStartTimer->setSingleShot(true);
    // A coarse timer may fire 5 % late: the run starts 1.5 s after the last change, not 1.575 s.
    ThreadStartTimer->setTimerType(Qt::PreciseTimer);
    connect(ThreadStartTimer, &QTimer::timeout, this, Guard(this, &TVNMainForm::ThreadStartTimerTimer));

    // Shared by the picture and the palette dialog, since both read a file that must already
    // exist.
    const TOpenOptions openOptions = TOpenOption::ofHideReadOnly | TOpenOption::ofPathMustExist |
                                     TOpenOption::ofFileMustExist | TOpenOption::ofShareAware;
    PGOpenDialog = Named<TPGOpenDialog>("PGOpenDialog", this);
    PGOpenDialog->SetOptions(openOptions);
    PalettePGOpenDialog = Named<TPGOpenDialog>("PalettePGOpenDialog", this);
    PalettePGOpenDialog->SetOptions(openOptions);
    PGSaveDialog = Named<TPGSaveDialog>("PGSaveDialog", this);
    // Differs from the open options because the target need not exist yet: ofFileMustExist is left
    // out, and ofOverwritePrompt covers the case that it does exist.
    PGSaveDialog->SetOptions(TOpenOption::ofOverwritePrompt | TOpenOption::ofHideReadOnly |
                             TOpenOption::ofExtensionDifferent | TOpenOption::ofPathMustExist |
                             TOpenOption::ofShareAware);

    // This array and the next are parallel: the same index means the same colour depth in both, so
    // index 2 is the 8 bit button and the 8 bit palette box. Keep their order in step when
    // changing either.
    FDepthRadioButtons = {Result1BitRB, Result4BitRB, Result8BitRB, Result24BitRB};
    // True colour has no palette, hence the null at index 3. Code that walks this array must test
    // for it.
    FPaletteComboBoxes = {ResultPalette1BitComboBox, ResultPalette4BitComboBox, ResultPalette8BitComboBox, nullptr};

    // Connected only after both pages are in place: QTabWidget emits currentChanged when its first
    // tab is added, and PageControlChange would otherwise run on a half-built window.
    connect(PageControl, &QTabWidget::currentChanged, this, Guard(this, &TVNMainForm::PageControlChange));
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, Guard(this, &TVNMainForm::ClipboardChanged));
    // A button and its menu item share one handler, here and in the pairs below, so a change to a
    // command takes effect in both places.
    connect(SourceOpenBitBtn, &QPushButton::clicked, this, Guard(this, &TVNMainForm::SourceOpenBitBtnClick));
    connect(FileOpenMainMenuItem, &QAction::triggered, this, Guard(this, &TVNMainForm::SourceOpenBitBtnClick));
    connect(ResultSaveToFileAsBitBtn, &QPushButton::clicked, this, Guard(this, &TVNMainForm::ResultSaveToFileAsBitBtnClick));
    connect(FileSaveAsMainMenuItem, &QAction::triggered, this, Guard(this, &TVNMainForm::ResultSaveToFileAsBitBtnClick));
    connect(SourceLoadFromClipboardBitBtn, &QPushButton::clicked, this, Guard(this, &TVNMainForm::SourceLoadFromClipboardBitBtnClick));
    connect(PasteMenuItem, &QAction::triggered, this, Guard(this, &TVNMainForm::SourceLoadFromClipboardBitBtnClick));
    connect(ResultSaveToClipboardBitBtn, &QPushButton::clicked, this, Guard(this, &TVNMainForm::ResultSaveToClipboardBitBtnClick));
    connect(CopyMenuItem, &QAction::triggered, this, Guard(this, &TVNMainForm::ResultSaveToClipboardBitBtnClick));
    connect(FilePrintSourceMainMenuItem, &QAction::triggered, this, Guard(this, &TVNMainForm::FilePrintSourceMainMenuItemClick));
    connect(FilePrintResultMainMenuItem, &QAction::triggered, this, Guard(this, &TVNMainForm::FilePrintResultMainMenuItemClick));
    connect(PaletteOpenMainMenuItem, &QAction::triggered, this, Guard(this, &TVNMainForm::PaletteOpenMainMenuItemClick));
}

// Defined here and not in the header because FRunSource is a unique_ptr to TPixelGraphic, which
// the header only declares. Deleting it needs the complete type, which this file includes.
TVNMainForm::~TVNMainForm() = default;

// Puts the viewer above a button panel, with the viewer taking all extra height. Inside the panel
// the two labels stretch, which keeps the buttons at the right edge.
void TVNMainForm::BuildSourcePage() {
    SourceTabSheet = Panel("SourceTabSheet");
    auto* page = TightLayout<QVBoxLayout>(SourceTabSheet);
    page->setSpacing(0);
    SourcePGImage = Viewer("SourcePGImage");
    SourceButtonPanel = Panel("SourceButtonPanel", 0, 73);
    page->addWidget(SourcePGImage, 1);
    page->addWidget(SourceButtonPanel);

    auto* panel = TightLayout<QVBoxLayout>(SourceButtonPanel, 4);
    panel->addWidget(BevelLine(Qt::Horizontal));
    auto* row = new QHBoxLayout;
    panel->addLayout(row);
    auto* labels = new QVBoxLayout;
    SourceSizeLabel = Named<QLabel>("SourceSizeLabel");
    SourceColorLabel = Named<QLabel>("SourceColorLabel");
    labels->addWidget(SourceSizeLabel);
    labels->addWidget(SourceColorLabel);
    row->addLayout(labels, 1);
    auto* buttons = Panel("SourceRightButtonPanel", 174);
    auto* buttonColumn = TightLayout<QVBoxLayout>(buttons);
    SourceOpenBitBtn = CommandButton("SourceOpenBitBtn");
    // Opening a file needs neither a source nor a picture on the clipboard, so this button is
    // usable from the start, unlike the one for loading from the clipboard.
    SourceOpenBitBtn->setEnabled(true);
    SourceLoadFromClipboardBitBtn = CommandButton("SourceLoadFromClipboardBitBtn");
    buttonColumn->addWidget(SourceOpenBitBtn);
    buttonColumn->addWidget(SourceLoadFromClipboardBitBtn);
    row->addWidget(buttons);

    // The tab gets its text later from ApplyLanguage, through the row that bears the page's object
    // name.
    PageControl->addTab(SourceTabSheet, QString());
}

// Stacks three bands: the viewer with the colour column beside it, the size row, and the settings
// row. Only the first has a stretch factor, so the two rows keep their height when the window
// grows. Several values set here only hold until FormCreate replaces them with the stored
// settings.
void TVNMainForm::BuildResultPage() {
    ResultTabSheet = Panel("ResultTabSheet");
    auto* page = TightLayout<QVBoxLayout>(ResultTabSheet);
    page->setSpacing(0);

    // The viewer beside the colour column.
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    page->addLayout(top, 1);
    ResultPGImage = Viewer("ResultPGImage");
    top->addWidget(ResultPGImage, 1);
    ResultColorPanel = Panel("ResultColorPanel", 160);
    top->addWidget(ResultColorPanel);
    auto* colorRow = TightLayout<QHBoxLayout>(ResultColorPanel);
    colorRow->addWidget(BevelLine(Qt::Vertical));
    ResultInnerColorPanel = Panel("ResultInnerColorPanel", 140);
    colorRow->addWidget(ResultInnerColorPanel, 1);
    auto* colors = TightLayout<QVBoxLayout>(ResultInnerColorPanel, 4);
    // Adds one depth to the column: the radio button, and below it the palette box, indented by 13
    // pixels and handed back through combo. All four buttons become children of the same panel,
    // and Qt makes radio buttons with a common parent exclude each other, so no button group is
    // needed.
    auto addDepth = [&](const char* radioName, const char* comboName, QComboBox** combo) {
        auto* radio = Named<QRadioButton>(radioName);
        radio->setEnabled(false);
        colors->addWidget(radio);
        // The 24 bit depth passes null for both the box and its name, so this return must come
        // before either is used.
        if (combo == nullptr) return radio;
        *combo = Named<QComboBox>(comboName);
        (*combo)->setMinimumWidth(121);
        (*combo)->setEnabled(false);
        auto* indent = new QHBoxLayout;
        indent->setContentsMargins(13, 0, 0, 0);
        indent->addWidget(*combo);
        colors->addLayout(indent);
        return radio;
    };
    Result1BitRB = addDepth("Result1BitRB", "ResultPalette1BitComboBox", &ResultPalette1BitComboBox);
    Result4BitRB = addDepth("Result4BitRB", "ResultPalette4BitComboBox", &ResultPalette4BitComboBox);
    Result8BitRB = addDepth("Result8BitRB", "ResultPalette8BitComboBox", &ResultPalette8BitComboBox);
    Result24BitRB = addDepth("Result24BitRB", nullptr, nullptr);
    // The one depth that needs no palette, and so a valid choice while the palette boxes are still
    // empty. FormCreate does not set a depth from the settings.
    Result24BitRB->setChecked(true);
    // Takes up the spare height, which pushes the two mapping check boxes to the bottom of the
    // column.
    colors->addStretch(1);
    auto* mapping = Panel("ResultMappingPanel", 0, 49);
    auto* mappingColumn = TightLayout<QVBoxLayout>(mapping);
    ResultRGBWeightingCB = KeepsPlace(Named<QCheckBox>("ResultRGBWeightingCB"));
    ResultDitheringCB = KeepsPlace(Named<QCheckBox>("ResultDitheringCB"));
    mappingColumn->addWidget(ResultRGBWeightingCB);
    mappingColumn->addWidget(ResultDitheringCB);
    colors->addWidget(mapping);
    // Hidden explicitly, because Qt shows a window's other children along with it. They appear
    // only when setVisible(true) is called on them.
    ResultRGBWeightingCB->setVisible(false);
    ResultDitheringCB->setVisible(false);

    // The size row.
    ResultWidthHeightPanel = Panel("ResultWidthHeightPanel", 0, 41);
    page->addWidget(ResultWidthHeightPanel);
    auto* sizeColumn = TightLayout<QVBoxLayout>(ResultWidthHeightPanel, 2);
    sizeColumn->addWidget(BevelLine(Qt::Horizontal));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(4, 0, 4, 0);
    sizeColumn->addLayout(sizeRow, 1);
    ResultWidthLabel = Named<QLabel>("ResultWidthLabel");
    ResultWidthPercentEdit = SizeEdit("ResultWidthPercentEdit");
    ResultWidthPercentEdit->setToolTip(QString::fromUtf8("prozentuale Breite der Ergebnisbitmap auf die Quellbitmap bezogen"));
    // In milliseconds: the tip stays for 10 seconds, not for the time Qt would derive from the
    // length of its text.
    ResultWidthPercentEdit->setToolTipDuration(10000);
    ResultWidthPercentLabel = Named<QLabel>("ResultWidthPercentLabel", "%");
    ResultWidthPixelsEdit = SizeEdit("ResultWidthPixelsEdit");
    ResultWidthPixelsLabel = Named<QLabel>("ResultWidthPixelsLabel");
    ResultHeightLabel = Named<QLabel>("ResultHeightLabel");
    ResultHeightPercentEdit = SizeEdit("ResultHeightPercentEdit");
    ResultHeightPercentLabel = Named<QLabel>("ResultHeightPercentLabel", "%");
    ResultHeightPixelsEdit = SizeEdit("ResultHeightPixelsEdit");
    ResultHeightPixelsLabel = Named<QLabel>("ResultHeightPixelsLabel");
    ResultKeepAspectRatioCB = Named<QCheckBox>("ResultKeepAspectRatioCB");
    ResultKeepAspectRatioCB->setChecked(true);
    ResultKeepAspectRatioCB->setEnabled(false);
    // The label's shortcut letter moves the focus to its buddy. Alt+W in English and Alt+E in
    // German thus lead to the percentage field, not to the pixel field.
    ResultWidthLabel->setBuddy(ResultWidthPercentEdit);
    ResultHeightLabel->setBuddy(ResultHeightPercentEdit);
    // The casts give the braced list a single element type; without them labels and edits could
    // not stand in one list. The order of the list is the order from left to right.
    for (QWidget* control :
         {static_cast<QWidget*>(ResultWidthLabel), static_cast<QWidget*>(ResultWidthPercentEdit),
          static_cast<QWidget*>(ResultWidthPercentLabel), static_cast<QWidget*>(ResultWidthPixelsEdit),
          static_cast<QWidget*>(ResultWidthPixelsLabel)})
        sizeRow->addWidget(control);
    sizeRow->addSpacing(12);
    for (QWidget* control :
         {static_cast<QWidget*>(ResultHeightLabel), static_cast<QWidget*>(ResultHeightPercentEdit),
          static_cast<QWidget*>(ResultHeightPercentLabel), static_cast<QWidget*>(ResultHeightPixelsEdit),
          static_cast<QWidget*>(ResultHeightPixelsLabel)})
        sizeRow->addWidget(control);
    sizeRow->addSpacing(12);
    sizeRow->addWidget(ResultKeepAspectRatioCB);
    // Absorbs the remaining width, so the fields stay together at the left.
    sizeRow->addStretch(1);

    // The settings row.
    ResultButtonPanel = Panel("ResultButtonPanel", 0, 76);
    page->addWidget(ResultButtonPanel);
    auto* settingsColumn = TightLayout<QVBoxLayout>(ResultButtonPanel, 2);
    settingsColumn->addWidget(BevelLine(Qt::Horizontal));
    auto* settingsRow = new QHBoxLayout;
    settingsRow->setContentsMargins(4, 0, 4, 0);
    settingsRow->setSpacing(8);
    settingsColumn->addLayout(settingsRow, 1);
    // Gives each group of settings a parent widget of its own. Besides the layout this matters for
    // the radio buttons: they exclude each other only among siblings, so choosing a frame leaves
    // the precision choice alone.
    auto group = [&](const char* name, int minimumWidth) {
        QWidget* panel = Panel(name, minimumWidth);
        TightLayout<QVBoxLayout>(panel);
        return panel;
    };
    // The cast is unchecked and holds only for panels made by group above, which installs a
    // QVBoxLayout on them.
    auto column = [](QWidget* panel) { return static_cast<QVBoxLayout*>(panel->layout()); };

    PrecisionPanel = group("PrecisionPanel", 73);
    ResultPrecisionLabel = Named<QLabel>("ResultPrecisionLabel");
    ResultStretchModePreciseRB = Named<QRadioButton>("ResultStretchModePreciseRB");
    ResultStretchModeFastRB = Named<QRadioButton>("ResultStretchModeFastRB");
    ResultStretchModeFastRB->setChecked(true);
    ResultStretchModePreciseRB->setEnabled(false);
    ResultStretchModeFastRB->setEnabled(false);
    ResultPrecisionLabel->setBuddy(ResultStretchModePreciseRB);
    column(PrecisionPanel)->addWidget(ResultPrecisionLabel);
    column(PrecisionPanel)->addWidget(ResultStretchModePreciseRB);
    column(PrecisionPanel)->addWidget(ResultStretchModeFastRB);
    column(PrecisionPanel)->addStretch(1);

    SharpenPanel = group("SharpenPanel", 142);
    SharpenLabel = Named<QLabel>("SharpenLabel");
    SharpenTrackBar = Named<QSlider>("SharpenTrackBar", Qt::Horizontal);
    SharpenTrackBar->setRange(0, 100);
    SharpenTrackBar->setValue(0);
    SharpenTrackBar->setTickInterval(10);
    SharpenTrackBar->setTickPosition(QSlider::TicksBelow);
    SharpenTrackBar->setEnabled(false);
    SharpenPercentLabel = Named<QLabel>("SharpenPercentLabel");
    // Reserves room for the longest text the 0 to 100 range can give, so the slider beside it does
    // not change its length as the number goes from 9% to 10% or 100%.
    SharpenPercentLabel->setMinimumWidth(SharpenPercentLabel->fontMetrics().horizontalAdvance("100%"));
    SharpenLabel->setBuddy(SharpenTrackBar);
    column(SharpenPanel)->addWidget(SharpenLabel);
    auto* sharpenRow = new QHBoxLayout;
    sharpenRow->addWidget(SharpenTrackBar, 1);
    sharpenRow->addWidget(SharpenPercentLabel);
    column(SharpenPanel)->addLayout(sharpenRow);
    column(SharpenPanel)->addStretch(1);

    FramePanel = group("FramePanel", 91);
    BorderLabel = Named<QLabel>("BorderLabel");
    NoBorderRB = Named<QRadioButton>("NoBorderRB");
    RectBorderRB = Named<QRadioButton>("RectBorderRB");
    OvalBorderRB = Named<QRadioButton>("OvalBorderRB");
    BorderLabel->setBuddy(NoBorderRB);
    for (QWidget* control : {static_cast<QWidget*>(BorderLabel), static_cast<QWidget*>(NoBorderRB),
                             static_cast<QWidget*>(RectBorderRB), static_cast<QWidget*>(OvalBorderRB)})
        column(FramePanel)->addWidget(control);
    column(FramePanel)->addStretch(1);

    // Has no least width of its own, but is the one panel in the settings row with a stretch
    // factor. It takes the spare width and so holds the save buttons at the right edge.
    InterferencePanel = group("InterferencePanel", 0);
    InterferenceLabel = KeepsPlace(Named<QLabel>("InterferenceLabel"));
    InterferenceCB = KeepsPlace(Named<QCheckBox>("InterferenceCB"));
    column(InterferencePanel)->addWidget(InterferenceLabel);
    column(InterferencePanel)->addWidget(InterferenceCB);
    column(InterferencePanel)->addStretch(1);
    // Shown only for a source whose extent shrinks from 2n + 1 to n; there is none yet.
    InterferenceLabel->setVisible(false);
    InterferenceCB->setVisible(false);

    ResultRightButtonPanel = group("ResultRightButtonPanel", 170);
    ResultSaveToFileAsBitBtn = CommandButton("ResultSaveToFileAsBitBtn");
    ResultSaveToClipboardBitBtn = CommandButton("ResultSaveToClipboardBitBtn");
    column(ResultRightButtonPanel)->addWidget(ResultSaveToFileAsBitBtn);
    column(ResultRightButtonPanel)->addWidget(ResultSaveToClipboardBitBtn);
    column(ResultRightButtonPanel)->addStretch(1);

    settingsRow->addWidget(PrecisionPanel);
    settingsRow->addWidget(SharpenPanel);
    settingsRow->addWidget(FramePanel);
    settingsRow->addWidget(InterferencePanel, 1);
    settingsRow->addWidget(ResultRightButtonPanel);

    PageControl->addTab(ResultTabSheet, QString());
}

// Creates actions and menus as children of the window. Options is an action placed directly in the
// menu bar with no menu below it, so a single click runs it.
void TVNMainForm::BuildMenu() {
    auto action = [this](const char* name) { return Named<QAction>(name, this); };
    FileMainMenuItem = Named<QMenu>("FileMainMenuItem", this);
    FileOpenMainMenuItem = action("FileOpenMainMenuItem");
    FileSaveAsMainMenuItem = action("FileSaveAsMainMenuItem");
    PaletteOpenMainMenuItem = action("PaletteOpenMainMenuItem");
    FilePrintSourceMainMenuItem = action("FilePrintSourceMainMenuItem");
    FilePrintResultMainMenuItem = action("FilePrintResultMainMenuItem");
    EndMainMenuItem = action("EndMainMenuItem");
    FileMainMenuItem->addAction(FileOpenMainMenuItem);
    FileMainMenuItem->addAction(FileSaveAsMainMenuItem);
    FileMainMenuItem->addSeparator();
    FileMainMenuItem->addAction(PaletteOpenMainMenuItem);
    FileMainMenuItem->addSeparator();
    FileMainMenuItem->addAction(FilePrintSourceMainMenuItem);
    FileMainMenuItem->addAction(FilePrintResultMainMenuItem);
    FileMainMenuItem->addSeparator();
    FileMainMenuItem->addAction(EndMainMenuItem);

    EditMainMenuItem = Named<QMenu>("EditMainMenuItem", this);
    CopyMenuItem = action("CopyMenuItem");
    PasteMenuItem = action("PasteMenuItem");
    EditMainMenuItem->addAction(CopyMenuItem);
    EditMainMenuItem->addAction(PasteMenuItem);

    OptionsMainMenuItem = action("OptionsMainMenuItem");

    HelpMainMenuItem = Named<QMenu>("HelpMainMenuItem", this);
    HilfeInhaltMenuItem = action("HilfeInhaltMenuItem");
    Info2 = action("Info2");
    Info2->setText("In&fo...");
    HelpMainMenuItem->addAction(HilfeInhaltMenuItem);
    HelpMainMenuItem->addSeparator();
    HelpMainMenuItem->addAction(Info2);

    menuBar()->setObjectName("MainMenu");
    menuBar()->addMenu(FileMainMenuItem);
    menuBar()->addMenu(EditMainMenuItem);
    menuBar()->addAction(OptionsMainMenuItem);
    menuBar()->addMenu(HelpMainMenuItem);

    connect(EndMainMenuItem, &QAction::triggered, this, Guard(this, &TVNMainForm::EndMainMenuItemClick));
    connect(Info2, &QAction::triggered, this, Guard(this, &TVNMainForm::Info2Click));
    // Queued, so that the menu bar has let go of the item before the dialog's modal loop
    // starts; else the item stays highlighted behind the dialog.
    connect(OptionsMainMenuItem, &QAction::triggered, this, Guard(this, &TVNMainForm::OptionsMainMenuItemClick),
            Qt::QueuedConnection);
    connect(HilfeInhaltMenuItem, &QAction::triggered, this, Guard(this, &TVNMainForm::HilfeInhaltMenuItemClick));
}

// The order matters. Both viewers get their empty pictures first, then the controls take their
// values, and only then are the change signals connected. UpdateControls follows once the controls
// are complete, and the picture from the command line comes last.
void TVNMainForm::FormCreate(const QStringList& arguments) {
    // The arrow comes back when the window is shown.
    if (!FWaitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors form a stack, and each push needs its own restore. The flag records the one
    // pushed here, so a second call does not push another and showEvent knows that it has one to
    // remove.
    FWaitCursor = true;
    FStageText.clear();
    // From here on both viewers always hold a picture, possibly an empty one.
    SourcePGImage->SetPixelGraphic(std::make_unique<TPixelGraphic>());
    ResultPGImage->SetPixelGraphic(std::make_unique<TPixelGraphic>());
    FBusy = false;

    // Qt refuses to uncheck the checked button of an exclusive group. If fast is checked and the
    // setting is not smFast, this line changes nothing; the next one checks precise, and that
    // unchecks fast.
    ResultStretchModeFastRB->setChecked(AppSettings.StretchMode == TStretchMode::smFast);
    ResultStretchModePreciseRB->setChecked(AppSettings.StretchMode != TStretchMode::smFast);
    SharpenTrackBar->setValue(AppSettings.Sharpen);
    // Written by hand because moving the slider triggers no handler yet.
    SharpenPercentLabel->setText(QString::number(AppSettings.Sharpen) + '%');
    // Two flags make three choices, and exactly one of these conditions is true. Without DoBorder
    // it is none, whatever BorderEllipse says; with DoBorder, BorderEllipse decides between oval
    // and rectangular.
    NoBorderRB->setChecked(!AppSettings.DoBorder);
    RectBorderRB->setChecked(AppSettings.DoBorder && !AppSettings.BorderEllipse);
    OvalBorderRB->setChecked(AppSettings.DoBorder && AppSettings.BorderEllipse);
    InterferenceCB->setChecked(AppSettings.MinimizeInterference);
    ResultKeepAspectRatioCB->setChecked(AppSettings.KeepAspectRatio);
    ResultRGBWeightingCB->setChecked(AppSettings.RGBWeighting);
    ResultDitheringCB->setChecked(AppSettings.Dithering);
    ResultWidthPercentEdit->setText(FloatToText(AppSettings.WidthPercent));
    ResultHeightPercentEdit->setText(FloatToText(AppSettings.HeightPercent));
    // Without a source there is no pixel size. The percentages above are what the settings keep,
    // and they give the pixel sizes once a source arrives.
    ResultWidthPixelsEdit->setText("0");
    ResultHeightPixelsEdit->setText("0");
    // Must follow the assignments above: setText, setChecked and setValue emit the same change
    // signals as user input, so connecting earlier would have each of them handled as a change.
    ConnectResultEvents();
    PageControl->setCurrentWidget(SourceTabSheet);
    // The clipboard signals only later changes, so what it already holds at the start has to be
    // looked at once here.
    ClipboardChanged();

    // The controls follow the empty source also when the picture named then can't be read.
    UpdateControls(nullptr, {.SourceChanged = true, .RefreshPalettes = true});
    // Only the first argument counts; any others are ignored. Without arguments the empty source
    // stays.
    if (!arguments.isEmpty()) LoadSource(GetLongFileName(arguments.first()));
}

// Can be called again whenever Language changes, since it only sets texts on existing objects.
// PageControl is passed along because a tab's text belongs to the tab widget and not to the page.
// A renamed control needs the same new name in the Captions table.
void TVNMainForm::ApplyLanguage() {
    ApplyCaptions(*this, Captions, PageControl, Language);
    PGGermanMessages = GermanLanguage();
    // Qt's own texts, in the file dialogs and standard buttons, follow too.
    ApplyQtTranslations();
}

// Goes through close(), so leaving by the menu passes through closeEvent and stops a computation
// just as the window's close button does.
void TVNMainForm::EndMainMenuItemClick() { close(); }

void TVNMainForm::Info2Click() {
    // The pointer stays null until SetAboutForm is called, and the command does nothing until
    // then.
    if (FAboutForm != nullptr) FAboutForm->exec();
}

// Language is read at the moment of the click, so the help follows a change of language without
// further steps.
void TVNMainForm::HilfeInhaltMenuItemClick() { ShowHelp(Language, HelpContents); }

// Qt does not support exceptions that leave an event handler, so the stop runs inside Guarded,
// while accept() stands outside that block.
void TVNMainForm::closeEvent(QCloseEvent* event) {
    // Closing is never refused; a running computation stops at its next row.
    Guarded([this] { StopProcessing(); });
    event->accept();
}

void TVNMainForm::showEvent(QShowEvent* event) {
    Guarded([this] {
        // A window can receive several show events. The flag limits the restore to the first one
        // after FormCreate; without it, a later show could remove an override cursor that other
        // code had set.
        if (FWaitCursor) QApplication::restoreOverrideCursor();
        FWaitCursor = false;
        // Files can be dropped from the first show on; repeating the call at a later show changes
        // nothing.
        setAcceptDrops(true);
    });
    QMainWindow::showEvent(event);
}

}  // namespace varnelo

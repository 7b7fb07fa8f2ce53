/*
 * Builds the options dialog, moves its values between the controls and a plain structure, and
 * enables its buttons according to what has been typed. The caller constructs the form, hands in
 * the values with SetValues, runs it, and fetches them with Values after OK; the dialog itself
 * writes nothing to the settings. Both directions go through the one list in ForEachControl,
 * visited by TShow to fill the controls and by TRead to read them. Typed texts travel unparsed,
 * and ValidateInput judges them. The chosen language shows at once in the dialog's own captions,
 * and the JPEG test runs with the choices as they stand in the controls.
 */
#include "app/VNOptionsForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>
#include <utility>
#include <vector>

#include "app/Captions.h"
#include "app/MultiRowTabs.h"
#include "app/Settings.h"
#include "app/VNJPEGPreviewForm.h"
#include "app/Widgets.h"
#include "components/viewer/PGImage.h"
#include "engine/image/PixelGraphic.h"
#include "platform/ErrorBox.h"
#include "platform/Language.h"

namespace varnelo {

namespace {

// The title stays empty here and is filled in by ApplyLanguage. Pages appear in the order in which
// they are added.
QWidget* Page(const char* name, QTabWidget* pages) {
    auto* page = Named<QWidget>(name, pages);
    pages->addTab(page, QString());
    return page;
}

// Each entry is tied to a control by the object name given to it when it is made, so the two have
// to be changed together. Texts that are alike in both languages, such as OK and MB, are set once
// where the control is made and have no entry.
constexpr TCaption OptionsCaptions[] = {
    {"CancelButton", {.de = "Abbruch", .en = "Cancel"}},
    {"LangTabSheet", {.de = "Sprache/Language", .en = "Language/Sprache"}},
    {"OptionsEnglishRB", {.de = "Englisch/English", .en = "English/Englisch"}},
    {"OptionsDeutschRB", {.de = "Deutsch/German", .en = "German/Deutsch"}},
    {"MemTabSheet", {.de = "Speicher-Warnung", .en = "Memory warning"}},
    {"MemLabel",
     {.de = "Warnung anzeigen, wenn der Speicherbedarf für eine Berechnung voraussichtlich größer ist als:",
      .en = "Display warning if the memory needed for a calculation is probably more than:"}},
    {"OptPalTabSheet", {.de = "Optimierte Palette", .en = "Optimized palette"}},
    {"OptPalSizeLabel", {.de = "Größe:", .en = "Size:"}},
    {"OptPalEntriesLabel", {.de = "Einträge", .en = "Entries"}},
    {"OptPalIncludeSysColCB", {.de = "16 Windows Systemfarben einbeziehen", .en = "Include 16 Windows system-colors"}},
    {"SearchPalTabSheet", {.de = "Suche in unbekannten Paletten", .en = "Search in unknown palettes"}},
    {"SearchColorPreciseRB", {.de = "Genau", .en = "Precise"}},
    {"SearchColorFastRB", {.de = "Schnell", .en = "Fast"}},
    {"JPEGTabSheet", {.de = "JPEG-Dateiformat", .en = "JPEG-file-format"}},
    {"JPEGWLabel", {.de = "Schreiben", .en = "Write"}},
    {"JPEGWIntFastRB", {.de = "Integer, schnell", .en = "Integer, fast"}},
    {"JPEGRIntFastRB", {.de = "Integer, schnell", .en = "Integer, fast"}},
    {"JPEGWIntPreciseRB", {.de = "Integer, genau", .en = "Integer, precise"}},
    {"JPEGRIntPreciseRB", {.de = "Integer, genau", .en = "Integer, precise"}},
    {"JPEGWFloatRB", {.de = "Fließkomma", .en = "Float"}},
    {"JPEGRFloatRB", {.de = "Fließkomma", .en = "Float"}},
    {"JPEGWQualityLabel", {.de = "Qualität (0...100)", .en = "Quality (0...100)"}},
    {"JPEGRLabel", {.de = "Lesen", .en = "Read"}},
    {"JPEGPrevButton", {.de = "Testen...", .en = "Test..."}},
    {"PNGTabSheet", {.de = "PNG-Dateiformat", .en = "PNG-file-format"}},
    {"PNGGammaCorrectionOnReadCB", {.de = "Gamma-Korrektur beim Lesen", .en = "Gamma-correction on read"}},
    {"PNGWriteGammaCB", {.de = "Gamma-Wert in Datei schreiben", .en = "Write gamma to file"}},
    {"ScreenGammaLabel", {.de = "Bidschirm-Gamma:", .en = "Screen-gamma:"}},
    {"PXMTabSheet", {.de = "PBM, PGM, PPM-Dateiformate", .en = "PBM, PGM, PPM-file-formats"}},
    {"PXMBinaryRB", {.de = "Binäre Dateien schreiben", .en = "Write binary files"}},
    {"PXMASCIIRB", {.de = "ASCII Dateien schreiben", .en = "Write ASCII files"}},
    {"FrameTabSheet", {.de = "Rahmen", .en = "Frame"}},
    {"FrameSizeLabel", {.de = "Breite:", .en = "Width:"}},
    {"FrameChooseColorBtn", {.de = "Wählen...", .en = "Choose..."}},
    {"FrameColorLabel", {.de = "Farbe:", .en = "Color:"}},
};

QColor ColorOf(TRGB color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

// Radio buttons of one choice, each with the value it stands for.
template <class T>
using TRadios = std::vector<std::pair<QRadioButton*, T>>;

// The three radio buttons of a DCT method: integer fast 1, integer precise 0, floating point 2.
TRadios<std::uint8_t> MethodRadios(QRadioButton* fast, QRadioButton* precise, QRadioButton* floating) {
    return {{fast, 1}, {precise, 0}, {floating, 2}};
}

// Each of the dialog's values beside the controls that show it, the one list that both
// SetValues and Values go through, in the order the controls are set.
template <class TForm, class TValues, class TVisit>
void ForEachControl(TForm& form, TValues& values, TVisit&& visit) {
    // Form and values are both template parameters, so that one of them can be const: TShow gets
    // const values and a form to change, TRead a const form and values to change. The types of
    // each pair select the visitor's overload. A new option needs its line here, and then both
    // directions know it.
    visit(values.Language, TRadios<int>{{form.OptionsEnglishRB, LangEnglish}, {form.OptionsDeutschRB, LangGerman}});
    visit(values.Texts.OptPalSize, form.OptPalSizeEdit);
    visit(values.OptimizedPaletteIncludeSys, form.OptPalIncludeSysColCB);
    visit(values.FastUnknownPalette, TRadios<bool>{{form.SearchColorFastRB, true}, {form.SearchColorPreciseRB, false}});
    visit(values.JPEGCompMethod, MethodRadios(form.JPEGWIntFastRB, form.JPEGWIntPreciseRB, form.JPEGWFloatRB));
    visit(values.Texts.JPEGQuality, form.JPEGWQualityEdit);
    visit(values.JPEGDecompMethod, MethodRadios(form.JPEGRIntFastRB, form.JPEGRIntPreciseRB, form.JPEGRFloatRB));
    visit(values.PXMWriteBinary, TRadios<bool>{{form.PXMBinaryRB, true}, {form.PXMASCIIRB, false}});
    visit(values.GammaCorrectionOnRead, form.PNGGammaCorrectionOnReadCB);
    visit(values.PNGWriteGamma, form.PNGWriteGammaCB);
    visit(values.Texts.ScreenGamma, form.ScreenGammaEdit);
    // The whole form is passed because the color is kept in a field of the form and the frame on
    // the page merely shows it.
    visit(values.BorderColor, form);
    visit(values.Texts.FrameWidth, form.FrameEdit);
    visit(values.Texts.MemWarning, form.MemEdit);
}

// The controls from the values: a choice ticks the radio button of its value, and none when
// it has none.
struct TShow {
    // Setting a text that differs from the old one raises textChanged, so filling the dialog also
    // runs the handler connected to the edits.
    void operator()(const QString& text, QLineEdit* edit) const { edit->setText(text); }
    void operator()(bool on, QCheckBox* box) const { box->setChecked(on); }
    void operator()(TRGB color, TVNOptionsForm& form) const { form.SetFrameColor(color); }
    template <class TValue, class T>
    void operator()(const TValue& value, const TRadios<T>& radios) const {
        // With the DCT methods, 2 ticks floating point and 7 would tick nothing. Nothing is
        // unticked explicitly either: a value without a button leaves the earlier choice standing.
        for (const auto& [radio, meaning] : radios)
            if (value == meaning) radio->setChecked(true);
    }
};

// The values from the controls: a choice without a ticked radio button is empty, or false.
struct TRead {
    void operator()(QString& text, const QLineEdit* edit) const { text = edit->text(); }
    void operator()(bool& on, const QCheckBox* box) const { on = box->isChecked(); }
    void operator()(TRGB& color, const TVNOptionsForm& form) const { color = form.FrameColor(); }
    template <class TValue, class T>
    void operator()(TValue& value, const TRadios<T>& radios) const {
        // Cleared first, so that an old value can't survive when no button is ticked. The value
        // may have another type than the meanings, which is why the two are separate template
        // parameters.
        value = TValue{};
        for (const auto& [radio, meaning] : radios)
            if (radio->isChecked()) value = meaning;
    }
};

}  // namespace

// The result viewer supplies the picture for the JPEG test. It may be null, which is checked at
// each use, and it must outlive the dialog, since the pointer is kept.
TVNOptionsForm::TVNOptionsForm(TPGImage* result, QWidget* parent) : QDialog(parent), FResult(result) {
    setObjectName("VNOptionsForm");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(352, 282);

    // Made in the order that Tab walks: the tab rows, each page's controls, OK, Cancel.
    OptionsPageControl = Named<QTabWidget>("OptionsPageControl", this);
    // Stands above the pages in the window layout. It has to exist before ApplyLanguage, which
    // refreshes it.
    OptionsTabs = new TMultiRowTabs(OptionsPageControl, this);
    BuildPages();
    Panel1 = Named<QWidget>("Panel1", this);
    Panel1->setFixedHeight(59);
    OKButton = Named<QPushButton>("OKButton", Panel1);
    OKButton->setText("OK");
    // Enter presses OK, but only while ValidateInput has it enabled.
    OKButton->setDefault(true);
    CancelButton = Named<QPushButton>("CancelButton", Panel1);
    // These two decide what exec() returns, and the caller takes the values over only after
    // accept.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(4, 4, 4, 0);
    window->setSpacing(0);
    window->addWidget(OptionsTabs);
    window->addWidget(OptionsPageControl, 1);
    window->addWidget(Panel1);

    // The creation handler: captions by the setting, the progress text empty, the checks on
    // the placeholder texts.
    ApplyLanguage(Language);
    // The label has no caption in the table; it is filled only while a JPEG test is running.
    JPEGPrevActionLabel->clear();
    ValidateInput();
}

// Makes every page with its controls and layout. The member pointers are set here, so nothing that
// reads the controls, such as Values or ValidateInput, may run before this has finished.
void TVNOptionsForm::BuildPages() {
    // Language.
    LangTabSheet = Page("LangTabSheet", OptionsPageControl);
    OptionsEnglishRB = Named<QRadioButton>("OptionsEnglishRB", LangTabSheet);
    OptionsDeutschRB = Named<QRadioButton>("OptionsDeutschRB", LangTabSheet);
    auto* lang = new QVBoxLayout(LangTabSheet);
    lang->addWidget(OptionsEnglishRB);
    lang->addWidget(OptionsDeutschRB);
    lang->addStretch();
    // Ticking a radio button from code switches the captions too.
    connect(OptionsEnglishRB, &QRadioButton::toggled, this, Guard([this](bool on) { if (on) ApplyLanguage(LangEnglish); }));
    // A change of language toggles two buttons, the one going off and the one going on. The test
    // lets only the newly ticked one act, so the captions are set once.
    connect(OptionsDeutschRB, &QRadioButton::toggled, this, Guard([this](bool on) { if (on) ApplyLanguage(LangGerman); }));

    // Memory warning.
    MemTabSheet = Page("MemTabSheet", OptionsPageControl);
    MemLabel = Named<QLabel>("MemLabel", MemTabSheet);
    MemLabel->setWordWrap(true);
    MemEdit = Named<QLineEdit>("MemEdit", MemTabSheet);
    MB = Named<QLabel>("MB", MemTabSheet);
    MB->setText("MB");
    auto* mem = new QGridLayout(MemTabSheet);
    mem->addWidget(MemLabel, 0, 0, 1, 3);
    mem->addWidget(MemEdit, 1, 0);
    mem->addWidget(MB, 1, 1);
    // The empty third column and third row take all the spare room, which keeps the controls
    // together at the top left. The other grid pages do the same with their last column and row.
    mem->setColumnStretch(2, 1);
    mem->setRowStretch(2, 1);

    // Optimized palette.
    OptPalTabSheet = Page("OptPalTabSheet", OptionsPageControl);
    OptPalSizeLabel = Named<QLabel>("OptPalSizeLabel", OptPalTabSheet);
    OptPalSizeEdit = Named<QLineEdit>("OptPalSizeEdit", OptPalTabSheet);
    OptPalEntriesLabel = Named<QLabel>("OptPalEntriesLabel", OptPalTabSheet);
    OptPalIncludeSysColCB = KeepsPlace(Named<QCheckBox>("OptPalIncludeSysColCB", OptPalTabSheet));
    auto* optPal = new QGridLayout(OptPalTabSheet);
    optPal->addWidget(OptPalSizeLabel, 0, 0);
    optPal->addWidget(OptPalSizeEdit, 0, 1);
    optPal->addWidget(OptPalEntriesLabel, 0, 2);
    optPal->addWidget(OptPalIncludeSysColCB, 1, 0, 1, 4);
    optPal->setColumnStretch(3, 1);
    optPal->setRowStretch(2, 1);

    // Frame.
    FrameTabSheet = Page("FrameTabSheet", OptionsPageControl);
    FrameSizeLabel = Named<QLabel>("FrameSizeLabel", FrameTabSheet);
    FrameEdit = Named<QLineEdit>("FrameEdit", FrameTabSheet);
    FrameColorLabel = Named<QLabel>("FrameColorLabel", FrameTabSheet);
    FrameShape = Named<QFrame>("FrameShape", FrameTabSheet);
    FrameShape->setFrameShape(QFrame::Box);
    FrameShape->setFixedSize(41, 25);
    // Without this the frame would not paint the palette's window color, and that is how
    // SetFrameColor makes the color visible.
    FrameShape->setAutoFillBackground(true);
    FrameChooseColorBtn = Named<QPushButton>("FrameChooseColorBtn", FrameTabSheet);
    // Made once and owned by the form, so the same color dialog serves every click on the button.
    FrameColorDialog = Named<QColorDialog>("FrameColorDialog", this);
    auto* frame = new QGridLayout(FrameTabSheet);
    frame->addWidget(FrameSizeLabel, 0, 0);
    frame->addWidget(FrameEdit, 0, 1);
    frame->addWidget(FrameColorLabel, 1, 0);
    frame->addWidget(FrameShape, 1, 1);
    frame->addWidget(FrameChooseColorBtn, 1, 2);
    frame->setColumnStretch(3, 1);
    frame->setRowStretch(2, 1);
    // Gives the frame the field's initial color, so that the two agree even before SetValues is
    // called.
    SetFrameColor(FFrameColor);
    connect(FrameChooseColorBtn, &QPushButton::clicked, this, Guard(this, &TVNOptionsForm::FrameChooseColorBtnClick));

    // Search in unknown palettes.
    SearchPalTabSheet = Page("SearchPalTabSheet", OptionsPageControl);
    SearchColorFastRB = Named<QRadioButton>("SearchColorFastRB", SearchPalTabSheet);
    SearchColorPreciseRB = Named<QRadioButton>("SearchColorPreciseRB", SearchPalTabSheet);
    auto* search = new QVBoxLayout(SearchPalTabSheet);
    // The order of the layout decides what stands on top: Precise comes first although it is made
    // second.
    search->addWidget(SearchColorPreciseRB);
    search->addWidget(SearchColorFastRB);
    search->addStretch();

    // JPEG.
    JPEGTabSheet = Page("JPEGTabSheet", OptionsPageControl);
    // Makes a label and three radio buttons on a panel of their own, for writing and again for
    // reading. The separate panels matter: Qt treats radio buttons with the same parent as one
    // exclusive group, so on a common parent a choice for reading would untick the one for
    // writing. The created controls are handed back through the references and pointers to the
    // form's members.
    const auto methodPanel = [this](const char* panelName, const char* labelName, std::array<const char*, 3> radioNames,
                                    QLabel*& label, std::array<QRadioButton**, 3> radios) {
        auto* panel = Named<QWidget>(panelName, JPEGTabSheet);
        label = Named<QLabel>(labelName, panel);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(label);
        for (int i = 0; i < 3; ++i) {
            *radios[i] = Named<QRadioButton>(radioNames[i], panel);
            column->addWidget(*radios[i]);
        }
        return panel;
    };
    // Names and member pointers are matched by position, so both lists must keep the order fast,
    // precise, floating point.
    JPEGWPanel = methodPanel("JPEGWPanel", "JPEGWLabel", {"JPEGWIntFastRB", "JPEGWIntPreciseRB", "JPEGWFloatRB"},
                             JPEGWLabel, {&JPEGWIntFastRB, &JPEGWIntPreciseRB, &JPEGWFloatRB});
    JPEGRPanel = methodPanel("JPEGRPanel", "JPEGRLabel", {"JPEGRIntFastRB", "JPEGRIntPreciseRB", "JPEGRFloatRB"},
                             JPEGRLabel, {&JPEGRIntFastRB, &JPEGRIntPreciseRB, &JPEGRFloatRB});
    JPEGWQualityLabel = Named<QLabel>("JPEGWQualityLabel", JPEGTabSheet);
    JPEGWQualityEdit = Named<QLineEdit>("JPEGWQualityEdit", JPEGTabSheet);
    JPEGPrevButton = Named<QPushButton>("JPEGPrevButton", JPEGTabSheet);
    JPEGPrevActionLabel = Named<QLabel>("JPEGPrevActionLabel", JPEGTabSheet);
    // Made without a parent, as are the other inner layouts of this page; each gets its owner when
    // it is added to the layout around it.
    auto* quality = new QHBoxLayout;
    quality->addWidget(JPEGWQualityLabel);
    quality->addWidget(JPEGWQualityEdit);
    auto* write = new QVBoxLayout;
    write->addWidget(JPEGWPanel);
    write->addLayout(quality);
    auto* panels = new QHBoxLayout;
    panels->addLayout(write);
    panels->addSpacing(16);
    // Aligned to the top, so that the reading methods stay level with the writing ones, whose
    // column is taller by the quality line.
    panels->addWidget(JPEGRPanel, 0, Qt::AlignTop);
    panels->addStretch();
    auto* test = new QHBoxLayout;
    test->addWidget(JPEGPrevButton);
    // The stretch gives the progress text the rest of the line beside the button.
    test->addWidget(JPEGPrevActionLabel, 1);
    auto* jpeg = new QVBoxLayout(JPEGTabSheet);
    jpeg->addLayout(panels);
    jpeg->addStretch();
    jpeg->addLayout(test);
    connect(JPEGPrevButton, &QPushButton::clicked, this, Guard(this, &TVNOptionsForm::JPEGPrevButtonClick));

    // PNG.
    PNGTabSheet = Page("PNGTabSheet", OptionsPageControl);
    PNGGammaCorrectionOnReadCB = Named<QCheckBox>("PNGGammaCorrectionOnReadCB", PNGTabSheet);
    PNGWriteGammaCB = Named<QCheckBox>("PNGWriteGammaCB", PNGTabSheet);
    ScreenGammaLabel = Named<QLabel>("ScreenGammaLabel", PNGTabSheet);
    ScreenGammaEdit = Named<QLineEdit>("ScreenGammaEdit", PNGTabSheet);
    auto* png = new QGridLayout(PNGTabSheet);
    png->addWidget(PNGGammaCorrectionOnReadCB, 0, 0, 1, 3);
    png->addWidget(PNGWriteGammaCB, 1, 0, 1, 3);
    png->addWidget(ScreenGammaLabel, 2, 0);
    png->addWidget(ScreenGammaEdit, 2, 1);
    png->setColumnStretch(2, 1);
    png->setRowStretch(3, 1);

    // PBM, PGM, PPM.
    PXMTabSheet = Page("PXMTabSheet", OptionsPageControl);
    PXMBinaryRB = Named<QRadioButton>("PXMBinaryRB", PXMTabSheet);
    PXMASCIIRB = Named<QRadioButton>("PXMASCIIRB", PXMTabSheet);
    auto* pxm = new QVBoxLayout(PXMTabSheet);
    pxm->addWidget(PXMBinaryRB);
    pxm->addWidget(PXMASCIIRB);
    pxm->addStretch();

    // Connected at the very end, when the controls of all pages exist. Only the edits are listed,
    // because the validity depends on typed texts; check boxes and radio buttons can't hold a
    // wrong value.
    for (QLineEdit* edit : {OptPalSizeEdit, FrameEdit, JPEGWQualityEdit, ScreenGammaEdit, MemEdit}) {
        edit->setMaximumWidth(80);
        connect(edit, &QLineEdit::textChanged, this, Guard(this, &TVNOptionsForm::EditChange));
    }
}

// Takes the language as a parameter instead of reading the setting, so a language that is merely
// ticked shows in this dialog while the setting keeps its value. The tab rows are refreshed last,
// as the captions just set include the tab titles.
void TVNOptionsForm::ApplyLanguage(int language) {
    setWindowTitle(UiText({.de = "Optionen", .en = "Options"}, language));
    ApplyCaptions(*this, OptionsCaptions, OptionsPageControl, language);
    OptionsTabs->Refresh();
}

// Works from the current contents of the controls, so it can be called at any time once the pages
// are built.
void TVNOptionsForm::ValidateInput() {
    const TPixelGraphic* picture = FResult != nullptr ? FResult->GetPixelGraphic() : nullptr;
    // A missing viewer, a missing picture and an emptied one all count as no result, and
    // ValidateOptions takes that into account.
    const bool haveResult = picture != nullptr && picture->GetWidth() > 0 && picture->GetHeight() > 0;
    const TOptionsValidity validity = ValidateOptions(Values().Texts, haveResult);
    OKButton->setEnabled(validity.OK);
    JPEGPrevButton->setEnabled(validity.Test);
    // The box is hidden, not unticked, so its value is still read by Values and comes back with
    // the box.
    OptPalIncludeSysColCB->setVisible(validity.SysColors);
}

// Keeps the field and the frame on the page together; setting the field alone would leave the old
// color on show.
void TVNOptionsForm::SetFrameColor(TRGB color) {
    FFrameColor = color;
    QPalette palette = FrameShape->palette();
    palette.setColor(QPalette::Window, ColorOf(color));
    FrameShape->setPalette(palette);
}

// The controls react while they are being filled: ticking a language switches the captions, and
// changed texts raise their signal.
void TVNOptionsForm::SetValues(const TOptionsDialogValues& values) { ForEachControl(*this, values, TShow{}); }

// The texts come back just as typed and may be invalid while the dialog is open. Whoever needs a
// number has to parse it and handle failure, as JPEGPrevButtonClick does.
TOptionsDialogValues TVNOptionsForm::Values() const {
    TOptionsDialogValues values;
    ForEachControl(*this, values, TRead{});
    return values;
}

// Starts on the language page, whichever page was open before. The check is repeated because the
// values were filled in after the constructor made its own.
void TVNOptionsForm::FormShow() {
    OptionsPageControl->setCurrentWidget(LangTabSheet);
    // The dialog opens with the keyboard on the tab rows.
    OptionsTabs->setFocus(Qt::TabFocusReason);
    ValidateInput();
}

void TVNOptionsForm::showEvent(QShowEvent* event) {
    // Done before the base class handles the event.
    Guarded([this] { FormShow(); });
    QDialog::showEvent(event);
}

void TVNOptionsForm::FrameChooseColorBtnClick() {
    // The color dialog is reused, so it is set to the current frame color each time; otherwise it
    // could open with a color that was picked and then cancelled.
    FrameColorDialog->setCurrentColor(ColorOf(FFrameColor));
    if (FrameColorDialog->exec() != QDialog::Accepted) return;
    const QColor chosen = FrameColorDialog->currentColor();
    // Only red, green and blue are taken over. The choice stays within the dialog until the caller
    // fetches the values.
    SetFrameColor(MakeRGB(chosen.red(), chosen.green(), chosen.blue()));
}

// Runs a test with the quality and methods now in the controls, whether or not they are ever
// accepted with OK, and then shows the preview form with the figures.
void TVNOptionsForm::JPEGPrevButtonClick() {
    TVNJPEGPreviewForm preview(this);
    const auto stage = [&](TJPEGTestStage now) {
        JPEGPrevActionLabel->setText(JPEGTestStageText(now));
        // The test runs on the interface thread inside this handler. repaint() draws at once,
        // whereas an ordinary update would wait for the event loop and the stages would not be
        // seen.
        JPEGPrevActionLabel->repaint();
    };
    const TOptionsDialogValues values = Values();
    // A text that is no number gives an empty optional, so it has to be tested before the value is
    // used. The range 0 to 100 also guarantees that the quality fits the 8 bits it is cast to
    // below: 300 would otherwise turn into 44.
    const std::optional<int> quality = OptionInteger(values.Texts.JPEGQuality);
    if (!quality || *quality < 0 || *quality > 100) return;  // the button is disabled then
    const TJPEGTestChoice choice{values.JPEGCompMethod, values.JPEGDecompMethod, static_cast<std::uint8_t>(*quality)};
    // Without a viewer the picture is passed as null. The stage lambda refers to this form's label
    // and is used only during the call.
    const TJPEGTestFigures figures =
        RunJPEGTest(preview, FResult != nullptr ? FResult->GetPixelGraphic() : nullptr, choice, stage, MakeTempFileName);
    // The test is over, so the last stage text goes before the preview opens.
    JPEGPrevActionLabel->clear();
    ShowJPEGTestCaptions(preview, JPEGTestCaptions(figures));
    // Modal, so the preview, a local object, lives until the user closes it and is destroyed on
    // return.
    preview.exec();
}

}  // namespace varnelo

#pragma once
// The options dialog: the language, the memory warning, the optimized palette, the frame,
// the search in unknown palettes and the JPEG, PNG and PBM/PGM/PPM settings, on pages of
// their own. It checks its edits as they change, switches its captions live with the
// language radio buttons and tests the JPEG settings on the main window's result. It
// changes no setting itself; the main window takes its values over after OK.

#include <QDialog>

#include "app/OptionsValues.h"
#include "engine/color/Rgb.h"

class QCheckBox;
class QColorDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace varnelo {

class TMultiRowTabs;
class TPGImage;

class TVNOptionsForm : public QDialog {
    Q_OBJECT
public:
    // result is the main window's result viewer, whose picture the JPEG test copies.
    explicit TVNOptionsForm(TPGImage* result, QWidget* parent = nullptr);

    QTabWidget* OptionsPageControl;
    // Its tabs, in as many rows as they need.
    TMultiRowTabs* OptionsTabs;
    QWidget* Panel1;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    QWidget* LangTabSheet;
    QRadioButton* OptionsEnglishRB;
    QRadioButton* OptionsDeutschRB;

    QWidget* MemTabSheet;
    QLabel* MemLabel;
    QLineEdit* MemEdit;
    QLabel* MB;

    QWidget* OptPalTabSheet;
    QLabel* OptPalSizeLabel;
    QLineEdit* OptPalSizeEdit;
    QLabel* OptPalEntriesLabel;
    QCheckBox* OptPalIncludeSysColCB;

    QWidget* FrameTabSheet;
    QLabel* FrameSizeLabel;
    QLineEdit* FrameEdit;
    QLabel* FrameColorLabel;
    QFrame* FrameShape;
    QPushButton* FrameChooseColorBtn;
    QColorDialog* FrameColorDialog;

    QWidget* SearchPalTabSheet;
    QRadioButton* SearchColorFastRB;
    QRadioButton* SearchColorPreciseRB;

    QWidget* JPEGTabSheet;
    QWidget* JPEGWPanel;
    QLabel* JPEGWLabel;
    QRadioButton* JPEGWIntFastRB;
    QRadioButton* JPEGWIntPreciseRB;
    QRadioButton* JPEGWFloatRB;
    QLabel* JPEGWQualityLabel;
    QLineEdit* JPEGWQualityEdit;
    QWidget* JPEGRPanel;
    QLabel* JPEGRLabel;
    QRadioButton* JPEGRIntFastRB;
    QRadioButton* JPEGRIntPreciseRB;
    QRadioButton* JPEGRFloatRB;
    QPushButton* JPEGPrevButton;
    QLabel* JPEGPrevActionLabel;

    QWidget* PNGTabSheet;
    QCheckBox* PNGGammaCorrectionOnReadCB;
    QCheckBox* PNGWriteGammaCB;
    QLabel* ScreenGammaLabel;
    QLineEdit* ScreenGammaEdit;

    QWidget* PXMTabSheet;
    QRadioButton* PXMBinaryRB;
    QRadioButton* PXMASCIIRB;

    // The captions in a language (7 German, every other value English).
    void ApplyLanguage(int language);
    // OK, the test button and the system-colours box, from the edits as they stand.
    void ValidateInput();

    // The frame colour, as the shape shows it.
    TRGB FrameColor() const { return FFrameColor; }
    void SetFrameColor(TRGB color);

    // The controls from these values, and the values the controls hold.
    void SetValues(const TOptionsDialogValues& values);
    TOptionsDialogValues Values() const;

    // Handlers.
    void FormShow();
    void EditChange() { ValidateInput(); }
    void FrameChooseColorBtnClick();
    // The JPEG test on a copy of the result; its errors pass on after everything is put back.
    void JPEGPrevButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildPages();
    TPGImage* FResult;
    TRGB FFrameColor = 0;
};

}  // namespace varnelo

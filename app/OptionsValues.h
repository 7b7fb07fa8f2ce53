#pragma once
// The options dialog's values as plain data: the checks that enable its buttons, and the
// take-over into the settings, which reads and checks every value before it changes one.

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

#include "engine/color/Rgb.h"

namespace varnelo {

// The edits' texts, as typed.
struct TOptionsTexts {
    QString JPEGQuality;
    QString FrameWidth;
    QString MemWarning;
    QString OptPalSize;
    QString ScreenGamma;
};

// What the dialog enables and shows.
struct TOptionsValidity {
    bool OK = false;        // every value is a number in its range
    bool Test = false;      // a valid quality and a result to test it on
    bool SysColors = false; // the optimized palette is large enough for the system colours
    friend bool operator==(const TOptionsValidity&, const TOptionsValidity&) = default;
};

// The checks in their order, each in the setting's range (Settings.h): quality, frame,
// memory, palette, gamma (OK stops at the first that fails); then quality and a result for
// the test; then a palette of 17 or more for the system colours. A text that is
// no number ends the checks there, leaving what is not yet decided false. Blanks around a
// number are ignored; the gamma takes the locale's decimal separator.
TOptionsValidity ValidateOptions(const TOptionsTexts& texts, bool haveResult, const QLocale& locale = QLocale());

// The whole number in the text with blanks around it removed, or nullopt.
std::optional<int> OptionInteger(const QString& text);
// The floating-point number in the text, with the locale's decimal separator, or nullopt.
std::optional<long double> OptionFloat(const QString& text, const QLocale& locale = QLocale());

// Everything the dialog holds when it closes with OK. A method is 1 integer fast,
// 0 integer precise, 2 floating point, nullopt where no radio button is ticked; so is the
// language (9 English, 7 German).
struct TOptionsDialogValues {
    std::optional<int> Language;
    TOptionsTexts Texts;
    bool OptimizedPaletteIncludeSys = false;
    bool FastUnknownPalette = false;
    std::optional<std::uint8_t> JPEGCompMethod;
    std::optional<std::uint8_t> JPEGDecompMethod;
    bool PXMWriteBinary = false;
    bool GammaCorrectionOnRead = false;
    bool PNGWriteGamma = false;
    TRGB BorderColor = 0;
};

// The dialog's values from the settings as they stand (texts in decimal, the gamma in its
// shortest form).
TOptionsDialogValues OptionsFromSettings(const QLocale& locale = QLocale());

// Reads and checks every value; when one is no number or out of its range, raises with a
// message naming it and changes no setting. Otherwise sets them all. An unticked language
// or method keeps its setting.
void TakeOverOptions(const TOptionsDialogValues& values, const QLocale& locale = QLocale());

}  // namespace varnelo

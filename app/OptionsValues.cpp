#include "app/OptionsValues.h"

#include <stdexcept>

#include "app/Settings.h"
#include "app/SizeConversion.h"
#include "engine/core/Settings.h"
#include "platform/Language.h"

namespace varnelo {

namespace {

constexpr int SysColorsMinimum = 17;

// A value that failed the take-over: the text as it stood and what it should be.
[[noreturn]] void RaiseBadValue(const QString& text, const QString& what) {
    throw std::runtime_error(QStringLiteral("'%1': %2").arg(text, what).toStdString());
}

// what names the range's ends as %1 and %2.
int CheckedInteger(const QString& text, TIntRange range, TText what) {
    const std::optional<int> value = OptionInteger(text);
    if (!value || !range.Contains(*value)) RaiseBadValue(text, UiText(what).arg(range.Min).arg(range.Max));
    return *value;
}

}  // namespace

std::optional<int> OptionInteger(const QString& text) { return ParseInteger(text.trimmed()); }

std::optional<long double> OptionFloat(const QString& text, const QLocale& locale) {
    const std::optional<TDecimal> number = ParseDecimal(text, locale);
    if (!number) return std::nullopt;
    return ToLongDouble(*number);
}

TOptionsValidity ValidateOptions(const TOptionsTexts& texts, bool haveResult, const QLocale& locale) {
    TOptionsValidity validity;
    // Each step reads its numbers anew; the first text that is no number ends them all.
    const auto ok = [&]() -> std::optional<bool> {
        const std::pair<const QString*, TIntRange> integers[] = {
            {&texts.JPEGQuality, JPEGQualityRange},
            {&texts.FrameWidth, BorderWidthRange},
            {&texts.MemWarning, MemWarningRange},
            {&texts.OptPalSize, OptimizedPaletteSizeRange}};
        for (const auto& [text, range] : integers) {
            const std::optional<int> value = OptionInteger(*text);
            if (!value) return std::nullopt;
            if (!range.Contains(*value)) return false;
        }
        const std::optional<long double> gamma = OptionFloat(texts.ScreenGamma, locale);
        if (!gamma) return std::nullopt;
        return ScreenGammaRange.Contains(*gamma);
    }();
    if (!ok) return validity;
    validity.OK = *ok;

    const std::optional<int> quality = OptionInteger(texts.JPEGQuality);
    if (!quality) return validity;
    validity.Test = JPEGQualityRange.Contains(*quality) && haveResult;

    const std::optional<int> size = OptionInteger(texts.OptPalSize);
    if (!size) return validity;
    validity.SysColors = *size >= SysColorsMinimum && *size <= OptimizedPaletteSizeRange.Max;
    return validity;
}

namespace {

// Each of the dialog's values beside the setting it stands for, the one list that both the
// filling and the take-over go through: first the edits' texts with their ranges and what a
// message says they must be (the range's ends as %1 and %2, the gamma's largest value as %1),
// in the order the take-over checks them, then the choices.
template <class TValues, class TVisit>
void ForEachOption(TValues& values, TVisit&& visit) {
    visit(values.Texts.OptPalSize, AppSettings.OptimizedPaletteSize, OptimizedPaletteSizeRange,
          TText{.de = "die Palettengröße muss eine ganze Zahl von %1 bis %2 sein",
                .en = "the palette size must be a whole number from %1 to %2"});
    visit(values.Texts.JPEGQuality, JPEGCompQuality, JPEGQualityRange,
          TText{.de = "die JPEG-Qualität muss eine ganze Zahl von %1 bis %2 sein",
                .en = "the JPEG quality must be a whole number from %1 to %2"});
    visit(values.Texts.ScreenGamma, ScreenGamma, ScreenGammaRange,
          TText{.de = "das Bildschirm-Gamma muss eine Zahl über 0 bis %1 sein",
                .en = "the screen gamma must be a number above 0 up to %1"});
    visit(values.Texts.FrameWidth, AppSettings.BorderWidth, BorderWidthRange,
          TText{.de = "die Rahmenbreite muss eine ganze Zahl von %1 bis %2 sein",
                .en = "the frame width must be a whole number from %1 to %2"});
    visit(values.Texts.MemWarning, AppSettings.MemWarning, MemWarningRange,
          TText{.de = "die Speicher-Warnung muss eine ganze Zahl von %1 bis %2 sein",
                .en = "the memory warning must be a whole number from %1 to %2"});
    visit(values.OptimizedPaletteIncludeSys, AppSettings.OptimizedPaletteIncludeSys);
    visit(values.FastUnknownPalette, AppSettings.FastUnknownPalette);
    visit(values.JPEGCompMethod, JPEGCompMethod);
    visit(values.JPEGDecompMethod, JPEGDecompMethod);
    visit(values.PXMWriteBinary, PXMWriteBinary);
    visit(values.GammaCorrectionOnRead, GammaCorrectionOnRead);
    visit(values.PNGWriteGamma, PNGWriteGamma);
    visit(values.BorderColor, AppSettings.BorderColor);
}

long double CheckedGamma(const QString& text, const QLocale& locale, TPositiveRange range, TText rule) {
    const std::optional<long double> gamma = OptionFloat(text, locale);
    if (!gamma || !range.Contains(*gamma)) RaiseBadValue(text, UiText(rule).arg(FloatToText(range.Max, locale)));
    return *gamma;
}

// The settings' values into the dialog's: texts in decimal, the gamma in its shortest form.
struct TFill {
    const QLocale& locale;
    template <class TInteger>
    void operator()(QString& text, const TInteger& setting, TIntRange, TText) const {
        text = QString::number(setting);
    }
    void operator()(QString& text, long double setting, TPositiveRange, TText) const {
        text = FloatToText(setting, locale);
    }
    template <class TValue, class TSetting>
    void operator()(TValue& value, const TSetting& setting) const {
        value = setting;
    }
};

// Raises at the first text that is no number in its range.
struct TCheck {
    const QLocale& locale;
    template <class TInteger>
    void operator()(const QString& text, const TInteger&, TIntRange range, TText rule) const {
        CheckedInteger(text, range, rule);
    }
    void operator()(const QString& text, long double, TPositiveRange range, TText rule) const {
        CheckedGamma(text, locale, range, rule);
    }
    template <class TValue, class TSetting>
    void operator()(const TValue&, const TSetting&) const {}
};

// The dialog's values into the settings, once every text has passed TCheck; an unticked
// method keeps its setting.
struct TTake {
    const QLocale& locale;
    template <class TInteger>
    void operator()(const QString& text, TInteger& setting, TIntRange range, TText rule) const {
        setting = static_cast<TInteger>(CheckedInteger(text, range, rule));
    }
    void operator()(const QString& text, long double& setting, TPositiveRange range, TText rule) const {
        setting = CheckedGamma(text, locale, range, rule);
    }
    template <class TSetting>
    void operator()(const std::optional<TSetting>& value, TSetting& setting) const {
        if (value) setting = *value;
    }
    template <class TSetting>
    void operator()(const TSetting& value, TSetting& setting) const {
        setting = value;
    }
};

}  // namespace

TOptionsDialogValues OptionsFromSettings(const QLocale& locale) {
    TOptionsDialogValues values;
    values.Language = Language == LangGerman ? LangGerman : LangEnglish;
    ForEachOption(values, TFill{locale});
    return values;
}

void TakeOverOptions(const TOptionsDialogValues& values, const QLocale& locale) {
    // Everything is read and checked first, so that a bad value leaves every setting as it was.
    ForEachOption(values, TCheck{locale});
    if (values.Language) Language = *values.Language;
    ForEachOption(values, TTake{locale});
}

}  // namespace varnelo

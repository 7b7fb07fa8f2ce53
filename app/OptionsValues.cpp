#include "app/OptionsValues.h"

#include <stdexcept>

#include "app/Settings.h"
#include "app/SizeConversion.h"
#include "engine/core/Settings.h"
#include "platform/Language.h"

namespace varnelo {

namespace {

struct TIntegerRange {
    int Min;
    int Max;
    bool Contains(int value) const { return value >= Min && value <= Max; }
};

constexpr TIntegerRange QualityRange{0, 100};
constexpr TIntegerRange FrameRange{2, 1000};
constexpr TIntegerRange MemRange{1, 1024};
constexpr TIntegerRange OptPalRange{2, 256};
constexpr int SysColorsMinimum = 17;
constexpr long double GammaMaximum = 10.0L;

bool GammaInRange(long double gamma) { return gamma > 0.0L && gamma <= GammaMaximum; }

// A value that failed the take-over: the text as it stood and what it should be.
[[noreturn]] void RaiseBadValue(const QString& text, TText what) {
    throw std::runtime_error(QStringLiteral("'%1': %2").arg(text, UiText(what)).toStdString());
}

int CheckedInteger(const QString& text, TIntegerRange range, TText what) {
    const std::optional<int> value = OptionInteger(text);
    if (!value || !range.Contains(*value)) RaiseBadValue(text, what);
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
        const std::pair<const QString*, TIntegerRange> integers[] = {
            {&texts.JPEGQuality, QualityRange}, {&texts.FrameWidth, FrameRange},
            {&texts.MemWarning, MemRange},      {&texts.OptPalSize, OptPalRange}};
        for (const auto& [text, range] : integers) {
            const std::optional<int> value = OptionInteger(*text);
            if (!value) return std::nullopt;
            if (!range.Contains(*value)) return false;
        }
        const std::optional<long double> gamma = OptionFloat(texts.ScreenGamma, locale);
        if (!gamma) return std::nullopt;
        return GammaInRange(*gamma);
    }();
    if (!ok) return validity;
    validity.OK = *ok;

    const std::optional<int> quality = OptionInteger(texts.JPEGQuality);
    if (!quality) return validity;
    validity.Test = QualityRange.Contains(*quality) && haveResult;

    const std::optional<int> size = OptionInteger(texts.OptPalSize);
    if (!size) return validity;
    validity.SysColors = *size >= SysColorsMinimum && *size <= OptPalRange.Max;
    return validity;
}

namespace {

// Each of the dialog's values beside the setting it stands for, the one list that both the
// filling and the take-over go through: first the edits' texts with their ranges and what a
// message says they must be, in the order the take-over checks them, then the choices.
template <class TValues, class TVisit>
void ForEachOption(TValues& values, TVisit&& visit) {
    visit(values.Texts.OptPalSize, AppSettings.OptimizedPaletteSize, OptPalRange,
          TText{.de = "die Palettengröße muss eine ganze Zahl von 2 bis 256 sein",
                .en = "the palette size must be a whole number from 2 to 256"});
    visit(values.Texts.JPEGQuality, JPEGCompQuality, QualityRange,
          TText{.de = "die JPEG-Qualität muss eine ganze Zahl von 0 bis 100 sein",
                .en = "the JPEG quality must be a whole number from 0 to 100"});
    visit(values.Texts.ScreenGamma, ScreenGamma,
          TText{.de = "das Bildschirm-Gamma muss eine Zahl über 0 bis 10 sein",
                .en = "the screen gamma must be a number above 0 up to 10"});
    visit(values.Texts.FrameWidth, AppSettings.BorderWidth, FrameRange,
          TText{.de = "die Rahmenbreite muss eine ganze Zahl von 2 bis 1000 sein",
                .en = "the frame width must be a whole number from 2 to 1000"});
    visit(values.Texts.MemWarning, AppSettings.MemWarning, MemRange,
          TText{.de = "die Speicher-Warnung muss eine ganze Zahl von 1 bis 1024 sein",
                .en = "the memory warning must be a whole number from 1 to 1024"});
    visit(values.OptimizedPaletteIncludeSys, AppSettings.OptimizedPaletteIncludeSys);
    visit(values.FastUnknownPalette, AppSettings.FastUnknownPalette);
    visit(values.JPEGCompMethod, JPEGCompMethod);
    visit(values.JPEGDecompMethod, JPEGDecompMethod);
    visit(values.PXMWriteBinary, PXMWriteBinary);
    visit(values.GammaCorrectionOnRead, GammaCorrectionOnRead);
    visit(values.PNGWriteGamma, PNGWriteGamma);
    visit(values.BorderColor, AppSettings.BorderColor);
}

long double CheckedGamma(const QString& text, const QLocale& locale, TText rule) {
    const std::optional<long double> gamma = OptionFloat(text, locale);
    if (!gamma || !GammaInRange(*gamma)) RaiseBadValue(text, rule);
    return *gamma;
}

// The settings' values into the dialog's: texts in decimal, the gamma in its shortest form.
struct TFill {
    const QLocale& locale;
    template <class TInteger>
    void operator()(QString& text, const TInteger& setting, TIntegerRange, TText) const {
        text = QString::number(setting);
    }
    void operator()(QString& text, long double setting, TText) const { text = FloatToText(setting, locale); }
    template <class TValue, class TSetting>
    void operator()(TValue& value, const TSetting& setting) const {
        value = setting;
    }
};

// Raises at the first text that is no number in its range.
struct TCheck {
    const QLocale& locale;
    template <class TInteger>
    void operator()(const QString& text, const TInteger&, TIntegerRange range, TText rule) const {
        CheckedInteger(text, range, rule);
    }
    void operator()(const QString& text, long double, TText rule) const { CheckedGamma(text, locale, rule); }
    template <class TValue, class TSetting>
    void operator()(const TValue&, const TSetting&) const {}
};

// The dialog's values into the settings, once every text has passed TCheck; an unticked
// method keeps its setting.
struct TTake {
    const QLocale& locale;
    template <class TInteger>
    void operator()(const QString& text, TInteger& setting, TIntegerRange range, TText rule) const {
        setting = static_cast<TInteger>(CheckedInteger(text, range, rule));
    }
    void operator()(const QString& text, long double& setting, TText rule) const {
        setting = CheckedGamma(text, locale, rule);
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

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

TOptionsDialogValues OptionsFromSettings(const QLocale& locale) {
    TOptionsDialogValues values;
    values.Language = Language == LangGerman ? LangGerman : LangEnglish;
    values.Texts.JPEGQuality = QString::number(JPEGCompQuality);
    values.Texts.FrameWidth = QString::number(AppSettings.BorderWidth);
    values.Texts.MemWarning = QString::number(AppSettings.MemWarning);
    values.Texts.OptPalSize = QString::number(AppSettings.OptimizedPaletteSize);
    values.Texts.ScreenGamma = FloatToText(ScreenGamma, locale);
    values.OptimizedPaletteIncludeSys = AppSettings.OptimizedPaletteIncludeSys;
    values.FastUnknownPalette = AppSettings.FastUnknownPalette;
    values.JPEGCompMethod = JPEGCompMethod;
    values.JPEGDecompMethod = JPEGDecompMethod;
    values.PXMWriteBinary = PXMWriteBinary;
    values.GammaCorrectionOnRead = GammaCorrectionOnRead;
    values.PNGWriteGamma = PNGWriteGamma;
    values.BorderColor = AppSettings.BorderColor;
    return values;
}

void TakeOverOptions(const TOptionsDialogValues& values, const QLocale& locale) {
    // Everything is read and checked first, so that a bad value leaves every setting as it was.
    const TOptionsTexts& texts = values.Texts;
    const int optPalSize = CheckedInteger(texts.OptPalSize, OptPalRange,
                                          {.de = "die Palettengröße muss eine ganze Zahl von 2 bis 256 sein",
                                           .en = "the palette size must be a whole number from 2 to 256"});
    const int quality = CheckedInteger(texts.JPEGQuality, QualityRange,
                                       {.de = "die JPEG-Qualität muss eine ganze Zahl von 0 bis 100 sein",
                                        .en = "the JPEG quality must be a whole number from 0 to 100"});
    const std::optional<long double> gamma = OptionFloat(texts.ScreenGamma, locale);
    if (!gamma || !GammaInRange(*gamma))
        RaiseBadValue(texts.ScreenGamma, {.de = "das Bildschirm-Gamma muss eine Zahl über 0 bis 10 sein",
                                          .en = "the screen gamma must be a number above 0 up to 10"});
    const int frameWidth = CheckedInteger(texts.FrameWidth, FrameRange,
                                          {.de = "die Rahmenbreite muss eine ganze Zahl von 2 bis 1000 sein",
                                           .en = "the frame width must be a whole number from 2 to 1000"});
    const int memWarning = CheckedInteger(texts.MemWarning, MemRange,
                                          {.de = "die Speicher-Warnung muss eine ganze Zahl von 1 bis 1024 sein",
                                           .en = "the memory warning must be a whole number from 1 to 1024"});

    if (values.Language) Language = *values.Language;
    AppSettings.OptimizedPaletteSize = optPalSize;
    AppSettings.OptimizedPaletteIncludeSys = values.OptimizedPaletteIncludeSys;
    AppSettings.FastUnknownPalette = values.FastUnknownPalette;
    if (values.JPEGCompMethod) JPEGCompMethod = *values.JPEGCompMethod;
    JPEGCompQuality = static_cast<std::uint8_t>(quality);
    if (values.JPEGDecompMethod) JPEGDecompMethod = *values.JPEGDecompMethod;
    PXMWriteBinary = values.PXMWriteBinary;
    GammaCorrectionOnRead = values.GammaCorrectionOnRead;
    PNGWriteGamma = values.PNGWriteGamma;
    ScreenGamma = *gamma;
    AppSettings.BorderColor = values.BorderColor;
    AppSettings.BorderWidth = frameWidth;
    AppSettings.MemWarning = memWarning;
}

}  // namespace varnelo

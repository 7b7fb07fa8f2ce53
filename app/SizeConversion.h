#pragma once
// The result size in percent and in pixels, converted exactly: a percentage is taken as the
// decimal number its text says, never as the nearest binary double (29 % of 100 pixels is
// 29, which doubles make 28).

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace varnelo {

// A decimal number: Mantissa × 10^Exponent.
struct TDecimal {
    std::int64_t Mantissa = 0;
    int Exponent = 0;
    bool Negative() const { return Mantissa < 0; }
};

// The number in an edit's text, with the locale's decimal separator and an optional exponent
// ("1e3"); nullopt for no number, "nan" and "inf" among them. Digits beyond the eighteenth
// significant one are dropped.
std::optional<TDecimal> ParseDecimal(const QString& text, const QLocale& locale = QLocale());
// A 32-bit integer in decimal digits with an optional sign; nullopt for anything else.
std::optional<int> ParseInteger(const QString& text);
long double ToLongDouble(TDecimal number);

// The largest integer not above percent × dimension / 100, exactly; above the 32-bit range
// the largest 32-bit integer. A negative percentage counts as 0.
int PercentToPixels(int dimension, TDecimal percent);
// The smallest multiple of 0.01 not below pixels × 100 / dimension, exactly:
// ⌈pixels × 10000 / dimension⌉ / 100. 0 for a dimension of 0.
TDecimal PixelsToPercent(int pixels, int dimension);

// Up to 15 significant digits, without group separators, with the locale's decimal
// separator; an exact decimal is written as it stands where 15 digits hold it.
QString FloatToText(long double value, const QLocale& locale = QLocale());
QString DecimalToText(TDecimal number, const QLocale& locale = QLocale());

}  // namespace varnelo

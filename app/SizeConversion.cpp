/*
 * Reads decimal numbers from text and turns a percentage of a dimension into whole pixels and
 * back. A number travels as a TDecimal, an integer mantissa with a power of ten, and
 * PercentToPixels and PixelsToPercent work on it in integers alone, so no binary fraction can
 * shift a result. Floating point enters only through ToLongDouble and FloatToText, to which
 * DecimalToText turns for numbers too long to write out.
 */
#include "app/SizeConversion.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace varnelo {

namespace {

constexpr int MaxDigits = 18;  // a mantissa of 18 digits fits in 63 bits
constexpr int MaxExponent = 100000;
constexpr auto IntLimit = static_cast<unsigned __int128>(std::numeric_limits<int>::max());

// ParseDecimal rejects a text with group separators, so the numbers written here leave them out.
QLocale WithoutGroups(QLocale locale) {
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// Drops trailing zeros of the mantissa into the exponent.
TDecimal Normalized(TDecimal number) {
    // Zero has to leave here: it divides by ten without a remainder for ever, and the loop would
    // not end. {1500, -2} becomes {15, 0}.
    if (number.Mantissa == 0) return {};
    while (number.Mantissa % 10 == 0) {
        number.Mantissa /= 10;
        ++number.Exponent;
    }
    return number;
}

}  // namespace

std::optional<TDecimal> ParseDecimal(const QString& input, const QLocale& locale) {
    const QString text = input.trimmed();
    const QString separator = locale.decimalPoint();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t mantissa = 0;
    int digits = 0;      // significant digits kept
    int exponent = 0;
    bool anyDigit = false;
    bool fraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!fraction && text.mid(i, separator.size()) == separator) {
            fraction = true;
            i += separator.size() - 1;
            continue;
        }
        if (c < '0' || c > '9') break;
        anyDigit = true;
        const int digit = c.unicode() - '0';
        if (digits < MaxDigits) {
            // Leading zeros use up none of the 18 digits but still lower the exponent after the
            // separator: "0.05" gives mantissa 5 and exponent -2.
            if (mantissa != 0 || digit != 0) {
                mantissa = mantissa * 10 + digit;
                ++digits;
            }
            if (fraction) --exponent;
        } else if (!fraction) {
            ++exponent;  // a dropped digit before the separator still counts a place
        }
    }
    if (!anyDigit) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        int value = 0;
        bool exponentDigit = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            exponentDigit = true;
            // The cap is applied at each digit, so a long run of exponent digits cannot overflow
            // the int.
            value = std::min(MaxExponent, value * 10 + (text[i].unicode() - '0'));
        }
        if (!exponentDigit) return std::nullopt;
        exponent += negativeExponent ? -value : value;
    }
    if (i != text.size()) return std::nullopt;
    return Normalized({negative ? -mantissa : mantissa, exponent});
}

std::optional<int> ParseInteger(const QString& text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    // toLongLong skips white space around the digits, which this function refuses. isEmpty comes
    // before front() and back(), which need a character.
    if (!ok || text.isEmpty() || text.front().isSpace() || text.back().isSpace()) return std::nullopt;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

long double ToLongDouble(TDecimal number) {
    const std::string text = std::to_string(number.Mantissa) + "e" + std::to_string(number.Exponent);
    return std::strtold(text.c_str(), nullptr);
}

int PercentToPixels(int dimension, TDecimal percent) {
    if (percent.Mantissa <= 0 || dimension <= 0) return 0;
    unsigned __int128 value = static_cast<unsigned __int128>(percent.Mantissa) * static_cast<unsigned>(dimension);
    // 29 % of 100 gives the value 2900 and the exponent -2, so the division below leaves 29.
    int exponent = percent.Exponent - 2;  // the percent
    for (; exponent > 0; --exponent) {
        value *= 10;
        // Leaving as soon as the limit is passed keeps the 128-bit value from overflowing, however
        // large the exponent.
        if (value > IntLimit) return std::numeric_limits<int>::max();
    }
    // 10^38 is the largest power of ten below 2^128, and the product is below 10^29.
    if (exponent < -38) return 0;
    unsigned __int128 divisor = 1;
    for (; exponent < 0; ++exponent) divisor *= 10;
    value /= divisor;
    return value > IntLimit ? std::numeric_limits<int>::max() : static_cast<int>(value);
}

TDecimal PixelsToPercent(int pixels, int dimension) {
    if (pixels <= 0 || dimension <= 0) return {};
    const std::int64_t scaled = static_cast<std::int64_t>(pixels) * 10000;
    // Adding dimension - 1 rounds up. 1 pixel of 3 gives 10002 / 3 = 3334, that is 33.34 %, which
    // PercentToPixels turns back into 1; 33.33 % would give 0. For dimensions up to 10000 the way
    // back yields the same pixels.
    return Normalized({(scaled + dimension - 1) / dimension, -2});
}

QString FloatToText(long double value, const QLocale& locale) {
    return WithoutGroups(locale).toString(static_cast<double>(value), 'g', 15);
}

QString DecimalToText(TDecimal number, const QLocale& locale) {
    number = Normalized(number);
    QString digits = QString::number(number.Mantissa < 0 ? -number.Mantissa : number.Mantissa);
    const int places = -number.Exponent;
    if (digits.size() > 15 || number.Exponent > 15 - digits.size() || places > 15)
        return FloatToText(ToLongDouble(number), locale);
    QString text;
    if (places <= 0) {
        text = digits + QString(-places, '0');
    } else {
        // Zeros in front leave at least one digit before the separator: 5 with 2 places becomes
        // "005" and then "0.05".
        if (digits.size() <= places) digits = QString(places - digits.size() + 1, '0') + digits;
        text = digits.left(digits.size() - places) + locale.decimalPoint() + digits.right(places);
    }
    return number.Mantissa < 0 ? locale.negativeSign() + text : text;
}

}  // namespace varnelo

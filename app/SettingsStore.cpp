#include "app/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "app/Settings.h"
#include "app/SizeConversion.h"
#include "engine/core/Settings.h"
#include "platform/FilePath.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"

namespace varnelo {

namespace {

// The stored text of a plain value; Qt gives other types for @Variant(…), @ByteArray(…),
// lists and the like, which count as missing.
std::optional<std::string> StoredText(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().trimmed().toStdString();
}

int ReadInteger(const QSettings& store, const char* name, int current, TIntRange range) {
    const auto value = StoredInteger(store.value(name));
    return value && range.Contains(*value) ? *value : current;
}

// One-byte settings keep the low byte of their integer.
std::uint8_t ReadByte(const QSettings& store, const char* name, std::uint8_t current, TIntRange range) {
    const auto value = StoredInteger(store.value(name));
    if (!value) return current;
    const auto low = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*value) & 0xFF);
    return range.Contains(low) ? low : current;
}

bool ReadBoolean(const QSettings& store, const char* name, bool current) {
    return StoredBoolean(store.value(name)).value_or(current);
}

long double ReadPositive(const QSettings& store, const char* name, long double current, TPositiveRange range) {
    const auto value = StoredFloat(store.value(name));
    return value && range.Contains(*value) ? *value : current;
}

// A percentage of the result's size: 0 or above (a run whose result rounds to no pixels
// stores 0), and no larger than still gives the engine a picture it can make of a source of
// one pixel, taken as the window takes the percentage from its edit.
enum class TAxis { Width, Height };

long double ReadPercent(const QSettings& store, const char* name, long double current, TAxis axis) {
    const auto value = StoredFloat(store.value(name));
    if (!value || *value < 0.0) return current;
    const QLocale c = QLocale::c();
    const auto percent = ParseDecimal(FloatToText(*value, c), c);
    const int pixels = percent ? PercentToPixels(1, *percent) : -1;
    const bool wide = axis == TAxis::Width;
    return SizeFits(wide ? pixels : 1, wide ? 1 : pixels, DepthClass::Bits24) ? *value : current;
}

TRGB ReadColor(const QSettings& store, const QString& name, TRGB current) {
    const auto value = StoredInteger(store.value(name));
    return value ? static_cast<TRGB>(*value) & 0xFFFFFF : current;
}

QString ReadString(const QSettings& store, const char* name, const QString& current) {
    return StoredString(store.value(name)).value_or(current);
}

void ReadIndividualPalette(const QSettings& store) {
    const auto count = StoredInteger(store.value("IPaletteSize"));
    if (!count || *count < 0 || *count > 256) return;  // the 216 special colours stay
    TPixelGraphic& palette = *IndividualPalette;
    palette.SetPaletteCount(*count);
    for (int n = 0; n < *count; ++n) {
        const QString name = QStringLiteral("IPaletteEntry%1").arg(n);
        palette.SetPaletteEntry(n, ReadColor(store, name, palette.GetPaletteEntry(n)));
    }
}

void WriteInteger(QSettings& store, const QString& name, std::int64_t value) { store.setValue(name, QString::number(value)); }
void WriteBoolean(QSettings& store, const char* name, bool value) { WriteInteger(store, name, value ? 1 : 0); }
void WriteFloat(QSettings& store, const char* name, long double value) {
    store.setValue(name, FloatText(static_cast<double>(value)));
}

}  // namespace

std::unique_ptr<QSettings> OpenUserSettings() {
    auto store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, SettingsOrganization,
                                             SettingsApplication);
    store->setFallbacksEnabled(false);
    store->setAtomicSyncRequired(true);
    return store;
}

namespace {

// The user's file, where Qt keeps it.
QString UserSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' + SettingsOrganization + '/' +
           SettingsApplication + ".conf";
}

// Qt reads the file as soon as a store opens on it, again when the exit writes, and waits on a
// pipe for a writer that never comes: what is there but is no plain file (a pipe, a folder, a
// device) is neither read nor written.
bool UserSettingsFileIsPlain() {
    std::error_code error;
    const auto status = std::filesystem::status(QFile::encodeName(UserSettingsFile()).toStdString(), error);
    return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

std::optional<TDamagedSettings> ReadUserSettings() {
    SetDefaultSettings();
    if (!UserSettingsFileIsPlain()) return TDamagedSettings{UserSettingsFile(), {}};
    std::unique_ptr<QSettings> store = OpenUserSettings();
    if (store->status() != QSettings::FormatError) {
        ReadSettings(*store);
        return std::nullopt;
    }
    // Qt never writes over a file it could not parse: it is kept under a name of its own,
    // never over an earlier one, and the exit writes a fresh file in its place.
    TDamagedSettings damaged{store->fileName(), {}};
    store.reset();
    for (int n = 1; n <= 100 && damaged.KeptAs.isEmpty(); ++n) {
        const QString name = damaged.File + ".damaged" + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (!QFileInfo::exists(name) && QFile::rename(damaged.File, name)) damaged.KeptAs = name;
    }
    return damaged;
}

}  // namespace

std::optional<TDamagedSettings> LoadSettings() {
    std::optional<TDamagedSettings> damaged = ReadUserSettings();
    // Qt's texts follow the stored Language at once: the boxes that come before the window
    // applies the language (while the command line's picture loads, say) speak it too.
    ApplyQtTranslations();
    return damaged;
}

QString DamagedSettingsText(const TDamagedSettings& damaged) {
    if (damaged.KeptAs.isEmpty())
        return UiText({.de = "Die Einstellungsdatei \"%1\" kann weder gelesen noch beiseitegelegt werden. Die "
                             "Einstellungen beginnen mit ihren Vorgaben; Änderungen werden nicht gespeichert.",
                       .en = "The settings file \"%1\" can neither be read nor moved aside. The settings start from "
                             "their defaults; changes will not be saved."})
            .arg(damaged.File);
    return UiText({.de = "Die Einstellungsdatei \"%1\" kann nicht gelesen werden. Sie bleibt als \"%2\" erhalten; die "
                         "Einstellungen beginnen mit ihren Vorgaben und werden am Ende in eine neue Datei geschrieben.",
                   .en = "The settings file \"%1\" cannot be read. It is kept as \"%2\"; the settings start from "
                         "their defaults and are written to a new file at the end."})
        .arg(damaged.File, damaged.KeptAs);
}

bool SaveSettings() {
    if (UserSettingsFileIsPlain()) return SaveSettingsTo(*OpenUserSettings());
    IndividualPalette.reset();
    return false;
}

bool SaveSettingsTo(QSettings& store) {
    WriteSettings(store);
    // The file is replaced as a whole or not at all.
    store.sync();
    IndividualPalette.reset();
    return store.status() == QSettings::NoError;
}

QString UnsavedSettingsText(const QString& file) {
    return UiText({.de = "Die Einstellungen können nicht in \"%1\" gespeichert werden. Die Änderungen dieser Sitzung "
                         "gehen verloren; eine zuvor gespeicherte Einstellungsdatei bleibt, wie sie war.",
                   .en = "The settings cannot be saved in \"%1\". The changes of this session are lost; a settings "
                         "file saved before stays as it was."})
        .arg(file);
}

bool SaveSettingsAtExit(const std::optional<TDamagedSettings>& damaged) {
    if (SaveSettings()) return true;
    const bool toldAtStart = damaged && damaged->KeptAs.isEmpty();
    if (!toldAtStart) MessageDlg(UnsavedSettingsText(UserSettingsFile()), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    return false;
}

std::optional<std::int32_t> StoredInteger(const QVariant& value) {
    const auto text = StoredText(value);
    if (!text || text->empty()) return std::nullopt;
    const char* first = text->data();
    const char* last = first + text->size();
    if (*first == '+') ++first;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc{} || end != last) return std::nullopt;
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

std::optional<bool> StoredBoolean(const QVariant& value) {
    if (const auto text = StoredText(value)) {
        const QString word = QString::fromStdString(*text).toLower();
        if (word == "true") return true;
        if (word == "false") return false;
    }
    if (const auto number = StoredInteger(value)) return *number != 0;
    return std::nullopt;
}

std::optional<double> StoredFloat(const QVariant& value) {
    const auto text = StoredText(value);
    if (!text || text->empty()) return std::nullopt;
    double number = 0.0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    if (error != std::errc{} || end != text->data() + text->size() || !std::isfinite(number)) return std::nullopt;
    return number;
}

std::optional<QString> StoredString(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

QString FloatText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

namespace {

// How a setting is stored: a whole number in a range (TIntRange), a byte in a range (an
// enumeration among them), a yes/no, a size percentage, a number above 0 up to a largest
// value (TPositiveRange), a colour, a folder.
struct TByte {
    TIntRange Range;
};
struct TYesNo {};
struct TPercentOf {
    TAxis Axis;
};
struct TColor {};
struct TFolder {};

// Every stored setting under its name, the one list that both reading and writing go
// through (the individual palette follows them).
template <class TVisit>
void ForEachStored(TVisit&& visit) {
    visit("Selection", AppSettings.PaletteSelection, TByte{{0, PaletteTableSize - 1}});
    visit("Language", Language, TIntRange{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
    visit("OptimizedPaletteSize", AppSettings.OptimizedPaletteSize, OptimizedPaletteSizeRange);
    visit("OptimizedPaletteIncludeSys", AppSettings.OptimizedPaletteIncludeSys, TYesNo{});
    visit("StretchMode", AppSettings.StretchMode, TByte{{0, 2}});
    visit("Sharpen", AppSettings.Sharpen, TIntRange{0, 100});
    visit("KeepAspectRatio", AppSettings.KeepAspectRatio, TYesNo{});
    visit("RGBWeighting", AppSettings.RGBWeighting, TYesNo{});
    visit("Dithering", AppSettings.Dithering, TYesNo{});
    visit("WidthPercent", AppSettings.WidthPercent, TPercentOf{TAxis::Width});
    visit("HeightPercent", AppSettings.HeightPercent, TPercentOf{TAxis::Height});
    visit("JPEGCompMethod", JPEGCompMethod, TByte{{0, 2}});
    visit("JPEGCompQuality", JPEGCompQuality, TByte{JPEGQualityRange});
    visit("JPEGDecompMethod", JPEGDecompMethod, TByte{{0, 2}});
    visit("PXMWriteBinary", PXMWriteBinary, TYesNo{});
    visit("GammaCorrectionOnRead", GammaCorrectionOnRead, TYesNo{});
    visit("PNGWriteGamma", PNGWriteGamma, TYesNo{});
    visit("ScreenGamma", ScreenGamma, ScreenGammaRange);
    visit("FastUnknownPalette", AppSettings.FastUnknownPalette, TYesNo{});
    visit("DoBorder", AppSettings.DoBorder, TYesNo{});
    visit("BorderWidth", AppSettings.BorderWidth, BorderWidthRange);
    visit("BorderColor", AppSettings.BorderColor, TColor{});
    visit("BorderEllipse", AppSettings.BorderEllipse, TYesNo{});
    visit("MinimizeInterference", AppSettings.MinimizeInterference, TYesNo{});
    visit("OpenDir", AppSettings.OpenDir, TFolder{});
    visit("SaveDir", AppSettings.SaveDir, TFolder{});
    visit("MemWarning", AppSettings.MemWarning, MemWarningRange);
}

// A stored value over the setting, where it is there and of its kind.
struct TReader {
    const QSettings& store;
    void operator()(const char* name, int& setting, TIntRange range) const {
        setting = ReadInteger(store, name, setting, range);
    }
    template <class T>
    void operator()(const char* name, T& setting, TByte rule) const {
        setting = static_cast<T>(ReadByte(store, name, static_cast<std::uint8_t>(setting), rule.Range));
    }
    void operator()(const char* name, bool& setting, TYesNo) const { setting = ReadBoolean(store, name, setting); }
    void operator()(const char* name, long double& setting, TPercentOf rule) const {
        setting = ReadPercent(store, name, setting, rule.Axis);
    }
    void operator()(const char* name, long double& setting, TPositiveRange range) const {
        setting = ReadPositive(store, name, setting, range);
    }
    void operator()(const char* name, TRGB& setting, TColor) const { setting = ReadColor(store, name, setting); }
    // Stored bytes are a folder only in the form that writing gives, bytes that are no UTF-8.
    void operator()(const char* name, QString& setting, TFolder) const {
        const QVariant value = store.value(name);
        const bool bytes = value.typeId() == QMetaType::QByteArray && !QByteArrayView(value.toByteArray()).isValidUtf8();
        setting = bytes ? FileNameFromBytes(value.toByteArray()) : ReadString(store, name, setting);
    }
};

// The setting into the store.
struct TWriter {
    QSettings& store;
    void operator()(const char* name, int setting, TIntRange) const { WriteInteger(store, name, setting); }
    template <class T>
    void operator()(const char* name, T setting, TByte) const {
        WriteInteger(store, name, static_cast<int>(setting));
    }
    void operator()(const char* name, bool setting, TYesNo) const { WriteBoolean(store, name, setting); }
    void operator()(const char* name, long double setting, TPercentOf) const { WriteFloat(store, name, setting); }
    void operator()(const char* name, long double setting, TPositiveRange) const { WriteFloat(store, name, setting); }
    void operator()(const char* name, TRGB setting, TColor) const { WriteInteger(store, name, setting); }
    // A folder in UTF-8 is text; one named in bytes that are no UTF-8, which the file's text
    // can't hold, is stored as those bytes.
    void operator()(const char* name, const QString& setting, TFolder) const {
        const QByteArray bytes = FileNameBytes(setting);
        if (QString::fromUtf8(bytes) == setting)
            store.setValue(name, setting);
        else
            store.setValue(name, bytes);
    }
};

}  // namespace

void ReadSettings(QSettings& store) {
    store.beginGroup(SettingsGroup);
    ForEachStored(TReader{store});
    ReadIndividualPalette(store);
    store.endGroup();
}

void WriteSettings(QSettings& store) {
    store.beginGroup(SettingsGroup);
    ForEachStored(TWriter{store});
    const int paletteCount = IndividualPalette ? IndividualPalette->GetPaletteCount() : 0;
    WriteInteger(store, "IPaletteSize", paletteCount);
    for (int n = 0; n < paletteCount; ++n)
        WriteInteger(store, QStringLiteral("IPaletteEntry%1").arg(n), IndividualPalette->GetPaletteEntry(n));
    store.endGroup();
}

}  // namespace varnelo

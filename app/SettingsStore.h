#pragma once
// The settings in Qt's settings file of the user, as text: integers and Booleans as decimal
// digits, the floating-point values as the shortest decimal that reads back to the same
// double, folders as plain strings. A value of the wrong kind counts as missing.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>

namespace varnelo {

// $XDG_CONFIG_HOME/Korbent/Varnelo.conf, without the system-wide fallbacks.
std::unique_ptr<QSettings> OpenUserSettings();

// A user's file that Qt could not parse: its name, and the name it is kept under, empty
// when it could not be moved aside (then no fresh file can take its place either).
struct TDamagedSettings {
    QString File;
    QString KeptAs;
};

// Every setting to its default, then the user's stored values over them. Call after the
// desktop floor has started, whose locale default Language would otherwise overwrite. A
// file Qt cannot parse is moved aside, so that the exit writes a fresh one; the settings
// then keep their defaults and what was found is given back, for the user to be told.
// Qt's own texts follow the Language read from then on.
std::optional<TDamagedSettings> LoadSettings();
// What the user is told of it, in the current Language.
QString DamagedSettingsText(const TDamagedSettings& damaged);
// Writes every stored setting and frees IndividualPalette. False when the store could not
// be written; the file is then as it was.
bool SaveSettings();
// The same into the given store.
bool SaveSettingsTo(QSettings& store);
// What the user is told when the settings could not be written into file, in the current
// Language.
QString UnsavedSettingsText(const QString& file);
// The exit's SaveSettings; when it fails, a warning box tells the user, unless the start has
// already said that changes will not be saved (damaged, as LoadSettings gave it, kept
// nothing aside). False when the settings could not be written.
bool SaveSettingsAtExit(const std::optional<TDamagedSettings>& damaged);

// Reads every stored setting over the current values, keeping the current one wherever
// the stored value is missing, of another kind, not finite or out of range.
void ReadSettings(QSettings& store);
// Writes every stored setting into the store's group; other values of the file stay.
void WriteSettings(QSettings& store);

// A 32-bit integer stored as decimal digits (a DWORD above 2^31 - 1 wraps to negative).
std::optional<std::int32_t> StoredInteger(const QVariant& value);
// Any non-zero integer is true; "true" and "false" are read too.
std::optional<bool> StoredBoolean(const QVariant& value);
// A finite floating-point number in the locale-independent notation.
std::optional<double> StoredFloat(const QVariant& value);
std::optional<QString> StoredString(const QVariant& value);
// The shortest text that reads back to the same double, with "." as decimal point.
QString FloatText(double value);

}  // namespace varnelo

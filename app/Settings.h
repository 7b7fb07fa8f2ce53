#pragma once
// The application's settings and shared globals. LoadSettings fills them once at start,
// SaveSettings writes them once at exit; the windows read and change them directly.

#include <QSettings>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "engine/color/PaletteIdent.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// One palette choice of the result page.
struct TPaletteTableEntry {
    const char* NameGerman;
    const char* NameEnglish;
    DepthClass Depth;
    TPaletteIdent Ident;
    bool Optimized = false;
    bool FromSource = false;
    bool Individual = false;
};

inline constexpr int PaletteTableSize = 20;
inline constexpr int TrueColorSelection = 19;

// The twenty choices, indexed by PaletteSelection and ComboPaletteSelection.
extern const std::array<TPaletteTableEntry, PaletteTableSize> PaletteTable;

// Stored settings (the engine's own and Language live with the engine and the desktop floor).
inline std::uint8_t PaletteSelection = TrueColorSelection;
inline int OptimizedPaletteSize = 252;
inline bool OptimizedPaletteIncludeSys = true;
inline TStretchMode StretchMode = TStretchMode::smPrecise;
inline int Sharpen = 50;  // percent, 0 = no sharpening
inline bool KeepAspectRatio = true;
inline bool RGBWeighting = true;
inline bool Dithering = true;
inline long double WidthPercent = 50.0L;
inline long double HeightPercent = 50.0L;
inline bool FastUnknownPalette = true;
inline bool DoBorder = false;
inline int BorderWidth = 20;  // pixels
inline TRGB BorderColor = 0xFFFFFF;
inline bool BorderEllipse = false;
inline bool MinimizeInterference = true;
inline QString OpenDir;
inline QString SaveDir;
inline int MemWarning = 8;  // MB
// Only its palette is used; an empty 8-bit picture with the 216 special colours at start.
inline std::unique_ptr<TPixelGraphic> IndividualPalette;

// Not stored.
inline int DisplayDepthClass = 3;
// The row last chosen in the 1-, 4- and 8-bit palette combo boxes.
inline std::array<std::uint8_t, 3> ComboPaletteSelection = {0, 7, 14};
inline QString HelpFileEnglish;
inline QString HelpFileGerman;

// The organisation and application under which the settings are stored, and their group.
inline constexpr const char* SettingsOrganization = "Korbent";
inline constexpr const char* SettingsApplication = "Varnelo";
inline constexpr const char* SettingsGroup = "1.0 beta 4";

// Every setting of the application to its default (the engine's keep theirs), a new
// individual palette among them.
void SetDefaultSettings();
// Every setting to its default, then the user's stored values over them. Call after the
// desktop floor has started, whose locale default Language would otherwise overwrite.
void LoadSettings();
// Writes every stored setting and frees IndividualPalette. False when the store could not
// be written; the file is then as it was.
bool SaveSettings();
// The same into the given store.
bool SaveSettingsTo(QSettings& store);

// The folder of the running executable with a trailing "/", followed by the file-name part
// of fileName.
QString ExeDirFileName(const QString& fileName);
int IntMax(int a, int b);
// Creates a new, empty file named VNL… in the temporary folder, exclusively, and gives its
// full name. Whoever writes it must open it without creating it anew. Raises when no file
// can be made.
QString MakeTempFileName();

}  // namespace varnelo

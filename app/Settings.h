#pragma once
// The application's settings and shared globals. LoadSettings (SettingsStore.h) fills them
// once at start, SaveSettings writes them once at exit.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "engine/color/PaletteIdent.h"
#include "engine/core/Text.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// One palette choice of the result page.
struct TPaletteTableEntry {
    TText Name;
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

// The stored settings a computation of the result reads, with their defaults.
struct TRunSettings {
    int OptimizedPaletteSize = 252;
    bool OptimizedPaletteIncludeSys = true;
    TStretchMode StretchMode = TStretchMode::smPrecise;
    int Sharpen = 50;  // percent, 0 = no sharpening
    bool RGBWeighting = true;
    bool Dithering = true;
    bool FastUnknownPalette = true;
    bool DoBorder = false;
    int BorderWidth = 20;  // pixels
    TRGB BorderColor = 0xFFFFFF;
    bool BorderEllipse = false;
    bool MinimizeInterference = true;
};

// Every stored setting of the application with its default, written once (the engine's own
// and Language live with the engine and the desktop floor, IndividualPalette below). OpenDir
// and SaveDir default to the executable's folder, which SetDefaultSettings fills in.
struct TAppSettings : TRunSettings {
    std::uint8_t PaletteSelection = TrueColorSelection;
    bool KeepAspectRatio = true;
    long double WidthPercent = 50.0L;
    long double HeightPercent = 50.0L;
    QString OpenDir;
    QString SaveDir;
    int MemWarning = 8;  // MB
};

// Whole numbers from Min to Max, both included.
struct TIntRange {
    int Min;
    int Max;
    constexpr bool Contains(int value) const { return value >= Min && value <= Max; }
};
// Numbers above 0 up to Max, included.
struct TPositiveRange {
    long double Max;
    constexpr bool Contains(long double value) const { return value > 0.0L && value <= Max; }
};

// What these settings may hold, for the store that reads them and the options dialog that
// edits them alike.
inline constexpr TIntRange BorderWidthRange{2, 1000};  // pixels
inline constexpr TIntRange MemWarningRange{1, 1024};   // MB
inline constexpr TIntRange OptimizedPaletteSizeRange{2, 256};
inline constexpr TIntRange JPEGQualityRange{0, 100};
inline constexpr TPositiveRange ScreenGammaRange{10.0L};

// The settings of this run of the program; the windows read and change them directly.
inline TAppSettings AppSettings;
// Only its palette is used; an empty 8-bit picture with the 216 special colours at start.
inline std::unique_ptr<TPixelGraphic> IndividualPalette;

// Not stored.
inline int DisplayDepthClass = 3;
// The row last chosen in the 1-, 4- and 8-bit palette combo boxes, and the rows at start.
inline constexpr std::array<std::uint8_t, 3> DefaultComboPaletteSelection = {0, 7, 14};
inline std::array<std::uint8_t, 3> ComboPaletteSelection = DefaultComboPaletteSelection;
inline QString HelpFileEnglish;
inline QString HelpFileGerman;

// The organisation and application under which the settings are stored, and their group.
inline constexpr const char* SettingsOrganization = "Korbent";
inline constexpr const char* SettingsApplication = "Varnelo";
inline constexpr const char* SettingsGroup = "1.0 beta 4";

// The help files, one per language, whose full names HelpFileEnglish and HelpFileGerman hold.
inline constexpr const char* HelpFileNameEnglish = "VarnelE.html";
inline constexpr const char* HelpFileNameGerman = "VarnelD.html";

// Every setting of the application to its default (the engine's keep theirs), a new
// individual palette among them.
void SetDefaultSettings();
// The folder of the running executable with a trailing "/", followed by the file-name part
// of fileName.
QString ExeDirFileName(const QString& fileName);
// Creates a new, empty file named VNL… in the temporary folder, exclusively, and gives its
// full name. Whoever writes it must open it without creating it anew. Raises when no file
// can be made.
QString MakeTempFileName();

}  // namespace varnelo

/*
 * Holds the table of palette choices, puts the shared settings to their defaults and makes file
 * names beside the executable or in the temporary folder. The defaults come first at start: the
 * stored settings are then read over them, so a missing or unusable entry leaves its default
 * standing.
 */
#include "app/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

#include "platform/Language.h"
#include "platform/Screen.h"

namespace varnelo {

using enum TPaletteIdent;

// A row's position is its identity: the stored selection, TrueColorSelection and
// DefaultComboPaletteSelection (0, 7, 14) are all indexes, so inserting or moving a row changes
// what they mean. Rows with pUnknown set exactly one flag, in the order optimized, source,
// individual.
const std::array<TPaletteTableEntry, PaletteTableSize> PaletteTable = {{
    {{.de = "Schwarz-Weiß", .en = "Black&White"}, DepthClass::Bits1, pBlackWhite},
    {{.de = "Quelle", .en = "Source"}, DepthClass::Bits1, pUnknown, false, true, false},
    {{.de = "Individuell", .en = "Individual"}, DepthClass::Bits1, pUnknown, false, false, true},
    {{.de = "Optimiert", .en = "Optimized"}, DepthClass::Bits1, pUnknown, true, false, false},
    {{.de = "Grau 4", .en = "Gray 4"}, DepthClass::Bits4, pGray4},
    {{.de = "Grau 16", .en = "Gray 16"}, DepthClass::Bits4, pGray16},
    {{.de = "System Grau 4", .en = "System Gray 4"}, DepthClass::Bits4, pSysGray4},
    {{.de = "System 16", .en = "System 16"}, DepthClass::Bits4, pSys16},
    {{.de = "Quelle", .en = "Source"}, DepthClass::Bits4, pUnknown, false, true, false},
    {{.de = "Individuell", .en = "Individual"}, DepthClass::Bits4, pUnknown, false, false, true},
    {{.de = "Optimiert", .en = "Optimized"}, DepthClass::Bits4, pUnknown, true, false, false},
    {{.de = "Grau 236", .en = "Gray 236"}, DepthClass::Bits8, pGray236},
    {{.de = "Grau 256", .en = "Gray 256"}, DepthClass::Bits8, pGray256},
    {{.de = "Spezial 125", .en = "Special 125"}, DepthClass::Bits8, pSpecial125},
    {{.de = "Spezial 216 (CLUT)", .en = "Special 216 (CLUT)"}, DepthClass::Bits8, pSpecial216},
    {{.de = "Spezial 252", .en = "Special 252"}, DepthClass::Bits8, pSpecial252},
    {{.de = "Quelle", .en = "Source"}, DepthClass::Bits8, pUnknown, false, true, false},
    {{.de = "Individuell", .en = "Individual"}, DepthClass::Bits8, pUnknown, false, false, true},
    {{.de = "Optimiert", .en = "Optimized"}, DepthClass::Bits8, pUnknown, true, false, false},
    {{.de = "True-Color", .en = "True-Color"}, DepthClass::Bits24, pTrueColor},
}};

namespace {

// Qt knows this folder only once the application object exists, so SetDefaultSettings must run
// after that.
QString ExeDir() { return QCoreApplication::applicationDirPath() + '/'; }

}  // namespace

void SetDefaultSettings() {
    HelpFileEnglish = ExeDirFileName(HelpFileNameEnglish);
    HelpFileGerman = ExeDirFileName(HelpFileNameGerman);
    DisplayDepthClass = DepthClassOfScreenBits(ScreenBitsPerPixel());
    ComboPaletteSelection = DefaultComboPaletteSelection;
    Language = LanguageOfLocale(QLocale::system());
    AppSettings = TAppSettings{};
    // Has to follow the reset above, which empties both folders.
    AppSettings.OpenDir = AppSettings.SaveDir = ExeDir();
    IndividualPalette = std::make_unique<TPixelGraphic>();
    // The depth comes before the palette, since 216 colours need 8 bits.
    IndividualPalette->SetDepthClass(DepthClass::Bits8);
    IndividualPalette->SetPaletteIdent(pSpecial216);
}

// Any folder in fileName is dropped: "a/b.html" gives b.html beside the executable.
QString ExeDirFileName(const QString& fileName) { return ExeDir() + QFileInfo(fileName).fileName(); }

QString MakeTempFileName() {
    // Qt gives no folder at all for a TMPDIR that does not exist.
    const QString folder = QDir::tempPath();
    // mkstemp replaces the six X in place, so it needs a writable buffer, in the file system's
    // encoding.
    QByteArray name = QFile::encodeName(folder + "/VNLXXXXXX");
    // With an empty folder the name would point into the root directory, so no file is tried.
    const int fd = folder.isEmpty() ? -1 : ::mkstemp(name.data());
    if (fd < 0) {
        // errno is taken before other calls can change it; for an empty folder no call has failed,
        // so ENOENT stands in.
        const int error = folder.isEmpty() ? ENOENT : errno;
        throw std::runtime_error(
            UiText({.de = "Temporäre Datei kann nicht angelegt werden: %1", .en = "Cannot create a temporary file: %1"})
                .arg(QString::fromLocal8Bit(std::strerror(error)))
                .toStdString());
    }
    ::close(fd);
    // The file stays on disk after closing; removing it is up to the caller.
    return QFile::decodeName(name);
}

}  // namespace varnelo

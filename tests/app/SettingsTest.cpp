/*
 * Drives the program's settings code with real INI files: it writes raw text, lets Qt parse it,
 * and compares the resulting globals and the bytes on disk with what is expected. Some tests open
 * a store on a path of their own and pass it to ReadSettings or SaveSettingsTo; others go through
 * LoadSettings and SaveSettings, which use the user's file below a redirected configuration
 * folder. AppSettings, Language, IndividualPalette and the engine's options are process-wide, so
 * the fixture resets them before a test. The user's file is shared too, and tests that leave one
 * there remove it at their end. The last tests cover temporary file names, path helpers and the
 * search for help files.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/FileNames.h"
#include "app/Help.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "engine/color/StandardPalettes.h"
#include "engine/core/Settings.h"
#include "platform/FilePath.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"
#include "platform/Screen.h"
#include "tests/LanguageFor.h"
#include "tests/TempFolder.h"
#include "tests/WaitLimit.h"

// Readable failures for Qt's strings.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// Both overloads stand in the global namespace, where Qt's types live, because GoogleTest finds
// PrintTo by argument-dependent lookup.
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join("|").toStdString(); }

using namespace varnelo;

namespace {

// The user's settings live in a folder of this test's own, set before the first store opens.
const QString& ConfigHome() {
    // Declared before home, whose initialiser needs its path. Both are function-local statics, so
    // the folder is made on the first call and later calls give the same path.
    static const TTempFolder folder;
    static const QString home = [] {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder.Path().string()));
        return QString::fromStdString(folder.Path().string());
    }();
    return home;
}
// What counts is that the initialiser runs: it calls ConfigHome() during static initialisation, so
// the environment variable is set before main() and thus before a test body can open a store.
const bool configHomeSet = !ConfigHome().isEmpty();

// On Unix, Qt keeps an application's native store at organisation/application.conf below the
// configuration folder. The path is spelled out here so that tests can plant and inspect the raw
// bytes.
QString UserFile() { return ConfigHome() + "/Korbent/Varnelo.conf"; }

// Creates missing parent folders and replaces what the file held. The ASSERT leaves just this
// helper: a failed open marks the test as failed, but the caller goes on. The file is closed, and
// so flushed, on return.
void WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A file that cannot be opened and an empty file both give an empty array, so tests that care
// about the difference check for existence themselves.
QByteArray ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // A save releases IndividualPalette, so these two calls also have to bring it back: tests
        // use the palette right after SetUp, without loading anything first.
        RestoreEngineDefaults();
        SetDefaultSettings();
    }
    // GoogleTest builds a new fixture object for each test, so this folder starts empty and goes
    // away with the test.
    QTemporaryDir folder;
};

TEST(SettingsValues, StoredTextsReadByKind) {
    // Integers are accepted as text with an optional sign and surrounding blanks. Values from 2^31
    // up to 2^32 - 1 wrap to negative: 4294967295 - 4294967296 = -1.
    EXPECT_EQ(StoredInteger(QString("252")), 252);
    EXPECT_EQ(StoredInteger(QString("+7")), 7);
    EXPECT_EQ(StoredInteger(QString(" -1 ")), -1);
    EXPECT_EQ(StoredInteger(QString("4294967295")), -1);  // a DWORD above 2^31 - 1
    // The two long numbers lie one step outside the 32-bit ranges, above the unsigned one and
    // below the signed one. They must be refused, not wrapped. Trailing letters, hexadecimal and a
    // fraction are refused as well, so a number is never cut out of a longer text.
    for (const char* bad : {"", "4294967296", "-2147483649", "12abc", "0x10", "1.0", "--1"})
        EXPECT_EQ(StoredInteger(QString(bad)), std::nullopt) << bad;
    // What Qt deserialises from @Variant(…) and the like is no stored text.
    EXPECT_EQ(StoredInteger(QVariant(5)), std::nullopt);
    // QVariant could convert these bytes to 5 by itself, so the check has to be on the type held
    // and not on whether a conversion succeeds.
    EXPECT_EQ(StoredInteger(QVariant(QByteArray("5"))), std::nullopt);
    // Qt delivers an INI value with unquoted commas as a string list, so this case can come from a
    // plain text file.
    EXPECT_EQ(StoredInteger(QVariant(QStringList{"1", "2"})), std::nullopt);
    EXPECT_EQ(StoredInteger(QVariant()), std::nullopt);

    // A number counts as true unless it is 0, so 2 and -1 are true. Of words, true and false are
    // taken without regard to case, while yes gives no value and leaves the default in force.
    EXPECT_EQ(StoredBoolean(QString("0")), false);
    EXPECT_EQ(StoredBoolean(QString("2")), true);
    EXPECT_EQ(StoredBoolean(QString("-1")), true);
    EXPECT_EQ(StoredBoolean(QString("true")), true);
    EXPECT_EQ(StoredBoolean(QString("False")), false);
    EXPECT_EQ(StoredBoolean(QString("yes")), std::nullopt);
    EXPECT_EQ(StoredBoolean(QVariant(true)), std::nullopt);

    EXPECT_EQ(StoredFloat(QString("50")), 50.0);
    EXPECT_EQ(StoredFloat(QString("33.333333333333336")), 100.0 / 3.0);
    // Values that are not finite are refused, and so is 1e999, which overflows a double. A decimal
    // comma is refused too, because the stored form does not depend on the locale.
    for (const char* bad : {"nan", "inf", "-inf", "1e999", "1,5", "", "0x1p3", "5%"})
        EXPECT_EQ(StoredFloat(QString(bad)), std::nullopt) << bad;

    // FloatText gives a short text that still reads back as the same double: 100/3 needs 17
    // digits, while 1.8 needs two, although its binary value is not exactly 1.8.
    EXPECT_EQ(FloatText(100.0 / 3.0), "33.333333333333336");
    EXPECT_EQ(FloatText(1.8), "1.8");
    EXPECT_EQ(FloatText(50.0), "50");
}

// Each row writes one value into a file of its own and says what reading it gives.
TEST_F(SettingsTest, StoredValuesFallBackToTheirDefaults) {
    // name and text go into the file unescaped, so a row must be written as INI syntax. holds
    // looks at the globals and is called after the file has been read.
    struct TCase {
        const char* name;
        const char* text;
        std::function<bool()> holds;
    };
    // Taken before the first row runs, because rows change Language. A stored value that is not
    // text must leave exactly this value behind.
    const int localeLanguage = Language;
    // Limits are tested on both sides: OptimizedPaletteSize takes 2 and 256, while 1 and 257 give
    // its default 252. A colour is masked instead of refused, so 16777216 (0x1000000) becomes 0.
    // The percentage limits sit just below one more pixel: 71582788200 % of one pixel is 715827882
    // pixels or 2147483646 bytes, which padded to a multiple of four exceeds 2^31 - 1. Selection
    // 275 gives 275 - 256 = 19, which is also the default.
    const TCase cases[] = {
        {"Selection", "12", [] { return AppSettings.PaletteSelection == 12; }},
        {"Selection", "20", [] { return AppSettings.PaletteSelection == 19; }},
        {"Selection", "275", [] { return AppSettings.PaletteSelection == 19; }},  // the low byte
        {"Selection", "-1", [] { return AppSettings.PaletteSelection == 19; }},
        {"Language", "7", [] { return Language == 7; }},
        {"Language", "1031", [] { return Language == 1031; }},
        {"Language", "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)", [&] { return Language == localeLanguage; }},
        {"OptimizedPaletteSize", "2", [] { return AppSettings.OptimizedPaletteSize == 2; }},
        {"OptimizedPaletteSize", "256", [] { return AppSettings.OptimizedPaletteSize == 256; }},
        {"OptimizedPaletteSize", "1", [] { return AppSettings.OptimizedPaletteSize == 252; }},
        {"OptimizedPaletteSize", "257", [] { return AppSettings.OptimizedPaletteSize == 252; }},
        {"OptimizedPaletteIncludeSys", "0", [] { return !AppSettings.OptimizedPaletteIncludeSys; }},
        {"StretchMode", "0", [] { return AppSettings.StretchMode == TStretchMode::smFast; }},
        {"StretchMode", "1", [] { return AppSettings.StretchMode == TStretchMode::smMedium; }},
        {"StretchMode", "3", [] { return AppSettings.StretchMode == TStretchMode::smPrecise; }},
        {"Sharpen", "100", [] { return AppSettings.Sharpen == 100; }},
        {"Sharpen", "101", [] { return AppSettings.Sharpen == 50; }},
        {"Sharpen", "-1", [] { return AppSettings.Sharpen == 50; }},
        {"KeepAspectRatio", "false", [] { return !AppSettings.KeepAspectRatio; }},
        {"RGBWeighting", "0", [] { return !AppSettings.RGBWeighting; }},
        {"Dithering", "7", [] { return AppSettings.Dithering; }},
        {"Dithering", "@Variant(\\0\\0\\0\\x1\\0)", [] { return AppSettings.Dithering; }},
        {"WidthPercent", "33.333333333333336", [] { return AppSettings.WidthPercent == 100.0 / 3.0; }},
        // 0 is what a run whose result rounds to no pixels stores.
        {"WidthPercent", "0", [] { return AppSettings.WidthPercent == 0.0L; }},
        {"HeightPercent", "0", [] { return AppSettings.HeightPercent == 0.0L; }},
        // Of a 1-pixel source: a 24-bit row of at most 2^31 - 1 bytes (715827881 pixels) and
        // a picture of at most 2^32 bytes (1073741824 rows of 4 bytes).
        {"WidthPercent", "71582788199", [] { return AppSettings.WidthPercent == 71582788199.0L; }},
        {"WidthPercent", "71582788200", [] { return AppSettings.WidthPercent == 50.0L; }},
        {"HeightPercent", "107374182499", [] { return AppSettings.HeightPercent == 107374182499.0L; }},
        {"HeightPercent", "107374182500", [] { return AppSettings.HeightPercent == 50.0L; }},
        {"WidthPercent", "1e308", [] { return AppSettings.WidthPercent == 50.0L; }},
        {"HeightPercent", "1e308", [] { return AppSettings.HeightPercent == 50.0L; }},
        {"WidthPercent", "-5", [] { return AppSettings.WidthPercent == 50.0L; }},
        {"WidthPercent", "inf", [] { return AppSettings.WidthPercent == 50.0L; }},
        {"HeightPercent", "nan", [] { return AppSettings.HeightPercent == 50.0L; }},
        {"HeightPercent", "250.5", [] { return AppSettings.HeightPercent == 250.5L; }},
        {"JPEGCompMethod", "1", [] { return JPEGCompMethod == 1; }},
        {"JPEGCompMethod", "3", [] { return JPEGCompMethod == 2; }},
        {"JPEGCompQuality", "0", [] { return JPEGCompQuality == 0; }},
        {"JPEGCompQuality", "101", [] { return JPEGCompQuality == 80; }},
        {"JPEGDecompMethod", "5", [] { return JPEGDecompMethod == 0; }},
        {"PXMWriteBinary", "1", [] { return PXMWriteBinary; }},
        {"GammaCorrectionOnRead", "0", [] { return !GammaCorrectionOnRead; }},
        {"PNGWriteGamma", "0", [] { return !PNGWriteGamma; }},
        {"ScreenGamma", "2.2", [] { return ScreenGamma == 2.2; }},
        {"ScreenGamma", "10", [] { return ScreenGamma == 10.0L; }},
        {"ScreenGamma", "0", [] { return ScreenGamma == 1.8L; }},
        {"ScreenGamma", "10.5", [] { return ScreenGamma == 1.8L; }},
        {"ScreenGamma", "-inf", [] { return ScreenGamma == 1.8L; }},
        {"FastUnknownPalette", "0", [] { return !AppSettings.FastUnknownPalette; }},
        {"DoBorder", "1", [] { return AppSettings.DoBorder; }},
        {"BorderWidth", "2", [] { return AppSettings.BorderWidth == 2; }},
        {"BorderWidth", "1000", [] { return AppSettings.BorderWidth == 1000; }},
        {"BorderWidth", "1", [] { return AppSettings.BorderWidth == 20; }},
        {"BorderWidth", "1001", [] { return AppSettings.BorderWidth == 20; }},
        {"BorderColor", "255", [] { return AppSettings.BorderColor == 0x0000FF; }},
        {"BorderColor", "4294967295", [] { return AppSettings.BorderColor == 0xFFFFFF; }},
        {"BorderColor", "16777216", [] { return AppSettings.BorderColor == 0; }},
        {"BorderEllipse", "1", [] { return AppSettings.BorderEllipse; }},
        {"MinimizeInterference", "0", [] { return !AppSettings.MinimizeInterference; }},
        {"OpenDir", "\"/pictures/a, b\"", [] { return AppSettings.OpenDir == "/pictures/a, b"; }},
        {"OpenDir", "/pictures/a, b", [] { return AppSettings.OpenDir == ExeDirFileName(""); }},  // a list
        {"SaveDir", "@@home", [] { return AppSettings.SaveDir == "@home"; }},
        {"SaveDir", "@ByteArray(/x)", [] { return AppSettings.SaveDir == ExeDirFileName(""); }},
        {"MemWarning", "1024", [] { return AppSettings.MemWarning == 1024; }},
        {"MemWarning", "0", [] { return AppSettings.MemWarning == 8; }},
        {"MemWarning", "1025", [] { return AppSettings.MemWarning == 8; }},
        {"IPaletteSize", "257",
         [] { return IndividualPalette->GetPaletteCount() == 216 && IndividualPalette->GetPaletteIdent() == TPaletteIdent::pSpecial216; }},
        {"IPaletteSize", "-1", [] { return IndividualPalette->GetPaletteCount() == 216; }},
        {"IPaletteSize", "0",
         [] { return IndividualPalette->GetPaletteCount() == 0 && IndividualPalette->GetPaletteIdent() == TPaletteIdent::pNone; }},
        {"IPaletteSize", "256", [] { return IndividualPalette->GetPaletteCount() == 256; }},
        {"IPaletteSize", "220",
         [] {
             // Entries added beyond the 216 special colours are black; none is stored here.
             return IndividualPalette->GetPaletteCount() == 220 &&
                    IndividualPalette->GetPaletteEntry(5) == StandardPalette(TPaletteIdent::pSpecial216)[5] &&
                    IndividualPalette->GetPaletteEntry(219) == 0;
         }},
    };
    int index = 0;
    for (const TCase& c : cases) {
        // Resets the globals for this row; otherwise a value left by the row before could pass for
        // a default or for a value just read.
        SetUp();
        // Qt keeps parsed files in memory by path, so a new name per row makes sure that this
        // row's text is what gets parsed.
        const QString path = folder.filePath(QStringLiteral("case%1.conf").arg(index++));
        // The group name is percent-encoded as Qt writes it: %20 stands for a blank, so the key
        // belongs to the group "1.0 beta 4".
        WriteText(path, QByteArray("[1.0%20beta%204]\n") + c.name + "=" + c.text + "\n");
        QSettings store(path, QSettings::NativeFormat);
        ReadSettings(store);
        EXPECT_TRUE(c.holds()) << c.name << "=" << c.text;
    }
}

// The number 4278190335 is 0xFF0000FF, and masking to 24 bits leaves 0x0000FF. Entry 1 is missing
// and entry 2 is not text, so both keep the colour of the special 216-colour palette. With three
// entries the palette no longer counts as that standard one, hence pUnknown.
TEST_F(SettingsTest, IndividualPaletteEntriesAreMaskedAndMissingOnesKeepTheirColour) {
    const QString path = folder.filePath("palette.conf");
    WriteText(path, "[1.0%20beta%204]\nIPaletteSize=3\nIPaletteEntry0=4278190335\nIPaletteEntry2=@Variant(\\0\\0\\0\\x3\\0\\0\\0\\x1)\n");
    QSettings store(path, QSettings::NativeFormat);
    ReadSettings(store);
    ASSERT_EQ(IndividualPalette->GetPaletteCount(), 3);
    EXPECT_EQ(IndividualPalette->GetPaletteEntry(0), 0x0000FFu);
    EXPECT_EQ(IndividualPalette->GetPaletteEntry(1), StandardPalette(TPaletteIdent::pSpecial216)[1]);
    EXPECT_EQ(IndividualPalette->GetPaletteEntry(2), StandardPalette(TPaletteIdent::pSpecial216)[2]);
    EXPECT_EQ(IndividualPalette->GetPaletteIdent(), TPaletteIdent::pUnknown);
}

TEST_F(SettingsTest, QtsTextsFollowTheStoredLanguageAtOnce) {
    // The boxes raised while the command line's picture loads come before the window applies
    // the language.
    for (const auto& [stored, cancel] : {std::pair{"7", "Abbrechen"}, std::pair{"1031", "Cancel"}}) {
        // German comes first on purpose: the second pass then shows that Qt's German texts are
        // taken away again. 1031 is kept as a stored language, as the table above shows, but Qt's
        // texts are English for it.
        WriteText(UserFile(), QByteArray("[1.0%20beta%204]\nLanguage=") + stored + "\n");
        LoadSettings();
        // A new box for each pass, since a standard button gets its text when it is added.
        QMessageBox box;
        EXPECT_EQ(box.addButton(QMessageBox::Cancel)->text(), cancel) << stored;
    }
    QFile::remove(UserFile());
    // Qt's translations belong to the whole application and the fixture does not reset them by
    // itself. Language has to be set first, because ApplyQtTranslations takes no argument and goes
    // by the global.
    Language = LangEnglish;
    ApplyQtTranslations();
}

TEST_F(SettingsTest, DefaultsOfAFirstStart) {
    // A precondition rather than a result: a user's file left behind by another test would make
    // this something other than a first start.
    ASSERT_FALSE(QFileInfo::exists(UserFile()));
    LoadSettings();
    EXPECT_EQ(AppSettings.PaletteSelection, 19);
    EXPECT_EQ(Language, LanguageOfLocale(QLocale::system()));
    EXPECT_EQ(ComboPaletteSelection, (std::array<std::uint8_t, 3>{0, 7, 14}));
    EXPECT_EQ(AppSettings.OptimizedPaletteSize, 252);
    EXPECT_EQ(AppSettings.StretchMode, TStretchMode::smPrecise);
    EXPECT_EQ(AppSettings.WidthPercent, 50.0L);
    EXPECT_EQ(AppSettings.BorderColor, 0xFFFFFFu);
    EXPECT_EQ(AppSettings.MemWarning, 8);
    // The default folder ends in a slash, which applicationDirPath() does not supply. It equals
    // ExeDirFileName("") in the table above.
    EXPECT_EQ(AppSettings.OpenDir, QCoreApplication::applicationDirPath() + '/');
    EXPECT_EQ(AppSettings.SaveDir, AppSettings.OpenDir);
    EXPECT_EQ(HelpFileGerman, QCoreApplication::applicationDirPath() + "/VarnelD.html");
    ASSERT_TRUE(IndividualPalette);
    // GetEmpty() is true beside a count of 216, so it does not mean that the palette has no
    // entries.
    EXPECT_TRUE(IndividualPalette->GetEmpty());
    EXPECT_EQ(IndividualPalette->GetDepthClass(), DepthClass::Bits8);
    EXPECT_EQ(IndividualPalette->GetPaletteIdent(), TPaletteIdent::pSpecial216);
    EXPECT_EQ(IndividualPalette->GetPaletteCount(), 216);
}

TEST_F(SettingsTest, DisplayDepthClassFollowsTheScreen) {
    // Only 1, 4 and 8 bits have a class of their own. Every other depth listed falls into class 3,
    // even 2 bits, which is lower than 4.
    const std::pair<int, int> cases[] = {{1, 0}, {4, 1}, {8, 2}, {2, 3}, {15, 3}, {16, 3}, {24, 3}, {32, 3}};
    for (auto [bits, depthClass] : cases) {
        SetScreenBitsPerPixelOverride(bits);
        // The class is worked out while the defaults are set, so the override has to be in place
        // before this call.
        SetDefaultSettings();
        EXPECT_EQ(DisplayDepthClass, depthClass) << bits;
    }
    // The override outlives the fixture, so it is put back to 0 for the tests that follow.
    SetScreenBitsPerPixelOverride(0);
}

// Everything written at exit comes back at the next start, and names the program no longer
// writes stay in the file.
TEST_F(SettingsTest, RoundTripThroughTheUsersFile) {
    // The seed holds a foreign group, a palette of 256 and an old Selection. Saving 16 entries
    // must overwrite the size and the selection but leave the other group and the entries from 16
    // on untouched.
    WriteText(UserFile(), "[General]\nOther=kept\n\n[1.0%20beta%204]\nIPaletteSize=256\nIPaletteEntry16=123\nIPaletteEntry255=77\nSelection=3\n");
    AppSettings.PaletteSelection = 18;
    Language = 7;
    AppSettings.OptimizedPaletteSize = 16;
    AppSettings.OptimizedPaletteIncludeSys = false;
    AppSettings.StretchMode = TStretchMode::smFast;
    AppSettings.Sharpen = 0;
    AppSettings.KeepAspectRatio = AppSettings.RGBWeighting = AppSettings.Dithering = false;
    AppSettings.WidthPercent = 100.0L / 3.0L;  // rounded to the nearest double when written
    AppSettings.HeightPercent = 0.1L;
    JPEGCompMethod = 1;
    JPEGCompQuality = 100;
    JPEGDecompMethod = 2;
    PXMWriteBinary = true;
    GammaCorrectionOnRead = PNGWriteGamma = false;
    ScreenGamma = 2.2L;
    AppSettings.FastUnknownPalette = false;
    AppSettings.DoBorder = AppSettings.BorderEllipse = true;
    AppSettings.BorderWidth = 1000;
    AppSettings.BorderColor = 0x123456;
    AppSettings.MinimizeInterference = false;
    // The comma would make this a list if it were written without quotes, and the leading @ in the
    // next value would mark a Qt variant if it were not doubled. Both must come back unchanged.
    AppSettings.OpenDir = "/pictures/a, b=c";
    AppSettings.SaveDir = "@home/[x]";
    AppSettings.MemWarning = 1024;
    IndividualPalette->SetPaletteCount(16);
    // The factor gives each entry a different colour that fits in 24 bits; entry 15 is 0x0F1E2D.
    for (int i = 0; i < 16; ++i) IndividualPalette->SetPaletteEntry(i, static_cast<TRGB>(i * 0x010203));
    // German uses a decimal comma. With it as the default locale during the save, a number written
    // by locale would show up below as 33,33 instead of 33.33.
    QLocale::setDefault(QLocale(QLocale::German));
    ASSERT_TRUE(SaveSettings());
    QLocale::setDefault(QLocale::c());
    // Saving releases the palette, so it must not be used again until defaults are set or settings
    // are loaded.
    EXPECT_FALSE(IndividualPalette);

    const QByteArray text = ReadText(UserFile());
    EXPECT_TRUE(text.contains("Other=kept"));
    EXPECT_TRUE(text.contains("IPaletteEntry16=123"));
    EXPECT_TRUE(text.contains("IPaletteEntry255=77"));
    // The newline is part of the search so that the whole value is compared: without it,
    // IPaletteSize=160 would match as well.
    EXPECT_TRUE(text.contains("IPaletteSize=16\n"));
    EXPECT_TRUE(text.contains("WidthPercent=33.333333333333336\n"));
    EXPECT_TRUE(text.contains("ScreenGamma=2.2\n"));
    EXPECT_TRUE(text.contains("Dithering=0\n"));
    EXPECT_TRUE(text.contains("DoBorder=1\n"));

    // Puts the engine's options back first, so that the values found after loading must have come
    // from the file and not from the assignments above.
    RestoreEngineDefaults();
    LoadSettings();
    EXPECT_EQ(AppSettings.PaletteSelection, 18);
    EXPECT_EQ(Language, 7);
    EXPECT_EQ(AppSettings.OptimizedPaletteSize, 16);
    EXPECT_FALSE(AppSettings.OptimizedPaletteIncludeSys);
    EXPECT_EQ(AppSettings.StretchMode, TStretchMode::smFast);
    EXPECT_EQ(AppSettings.Sharpen, 0);
    EXPECT_FALSE(AppSettings.KeepAspectRatio || AppSettings.RGBWeighting || AppSettings.Dithering);
    // The setting is a long double but is stored with the precision of a double. Where long double
    // is wider, a comparison with 100.0L / 3.0L would fail.
    EXPECT_EQ(AppSettings.WidthPercent, static_cast<long double>(100.0 / 3.0));
    EXPECT_EQ(AppSettings.HeightPercent, static_cast<long double>(0.1));
    EXPECT_EQ(JPEGCompMethod, 1);
    EXPECT_EQ(JPEGCompQuality, 100);
    EXPECT_EQ(JPEGDecompMethod, 2);
    EXPECT_TRUE(PXMWriteBinary);
    EXPECT_FALSE(GammaCorrectionOnRead || PNGWriteGamma);
    EXPECT_EQ(ScreenGamma, static_cast<long double>(2.2));
    EXPECT_FALSE(AppSettings.FastUnknownPalette);
    EXPECT_TRUE(AppSettings.DoBorder && AppSettings.BorderEllipse);
    EXPECT_EQ(AppSettings.BorderWidth, 1000);
    EXPECT_EQ(AppSettings.BorderColor, 0x123456u);
    EXPECT_FALSE(AppSettings.MinimizeInterference);
    EXPECT_EQ(AppSettings.OpenDir, "/pictures/a, b=c");
    EXPECT_EQ(AppSettings.SaveDir, "@home/[x]");
    EXPECT_EQ(AppSettings.MemWarning, 1024);
    ASSERT_EQ(IndividualPalette->GetPaletteCount(), 16);
    EXPECT_EQ(IndividualPalette->GetPaletteEntry(15), static_cast<TRGB>(15 * 0x010203));
    QFile::remove(UserFile());
}

// A folder named in bytes that are no UTF-8 comes back byte for byte at the next start;
// a folder in UTF-8 is stored as plain text.
TEST_F(SettingsTest, AFolderNamedInBytesThatAreNoUTF8ComesBack) {
    // 0xE4 followed by 0xFF is no UTF-8 sequence, so an ordinary decoding to QString would lose
    // the bytes. SaveDir has the same letter as the valid pair C3 A4.
    const QByteArray latin1 = "/pictures/Ordner-\xE4\xFF";
    AppSettings.OpenDir = FileNameFromBytes(latin1);
    AppSettings.SaveDir = QString::fromUtf8("/pictures/Ordner-\xC3\xA4");
    ASSERT_TRUE(SaveSettings());
    // The bytes are kept in order to write them back with a comment line added. The changed size
    // makes Qt parse the file again instead of using its cached copy.
    const QByteArray text = ReadText(UserFile());
    EXPECT_TRUE(text.contains("SaveDir=/pictures/Ordner-\xC3\xA4\n"));
    // As a next start reads it: from the file, not from what Qt kept of the writing.
    WriteText(UserFile(), text + "; read again\n");
    // Cleared so that the folders checked below cannot be the ones set at the start of the test.
    AppSettings.OpenDir = AppSettings.SaveDir = "";
    LoadSettings();
    // Compared as bytes, since what matters is that FileNameBytes undoes FileNameFromBytes, not
    // how the QString represents them in between.
    EXPECT_EQ(FileNameBytes(AppSettings.OpenDir), latin1);
    EXPECT_EQ(AppSettings.SaveDir, QString::fromUtf8("/pictures/Ordner-\xC3\xA4"));
    QFile::remove(UserFile());
}

// Qt writes nothing over a file it cannot parse: the file is kept under a name of its own,
// never over one kept before, the next exit writes a fresh file, and the user is told once.
TEST_F(SettingsTest, AFileQtCannotParseIsKeptAsideAndAFreshOneWritten) {
    // Random bytes; Qt refuses them once a line opens a section it never closes.
    QByteArray damaged = "[";
    // A fixed seed and unsigned arithmetic, which wraps at 2^32, give the same bytes in each run.
    // The top byte of each state is used: the first state is 1103527590, whose top byte is 65.
    std::uint32_t random = 1;
    for (int i = 0; i < 4096; ++i) damaged += static_cast<char>((random = random * 1103515245 + 12345) >> 24);
    // Without a closing bracket anywhere, the section opened by the first character can never end.
    damaged.replace(']', '}');
    const QString kept = UserFile() + ".damaged";
    WriteText(kept, "kept before");
    // In the second input a readable Sharpen=7 stands before the damage. It must not be taken
    // over: the file counts as unreadable as a whole and Sharpen is 50 afterwards.
    for (const QByteArray& bytes : {damaged, QByteArray("[1.0%20beta%204]\nSharpen=7\n") + damaged}) {
        WriteText(UserFile(), bytes);
        const std::optional<TDamagedSettings> found = LoadSettings();
        ASSERT_TRUE(found) << "Qt reads these bytes";
        EXPECT_EQ(found->File, UserFile());
        // The plain .damaged name is taken by the file written above, so the next free name gets
        // the suffix -2.
        EXPECT_EQ(found->KeptAs, UserFile() + ".damaged-2");
        EXPECT_EQ(ReadText(found->KeptAs), bytes);
        EXPECT_EQ(ReadText(kept), "kept before");
        // The file is moved and not copied, which leaves its old name free for the fresh file.
        EXPECT_FALSE(QFileInfo::exists(UserFile()));
        EXPECT_EQ(AppSettings.Sharpen, 50);
        // Set after LoadSettings, which sets Language itself. The text is built in the current
        // language.
        Language = LangEnglish;
        EXPECT_EQ(DamagedSettingsText(*found), "The settings file \"" + UserFile() + "\" cannot be read. It is kept as \"" +
                                                   found->KeptAs + "\"; the settings start from their defaults and are "
                                                   "written to a new file at the end.");

        AppSettings.Sharpen = 33;
        ASSERT_TRUE(SaveSettings());
        // No value means that there is nothing to report: the file just saved is read normally, so
        // the user is told a single time.
        EXPECT_FALSE(LoadSettings());
        EXPECT_EQ(AppSettings.Sharpen, 33);
        // Frees the name again, so that the second input also ends up as .damaged-2.
        QFile::remove(found->KeptAs);
    }
    Language = LangGerman;
    // An empty KeptAs stands for a file that could not be moved aside. The message then says that
    // changes will not be saved, instead of announcing a new file.
    EXPECT_EQ(DamagedSettingsText({"/a/Varnelo.conf", ""}),
              QString::fromUtf8("Die Einstellungsdatei \"/a/Varnelo.conf\" kann weder gelesen noch beiseitegelegt werden. "
                                "Die Einstellungen beginnen mit ihren Vorgaben; Änderungen werden nicht gespeichert."));
    QFile::remove(kept);
    QFile::remove(UserFile());
}

// What stands in the file's place but is no plain file is neither read nor written over, and
// the user is told that changes will not be saved: Qt would wait on a pipe for a writer for good.
TEST_F(SettingsTest, WhatIsNoPlainFileIsNeitherReadNorWritten) {
    // Opening a pipe for reading blocks until a writer turns up, so a mistake here would hang the
    // run; hence the limit.
    const TWaitLimit limit(30);
    const QByteArray file = QFile::encodeName(UserFile());
    // Neither mkfifo nor mkdir creates missing parent folders.
    QDir().mkpath(ConfigHome() + "/Korbent");
    QFile::remove(UserFile());
    const std::pair<const char*, std::function<bool()>> kinds[] = {
        {"pipe", [&] { return ::mkfifo(file.constData(), 0600) == 0; }},
        {"folder", [&] { return QDir().mkdir(UserFile()); }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(make());
        struct stat before {};
        ASSERT_EQ(::stat(file.constData(), &before), 0);
        // A value other than the default, so that the 50 found below shows that the load went back
        // to the defaults.
        AppSettings.Sharpen = 33;
        const std::optional<TDamagedSettings> found = LoadSettings();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->File, UserFile());
        EXPECT_EQ(found->KeptAs, "");
        EXPECT_EQ(AppSettings.Sharpen, 50);
        // The save reports failure but still releases the palette, as a successful one does.
        EXPECT_FALSE(SaveSettings());
        EXPECT_FALSE(IndividualPalette);
        struct stat after {};
        ASSERT_EQ(::stat(file.constData(), &after), 0);
        // The same inode and the same file type show that the object was neither replaced nor
        // moved away and made anew.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        // The C function removes pipes and empty folders alike, which lets one line clean up after
        // both kinds.
        ASSERT_TRUE(::remove(file.constData()) == 0);
    }
}

// Run as an ordinary user, since root writes through any permission.
TEST_F(SettingsTest, AnUnwritableFileStaysAsItWasAndTheExitGoesOn) {
    // The file is made read-only and its folder closed to new entries, so neither writing in place
    // nor putting a new file there can work. The outer folder is opened up so that the other user
    // can reach the path. The inner one gets its write permission back at the end, since its
    // contents could not be deleted otherwise.
    const QString dir = folder.filePath("locked");
    const QString path = dir + "/Varnelo.conf";
    const QByteArray before = "[1.0%20beta%204]\nSharpen=7\n";
    WriteText(path, before);
    ::chmod(QFile::encodeName(path).constData(), 0444);
    ::chmod(QFile::encodeName(dir).constData(), 0555);
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);

    // Done in a child process because giving up root cannot be undone, and the tests that follow
    // still need the rights the parent has.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is changed, the process may no longer change its
        // group. _exit ends the child without running the destructors and exit handlers it copied
        // from the parent.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        // Opened after the change of user, so that the permissions are checked for that user.
        QSettings store(path, QSettings::NativeFormat);
        AppSettings.Sharpen = 99;
        const bool written = SaveSettingsTo(store);
        ::_exit(written ? 1 : IndividualPalette ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written anyway, 2: palette kept, 3: no ordinary user";
    EXPECT_EQ(ReadText(path), before);
    // Hidden files are listed too, so a lock or temporary file left beside the settings would be
    // noticed.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Varnelo.conf"});
    ::chmod(QFile::encodeName(dir).constData(), 0755);
}

// Answers every message box with OK as soon as it shows, and notes its title and text.
class TBoxAnswerer {
public:
    TBoxAnswerer() {
        // A modal box runs an event loop of its own, in which this timer goes on firing. That is
        // how the answer comes while the code under test is still waiting for the box. The lambda
        // holds this, so the object has to stay where it was built.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null when no modal widget is up or when it is of another type; that
            // tick then does nothing.
            auto* box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            // Title and text are read before the click, which closes the box. The children are
            // found by object name and used without a check, so a box must have both Message and
            // OK.
            Shown.push_back(box->windowTitle() + ": " + box->findChild<QLabel*>("Message")->text());
            box->findChild<QPushButton*>("OK")->click();
        });
        timer_.start(1);
    }
    QStringList Shown;

private:
    QTimer timer_;
};

// Builds the expected entry in the form TBoxAnswerer records, window title, colon and text, so the
// two can be compared directly.
QString UnsavedWarning(int language) {
    const QString file = UserFile();
    if (language == LangGerman)
        return QString::fromUtf8("Warnung: Die Einstellungen können nicht in \"") + file +
               QString::fromUtf8("\" gespeichert werden. Die Änderungen dieser Sitzung gehen verloren; eine zuvor "
                                 "gespeicherte Einstellungsdatei bleibt, wie sie war.");
    return "Warning: The settings cannot be saved in \"" + file +
           "\". The changes of this session are lost; a settings file saved before stays as it was.";
}

// The settings' folder is a file, which no one can write below, root included. The user is
// told, in the current language, unless the start said already that changes will not be saved.
TEST_F(SettingsTest, TheExitTellsInABoxOnceThatTheSettingsCannotBeWritten) {
    const QString korbent = ConfigHome() + "/Korbent";
    // The folder has to go first, since a plain file cannot be written where a folder stands.
    QDir(korbent).removeRecursively();
    WriteText(korbent, "no folder");
    const TDamagedSettings keptAside{UserFile(), UserFile() + ".damaged"};
    const TDamagedSettings notKept{UserFile(), ""};
    // toldAtStart is what LoadSettings would have returned at the start; no value means that the
    // file gave no trouble. shown lists the boxes expected, and an empty list means none.
    struct TCase {
        int language;
        std::optional<TDamagedSettings> toldAtStart;
        QStringList shown;
    };
    const TCase cases[] = {
        {LangEnglish, std::nullopt, {UnsavedWarning(LangEnglish)}},
        {LangGerman, std::nullopt, {UnsavedWarning(LangGerman)}},
        // The start promised a fresh file at the end.
        {LangEnglish, keptAside, {UnsavedWarning(LangEnglish)}},
        // The start said that changes will not be saved.
        {LangEnglish, notKept, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.language);
        // Needed for each case, since the exit of the case before released the palette.
        SetDefaultSettings();
        const auto language = LanguageFor(c.language);
        // Must exist before the call below: a box without an answer would keep the test waiting.
        const TBoxAnswerer boxes;
        EXPECT_FALSE(SaveSettingsAtExit(c.toldAtStart));
        EXPECT_EQ(boxes.Shown, c.shown);
        EXPECT_FALSE(IndividualPalette);
        EXPECT_EQ(ReadText(korbent), "no folder");
    }
    // Settings that are written are not told of.
    QFile::remove(korbent);
    // With the plain file gone, the folder can be created again, so this save must succeed without
    // a box.
    SetDefaultSettings();
    AppSettings.Sharpen = 99;
    const TBoxAnswerer boxes;
    EXPECT_TRUE(SaveSettingsAtExit(std::nullopt));
    EXPECT_EQ(boxes.Shown, QStringList{});
    EXPECT_TRUE(ReadText(UserFile()).contains("Sharpen=99\n"));
    QFile::remove(UserFile());
}

TEST(SettingsHelpers, MakeTempFileNameCreatesNewEmptyFilesOfItsOwn) {
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // TMPDIR is changed for the two calls alone and restored before the checks, so that an early
    // return from an ASSERT cannot leave it pointing into a folder that is about to vanish.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString first = MakeTempFileName();
    const QString second = MakeTempFileName();
    qputenv("TMPDIR", oldTemp);
    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        const QFileInfo file(name);
        EXPECT_EQ(file.path(), temp.path());
        EXPECT_TRUE(file.fileName().startsWith("VNL")) << name.toStdString();
        // isFile() follows symbolic links, so a link to a file is ruled out separately.
        EXPECT_TRUE(file.isFile() && !file.isSymLink());
        EXPECT_EQ(file.size(), 0);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &info), 0);
        // Just the owner may read and write the file; the mask drops the file type bits.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // No folder to make it in: an error, not a name that someone else may create.
    qputenv("TMPDIR", QFile::encodeName(temp.filePath("missing")));
    EXPECT_THROW(MakeTempFileName(), std::runtime_error);
    qputenv("TMPDIR", oldTemp);
}

TEST(SettingsHelpers, FileNamesAndHelpFolders) {
    const QString exeDir = QCoreApplication::applicationDirPath();
    // The folder part of the argument is dropped, and only the file name is joined to the
    // program's folder.
    EXPECT_EQ(ExeDirFileName("/some/where/VarnelE.html"), exeDir + "/VarnelE.html");

    const QString cwd = QDir::currentPath();
    // Relative names are resolved against the current folder, and dots and double slashes are
    // removed, but a trailing slash is kept: /pictures/ stays as it is.
    const std::pair<QString, QString> longNames[] = {
        {"a/../b.png", cwd + "/b.png"}, {"/x//y/./z.bmp", "/x/y/z.bmp"}, {"/pictures/", "/pictures/"}, {"/", "/"}};
    for (const auto& [name, expected] : longNames) EXPECT_EQ(GetLongFileName(name), expected) << name.toStdString();
    EXPECT_EQ(FolderOf("/a/b.png"), "/a");
    EXPECT_EQ(FolderOf("/b.png"), "/");
    // A trailing slash ends the folder itself, so this gives /a and not its parent.
    EXPECT_EQ(FolderOf("/a/"), "/a");

    EXPECT_EQ(HelpFolders(), (QStringList{exeDir, QDir::cleanPath(exeDir + "/../share/varnelo/help")}));
    QTemporaryDir first, second;
    WriteText(second.filePath("VarnelE.html"), "<html></html>");
    // Only the second folder has the file at this point, so the search has to go past the first.
    // Once the first has it too, the earlier folder wins.
    EXPECT_EQ(FindHelpFile("VarnelE.html", {first.path(), second.path()}), second.filePath("VarnelE.html"));
    WriteText(first.filePath("VarnelE.html"), "<html></html>");
    EXPECT_EQ(FindHelpFile("VarnelE.html", {first.path(), second.path()}), first.filePath("VarnelE.html"));
    EXPECT_EQ(FindHelpFile("VarnelD.html", {first.path(), second.path()}), std::nullopt);
}

}  // namespace

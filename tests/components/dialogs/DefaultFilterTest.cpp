/*
 * Checks the default filter text of the open and save dialogs and the helpers that work from it:
 * entry numbers to extensions and back, the dialog's own filter form, and file names adapted to a
 * chosen type. Expected texts and numbers follow the registered reader and writer formats, so
 * registering another format changes them. The registries' flags and the language switch are
 * global, and a test that alters them puts them back before it ends.
 */
#include "components/dialogs/DefaultFilter.h"
#include "components/dialogs/PreviewFileDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/Errors.h"
#include "engine/formats/FileFormat.h"
#include "tests/TempFolder.h"

namespace varnelo {
namespace {

// Entries are pairs of description and pattern, numbered from 1. The joint entry is 1, the ten
// formats are 2 to 11 by extension, and all files is 12.
const char* const OpenFilterEnglish =
    "Image files|*.bmp; *.dib; *.jif; *.jpeg; *.jpg; *.pbm; *.pcx; *.pgm; *.png; *.ppm|"
    "BMP - Bitmap|*.bmp|DIB - Bitmap|*.dib|JIF - JPEG (JFIF compliant)|*.jif|JPEG - JPEG (JFIF compliant)|*.jpeg|"
    "JPG - JPEG (JFIF compliant)|*.jpg|PBM - Portable Bitmap|*.pbm|PCX - Paintbrush|*.pcx|PGM - Portable Graymap|*.pgm|"
    "PNG - Portable Network Graphics|*.png|PPM - Portable Pixelmap|*.ppm|All files|*.*";
// Has neither a joint entry nor one for all files, so the formats start at 1. Unlike the open
// filter, it ends with a bar.
const char* const SaveFilter =
    "BMP - Bitmap|*.bmp|JPG - JPEG (JFIF compliant)|*.jpg|PBM - Portable Bitmap|*.pbm|PGM - Portable Graymap|*.pgm|"
    "PNG - Portable Network Graphics|*.png|PPM - Portable Pixelmap|*.ppm|";

// Runs body with the formats of the given extensions taken out of the default filter.
void WithUnlisted(std::initializer_list<const char*> exts, const std::function<void()>& body) {
    // Holds only the formats switched off here. One that was already unlisted is passed over and
    // so isn't listed by the restoring loop.
    std::vector<TFileFormatReaderWriter*> changed;
    auto unlist = [&](auto& registry) {
        for (auto& format : registry)
            for (const char* ext : exts)
                if (format->Extension == ext && format->UseInDefaultFilter) {
                    format->UseInDefaultFilter = false;
                    changed.push_back(format.get());
                }
    };
    unlist(FileFormatReaders);
    unlist(FileFormatWriters);
    body();
    // Runs after body, whose failed checks return from body at most, so later tests find the
    // formats listed again.
    for (TFileFormatReaderWriter* format : changed) format->UseInDefaultFilter = true;
}

TEST(DefaultFilter, ListsTheRegisteredFormatsInExtensionOrder) {
    EXPECT_EQ(DefaultFilter(TFilterKind::Open), OpenFilterEnglish);
    EXPECT_EQ(DefaultFilter(TFilterKind::Save), SaveFilter);
    PGGermanMessages = true;
    const std::string german = DefaultFilter(TFilterKind::Open);
    // Reset before the checks, so that the comparisons and the tests after this one run with
    // English messages again.
    PGGermanMessages = false;
    EXPECT_EQ(german.substr(0, 14), "Grafikdateien|");
    EXPECT_EQ(german.substr(german.size() - 17), "|Alle Dateien|*.*");
}

TEST(DefaultFilter, CountsAndExtensionsByIndex) {
    struct Row {
        TFilterKind kind;
        int index;
        const char* ext;
    };
    // An index without a single extension gives an empty text: 0, negative numbers, the joint
    // entry 1, all files at 12, and 7, one past the last save format.
    const Row rows[] = {
        {TFilterKind::Open, 0, ""},   {TFilterKind::Open, 1, ""},     {TFilterKind::Open, 2, "bmp"},
        {TFilterKind::Open, 6, "jpg"}, {TFilterKind::Open, 11, "ppm"}, {TFilterKind::Open, 12, ""},
        {TFilterKind::Save, 1, "bmp"}, {TFilterKind::Save, 2, "jpg"},  {TFilterKind::Save, 6, "ppm"},
        {TFilterKind::Save, 7, ""},    {TFilterKind::Save, -1, ""},
    };
    for (const Row& row : rows) EXPECT_EQ(DefaultFilterExt(row.kind, row.index), row.ext) << row.index;
    EXPECT_EQ(DefaultFilterCount(TFilterKind::Open), 10);
    EXPECT_EQ(DefaultFilterCount(TFilterKind::Save), 6);
    // Ten formats plus the joint entry and all files make 12; the save filter's closing bar must
    // not yield a seventh entry.
    EXPECT_EQ(NameFiltersOf(DefaultFilter(TFilterKind::Open)).size(), 12u);
    EXPECT_EQ(NameFiltersOf(DefaultFilter(TFilterKind::Save)).size(), 6u);
}

TEST(DefaultFilter, UnlistedFormatsLeaveNoEntryAndNoIndex) {
    WithUnlisted({"bmp"}, [] {
        // Later formats move up by one when bmp goes, so dib takes 2 for opening and jpg takes 1
        // for saving.
        EXPECT_EQ(DefaultFilterExt(TFilterKind::Open, 2), "dib");
        EXPECT_EQ(DefaultFilterExt(TFilterKind::Save, 1), "jpg");
        EXPECT_EQ(DefaultFilterCount(TFilterKind::Save), 5);
        EXPECT_EQ(DefaultFilter(TFilterKind::Open).find("*.bmp"), std::string::npos);
    });
    WithUnlisted({"bmp", "dib", "jif", "jpeg", "jpg", "pbm", "pcx", "pgm", "png", "ppm"}, [] {
        // With no format left, the joint entry disappears too instead of standing there with an
        // empty pattern.
        EXPECT_EQ(DefaultFilter(TFilterKind::Open), "All files|*.*");
        EXPECT_EQ(DefaultFilter(TFilterKind::Save), "");
        EXPECT_EQ(DefaultFilterCount(TFilterKind::Open), 0);
        EXPECT_EQ(DefaultFilterExt(TFilterKind::Save, 1), "");
        EXPECT_TRUE(NameFiltersOf(DefaultFilter(TFilterKind::Save)).empty());
    });
}

TEST(DefaultFilter, TurnsIntoTheDialogsOwnForm) {
    const std::vector<std::string> open = NameFiltersOf(OpenFilterEnglish);
    EXPECT_EQ(open[0], "Image files (*.bmp *.dib *.jif *.jpeg *.jpg *.pbm *.pcx *.pgm *.png *.ppm)");
    EXPECT_EQ(open[3], "JIF - JPEG (JFIF compliant) (*.jif)");
    EXPECT_EQ(open[11], "All files (*.*)");
    // Blanks and empty patterns between semicolons are dropped. An entry with an empty pattern, or
    // a last description without one, yields nothing.
    EXPECT_EQ(NameFiltersOf("A|*.a;|B|; *.b ;*.c|Empty||Odd"), (std::vector<std::string>{"A (*.a)", "B (*.b *.c)"}));
}

TEST(DefaultFilter, PreselectsTheIndexOfTheFileNamesExtension) {
    struct Row {
        TFilterKind kind;
        const char* fileName;
        std::optional<int> index;
    };
    // Case doesn't matter, and a dot in a folder's name is no extension. dib gives no index for
    // saving because only readers list it, while jpg is 2 for saving but 6 for opening.
    const Row rows[] = {
        {TFilterKind::Save, "photo.PPM", 6},        {TFilterKind::Save, "/a.b/photo.png", 5},
        {TFilterKind::Save, "photo.dib", std::nullopt}, {TFilterKind::Save, "photo", std::nullopt},
        {TFilterKind::Save, "photos.old/scan", std::nullopt}, {TFilterKind::Open, "x.jpg", 6},
    };
    for (const Row& row : rows) EXPECT_EQ(FilterIndexOfFileName(row.kind, row.fileName), row.index) << row.fileName;
}

TEST(DefaultFilter, ChosenTypeRewritesTheTypedName) {
    TTempFolder folder;
    // The folder must really exist: its name looks like a file with an extension, and only the
    // disk tells that it must not be rewritten.
    std::filesystem::create_directory(folder / "sub.jpg");
    const std::filesystem::path other = "/elsewhere";
    struct Row {
        std::filesystem::path path;
        const char* ext;
        std::optional<std::string> text;
    };
    // Only the last extension is replaced. A name in the shown folder comes back bare, one
    // elsewhere with its full path. No value means that the typed text stays, as for a folder or
    // an empty extension.
    const Row rows[] = {
        {folder / "result", "png", "result.png"},
        {folder / "result.jpg", "pbm", "result.pbm"},
        {folder / "archive.tar.gz", "png", "archive.tar.png"},
        {folder / ".hidden", "png", ".png"},
        {other / "result", "png", "/elsewhere/result.png"},
        {other / "photos.old" / "scan", "bmp", "/elsewhere/photos.old/scan.bmp"},
        {folder / "sub.jpg", "png", std::nullopt},
        {folder.Path(), "png", std::nullopt},
        {folder / "result", "", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(NameForChosenType(row.path, folder.Path(), row.ext), row.text) << row.path;
    // The root already ends in a separator, and the name must still come back without its path.
    EXPECT_EQ(NameForChosenType("/result", "/", "png"), "result.png");
}

TEST(DefaultFilter, DefaultExtensionOnlyForANameWithoutDot) {
    struct Row {
        const char* fileName;
        const char* ext;
        const char* result;
    };
    // A closing dot counts as a dot, so such a name stays as typed. An empty name or a path ending
    // in a separator has no file name to extend.
    const Row rows[] = {
        {"/tmp/result", "pgm", "/tmp/result.pgm"}, {"/tmp/result.jpg", "pgm", "/tmp/result.jpg"},
        {"/a.b/result", "png", "/a.b/result.png"}, {"/tmp/result", "", "/tmp/result"},
        {"/tmp/result.", "png", "/tmp/result."},   {"", "png", ""},
        {"/tmp/", "png", "/tmp/"},
    };
    for (const Row& row : rows) EXPECT_EQ(WithDefaultExtension(row.fileName, row.ext), row.result) << row.fileName;
}

// A dialog that offers only the formats of the given extensions.
template <class Dialog>
struct TNarrowDialog : Dialog {
    // Must be filled before a filter is asked for; while it is empty, no format is offered.
    std::vector<std::string> exts;
    TFileFormatList GetFileFormatList() const override {
        TFileFormatList kept;
        // The qualified call reaches the base's list; unqualified, the override would call itself
        // without end. The result keeps the base's order, not that of exts.
        for (const TFileFormatReaderWriter* format : Dialog::GetFileFormatList())
            if (std::find(exts.begin(), exts.end(), format->Extension) != exts.end()) kept.push_back(format);
        return kept;
    }
};

TEST(DefaultFilter, DialogsBuildOnTheirFormatList) {
    EXPECT_EQ(TPGOpenDialog().GetFileFormatList().size(), FileFormatReaders.size());
    EXPECT_EQ(TPGSaveDialog().GetFileFormatList().size(), FileFormatWriters.size());
    // Compares addresses: the list points to the registered formats themselves.
    EXPECT_EQ(TPGSaveDialog().GetFileFormatList().front(), FileFormatWriters.front().get());

    TNarrowDialog<TPGOpenDialog> open;
    // Given out of order on purpose of the check: the filter still lists pcx at 2 and png at 3,
    // after the joint entry.
    open.exts = {"png", "pcx"};
    EXPECT_EQ(open.GetDefaultFilter(), "Image files|*.pcx; *.png|PCX - Paintbrush|*.pcx|PNG - Portable Network Graphics|*.png|All files|*.*");
    EXPECT_EQ(open.GetDefaultFilterCount(), 2);
    EXPECT_EQ(open.GetDefaultFilterExt(3), "png");

    TNarrowDialog<TPGSaveDialog> save;
    save.exts = {"ppm"};
    EXPECT_EQ(save.GetDefaultFilter(), "PPM - Portable Pixelmap|*.ppm|");
    EXPECT_EQ(save.GetDefaultFilterExt(1), "ppm");
    // Switching the default filter off makes the count 0 although the format list still holds ppm.
    save.UseDefaultFilter = false;
    EXPECT_EQ(save.GetDefaultFilterCount(), 0);
}

}  // namespace
}  // namespace varnelo

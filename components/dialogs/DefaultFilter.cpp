/*
 * Turns the format registry into dialog filter texts, maps filter indexes to extensions and back,
 * and adjusts typed file names to an extension. The overloads without a list fetch one from
 * FileFormatList and pass it on. Text, count and index lookup all go through Listed, which keeps
 * the order, so an index means the same entry in each of them as long as the same list is used.
 * The two name functions at the end work on '/' separated paths and need no registry.
 */
#include "components/dialogs/DefaultFilter.h"

#include "engine/core/Errors.h"
#include "engine/formats/FileFormat.h"

namespace varnelo {

namespace {

// The formats of the list that the filter shows.
TFileFormatList Listed(const TFileFormatList& formats) {
    TFileFormatList listed;
    for (const TFileFormatReaderWriter* format : formats)
        if (format->UseInDefaultFilter) listed.push_back(format);
    return listed;
}

std::string Upper(std::string text) {
    // Converts ASCII letters only, so the result does not depend on the locale.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The open dialog's first format stands behind the group entry.
int FirstFormatIndex(TFilterKind kind) { return kind == TFilterKind::Open ? 2 : 1; }

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // The last non-space exists because the first was found. "  *.bmp " gives first 2 and last 6,
    // hence 5 characters.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Where the name part of a path begins.
std::size_t NameStart(const std::string& path) {
    const std::size_t separator = path.find_last_of('/');
    // For a path ending in '/' this is the path's size, meaning an empty name.
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

TFileFormatList FileFormatList(TFilterKind kind) {
    TFileFormatList formats;
    auto take = [&](const auto& registry) {
        // The list borrows its pointers; the registry keeps ownership, so a list must not outlive
        // the entries it was taken from.
        for (const auto& format : registry) formats.push_back(format.get());
    };
    if (kind == TFilterKind::Open) {
        SortFileFormatReaders();
        take(FileFormatReaders);
    } else {
        SortFileFormatWriters();
        take(FileFormatWriters);
    }
    return formats;
}

std::string DefaultFilter(TFilterKind kind) { return DefaultFilter(kind, FileFormatList(kind)); }

int DefaultFilterCount(TFilterKind kind) { return DefaultFilterCount(kind, FileFormatList(kind)); }

std::string DefaultFilterExt(TFilterKind kind, int index) { return DefaultFilterExt(kind, FileFormatList(kind), index); }

std::string DefaultFilter(TFilterKind kind, const TFileFormatList& formats) {
    const TFileFormatList listed = Listed(formats);
    std::string filter;
    // With no format listed there is no group entry, as its pattern would be empty.
    if (kind == TFilterKind::Open && !listed.empty()) {
        filter += Localized({.de = "Grafikdateien|", .en = "Image files|"});
        for (std::size_t i = 0; i < listed.size(); ++i) filter += (i == 0 ? "*." : "; *.") + Lower(listed[i]->Extension);
        filter += "|";
    }
    // A format with extension "BMP" and description "Bitmap" adds "BMP - Bitmap|*.bmp|".
    for (const TFileFormatReaderWriter* format : listed)
        filter += Upper(format->Extension) + " - " + format->Description + "|*." + Lower(format->Extension) + "|";
    if (kind == TFilterKind::Open) filter += Localized({.de = "Alle Dateien|*.*", .en = "All files|*.*"});
    return filter;
}

int DefaultFilterCount(TFilterKind kind, const TFileFormatList& formats) { return static_cast<int>(Listed(formats).size()); }

std::string DefaultFilterExt(TFilterKind kind, const TFileFormatList& formats, int index) {
    const TFileFormatList listed = Listed(formats);
    // With two formats in the open dialog, index 3 gives position 1, the second format. Index 1,
    // the group, gives −1, and index 4, all files, gives 2; both fall outside and yield an empty
    // text.
    const int position = index - FirstFormatIndex(kind);
    if (position < 0 || position >= static_cast<int>(listed.size())) return {};
    return Lower(listed[position]->Extension);
}

std::vector<std::string> NameFiltersOf(const std::string& filter) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= filter.size();) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<std::string> nameFilters;
    // Parts pair up as text and pattern. The empty part after a closing "|" has no partner and is
    // ignored.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::size_t start = 0; start < parts[i + 1].size();) {
            // Without a further semicolon the pattern runs to the end of the part.
            const std::size_t semicolon = std::min(parts[i + 1].find(';', start), parts[i + 1].size());
            if (const std::string pattern = Trimmed(parts[i + 1].substr(start, semicolon - start)); !pattern.empty())
                patterns += (patterns.empty() ? "" : " ") + pattern;
            start = semicolon + 1;
        }
        // "Image files|*.bmp; *.gif" becomes "Image files (*.bmp *.gif)". Dropping an entry moves
        // later ones up, so list positions match filter indexes only while every entry has a
        // pattern.
        if (!patterns.empty()) nameFilters.push_back(parts[i] + " (" + patterns + ")");
    }
    return nameFilters;
}

std::optional<int> FilterIndexOfFileName(TFilterKind kind, const TFileFormatList& formats, const std::string& fileName) {
    const std::string ext = ExtractExtensionLower(fileName);
    if (ext.empty()) return std::nullopt;
    const int count = DefaultFilterCount(kind, formats);
    // Covers the format entries alone, so neither the group nor all files is ever the answer. If
    // two formats share an extension, the first wins.
    for (int index = FirstFormatIndex(kind); index < FirstFormatIndex(kind) + count; ++index)
        if (DefaultFilterExt(kind, formats, index) == ext) return index;
    return std::nullopt;
}

std::optional<int> FilterIndexOfFileName(TFilterKind kind, const std::string& fileName) {
    return FilterIndexOfFileName(kind, FileFormatList(kind), fileName);
}

std::optional<std::string> NameForChosenType(const std::filesystem::path& path, const std::filesystem::path& currentFolder,
                                             const std::string& ext) {
    std::error_code error;
    // With the error code passed in, a failed lookup does not throw and counts as not being a
    // folder.
    if (ext.empty() || std::filesystem::is_directory(path, error)) return std::nullopt;
    std::string name = path.string();
    const std::size_t nameStart = NameStart(name);
    // A dot before nameStart belongs to a folder: "/v1.2/cat" keeps its path and only gains the
    // extension. Of several dots in the name the last counts, so "cat.old.bmp" becomes
    // "cat.old.png" for "png".
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot >= nameStart) name.erase(dot);
    name += "." + ext;
    std::string folder = currentFolder.string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    // Compared as plain text, so both paths must be spelled alike. "/pics/cat.png" in "/pics" is
    // cut to "cat.png", while "/pics/sub/cat.png" stays whole.
    if (name.compare(0, nameStart, folder) == 0 && nameStart == folder.size()) return name.substr(nameStart);
    return name;
}

std::string WithDefaultExtension(const std::string& fileName, const std::string& ext) {
    const std::size_t nameStart = NameStart(fileName);
    // Any dot in the name counts, even a final one: "cat." stays as it is.
    if (ext.empty() || nameStart == fileName.size() || fileName.find('.', nameStart) != std::string::npos) return fileName;
    return fileName + "." + ext;
}

}  // namespace varnelo

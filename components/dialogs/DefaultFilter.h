#pragma once
// The file dialogs' filters built from the registered formats, and the rules by which a
// chosen file type names an extension, as plain functions.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

class TFileFormatReaderWriter;

// Whose filter: the open dialog lists the readers, the save dialog the writers.
enum class TFilterKind { Open, Save };

// The formats a filter is built on, every one of them in the registry's sorted order
// (which this establishes): FileFormatReaders for Open, FileFormatWriters for Save.
using TFileFormatList = std::vector<const TFileFormatReaderWriter*>;
TFileFormatList FileFormatList(TFilterKind kind);

// The filter text, entries of a text and a pattern each, all joined by "|". Open: a group
// entry of every listed reader ("Image files", "Grafikdateien" by PGGermanMessages), one
// entry per listed reader, "All files|*.*" last. Save: one entry per listed writer, the
// text ending with "|". Formats whose UseInDefaultFilter is off are left out. Without a
// list: built on FileFormatList(kind).
std::string DefaultFilter(TFilterKind kind, const TFileFormatList& formats);
std::string DefaultFilter(TFilterKind kind);
// The number of format entries of the default filter (the group and "All files" not counted).
int DefaultFilterCount(TFilterKind kind, const TFileFormatList& formats);
int DefaultFilterCount(TFilterKind kind);
// The lower-case extension of the format at a filter index (from 1, as the dialogs count:
// the open dialog's first format stands at 2); empty when the index names no format.
std::string DefaultFilterExt(TFilterKind kind, const TFileFormatList& formats, int index);
std::string DefaultFilterExt(TFilterKind kind, int index);

// A filter text turned into the dialog's own form: "text (*.a *.b)" per entry. An entry
// without a pattern is left out.
std::vector<std::string> NameFiltersOf(const std::string& filter);

// The filter index (from 1) whose format has the extension of fileName, or nullopt.
std::optional<int> FilterIndexOfFileName(TFilterKind kind, const TFileFormatList& formats, const std::string& fileName);
std::optional<int> FilterIndexOfFileName(TFilterKind kind, const std::string& fileName);

// The file-name text after the save dialog's type changed to a format with extension ext,
// for the path (folder and typed name) and the dialog's current folder; nullopt to leave
// the text alone (no extension to give, or the path names an existing folder). The path's
// extension is replaced, or ext appended; the folder is dropped when it is the current one.
std::optional<std::string> NameForChosenType(const std::filesystem::path& path, const std::filesystem::path& currentFolder,
                                             const std::string& ext);

// fileName with "." + ext appended when its name is not empty and has no dot (the rule by
// which the save dialog completes a typed name before it asks about overwriting).
std::string WithDefaultExtension(const std::string& fileName, const std::string& ext);

}  // namespace varnelo

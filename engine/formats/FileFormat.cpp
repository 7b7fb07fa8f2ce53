/*
 * Finds the reader or writer for a picture. Both searches sort their registry by extension first,
 * so the first match follows that order, and equal extensions keep the order of registration. The
 * reader search peeks at the leading bytes and puts the stream back, so that the chosen reader
 * starts at the same byte. GetFileFormatInfo chains the file check, the opening, the search and
 * the reader's GetInfo, and turns an exception from any of them into false.
 */
#include "engine/formats/FileFormat.h"

#include <algorithm>
#include <system_error>

#include "engine/core/Errors.h"

namespace varnelo {

namespace {

template <class List>
void SortByExtension(List& list) {
    auto less = [](const auto& a, const auto& b) { return CompareFormatExtensions(*a, *b) < 0; };
    // A sorted list is never touched, so readers on other threads see no move.
    if (!std::is_sorted(list.begin(), list.end(), less)) std::stable_sort(list.begin(), list.end(), less);
}

}  // namespace

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "jpeg" sorts before "jpg", as 'e' < 'g' at the third byte; "tif" sorts before "tiff", since
// after an equal common part the shorter one comes first.
int CompareFormatExtensions(const TFileFormatReaderWriter& item1, const TFileFormatReaderWriter& item2) {
    const std::string a = Lower(item1.Extension);
    const std::string b = Lower(item2.Extension);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Plain char may be signed, which would put bytes above 127 before the letters.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

void SortFileFormatReaders() { SortByExtension(FileFormatReaders); }
void SortFileFormatWriters() { SortByExtension(FileFormatWriters); }

std::string ExtractExtensionLower(const std::string& fileName) {
    const std::size_t dot = fileName.find_last_of('.');
    const std::size_t separator = fileName.find_last_of("/\\:");
    // npos is the largest size_t, so a missing separator is tested for apart. "a.b/c" has its dot
    // at 1 and its separator at 3, which leaves no extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
    return Lower(fileName.substr(dot + 1));
}

std::string ColorCountText(int bitsPerPixel) {
    if (bitsPerPixel == 24) return "16.7M";
    // Shifting a 64-bit value by 64 or more, or by a negative count, is undefined.
    if (bitsPerPixel < 0 || bitsPerPixel >= 64) return {};
    return std::to_string(std::uint64_t{1} << bitsPerPixel);
}

THeader ReadHeader(TStream& stream) {
    THeader header{};
    const std::int64_t position = stream.Position();
    try {
        stream.Read(header.data(), header.size());
    } catch (...) {
        stream.SetPosition(position);
        throw;
    }
    stream.SetPosition(position);
    return header;
}

TFileFormatReader* FindReader(TStream& stream, const std::string& ext) {
    const THeader header = ReadHeader(stream);
    SortFileFormatReaders();
    for (const auto& reader : FileFormatReaders)
        if (reader->CanCheckHeader && reader->CheckHeader(header)) return reader.get();
    const std::string lowerExt = Lower(ext);
    // A reader that checks headers and has just declined is not tried by its extension.
    for (const auto& reader : FileFormatReaders)
        if (!reader->CanCheckHeader && Lower(reader->Extension) == lowerExt) return reader.get();
    return nullptr;
}

TFileFormatWriter* FindWriter(const std::string& ext) {
    SortFileFormatWriters();
    const std::string lowerExt = Lower(ext);
    for (const auto& writer : FileFormatWriters)
        if (Lower(writer->Extension) == lowerExt) return writer.get();
    return nullptr;
}

void RefuseIfNotRegularFile(const std::filesystem::path& fileName) {
    std::error_code error;
    // With an error code, status does not throw; a failed query yields a status that does not
    // count as existing, so the opening meets the problem.
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return;
    throw EStreamError(Localized({.de = "Datei kann nicht geöffnet werden: ", .en = "Cannot open file: "}) + fileName.string() +
                       Localized({.de = " (keine reguläre Datei)", .en = " (not a regular file)"}));
}

bool GetFileFormatInfo(const std::filesystem::path& fileName, std::string& description, TFileInfo& info) {
    description.clear();
    info = TFileInfo{};
    try {
        const std::string name = fileName.string();
        const std::size_t separator = name.find_last_of("/\\:");
        if (name.empty() || separator == name.size() - 1) return false;
        RefuseIfNotRegularFile(fileName);
        TFileStream stream(fileName, TFileMode::Read);
        TFileFormatReader* reader = FindReader(stream, ExtractExtensionLower(name));
        if (reader == nullptr) return false;
        description = reader->Description;
        reader->GetInfo(stream, info);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace varnelo

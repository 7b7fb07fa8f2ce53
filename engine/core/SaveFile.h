#pragma once
// The file a save writes into: until the new contents are complete, the file that was there
// stays as it was, and afterwards it keeps its owner, permissions, attributes and names.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/Stream.h"

namespace varnelo {

// Where the bytes go follows from what the name leads to, through any links:
// - nothing yet, or a regular file that only this name leads to: a new file of a short
//   unique name in the same folder, with the old file's owner, group, permissions and
//   extended attributes, renamed over it by Commit;
// - a file with further hard links, one whose owner or attributes cannot be carried over,
//   one in a folder that takes no new file, a FIFO or a device: the contents are collected
//   in memory, and Commit writes them into the file itself, after reserving the space for
//   them where the file system can.
// A file that cannot be written raises "Cannot create file: " at once, as opening it would.
// Write failures raise EStreamError with the name and the reason. Write-only: Read gives nothing.
class TSaveFile : public TStream {
public:
    explicit TSaveFile(const std::filesystem::path& fileName);
    ~TSaveFile() override;
    TSaveFile(const TSaveFile&) = delete;
    TSaveFile& operator=(const TSaveFile&) = delete;

    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;

    // Puts the complete contents in the file's place, on the disk.
    void Commit();

private:
    bool OpenTemporaryBeside(const struct ::stat* existing);
    void CommitTemporary();
    void CommitInPlace();

    std::filesystem::path name_;       // as the caller gave it, for the messages
    std::filesystem::path target_;     // the file the name leads to
    std::filesystem::path temporary_;  // empty when the file is written in place
    std::FILE* file_ = nullptr;        // the temporary file
    int targetFd_ = -1;                // a regular file written in place, opened when checked
    TMemoryStream contents_;           // what is written in place
    bool committed_ = false;
};

}  // namespace varnelo

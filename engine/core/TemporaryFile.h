#pragma once
// Writing a file so that it replaces its target only once it is complete and on the disk.

#include <cstdio>
#include <filesystem>

#include "engine/core/Stream.h"

namespace varnelo {

// A new file of a unique name beside the target, made exclusively, with the permissions of
// a regular file it is to replace; removed again unless Commit has renamed it over the
// target. Write-only: Read gives nothing. Failures raise EStreamError naming the target.
class TTemporaryFile : public TStream {
public:
    explicit TTemporaryFile(const std::filesystem::path& target);
    ~TTemporaryFile() override;
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;

    // Flushes the data to the disk and puts the file in the target's place.
    void Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

}  // namespace varnelo

/*
 * Collects output in a hidden file in the target's folder and moves it into place with one rename.
 * The constructor creates that file and leaves it open in file_; writing, seeking and sizing all
 * go through this C stream, so they are valid only until Commit closes it. Until the rename
 * succeeds committed_ stays false and the destructor deletes the file, so an exception or an
 * omitted Commit leaves the old target as it was.
 */
#include "engine/core/TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "engine/core/Errors.h"

namespace varnelo {

namespace {

[[noreturn]] void ThrowFileError(TText what, const std::filesystem::path& path, int error) {
    throw EStreamError(Localized(what) + path.string() + " (" + std::strerror(error) + ")");
}

constexpr TText CannotCreate{.de = "Datei kann nicht erstellt werden: ", .en = "Cannot create file: "};
constexpr TText CannotWrite{.de = "Datei kann nicht geschrieben werden: ", .en = "Cannot write file: "};

}  // namespace

TTemporaryFile::TTemporaryFile(const std::filesystem::path& target) : target_(target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^ static_cast<std::uint64_t>(getpid()));
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        // In the target's own folder, since rename cannot cross file systems. For out/a.bmp the
        // name is out/.a.bmp. followed by twelve hex digits and .tmp; the suffix takes 18 bytes
        // with its terminator.
        path_ = folder / ("." + target.filename().string() + suffix);
        fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) ThrowFileError(CannotCreate, target, errno);
    }
    if (fd < 0) ThrowFileError(CannotCreate, target, EEXIST);
    // A replaced file keeps its permissions.
    struct stat existing {};
    // fchmod is not subject to the umask, which has already narrowed the 0666 above.
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) ::fchmod(fd, existing.st_mode & 07777);
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        // Saved first, because close and unlink may overwrite errno.
        const int error = errno;
        ::close(fd);
        ::unlink(path_.c_str());
        ThrowFileError(CannotCreate, target, error);
    }
}

TTemporaryFile::~TTemporaryFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_) ::unlink(path_.c_str());
}

std::size_t TTemporaryFile::Write(const void* buffer, std::size_t count) { return count == 0 ? 0 : std::fwrite(buffer, 1, count, file_); }

std::int64_t TTemporaryFile::Seek(std::int64_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
    if (fseeko(file_, offset, whence) != 0) throw EStreamError({.de = "Ungültige Position im Datenstrom", .en = "Invalid stream position"});
    return ftello(file_);
}

std::int64_t TTemporaryFile::Size() {
    // The position is put back afterwards, so that the next Write continues where it was.
    const std::int64_t here = ftello(file_);
    fseeko(file_, 0, SEEK_END);
    const std::int64_t size = ftello(file_);
    fseeko(file_, here, SEEK_SET);
    return size;
}

void TTemporaryFile::Commit() {
    // The data must be on the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) ThrowFileError(CannotWrite, target_, errno);
    std::FILE* file = file_;
    // Cleared before closing, so that the destructor does not close the stream a second time if
    // fclose reports an error.
    file_ = nullptr;
    if (std::fclose(file) != 0) ThrowFileError(CannotWrite, target_, errno);
    if (::rename(path_.c_str(), target_.c_str()) != 0) ThrowFileError(CannotWrite, target_, errno);
    committed_ = true;
    // The new directory entry on the disk too, where the folder can be opened.
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace varnelo

/*
 * Builds a replacement for a file and puts it in place only on Commit. The constructor follows
 * links to the real target and picks a route: a temporary file beside it, held in file_, or
 * collecting the bytes in contents_. Write, Seek and Size test file_ to learn which route is in
 * use, and Commit then renames the temporary over the target or writes the bytes into the target
 * itself. An object destroyed without Commit removes its temporary and leaves the target's
 * contents alone. Commit comes once and last, because it gives up the open handles.
 */
#include "engine/core/SaveFile.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Errors.h"

namespace varnelo {

namespace fs = std::filesystem;

namespace {

constexpr TText CannotCreate{.de = "Datei kann nicht erstellt werden: ", .en = "Cannot create file: "};
constexpr TText CannotWrite{.de = "Datei kann nicht geschrieben werden: ", .en = "Cannot write file: "};

// The error number is fixed at the call, since building the message may itself change errno.
[[noreturn]] void ThrowFileError(TText what, const fs::path& name, int error) {
    throw EStreamError(Localized(what) + name.string() + " (" + std::strerror(error) + ")");
}

// A bare name such as "a.png" has no parent path; "." keeps the later joins and opens in the
// current folder.
fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The file a name leads to through a chain of links, whether that file exists or not.
fs::path FollowLinks(const fs::path& name) {
    fs::path path = name;
    // The bound ends a ring of links (a to b to a) with ELOOP instead of looping for ever.
    for (int hop = 0; hop < 40; ++hop) {
        struct ::stat entry {};
        // A name that does not exist ends the walk too, so a dangling link gives the file it
        // points to, which the save then creates.
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return path;
        std::error_code error;
        const fs::path link = fs::read_symlink(path, error);
        if (error) ThrowFileError(CannotCreate, name, error.value());
        // A relative link counts from the folder that holds it: /a/b linking to c/d leads to
        // /a/c/d.
        path = link.is_absolute() ? link : FolderOf(path) / link;
    }
    ThrowFileError(CannotCreate, name, ELOOP);
}

// Copies every extended attribute (access lists among them) from one open file to another.
bool CopyAttributes(int from, int to) {
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    // A file system without extended attributes has nothing to copy, which counts as success;
    // other errors make the caller give up the temporary file.
    if (size < 0) return errno == ENOTSUP;
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t length = ::flistxattr(from, names.data(), names.size());
    if (length < 0) return false;
    std::vector<char> value;
    // The list holds names back to back, each ended by a zero byte: "user.a" and "user.bc" take 7
    // + 8 = 15 bytes, and the steps go 0, 7, 15.
    for (const char* attribute = names.data(); attribute < names.data() + length; attribute += std::strlen(attribute) + 1) {
        const ssize_t valueSize = ::fgetxattr(from, attribute, nullptr, 0);
        if (valueSize < 0) return false;
        value.resize(static_cast<std::size_t>(valueSize));
        // A value whose size changed since it was asked for counts as a failure.
        if (::fgetxattr(from, attribute, value.data(), value.size()) != valueSize) return false;
        if (::fsetxattr(to, attribute, value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

// Writes all bytes from the file's position, resuming after interruptions and short writes.
int WriteAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        // A write that takes nothing would repeat without end, so it is reported as EIO.
        if (written <= 0) return written < 0 ? errno : EIO;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

TSaveFile::TSaveFile(const fs::path& fileName) : name_(fileName), target_(FollowLinks(fileName)) {
    struct ::stat existing {};
    if (::stat(target_.c_str(), &existing) != 0) {
        if (errno != ENOENT) ThrowFileError(CannotCreate, name_, errno);
        if (!OpenTemporaryBeside(nullptr)) ThrowFileError(CannotCreate, name_, errno);
        return;
    }
    if (S_ISDIR(existing.st_mode)) ThrowFileError(CannotCreate, name_, EISDIR);
    if (!S_ISREG(existing.st_mode)) {
        // A FIFO or a device is opened when the contents are complete: a FIFO waits for its reader.
        if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) ThrowFileError(CannotCreate, name_, errno);
        // targetFd_ stays -1 here, by which CommitInPlace tells these from regular files.
        return;
    }
    // Opened without O_TRUNC, so the old contents stay. Opening proves that the file itself may be
    // written, which a rename would not ask, and OpenTemporaryBeside copies the attributes from
    // this descriptor, so it must come first.
    targetFd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (targetFd_ < 0) ThrowFileError(CannotCreate, name_, errno);
    // With further hard links a rename would leave the other names on the old contents, so such a
    // file keeps its descriptor and is written in place.
    if (existing.st_nlink == 1 && OpenTemporaryBeside(&existing)) {
        ::close(targetFd_);
        targetFd_ = -1;
    }
}

TSaveFile::~TSaveFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (targetFd_ >= 0) ::close(targetFd_);
    // This also covers a Commit that threw halfway, when file_ is already null but the temporary
    // still exists.
    if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

// A new file in the target's folder, under a name short enough beside any name the target
// can have; it takes over what the existing file carries, or is given up.
bool TSaveFile::OpenTemporaryBeside(const struct ::stat* existing) {
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^ static_cast<std::uint64_t>(::getpid()));
    int fd = -1;
    fs::path path;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char name[32];
        // The mask keeps 48 bits, which is 12 hex digits; 9 + 12 + 4 characters and the ending
        // zero make 26 bytes of the 32.
        std::snprintf(name, sizeof name, ".varnelo-%012llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        path = FolderOf(target_) / name;
        // O_EXCL refuses a name already in use, so no other file is overwritten and the loop draws
        // another name.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool usable = true;
    if (existing != nullptr) {
        struct ::stat made {};
        // The owner is set before the mode, because changing the owner can clear the set-user-ID
        // and set-group-ID bits.
        usable = ::fstat(fd, &made) == 0 &&
                 ((made.st_uid == existing->st_uid && made.st_gid == existing->st_gid) || ::fchown(fd, existing->st_uid, existing->st_gid) == 0) &&
                 ::fchmod(fd, existing->st_mode & 07777) == 0 && CopyAttributes(targetFd_, fd);
    }
    if (usable) file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        // The constructor reports errno for a new file, and the clean-up calls may overwrite it.
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
        return false;
    }
    temporary_ = path;
    return true;
}

std::size_t TSaveFile::Write(const void* buffer, std::size_t count) {
    if (file_ == nullptr) return contents_.Write(buffer, count);
    if (count == 0) return 0;
    const std::size_t written = std::fwrite(buffer, 1, count, file_);
    // Output is buffered, so a full disk may show only when Commit flushes.
    if (written != count) ThrowFileError(CannotWrite, name_, errno);
    return written;
}

std::int64_t TSaveFile::Seek(std::int64_t offset, TSeekOrigin origin) {
    if (file_ == nullptr) return contents_.Seek(offset, origin);
    const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
    if (fseeko(file_, offset, whence) != 0) throw EStreamError({.de = "Ungültige Position im Datenstrom", .en = "Invalid stream position"});
    return ftello(file_);
}

std::int64_t TSaveFile::Size() {
    if (file_ == nullptr) return contents_.Size();
    const std::int64_t here = ftello(file_);
    fseeko(file_, 0, SEEK_END);
    const std::int64_t size = ftello(file_);
    fseeko(file_, here, SEEK_SET);
    return size;
}

void TSaveFile::Commit() {
    if (file_ != nullptr) CommitTemporary();
    else CommitInPlace();
    committed_ = true;
}

void TSaveFile::CommitTemporary() {
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) ThrowFileError(CannotWrite, name_, errno);
    std::FILE* file = file_;
    // Cleared first, since fclose ends the stream even when it fails and the destructor must not
    // close it again.
    file_ = nullptr;
    if (std::fclose(file) != 0) ThrowFileError(CannotWrite, name_, errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowFileError(CannotWrite, name_, errno);
    // The new directory entry on the disk too, where the folder can be opened.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void TSaveFile::CommitInPlace() {
    const std::vector<std::uint8_t>& bytes = contents_.Bytes();
    const bool regular = targetFd_ >= 0;
    const int fd = regular ? targetFd_ : ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) ThrowFileError(CannotCreate, name_, errno);
    // Handed to the member so that the destructor closes it if a step below throws.
    targetFd_ = fd;
    const auto size = static_cast<off_t>(bytes.size());
    // The reservation leaves the file's length unchanged. Errors other than lack of space or size
    // limits, such as a file system that cannot reserve, are passed over.
    if (regular && !bytes.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        ThrowFileError(CannotWrite, name_, errno);  // the old contents are still whole
    if (const int error = WriteAll(fd, bytes.data(), bytes.size())) ThrowFileError(CannotWrite, name_, error);
    // Cutting comes after writing: 10 new bytes over 25 old ones leave 15 to remove.
    if (regular && (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0)) ThrowFileError(CannotWrite, name_, errno);
    targetFd_ = -1;
    if (::close(fd) != 0 && regular) ThrowFileError(CannotWrite, name_, errno);
}

}  // namespace varnelo

/*
 * Reads, writes and seeks over memory, a borrowed span or a stdio file. The memory and span
 * streams keep an index, position_, and share ReadAt and Target for copying and for checking
 * positions; the file stream leaves its position to the FILE. Read and Write report short counts,
 * which ReadBuffer and WriteBuffer turn into EStreamError. A position may lie past the end, where
 * reading gives 0 bytes.
 */
#include "engine/core/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include "engine/core/Errors.h"

namespace varnelo {

namespace {

[[noreturn]] void ThrowReadError() { throw EStreamError({.de = "Fehler beim Lesen des Datenstroms", .en = "Stream read error"}); }
[[noreturn]] void ThrowWriteError() { throw EStreamError({.de = "Fehler beim Schreiben in den Datenstrom", .en = "Stream write error"}); }
[[noreturn]] void ThrowSeekError() { throw EStreamError({.de = "Ungültige Position im Datenstrom", .en = "Invalid stream position"}); }

// Up to count bytes from position on into buffer; position moves past them.
std::size_t ReadAt(std::span<const std::uint8_t> bytes, std::size_t& position, void* buffer, std::size_t count) {
    // The test also keeps the subtraction below from wrapping. With 10 bytes, position 7 and count
    // 5, 3 bytes are copied and position becomes 10.
    if (position >= bytes.size()) return 0;
    const std::size_t n = std::min(count, bytes.size() - position);
    std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return n;
}

// Turns an offset into an absolute position: with size 100, -30 from the end gives 70 and -130
// raises. The upper bound is tested by subtraction, so the sum cannot overflow.
std::int64_t Target(std::int64_t offset, TSeekOrigin origin, std::int64_t position, std::int64_t size) {
    std::int64_t base = origin == TSeekOrigin::Beginning ? 0 : origin == TSeekOrigin::Current ? position : size;
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset))
        ThrowSeekError();
    return base + offset;
}

// A file is read without waiting for more than it holds: a file of the system whose reading
// waits for the kernel (/proc/kmsg) ends where nothing is there instead of holding the caller.
std::FILE* OpenForReading(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (file == nullptr) {
        const int reason = errno;
        ::close(descriptor);
        // The constructor builds its message from errno, which close may have changed.
        errno = reason;
    }
    return file;
}

}  // namespace

// After a seek past the end the difference is negative, hence the floor of 0.
std::int64_t TStream::Remaining() { return std::max<std::int64_t>(0, Size() - Position()); }

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    // On a short read the bytes that did arrive are already consumed when this throws.
    if (Read(buffer, count) != count) ThrowReadError();
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (Write(buffer, count) != count) ThrowWriteError();
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    return ReadAt(bytes_, position_, buffer, count);
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    // Writing nothing past the end must not grow the stream.
    if (count == 0) return 0;
    // Growing fills any gap with zeros: with 4 bytes and position 6, writing 2 gives 8 bytes, of
    // which 4 and 5 are zero.
    if (bytes_.size() < position_ + count) bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Target throws before the assignment, so a refused seek leaves the position as it was.
    position_ = static_cast<std::size_t>(Target(offset, origin, static_cast<std::int64_t>(position_), Size()));
    return static_cast<std::int64_t>(position_);
}

std::size_t TSpanStream::Read(void* buffer, std::size_t count) {
    return ReadAt(bytes_, position_, buffer, count);
}

// Taking 0 bytes makes WriteBuffer raise for any count above 0.
std::size_t TSpanStream::Write(const void*, std::size_t) { return 0; }

std::int64_t TSpanStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    position_ = static_cast<std::size_t>(Target(offset, origin, static_cast<std::int64_t>(position_), Size()));
    return static_cast<std::int64_t>(position_);
}

TFileStream::TFileStream(const std::filesystem::path& path, TFileMode mode) {
    file_ = mode == TFileMode::Read ? OpenForReading(path) : std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        // Taken before the message is put together, which could change errno.
        std::string reason = std::strerror(errno);
        throw EStreamError((mode == TFileMode::Read ? Localized({.de = "Datei kann nicht geöffnet werden: ", .en = "Cannot open file: "})
                                                    : Localized({.de = "Datei kann nicht erstellt werden: ", .en = "Cannot create file: "})) +
                           path.string() + " (" + reason + ")");
    }
}

TFileStream::~TFileStream() {
    if (file_ != nullptr) std::fclose(file_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) { return std::fread(buffer, 1, count, file_); }

std::size_t TFileStream::Write(const void* buffer, std::size_t count) { return std::fwrite(buffer, 1, count, file_); }

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Position() comes through here, and answering without fseeko leaves the read buffer in place.
    if (origin == TSeekOrigin::Current && offset == 0) return ftello(file_);
    // Size() itself seeks to the end and back, so it is asked only when the offset counts from the
    // end.
    std::int64_t target = Target(offset, origin, ftello(file_), origin == TSeekOrigin::End ? Size() : 0);
    if (fseeko(file_, target, SEEK_SET) != 0) ThrowSeekError();
    return target;
}

std::int64_t TFileStream::Size() {
    std::int64_t here = ftello(file_);
    // Seeking writes out buffered output first, so bytes not yet flushed are counted.
    fseeko(file_, 0, SEEK_END);
    std::int64_t size = ftello(file_);
    fseeko(file_, here, SEEK_SET);
    return size;
}

void TFileStream::Flush() {
    // fflush only hands the data to the system; fsync is what waits for the disk.
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) ThrowWriteError();
}

void TFileStream::Close() {
    std::FILE* file = file_;
    // Clearing first makes a second Close and the destructor do nothing, even if fclose fails. The
    // other methods need an open file, so Close comes last.
    file_ = nullptr;
    if (file != nullptr && std::fclose(file) != 0) ThrowWriteError();
}

std::vector<std::uint8_t> ReadRest(TStream& stream) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Remaining()));
    // Cut to what was really read, in case the stream gives less than Remaining() promised.
    bytes.resize(stream.Read(bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace varnelo

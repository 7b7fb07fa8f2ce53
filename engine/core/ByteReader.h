#pragma once
// A bounds-checked reader over bytes in memory. Reading past the end calls the
// reader's own failure, which must throw the format's error.

#include <cstdint>
#include <cstring>
#include <span>

namespace varnelo {

class ByteReader {
public:
    using Failure = void (*)();

    ByteReader(std::span<const std::uint8_t> bytes, Failure onShort) : bytes_(bytes), onShort_(onShort) {}

    std::size_t Position() const { return position_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Remaining() const { return bytes_.size() - position_; }

    void Seek(std::size_t position) {
        if (position > bytes_.size()) Fail();
        position_ = position;
    }
    void Skip(std::size_t count) { Seek(Need(count) + count); }

    std::uint8_t U8() {
        std::size_t at = Need(1);
        ++position_;
        return bytes_[at];
    }
    std::uint16_t U16LE() { auto p = Take(2); return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
    std::uint32_t U32LE() { auto p = Take(4); return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
    std::int16_t I16LE() { return static_cast<std::int16_t>(U16LE()); }
    std::int32_t I32LE() { return static_cast<std::int32_t>(U32LE()); }

    // The next count bytes, consumed.
    std::span<const std::uint8_t> Take(std::size_t count) {
        std::size_t at = Need(count);
        position_ += count;
        return bytes_.subspan(at, count);
    }

private:
    std::size_t Need(std::size_t count) {
        if (count > Remaining()) Fail();
        return position_;
    }
    [[noreturn]] void Fail() {
        onShort_();
        __builtin_trap();  // a failure that returns is a programming error
    }

    std::span<const std::uint8_t> bytes_;
    Failure onShort_;
    std::size_t position_ = 0;
};

}  // namespace varnelo

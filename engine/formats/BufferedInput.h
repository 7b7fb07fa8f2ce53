#pragma once
// Byte-wise reading of a stream through a 1024-byte buffer, for the formats that
// parse their files a byte at a time. Running out of data calls the format's own
// failure, which must throw the format's end-of-file error.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "engine/core/Stream.h"

namespace varnelo {

class BufferedInput {
public:
    using Failure = void (*)();

    BufferedInput(TStream& stream, Failure atEnd) : stream_(stream), atEnd_(atEnd) {}

    std::uint8_t Byte() {
        if (position_ == fill_) Refill();
        return buffer_[position_++];
    }

    // Bytes still to come: those in the buffer and those left in the stream.
    std::int64_t Available() { return static_cast<std::int64_t>(fill_ - position_) + stream_.Remaining(); }

    // Fills the whole of bytes, or fails.
    void Read(std::span<std::uint8_t> bytes) {
        if (ReadSome(bytes) < bytes.size()) Fail();
    }

    // Fills as much of bytes as the stream still holds; gives the number of bytes filled.
    std::size_t ReadSome(std::span<std::uint8_t> bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            if (position_ == fill_ && !Load()) break;
            std::size_t n = std::min(bytes.size() - done, fill_ - position_);
            std::memcpy(bytes.data() + done, buffer_.data() + position_, n);
            position_ += n;
            done += n;
        }
        return done;
    }

private:
    // Refills the empty buffer; false at the end of the stream.
    bool Load() {
        fill_ = stream_.Read(buffer_.data(), buffer_.size());
        position_ = 0;
        return fill_ > 0;
    }
    void Refill() {
        if (!Load()) Fail();
    }
    [[noreturn]] void Fail() {
        atEnd_();
        __builtin_trap();  // a failure that returns is a programming error
    }

    TStream& stream_;
    Failure atEnd_;
    std::array<std::uint8_t, 1024> buffer_{};
    std::size_t position_ = 0;
    std::size_t fill_ = 0;
};

}  // namespace varnelo

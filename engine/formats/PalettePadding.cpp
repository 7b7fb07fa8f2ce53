#include "engine/formats/PalettePadding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace varnelo {

namespace {

// A pass over every stored byte, with nothing in it for a fuzzer to steer by: its compares are
// left untraced, so that the large pictures a fuzzer makes cost it what they cost a user.
#if defined(__clang__)
#define VARNELO_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define VARNELO_UNTRACED
#endif

// The lane-wise maximum of two words of 8-byte or 16-nibble lanes, high holding the top bit
// of every lane: the top bits decide where they differ, the low bits, compared with no
// borrow from lane to lane, where they agree.
constexpr std::uint64_t LaneMax(std::uint64_t x, std::uint64_t y, std::uint64_t high, int laneBits) {
    const std::uint64_t lowAtLeast = (x | high) - (y & ~high);
    const std::uint64_t atLeast = ((x & ~y) | (~(x ^ y) & lowAtLeast)) & high;
    const std::uint64_t lanes = (atLeast >> (laneBits - 1)) * ((std::uint64_t{1} << laneBits) - 1);
    return (x & lanes) | (y & ~lanes);
}

// The largest lane of count bytes from bytes on, for lanes of laneBits bits (4 or 8), taken
// eight bytes at a time.
VARNELO_UNTRACED int HighestLane(const std::uint8_t* bytes, std::int64_t count, int laneBits) {
    const std::uint64_t high = laneBits == 8 ? 0x8080808080808080u : 0x8888888888888888u;
    std::uint64_t most = 0;
    std::int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        most = LaneMax(most, word, high, laneBits);
    }
    for (; i < count; ++i) most = LaneMax(most, bytes[i], high, laneBits);
    int result = 0;
    for (int shift = 0; shift < 64; shift += laneBits)
        result = std::max(result, static_cast<int>(most >> shift & ((1u << laneBits) - 1)));
    return result;
}

// The highest palette index among the first width pixels stored from row on, from its bytes:
// the bytes past the last pixel (a row's padding, the unused low bits of its last byte) are
// not looked at.
VARNELO_UNTRACED int HighestIndexOfRow(const std::uint8_t* row, std::int64_t width, DepthClass depth) {
    switch (depth) {
        case DepthClass::Bits1: {
            std::uint8_t any = 0;
            const std::int64_t whole = width >> 3;
            for (std::int64_t i = 0; i < whole; ++i) any |= row[i];
            if (width & 7) any |= row[whole] & static_cast<std::uint8_t>(0xFF00 >> (width & 7));
            return any != 0 ? 1 : 0;
        }
        case DepthClass::Bits4: {
            const std::int64_t whole = width >> 1;
            const int most = HighestLane(row, whole, 4);
            return width & 1 ? std::max(most, row[whole] >> 4) : most;
        }
        default: return HighestLane(row, width, 8);
    }
}

// An index that no stored byte exceeds: the bits of all bytes together, taken eight at a time,
// bound the index each nibble or byte can hold from above.
VARNELO_UNTRACED int IndexBoundOfBytes(const std::uint8_t* bytes, std::int64_t count, DepthClass depth) {
    std::uint64_t any = 0;
    std::int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        any |= word;
    }
    for (; i < count; ++i) any |= bytes[i];
    any |= any >> 32;
    any |= any >> 16;
    any |= any >> 8;
    const int bits = static_cast<int>(any & 0xFF);
    switch (depth) {
        case DepthClass::Bits1: return bits != 0 ? 1 : 0;
        case DepthClass::Bits4: return std::max(bits >> 4, bits & 0x0F);
        default: return bits;
    }
}

}  // namespace

void PadPaletteToIndicesUsed(TPixelGraphic& picture) {
    const int capacity = picture.GetColorCount();
    const int count = picture.GetPaletteCount();
    if (count >= capacity || picture.GetEmpty()) return;
    const DepthClass depth = picture.GetDepthClass();
    const int width = picture.GetWidth();
    const std::int64_t stride = BytesPerLineOf(width, depth);
    const TPixelGraphic& pixels = picture;
    const std::uint8_t* row = pixels.Bits();  // the rows lie one after another
    // Most often the bits alone show that every index lies within the palette: a picture whose
    // file was short is mostly zeros.
    if (IndexBoundOfBytes(row, picture.ImageSize(), depth) < count) return;
    // All the stored bytes at once, padding included, bound the highest index from above: an
    // index within the palette needs no more, and the rows are read only until one holds it.
    const int bound = HighestIndexOfRow(row, picture.ImageSize() * 8 / BitsPerPixelOf(depth), depth);
    if (bound < count) return;
    int highest = 0;
    for (int y = 0; y < picture.GetHeight() && highest < bound; ++y, row += stride)
        highest = std::max(highest, HighestIndexOfRow(row, width, depth));
    if (highest >= count) picture.SetPaletteCount(highest + 1);
}

}  // namespace varnelo

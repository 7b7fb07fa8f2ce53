#pragma once
// The viewer's four mouse cursors as monochrome masks, for the desktop floor to turn
// into cursors of its toolkit.

#include <array>
#include <cstdint>
#include <string_view>

namespace varnelo {

inline constexpr int CursorSize = 32;

enum class TCursorPixel : std::uint8_t { Transparent, Black, White };

// A 32 × 32 cursor: an AND and an XOR mask of 4 bytes a row, rows from the top, the
// high bit first. AND 1 XOR 0 is transparent, AND 0 XOR 0 black, AND 0 XOR 1 white;
// no pixel inverts the screen.
struct TCursorMask {
    std::array<std::uint8_t, CursorSize * CursorSize / 8> AndMask{};
    std::array<std::uint8_t, CursorSize * CursorSize / 8> XorMask{};
    int HotX = 0;
    int HotY = 0;

    constexpr TCursorPixel Pixel(int x, int y) const {
        const int byte = y * (CursorSize / 8) + x / 8;
        const int bit = 0x80 >> (x % 8);
        if (AndMask[byte] & bit) return TCursorPixel::Transparent;
        return (XorMask[byte] & bit) ? TCursorPixel::White : TCursorPixel::Black;
    }
    constexpr void SetPixel(int x, int y, TCursorPixel pixel) {
        const int byte = y * (CursorSize / 8) + x / 8;
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        const auto keep = static_cast<std::uint8_t>(~bit);
        AndMask[byte] = static_cast<std::uint8_t>(pixel == TCursorPixel::Transparent ? AndMask[byte] | bit : AndMask[byte] & keep);
        XorMask[byte] = static_cast<std::uint8_t>(pixel == TCursorPixel::White ? XorMask[byte] | bit : XorMask[byte] & keep);
    }
};

namespace cursor_detail {

using TCursorArt = std::array<std::string_view, CursorSize>;

// '#' black, 'o' white, anything else transparent.
constexpr TCursorMask FromArt(const TCursorArt& art, int hotX, int hotY) {
    TCursorMask mask{.HotX = hotX, .HotY = hotY};
    for (int y = 0; y < CursorSize; ++y)
        for (int x = 0; x < CursorSize; ++x) {
            const char c = art[y][x];
            mask.SetPixel(x, y, c == '#' ? TCursorPixel::Black : c == 'o' ? TCursorPixel::White : TCursorPixel::Transparent);
        }
    return mask;
}

constexpr TCursorMask Transparent(int hotX, int hotY) {
    TCursorMask mask{.HotX = hotX, .HotY = hotY};
    for (auto& byte : mask.AndMask) byte = 0xFF;
    return mask;
}

// Along each arm, counted outward from the gap around the centre:
// 2 black, 3 white, 3 black, 3 white, 3 black.
constexpr TCursorPixel CrossDash(int distance) {
    const int step = distance - 2;
    if (step < 2) return TCursorPixel::Black;
    return ((step - 2) / 3) % 2 == 0 ? TCursorPixel::White : TCursorPixel::Black;
}

constexpr TCursorMask Cross() {
    constexpr int centre = 15;
    TCursorMask mask = Transparent(centre, centre);
    for (int p = 0; p <= 30; ++p) {
        const int distance = p < centre ? centre - p : p - centre;
        if (distance < 2) continue;
        mask.SetPixel(centre, p, CrossDash(distance));
        mask.SetPixel(p, centre, CrossDash(distance));
    }
    return mask;
}

// Black shafts through (16, 15) with arrowheads 4 rows deep, every black pixel
// outlined in white along its four sides.
constexpr TCursorMask Move() {
    constexpr int cx = 16, cy = 15, reach = 10, head = 4;
    TCursorMask mask = Transparent(cx, cy);
    auto black = [&](int x, int y) { mask.SetPixel(x, y, TCursorPixel::Black); };
    for (int d = -reach; d <= reach; ++d) {
        black(cx, cy + d);
        black(cx + d, cy);
    }
    for (int k = 0; k < head; ++k)
        for (int s = -k; s <= k; ++s) {
            black(cx + s, cy - reach + k);
            black(cx + s, cy + reach - k);
            black(cx - reach + k, cy + s);
            black(cx + reach - k, cy + s);
        }
    TCursorMask outlined = mask;
    for (int y = 0; y < CursorSize; ++y)
        for (int x = 0; x < CursorSize; ++x) {
            if (mask.Pixel(x, y) == TCursorPixel::Black) continue;
            auto isBlack = [&](int px, int py) {
                return px >= 0 && py >= 0 && px < CursorSize && py < CursorSize && mask.Pixel(px, py) == TCursorPixel::Black;
            };
            if (isBlack(x - 1, y) || isBlack(x + 1, y) || isBlack(x, y - 1) || isBlack(x, y + 1))
                outlined.SetPixel(x, y, TCursorPixel::White);
        }
    return outlined;
}

inline constexpr TCursorArt HandArt = {
    "................................",
    "................................",
    "................................",
    "................................",
    ".............####...............",
    ".............#oo####............",
    "..........####oo#oo#............",
    "..........#oo#oo#oo#............",
    "..........#oo#oo#oo#............",
    "..........#oo#oo#oo####.........",
    "..........#oo#oo#oo#oo#.........",
    "..........#oo#oo#oo#oo#.........",
    "..........#ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    ".....######ooooooooooo#.........",
    ".....#oooooooooooooooo#.........",
    ".....##ooooooooooooooo#.........",
    "......#####ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........##ooooooooo##.........",
    "...........#ooooooooo#..........",
    "...........#ooooooooo#..........",
    "...........#ooooooooo#..........",
    "...........#ooooooooo#..........",
    "...........###########..........",
    "................................",
    "................................",
};

inline constexpr TCursorArt GrabArt = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "..........#############.........",
    "..........#oo#oo#oo#oo#.........",
    "..........#oo#oo#oo#oo#.........",
    "..........#oo#oo#oo#oo#.........",
    "..........#ooooooooooo#.........",
    "..........#o#########o#.........",
    "........###ooooooooooo#.........",
    "........#ooooooooooooo#.........",
    "........#ooooooooooooo#.........",
    "........#ooooooooooooo#.........",
    "........#ooooooooooooo#.........",
    "........###ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........#ooooooooooo#.........",
    "..........##ooooooooo##.........",
    "...........#ooooooooo#..........",
    "...........#ooooooooo#..........",
    "...........#ooooooooo#..........",
    "...........#ooooooooo#..........",
    "...........###########..........",
    "................................",
    "................................",
};

}  // namespace cursor_detail

// An open hand; the hot spot lies at the base of the middle fingers.
inline constexpr TCursorMask PGHandCursorMask = cursor_detail::FromArt(cursor_detail::HandArt, 16, 12);
// The same hand closed, for dragging.
inline constexpr TCursorMask PGGrabCursorMask = cursor_detail::FromArt(cursor_detail::GrabArt, 16, 12);
// A dashed cross of one-pixel lines with a gap around its centre.
inline constexpr TCursorMask PGCrossCursorMask = cursor_detail::Cross();
// Arrows in the four directions.
inline constexpr TCursorMask PGMoveCursorMask = cursor_detail::Move();

}  // namespace varnelo

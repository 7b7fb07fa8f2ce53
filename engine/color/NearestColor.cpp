#include "engine/color/NearestColor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "engine/color/StandardPalettes.h"

namespace varnelo {

namespace {

TSys16Candidates BuildSys16Candidates() {
    const std::span<const TRGB> sys16 = StandardPalette(TPaletteIdent::pSys16);
    TSys16Candidates table{};
    for (int cell = 0; cell < 64; ++cell) {
        const int base[3] = {64 * (cell >> 4), 64 * ((cell >> 2) & 3), 64 * (cell & 3)};
        bool nearest[16] = {};
        for (int point = 0; point < 8; ++point) {
            const TRGB sample = MakeRGB(base[0] + ((point & 4) ? 48 : 16), base[1] + ((point & 2) ? 48 : 16),
                                        base[2] + ((point & 1) ? 48 : 16));
            nearest[ExactNearestIndex(sys16, sample)] = true;
        }
        int n = 0;
        for (int i = 0; i < 16 && n < 3; ++i)
            if (nearest[i]) table[cell][n++] = static_cast<std::uint8_t>(i);
        for (; n < 3; ++n) table[cell][n] = table[cell][n - 1];
    }
    return table;
}

std::array<std::uint8_t, 766> BuildGray236Nearest() {
    const std::span<const TRGB> grays = StandardPalette(TPaletteIdent::pGray236);
    std::array<std::uint8_t, 766> table{};
    for (int v = 0; v < 766; ++v) {
        int best = 0;
        for (int i = 1; i < 236; ++i)
            if (std::abs(3 * RedOf(grays[i]) - v) < std::abs(3 * RedOf(grays[best]) - v)) best = i;
        table[v] = static_cast<std::uint8_t>(best);
    }
    return table;
}

struct TSpecial252Tables {
    std::array<std::uint32_t, 730> cells{};
    std::vector<std::uint8_t> candidates;
};

// The channel values of level cell q: 0..15, 32q − 16 … 32q + 15, 240..255.
constexpr int CellLow(int q) { return q == 0 ? 0 : 32 * q - 16; }
constexpr int CellHigh(int q) { return q == 8 ? 255 : 32 * q + 15; }

struct TBox {
    int low[3], high[3];
};

// The least of d(f) − d(e) over the box, d the squared distance to a colour: the difference
// is linear in the colour, so its least value lies at a corner.
int LeastExcess(TRGB f, TRGB e, const TBox& box) {
    const int fc[3] = {RedOf(f), GreenOf(f), BlueOf(f)}, ec[3] = {RedOf(e), GreenOf(e), BlueOf(e)};
    int least = 0;
    for (int a = 0; a < 3; ++a) {
        const int x = fc[a] > ec[a] ? box.high[a] : box.low[a];
        least += (fc[a] - x) * (fc[a] - x) - (ec[a] - x) * (ec[a] - x);
    }
    return least;
}

// Marks every entry of candidates that is the single nearest to some colour of box.
// Entries that cannot be nearest anywhere in the box are dropped; when one is left it is
// strictly nearest in the whole box, else the box is halved, down to single colours.
void MarkSingleNearest(std::span<const TRGB> palette, const TBox& box, std::span<const std::uint8_t> candidates,
                       std::vector<bool>& singleNearest) {
    int minDist[256], bound = INT_MAX;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const TRGB e = palette[candidates[k]];
        const int channel[3] = {RedOf(e), GreenOf(e), BlueOf(e)};
        int dmin = 0, dmax = 0;
        for (int a = 0; a < 3; ++a) {
            const int inside = std::clamp(channel[a], box.low[a], box.high[a]) - channel[a];
            const int outside = std::max(std::abs(channel[a] - box.low[a]), std::abs(channel[a] - box.high[a]));
            dmin += inside * inside;
            dmax += outside * outside;
        }
        minDist[k] = dmin;
        bound = std::min(bound, dmax);
    }
    // Farther everywhere than the best-covering entry's farthest point.
    std::uint8_t nearBox[256];
    std::size_t m = 0;
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (minDist[k] <= bound) nearBox[m++] = candidates[k];
    // f is dropped when some e is strictly nearer everywhere in the box; f cannot be the
    // single nearest anywhere when some e is at least as near everywhere.
    std::uint8_t possible[256];
    std::size_t n = 0;
    bool unmarkedCanWin = false;
    for (std::size_t k = 0; k < m; ++k) {
        int worst = INT_MIN;
        for (std::size_t j = 0; j < m; ++j)
            if (j != k) worst = std::max(worst, LeastExcess(palette[nearBox[k]], palette[nearBox[j]], box));
        if (worst > 0) continue;
        possible[n++] = nearBox[k];
        unmarkedCanWin = unmarkedCanWin || (worst < 0 && !singleNearest[nearBox[k]]);
    }
    if (n == 1) {
        singleNearest[possible[0]] = true;
        return;
    }
    // Entries that are only ever tied or beaten here need no search; marked ones neither.
    if (!unmarkedCanWin) return;
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (box.high[a] - box.low[a] > box.high[axis] - box.low[axis]) axis = a;
    // A single colour with several entries at its smallest distance is a tie.
    if (box.high[axis] == box.low[axis]) return;
    const int middle = (box.low[axis] + box.high[axis]) / 2;
    TBox lower = box, upper = box;
    lower.high[axis] = middle;
    upper.low[axis] = middle + 1;
    MarkSingleNearest(palette, lower, {possible, n}, singleNearest);
    MarkSingleNearest(palette, upper, {possible, n}, singleNearest);
}

TSpecial252Tables BuildSpecial252Tables() {
    const std::span<const TRGB> palette = StandardPalette(TPaletteIdent::pSpecial252);
    std::array<std::uint8_t, 252> all{};
    for (int i = 0; i < 252; ++i) all[i] = static_cast<std::uint8_t>(i);
    TSpecial252Tables tables;
    tables.candidates.reserve(2048);
    for (int cell = 0; cell < 729; ++cell) {
        tables.cells[cell] = static_cast<std::uint32_t>(tables.candidates.size());
        const int q[3] = {cell / 81, cell / 9 % 9, cell % 9};
        const TBox box = {{CellLow(q[0]), CellLow(q[1]), CellLow(q[2])}, {CellHigh(q[0]), CellHigh(q[1]), CellHigh(q[2])}};
        std::vector<bool> singleNearest(palette.size(), false);
        MarkSingleNearest(palette, box, all, singleNearest);
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (singleNearest[i]) tables.candidates.push_back(static_cast<std::uint8_t>(i));
    }
    tables.cells[729] = static_cast<std::uint32_t>(tables.candidates.size());
    return tables;
}

const TSpecial252Tables& Special252Tables() {
    static const TSpecial252Tables tables = BuildSpecial252Tables();
    return tables;
}

// The candidate at the smallest distance, the first of equals. Candidates ascend, so
// the least of distance × 256 + index is it, found without a branch per candidate.
int BestOf(const std::uint8_t* first, const std::uint8_t* last, std::span<const TRGB> palette, TRGB color) {
    int best = INT_MAX;
    for (const std::uint8_t* p = first; p != last; ++p) best = std::min(best, ColorDistance(color, palette[*p]) << 8 | *p);
    return best & 0xFF;
}

int Sys16Nearest(TRGB color, std::span<const TRGB> palette) {
    if (palette.size() < 16) return ExactNearestIndex(palette, color);
    const auto& c = Sys16Candidates()[(RedOf(color) >> 6) * 16 + (GreenOf(color) >> 6) * 4 + (BlueOf(color) >> 6)];
    // A repeated place can neither win nor change the winner, so all three are measured.
    return BestOf(c.data(), c.data() + 3, palette, color);
}

int Special252Nearest(TRGB color, std::span<const TRGB> palette) {
    if (palette.size() < 252) return ExactNearestIndex(palette, color);
    const TSpecial252Tables& tables = Special252Tables();
    const int cell = ((RedOf(color) + 16) >> 5) * 81 + ((GreenOf(color) + 16) >> 5) * 9 + ((BlueOf(color) + 16) >> 5);
    const std::uint8_t* list = tables.candidates.data();
    return BestOf(list + tables.cells[cell], list + tables.cells[cell + 1], palette, color);
}

// The entries of candidates (ascending) that can be the answer somewhere in box: an entry
// is left out when another is nearer everywhere in it, or as near everywhere and lower.
std::size_t PossibleInBox(std::span<const TRGB> palette, const TBox& box, std::span<const std::uint8_t> candidates,
                          std::uint8_t* possible) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        bool beaten = k > 0 && candidates[k] == candidates[k - 1];  // a repeated place
        for (std::size_t j = 0; j < candidates.size() && !beaten; ++j) {
            if (candidates[j] == candidates[k]) continue;
            const int excess = LeastExcess(palette[candidates[k]], palette[candidates[j]], box);
            beaten = candidates[j] < candidates[k] ? excess >= 0 : excess > 0;
        }
        if (!beaten) possible[n++] = candidates[k];
    }
    return n;
}

}  // namespace

template <class Candidates>
TColorBoxes::TColorBoxes(std::span<const TRGB> palette, Candidates candidates) {
    std::copy(palette.begin(), palette.end(), palette_.begin());
    std::uint8_t possible[256], inPart[256];
    for (int box = 0; box < Count; ++box) {
        const int r = (box >> 10) * 8, g = (box >> 5 & 31) * 8, b = (box & 31) * 8;
        const std::size_t n = PossibleInBox(palette, {{r, g, b}, {r + 7, g + 7, b + 7}}, candidates(r, g, b), possible);
        if (n == 1) {
            boxes_[static_cast<std::size_t>(box)] = possible[0];
            continue;
        }
        boxes_[static_cast<std::size_t>(box)] = static_cast<std::uint16_t>(256 + small_.size() / 8);
        for (int part = 0; part < 8; ++part) {
            const int pr = r + (part & 4), pg = g + 2 * (part & 2), pb = b + 4 * (part & 1);
            const std::size_t m = PossibleInBox(palette, {{pr, pg, pb}, {pr + 3, pg + 3, pb + 3}}, {possible, n}, inPart);
            std::array<std::uint8_t, Few> few;
            few.fill(Mixed);
            if (m <= Few)
                for (std::size_t k = 0; k < Few; ++k) few[k] = inPart[std::min(k, m - 1)];
            small_.push_back(few);
        }
    }
}

namespace {

// Level (c + 31) div 64 of 0, 64, 128, 192, 255, with 224 counted as 225.
constexpr int Level125(int c) { return ((c == 224 ? 225 : c) + 31) / 64; }
constexpr int Level216(int c) { return (c + 24) / 51; }

}  // namespace

const TSys16Candidates& Sys16Candidates() {
    static const TSys16Candidates table = BuildSys16Candidates();
    return table;
}

const std::array<std::uint8_t, 766>& Gray236Nearest() {
    static const std::array<std::uint8_t, 766> table = BuildGray236Nearest();
    return table;
}

const TColorBoxes& Sys16Boxes() {
    static const TColorBoxes boxes(StandardPalette(TPaletteIdent::pSys16), [](int r, int g, int b) {
        return std::span<const std::uint8_t>(Sys16Candidates()[(r >> 6) * 16 + (g >> 6) * 4 + (b >> 6)]);
    });
    return boxes;
}

const TColorBoxes& Special252Boxes() {
    static const TColorBoxes boxes(StandardPalette(TPaletteIdent::pSpecial252), [](int r, int g, int b) {
        const TSpecial252Tables& tables = Special252Tables();
        const int cell = ((r + 16) >> 5) * 81 + ((g + 16) >> 5) * 9 + ((b + 16) >> 5);
        return std::span<const std::uint8_t>(tables.candidates).subspan(tables.cells[cell], tables.cells[cell + 1] - tables.cells[cell]);
    });
    return boxes;
}

std::span<const std::uint32_t, 730> Special252Cells() { return Special252Tables().cells; }

std::span<const std::uint8_t> Special252Candidates() { return Special252Tables().candidates; }

int StandardNearestIndex(TPaletteIdent ident, TRGB color, bool weighted, std::span<const TRGB> palette) {
    switch (ident) {
        case TPaletteIdent::pBlackWhite: return (Brightness(color, weighted) + 1) / 384;
        case TPaletteIdent::pSysGray4: {
            const int v = Brightness(color, weighted);
            return v < 193 ? 0 : v < 481 ? 1 : v < 671 ? 2 : 3;
        }
        case TPaletteIdent::pSys16: return Sys16Nearest(color, palette);
        case TPaletteIdent::pGray4: return (Brightness(color, weighted) + 127) / 255;
        case TPaletteIdent::pGray16: return (Brightness(color, weighted) + 25) / 51;
        case TPaletteIdent::pGray236: return Gray236Nearest()[Brightness(color, weighted)];
        case TPaletteIdent::pGray256: return (Brightness(color, weighted) + 1) / 3;
        case TPaletteIdent::pSpecial125:
            return Level125(RedOf(color)) * 25 + Level125(GreenOf(color)) * 5 + Level125(BlueOf(color));
        case TPaletteIdent::pSpecial216:
            return Level216(RedOf(color)) * 36 + Level216(GreenOf(color)) * 6 + Level216(BlueOf(color));
        case TPaletteIdent::pSpecial252: return Special252Nearest(color, palette);
        default: return 0;
    }
}

int ExactNearestIndex(std::span<const TRGB> palette, TRGB color) {
    int best = INT_MAX, result = 0;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int d = ColorDistance(color, palette[i]);
        if (d < best) {
            best = d;
            result = static_cast<int>(i);
        }
    }
    return result;
}

void SeedColorCache(std::span<const TRGB> palette, std::span<std::uint8_t, ColorCacheCells> cache,
                    std::span<std::uint8_t, ColorCacheValidBytes> valid) {
    const auto take = [&](int x, int y, int z, std::size_t i) {
        const int cell = x * 2048 + y * 32 + z;
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (cell & 7));
        if (valid[cell >> 3] & bit) return;
        cache[cell] = static_cast<std::uint8_t>(i);
        valid[cell >> 3] |= bit;
    };
    // Radius outermost, entries ascending within a radius: a cell is taken by the first
    // entry that reaches it, so nearer entries and then lower indices win. An entry visits
    // only the shell of its cube at the radius, whose cells it reaches first there.
    for (int d = 0; d <= 4; ++d) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const int r = RedOf(palette[i]) >> 3, g = GreenOf(palette[i]) >> 2, b = BlueOf(palette[i]) >> 3;
            const int zLow = std::max(b - d, 0), zHigh = std::min(b + d, 31);
            for (int x = std::max(r - d, 0); x <= std::min(r + d, 31); ++x)
                for (int y = std::max(g - d, 0); y <= std::min(g + d, 63); ++y) {
                    if (std::abs(x - r) == d || std::abs(y - g) == d) {
                        for (int z = zLow; z <= zHigh; ++z) take(x, y, z, i);
                        continue;
                    }
                    // Inside the square's edge only the two faces at b ∓ d lie on the shell.
                    if (b - d >= 0) take(x, y, b - d, i);
                    if (d > 0 && b + d <= 31) take(x, y, b + d, i);
                }
        }
    }
}

}  // namespace varnelo

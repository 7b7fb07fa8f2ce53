// Whole rows of true colour onto a palette: the nearest-colour rule of the palette's
// identity is chosen once per row and inlined, the error of the row runs in registers,
// and the indices go straight into the stored row. The result, and the state the picture
// keeps (memo, colour cache, error rows), is that of DitherPixel or SetPixelColor called
// pixel by pixel; rows the fast path does not cover take that path itself.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/color/Dither.h"
#include "engine/color/NearestColor.h"
#include "engine/color/StandardPalettes.h"
#include "engine/image/ColorSearch.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

namespace {

// Brightness 0..765 → index, for the identities that choose by brightness.
using TBrightnessTable = std::array<std::uint8_t, 766>;

template <class Rule>
TBrightnessTable MakeBrightnessTable(Rule rule) {
    TBrightnessTable table{};
    for (int v = 0; v < 766; ++v) table[v] = static_cast<std::uint8_t>(rule(v));
    return table;
}

const TBrightnessTable* BrightnessTable(TPaletteIdent ident) {
    static const TBrightnessTable blackWhite = MakeBrightnessTable([](int v) { return (v + 1) / 384; });
    static const TBrightnessTable sysGray4 =
        MakeBrightnessTable([](int v) { return v < 193 ? 0 : v < 481 ? 1 : v < 671 ? 2 : 3; });
    static const TBrightnessTable gray4 = MakeBrightnessTable([](int v) { return (v + 127) / 255; });
    static const TBrightnessTable gray16 = MakeBrightnessTable([](int v) { return (v + 25) / 51; });
    static const TBrightnessTable gray256 = MakeBrightnessTable([](int v) { return (v + 1) / 3; });
    switch (ident) {
        case TPaletteIdent::pBlackWhite: return &blackWhite;
        case TPaletteIdent::pSysGray4: return &sysGray4;
        case TPaletteIdent::pGray4: return &gray4;
        case TPaletteIdent::pGray16: return &gray16;
        case TPaletteIdent::pGray236: return &Gray236Nearest();
        case TPaletteIdent::pGray256: return &gray256;
        default: return nullptr;
    }
}

// The colour cubes: index = red part + green part + blue part, one table of 3 × 256 each.
using TCubeTable = std::array<std::int32_t, 768>;

template <class Level>
TCubeTable MakeCubeTable(Level level, int side) {
    TCubeTable table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = level(c) * side * side;
        table[256 + c] = level(c) * side;
        table[512 + c] = level(c);
    }
    return table;
}

const TCubeTable* CubeTable(TPaletteIdent ident) {
    // A value of 224 counts as 225 in the 125 cube; the 216 cube rounds with 24, not 25.
    static const TCubeTable special125 = MakeCubeTable([](int c) { return ((c == 224 ? 225 : c) + 31) / 64; }, 5);
    static const TCubeTable special216 = MakeCubeTable([](int c) { return (c + 24) / 51; }, 6);
    switch (ident) {
        case TPaletteIdent::pSpecial125: return &special125;
        case TPaletteIdent::pSpecial216: return &special216;
        default: return nullptr;
    }
}

// The highest index a standard identity's rule gives; the palette must reach it.
int HighestIndex(TPaletteIdent ident) {
    switch (ident) {
        case TPaletteIdent::pBlackWhite: return 1;
        case TPaletteIdent::pSysGray4:
        case TPaletteIdent::pGray4: return 3;
        case TPaletteIdent::pSys16:
        case TPaletteIdent::pGray16: return 15;
        case TPaletteIdent::pSpecial125: return 124;
        case TPaletteIdent::pSpecial216: return 215;
        case TPaletteIdent::pGray236: return 235;
        case TPaletteIdent::pSpecial252: return 251;
        case TPaletteIdent::pGray256: return 255;
        default: return INT_MAX;
    }
}

// Every search answers a colour, and a grey level v for the grey variant; UsesMemo says
// whether the memo is worth consulting within a row.
struct BrightnessSearch {
    static constexpr bool UsesMemo = false;
    const std::uint8_t* table;
    bool weighted;
    int operator()(TRGB color) const { return table[Brightness(color, weighted)]; }
    // A grey's brightness is 3v, weighted or not.
    int Gray(int v) const { return table[3 * v]; }
};

struct CubeSearch {
    static constexpr bool UsesMemo = false;
    const std::int32_t* table;
    int operator()(TRGB color) const { return table[RedOf(color)] + table[256 + GreenOf(color)] + table[512 + BlueOf(color)]; }
};

// The candidate at the smallest distance, the first of equals (candidates ascend).
inline int BestCandidate(const std::uint8_t* first, const std::uint8_t* last, const TRGB* palette, TRGB color) {
    int best = INT_MAX;
    for (const std::uint8_t* p = first; p != last; ++p) best = std::min(best, ColorDistance(color, palette[*p]) << 8 | *p);
    return best & 0xFF;
}

struct Sys16CellSearch {
    const TSys16Candidates* cells;
    const TRGB* palette;
    int operator()(int r, int g, int b, TRGB color) const {
        const auto& c = (*cells)[(r >> 6) * 16 + (g >> 6) * 4 + (b >> 6)];
        return BestCandidate(c.data(), c.data() + 3, palette, color);
    }
};

struct Special252CellSearch {
    const std::uint32_t* cells;
    const std::uint8_t* candidates;
    const TRGB* palette;
    int operator()(int r, int g, int b, TRGB color) const {
        const int cell = ((r + 16) >> 5) * 81 + ((g + 16) >> 5) * 9 + ((b + 16) >> 5);
        return BestCandidate(candidates + cells[cell], candidates + cells[cell + 1], palette, color);
    }
};

// A candidate search that first looks the colour's box up, where the palette is the
// standard one (boxes not null): nearly every box answers by itself.
template <class Candidates>
struct CandidateSearch {
    static constexpr bool UsesMemo = false;
    Candidates candidates;
    const TColorBoxes* boxes;
    int operator()(TRGB color) const { return Find(RedOf(color), GreenOf(color), BlueOf(color), color); }
    int Find(int r, int g, int b, TRGB color) const {
        if (boxes) {
            const int index = boxes->Find(r, g, b);
            if (index != TColorBoxes::Mixed) return index;
        }
        return candidates(r, g, b, color);
    }
};

// The boxes of a standard palette, where the picture's first entries are that palette.
const TColorBoxes* BoxesFor(std::span<const TRGB> palette, TPaletteIdent ident, const TColorBoxes& boxes) {
    const std::span<const TRGB> standard = StandardPalette(ident);
    return palette.size() >= standard.size() && std::equal(standard.begin(), standard.end(), palette.begin()) ? &boxes : nullptr;
}

struct ExactSearch {
    static constexpr bool UsesMemo = true;
    std::span<const TRGB> palette;
    int operator()(TRGB color) const { return ExactNearestIndex(palette, color); }
};

// The picture's memo, held in registers for a row. The memo the row starts with answers
// until the first other colour: it may come from before a relabelling of the palette and
// differ from what the rule now gives. After that only a search that gains from the memo
// consults it; the others give its answer anyway, and a comparison that dithering makes
// unpredictable costs more than they do.
struct RowMemo {
    TColorMemo memo;
    bool inherited = true;

    template <class Search, class Find>
    int Ask(TRGB color, Find&& find) {
        if (inherited && memo.Answers(color)) return memo.index;
        inherited = false;
        if constexpr (Search::UsesMemo) return memo.Ask(color, find);
        memo.Remember(color, find());
        return memo.index;
    }
};

template <class Search>
inline int Find(const Search& search, int r, int g, int b, TRGB color) {
    if constexpr (requires { search.Find(r, g, b, color); })
        return search.Find(r, g, b, color);
    else
        return search(color);
}

template <class Search>
inline int FindGray(const Search& search, int v) {
    if constexpr (requires { search.Gray(v); })
        return search.Gray(v);
    else
        return search(Gray(v));
}

constexpr int Clamp255(int v) { return std::min(std::max(v, 0), 255); }

// The same for the dithering kernels. Under a small error limit a level seldom leaves
// 0 … 255, and one predicted comparison costs less than two conditional moves on the path
// from pixel to pixel; under a large one it leaves often, and the moves cost less.
inline constexpr int SmallErrorLimit = 32;

template <bool SeldomOutside>
inline int ClampLevel(int v) {
    if constexpr (SeldomOutside) {
        if (static_cast<unsigned>(v) > 255u) [[unlikely]]
            v = v < 0 ? 0 : 255;
        return v;
    } else {
        return Clamp255(v);
    }
}

// One row in visiting order: pixel i of colors gets indices[i].
struct RowJob {
    const Bgr* colors;
    int count;
    bool reverse;
    std::uint8_t* indices;
    const TRGB* palette;
    int paletteCount;
};

// The kernels take their state by value and return the memo: the byte stores of the
// indices may alias whatever is reached through a reference, which would then be reloaded
// after every pixel.
template <class Search>
RowMemo MapColors(const RowJob job, const Search search, RowMemo memo) {
    const int dir = job.reverse ? -1 : 1;
    for (int k = 0, i = job.reverse ? job.count - 1 : 0; k < job.count; ++k, i += dir) {
        const TRGB color = job.colors[i].ToRGB();
        job.indices[i] = static_cast<std::uint8_t>(memo.Ask<Search>(color, [&] { return search(color); }));
    }
    return memo;
}

// The error cells of a dithering row, at the cell of colors[0].
struct ErrorRows {
    std::int32_t* current;
    std::int32_t* next;
    const std::int16_t* limit;  // t(round(s)) at limit[s], s = −4096 … 4095
};

// The limited error straight from a sum of sixteenths: t(round(s)) at limit[s]. Guarded,
// the sum is first kept within the table, which gives the same as clamping the rounded
// level to ±255; unguarded, the caller has shown that it lies there.
inline constexpr int LimitBySumRange = 4096;

template <bool Guarded>
inline int Limited(const std::int16_t* limit, int sum) {
    if constexpr (Guarded)
        return limit[std::clamp(sum, -LimitBySumRange, LimitBySumRange - 1)];
    else
        return limit[sum];
}

// Fills table (sums −4096 … 4095) from the limit table t(e), e = −255 … 255 at index
// e + 255, unless it already holds it; false when a value does not fit.
bool MakeLimitBySum(std::vector<std::int16_t>& table, std::vector<std::int32_t>& madeFrom, std::span<const std::int32_t> limit) {
    if (madeFrom.size() == limit.size() && std::equal(limit.begin(), limit.end(), madeFrom.begin())) return true;
    madeFrom.clear();
    if (!std::all_of(limit.begin(), limit.end(), [](std::int32_t t) { return t >= INT16_MIN && t <= INT16_MAX; })) return false;
    table.resize(2 * LimitBySumRange);
    for (int s = -LimitBySumRange; s < LimitBySumRange; ++s)
        table[static_cast<std::size_t>(s + LimitBySumRange)] =
            static_cast<std::int16_t>(limit[static_cast<std::size_t>(std::clamp(RoundSixteenths(s), -255, 255) + 255)]);
    madeFrom.assign(limit.begin(), limit.end());
    return true;
}

// Whether a row's incoming error cells hold at most what a previous row can give, 9/16
// of the largest error in each (the weights below behind, below and below ahead): then
// with the 7/16 from ahead a sum is at most 16 × 255 sixteenths and rounds within ±255.
bool WithinOneRowOfError(const std::int32_t* cells, int count) {
    // A cell lies within ±bound when it lies within 0 … 2 bound once moved up by bound; the
    // loop becomes vector comparisons whose only dependence from step to step is an or.
    constexpr std::uint32_t bound = 9 * 255;
    std::uint32_t outside = 0;
    for (int i = 0; i < 3 * count; ++i) outside |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(cells[i]) + bound > 2 * bound);
    return outside == 0;
}

// The next row's shares of one channel's error d: 3/16 behind, 5/16 below, 1/16 ahead.
template <int step>
inline void Spread(std::int32_t* below, int channel, int d) {
    below[channel - step] += 3 * d;
    below[channel] += 5 * d;
    below[channel + step] += d;
}

// Seven times each palette entry's channels: the share ahead is 7 × colour − 7 × entry,
// so only a load and a subtraction follow the search on the path from pixel to pixel.
struct SevenTimesEntries {
    std::array<std::array<std::int32_t, 256>, 3> channel;
    SevenTimesEntries(const TRGB* palette, int count) {
        for (int i = 0; i < count; ++i) {
            channel[0][i] = 7 * RedOf(palette[i]);
            channel[1][i] = 7 * GreenOf(palette[i]);
            channel[2][i] = 7 * BlueOf(palette[i]);
        }
    }
};

// Pixel k adds 7d to the current row's cell ahead of it and d, 5d, 3d to the next row's
// cells ahead, below and behind. Only the share ahead lies on the path from pixel to
// pixel; it travels in a register and is stored as well, so the rows end as they would
// pixel by pixel. Dir is 1 on even rows and −1 on odd ones.
template <int Dir, bool Guarded, bool SeldomOutside, class Search>
RowMemo DitherColors(const RowJob job, const ErrorRows rows, const Search search, RowMemo memo) {
    const SevenTimesEntries seven(job.palette, job.paletteCount);
    constexpr int step = 3 * Dir;
    int i = Dir < 0 ? job.count - 1 : 0;
    std::int32_t* e = rows.current + 3 * i;
    std::int32_t* below = rows.next + 3 * i;
    int sumR = e[0], sumG = e[1], sumB = e[2];
    auto pixel = [&](auto query) {
        const Bgr p = job.colors[i];
        const int r = ClampLevel<SeldomOutside>(Limited<Guarded>(rows.limit, sumR) + p.r);
        const int g = ClampLevel<SeldomOutside>(Limited<Guarded>(rows.limit, sumG) + p.g);
        const int b = ClampLevel<SeldomOutside>(Limited<Guarded>(rows.limit, sumB) + p.b);
        const int index = query(r, g, b);
        job.indices[i] = static_cast<std::uint8_t>(index);
        sumR = e[step] + 7 * r - seven.channel[0][index];
        sumG = e[step + 1] + 7 * g - seven.channel[1][index];
        sumB = e[step + 2] + 7 * b - seven.channel[2][index];
        e[step] = sumR;
        e[step + 1] = sumG;
        e[step + 2] = sumB;
        const TRGB entry = job.palette[index];
        Spread<step>(below, 0, r - RedOf(entry));
        Spread<step>(below, 1, g - GreenOf(entry));
        Spread<step>(below, 2, b - BlueOf(entry));
        i += Dir;
        e += step;
        below += step;
    };
    int k = 0;
    // While the memo the row starts with stands, every query consults it.
    for (; k < job.count && (memo.inherited || Search::UsesMemo); ++k)
        pixel([&](int r, int g, int b) {
            const TRGB color = MakeRGB(r, g, b);
            return memo.Ask<Search>(color, [&] { return Find(search, r, g, b, color); });
        });
    const int first = k;
    for (; k < job.count; ++k) pixel([&](int r, int g, int b) { return Find(search, r, g, b, MakeRGB(r, g, b)); });
    // The memo keeps the last colour asked, which the incoming error in its cell gives again.
    if (k > first) {
        const int last = i - Dir;
        const std::int32_t* sums = rows.current + 3 * last;
        const Bgr p = job.colors[last];
        memo.memo.Remember(MakeRGB(Clamp255(Limited<Guarded>(rows.limit, sums[0]) + p.r), Clamp255(Limited<Guarded>(rows.limit, sums[1]) + p.g),
                                   Clamp255(Limited<Guarded>(rows.limit, sums[2]) + p.b)),
                           job.indices[last]);
    }
    return memo;
}

// The grey variant: brightness plus the green error, one channel diffused.
template <int Dir, bool Guarded, bool SeldomOutside, class Search>
RowMemo DitherGrays(const RowJob job, const ErrorRows rows, const bool weighted, const Search search, RowMemo memo) {
    const SevenTimesEntries seven(job.palette, job.paletteCount);
    constexpr int step = 3 * Dir;
    int i = Dir < 0 ? job.count - 1 : 0;
    std::int32_t* e = rows.current + 3 * i + 1;
    std::int32_t* below = rows.next + 3 * i;
    int sum = *e;
    auto pixel = [&](auto query) {
        const int v = ClampLevel<SeldomOutside>(Brightness(job.colors[i].ToRGB(), weighted) / 3 + Limited<Guarded>(rows.limit, sum));
        const int ahead = e[step] + 7 * v;
        const int index = query(v);
        job.indices[i] = static_cast<std::uint8_t>(index);
        sum = ahead - seven.channel[1][index];
        e[step] = sum;
        Spread<step>(below, 1, v - GreenOf(job.palette[index]));
        i += Dir;
        e += step;
        below += step;
    };
    int k = 0;
    for (; k < job.count && (memo.inherited || Search::UsesMemo); ++k)
        pixel([&](int v) { return memo.Ask<Search>(Gray(v), [&] { return FindGray(search, v); }); });
    int level = 0;
    const int first = k;
    for (; k < job.count; ++k)
        pixel([&](int v) {
            level = v;
            return FindGray(search, v);
        });
    if (k > first) memo.memo.Remember(Gray(level), job.indices[i - Dir]);
    return memo;
}

// The kernel for the row's direction, variant, guard and clamp.
template <class Search>
RowMemo Dither(const RowJob& job, const ErrorRows& rows, bool gray, bool weighted, bool guarded, bool seldomOutside, const Search& search,
               RowMemo memo) {
    const auto run = [&](auto dir, auto guard, auto seldom) {
        constexpr int Dir = decltype(dir)::value;
        constexpr bool Guarded = decltype(guard)::value, SeldomOutside = decltype(seldom)::value;
        if (gray) return DitherGrays<Dir, Guarded, SeldomOutside>(job, rows, weighted, search, memo);
        return DitherColors<Dir, Guarded, SeldomOutside>(job, rows, search, memo);
    };
    const auto clamped = [&](auto dir, auto guard) {
        return seldomOutside ? run(dir, guard, std::true_type{}) : run(dir, guard, std::false_type{});
    };
    const auto guardedOrNot = [&](auto dir) { return guarded ? clamped(dir, std::true_type{}) : clamped(dir, std::false_type{}); };
    return job.reverse ? guardedOrNot(std::integral_constant<int, -1>{}) : guardedOrNot(std::integral_constant<int, 1>{});
}

// Calls run with the search of the palette's identity; false when the row needs the
// picture's own search (no palette, a palette short of the identity's indices, …).
template <class Run>
bool WithSearch(TPaletteIdent ident, std::span<const TRGB> palette, bool weighted, bool fastUnknown,
                std::uint8_t* cache, std::uint8_t* valid, Run&& run) {
    if (palette.empty()) return false;
    if (ident == TPaletteIdent::pUnknown) {
        if (!fastUnknown) {
            run(ExactSearch{palette});
        } else {
            if (!cache || !valid) return false;
            // The picture's cache cells not yet filled hold UnfilledCacheCell.
            if (palette.size() < 256)
                run(MarkedCachedSearch{{palette, cache, valid}});
            else
                run(CachedSearch{palette, cache, valid});
        }
        return true;
    }
    if (static_cast<std::size_t>(HighestIndex(ident)) >= palette.size()) return false;
    if (const TBrightnessTable* table = BrightnessTable(ident)) {
        run(BrightnessSearch{table->data(), weighted});
        return true;
    }
    if (const TCubeTable* table = CubeTable(ident)) {
        run(CubeSearch{table->data()});
        return true;
    }
    if (ident == TPaletteIdent::pSys16) {
        run(CandidateSearch<Sys16CellSearch>{{&Sys16Candidates(), palette.data()}, BoxesFor(palette, ident, Sys16Boxes())});
        return true;
    }
    if (ident == TPaletteIdent::pSpecial252) {
        run(CandidateSearch<Special252CellSearch>{{Special252Cells().data(), Special252Candidates().data(), palette.data()},
                                                  BoxesFor(palette, ident, Special252Boxes())});
        return true;
    }
    return false;
}

// Packs indices (one byte each, for columns firstColumn …) into a stored row of 1 or 4 bits.
void PackIndices(std::uint8_t* row, DepthClass depth, int firstColumn, const std::uint8_t* indices, int count) {
    for (int i = 0; i < count; ++i) StoreIndex(row, firstColumn + i, depth, indices[i]);
}

// The parts of a picture a row needs: the stored row and the search state.
struct RowTarget {
    std::uint8_t* row;  // the stored bytes of the row
    DepthClass depth;
    int firstColumn;
    std::span<const Bgr> colors;
    bool reverse;
};

template <class Kernel>
void StoreRow(const RowTarget& target, Kernel&& kernel) {
    const int count = static_cast<int>(target.colors.size());
    if (target.depth == DepthClass::Bits8) {
        kernel(target.row + target.firstColumn);
        return;
    }
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(count));
    kernel(indices.data());
    PackIndices(target.row, target.depth, target.firstColumn, indices.data(), count);
}

}  // namespace

bool TPixelGraphic::RowSearchReady(int y, std::span<const Bgr> colors, int firstColumn) {
    const bool inside = depth_ != DepthClass::Bits24 && bits_ && y >= 0 && y < height_ && firstColumn >= 0 &&
                        static_cast<std::int64_t>(colors.size()) <= width_ - firstColumn;
    if (!inside || colors.empty() || palette_.empty()) return false;
    // Built now rather than at the row's first search: the seeding depends on the palette alone.
    if (paletteIdent_ == TPaletteIdent::pUnknown && fastUnknownPalette_ && colorCacheRebuild_) BuildColorCache();
    CompletePendingDrawing();
    return true;
}

void TPixelGraphic::DitherRow(int y, std::span<const Bgr> colors, int firstColumn) {
    const int count = static_cast<int>(colors.size());
    const bool reverse = (y & 1) != 0;
    const std::size_t cells = ditherErrorRow_.size() / 3;
    bool done = false;
    if (ditherLimitTable_.size() == DitherLimitTableSize && ditherNextErrorRow_.size() == ditherErrorRow_.size() &&
        firstColumn >= 0 && static_cast<std::size_t>(firstColumn) + colors.size() + 1 < cells &&
        MakeLimitBySum(ditherLimitBySum_, ditherLimitBySumFrom_, ditherLimitTable_) && RowSearchReady(y, colors, firstColumn)) {
        RowMemo memo{colorMemo_};
        const RowTarget target{PixelAddress(y), depth_, firstColumn, colors, reverse};
        const ErrorRows rows{ditherErrorRow_.data() + 3 * (firstColumn + 1), ditherNextErrorRow_.data() + 3 * (firstColumn + 1),
                             ditherLimitBySum_.data() + LimitBySumRange};
        const bool gray = IsGray, weighted = rgbWeighting_, guarded = !WithinOneRowOfError(rows.current, count);
        const bool seldomOutside = *std::max_element(ditherLimitTable_.begin(), ditherLimitTable_.end()) <= SmallErrorLimit;
        done = WithSearch(paletteIdent_, palette_, weighted, fastUnknownPalette_, colorCache_.get(), colorCacheValid_.get(),
                          [&](const auto& search) {
                              StoreRow(target, [&](std::uint8_t* indices) {
                                  const RowJob job{colors.data(), count, reverse, indices, palette_.data(), static_cast<int>(palette_.size())};
                                  memo = Dither(job, rows, gray, weighted, guarded, seldomOutside, search, memo);
                              });
                          });
        if (done) colorMemo_ = memo.memo;
    }
    if (done) return;
    for (int k = 0; k < count; ++k) {
        const int i = reverse ? count - 1 - k : k;
        const Bgr p = colors[static_cast<std::size_t>(i)];
        DitherPixel(firstColumn + i, y, p.r, p.g, p.b);
    }
}

void TPixelGraphic::MapRow(int y, std::span<const Bgr> colors, int firstColumn) {
    const int count = static_cast<int>(colors.size());
    const bool reverse = (y & 1) != 0;
    bool done = false;
    if (RowSearchReady(y, colors, firstColumn)) {
        RowMemo memo{colorMemo_};
        const RowTarget target{PixelAddress(y), depth_, firstColumn, colors, reverse};
        done = WithSearch(paletteIdent_, palette_, rgbWeighting_, fastUnknownPalette_, colorCache_.get(), colorCacheValid_.get(),
                          [&](const auto& search) {
                              StoreRow(target, [&](std::uint8_t* indices) {
                                  memo = MapColors(RowJob{colors.data(), count, reverse, indices, palette_.data(), static_cast<int>(palette_.size())}, search, memo);
                              });
                          });
        if (done) colorMemo_ = memo.memo;
    }
    if (done) return;
    for (int k = 0; k < count; ++k) {
        const int i = reverse ? count - 1 - k : k;
        SetPixelColor(firstColumn + i, y, colors[static_cast<std::size_t>(i)].ToRGB());
    }
}

}  // namespace varnelo

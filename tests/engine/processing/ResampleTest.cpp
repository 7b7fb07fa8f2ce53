/*
 * Checks picture stretching and copying against results worked out by other means. Small cases use
 * hand-written weight tables or single numbers. The large grid uses Reference, which gets a span
 * per axis from ReferenceSpan, feeds its taps into a row sum and then a column sum, and calls
 * neither StretchRect nor StretchFrom. Palette targets are compared with WriteByHand, which writes
 * already resampled 24-bit colours pixel by pixel. EventLog turns the callbacks of a picture into
 * one string, so order and count are checked together. Kernel choice and message language are
 * global switches, which the tests that change them set back.
 */
#include "engine/processing/Resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/ScopeExit.h"
#include "engine/processing/ResampleKernels.h"
#include "engine/processing/VectorKernels.h"

namespace varnelo {
namespace {

constexpr auto Fast = TStretchMode::smFast;
constexpr auto Medium = TStretchMode::smMedium;
constexpr auto Precise = TStretchMode::smPrecise;

// A 24-bit picture whose red, green and blue at (x, y) come from the generator.
void Picture(TPixelGraphic& image, int width, int height, std::uint32_t seed) {
    image.SetSize(width, height, DepthClass::Bits24);
    // The generator restarts from the seed on each call and is drawn row by row, so equal sizes
    // and seeds give equal pictures. SourceMayBeTheTarget builds its two identical pictures this
    // way.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetRawPixel(x, y, random() & 0xFFFFFF);
}

// Copies the whole pixel buffer, so comparing two results also catches writes outside the
// rectangle that was meant to change.
std::vector<std::uint8_t> Bytes(const TPixelGraphic& image) {
    return {image.Bits(), image.Bits() + image.ImageSize()};
}

// Records the events of a picture as letters: S start, P<step>/<max>, E end, C change.
struct EventLog {
    std::string text;
    // The step at which the progress handler asks for an abort; -1 matches no reported step, so by
    // default the run goes to its end.
    int abortAt = -1;
    // The handlers keep the address of this log, so it must stay where it is and live for as long
    // as the picture may still raise events.
    void Attach(TPixelGraphic& image) {
        image.OnProgressStart = [this](void*) { text += "S"; };
        image.OnProgress = [this](void*, int step, int max, bool& abort) {
            text += "P" + std::to_string(step) + "/" + std::to_string(max);
            // Written at each report, not just when aborting, so the flag gets a definite value
            // whatever it held before.
            abort = step == abortAt;
        };
        image.OnProgressEnd = [this](void*) { text += "E"; };
        image.OnChange = [this](void*) { text += "C"; };
    }
};

// One source row s0, s1, ... in red (green and blue are other values) resampled to d pixels.
std::vector<int> ResampleLine(const std::vector<int>& s, int d, TStretchMode mode, bool vertical) {
    const int n = static_cast<int>(s.size());
    TPixelGraphic source, target;
    source.SetSize(vertical ? 1 : n, vertical ? n : 1, DepthClass::Bits24);
    for (int i = 0; i < n; ++i) source.SetRawPixel(vertical ? 0 : i, vertical ? i : 0, MakeRGB(s[i], 255 - s[i], 7));
    target.SetSize(vertical ? 1 : d, vertical ? d : 1, DepthClass::Bits24);
    target.SetStretchMode(mode);
    StretchFrom(target, source);
    std::vector<int> red;
    for (int i = 0; i < d; ++i) red.push_back(RedOf(target.GetRawPixel(vertical ? 0 : i, vertical ? i : 0)));
    return red;
}

// One source pixel and its share of a target pixel, as a numerator over LineCase::divisor.
struct Tap {
    int index, weight;
};
// The tap lists for s source pixels resampled to d, one list per target pixel. The weights in each
// list add up to the divisor, so an evenly coloured source keeps its colour.
struct LineCase {
    int s, d;
    TStretchMode mode;
    int divisor;
    std::vector<std::vector<Tap>> pixels;
};

TEST(Resample, WorkedExamplesOnBothAxes) {
    const std::vector<int> s = {200, 13, 77, 150, 255, 9, 101};
    // Example: 5 to 2 in Medium gives the first pixel one part of s0 and three of s1, (200 + 3 *
    // 13) / 4 = 239 / 4 = 59. The division drops the remainder, as the expected values below do.
    const LineCase cases[] = {
        {5, 2, Fast, 1, {{{0, 1}}, {{2, 1}}}},
        {5, 2, Medium, 4, {{{0, 1}, {1, 3}}, {{3, 3}, {4, 1}}}},
        {5, 2, Precise, 5, {{{0, 2}, {1, 2}, {2, 1}}, {{2, 1}, {3, 2}, {4, 2}}}},
        {4, 2, Fast, 1, {{{0, 1}}, {{2, 1}}}},
        {4, 2, Medium, 4, {{{0, 2}, {1, 2}}, {{2, 2}, {3, 2}}}},
        {4, 2, Precise, 4, {{{0, 2}, {1, 2}}, {{2, 2}, {3, 2}}}},
        {7, 3, Fast, 1, {{{0, 1}}, {{2, 1}}, {{4, 1}}}},
        {7, 3, Medium, 6, {{{0, 2}, {1, 4}}, {{3, 6}}, {{5, 4}, {6, 2}}}},
        {7, 3, Precise, 7, {{{0, 3}, {1, 3}, {2, 1}}, {{2, 2}, {3, 3}, {4, 2}}, {{4, 1}, {5, 3}, {6, 3}}}},
        {2, 5, Fast, 1, {{{0, 1}}, {{0, 1}}, {{0, 1}}, {{1, 1}}, {{1, 1}}}},
        {2, 5, Medium, 2, {{{0, 2}}, {{0, 2}}, {{0, 1}, {1, 1}}, {{1, 2}}, {{1, 2}}}},
        {2, 5, Precise, 10, {{{0, 10}}, {{0, 9}, {1, 1}}, {{0, 5}, {1, 5}}, {{0, 1}, {1, 9}}, {{1, 10}}}},
        {3, 7, Fast, 1, {{{0, 1}}, {{0, 1}}, {{0, 1}}, {{1, 1}}, {{1, 1}}, {{2, 1}}, {{2, 1}}}},
    };
    for (bool vertical : {false, true})
        for (const LineCase& c : cases) {
            std::vector<int> expected;
            for (const auto& taps : c.pixels) {
                int sum = 0;
                for (const Tap& t : taps) sum += s[t.index] * t.weight;
                expected.push_back(sum / c.divisor);
            }
            // Cases use the first c.s values of the shared row, so tap indexes refer to s and to
            // the shortened line alike.
            const std::vector<int> line(s.begin(), s.begin() + c.s);
            EXPECT_EQ(ResampleLine(line, c.d, c.mode, vertical), expected)
                << c.s << " -> " << c.d << " mode " << int(c.mode) << (vertical ? " vertical" : " horizontal");
        }
}

TEST(Resample, RowSumsAreTruncatedBeforeTheVerticalWeighting) {
    TPixelGraphic source, target;
    source.SetSize(2, 2, DepthClass::Bits24);
    source.SetRawPixel(0, 0, MakeRGB(1, 0, 0));
    source.SetRawPixel(1, 0, MakeRGB(2, 0, 0));
    source.SetRawPixel(0, 1, MakeRGB(3, 0, 0));
    source.SetRawPixel(1, 1, MakeRGB(4, 0, 0));
    target.SetSize(1, 1, DepthClass::Bits24);
    // With the target's default mode the rows give (1 + 2) / 2 = 1 and (3 + 4) / 2 = 3, and the
    // column then gives (1 + 3) / 2 = 2. Taking the nearest pixel would give 1 instead.
    StretchFrom(target, source);
    EXPECT_EQ(target.GetRawPixel(0, 0), MakeRGB(2, 0, 0));
}

TEST(Resample, ExactHalvingAveragesPairsInBothModes) {
    // Each pair has an odd sum, so truncation is visible: 209 / 2 = 104, 7 / 2 = 3, 509 / 2 = 254
    // and 1 / 2 = 0. Rounding up would make each result one larger.
    const std::vector<int> s = {9, 200, 3, 4, 255, 254, 0, 1};
    for (TStretchMode mode : {Medium, Precise})
        EXPECT_EQ(ResampleLine(s, 4, mode, false), (std::vector<int>{104, 3, 254, 0}));
}

TEST(Resample, EnlargingARectangleBlendsWithThePixelBeyondIt) {
    TPixelGraphic source, target;
    Picture(source, 3, 1, 1);
    target.SetSize(5, 1, DepthClass::Bits24);
    // The rectangle ends at column 2 but the picture has a third column. For target pixel 4 the
    // centre is 2 * 9 = 18 in tenths of a source pixel, between the centres of columns 1 (15) and
    // 2 (25), hence the weights 7 and 3. Edge pixels are repeated only at the border of the
    // picture, not at that of the rectangle.
    StretchRect(target, {0, 0, 5, 1}, source, {0, 0, 2, 1});
    const int s1 = RedOf(source.GetRawPixel(1, 0)), s2 = RedOf(source.GetRawPixel(2, 0));
    EXPECT_EQ(RedOf(target.GetRawPixel(4, 0)), (7 * s1 + 3 * s2) / 10);
}

// An independent transcription of the sampling rule, pixel by pixel, in 64-bit integers.
struct RefSpan {
    // The first and last source index, counted in the whole picture and not in the rectangle, with
    // the weights of these two taps.
    long long first, last, fw, lw;
    // 0 is one tap with weight fw, 1 is two taps with fw and lw, 2 is a run whose inner taps each
    // weigh d.
    int kind;
    // False when the span needs a pixel the source doesn't have; Reference then leaves the target
    // pixel as it was.
    bool inside;
};
// Works on one axis: a is the target index within its rectangle, s and d the source and target
// lengths, o the source rectangle's start and l the length of the source picture. It needs a >= 0
// and positive s and d, so that the divisions of s * a round down. The offset o is added after
// dividing, so a negative start can't change the rounding.
RefSpan ReferenceSpan(TStretchMode mode, long long a, long long s, long long d, long long o, long long l) {
    auto in = [l](long long i) { return i >= 0 && i < l; };
    const bool nearest = mode == Fast, identity = mode != Fast && s == d;
    // Area weighting applies to Precise when shrinking and to Medium when enlarging. The two
    // opposite pairings interpolate between pixel centres in the last branch.
    const bool area = !identity && !nearest && ((mode == Precise) == (s > d));
    RefSpan r{};
    if (nearest || identity) {
        r.first = r.last = o + (nearest ? s * a / d : a);
        r.fw = 1;
    } else if (area) {
        r.first = o + s * a / d;
        // When the right border falls exactly on a pixel boundary, the next pixel has no share and
        // is left out. For 4 to 2 and a = 0, 4 / 2 = 2 becomes 1, so the taps are pixels 0 and 1.
        r.last = o + s * (a + 1) / d - (s * (a + 1) % d == 0);
        // Shares are measured in units of 1/d source pixel, where a target pixel covers s units.
        // For 5 to 2 and a = 0 that gives fw = 2, an inner tap of 2 and lw = 5 - 2 * 2 = 1,
        // together 5.
        r.fw = d * (r.first - o + 1) - s * a;
        r.lw = s * (a + 1) - d * (r.last - o);
        r.kind = r.first == r.last ? 0 : (r.last - r.first == 1 ? 1 : 2);
        // The target pixel lies within one source pixel, so it takes all s units; the formula
        // above would count units beyond its right border. For 2 to 5 and a = 0 that would be 5
        // instead of 2.
        if (r.kind == 0) r.fw = s;
    } else {
        // The centre of the target pixel in units of 1/(2d) source pixel, where the centre of
        // source pixel i lies at d * (2i + 1). The two taps are the neighbours on either side of
        // it.
        const long long c = s * (2 * a + 1);
        // When enlarging, c - d can be negative but stays above -2d, so the division gives 0 and
        // not -1. For 2 to 5 and a = 0, (2 - 5) / 10 = 0 and (2 + 5) / 10 = 0: the first pixel is
        // repeated at the left edge.
        r.first = o + (c - d) / (2 * d);
        r.last = o + (c + d) / (2 * d);
        bool clamped = false;
        // Only an enlargement whose two taps straddle a border of the picture is clamped. A span
        // wholly outside stays outside, so its target pixel isn't filled with a repeated edge
        // colour.
        if (s < d && !(in(r.first) && in(r.last)) && ((r.first < 0 && 0 <= r.last) || (r.first < l && l <= r.last))) {
            r.first = std::clamp(r.first, 0LL, l - 1);
            r.last = std::clamp(r.last, 0LL, l - 1);
            clamped = true;
        }
        // Each weight is 2d less the distance to that tap's centre, so the nearer pixel weighs
        // more and two adjacent taps add up to 2d.
        r.fw = 2 * d - (c - d * (2 * (r.first - o) + 1));
        r.lw = 2 * d - (d * (2 * (r.last - o) + 1) - c);
        r.kind = 1;
        // One tap is enough when the centre hits a source pixel, or when truncation or clamping
        // made both taps the same pixel. It then needs the full 2d. For 7 to 3 in Medium and a =
        // 1, c = 21 = 3 * 7, so pixel 3 gets all 6 parts.
        if (d * (2 * (r.first - o) + 1) == c || r.first == r.last) r.kind = 0, r.fw = 2 * d;
        r.inside = clamped || (in(r.first) && in(r.last));
        return r;
    }
    r.inside = in(r.first) && in(r.last);
    return r;
}
// The sum of the weights ReferenceSpan hands out for the same mode and lengths: 1 for a plain
// pick, s for areas, 2d for centres. Its conditions must stay in step with the branches there.
long long Divisor(TStretchMode mode, long long s, long long d) {
    if (mode == Fast || s == d) return 1;
    return ((mode == Precise) == (s > d)) ? s : 2 * d;
}
// Calls f with index and weight for each tap, from first to last. Inner taps of a run are fully
// covered source pixels and weigh d each.
template <class F>
void Taps(const RefSpan& r, long long d, F&& f) {
    f(r.first, r.fw);
    if (r.kind == 2)
        for (long long i = r.first + 1; i < r.last; ++i) f(i, d);
    if (r.kind >= 1) f(r.last, r.lw);
}

// What the rule gives for a 24-bit source and target, on a copy of the target.
std::vector<std::uint8_t> Reference(const TPixelGraphic& targetBefore, TRect dst, const TPixelGraphic& source, TRect src) {
    TPixelGraphic t;
    // Starting from a copy keeps the old pixels wherever the loops skip, and brings along the
    // stretch mode read below.
    t.Assign(targetBefore);
    TPixelGraphic& s = const_cast<TPixelGraphic&>(source);
    const TStretchMode mode = t.GetStretchMode();
    const long long hd = Divisor(mode, src.width, dst.width), vd = Divisor(mode, src.height, dst.height);
    for (int r = std::max(dst.y, 0); r < std::min(dst.y + dst.height, t.GetHeight()); ++r) {
        const RefSpan vs = ReferenceSpan(mode, r - dst.y, src.height, dst.height, src.y, s.GetHeight());
        // A row or column that needs missing source pixels is skipped as a whole instead of being
        // blended from the pixels that exist.
        if (!vs.inside) continue;
        for (int c = std::max(dst.x, 0); c < std::min(dst.x + dst.width, t.GetWidth()); ++c) {
            const RefSpan hs = ReferenceSpan(mode, c - dst.x, src.width, dst.width, src.x, s.GetWidth());
            if (!hs.inside) continue;
            long long acc[3] = {};
            Taps(vs, dst.height, [&](long long i, long long vw) {
                long long sum[3] = {};
                Taps(hs, dst.width, [&](long long j, long long hw) {
                    const TRGB p = s.GetPixelColor(int(j), int(i));
                    sum[0] += RedOf(p) * hw, sum[1] += GreenOf(p) * hw, sum[2] += BlueOf(p) * hw;
                });
                // The row sum is divided and truncated before it is weighted vertically. Dividing
                // once by hd * vd at the end would keep the fractions and could give a value one
                // higher.
                for (int k = 0; k < 3; ++k) acc[k] += sum[k] / hd * vw;
            });
            t.SetRawPixel(c, r, MakeRGB(int(acc[0] / vd), int(acc[1] / vd), int(acc[2] / vd)));
        }
    }
    return Bytes(t);
}

TEST(Resample, BothKernelBuildsFollowTheRulePixelForPixel) {
    // Runs however the test is left, so an exception while the plain kernels are forced doesn't
    // carry that setting into later tests.
    const TScopeExit vectorKernelsAgain([] { ForcePlainKernels(false); });
    struct Case {
        TRect dst, src;
        int sw, sh, tw, th;
    };
    // In the case with both rectangles partly outside, target rows 2 and 3 would read source rows
    // -4 to -1. They must keep their old pixels in all three modes.
    const Case cases[] = {
        {{0, 0, 7, 5}, {0, 0, 31, 23}, 31, 23, 7, 5},        // shrinking, runs of taps
        {{0, 0, 29, 17}, {0, 0, 6, 5}, 6, 5, 29, 17},        // enlarging, edge repeats
        {{0, 0, 8, 9}, {0, 0, 16, 3}, 16, 3, 8, 9},          // one axis each way
        {{0, 0, 12, 4}, {0, 0, 12, 9}, 12, 9, 12, 4},        // equal width: identity across
        {{-3, 2, 10, 10}, {5, -4, 13, 20}, 15, 12, 9, 8},    // both rectangles partly outside
        {{2, -5, 20, 30}, {-2, 3, 5, 7}, 4, 9, 11, 13},      // enlarging past both source edges
        {{20, 20, 4, 4}, {0, 0, 9, 9}, 9, 9, 6, 6},          // wholly outside the target
        {{0, 0, 5, 5}, {50, 50, 9, 9}, 9, 9, 6, 6},          // wholly outside the source
        {{0, 0, 1, 1}, {0, 0, 2, 2}, 2, 2, 1, 1},
        {{0, 0, 3, 2}, {0, 0, 1, 1}, 1, 1, 3, 2},
        {{0, 0, 320, 2}, {0, 0, 6000, 3}, 6000, 3, 320, 2},
        {{0, 0, 20, 3}, {0, 0, 40, 6}, 40, 6, 20, 3},        // exact halving on both axes
        {{0, 0, 13, 4}, {1, 1, 26, 8}, 27, 9, 13, 4},
        {{0, 0, 64, 40}, {0, 0, 40, 25}, 40, 25, 64, 40},
        {{0, 0, 37, 11}, {0, 0, 116, 37}, 116, 37, 37, 11},  // 8-bit weights in two quads, rows in pairs
        {{0, 0, 19, 5}, {0, 0, 127, 20}, 127, 20, 19, 5},    // the largest divisor for 8-bit weights
        {{0, 0, 41, 9}, {0, 0, 128, 30}, 128, 30, 41, 9},    // the smallest beyond it
        {{0, 0, 70, 44}, {0, 0, 35, 22}, 35, 22, 70, 44},    // doubling: two taps 1 and 3
        {{-5, -3, 90, 50}, {3, 2, 30, 17}, 40, 25, 80, 45},
        {{0, 0, 37, 5}, {2, 1, 74, 10}, 80, 12, 37, 5},      // exact halving from inside the source
    };
    for (TStretchMode mode : {Fast, Medium, Precise})
        for (const Case& c : cases) {
            TPixelGraphic source;
    Picture(source, c.sw, c.sh, 7);
            // Random old pixels, not zeros, make a write to a pixel that should be left alone show
            // up in the comparison.
            TPixelGraphic before;
    Picture(before, c.tw, c.th, 8);
            before.SetStretchMode(mode);
            const auto expected = Reference(before, c.dst, source, c.src);
            for (const bool plain : {true, false}) {
                ForcePlainKernels(plain);
                // Each kernel build gets a fresh copy, so pixels written by the first can't hide
                // ones the second fails to write.
                TPixelGraphic target;
                target.Assign(before);
                StretchRect(target, c.dst, source, c.src);
                EXPECT_EQ(Bytes(target), expected) << "mode " << int(mode) << " " << c.sw << "x" << c.sh << " -> " << c.dst.width
                                                   << "x" << c.dst.height << (plain ? " plain" : " vector");
            }
        }
}

TEST(Resample, DividerIsExactForEveryNumerator) {
    std::vector<std::uint32_t> divisors;
    for (std::uint32_t d = 1; d <= 300; ++d) divisors.push_back(d);
    for (std::uint32_t d : {641u, 4095u, 6000u, 12000u, 65534u}) divisors.push_back(d);
    for (std::uint32_t d : divisors) {
        TDivider divider;
        // 255 * d is the largest numerator that can occur: channel values reach 255 and the
        // weights of a pixel add up to the divisor. For d = 127 that is 32385.
        ASSERT_TRUE(TDivider::For(d, 255 * d, divider)) << d;
        ASSERT_EQ(divider.fits16, d >= 2 && d <= 127) << d;
        for (std::uint32_t n = 0; n <= 255 * d; ++n) {
            // FAIL leaves the test at the first wrong quotient, instead of reporting what may be
            // millions of them for the large divisors.
            if (divider(n) != n / d) FAIL() << n << " / " << d;
            if (divider.fits16 && divider.Divide16(n) != n / d) FAIL() << n << " / " << d << " in 16 bits";
        }
    }
}

TEST(Resample, EventsFollowTheRowsInsideTheTarget) {
    struct Case {
        TRect dst;
        int srcWidth;
        const char* events;
    };
    // In the first case three of the four rows lie in the target. They are reported as steps 0 to
    // 2 of 2, so the row above it is not counted. A resample without any row still raises start
    // and end, while a copy without common pixels raises only the change.
    const Case cases[] = {
        {{0, -1, 4, 4}, 2, "SP0/2P1/2P2/2EC"},  // enlarging, first row above the target
        {{0, 0, 4, 3}, 4, "SEC"},               // equal sizes between 24-bit pictures: blocks
        {{9, 0, 4, 3}, 4, "C"},                 // a copy with no common column
        {{0, 5, 4, 3}, 2, "SEC"},               // no row inside the target
    };
    for (const Case& c : cases) {
        TPixelGraphic source;
    Picture(source, c.srcWidth, 3, 1);
        TPixelGraphic target;
    Picture(target, 4, 3, 2);
        EventLog log;
        log.Attach(target);
        StretchRect(target, c.dst, source, {0, 0, c.srcWidth, 3});
        EXPECT_EQ(log.text, c.events) << c.dst.x << "," << c.dst.y;
    }
}

// Unlike rectangles that merely miss the target, a length of zero or less on either side raises no
// event at all, not even a change.
TEST(Resample, EmptyPicturesAndEmptyRectanglesDoNothing) {
    const TPixelGraphic empty;
    TPixelGraphic one, target, emptyTarget;
    Picture(one, 1, 1, 3);
    Picture(target, 2, 2, 4);
    const auto before = Bytes(target);
    EventLog log, emptyLog;
    log.Attach(target);
    emptyLog.Attach(emptyTarget);
    StretchFrom(target, empty);
    StretchRect(target, {0, 0, 0, 2}, one, {0, 0, 1, 1});
    StretchRect(target, {0, 0, 2, 2}, one, {0, 0, -1, 1});
    StretchFrom(emptyTarget, one);
    EXPECT_EQ(log.text, "");
    EXPECT_EQ(emptyLog.text, "");
    EXPECT_EQ(Bytes(target), before);
}

// Sums that would not fit the kernels' 32 bits raise before anything changes, in either
// language, instead of returning without a word: 3 columns or rows enlarged onto 8388611
// (two taps, divisor 2·D, whose weights share only the factor 2 with it), placed so that the
// target's pixels blend two source pixels.
TEST(Resample, ExtentsBeyondTheSupportedRangeRaise) {
    constexpr int Huge = 8388611;
    struct Case {
        TRect dst, src;
    };
    // In the first case target column 0 has a = 2796203 and c = 3 * 5592407 = 16777221. This falls
    // between the centres of source pixels 0 and 1, with weights 8388612 and 8388610. The second
    // case does the same for rows.
    const Case cases[] = {
        {{-Huge / 3, 0, Huge, 3}, {0, 0, 3, 3}},
        {{0, -Huge / 3, 2, Huge}, {0, 0, 2, 3}},
    };
    for (const Case& c : cases)
        for (const bool german : {false, true}) {
            TPixelGraphic source, target;
            Picture(source, 3, 3, 5);
            Picture(target, 2, 3, 6);
            const auto before = Bytes(target);
            EventLog log;
            log.Attach(target);
            PGGermanMessages = german;
            try {
                StretchRect(target, c.dst, source, c.src);
                ADD_FAILURE() << "no error for " << c.dst.width << "x" << c.dst.height;
            } catch (const EPGInvalidSize& e) {
                EXPECT_STREQ(e.what(), german ? "StretchRect: Die Rechteckgrößen liegen außerhalb des zulässigen Bereiches"
                                              : "StretchRect: the rectangle sizes are out of range");
            }
            PGGermanMessages = false;
            // An empty log shows that the sizes are checked before the start event, not in the
            // middle of a run.
            EXPECT_EQ(log.text, "");
            EXPECT_EQ(Bytes(target), before);
        }
}

TEST(Resample, AbortAtTheFirstReportLeavesOneRow) {
    for (int srcWidth : {2, 4}) {  // resampling, and a copy into a palette picture
        TPixelGraphic source;
    Picture(source, srcWidth, 3, 5);
        TPixelGraphic target;
        target.SetSize(4, 3, srcWidth == 4 ? DepthClass::Bits8 : DepthClass::Bits24);
        // The palette has to be there before the copy, because the colours are mapped to its
        // entries.
        if (srcWidth == 4) target.SetPaletteIdent(TPaletteIdent::pSpecial216);
        EventLog log;
        log.abortAt = 0;
        log.Attach(target);
        StretchRect(target, {0, 0, 4, 3}, source, {0, 0, srcWidth, 3});
        // The report for a row comes after the row is written, so aborting at step 0 still leaves
        // row 0 filled. An aborted run ends with the same end and change events as a complete one.
        EXPECT_EQ(log.text, "SP0/2EC");
        EXPECT_NE(target.GetRawPixel(1, 0), 0u);
        for (int y = 1; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(target.GetRawPixel(x, y), 0u);
    }
}

TEST(Resample, SourceMayBeTheTarget) {
    TPixelGraphic image;
    Picture(image, 6, 4, 6);
    TPixelGraphic copy;
    copy.Assign(image);
    TPixelGraphic expected;
    Picture(expected, 6, 4, 6);
    // The expected picture reads from a separate copy, so no pixel it needs has been overwritten.
    // The in-place call below must give the same bytes.
    StretchRect(expected, {0, 0, 6, 4}, copy, {0, 0, 3, 2});
    StretchRect(image, {0, 0, 6, 4}, image, {0, 0, 3, 2});
    EXPECT_EQ(Bytes(image), Bytes(expected));
    // Source and target overlap, shifted by one row and one column. Copying top to bottom straight
    // from the picture would read rows that had just been overwritten.
    CopyRect(image, {1, 1, 5, 3}, image, 0, 0);
    // Needed because copy still holds the picture from before the stretch.
    copy.Assign(expected);
    CopyRect(expected, {1, 1, 5, 3}, copy, 0, 0);
    EXPECT_EQ(Bytes(image), Bytes(expected));
}

TEST(Resample, CopyMovesOnlyTheCommonPart) {
    TPixelGraphic source;
    Picture(source, 5, 4, 9);
    TPixelGraphic target;
    Picture(target, 6, 5, 10);
    TPixelGraphic before;
    before.Assign(target);
    CopyRect(target, {-1, 2, 5, 4}, source, 2, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            // Cutting off the column left of the target moves the source start as well: target
            // column 0 gets source column 3. Source column 5 doesn't exist, so only columns 0 and
            // 1 of rows 2 to 4 change.
            const int sx = x + 1 + 2, sy = y - 2 + 1;
            const bool copied = x <= 3 && y >= 2 && sx < 5 && sy < 4;
            EXPECT_EQ(target.GetRawPixel(x, y), copied ? const_cast<TPixelGraphic&>(source).GetRawPixel(sx, sy) : before.GetRawPixel(x, y))
                << x << "," << y;
        }
}

// A palette picture of the given depth with a standard palette and varied pixels.
void PalettePicture(TPixelGraphic& image, int width, int height, DepthClass depth) {
    image.SetSize(width, height, depth);
    // Set before the pixels are drawn, since the raw values are palette indexes and the loop keeps
    // them below the palette count.
    image.SetPaletteIdent(depth == DepthClass::Bits1 ? TPaletteIdent::pBlackWhite
                          : depth == DepthClass::Bits4 ? TPaletteIdent::pSys16
                                                       : TPaletteIdent::pSpecial216);
    std::mt19937 random(11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetRawPixel(x, y, random() % image.GetPaletteCount());
}

// The source's colours as a 24-bit picture, read pixel by pixel.
void TrueColorOf(TPixelGraphic& image, TPixelGraphic& source) {
    image.SetSize(source.GetWidth(), source.GetHeight(), DepthClass::Bits24);
    for (int y = 0; y < source.GetHeight(); ++y)
        for (int x = 0; x < source.GetWidth(); ++x) image.SetRawPixel(x, y, source.GetPixelColor(x, y));
}

// The target written by the protocol by hand: rows top to bottom, odd rows right to left.
void WriteByHand(TPixelGraphic& target, TPixelGraphic& colors) {
    const bool dither = target.GetDither();
    if (dither) target.PrepareDither();
    for (int y = 0; y < target.GetHeight(); ++y) {
        if (dither) target.NextDitherRow();
        for (int k = 0; k < target.GetWidth(); ++k) {
            const int x = y % 2 ? target.GetWidth() - 1 - k : k;
            const TRGB c = colors.GetRawPixel(x, y);
            if (dither)
                target.DitherPixel(x, y, RedOf(c), GreenOf(c), BlueOf(c));
            else
                target.SetPixelColor(x, y, c);
        }
    }
    target.FreeDitherBuffers();
}

TEST(Resample, EveryDepthOnBothSidesMapsThroughThePalette) {
    const DepthClass depths[] = {DepthClass::Bits1, DepthClass::Bits4, DepthClass::Bits8, DepthClass::Bits24};
    for (DepthClass sourceDepth : depths)
        for (DepthClass targetDepth : depths)
            for (bool dither : {false, true})
                for (int width : {9, 6}) {  // 9 x 7 copies, 6 x 5 resamples
                    TPixelGraphic source, colors, expectedColors, target;
                    if (sourceDepth == DepthClass::Bits24)
                        Picture(source, 9, 7, 12);
                    else
                        PalettePicture(source, 9, 7, sourceDepth);
                    TrueColorOf(colors, source);
                    expectedColors.SetSize(width, width - 2, DepthClass::Bits24);
                    // Resamples between 24-bit pictures, so the test below checks only what
                    // palettes and dithering add. It expects colours to be looked up first, then
                    // blended, then mapped to the target's palette.
                    StretchFrom(expectedColors, colors);
                    if (targetDepth == DepthClass::Bits24)
                        Picture(target, width, width - 2, 1);
                    else
                        PalettePicture(target, width, width - 2, targetDepth);
                    target.SetDither(dither);
                    TPixelGraphic expected;
                    // Takes over depth, palette and the dither flag; WriteByHand reads that flag
                    // from this copy.
                    expected.Assign(target);
                    if (targetDepth == DepthClass::Bits24)
                        expected.Assign(expectedColors);
                    else
                        WriteByHand(expected, expectedColors);
                    StretchFrom(target, source);
                    EXPECT_EQ(Bytes(target), Bytes(expected))
                        << int(sourceDepth) << " -> " << int(targetDepth) << " dither " << dither << " width " << width;
                }
}

TEST(Resample, PaletteTargetWithoutPaletteRaisesAndFreesTheRun) {
    // Width 9 takes the copying path and width 4 the resampling one; both must raise the same
    // error.
    for (int width : {9, 4}) {
        TPixelGraphic source;
    Picture(source, 9, 3, 13);
        TPixelGraphic target;
        target.SetSize(width, 3, DepthClass::Bits8);  // pTrueColor kept: no palette entries
        target.SetPaletteIdent(TPaletteIdent::pNone);
        EventLog log;
        log.Attach(target);
        EXPECT_THROW(StretchFrom(target, source), EPGNoPalette);
        // The error comes after the start event, and neither end nor change follows it.
        EXPECT_EQ(log.text, "S");
    }
}

}  // namespace
}  // namespace varnelo

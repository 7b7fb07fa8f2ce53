/*
 * Exercises convolution kernels, the pass that applies a filter to a picture, the integer and
 * vector arithmetic beneath it, and the events and errors around a run. Small painted or
 * seeded-noise pictures go through ApplyFilter, and the target is compared with hand-worked values
 * or with FilterPixel, the slower rule for a single pixel. FilterPixel needs a source, so such
 * comparisons sit between BeginFilter and EndFilter. The message language is a global switch,
 * which the test that changes it sets back.
 */
#include "engine/processing/Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/processing/FilterRows.h"
#include "engine/processing/VectorKernels.h"

namespace varnelo {
namespace {

// A 24-bit picture whose pixel (x, y) is colour(x, y).
template <class Colour>
void Paint(TPixelGraphic& picture, int width, int height, Colour colour) {
    // Size and depth come first because SetRawPixel needs cells to write to. A picture that
    // already had a size is replaced, so the tests can paint the same source again.
    picture.SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetRawPixel(x, y, colour(x, y));
}

// The seed alone fixes the picture: mt19937 gives the same sequence on each platform and Paint
// asks for pixels row by row. The mask keeps the 24 bits a pixel holds.
void PaintNoise(TPixelGraphic& picture, int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Paint(picture, width, height, [&](int, int) { return random() & 0xFFFFFF; });
}

// Reads the weights row by row, so an expected list can be written in the order the kernel appears
// on paper: index x + y · width.
std::vector<std::int32_t> Cells(const TConvFilter& filter) {
    std::vector<std::int32_t> cells;
    for (int y = 0; y < filter.GetHeight(); ++y)
        for (int x = 0; x < filter.GetWidth(); ++x) cells.push_back(filter.GetKernel(x, y));
    return cells;
}

TEST(Kernel, BlurKernelsFollowTheirDensities) {
    struct Case {
        TBlurKind kind;
        bool radial;
        long double sigma;
        std::vector<std::int32_t> cells;
    };
    // Centre 16, the others 16 · exp(−d²/2) rounded: d² = 1 gives 9.7 → 10, 2 gives 5.9 → 6, 4
    // gives 2.2 → 2, 5 gives 1.3 → 1 and 8 gives 0.3 → 0. A product of two Gaussians depends on
    // the distance alone, so the radial and separable forms share this table.
    const std::vector<std::int32_t> gauss = {0, 1, 2,  1, 0, 1, 6, 10, 6, 1, 2, 10, 16, 10, 2, 1, 6, 10, 6, 1, 0, 1, 2, 1, 0};
    // The triangle reaches √6 · 0.75 ≈ 1.84, so a side cell gets 16 · (1 − 1/1.84) ≈ 7.3 → 7. A
    // corner is the product of two such factors, 3.3 → 3, or in the radial form uses the distance
    // √2, 3.7 → 4. The box at sigma 1 reaches √3 ≈ 1.73, beyond √2, so even its disc keeps the
    // corners.
    const Case cases[] = {
        {TBlurKind::bkTriangle, false, 0.75L, {3, 7, 3, 7, 16, 7, 3, 7, 3}},
        {TBlurKind::bkTriangle, true, 0.75L, {4, 7, 4, 7, 16, 7, 4, 7, 4}},
        {TBlurKind::bkGauss, false, 1, gauss},
        {TBlurKind::bkGauss, true, 1, gauss},
        {TBlurKind::bkBox, false, 1, std::vector<std::int32_t>(9, 1)},
        {TBlurKind::bkBox, true, 1, std::vector<std::int32_t>(9, 1)},
    };
    for (const Case& c : cases) {
        TConvFilter filter;
        // Values other than the defaults, so the checks below show that building a kernel resets
        // both.
        filter.Offset = 7;
        filter.Factor = 3;
        filter.SetBlurKernel(c.kind, c.radial, c.sigma);
        // The kernels are square, so the side is the root of the cell count: 25 cells give 5 and
        // an origin of −2, which puts the centre cell on the pixel being computed.
        const int size = static_cast<int>(std::lround(std::sqrt(static_cast<double>(c.cells.size()))));
        EXPECT_EQ(filter.GetWidth(), size);
        EXPECT_EQ(filter.GetHeight(), size);
        EXPECT_EQ(filter.XOrigin, -(size / 2));
        EXPECT_EQ(filter.YOrigin, -(size / 2));
        EXPECT_EQ(filter.Offset, 0);
        EXPECT_EQ(filter.Factor, 1);
        EXPECT_EQ(Cells(filter), c.cells) << static_cast<int>(c.kind) << " radial " << c.radial;
    }
}

TEST(Kernel, BoxDiscLeavesTheCornersOut) {
    TConvFilter filter;
    // Five cells a side put the centre at index (2, 2), so index (0, 1) lies 2 left and 1 up of
    // it, at distance √5.
    filter.SetBlurKernel(TBlurKind::bkBox, true, 1.2L);  // radius 2 (√3 · 1.2 ≈ 2.08)
    ASSERT_EQ(filter.GetWidth(), 5);
    EXPECT_EQ(filter.GetKernel(0, 0), 0);
    EXPECT_EQ(filter.GetKernel(1, 1), 1);  // √2 ≤ 2.08
    EXPECT_EQ(filter.GetKernel(0, 1), 0);  // √5 > 2.08
    // Straight left of the centre at distance 2, which is still within 2.08.
    EXPECT_EQ(filter.GetKernel(0, 2), 1);
}

TEST(Kernel, PipelineSharpeningKernelByPercent) {
    struct Case {
        long double percent;
        std::int32_t centre;
        std::int32_t total;
    };
    // The blur weights sum to 56 and the eight neighbours to 40. The centre is 56 · 100 / percent
    // rounded, and the total is the centre less 40. At 64 percent that is 87.5 → 88 and 88 − 40 =
    // 48. A smaller percentage gives a heavier centre and so a weaker sharpening.
    const Case cases[] = {{10, 560, 520}, {25, 224, 184}, {50, 112, 72}, {64, 88, 48}, {75, 75, 35}, {100, 56, 16}};
    for (const Case& c : cases) {
        TConvFilter filter;
        filter.SetSharpenKernel(TBlurKind::bkTriangle, false, 0.75L, c.percent);
        ASSERT_EQ(filter.GetWidth(), 3);
        EXPECT_EQ(Cells(filter), (std::vector<std::int32_t>{-3, -7, -3, -7, c.centre, -7, -3, -7, -3})) << c.percent;
        std::int32_t total = 0;
        for (std::int32_t w : Cells(filter)) total += w;
        EXPECT_EQ(total, c.total);
    }
}

TEST(Kernel, SizeChangesClearTheWeights) {
    TConvFilter filter;
    // Setting the size a kernel already has keeps its weights: the new filter's single 1 survives
    // here, and the 5 survives SetHeight(1) below. A real change zeroes all cells, so weights must
    // be set after the size.
    filter.SetWidth(1);
    EXPECT_EQ(filter.GetKernel(0, 0), 1);
    filter.SetWidth(2);
    EXPECT_EQ(Cells(filter), (std::vector<std::int32_t>{0, 0}));
    filter.SetKernel(1, 0, 5);
    filter.SetHeight(1);
    EXPECT_EQ(filter.GetKernel(1, 0), 5);
    filter.SetHeight(3);
    EXPECT_EQ(Cells(filter), std::vector<std::int32_t>(6, 0));
}

TEST(Kernel, RefusesWhatItCannotHold) {
    TConvFilter filter;
    filter.SetSharpenKernel(TBlurKind::bkTriangle, false, 0.75L, 50);
    const std::vector<std::int32_t> before = Cells(filter);
    // Turns the expected exception into its text. Another exception type passes through and fails
    // the test, so the type is checked along with the message.
    auto message = [](auto&& action) {
        try {
            action();
        } catch (const EPGConvFilter& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The 3 × 3 kernel built above makes index 3 the first one outside. These calls share one
    // filter, so each refusal must leave it usable for the next.
    EXPECT_EQ(message([&] { filter.SetWidth(100); }), "TConvFilter.Width outside 1..99");
    EXPECT_EQ(message([&] { filter.SetHeight(0); }), "TConvFilter.Height outside 1..99");
    EXPECT_EQ(message([&] { filter.GetKernel(3, 0); }), "X-Y-index out of range");
    EXPECT_EQ(message([&] { filter.SetKernel(0, -1, 1); }), "X-Y-index out of range");
    // A radius of 50 or more does not fit 99 cells.
    EXPECT_EQ(message([&] { filter.SetBlurKernel(TBlurKind::bkBox, false, 50); }), "TConvFilter.Width outside 1..99");
    EXPECT_EQ(message([&] { filter.SetBlurKernel(TBlurKind::bkGauss, true, 0); }), "TConvFilter: Sigma out of range");
    // NaN compares false with any number, so a plain test for sigma ≤ 0 would let it through.
    EXPECT_EQ(message([&] { filter.SetBlurKernel(TBlurKind::bkGauss, true, NAN); }), "TConvFilter: Sigma out of range");
    EXPECT_EQ(message([&] { filter.SetSharpenKernel(TBlurKind::bkGauss, true, 1, 0); }), "TConvFilter: Percent out of range");
    // Above zero but still refused: the centre grows as 100 / percent, here a factor of 10¹¹, far
    // beyond a 32-bit weight.
    EXPECT_EQ(message([&] { filter.SetSharpenKernel(TBlurKind::bkGauss, true, 1, 1e-9L); }), "TConvFilter: Percent out of range");
    // The refused calls have left the weights untouched, including those that fail while a new
    // kernel is being built.
    EXPECT_EQ(Cells(filter), before);
    // The switch is global, so it must go back to false for the tests that follow. EXPECT_EQ lets
    // the test run on after a mismatch, where ASSERT_EQ would return before the reset.
    PGGermanMessages = true;
    EXPECT_EQ(message([&] { filter.SetWidth(0); }), "TConvFilter.Width außerhalb 1..99");
    PGGermanMessages = false;
}

TEST(Convolution, SharpensTheWorkedExamples) {
    TConvFilter filter;
    filter.SetSharpenKernel(TBlurKind::bkTriangle, false, 0.75L, 50);
    // A pixel of 100 among 50s: nearest((112·100 − 7·200 − 3·200) / 72) = nearest(127.8).
    TPixelGraphic source, target;
    Paint(source, 5, 5, [](int x, int y) { return Gray(x == 2 && y == 2 ? 100 : 50); });
    ApplyFilter(target, filter, source);
    EXPECT_EQ(target.GetRawPixel(2, 2), Gray(128));
    // At a corner four cells lie inside: weights 112, −7, −7, −3 and the divisor 95.
    Paint(source, 3, 3, [](int x, int y) { return x == 0 && y == 0 ? MakeRGB(100, 0, 255) : MakeRGB(50, 0, 255); });
    ApplyFilter(target, filter, source);
    // Only the weights that fall inside the picture count, in the sum and in the divisor alike:
    // 112 − 7 − 7 − 3 = 95. Green and blue are constant, so they come back exactly: 95 · 255 / 95
    // = 255.
    const long double red = (112.0L * 100 - 7 * 50 - 7 * 50 - 3 * 50) / 95;  // 108.9
    EXPECT_EQ(RedOf(target.GetRawPixel(0, 0)), std::lround(static_cast<double>(red)));
    EXPECT_EQ(GreenOf(target.GetRawPixel(0, 0)), 0);
    EXPECT_EQ(BlueOf(target.GetRawPixel(0, 0)), 255);
}

TEST(Convolution, DefaultFilterCopiesAndFlatAreasStayFlatToTheEdges) {
    TPixelGraphic source, target;
    PaintNoise(source, 13, 7, 1);
    TConvFilter copy;
    ApplyFilter(target, copy, source);
    ASSERT_EQ(target.GetWidth(), 13);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(target.GetRawPixel(x, y), source.GetRawPixel(x, y));

    // With one colour everywhere the sum is that colour times the weights inside, and dividing by
    // those same weights gives it back. A fixed divisor would darken or brighten the border.
    Paint(source, 9, 6, [](int, int) { return MakeRGB(10, 128, 250); });
    for (TBlurKind kind : {TBlurKind::bkGauss, TBlurKind::bkTriangle, TBlurKind::bkBox}) {
        TConvFilter filter;
        filter.SetSharpenKernel(kind, true, 1.5L, 30);
        ApplyFilter(target, filter, source);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) ASSERT_EQ(target.GetRawPixel(x, y), MakeRGB(10, 128, 250)) << x << "," << y;
    }
}

TEST(Convolution, UnnormalisedSumsFactorAndOffset) {
    TPixelGraphic source, target;
    Paint(source, 4, 1, [](int x, int) { return Gray(40 * x + 20); });  // 20 60 100 140
    TConvFilter filter;
    // The origin stays at 0, so cell 0 weighs the pixel itself and cell 1 its right neighbour.
    filter.SetWidth(2);
    filter.SetKernel(0, 0, -1);
    filter.SetKernel(1, 0, 1);
    filter.Factor = 2;
    ApplyFilter(target, filter, source);
    // Weights inside sum to 0: 2 × (next − this); the last pixel has only −1 inside, so is divided.
    EXPECT_EQ(target.GetRawPixel(0, 0), Gray(80));
    EXPECT_EQ(target.GetRawPixel(2, 0), Gray(80));
    // The quotient is 280, which is clamped to 255.
    EXPECT_EQ(target.GetRawPixel(3, 0), Gray(255));  // 2 × (−140) / (−1)

    TConvFilter plain;
    plain.Offset = 100;
    ApplyFilter(target, plain, source);
    EXPECT_EQ(target.GetRawPixel(0, 0), Gray(255));
    // The offset is a percentage of 255: 20 % is 51, and 60 + 51 = 111. The offset of 100 above
    // adds 255, which saturates any pixel.
    plain.Offset = 20;  // + 51
    ApplyFilter(target, plain, source);
    EXPECT_EQ(target.GetRawPixel(1, 0), Gray(111));
}

// The rows the filter computes at once agree with its pixel-by-pixel rule, for every sum
// width, origin, edge and source depth.
TEST(Convolution, RowsAgreeWithThePixelRule) {
    struct Case {
        int width, height;
        int kernelWidth, kernelHeight, xOrigin, yOrigin;
        int weightRange;
        long double factor, offset;
    };
    // The ranges choose the sum width. Nine weights up to 20 reach at most 9 · 20 · 255 = 45900,
    // which fits 16 bits; fifteen up to 500 can reach 1912500, which needs 32; 81 weights up to
    // 2²⁴ can pass 32 bits as well.
    const Case cases[] = {
        {31, 17, 3, 3, -1, -1, 20, 1, 0},       // 16-bit sums
        {40, 9, 5, 3, -4, 0, 500, 1, 0},        // 32-bit sums
        {12, 12, 7, 2, 2, -3, 500, 0.7L, 13},   // off-centre, factor and offset
        {6, 4, 9, 9, -4, -4, 1 << 24, 1, 0},    // kernel larger than the picture, every value by the rule
        {25, 3, 1, 1, 0, 0, 3, -1.5L, 40},
    };
    unsigned seed = 7;
    for (const Case& c : cases) {
        std::mt19937 random(seed++);
        TConvFilter filter;
        filter.SetWidth(c.kernelWidth);
        filter.SetHeight(c.kernelHeight);
        // The remainder lies in 0..2 · range, so each weight falls in −range..range, both ends
        // included. Negative weights and divisors are thus covered too.
        for (int y = 0; y < c.kernelHeight; ++y)
            for (int x = 0; x < c.kernelWidth; ++x)
                filter.SetKernel(x, y, static_cast<std::int32_t>(random() % (2 * c.weightRange + 1)) - c.weightRange);
        filter.XOrigin = c.xOrigin;
        filter.YOrigin = c.yOrigin;
        filter.Factor = c.factor;
        filter.Offset = c.offset;
        TPixelGraphic source, target;
        PaintNoise(source, c.width, c.height, seed);
        ApplyFilter(target, filter, source);
        // ApplyFilter has ended its own run and dropped the source, so FilterPixel needs a new
        // BeginFilter. The case number printed on failure is the seed after its increment, so the
        // first case shows as 8.
        filter.BeginFilter(source);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(target.GetRawPixel(x, y), filter.FilterPixel(x, y)) << "case " << seed << " at " << x << "," << y;
        filter.EndFilter();
    }
    // The built kernels, the pipeline's among them, twice on one filter object.
    struct Built {
        TBlurKind kind;
        bool radial;
        long double sigma, percent;
    };
    // A percent of 0 marks a plain blur, since SetSharpenKernel refuses that value.
    for (const Built b : {Built{TBlurKind::bkTriangle, false, 0.75L, 50}, Built{TBlurKind::bkTriangle, false, 0.75L, 10},
                          Built{TBlurKind::bkGauss, true, 1, 100}, Built{TBlurKind::bkBox, false, 2, 0}}) {
        TConvFilter filter;
        if (b.percent > 0)
            filter.SetSharpenKernel(b.kind, b.radial, b.sigma, b.percent);
        else
            filter.SetBlurKernel(b.kind, b.radial, b.sigma);
        // The second pass has another width and other noise, so anything the filter wrongly kept
        // from its first run would show up as a difference.
        for (int pass = 0; pass < 2; ++pass) {
            TPixelGraphic source, target;
            PaintNoise(source, 70 + pass, 11, seed++);
            ApplyFilter(target, filter, source);
            filter.BeginFilter(source);
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 70 + pass; ++x)
                    ASSERT_EQ(target.GetRawPixel(x, y), filter.FilterPixel(x, y)) << b.percent << " at " << x << "," << y;
            filter.EndFilter();
        }
    }
}

TEST(Convolution, ReadsPaletteSourcesThroughTheirPalette) {
    TPixelGraphic source, target;
    source.SetSize(5, 3, DepthClass::Bits4);
    source.SetPaletteIdent(TPaletteIdent::pSys16);
    // Raw pixels are palette indexes here, 0 to 14, all within the 16 entries. Averaging the
    // indexes themselves would give meaningless colours, hence the sums over GetPixelColor.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) source.SetRawPixel(x, y, static_cast<std::uint32_t>(x + 5 * y));
    TConvFilter filter;
    filter.SetBlurKernel(TBlurKind::bkBox, false, 1);
    ApplyFilter(target, filter, source);
    EXPECT_EQ(target.GetDepthClass(), DepthClass::Bits24);
    int r = 0, g = 0, b = 0;
    // At pixel (0, 0) the 3 × 3 box has four cells inside the picture, those with x and y of 0 or
    // 1, hence the division by 4.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const TRGB c = source.GetPixelColor(x, y);
            r += RedOf(c), g += GreenOf(c), b += BlueOf(c);
        }
    // nearbyint rounds ties to even in the default rounding mode, the same rule the filter
    // follows.
    auto nearest = [](int sum) { return static_cast<int>(std::nearbyint(sum / 4.0)); };
    EXPECT_EQ(target.GetRawPixel(0, 0), MakeRGB(nearest(r), nearest(g), nearest(b)));
}

// Dividing in integers gives the extended-precision rule's values, ties included.
TEST(Convolution, IntegerDivisionMatchesTheExtendedRule) {
    // A fixed seed keeps a failing pair reproducible.
    std::mt19937_64 random(11);
    for (int i = 0; i < 200000; ++i) {
        const std::int64_t w = static_cast<std::int64_t>(random() % 2001) - 1000;
        // Each third sum is built to make s / w a multiple of one half, from −150 to 149.5,
        // because random sums would seldom hit a tie. With w = 2 and a draw of 301 the sum is 301
        // − 300 = 1, so the quotient is 0.5. Where w · draw is odd, the halving truncates and the
        // quotient lands just beside such a value. A weight of 0 can occur too.
        const std::int64_t s = i % 3 == 0 ? w * static_cast<std::int64_t>(random() % 600) / 2 - 150 * w
                                          : static_cast<std::int64_t>(random() % 2000001) - 1000000;
        ASSERT_EQ(ChannelValue(1, 0, s, w), ChannelValueExtended(1, 0, s, w)) << s << " / " << w;
    }
    // Ties go to the even neighbour, so 87.5 rises while 86.5 falls. The last line has both signs
    // negative: 4.5 → 4.
    EXPECT_EQ(ChannelValue(1, 0, 175, 2), 88);  // 87.5
    EXPECT_EQ(ChannelValue(1, 0, 173, 2), 86);  // 86.5
    EXPECT_EQ(ChannelValue(1, 0, -9, -2), 4);
}

// The vector kernels give the plain kernels' bytes, for every length and tail.
TEST(Convolution, VectorKernelsAgreeWithThePlainOnes) {
    if (!UseVectorKernels()) GTEST_SKIP() << "no vector kernels in this build or on this processor";
    const TFilterRowKernels* wide = &FilterRowKernels();
    const TFilterRowKernels& plain = PlainFilterRowKernels();
    std::mt19937 random(5);
    std::vector<std::uint8_t> source(300);
    for (auto& b : source) b = static_cast<std::uint8_t>(random());
    // Lengths on either side of 16 and 32 make full blocks meet tails of differing sizes, and 0
    // checks the empty row. The longest read starts at offset 40 and ends at 297, inside the 300
    // source bytes.
    for (std::size_t count : {0, 1, 15, 16, 17, 31, 32, 33, 100, 257}) {
        std::vector<std::uint16_t> a(count), b(count);
        // Both buffers start from the same random values, as the taps are added to what is already
        // there.
        for (std::size_t i = 0; i < count; ++i) a[i] = b[i] = static_cast<std::uint16_t>(random());
        // Negative weights are passed modulo 2¹⁶: 65529 stands for −7, and 65533 below for −3.
        // Sums wrap in the same way, so a wrapped intermediate does no harm as long as the final
        // sum fits.
        for (std::uint16_t weight : {1, 7, 112, 65529, 40000}) {
            plain.addTap16(a.data(), source.data() + 3, count, weight);
            wide->addTap16(b.data(), source.data() + 3, count, weight);
        }
        ASSERT_EQ(a, b) << count;
        // The offsets differ so that the rows do not share one alignment.
        const std::uint8_t* sources[] = {source.data(), source.data() + 1, source.data() + 6, source.data() + 40};
        const std::uint16_t weights[] = {65533, 112, 65529, 3};
        plain.sumTaps16(a.data(), sources, weights, 4, count, 10200);
        wide->sumTaps16(b.data(), sources, weights, 4, count, 10200);
        ASSERT_EQ(a, b) << count;
        // The pipeline's division: weight 72, sums biased by 10200.
        const TRoundingDivision division{.bias = 10200, .weight = 72, .multiplier = 58255, .shift = 7};
        // The full range of biased sums: the neighbours take away at most 40 · 255 = 10200, which
        // the bias makes up for, and the centre adds at most 112 · 255 = 28560, so the largest is
        // 38760.
        for (auto& v : a) v = static_cast<std::uint16_t>(random() % 38761);
        std::vector<std::uint8_t> outPlain(count), outWide(count);
        plain.divide16(outPlain.data(), a.data(), count, division);
        wide->divide16(outWide.data(), a.data(), count, division);
        ASSERT_EQ(outPlain, outWide) << count;
    }
}

TEST(ApplyFilter, RefusesTheTargetAsSource) {
    TPixelGraphic picture;
    PaintNoise(picture, 4, 4, 3);
    const TRGB before = picture.GetRawPixel(1, 1);
    int changes = 0;
    // Attached after painting, so only changes made by ApplyFilter are counted. The count of 0
    // below shows that the refusal comes before the target is resized or cleared.
    picture.OnChange = [&](void*) { ++changes; };
    TConvFilter filter;
    try {
        ApplyFilter(picture, filter, picture);
        FAIL() << "no error";
    } catch (const EPGFilter& e) {
        EXPECT_STREQ(e.what(), "Cannot apply this filter to a source that is identical to the target");
    }
    EXPECT_EQ(picture.GetRawPixel(1, 1), before);
    EXPECT_EQ(changes, 0);
}

// A convolution filter that notes when its run ends.
struct NotingFilter : TConvFilter {
    // A reference, so the log must outlive the filter. The handlers write to the same vector,
    // which puts their events and EndFilter in one sequence.
    std::vector<std::string>& events;
    explicit NotingFilter(std::vector<std::string>& log) : events(log) {}
    void EndFilter() override {
        events.push_back("endFilter");
        // The base must still run, or its own ending of the run would be skipped.
        TConvFilter::EndFilter();
    }
};

// EndFilter comes between OnProgressEnd and the change notification, once.
TEST(ApplyFilter, ReportsEveryRowAndStopsOnAbort) {
    TPixelGraphic source, target;
    PaintNoise(source, 6, 5, 4);
    std::vector<std::string> events;
    target.OnProgressStart = [&](void* sender) { events.push_back(sender == &target ? "start" : "start?"); };
    target.OnProgressEnd = [&](void*) { events.push_back("end"); };
    target.OnChange = [&](void*) { events.push_back("change"); };
    target.OnProgress = [&](void* sender, int step, int max, bool& abort) {
        EXPECT_EQ(sender, &target);
        EXPECT_FALSE(abort);
        events.push_back(std::to_string(step) + "/" + std::to_string(max));
        // Rows are reported after they are written, numbered from 0 up to height − 1 = 4. Aborting
        // at step 1 therefore leaves rows 0 and 1 filled and row 2 still zero.
        abort = step == 1;
    };
    NotingFilter filter(events);
    filter.SetSharpenKernel(TBlurKind::bkGauss, false, 1, 50);
    ApplyFilter(target, filter, source);
    // The resize fires its own change first.
    EXPECT_EQ(events, (std::vector<std::string>{"change", "start", "0/4", "1/4", "end", "endFilter", "change"}));
    EXPECT_NE(target.GetRawPixel(3, 1), 0u);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(target.GetRawPixel(x, 2), 0u);
    EXPECT_EQ(filter.Source(), nullptr);
}

TEST(ApplyFilter, AnErrorEndsTheRunWithoutEndEvents) {
    TPixelGraphic source, target;
    PaintNoise(source, 3, 3, 5);
    int ends = 0, changes = 0;
    target.OnProgressEnd = [&](void*) { ++ends; };
    target.OnProgress = [&](void*, int, int, bool&) { throw std::runtime_error("handler"); };
    TConvFilter filter;
    // Sized before OnChange is attached, so this call is not counted below.
    target.SetSize(3, 3, DepthClass::Bits24);
    target.OnChange = [&](void*) { ++changes; };
    EXPECT_THROW(ApplyFilter(target, filter, source), std::runtime_error);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(changes, 1);  // the unchanged size clears the target first
    // The filter lets go of its source even when a handler throws; otherwise it would keep
    // pointing at a picture that may soon be gone.
    EXPECT_EQ(filter.Source(), nullptr);
    // The handler threw on the first report, when row 0 was already written.
    EXPECT_EQ(target.GetRawPixel(2, 0), source.GetRawPixel(2, 0));
}

TEST(ApplyFilter, EmptySourceGivesNoEvents) {
    TPixelGraphic source, target;
    int events = 0;
    target.OnProgressStart = [&](void*) { ++events; };
    TConvFilter filter;
    ApplyFilter(target, filter, source);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(target.GetEmpty());
}

// A point filter on a palette target changes the palette, not the pixels, and reports no rows.
TEST(ApplyFilter, PointFilterChangesThePaletteOnly) {
    struct Invert : TPGFilter {
        bool IsPointFilter() const override { return true; }
        // The mask clears the top byte that the complement would set, leaving a plain 24-bit
        // colour.
        TRGB FilterColor(TRGB c) override { return ~c & 0xFFFFFF; }
    } invert;
    TPixelGraphic picture;
    picture.SetSize(4, 2, DepthClass::Bits8);
    picture.SetPaletteIdent(TPaletteIdent::pGray256);
    picture.SetRawPixel(1, 1, 200);
    int rows = 0;
    picture.OnProgress = [&](void*, int, int, bool&) { ++rows; };
    // Source and target may be the same picture here, unlike with a convolution, because a point
    // filter needs no neighbouring pixels. Index 200 stays in place while its palette entry turns
    // from grey 200 to 255 − 200 = 55.
    ApplyFilter(picture, invert, picture);
    EXPECT_EQ(picture.GetRawPixel(1, 1), 200u);
    EXPECT_EQ(picture.GetPixelColor(1, 1), Gray(55));
    EXPECT_EQ(rows, 0);
}

}  // namespace
}  // namespace varnelo

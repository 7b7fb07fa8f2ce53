// The convolution filter and the frame written out once more, plainly and pixel by pixel
// from their rules, and compared with the engine byte for byte and event for event on many
// random small pictures. The reference writes through the target's own pixel accessors and
// error diffusion in the visiting order the rules fix, so a palette target sees the same
// colour queries in the same order; whatever shortcut the engine takes must agree with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/processing/Filter.h"
#include "engine/processing/Frame.h"
#include "engine/processing/VectorKernels.h"

namespace varnelo {
namespace {

using Real = long double;

// Halves to even: the default rounding mode.
Real Nearest(Real x) { return std::nearbyint(x); }

// The reference kernel. Cells lie row after row, cell (x, y) at x + y * width. The origin is the
// step from the target pixel to cell (0, 0), so a centred 3x3 kernel has origin -1, -1. offset is
// a percentage of full brightness and factor scales the sum. The defaults, a single cell of weight
// 1, leave a picture as it is.
struct Kernel {
    int width = 1, height = 1, xOrigin = 0, yOrigin = 0;
    std::vector<long long> cells{1};
    Real offset = 0, factor = 1;
};

// The three shapes are scaled to the same standard deviation sigma: a triangle reaching a on each
// side has variance a * a / 6 and a box a * a / 3, hence the roots of 6 and 3. The ends at exactly
// a still belong to the shape. sigma must be above 0, since it is a divisor.
Real Density(TBlurKind kind, Real sigma, Real x) {
    const Real pi = std::acos(Real{-1});
    if (kind == TBlurKind::bkGauss) return std::exp(-x * x / (2 * sigma * sigma)) / (std::sqrt(2 * pi) * sigma);
    if (kind == TBlurKind::bkTriangle) {
        const Real a = std::sqrt(Real{6}) * sigma;
        return std::fabs(x) <= a ? 1 / a - std::fabs(x) / (a * a) : 0;
    }
    const Real a = std::sqrt(Real{3}) * sigma;
    return std::fabs(x) <= a ? 1 / (2 * a) : 0;
}

// False, with the kernel kept, when the radius asks for more than 99 cells.
bool BlurKernel(Kernel& k, TBlurKind kind, bool radial, Real sigma) {
    const auto f = [&](Real x) { return Density(kind, sigma, x); };
    const bool box = kind == TBlurKind::bkBox;
    // Scales the weights so that the centre becomes 16. A separable weight is a product of two
    // densities, so its centre is f(0) squared. A box needs no scale because its cells are just 0
    // or 1.
    const Real scale = box ? 0 : radial ? 16 / f(0) : 16 / (f(0) * f(0));
    // Tells whether the cell r steps from the centre along an axis still has a weight after
    // rounding. For a Gauss of sigma 1 the scaled weights are 2.17 at r = 2 and 0.18 at r = 3, so
    // the radius is 2 and the kernel 5x5.
    const auto reaches = [&](int r) { return box ? f(r) > 0 : Nearest(radial ? f(r) * scale : f(0) * f(r) * scale) > 0; };
    int r = 0;
    while (r < 50 && reaches(r + 1)) ++r;
    // Radius 49 gives 99 cells a side, the most allowed. The return comes before k is assigned,
    // which is how a refused radius leaves the old kernel intact.
    if (r >= 50) return false;
    // Replaces the whole kernel, so offset and factor go back to 0 and 1; a caller that wants
    // others must set them afterwards.
    k = Kernel{2 * r + 1, 2 * r + 1, -r, -r, std::vector<long long>(std::size_t(2 * r + 1) * (2 * r + 1)), 0, 1};
    for (int y = 0; y < k.height; ++y)
        for (int x = 0; x < k.width; ++x) {
            const Real dx = x - r, dy = y - r;
            // Radial weights depend on the distance from the centre, separable ones on both axes.
            // A box of sigma 0.75 reaches 1.299: the separable kernel is a full 3x3, while the
            // radial one has 0 in its corners, which are 1.414 away.
            const Real v = radial ? f(std::sqrt(dx * dx + dy * dy)) : f(dx) * f(dy);
            k.cells[x + y * k.width] = box ? (v > 0 ? 1 : 0) : static_cast<long long>(Nearest(radial ? v * scale : v * scale));
        }
    return true;
}

// Keeps the negated blur weights around a centre that outweighs them. For the radial box of sigma
// 0.75 the blur sums to 5; at 50 percent the centre becomes 100 / 50 * 5 = 10 and its four
// neighbours -1, so the weights sum to 6. percent must be above 0. The blur kernel is built first,
// so a refused radius is passed on with k unchanged.
bool SharpenKernel(Kernel& k, TBlurKind kind, bool radial, Real sigma, Real percent) {
    if (!BlurKernel(k, kind, radial, sigma)) return false;
    long long s = 0;
    // Each weight is added before it is negated, so s is the sum of the blur. The old centre is
    // counted in s and then overwritten by the next line.
    for (long long& w : k.cells) s += w, w = -w;
    // The centre cell is the one that lies on the target pixel, so its position is the origin with
    // the sign turned: 1 + 1 * 3 = 4 in a 3x3 kernel.
    k.cells[-k.xOrigin - k.yOrigin * k.width] = static_cast<long long>(Nearest(100 / percent * s));
    return true;
}

// Turns a weighted sum s into a byte. It is divided by the weights w that took part, unless they
// add up to 0; then the plain sum is used, which also avoids a division by zero. With no cell
// inside the picture and offset 20, s and w are 0 and the channel is 20 percent of 255, which is
// 51. The brightness is added before the one rounding, and the clamp comes last.
int Channel(const Kernel& k, long long s, long long w) {
    const Real brightness = k.offset * 255 * Real{0.01L};
    const Real v = Nearest(w != 0 ? k.factor * s / w + brightness : k.factor * s + brightness);
    return static_cast<int>(std::clamp(v, Real{0}, Real{255}));
}

// Cells that fall outside the source are left out of both the sums and the weight, so an edge
// pixel is averaged over the cells that do lie inside. With the kernel 1 2 1, 2 4 2, 1 2 1 an
// inner pixel is divided by 16, a corner pixel by 4 + 2 + 2 + 1 = 9. The sums are 64 bits wide,
// far more than 99 x 99 cells can fill.
TRGB FilterPixel(const Kernel& k, const TPixelGraphic& source, int x, int y) {
    long long r = 0, g = 0, b = 0, w = 0;
    for (int ky = 0; ky < k.height; ++ky) {
        const int sy = y + k.yOrigin + ky;
        if (sy < 0 || sy >= source.GetHeight()) continue;
        for (int kx = 0; kx < k.width; ++kx) {
            const int sx = x + k.xOrigin + kx;
            if (sx < 0 || sx >= source.GetWidth()) continue;
            const long long weight = k.cells[kx + ky * k.width];
            // The source must have 24 bits: three bytes a pixel, stored blue, green, red.
            const std::uint8_t* p = source.ScanLine(sy).data() + 3 * sx;
            r += weight * p[2], g += weight * p[1], b += weight * p[0], w += weight;
        }
    }
    return MakeRGB(Channel(k, r, w), Channel(k, g, w), Channel(k, b, w));
}

// The write protocol of an operation that fills its whole target: serpentine rows, error
// diffusion for a palette target with Dither on, progress per row when asked, then the change.
void WriteRows(TPixelGraphic& target, const std::function<TRGB(int, int)>& colour, bool progress) {
    const int width = target.GetWidth(), height = target.GetHeight();
    const bool dithering = target.GetDither() && target.GetDepthClass() != DepthClass::Bits24;
    // The dither state is prepared before the first row and freed after the last one, also when an
    // abort ends the loop early.
    if (dithering)
        target.PrepareDither();
    else
        target.FreeDitherBuffers();
    if (progress) target.ProgressStart(&target);
    for (int y = 0; y < height; ++y) {
        // Called before each row, the first included, so that the errors collected for this row
        // become the current ones.
        if (dithering) target.NextDitherRow();
        for (int i = 0; i < width; ++i) {
            // Even rows run from left to right and odd ones back. The order shows in the result:
            // DitherPixel hands errors on in the order of the visits, and a palette lookup can
            // depend on the queries before it.
            const int x = y % 2 == 1 ? width - 1 - i : i;
            const TRGB c = colour(x, y);
            if (dithering)
                target.DitherPixel(x, y, RedOf(c), GreenOf(c), BlueOf(c));
            else
                target.SetPixelColor(x, y, c);
        }
        // The report comes after the row has been written, so an abort at step 1 keeps rows 0 and
        // 1 and leaves the rest as it was. The end of progress and the change notification still
        // follow. With the log of Listen, a full run over three rows adds "SP0/2P1/2P2/2EC" and
        // one aborted at step 1 adds "SP0/2P1/2EC".
        if (progress && target.Progress(&target, y, height - 1)) break;
    }
    if (progress) target.ProgressEnd(&target);
    target.FreeDitherBuffers();
    target.DoChange();
}

// Even at the source's size: then the target is cleared, with its change notification.
void Resize(TPixelGraphic& target, const TPixelGraphic& source) {
    // Only the size is taken from the source; the target keeps its own depth and so its palette.
    target.SetSize(source.GetWidth(), source.GetHeight(), target.GetDepthClass());
}

void RefFilter(TPixelGraphic& target, const Kernel& k, const TPixelGraphic& source) {
    Resize(target, source);
    // With an empty picture nothing follows the notification of the resize: no progress and no
    // second change.
    if (target.GetWidth() <= 0 || target.GetHeight() <= 0) return;
    WriteRows(
        target, [&](int x, int y) { return FilterPixel(k, source, x, y); }, true);
}

// Mixes in 1024ths: f = 0 keeps c, f = 1024 gives colour. The division drops the fraction, so 200
// and 100 at f = 512 give (102400 + 51200) / 1024 = 150. f must stay between 0 and 1024 for the
// channels to stay within a byte.
TRGB Blend(TRGB c, TRGB colour, long long f) {
    const auto mix = [f](int a, int b) { return static_cast<int>((a * (1024 - f) + b * f) / 1024); };
    return MakeRGB(mix(RedOf(c), RedOf(colour)), mix(GreenOf(c), GreenOf(colour)), mix(BlueOf(c), BlueOf(colour)));
}

// The share of the border colour at distance d from the edge, falling evenly from 1024 at d = 0 to
// 0 at d = bw - 1. For bw = 5 and d = 1 it is 3 * 1024 / 4 = 768. bw must be at least 2, or the
// divisor is not positive; RefBorder sorts out smaller widths before.
long long Fade(Real bw, Real d) { return static_cast<long long>(std::floor((bw - 1 - d) * 1024 / (bw - 1))); }

// The four sides are blended one after another, each onto the result of the one before. In the
// corners, and where a border is wider than half the picture, several apply to one pixel, and
// since Blend drops fractions their order top, bottom, left, right is part of the rule.
TRGB RectanglePixel(TRGB c, int x, int y, int w, int h, int bw, TRGB colour) {
    if (y < bw) c = Blend(c, colour, Fade(bw, y));
    if (y > h - bw) c = Blend(c, colour, Fade(bw, h - 1 - y));
    if (x < bw) c = Blend(c, colour, Fade(bw, x));
    if (x > w - bw) c = Blend(c, colour, Fade(bw, w - 1 - x));
    return c;
}

TRGB OvalPixel(TRGB c, int x, int y, int w, int h, int bw, TRGB colour) {
    // Half axes measured between pixel centres, so the ellipse runs through the outermost pixels.
    // RefBorder lets just pictures of at least 3x3 come here, so both are at least 1 and can be
    // divided by.
    const Real a = Real(w - 1) / 2, b = Real(h - 1) / 2;
    const Real dx = x - Real(w - 1) / 2, dy = y - Real(h - 1) / 2;
    Real ex = 0, ey = 0;
    // (ex, ey) is where the ray from the centre through the pixel meets the ellipse. Straight
    // above or below the centre the slope dy / dx does not exist, so the top or bottom point is
    // taken directly; the centre itself counts with the top.
    if (dx == 0) {
        ey = dy > 0 ? b : -b;
    } else {
        const Real m = dy / dx;
        ex = b / std::sqrt(m * m + (b / a) * (b / a));
        if (dx < 0) ex = -ex;
        ey = m * ex;
    }
    // Beyond the ellipse the border colour stands alone, without fading.
    if (std::fabs(dx) > std::fabs(ex) || std::fabs(dy) > std::fabs(ey)) return colour;
    // Distance to that point with the axes weighted by b / a and a / b; in a square picture both
    // are 1 and it is the ordinary distance. In a 21x21 picture the centre is 10 away from the
    // edge.
    const Real dist = std::sqrt((dx - ex) * (dx - ex) * (b / a) + (dy - ey) * (dy - ey) * (a / b));
    // From bw - 1 inwards the picture shows unchanged. The test also keeps Fade from going below
    // 0.
    return dist >= bw - 1 ? c : Blend(c, colour, Fade(bw, dist));
}

void RefBorder(TPixelGraphic& target, bool oval, int bw, TRGB colour, TPixelGraphic& source) {
    Resize(target, source);
    const int w = source.GetWidth(), h = source.GetHeight();
    // A picture too small for an inside, or a border below 2, is not faded: the whole target takes
    // the border colour, with no progress events. An empty one gets just a second change after
    // that of the resize.
    if (w <= 2 || h <= 2 || bw < 2) {
        if (w > 0 && h > 0)
            WriteRows(
                target, [&](int, int) { return colour; }, false);
        else
            target.DoChange();
        return;
    }
    WriteRows(
        target,
        [&](int x, int y) {
            // Read from the source and not from the target, which the resize has just cleared.
            const TRGB c = source.GetPixelColor(x, y);
            return oval ? OvalPixel(c, x, y, w, h, bw, colour) : RectanglePixel(c, x, y, w, h, bw, colour);
        },
        true);
}

// A 24-bit picture; some draw their channels from a few levels so that exact halves and
// flat areas occur.
void RandomSource(TPixelGraphic& source, int width, int height, std::mt19937& random) {
    source.SetSize(width, height, DepthClass::Bits24);
    const int mode = int(random() % 3);
    // Neighbouring levels make exact halves: 127 and 128 average to 127.5, which must round to the
    // even 128.
    constexpr int levels[] = {0, 1, 127, 128, 254, 255};
    const std::uint32_t flat = random() & 0xFFFFFF;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = random() & 0xFFFFFF;
            if (mode == 1) c = MakeRGB(levels[random() % 6], levels[random() % 6], levels[random() % 6]);
            if (mode == 2 && random() % 4 != 0) c = flat;
            source.SetRawPixel(x, y, c);
        }
}

// A target from its seed, so that the engine's and the reference's are alike: 24-bit, or now
// and then an 8-bit palette with random writing settings. sized: the source's size with random
// pixels, so that rows an abort leaves show; otherwise a different size.
void MakeTarget(TPixelGraphic& target, unsigned seed, int width, int height, bool sized) {
    // The target has its own generator, so calling this twice with one seed gives two equal
    // targets and draws nothing from the caller's sequence.
    std::mt19937 random(seed);
    const bool palette = random() % 5 == 0;
    if (!sized) {
        target.SetSize(1 + int(random() % 30), 1 + int(random() % 30), DepthClass::Bits24);
        return;
    }
    target.SetSize(width, height, palette ? DepthClass::Bits8 : DepthClass::Bits24);
    if (palette) {
        constexpr TPaletteIdent idents[] = {TPaletteIdent::pSpecial216, TPaletteIdent::pSpecial125, TPaletteIdent::pGray256,
                                            TPaletteIdent::pGray236, TPaletteIdent::pUnknown};
        // pUnknown stands here for a palette made up of 1 to 256 random entries, now and then all
        // grey. Entries may repeat, which tries the choice between equally near ones.
        const TPaletteIdent ident = idents[random() % 5];
        if (ident == TPaletteIdent::pUnknown) {
            const int count = 1 + int(random() % 256);
            const bool grey = random() % 3 == 0;
            target.SetPaletteCount(count);
            for (int i = 0; i < count; ++i) {
                const std::uint32_t c = random();
                target.SetPaletteEntry(i, grey ? Gray(int(c & 255)) : c & 0xFFFFFF);
            }
        } else {
            target.SetPaletteIdent(ident);
        }
        // The five lowest bits switch one setting each, so the 32 combinations can all turn up.
        const std::uint32_t flags = random();
        target.SetDither(flags & 1);
        target.SetRGBWeighting(flags & 2);
        target.SetFastUnknownPalette(flags & 4);
        target.SetDitherErrorLimitAuto(flags & 8);
        target.SetDitherErrorLimitSoft(flags & 16);
        target.SetDitherErrorLimit(static_cast<std::uint8_t>(random()));
    }
    // Indices stay below the palette count, so the starting pixels are valid even for a palette
    // with one entry.
    const std::uint32_t values = palette ? std::uint32_t(target.GetPaletteCount()) : 1u << 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) target.SetRawPixel(x, y, random() % values);
}

// Logs the events of a target; the progress handler asks to stop at row abortAt.
void Listen(TPixelGraphic& target, std::string& log, int abortAt) {
    // The log is held by reference and must outlive the handlers' use. Attach them after
    // MakeTarget, or its notifications end up in the log. An abortAt of -1 matches no row.
    target.OnProgressStart = [&log](void*) { log += "S"; };
    target.OnProgress = [&log, abortAt](void*, int step, int max, bool& abort) {
        log += "P" + std::to_string(step) + "/" + std::to_string(max);
        abort = step == abortAt;
    };
    target.OnProgressEnd = [&log](void*) { log += "E"; };
    target.OnChange = [&log](void*) { log += "C"; };
}

// Size and depth are asserted first because the loops index both pictures by the bounds of the
// expected one. The bytes of the pixels are compared, not the row padding. An ASSERT leaves just
// this helper, so a caller that should stop has to ask HasFatalFailure.
void ExpectSame(TPixelGraphic& expected, TPixelGraphic& actual, const std::string& label) {
    ASSERT_EQ(expected.GetWidth(), actual.GetWidth()) << label;
    ASSERT_EQ(expected.GetHeight(), actual.GetHeight()) << label;
    ASSERT_EQ(expected.GetDepthClass(), actual.GetDepthClass()) << label;
    const int bytes = expected.GetDepthClass() == DepthClass::Bits24 ? 3 : 1;
    for (int y = 0; y < expected.GetHeight(); ++y)
        for (int x = 0; x < expected.GetWidth(); ++x)
            for (int i = 0; i < bytes; ++i)
                ASSERT_EQ(expected.ScanLine(y)[bytes * x + i], actual.ScanLine(y)[bytes * x + i])
                    << label << " at (" << x << ", " << y << ") byte " << i;
}

// One filter configuration: a builder call (kind, radial, sigma, percent; percent 0 for a
// blur) or a hand-set kernel (cells given), then Offset and Factor when setOffset.
struct FilterCase {
    bool builder = true;
    TBlurKind kind = TBlurKind::bkGauss;
    bool radial = false;
    Real sigma = 1, percent = 0;
    Kernel hand;
    bool setOffset = false;
    Real offset = 0, factor = 1;
};

std::string Describe(const FilterCase& c) {
    std::string s;
    if (c.builder)
        s = "kind " + std::to_string(int(c.kind)) + (c.radial ? " radial" : " separable") + " sigma " +
            std::to_string(double(c.sigma)) + " percent " + std::to_string(double(c.percent));
    else
        s = "hand " + std::to_string(c.hand.width) + "x" + std::to_string(c.hand.height) + " origin " +
            std::to_string(c.hand.xOrigin) + "," + std::to_string(c.hand.yOrigin);
    if (c.setOffset) s += " offset " + std::to_string(double(c.offset)) + " factor " + std::to_string(double(c.factor));
    return s;
}

// Filters one random source into like targets on both sides.
void CompareRun(const Kernel& k, TConvFilter& filter, const std::string& label, std::mt19937& random) {
    TPixelGraphic source;
    const int width = 1 + int(random() % 24), height = 1 + int(random() % 24);
    RandomSource(source, width, height, random);
    // One seed serves the reference's target and both of the engine's, so the three runs start
    // from the same pixels and settings.
    const unsigned seed = random();
    const bool sized = random() % 4 != 0;
    const int abortAt = random() % 8 == 0 ? int(random() % height) : -1;
    TPixelGraphic expected;
    MakeTarget(expected, seed, width, height, sized);
    std::string expectedLog;
    Listen(expected, expectedLog, abortAt);
    RefFilter(expected, k, source);
    // The reference runs once and the engine twice, first held to its plain kernels and then free
    // to use the vector ones; both must match the same expected picture.
    for (const bool plain : {true, false}) {
        ForcePlainKernels(plain);
        TPixelGraphic actual;
        MakeTarget(actual, seed, width, height, sized);
        std::string actualLog;
        Listen(actual, actualLog, abortAt);
        ApplyFilter(actual, filter, source);
        // The switch is global, so it is put back right after the run, before a check can report
        // anything.
        ForcePlainKernels(false);
        const std::string picture = label + " on " + std::to_string(width) + "x" + std::to_string(height) +
                                    (actual.GetDepthClass() == DepthClass::Bits8 ? " palette" : "") + " abort " +
                                    std::to_string(abortAt) + (plain ? " plain" : " vector");
        ExpectSame(expected, actual, picture);
        if (sized) {
            EXPECT_EQ(expectedLog, actualLog) << picture;
        }
    }
}

// Builds the case on both sides, checks the engine's kernel against the reference's, then
// compares one or two runs.
void CheckFilter(const FilterCase& c, std::mt19937& random) {
    const std::string label = Describe(c);
    Kernel k;
    TConvFilter filter;
    if (c.builder) {
        const bool fits =
            c.percent > 0 ? SharpenKernel(k, c.kind, c.radial, c.sigma, c.percent) : BlurKernel(k, c.kind, c.radial, c.sigma);
        // The callers choose sigma so that the kernel stays within 99 cells; a case that does not
        // fit is a mistake in the test's own numbers.
        ASSERT_TRUE(fits) << label;
        if (c.percent > 0)
            filter.SetSharpenKernel(c.kind, c.radial, c.sigma, c.percent);
        else
            filter.SetBlurKernel(c.kind, c.radial, c.sigma);
    } else {
        k = c.hand;
        // The size is set first, so that the cells written next lie inside the kernel.
        filter.SetWidth(k.width);
        filter.SetHeight(k.height);
        for (int y = 0; y < k.height; ++y)
            for (int x = 0; x < k.width; ++x) filter.SetKernel(x, y, static_cast<std::int32_t>(k.cells[x + y * k.width]));
        filter.XOrigin = k.xOrigin;
        filter.YOrigin = k.yOrigin;
    }
    if (c.setOffset) {
        // Set on both sides after the builders, because building a kernel puts the reference's
        // offset and factor back to 0 and 1.
        k.offset = filter.Offset = c.offset;
        k.factor = filter.Factor = c.factor;
    }
    // The kernels are compared before the pictures, so that a wrong weight is reported by its cell
    // and not as a crowd of wrong pixels.
    ASSERT_EQ(filter.GetWidth(), k.width) << label;
    ASSERT_EQ(filter.GetHeight(), k.height) << label;
    ASSERT_EQ(filter.XOrigin, k.xOrigin) << label;
    ASSERT_EQ(filter.YOrigin, k.yOrigin) << label;
    ASSERT_EQ(filter.Offset, k.offset) << label;
    ASSERT_EQ(filter.Factor, k.factor) << label;
    for (int y = 0; y < k.height; ++y)
        for (int x = 0; x < k.width; ++x)
            ASSERT_EQ(filter.GetKernel(x, y), k.cells[x + y * k.width]) << label << " cell " << x << "," << y;

    CompareRun(k, filter, label, random);
    // Once more with the same filter object and another brightness, factor or origin, so that
    // nothing the engine keeps from run to run outlives the change.
    if (random() % 3 == 0) {
        // Exactly one thing changes: the offset to a whole number from -20 to 20, the factor to 1
        // or 2, or the origin to -4 to 0 on each axis. The cells stay, so a result kept under the
        // cells alone would be wrong now.
        const int change = int(random() % 3);
        if (change == 0) k.offset = filter.Offset = Real(int(random() % 41) - 20);
        if (change == 1) k.factor = filter.Factor = Real(random() % 2 == 0 ? 2 : 1);
        if (change == 2) k.xOrigin = filter.XOrigin = int(random() % 5) - 4, k.yOrigin = filter.YOrigin = int(random() % 5) - 4;
        CompareRun(k, filter, label + " again, change " + std::to_string(change), random);
    }
}

// The generator yields 0 to 0xFFFFFFFF, so both low and high can occur.
Real Uniform(std::mt19937& random, Real low, Real high) { return low + (high - low) * Real(random()) / Real(0xFFFFFFFFu); }

TEST(FilterRules, ConvolutionFollowsTheRulesPixelForPixel) {
    std::mt19937 random(1101);
    std::vector<FilterCase> table;
    const auto built = [](TBlurKind kind, bool radial, Real sigma, Real percent) {
        FilterCase c;
        c.kind = kind, c.radial = radial, c.sigma = sigma, c.percent = percent;
        return c;
    };
    // A percentage of 0 stands for the plain blur. At 100 the sharpening centre equals the whole
    // blur sum, and at 1 it is a hundred times that.
    for (const Real percent : {10.0L, 25.0L, 50.0L, 64.0L, 75.0L, 100.0L, 1.0L, 0.0L})
        for (const TBlurKind kind : {TBlurKind::bkGauss, TBlurKind::bkTriangle, TBlurKind::bkBox})
            for (const bool radial : {false, true}) table.push_back(built(kind, radial, 0.75L, percent));
    // sigma 0.05 leaves a single cell for each of the shapes, while a Gauss of 2.5 has radius 6
    // and so 13x13 cells.
    for (const TBlurKind kind : {TBlurKind::bkGauss, TBlurKind::bkTriangle, TBlurKind::bkBox})
        for (const Real sigma : {0.05L, 0.3L, 1.0L, 2.5L}) table.push_back(built(kind, true, sigma, 0));
    const auto hand = [](int w, int h, int xo, int yo, std::vector<long long> cells, Real offset, Real factor) {
        FilterCase c;
        c.builder = false;
        c.hand = {w, h, xo, yo, std::move(cells)};
        c.setOffset = true, c.offset = offset, c.factor = factor;
        return c;
    };
    table.push_back(hand(1, 1, 0, 0, {1}, 0, 1));
    table.push_back(hand(1, 1, 0, 0, {1}, 100, 1));
    table.push_back(hand(1, 1, 0, 0, {1}, -50, 1));
    // Inside the picture the weights cancel to 0 and the difference is used undivided. In the last
    // column just the -1 is inside, so the weight is -1 and the pixel comes out unchanged.
    table.push_back(hand(2, 1, 0, 0, {-1, 1}, 0, 1));
    table.push_back(hand(2, 1, -1, 0, {-1, 1}, 50, 3));
    table.push_back(hand(3, 3, -1, -1, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 0, 1));
    table.push_back(hand(3, 1, 5, 0, {1, 1, 1}, 20, 1));  // every cell outside: W = 0
    // The largest positive 16-bit weights: four of them over white sum to 33422340, divided by
    // 131068.
    table.push_back(hand(2, 2, 0, 0, {32767, 32767, 32767, 32767}, 0, 1));
    // The weights sum to 1 inside the picture, so the factor of one half turns odd sums into exact
    // halves, as 5 into 2.5, which rounds to 2.
    table.push_back(hand(3, 3, -1, -1, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 0, 0.5L));
    for (const FilterCase& c : table)
        for (int i = 0; i < 4; ++i) CheckFilter(c, random);

    // Stops at the first fatal failure, since an ASSERT inside CheckFilter returns just from there
    // and the loop would go on.
    for (int i = 0; i < 700 && !HasFatalFailure(); ++i) {
        FilterCase c;
        c.builder = random() % 3 != 0;
        if (c.builder) {
            c.kind = static_cast<TBlurKind>(random() % 3);
            c.radial = random() % 2 == 0;
            // Upper limits for sigma that keep the kernel below 99 cells: they give radius 21 for
            // the Gauss, 23 for the triangle and 34 for the box.
            const Real most = c.kind == TBlurKind::bkGauss ? 8 : c.kind == TBlurKind::bkTriangle ? 10 : 20;
            c.sigma = random() % 5 == 0 ? Uniform(random, 0.01L, most) : Uniform(random, 0.01L, 2.5L);
            c.percent = random() % 3 == 0 ? 0 : random() % 4 == 0 ? Real(1 + random() % 100) : Uniform(random, 1, 100);
        } else {
            Kernel& k = c.hand;
            k.width = 1 + int(random() % 7);
            k.height = 1 + int(random() % 7);
            // The origin runs from -width - 2 to 2, so the kernel may lie wholly beside its pixel.
            // For width 3 and origin -5 it covers the pixels 5 to 3 steps to the left, and near
            // that edge no cell is inside.
            k.xOrigin = int(random() % (k.width + 5)) - k.width - 2;
            k.yOrigin = int(random() % (k.height + 5)) - k.height - 2;
            const int mode = int(random() % 5);
            k.cells.resize(std::size_t(k.width) * k.height);
            // Small weights without and with a sign, nearly the whole signed 16-bit range, a
            // middle range, and just -1, 0 and 1. The mixed signs bring weight sums that are 0 or
            // negative.
            for (long long& w : k.cells)
                w = mode == 0   ? static_cast<long long>(random() % 17)
                    : mode == 1 ? static_cast<long long>(random() % 33) - 16
                    : mode == 2 ? static_cast<long long>(random() % 65535) - 32767
                    : mode == 3 ? static_cast<long long>(random() % 2001) - 1000
                                : static_cast<long long>(random() % 3) - 1;
        }
        c.setOffset = !c.builder || random() % 4 == 0;
        if (c.setOffset && random() % 2 == 0) {
            c.offset = random() % 3 == 0 ? Real(int(random() % 201) - 100) : Uniform(random, -100, 100);
            // Whole factors run from -2 to 4, so 0, which leaves the brightness alone, and
            // negative ones occur too.
            c.factor = random() % 2 == 0 ? Real(int(random() % 7) - 2) : Uniform(random, -2, 3);
        }
        CheckFilter(c, random);
    }
}

TEST(FilterRules, KernelsAbove99CellsRaiseAndKeepTheKernel) {
    for (const TBlurKind kind : {TBlurKind::bkGauss, TBlurKind::bkTriangle, TBlurKind::bkBox}) {
        // Wide enough that each shape would need a radius of 50 or more; the box of sigma 30
        // reaches 51.96.
        const Real sigma = kind == TBlurKind::bkGauss ? 25 : 30;
        Kernel k;
        EXPECT_FALSE(BlurKernel(k, kind, false, sigma));
        TConvFilter filter;
        // A valid kernel goes in first, a 3x3 box of ones whose corners, 1.414 away, lie within
        // its reach of 1.732. The checks after the exception look for this one.
        filter.SetBlurKernel(TBlurKind::bkBox, true, 1);
        filter.Offset = 7;
        EXPECT_THROW(filter.SetSharpenKernel(kind, false, sigma, 50), EPGConvFilter);
        EXPECT_EQ(filter.GetWidth(), 3);
        EXPECT_EQ(filter.XOrigin, -1);
        EXPECT_EQ(filter.GetKernel(0, 0), 1);
    }
}

TEST(FrameRules, BorderFollowsTheRulesPixelForPixel) {
    std::mt19937 random(1111);
    struct Case {
        int width, height, borderWidth;
    };
    // Beside ordinary sizes: pictures at most 2 wide or high and borders of 1, 0 and -3, which are
    // filled instead of faded; borders wider than the picture, up to the largest int; and two
    // empty pictures.
    std::vector<Case> table = {{20, 20, 5},  {24, 17, 2},  {3, 3, 2},           {5, 4, 3}, {13, 11, 30},
                               {2, 9, 4},    {9, 1, 3},    {1, 1, 5},           {7, 7, 1}, {8, 6, 0},
                               {10, 10, -3}, {24, 24, 12}, {10, 7, 2147483647}, {0, 0, 5}, {0, 6, 3}};
    for (int i = 0; i < 900; ++i) {
        const int width = 1 + int(random() % 24), height = 1 + int(random() % 24);
        // Includes borders of 25 to 34, wider than the largest picture here, and negative ones
        // down to -4.
        const int borderWidths[] = {0, 1, 2, 3, int(random() % 13), 25 + int(random() % 10), -int(random() % 5)};
        table.push_back({width, height, borderWidths[random() % 7]});
    }
    for (const Case& c : table) {
        for (const bool oval : {false, true}) {
            const TRGB colour = random() % 4 == 0 ? TRGB{0xFFFFFF} : random() & 0xFFFFFF;
            TPixelGraphic source;
            RandomSource(source, c.width, c.height, random);
            const unsigned seed = random();
            const bool sized = random() % 4 != 0;
            // The height is tested first because a remainder by 0 is undefined, and the table
            // contains pictures without rows.
            const int abortAt = c.height > 0 && random() % 8 == 0 ? int(random() % c.height) : -1;
            TPixelGraphic expected, actual;
            MakeTarget(expected, seed, c.width, c.height, sized);
            MakeTarget(actual, seed, c.width, c.height, sized);
            std::string expectedLog, actualLog;
            Listen(expected, expectedLog, abortAt);
            Listen(actual, actualLog, abortAt);
            RefBorder(expected, oval, c.borderWidth, colour, source);
            BorderFrom(actual, oval, c.borderWidth, colour, source);
            const std::string label = std::string(oval ? "oval" : "rectangle") + " width " + std::to_string(c.borderWidth) +
                                      " on " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                      (actual.GetDepthClass() == DepthClass::Bits8 ? " palette" : "") + " abort " +
                                      std::to_string(abortAt);
            ExpectSame(expected, actual, label);
            if (sized) {
                EXPECT_EQ(expectedLog, actualLog) << label;
            }
            // The ASSERTs in ExpectSame end just that helper, so the test has to stop itself after
            // the first wrong picture.
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace varnelo

// The resampling and copying rules written out once more, plainly and pixel by pixel, and
// compared with the engine byte for byte and event for event on many random small cases
// and a few large ratios. The reference reads and writes one pixel at a time through the
// picture's own accessors and error diffusion, in the visiting order the rules fix, so a
// palette target's colour cache and error rows see the same queries in the same order.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/ScopeExit.h"
#include "engine/processing/Resample.h"
#include "engine/processing/ResampleKernels.h"
#include "engine/processing/VectorKernels.h"

namespace varnelo {
namespace {

using Long = long long;

// How one axis turns source pixels into a destination pixel: one picked pixel, the pixel of the
// same index, a linear blend of two neighbours, or the mean of the stretch of source the pixel
// covers.
enum class Sampling { Nearest, Identity, TwoTap, Area };

// Chosen for each axis on its own, so one stretch may shrink with one rule and enlarge with
// another. Medium and the remaining mode mirror each other: 40 to 10 is TwoTap in smMedium and
// Area in smPrecise, 10 to 40 the reverse. smFast is tested first, so equal extents stay Nearest
// there, which picks the same pixel because s·a div s = a.
Sampling SamplingOf(TStretchMode mode, Long s, Long d) {
    if (mode == TStretchMode::smFast) return Sampling::Nearest;
    if (s == d) return Sampling::Identity;
    if (mode == TStretchMode::smMedium) return s > d ? Sampling::TwoTap : Sampling::Area;
    return s > d ? Sampling::Area : Sampling::TwoTap;
}

// The sum of the weights that SpanOf gives one destination pixel. It has to match them exactly: a
// flat area then keeps its colour, and a result cannot leave 0 to 255.
Long DivisorOf(Sampling sampling, Long s, Long d) {
    return sampling == Sampling::TwoTap ? 2 * d : sampling == Sampling::Area ? s : 1;
}

// The source pixels behind one destination index on one axis. kind is 0 for a single pixel, 1 for
// two neighbours and 2 for a longer run with interior pixels. The default weight 1 fits the
// divisor 1 of Nearest and Identity. A span that is not inside leaves its destination pixel or row
// untouched.
struct Span {
    Long first = 0, last = 0, firstWeight = 1, lastWeight = 1;
    int kind = 0;
    bool inside = false;
};

// Destination index a of an axis: source extent s from origin o onto extent d, source image extent l.
Span SpanOf(Sampling sampling, Long a, Long s, Long d, Long o, Long l) {
    Span p;
    // The limit is the picture and not the source rectangle, so a tap may lie beside the rectangle
    // as long as the picture has a pixel there.
    const auto inImage = [l](Long i) { return 0 <= i && i < l; };
    if (sampling == Sampling::Nearest || sampling == Sampling::Identity) {
        // The division rounds down, as callers pass a ≥ 0: 6000 onto 320 takes pixel 18 for a = 1
        // (18.75).
        p.first = p.last = o + (sampling == Sampling::Nearest ? s * a / d : a);
    } else if (sampling == Sampling::TwoTap) {
        // Positions are counted in units of 1 / (2·d) source pixel, which keeps them whole:
        // destination pixel a has its centre at s·(2a + 1), source pixel i at d·(2i + 1).
        const Long centre = s * (2 * a + 1);
        // When enlarging, centre − d can be negative, but it stays above −d, and integer division
        // cuts it to 0. The leading edge therefore uses the rectangle's first pixel alone and
        // never the one before it. At the trailing edge p.last can be o + s, one past the
        // rectangle, which is read if the picture has it.
        p.first = o + (centre - d) / (2 * d);
        p.last = o + (centre + d) / (2 * d);
        bool inside = inImage(p.first) && inImage(p.last);
        // Only enlarging pulls a tap back, and only if the other one lies in the picture. For s =
        // 2, d = 6, l = 2 and a = 5 the taps 1 and 2 both become 1. When shrinking, a tap outside
        // means the pixel is not written.
        if (s < d && !inside && ((p.first < 0 && 0 <= p.last) || (p.first < l && l <= p.last))) {
            p.first = std::clamp(p.first, Long{0}, l - 1);
            p.last = std::clamp(p.last, Long{0}, l - 1);
            inside = true;
        }
        // A weight is 2·d less the distance between the two centres. For s = 4, d = 3, a = 0 the
        // centre is 4 and the taps' centres are 3 and 9, which gives 5 and 1, together 6 = 2·d.
        // The clamping has to come first, since the weights depend on the final indices.
        p.firstWeight = 2 * d - (centre - d * (2 * (p.first - o) + 1));
        p.lastWeight = 2 * d - (d * (2 * (p.last - o) + 1) - centre);
        p.kind = 1;
        // On an exact hit the second tap would weigh 0, and after clamping both taps are the same
        // pixel. Either way one pixel takes the full weight.
        if (d * (2 * (p.first - o) + 1) == centre || p.first == p.last) {
            p.kind = 0;
            p.firstWeight = 2 * d;
        }
        // Settled before a tap of weight 0 was dropped, so that tap still counts: s = 3, d = 1, l
        // = 2 from origin 0 hits pixel 1 exactly, but its neighbour 2 is outside and nothing is
        // written.
        p.inside = inside;
        return p;
    } else {
        p.first = o + s * a / d;
        // If the covered stretch ends exactly between two pixels, the division already names the
        // next one, which has no share. For 4 onto 2 and a = 0, 4 div 2 = 2 becomes 1. Without the
        // correction the last pixel of a picture could look as if it reached outside.
        p.last = o + s * (a + 1) / d - (s * (a + 1) % d == 0 ? 1 : 0);
        // Overlaps in units of 1 / d source pixel. For 3 onto 2, a = 0 takes pixel 0 with 2 and
        // pixel 1 with 1; a = 1 takes pixel 1 with 1 and pixel 2 with 2. Both sums are s = 3.
        p.firstWeight = d * (p.first - o + 1) - s * a;
        p.lastWeight = s * (a + 1) - d * (p.last - o);
        // The whole destination pixel lies in one source pixel, as happens when enlarging. The
        // formula above measures to that pixel's far edge and would give too much: 6 instead of 2
        // for s = 2, d = 6, a = 0.
        if (p.first == p.last) {
            p.firstWeight = s;
            p.kind = 0;
        } else {
            p.kind = p.last - p.first == 1 ? 1 : 2;
        }
    }
    // Testing the two ends covers the run between them. An area that is partly outside is dropped
    // whole; its weights are not rescaled to the part that exists.
    p.inside = inImage(p.first) && inImage(p.last);
    return p;
}

// (index, weight) of every source index that takes part; d is the interior weight.
std::vector<std::pair<Long, Long>> TapsOf(const Span& p, Long d) {
    std::vector<std::pair<Long, Long>> taps{{p.first, p.firstWeight}};
    if (p.kind == 2)
        for (Long i = p.first + 1; i < p.last; ++i) taps.emplace_back(i, d);
    // For kind 0 the second tap is left out even though last is set, because firstWeight already
    // holds the whole divisor.
    if (p.kind >= 1) taps.emplace_back(p.last, p.lastWeight);
    return taps;
}

// What the handler does and what it saw.
struct Run {
    // Steps count from 0, so −1 never matches and the run goes to its end.
    int abortAt = -1;  // the Step at which the handler sets Abort
    // One string keeps the order as well: S start, P step/max, E end, C change, X an error.
    // Reference and engine write the same letters, so one comparison covers kind, number and
    // sequence.
    std::string events;
};

struct Pixel {
    int r, g, b;
};

Pixel SourcePixel(TPixelGraphic& source, int x, int y) {
    if (source.GetDepthClass() == DepthClass::Bits24) {
        // 24-bit rows lie bottom up with blue first: in a picture 4 high, y = 0 is the memory row
        // 3. Long keeps the offset from being computed in int.
        const std::uint8_t* p = source.Bits() + Long{source.GetHeight() - 1 - y} * source.BytesPerLine() + 3 * x;
        return {p[2], p[1], p[0]};
    }
    const TRGB c = source.GetPixelColor(x, y);
    return {RedOf(c), GreenOf(c), BlueOf(c)};
}

void WritePixel(TPixelGraphic& target, int x, int y, Pixel c, bool dithering) {
    if (target.GetDepthClass() == DepthClass::Bits24) {
        // True colour goes straight into the bytes. The palette branches go through the picture,
        // whose error rows depend on the pixels written before, so there the order of calls is
        // part of the result.
        std::uint8_t* p = target.Bits() + Long{target.GetHeight() - 1 - y} * target.BytesPerLine() + 3 * x;
        p[0] = static_cast<std::uint8_t>(c.b), p[1] = static_cast<std::uint8_t>(c.g), p[2] = static_cast<std::uint8_t>(c.r);
    } else if (dithering) {
        target.DitherPixel(x, y, c.r, c.g, c.b);
    } else {
        target.SetPixelColor(x, y, MakeRGB(c.r, c.g, c.b));
    }
}

// Fires OnProgress into the log; true when the handler asks to stop.
bool Report(Run& run, Long step, Long max) {
    run.events += "P" + std::to_string(step) + "/" + std::to_string(max);
    // The engine's handler uses this function too, so both runs are asked to stop at the same
    // step.
    return step == run.abortAt;
}

void StartRun(TPixelGraphic& target, bool& dithering, Run& run) {
    // A 24-bit target does not dither even if its flag is set. Otherwise the error rows are made
    // afresh here, or released, before the start is logged.
    dithering = target.GetDither() && target.GetDepthClass() != DepthClass::Bits24;
    if (dithering)
        target.PrepareDither();
    else
        target.FreeDitherBuffers();
    run.events += "S";
}

void EndRun(TPixelGraphic& target, Run& run) {
    run.events += "E";
    // Released between the end and the change, so a handler of the change finds the picture
    // without dither buffers.
    target.FreeDitherBuffers();
    run.events += "C";
}

void RefCopyRect(TPixelGraphic& target, TRect dst, TPixelGraphic& sourceIn, int srcX, int srcY, Run& run) {
    TPixelGraphic copy;
    // Source and target are one picture here, so the copy is taken before the first write;
    // otherwise later rows would read pixels that this call has already replaced.
    if (&sourceIn == &target) copy.Assign(sourceIn);
    TPixelGraphic& source = &sourceIn == &target ? copy : sourceIn;
    if (target.GetWidth() < 1 || target.GetHeight() < 1 || source.GetWidth() < 1 || source.GetHeight() < 1) return;
    // Added as Long, so a rectangle near the int limit does not overflow. The rows are clipped to
    // the target only; those the source lacks are skipped in the loop, and the step numbers still
    // count them.
    const Long r0 = std::max(dst.y, 0), r1 = std::min(Long{dst.y} + dst.height - 1, Long{target.GetHeight()} - 1);
    Long c0 = -1, c1 = -1;
    const auto usable = [&](Long c) {
        return 0 <= c && c < target.GetWidth() && 0 <= c - dst.x + srcX && c - dst.x + srcX < source.GetWidth();
    };
    for (Long c = dst.x; c < Long{dst.x} + dst.width; ++c)
        if (usable(c)) {
            // Both conditions of usable are ranges, so the usable columns are contiguous and the
            // first and last describe them. The start value −1 can mean none because a usable
            // column is at least 0.
            if (c0 < 0) c0 = c;
            c1 = c;
        }
    // Only missing columns end the call here. If columns match but no row does, the run still logs
    // its start, end and change.
    if (c0 < 0) {
        run.events += "C";
        return;
    }
    bool dithering = false;
    StartRun(target, dithering, run);
    try {
        const bool blocks = target.GetDepthClass() == DepthClass::Bits24 && source.GetDepthClass() == DepthClass::Bits24;
        for (Long r = r0; r <= r1; ++r) {
            const Long m = r - dst.y + srcY;
            if (m < 0 || m >= source.GetHeight()) continue;
            if (blocks) {
                for (Long c = c0; c <= c1; ++c)
                    WritePixel(target, int(c), int(r), SourcePixel(source, int(c - dst.x + srcX), int(m)), false);
                // Between two 24-bit pictures the row is copied as a block and not reported, so
                // such a copy cannot be aborted.
                continue;
            }
            // Reached only for rows that the source has: a skipped row neither advances the error
            // rows nor fires a report. RefStretchRect advances them before its test.
            if (dithering) target.NextDitherRow();
            for (Long k = 0; k < dst.width; ++k) {
                // Odd target rows run from right to left. The parity is that of the target row and
                // not of the row within the rectangle, and dithered errors travel in this
                // direction.
                const Long c = r % 2 ? Long{dst.x} + dst.width - 1 - k : dst.x + k;
                if (!usable(c)) continue;
                WritePixel(target, int(c), int(r), SourcePixel(source, int(c - dst.x + srcX), int(m)), dithering);
            }
            // Asked after the row is written, so an abort keeps this row and drops the ones below.
            if (Report(run, r - r0, r1 - r0)) break;
        }
    } catch (const EPixelGraphic&) {
        // An error releases the buffers but logs neither end nor change; the rows written so far
        // stay.
        target.FreeDitherBuffers();
        run.events += "X";
        return;
    }
    EndRun(target, run);
}

void RefStretchRect(TPixelGraphic& target, TRect dst, TPixelGraphic& sourceIn, TRect src, Run& run) {
    TPixelGraphic copy;
    if (&sourceIn == &target) copy.Assign(sourceIn);
    TPixelGraphic& source = &sourceIn == &target ? copy : sourceIn;
    // Equal extents become a plain copy in each stretch mode, with the copy's own events. source
    // is already the snapshot when both pictures are one, so it is not copied a second time.
    if (src.width == dst.width && src.height == dst.height) return RefCopyRect(target, dst, source, src.x, src.y, run);
    if (target.GetWidth() < 1 || target.GetHeight() < 1 || source.GetWidth() < 1 || source.GetHeight() < 1) return;
    // Returns before StartRun, so an extent below 1 leaves the log empty.
    if (dst.width < 1 || dst.height < 1 || src.width < 1 || src.height < 1) return;
    const Long c0 = std::max(dst.x, 0), c1 = std::min(Long{dst.x} + dst.width - 1, Long{target.GetWidth()} - 1);
    const Long r0 = std::max(dst.y, 0), r1 = std::min(Long{dst.y} + dst.height - 1, Long{target.GetHeight()} - 1);
    bool dithering = false;
    StartRun(target, dithering, run);
    const TStretchMode mode = target.GetStretchMode();
    const Sampling hs = SamplingOf(mode, src.width, dst.width), vs = SamplingOf(mode, src.height, dst.height);
    const Long hDivisor = DivisorOf(hs, src.width, dst.width), vDivisor = DivisorOf(vs, src.height, dst.height);
    std::vector<Span> columns;
    // The columns do not depend on the row, so they are worked out once. Entry 0 belongs to target
    // column c0, hence the index c − c0 below.
    for (Long c = c0; c <= c1; ++c) columns.push_back(SpanOf(hs, c - dst.x, src.width, dst.width, src.x, source.GetWidth()));
    try {
        for (Long r = r0; r <= r1; ++r) {
            // The error rows move on even if the row then turns out to lie outside the source,
            // because errors belong to target rows. The skipped row gets no report.
            if (dithering) target.NextDitherRow();
            const Span v = SpanOf(vs, r - dst.y, src.height, dst.height, src.y, source.GetHeight());
            if (!v.inside) continue;
            for (Long k = 0; k < dst.width; ++k) {
                const Long c = r % 2 ? Long{dst.x} + dst.width - 1 - k : dst.x + k;
                // The bounds on c have to be tested first: they keep c − c0 within columns when
                // the rectangle reaches beyond the target.
                if (c < 0 || c >= target.GetWidth() || !columns[std::size_t(c - c0)].inside) continue;
                Long acc[3] = {};
                for (const auto& [i, vw] : TapsOf(v, dst.height)) {
                    Long rowSum[3] = {};
                    for (const auto& [j, hw] : TapsOf(columns[std::size_t(c - c0)], dst.width)) {
                        const Pixel p = SourcePixel(source, int(j), int(i));
                        rowSum[0] += p.r * hw, rowSum[1] += p.g * hw, rowSum[2] += p.b * hw;
                    }
                    // Each source row is divided before it is weighted vertically, and the
                    // truncation counts. Row sums 3 and 5 with both divisors 2 and row weights 1
                    // give (1 + 2) div 2 = 1; a single division by 4 would give 2.
                    for (int ch = 0; ch < 3; ++ch) acc[ch] += rowSum[ch] / hDivisor * vw;
                }
                WritePixel(target, int(c), int(r), {int(acc[0] / vDivisor), int(acc[1] / vDivisor), int(acc[2] / vDivisor)},
                           dithering);
            }
            if (Report(run, r - r0, r1 - r0)) break;
        }
    } catch (const EPixelGraphic&) {
        target.FreeDitherBuffers();
        run.events += "X";
        return;
    }
    EndRun(target, run);
}

// The engine's call with the same handler and log.
template <class Call>
void EngineRun(TPixelGraphic& target, Run& run, Call&& call) {
    // The marks with a question mark stand for a wrong sender or an abort flag that is already set
    // on entry. The reference does not write them, so one of them makes the comparison fail.
    target.OnProgressStart = [&](void* sender) { run.events += sender == &target ? "S" : "s?"; };
    target.OnProgress = [&](void* sender, int step, int max, bool& abort) {
        if (sender != &target || abort) run.events += "p?";
        abort = Report(run, step, max);
    };
    target.OnProgressEnd = [&](void* sender) { run.events += sender == &target ? "E" : "e?"; };
    target.OnChange = [&](void* sender) { run.events += sender == &target ? "C" : "c?"; };
    try {
        call();
    } catch (const EPixelGraphic&) {
        run.events += "X";
    }
    // The handlers refer to this function's arguments and must not stay on the target after it
    // returns.
    target.OnProgressStart = nullptr;
    target.OnProgress = nullptr;
    target.OnProgressEnd = nullptr;
    target.OnChange = nullptr;
}

std::vector<std::uint8_t> Bytes(const TPixelGraphic& image) {
    // Two empty pictures compare as equal, without their memory being touched. Otherwise the whole
    // image is taken, so a write outside the destination rectangle shows up as well.
    if (image.GetEmpty()) return {};
    return {image.Bits(), image.Bits() + image.ImageSize()};
}

// Pictures by depth and palette: pUnknown is a random palette of random length; an 8-bit
// pTrueColor picture reads its index as the colour, and becomes pNone when copied.
struct PaletteChoice {
    DepthClass depth;
    TPaletteIdent ident;
};
constexpr PaletteChoice PaletteChoices[] = {
    {DepthClass::Bits1, TPaletteIdent::pBlackWhite}, {DepthClass::Bits1, TPaletteIdent::pUnknown},
    {DepthClass::Bits4, TPaletteIdent::pSys16},      {DepthClass::Bits4, TPaletteIdent::pSysGray4},
    {DepthClass::Bits4, TPaletteIdent::pGray4},      {DepthClass::Bits4, TPaletteIdent::pGray16},
    {DepthClass::Bits4, TPaletteIdent::pUnknown},    {DepthClass::Bits8, TPaletteIdent::pSpecial125},
    {DepthClass::Bits8, TPaletteIdent::pSpecial216}, {DepthClass::Bits8, TPaletteIdent::pSpecial252},
    {DepthClass::Bits8, TPaletteIdent::pGray236},    {DepthClass::Bits8, TPaletteIdent::pGray256},
    {DepthClass::Bits8, TPaletteIdent::pUnknown},    {DepthClass::Bits8, TPaletteIdent::pTrueColor},
    {DepthClass::Bits8, TPaletteIdent::pNone},       {DepthClass::Bits24, TPaletteIdent::pTrueColor},
};
constexpr PaletteChoice TrueColor{DepthClass::Bits24, TPaletteIdent::pTrueColor};

// A picture of the choice with random pixels (palette pictures: indices inside the palette)
// and random settings of the kinds that steer the writing.
void RandomPicture(TPixelGraphic& image, int width, int height, const PaletteChoice& choice, std::mt19937& random) {
    image.SetSize(width, height, choice.depth);
    if (choice.ident == TPaletteIdent::pUnknown) {
        // At least one entry and at most what the depth can index, 1 to 16 for 4 bits.
        const int count = 1 + int(random() % ColorCountOf(choice.depth));
        image.SetPaletteCount(count);
        const bool grey = random() % 3 == 0;
        for (int i = 0; i < count; ++i) {
            const std::uint32_t c = random();
            image.SetPaletteEntry(i, grey ? MakeRGB(c & 255, c & 255, c & 255) : c & 0xFFFFFF);
        }
        // Comes after the last entry is set, since the palette is judged as a whole.
        image.IdentifyPalette();
    } else if (choice.depth != DepthClass::Bits24) {
        image.SetPaletteIdent(choice.ident);
    }
    // A picture without palette entries takes a full byte as its index; with a palette the index
    // stays below its length. 24-bit pixels do not use this bound.
    const std::uint32_t values = image.GetPaletteCount() > 0 ? std::uint32_t(image.GetPaletteCount()) : 256u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRawPixel(x, y, choice.depth == DepthClass::Bits24 ? random() & 0xFFFFFF : random() % values);
    // One draw supplies five independent settings, one bit each.
    const std::uint32_t flags = random();
    image.SetDither(flags & 1);
    image.SetRGBWeighting(flags & 2);
    image.SetFastUnknownPalette(flags & 4);
    image.SetDitherErrorLimitAuto(flags & 8);
    image.SetDitherErrorLimitSoft(flags & 16);
    image.SetDitherErrorLimit(static_cast<std::uint8_t>(random()));
    image.SetStretchMode(static_cast<TStretchMode>(random() % 3));
}

// One case on every kernel build: the engine's target against the reference's, both made
// from before. copy: CopyRect with (src.x, src.y), otherwise StretchRect. A source pixel
// outside the palette fails within the row that reads it, where the engine keeps the row
// unwritten and the reference the pixels before it: wholeRowsOnFailure skips the bytes then.
void Compare(const TPixelGraphic& before, TRect dst, TPixelGraphic& source, TRect src, bool copy, bool self, int abortAt,
             const std::string& label, bool wholeRowsOnFailure = false) {
    TPixelGraphic expected;
    expected.Assign(before);
    // The reference runs once and does not depend on the kernels; the engine then has to match it
    // with the plain and with the vector build.
    Run reference{abortAt, ""};
    if (copy)
        RefCopyRect(expected, dst, self ? expected : source, src.x, src.y, reference);
    else
        RefStretchRect(expected, dst, self ? expected : source, src, reference);
    // The kernel choice is global. Restoring it on scope exit also covers the early return after a
    // failure, so later tests do not run on the plain kernels.
    const TScopeExit vectorKernelsAgain([] { ForcePlainKernels(false); });
    for (const bool plain : {true, false}) {
        ForcePlainKernels(plain);
        TPixelGraphic target;
        target.Assign(before);
        Run engine{abortAt, ""};
        EngineRun(target, engine, [&] {
            const TPixelGraphic& from = self ? target : source;
            if (copy)
                CopyRect(target, dst, from, src.x, src.y);
            else
                StretchRect(target, dst, from, src);
        });
        const std::string where = label + (plain ? " plain" : " vector");
        EXPECT_EQ(engine.events, reference.events) << where;
        if (!wholeRowsOnFailure || reference.events.find('X') == std::string::npos) {
            EXPECT_EQ(Bytes(target), Bytes(expected)) << where;
        }
        if (::testing::Test::HasFailure()) return;
    }
}

std::string Describe(const TPixelGraphic& t, TRect dst, const TPixelGraphic& s, TRect src, bool copy, bool self, int abortAt) {
    std::string text = copy ? "CopyRect" : "StretchRect";
    const auto rect = [](TRect r) {
        return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height) + ")";
    };
    text += " target " + std::to_string(t.GetWidth()) + "x" + std::to_string(t.GetHeight()) + " depth " +
            std::to_string(int(t.GetDepthClass())) + " ident " + std::to_string(int(t.GetPaletteIdent())) + " mode " +
            std::to_string(int(t.GetStretchMode())) + " dither " + std::to_string(t.GetDither()) + " dest " + rect(dst);
    text += " source " + std::to_string(s.GetWidth()) + "x" + std::to_string(s.GetHeight()) + " depth " +
            std::to_string(int(s.GetDepthClass())) + " src " + rect(src) + (self ? " self" : "") + " abort " + std::to_string(abortAt);
    return text;
}

// Source extent s and destination extent d of one axis: shrinking, equal, enlarging or exact halving.
std::pair<int, int> Extents(std::mt19937& random) {
    const int a = 1 + int(random() % 40), b = 1 + int(random() % 40);
    switch (random() % 4) {
        // Equal draws are pushed apart so that the axis really shrinks: a = b = 7 gives 8 onto 7.
        // Case 2 does the same for enlarging.
        case 0: return {std::max(a, b) + (a == b), std::min(a, b)};
        case 1: return {a, a};
        case 2: return {std::min(a, b), std::max(a, b) + (a == b)};
        // Rounds up to an even source, so the ratio is exactly two: a = 7 gives 8 onto 4.
        default: return {2 * ((a + 1) / 2), (a + 1) / 2};
    }
}

TEST(ResampleRules, RandomCasesFollowTheRules) {
    // The seed is fixed, so a failing case comes back on the next run. Adding or moving a draw
    // changes the cases after it.
    std::mt19937 random(20240611);
    constexpr int choices = sizeof(PaletteChoices) / sizeof(PaletteChoices[0]);
    for (int n = 0; n < 4000; ++n) {
        const auto [sw, dw] = Extents(random);
        const auto [sh, dh] = Extents(random);
        const bool copy = n % 5 == 0;
        // Pictures about the size of the rectangles, so that these reach beyond them now and then.
        const auto around = [&](int extent) { return std::max(1, extent + int(random() % 9) - 4); };
        TPixelGraphic source, before;
        RandomPicture(source, around(sw), around(sh), PaletteChoices[random() % choices], random);
        RandomPicture(before, around(dw), around(dh), random() % 3 ? PaletteChoices[random() % choices] : TrueColor, random);
        // Now and then an index beyond a short palette, as a file may hold.
        const bool outsidePalette = random() % 8 == 0 && source.GetPaletteCount() > 0 && source.GetPaletteCount() < source.GetColorCount();
        if (outsidePalette)
            source.SetRawPixel(int(random() % source.GetWidth()), int(random() % source.GetHeight()), std::uint32_t(source.GetColorCount() - 1));
        // The picture is at most 4 smaller than the extent, so the divisor is at least 5. The
        // offset runs from −4 to 4 more than picture − extent. The factor at its uses turns a
        // third of the offsets into 0.
        const auto offset = [&](int picture, int extent) { return int(random() % (picture - extent + 9)) - 4; };
        const TRect src{offset(source.GetWidth(), sw) * (random() % 3 != 0), offset(source.GetHeight(), sh) * (random() % 3 != 0), sw, sh};
        const TRect dst{offset(before.GetWidth(), dw) * (random() % 3 != 0), offset(before.GetHeight(), dh) * (random() % 3 != 0),
                        copy ? sw : dw, copy ? sh : dh};
        const bool self = random() % 16 == 0;
        // A quarter of the cases abort at step 0 to 3; a run too short to reach that step simply
        // finishes.
        const int abortAt = random() % 4 == 0 ? int(random() % 4) : -1;
        TPixelGraphic& from = self ? before : source;
        Compare(before, dst, from, src, copy, self, abortAt, Describe(before, dst, from, src, copy, self, abortAt), outsidePalette);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(ResampleRules, LargeRatiosAndWideDivisorsFollowTheRules) {
    struct Case {
        int sw, sh, tw, th;
        TRect dst, src;
        TStretchMode mode;
        PaletteChoice target;
    };
    constexpr PaletteChoice Cube{DepthClass::Bits8, TPaletteIdent::pSpecial216};
    // Long rows, wide divisors and ratios close to 1. In the case of 100003 pixels onto one, a
    // channel's row sum reaches 255 · 100003 = 25500765. Rectangles that start at negative target
    // positions make the clipped range begin inside the span sequence.
    const Case cases[] = {
        {6000, 2, 320, 3, {0, 0, 320, 3}, {0, 0, 6000, 2}, TStretchMode::smPrecise, TrueColor},
        {6000, 2, 320, 3, {0, 0, 320, 3}, {0, 0, 6000, 2}, TStretchMode::smMedium, TrueColor},
        {6000, 2, 320, 3, {0, 0, 320, 3}, {0, 0, 6000, 2}, TStretchMode::smFast, Cube},
        {3, 6000, 2, 320, {0, 0, 2, 320}, {0, 0, 3, 6000}, TStretchMode::smPrecise, TrueColor},
        {3, 6000, 2, 320, {0, 0, 2, 320}, {0, 0, 3, 6000}, TStretchMode::smMedium, Cube},
        {6000, 2, 321, 2, {-1, 0, 323, 2}, {-7, 0, 6003, 2}, TStretchMode::smPrecise, Cube},
        {100003, 1, 1, 2, {0, 0, 1, 2}, {0, 0, 100003, 1}, TStretchMode::smPrecise, TrueColor},
        {7, 2, 6000, 1, {0, 0, 6000, 1}, {0, 0, 7, 2}, TStretchMode::smPrecise, TrueColor},
        {7, 2, 6000, 1, {0, 0, 6000, 1}, {0, 0, 7, 2}, TStretchMode::smMedium, TrueColor},
        {1000, 3, 999, 2, {0, 0, 999, 2}, {0, 0, 1000, 3}, TStretchMode::smPrecise, TrueColor},
        {999, 2, 1000, 3, {0, 0, 1000, 3}, {0, 0, 999, 2}, TStretchMode::smPrecise, TrueColor},
        {255, 130, 37, 61, {0, 0, 37, 61}, {0, 0, 255, 130}, TStretchMode::smMedium, TrueColor},
        {200, 90, 71, 130, {-3, -2, 75, 134}, {1, 2, 200, 87}, TStretchMode::smPrecise, TrueColor},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        TPixelGraphic source, before;
        RandomPicture(source, c.sw, c.sh, TrueColor, random);
        RandomPicture(before, c.tw, c.th, c.target, random);
        // RandomPicture has drawn a mode and a dither flag of its own, so both are set after it.
        // Dithering has an effect only on the palette targets.
        before.SetStretchMode(c.mode);
        before.SetDither(true);
        Compare(before, c.dst, source, c.src, false, false, -1, Describe(before, c.dst, source, c.src, false, false, -1));
    }
}

// Extents below 1 change nothing and fire nothing; a copy with no common column only
// notifies the change.
TEST(ResampleRules, EmptyExtentsAndDisjointCopies) {
    std::mt19937 random(3);
    TPixelGraphic source, before;
    RandomPicture(source, 5, 4, {DepthClass::Bits24, TPaletteIdent::pTrueColor}, random);
    RandomPicture(before, 6, 3, {DepthClass::Bits8, TPaletteIdent::pSpecial216}, random);
    // The first three differ in extent, so they stay stretches and log nothing. The copies have no
    // common column: a source offset of 9 in a picture 5 wide, a rectangle left of the target, and
    // a width of 0. Each logs a single change.
    const struct {
        TRect dst, src;
        bool copy;
    } cases[] = {
        {{0, 0, 0, 3}, {0, 0, 5, 4}, false},  {{0, 0, 6, 3}, {0, 0, 5, -2}, false}, {{0, 0, -4, 3}, {0, 0, 2, 2}, false},
        {{0, 0, 6, 3}, {9, 0, 5, 4}, true},   {{-6, 0, 6, 3}, {0, 0, 5, 4}, true},  {{0, 0, 0, 3}, {0, 0, 0, 3}, true},
    };
    for (const auto& c : cases)
        Compare(before, c.dst, source, c.src, c.copy, false, -1, Describe(before, c.dst, source, c.src, c.copy, false, -1));
}

}  // namespace
}  // namespace varnelo

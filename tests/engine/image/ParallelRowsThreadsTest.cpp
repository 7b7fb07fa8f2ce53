// The operations that compute their rows on the engine's threads give what one thread gives:
// the same bytes, the same events in the same order, the same rows after an abort at any
// report and after a failing row, also for pictures with fewer rows than threads, and also
// while several callers use the threads at once.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/WorkerPool.h"
#include "engine/image/RowWriter.h"
#include "engine/processing/Filter.h"
#include "engine/processing/Frame.h"
#include "engine/processing/Resample.h"
#include "tests/EngineThreadsGuard.h"

namespace varnelo {
namespace {

constexpr int ManyThreads = 8;

// The generator is seeded by the caller, so a picture comes out the same each time it is built
// with the same size and seed.
void Noise(TPixelGraphic& picture, int width, int height, unsigned seed) {
    picture.SetSize(width, height, DepthClass::Bits24);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (auto& b : picture.ScanLine(y)) b = static_cast<std::uint8_t>(random());
}

// An 8-bit picture over a palette of 200 entries; badRow >= 0 puts index 250 into that row.
void PaletteNoise(TPixelGraphic& picture, int width, int height, unsigned seed, int badRow = -1) {
    // The size comes first, since the 8-bit depth has to be in place before entries are counted
    // and set. Normal pixels draw from 0 to 199, all inside the palette, so the index 250 written
    // last at (width / 2, badRow) is the one pixel that has no entry.
    picture.SetSize(width, height, DepthClass::Bits8);
    picture.SetPaletteCount(200);
    std::mt19937 random(seed);
    for (int i = 0; i < 200; ++i) picture.SetPaletteEntry(i, random() & 0xFFFFFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetRawPixel(x, y, random() % 200);
    if (badRow >= 0) picture.SetRawPixel(width / 2, badRow, 250);
}

// 24 bits; 8 bits dithered or mapped onto 252 colours; 4 bits dithered onto 16; 1 bit mapped.
enum class Target { TrueColor, Dithered, Mapped, Dithered16, Mapped2 };

// Dithered and Mapped share one palette and differ just in the dither flag set below, so a run on
// both tells a fault in the error diffusion from one in the colour lookup.
void MakeTarget(TPixelGraphic& target, Target kind, int width, int height) {
    switch (kind) {
        case Target::TrueColor: target.SetSize(width, height, DepthClass::Bits24); break;
        case Target::Dithered:
        case Target::Mapped:
            target.SetSize(width, height, DepthClass::Bits8);
            target.SetPaletteIdent(TPaletteIdent::pSpecial252);
            break;
        case Target::Dithered16:
            target.SetSize(width, height, DepthClass::Bits4);
            target.SetPaletteIdent(TPaletteIdent::pSys16);
            break;
        case Target::Mapped2:
            target.SetSize(width, height, DepthClass::Bits1);
            target.SetPaletteCount(2);
            target.SetPaletteEntry(0, 0x102030);
            target.SetPaletteEntry(1, 0xF0E0D0);
            break;
    }
    target.SetDither(kind == Target::Dithered || kind == Target::Dithered16);
    // Pixels that an operation leaves alone must stay as they were.
    std::mt19937 random(99);
    // The fixed seed gives each run of a comparison the same starting bytes; without it, rows left
    // over after an abort would differ for no reason. The 8-bit targets draw below 252 so that
    // each byte is a valid index. The other depths take whole random bytes: a nibble is at most 15
    // and a bit at most 1, which fit palettes of 16 and 2 entries.
    for (int y = 0; y < height; ++y)
        for (auto& b : target.ScanLine(y)) b = static_cast<std::uint8_t>(kind == Target::Dithered || kind == Target::Mapped ? random() % 252 : random());
}

// What a run leaves behind: the whole pixel memory, row padding included, and a log of the handler
// calls in their order, with an exception's text where one was thrown.
struct Outcome {
    std::vector<std::uint8_t> bytes;
    std::string events;
    bool operator==(const Outcome&) const = default;
};

// progress: with an OnProgress handler (which aborts at report abortAt), or without one.
Outcome RunOperation(const std::function<void(TPixelGraphic&)>& operation, Target kind, int width, int height, int threads, bool progress,
            int abortAt = -1) {
    // The handlers are attached after MakeTarget, so the changes made while the target is prepared
    // stay out of the log. With abortAt at -1 no step from 0 upwards matches and the run goes to
    // its end. A run over three rows aborted at step 1 would log "S 0/2 1/2 E C" if it reports
    // each row.
    SetEngineThreads(threads);
    TPixelGraphic target;
    MakeTarget(target, kind, width, height);
    Outcome outcome;
    target.OnProgressStart = [&](void*) { outcome.events += "S"; };
    if (progress)
        target.OnProgress = [&](void*, int step, int max, bool& abort) {
            outcome.events += " " + std::to_string(step) + "/" + std::to_string(max);
            abort = step == abortAt;
        };
    target.OnProgressEnd = [&](void*) { outcome.events += " E"; };
    target.OnChange = [&](void*) { outcome.events += " C"; };
    try {
        // An exception is part of the outcome, not a test failure: its text joins the log and the
        // bytes are still taken below, so the rows written before a failing row are compared as
        // well.
        operation(target);
    } catch (const std::exception& e) {
        outcome.events += std::string(" error: ") + e.what();
    }
    outcome.bytes.assign(target.Bits(), target.Bits() + target.ImageSize());
    return outcome;
}

// Pictures the cases read from. The broken one has its bad index in row 20 of 37, so good rows lie
// on both sides of it; the tiny one has two rows, fewer than ManyThreads.
struct Sources {
    TPixelGraphic photo, palette, broken, tiny;
    Sources() {
        Noise(photo, 41, 37, 1);
        PaletteNoise(palette, 41, 37, 2);
        PaletteNoise(broken, 41, 37, 3, 20);
        Noise(tiny, 3, 2, 4);
    }
};

// The static object is built once, on first use, and lives until the program ends. The closures
// made by Cases keep references into it, and concurrent callers read it at the same time, so it
// must stay unchanged.
const Sources& TheSources() {
    static const Sources sources;
    return sources;
}

struct Case {
    std::string name;
    int width, height;  // of the target
    std::function<void(TPixelGraphic&)> operation;
};

std::vector<Case> Cases() {
    const Sources& s = TheSources();
    // A filter serves one run at a time, so every run makes its own.
    const auto sharpen = [](TConvFilter& f) { f.SetSharpenKernel(TBlurKind::bkTriangle, false, 0.75L, 50); };
    const auto blur = [](TConvFilter& f) { f.SetBlurKernel(TBlurKind::bkGauss, true, 2); };
    // The builder is taken as a plain function pointer and copied into the closure, which
    // therefore outlives the local lambdas sharpen and blur; the unary plus at the uses makes that
    // conversion. Just the source is held by reference.
    auto filtered = [](void (*build)(TConvFilter&), const TPixelGraphic& source) {
        return [build, &source](TPixelGraphic& target) {
            TConvFilter filter;
            build(filter);
            ApplyFilter(target, filter, source);
        };
    };
    // The rectangles are copied into the closure, the source is referenced. The target must
    // already have its size, because StretchRect is given no other measure of it.
    auto stretched = [](const TPixelGraphic& source, TRect dest, TRect src) {
        return [&source, dest, src](TPixelGraphic& target) { StretchRect(target, dest, source, src); };
    };
    return {
        {"shrink", 23, 17, stretched(s.photo, {0, 0, 23, 17}, {0, 0, 41, 37})},
        {"halve", 20, 18, stretched(s.photo, {0, 0, 20, 18}, {0, 0, 40, 36})},
        {"enlarge", 60, 45, stretched(s.photo, {0, 0, 60, 45}, {0, 0, 41, 37})},
        {"partly outside", 40, 34, stretched(s.photo, {-5, 4, 50, 50}, {-3, 2, 50, 30})},
        {"from a palette", 29, 35, stretched(s.palette, {0, 0, 29, 35}, {0, 0, 41, 37})},
        {"past the palette", 29, 35, stretched(s.broken, {0, 0, 29, 35}, {0, 0, 41, 37})},
        {"fewer rows than threads", 5, 3, stretched(s.tiny, {0, 0, 5, 3}, {0, 0, 3, 2})},
        {"one row", 7, 1, stretched(s.photo, {0, 0, 7, 1}, {0, 0, 41, 37})},
        {"sharpen", 41, 37, filtered(+sharpen, s.photo)},
        {"blur a palette", 41, 37, filtered(+blur, s.palette)},
        {"sharpen past the palette", 41, 37, filtered(+sharpen, s.broken)},
        {"sharpen fewer rows than threads", 3, 2, filtered(+sharpen, s.tiny)},
        {"frame", 41, 37, [&s](TPixelGraphic& t) { BorderFrom(t, false, 9, 0x30A0F0, s.photo); }},
        {"oval frame", 41, 37, [&s](TPixelGraphic& t) { BorderFrom(t, true, 12, 0xFFFFFF, s.palette); }},
        {"frame past the palette", 41, 37, [&s](TPixelGraphic& t) { BorderFrom(t, true, 12, 0xFFFFFF, s.broken); }},
        {"frame fewer rows than threads", 3, 3, [&s](TPixelGraphic& t) { BorderFrom(t, false, 2, 0, s.tiny); }},
    };
}

TEST(ParallelRows, ManyThreadsGiveWhatOneGives) {
    const auto guard = EngineThreadsGuard();
    for (const Case& c : Cases())
        for (Target kind : {Target::TrueColor, Target::Dithered, Target::Mapped, Target::Dithered16, Target::Mapped2})
            for (const bool progress : {true, false}) {
                // The run on one thread is the yardstick; both runs start from equal targets, so a
                // difference can come just from the number of threads.
                const Outcome one = RunOperation(c.operation, kind, c.width, c.height, 1, progress);
                const Outcome many = RunOperation(c.operation, kind, c.width, c.height, ManyThreads, progress);
                EXPECT_EQ(many.events, one.events) << c.name << " target " << int(kind) << (progress ? "" : " without progress");
                EXPECT_TRUE(many.bytes == one.bytes) << c.name << " target " << int(kind) << (progress ? "" : " without progress");
            }
}

TEST(ParallelRows, AbortAtEveryReportKeepsTheSameRows) {
    const auto guard = EngineThreadsGuard();
    // Dithering carries errors from one row into the next, so its rows depend on those before
    // them, while true colour rows do not; both kinds must stop at the same row. An abortAt that
    // an operation does not report simply gives a complete run.
    for (const Case& c : Cases())
        for (Target kind : {Target::TrueColor, Target::Dithered})
            for (int abortAt = 0; abortAt < c.height; ++abortAt) {
                const Outcome one = RunOperation(c.operation, kind, c.width, c.height, 1, true, abortAt);
                const Outcome many = RunOperation(c.operation, kind, c.width, c.height, ManyThreads, true, abortAt);
                EXPECT_EQ(many.events, one.events) << c.name << " target " << int(kind) << " abort at " << abortAt;
                EXPECT_TRUE(many.bytes == one.bytes) << c.name << " target " << int(kind) << " abort at " << abortAt;
            }
}

// Callers on threads of their own, as the viewer, the dialog preview and the pipeline are,
// each get their share of the engine's threads and their own result.
TEST(ParallelRows, ConcurrentCallersEachGetTheirOwnResult) {
    const auto guard = EngineThreadsGuard();
    const std::vector<Case> cases = Cases();
    std::vector<Outcome> expected;
    // Computed one after another on one thread, before any caller starts.
    for (const Case& c : cases) expected.push_back(RunOperation(c.operation, Target::TrueColor, c.width, c.height, 1, true));
    // Set once before the callers start. They do not use RunOperation, which would set the thread
    // count again in the middle of the others' work.
    SetEngineThreads(ManyThreads);
    // The outer vector has its four elements before the threads start and does not grow
    // afterwards. Caller k appends to results[k] alone, so no lock is needed.
    std::vector<std::vector<Outcome>> results(4);
    std::vector<std::thread> callers;
    // k is captured by value because the loop changes it while the threads run. The rest is
    // captured by reference and stays alive until the joins below.
    for (std::size_t k = 0; k < results.size(); ++k)
        callers.emplace_back([&, k] {
            for (int round = 0; round < 3; ++round)
                for (std::size_t i = 0; i < cases.size(); ++i) {
                    // Each caller walks the cases from another place.
                    const Case& c = cases[(i + 5 * k) % cases.size()];
                    TPixelGraphic target;
                    MakeTarget(target, Target::TrueColor, c.width, c.height);
                    Outcome outcome;
                    target.OnProgress = [&](void*, int step, int max, bool&) {
                        outcome.events += " " + std::to_string(step) + "/" + std::to_string(max);
                    };
                    // The exception must be caught here: one that left the thread's function would
                    // end the whole program.
                    try {
                        c.operation(target);
                    } catch (const std::exception&) {
                        outcome.events += " error";
                    }
                    outcome.bytes.assign(target.Bits(), target.Bits() + target.ImageSize());
                    results[k].push_back(std::move(outcome));
                }
        });
    // The results may be read just after the joins, which also make the threads' writes visible
    // here.
    for (std::thread& caller : callers) caller.join();
    for (std::size_t k = 0; k < results.size(); ++k)
        for (std::size_t n = 0; n < results[k].size(); ++n) {
            // Turns the position in a caller's list back into the case it ran. With 16 cases,
            // outcome 20 of caller 3 is 20 % 16 = 4, and (4 + 15) % 16 = 3, the case "partly
            // outside".
            const std::size_t i = (n % cases.size() + 5 * k) % cases.size();
            EXPECT_TRUE(results[k][n].bytes == expected[i].bytes) << "caller " << k << " " << cases[i].name;
        }
}

}  // namespace
}  // namespace varnelo

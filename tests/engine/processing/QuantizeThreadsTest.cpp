// The optimized palette counts a picture's rows on the engine's threads: the palette is the
// one a single thread gives, the reports are the same, and an abort at any report keeps
// exactly the rows up to it.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/WorkerPool.h"
#include "engine/image/RowWriter.h"
#include "engine/processing/Quantize.h"
#include "tests/EngineThreadsGuard.h"

namespace varnelo {
namespace {

constexpr int ManyThreads = 8;

// Rows of noise around a colour of their own, on a ground of black that fills `black` rows.
void Picture(TPixelGraphic& picture, int width, int height, int black, unsigned seed) {
    picture.SetSize(width, height, DepthClass::Bits24);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        const int base = static_cast<int>(random() % 200);
        for (int x = 0; x < width; ++x) {
            const auto channel = [&] { return static_cast<int>(base + random() % 56); };
            picture.SetRawPixel(x, y, y < black ? 0 : MakeRGB(channel(), channel(), channel()));
        }
    }
}

struct Result {
    std::vector<TRGB> palette;
    std::vector<int> steps;
};

// The palette of 252 colours and the system colours; the report of row abortAt aborts.
Result Optimize(const TPixelGraphic& source, int threads, int abortAt = -1) {
    SetEngineThreads(threads);
    TPixelGraphic destination;
    destination.SetSize(1, 1, DepthClass::Bits8);
    Result result;
    destination.OnProgress = [&](void*, int step, int max, bool& abort) {
        EXPECT_EQ(max, source.GetHeight() - 1);
        result.steps.push_back(step);
        abort = step == abortAt;
    };
    CreateOptimizedPalette(destination, source, 252, true);
    result.palette.assign(destination.Palette().begin(), destination.Palette().end());
    return result;
}

TEST(CountingThreads, ManyThreadsGiveThePaletteOfOne) {
    const auto guard = EngineThreadsGuard();
    struct Case {
        int width, height, black;
    };
    // Fewer rows than threads; bands of one row; black counted past 65535 only across bands.
    for (const Case c : {Case{37, 3, 0}, Case{50, 8, 2}, Case{301, 29, 0}, Case{300, 600, 560}}) {
        TPixelGraphic source;
        Picture(source, c.width, c.height, c.black, static_cast<unsigned>(c.width));
        const Result one = Optimize(source, 1), many = Optimize(source, ManyThreads);
        EXPECT_EQ(many.palette, one.palette) << c.width << "x" << c.height;
        EXPECT_EQ(many.steps, one.steps) << c.width << "x" << c.height;
    }
}

TEST(CountingThreads, AbortAtEveryReportKeepsTheRowsUpToIt) {
    const auto guard = EngineThreadsGuard();
    TPixelGraphic source;
    Picture(source, 23, 13, 0, 5);
    for (int k = 0; k < source.GetHeight(); ++k) {
        const Result one = Optimize(source, 1, k), many = Optimize(source, ManyThreads, k);
        EXPECT_EQ(many.palette, one.palette) << "abort at " << k;
        EXPECT_EQ(many.steps, one.steps) << "abort at " << k;
    }
}

}  // namespace
}  // namespace varnelo

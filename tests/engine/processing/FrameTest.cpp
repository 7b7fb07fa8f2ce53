/*
 * Checks the frame that BorderFrom draws around a source picture into a target, as a rectangle or
 * an oval, down to exact pixel values, events and error text. Flat makes a source of one colour,
 * so the value found at distance d from an edge shows the blend alone: for width w the frame's
 * share is f = 1024·(w − 1 − d) div (w − 1). Each blend truncates, so expected values have to be
 * worked out band after band in the same integer steps. Where a test counts events on a picture
 * that Flat prepared, the handlers are attached afterwards, which keeps that resize out of the
 * count.
 */
#include "engine/processing/Frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"

namespace varnelo {
namespace {

constexpr TRGB White = 0xFFFFFF;

void Flat(TPixelGraphic& picture, int width, int height, TRGB color) {
    picture.SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetRawPixel(x, y, color);
}

// One channel stands for the whole pixel because the pictures read through it hold greys, where
// red, green and blue are equal.
int RedAt(TPixelGraphic& picture, int x, int y) { return RedOf(picture.GetPixelColor(x, y)); }

TEST(Frame, RectangleFadesOverTheBandAndCompoundsInTheCorners) {
    TPixelGraphic source, target;
    Flat(source, 20, 20, 0);
    BorderFrom(target, false, 5, White, source);
    // Width 5 gives shares of 1024, 768, 512, 256 and 0: at d = 1 that is 255 × 768 div 1024 =
    // 191, and at d = 4 the innermost row of the band already shows the picture.
    const int expected[] = {255, 191, 127, 63, 0, 0};
    for (int d = 0; d < 6; ++d) {
        // Row and column 10 lie outside the bands of the two other sides, so a single blend
        // reaches each probe; 19 − d mirrors d in a picture of 20.
        EXPECT_EQ(target.GetRawPixel(10, d), Gray(expected[d])) << "top " << d;
        EXPECT_EQ(target.GetRawPixel(10, 19 - d), Gray(expected[d])) << "bottom " << d;
        EXPECT_EQ(target.GetRawPixel(d, 10), Gray(expected[d])) << "left " << d;
        EXPECT_EQ(target.GetRawPixel(19 - d, 10), Gray(expected[d])) << "right " << d;
    }
    EXPECT_EQ(RedAt(target, 1, 1), 239);  // 191 from the top, then (191·256 + 255·768) div 1024
}

TEST(Frame, WidthTwoColoursOnlyTheOutermostPixels) {
    TPixelGraphic source, target;
    Flat(source, 6, 5, Gray(40));
    // With width 2 the divisor w − 1 is 1, so the share falls from 1024 at d = 0 straight to 0 at
    // d = 1.
    BorderFrom(target, false, 2, White, source);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool edge = x == 0 || y == 0 || x == 5 || y == 4;
            EXPECT_EQ(RedAt(target, x, y), edge ? 255 : 40) << x << "," << y;
        }
}

TEST(Frame, BandsWiderThanThePictureOverlap) {
    TPixelGraphic source, target;
    Flat(source, 4, 4, 0);
    BorderFrom(target, false, 10, Gray(100), source);
    // (1, 1): top f = 910 gives 88, bottom f = 796 gives 97, left 99, right stays 99;
    // the two bands of one axis alone would give 97.
    EXPECT_EQ(RedAt(target, 1, 1), 99);
    EXPECT_EQ(RedAt(target, 0, 0), 100);
    // The widest band: every pixel but the edge keeps a trace of the picture's share, f = 1023.
    Flat(source, 5, 4, Gray(200));
    for (bool oval : {false, true}) {
        // The width is the largest int, so 1024 times it needs more than 32 bits; a wrapped
        // product would give a wrong share.
        BorderFrom(target, oval, 2147483647, Gray(0), source);
        EXPECT_EQ(RedAt(target, 0, 0), 0);
        EXPECT_EQ(RedAt(target, 2, 2), 0) << oval;  // 200 × 1 div 1024, blended up to four times
    }
}

TEST(Frame, OvalFollowsTheInscribedEllipse) {
    TPixelGraphic source, target;
    Flat(source, 101, 61, 0);
    BorderFrom(target, true, 5, White, source);
    // Inside the ellipse dist takes the place of d: 1024·(4 − 0.7746) div 4 = 825, and 255 × 825
    // div 1024 = 205.
    EXPECT_EQ(RedAt(target, 1, 30), 205);  // dist √0.6, f = 825
    EXPECT_EQ(RedAt(target, 6, 30), 0);
    EXPECT_EQ(RedAt(target, 50, 1), 172);  // dist √(5/3), f = 693
    EXPECT_EQ(RedAt(target, 0, 0), 255);   // outside
    EXPECT_EQ(RedAt(target, 100, 60), 255);
    EXPECT_EQ(RedAt(target, 50, 30), 0);   // the centre is inside
    // Mirror images of (1, 30) and (50, 1): 100 − 1 = 99 and 60 − 1 = 59.
    EXPECT_EQ(RedAt(target, 99, 30), 205);
    EXPECT_EQ(RedAt(target, 50, 59), 172);
}

TEST(Frame, NarrowPicturesAndWidthsBelowTwoAreFilledWithoutProgress) {
    struct Case {
        int width, height, borderWidth;
    };
    for (const Case c : {Case{5, 5, 1}, Case{5, 5, 0}, Case{5, 5, -7}, Case{2, 7, 5}, Case{7, 1, 5}}) {
        TPixelGraphic source, target;
        Flat(source, c.width, c.height, Gray(9));
        // Declared outside the loop over oval, so the totals cover both calls: two changes per
        // call make 4.
        int progress = 0, changes = 0;
        target.OnProgressStart = target.OnProgressEnd = [&](void*) { ++progress; };
        target.OnProgress = [&](void*, int, int, bool&) { ++progress; };
        target.OnChange = [&](void*) { ++changes; };
        for (bool oval : {false, true}) {
            BorderFrom(target, oval, c.borderWidth, MakeRGB(1, 2, 3), source);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) ASSERT_EQ(target.GetRawPixel(x, y), MakeRGB(1, 2, 3));
        }
        EXPECT_EQ(progress, 0);
        EXPECT_EQ(changes, 4);  // each resize (or clear) and each frame
    }
    TPixelGraphic empty, target;
    int changes = 0;
    target.OnChange = [&](void*) { ++changes; };
    BorderFrom(target, false, 5, White, empty);
    EXPECT_EQ(changes, 1);
}

// As the filter does, instead of framing a picture it has already overwritten.
TEST(Frame, RefusesTheTargetAsSource) {
    TPixelGraphic picture;
    Flat(picture, 6, 5, 0x123456);
    int events = 0;
    picture.OnProgressStart = [&](void*) { ++events; };
    picture.OnChange = [&](void*) { ++events; };
    for (const bool oval : {false, true}) {
        try {
            BorderFrom(picture, oval, 2, White, picture);
            ADD_FAILURE() << "no error";
        } catch (const EPGFilter& e) {
            EXPECT_STREQ(e.what(), "Cannot apply this filter to a source that is identical to the target");
        }
    }
    EXPECT_EQ(events, 0);
    // Either shape would turn this corner white, so its old colour shows that the refusal came
    // before the first write.
    EXPECT_EQ(picture.GetRawPixel(0, 0), 0x123456u);
    EXPECT_EQ(picture.GetRawPixel(3, 2), 0x123456u);
}

TEST(Frame, AbortAtTheFirstReportLeavesOnlyRowZero) {
    TPixelGraphic source, target;
    Flat(source, 8, 6, 0);
    std::vector<std::string> events;
    target.OnProgressStart = [&](void*) { events.push_back("start"); };
    target.OnProgressEnd = [&](void*) { events.push_back("end"); };
    target.OnProgress = [&](void* sender, int step, int max, bool& abort) {
        EXPECT_EQ(sender, &target);
        events.push_back(std::to_string(step) + "/" + std::to_string(max));
        abort = true;
    };
    target.OnChange = [&](void*) { events.push_back("change"); };
    BorderFrom(target, false, 3, White, source);
    // The first change comes from resizing the target, the second from the frame; the largest step
    // is height − 1 = 5. An abort still lets the end and the change through.
    EXPECT_EQ(events, (std::vector<std::string>{"change", "start", "0/5", "end", "change"}));
    EXPECT_EQ(RedAt(target, 4, 0), 255);
    // Columns 0 and 7 belong to the side bands and are still black too: a row gets its side
    // colours in its own turn.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(target.GetRawPixel(x, 1), 0u);
}

TEST(Frame, PaletteTargetWithoutDitherGetsTheNearestIndex) {
    TPixelGraphic source, target;
    Flat(source, 6, 6, Gray(30));
    target.SetSize(1, 1, DepthClass::Bits1);
    target.SetPaletteIdent(TPaletteIdent::pBlackWhite);
    target.SetDither(false);
    BorderFrom(target, false, 2, Gray(220), source);
    EXPECT_EQ(target.GetDepthClass(), DepthClass::Bits1);
    EXPECT_EQ(target.GetPixelColor(0, 3), White);
    EXPECT_EQ(target.GetPixelColor(3, 3), 0u);
}

}  // namespace
}  // namespace varnelo

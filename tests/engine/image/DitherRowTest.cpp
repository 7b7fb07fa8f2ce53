// The whole-row mapping against the pixel-by-pixel one it stands for: the same bytes, and
// the same search state left behind, for every palette kind, depth, weighting and both
// ways through a row.

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <vector>

#include "engine/image/PixelGraphic.h"

namespace varnelo {
namespace {

enum class PaletteKind { Standard, RandomColors, RandomGrays, OnlyBlack };

struct PaletteCase {
    const char* name;
    TPaletteIdent ident;  // for Standard; pUnknown otherwise
    PaletteKind kind;
    bool fastUnknown;
};

constexpr PaletteCase Palettes[] = {
    {"BlackWhite", TPaletteIdent::pBlackWhite, PaletteKind::Standard, true},
    {"SysGray4", TPaletteIdent::pSysGray4, PaletteKind::Standard, true},
    {"Sys16", TPaletteIdent::pSys16, PaletteKind::Standard, true},
    {"Gray4", TPaletteIdent::pGray4, PaletteKind::Standard, true},
    {"Gray16", TPaletteIdent::pGray16, PaletteKind::Standard, true},
    {"Gray236", TPaletteIdent::pGray236, PaletteKind::Standard, true},
    {"Gray256", TPaletteIdent::pGray256, PaletteKind::Standard, true},
    {"Special125", TPaletteIdent::pSpecial125, PaletteKind::Standard, true},
    {"Special216", TPaletteIdent::pSpecial216, PaletteKind::Standard, true},
    {"Special252", TPaletteIdent::pSpecial252, PaletteKind::Standard, true},
    {"UnknownCached", TPaletteIdent::pUnknown, PaletteKind::RandomColors, true},
    {"UnknownExact", TPaletteIdent::pUnknown, PaletteKind::RandomColors, false},
    {"UnknownGrayCached", TPaletteIdent::pUnknown, PaletteKind::RandomGrays, true},
    {"UnknownGrayExact", TPaletteIdent::pUnknown, PaletteKind::RandomGrays, false},
};

constexpr int Width = 29, Height = 7;

void Configure(TPixelGraphic& image, const PaletteCase& c, DepthClass depth, bool weighting, bool dither) {
    image.SetSize(Width, Height, depth);
    if (c.kind == PaletteKind::Standard) {
        image.SetPaletteIdent(c.ident);
    } else if (c.kind == PaletteKind::OnlyBlack) {
        image.SetPaletteCount(1);
        image.SetPaletteEntry(0, 0);
    } else {
        // A few dozen entries, so that the cache's seeding leaves cells for the queries to fill.
        std::mt19937 random(7);
        image.SetPaletteCount(40);
        for (int i = 0; i < 40; ++i) {
            const int g = static_cast<int>(random() % 256);
            image.SetPaletteEntry(i, c.kind == PaletteKind::RandomGrays ? Gray(g)
                                                                         : MakeRGB(g, static_cast<int>(random() % 256),
                                                                                   static_cast<int>(random() % 256)));
        }
    }
    image.SetFastUnknownPalette(c.fastUnknown);
    image.SetRGBWeighting(weighting);
    image.SetDither(dither);
}

// Rows of noise with runs of one colour (which the memo answers), greys and extremes.
std::vector<std::vector<Bgr>> RandomRows(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::vector<std::vector<Bgr>> rows(Height, std::vector<Bgr>(static_cast<std::size_t>(count)));
    for (auto& row : rows) {
        Bgr previous{};
        for (Bgr& p : row) {
            const unsigned choice = random() % 8;
            const auto byte = [&] { return static_cast<std::uint8_t>(random() % 256); };
            if (choice < 3)
                p = previous;
            else if (choice == 3)
                p.b = p.g = p.r = byte();
            else if (choice == 4)
                p = {static_cast<std::uint8_t>(random() % 2 * 255), static_cast<std::uint8_t>(random() % 2 * 255),
                     static_cast<std::uint8_t>(random() % 2 * 255)};
            else
                p = {byte(), byte(), byte()};
            previous = p;
        }
    }
    return rows;
}

// The protocol the row writer follows, with each row stored either way; with passes 2 each
// row is stored twice, so that its error piles up beyond what the protocol lets happen.
void WriteAll(TPixelGraphic& image, const std::vector<std::vector<Bgr>>& rows, int firstColumn, bool wholeRows,
              int passes = 1) {
    const bool dithering = image.GetDither();
    if (dithering) image.PrepareDither();
    for (int n = 0; n < Height * passes; ++n) {
        const int y = n / passes;
        const std::span<const Bgr> row = rows[static_cast<std::size_t>(y)];
        if (dithering && n % passes == 0) image.NextDitherRow();
        if (wholeRows) {
            if (dithering)
                image.DitherRow(y, row, firstColumn);
            else
                image.MapRow(y, row, firstColumn);
            continue;
        }
        const int count = static_cast<int>(row.size());
        for (int k = 0; k < count; ++k) {
            const int i = y % 2 ? count - 1 - k : k;
            const Bgr p = row[static_cast<std::size_t>(i)];
            if (dithering)
                image.DitherPixel(firstColumn + i, y, p.r, p.g, p.b);
            else
                image.SetPixelColor(firstColumn + i, y, p.ToRGB());
        }
    }
    image.FreeDitherBuffers();
}

std::vector<std::uint8_t> Bytes(TPixelGraphic& image) {
    const std::uint8_t* bits = image.Bits();
    return {bits, bits + image.ImageSize()};
}

// Later answers of the search, which the memo and the colour cache left by a run decide.
std::vector<int> LaterAnswers(TPixelGraphic& image) {
    std::vector<int> answers;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 19) answers.push_back(image.ColorToIndex(MakeRGB(r, g, b)));
    return answers;
}

TEST(DitherRow, EqualsPixelByPixel) {
    struct Area {
        int firstColumn, count;
    };
    const Area areas[] = {{0, Width}, {3, Width - 8}, {Width - 1, 1}};
    const DepthClass depths[] = {DepthClass::Bits1, DepthClass::Bits4, DepthClass::Bits8};
    unsigned seed = 1;
    for (const PaletteCase& palette : Palettes)
        for (DepthClass depth : depths)
            for (bool weighting : {true, false})
                for (bool dither : {true, false})
                    for (const Area& area : areas) {
                        const auto rows = RandomRows(seed++, area.count);
                        TPixelGraphic pixels, whole;
                        Configure(pixels, palette, depth, weighting, dither);
                        Configure(whole, palette, depth, weighting, dither);
                        WriteAll(pixels, rows, area.firstColumn, false);
                        WriteAll(whole, rows, area.firstColumn, true);
                        SCOPED_TRACE(testing::Message() << palette.name << ", " << BitsPerPixelOf(depth) << " bits, weighting "
                                                        << weighting << ", dither " << dither << ", from column "
                                                        << area.firstColumn);
                        ASSERT_EQ(Bytes(whole), Bytes(pixels));
                        ASSERT_EQ(LaterAnswers(whole), LaterAnswers(pixels));
                    }
}

// Hand-set error limits, and error rows overfilled by storing each row twice.
TEST(DitherRow, EqualsPixelByPixelWithOtherLimitsAndOverfilledRows) {
    struct Limit {
        bool automatic;
        std::uint8_t limit;
        bool soft;
    };
    const Limit limits[] = {{true, 32, false}, {false, 0, false}, {false, 32, false}, {false, 200, true}, {false, 255, true}};
    // Every error of a black-only palette has one sign, so that two passes pile it up.
    const PaletteCase palettes[] = {Palettes[0], Palettes[6], Palettes[9], Palettes[10],
                                    {"OnlyBlack", TPaletteIdent::pUnknown, PaletteKind::OnlyBlack, true}};
    unsigned seed = 1000;
    for (const PaletteCase& palette : palettes)
        for (const Limit& limit : limits)
            for (int passes : {1, 2}) {
                const auto rows = RandomRows(seed++, Width);
                TPixelGraphic pixels, whole;
                for (TPixelGraphic* image : {&pixels, &whole}) {
                    Configure(*image, palette, DepthClass::Bits8, true, true);
                    image->SetDitherErrorLimitAuto(limit.automatic);
                    image->SetDitherErrorLimit(limit.limit);
                    image->SetDitherErrorLimitSoft(limit.soft);
                }
                WriteAll(pixels, rows, 0, false, passes);
                WriteAll(whole, rows, 0, true, passes);
                SCOPED_TRACE(testing::Message() << palette.name << ", limit " << int{limit.limit} << ", passes " << passes);
                ASSERT_EQ(Bytes(whole), Bytes(pixels));
            }
}

// A memo left from before a relabelling answers the row's leading pixels of its colour, as
// it answers single queries: pure red searched exactly among the 256 greys is grey 85,
// where the brightness rule of the relabelled palette gives 76.
TEST(DitherRow, InheritedMemoAnswersUntilAnotherColour) {
    for (bool dither : {false, true}) {
        std::vector<std::uint8_t> results[2];
        for (bool wholeRows : {false, true}) {
            TPixelGraphic image;
            image.SetSize(4, 1, DepthClass::Bits8);
            image.SetPaletteCount(256);
            for (int i = 0; i < 256; ++i) image.SetPaletteEntry(i, Gray(i));
            image.SetFastUnknownPalette(false);
            image.SetDither(dither);
            ASSERT_EQ(image.ColorToIndex(MakeRGB(255, 0, 0)), 85);
            image.IdentifyPalette();
            ASSERT_EQ(image.GetPaletteIdent(), TPaletteIdent::pGray256);
            // The grey variant would query a grey; a coloured entry keeps the colour variant.
            image.IsGray = false;
            const std::vector<Bgr> row = {Bgr{0, 0, 255}, Bgr{0, 0, 255}, Bgr{10, 20, 30}, Bgr{0, 0, 255}};
            if (dither) {
                image.PrepareDither();
                image.IsGray = false;
                image.NextDitherRow();
            }
            if (wholeRows) {
                if (dither)
                    image.DitherRow(0, row, 0);
                else
                    image.MapRow(0, row, 0);
            } else {
                for (int x = 0; x < 4; ++x) {
                    const Bgr p = row[static_cast<std::size_t>(x)];
                    if (dither)
                        image.DitherPixel(x, 0, p.r, p.g, p.b);
                    else
                        image.SetPixelColor(x, 0, p.ToRGB());
                }
            }
            image.FreeDitherBuffers();
            results[wholeRows] = Bytes(image);
            EXPECT_EQ(image.GetRawPixel(1, 0), 85u) << "dither " << dither;
            if (!dither) {
                EXPECT_EQ(image.GetRawPixel(3, 0), 76u);
            }
        }
        EXPECT_EQ(results[1], results[0]) << "dither " << dither;
    }
}

}  // namespace
}  // namespace varnelo

#include <algorithm>
#include <utility>

#include "engine/color/Dither.h"
#include "engine/color/NearestColor.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

void TPixelGraphic::PrepareDither() {
    FreeDitherBuffers();
    BuildDitherClampTable();
    const std::size_t cells = (static_cast<std::size_t>(width_) + 2) * 3;
    ditherErrorRow_.assign(cells, 0);
    ditherNextErrorRow_.assign(cells, 0);
    ditherLimitTable_.assign(DitherLimitTableSize, 0);
    IsGray = std::all_of(palette_.begin(), palette_.end(),
                         [](TRGB c) { return RedOf(c) == BlueOf(c) && GreenOf(c) == BlueOf(c); });
    const bool automatic = ditherErrorLimitAuto_;
    BuildDitherLimitTable(std::span<std::int32_t, DitherLimitTableSize>(ditherLimitTable_.data(), DitherLimitTableSize),
                          automatic ? AutoDitherErrorLimit(paletteIdent_) : ditherErrorLimit_,
                          automatic || ditherErrorLimitSoft_);
}

void TPixelGraphic::NextDitherRow() {
    std::swap(ditherErrorRow_, ditherNextErrorRow_);
    std::fill(ditherNextErrorRow_.begin(), ditherNextErrorRow_.end(), 0);
}

// Floyd–Steinberg over serpentine rows: 7/16 ahead, 3/16 below behind, 5/16 below,
// 1/16 below ahead, added undivided and rounded where they are received.
void TPixelGraphic::DitherPixel(int x, int y, int r, int g, int b) {
    // Channels outside 0..255 would index past the clamp table.
    if ((r | g | b) & ~0xFF) {
        r = std::clamp(r, 0, 255);
        g = std::clamp(g, 0, 255);
        b = std::clamp(b, 0, 255);
    }
    // Outside a run, or outside the row the run was prepared for, there is no error to
    // carry: the pixel gets its nearest colour (or nothing, outside the picture).
    if (x < 0 || static_cast<std::size_t>(x) + 2 >= ditherErrorRow_.size() / 3 || ditherLimitTable_.size() != DitherLimitTableSize) {
        SetPixelColor(x, y, MakeRGB(r, g, b));
        return;
    }
    std::int32_t* const row = ditherErrorRow_.data();
    std::int32_t* const next = ditherNextErrorRow_.data();
    const int here = 3 * (x + 1), left = 3 * x, right = 3 * (x + 2);
    const bool even = (y & 1) == 0;
    const std::int32_t* const error = row + here;
    std::int32_t* const ahead = row + (even ? right : left);
    std::int32_t* const below = next + here;
    std::int32_t* const belowAhead = next + (even ? right : left);
    std::int32_t* const belowBehind = next + (even ? left : right);
    const std::int32_t* const limit = ditherLimitTable_.data() + 255;
    // Within a run the sums stay within ±255 levels; the clamp only guards a run driven out of order.
    auto limited = [limit](std::int32_t sum) { return limit[std::clamp(RoundSixteenths(sum), -255, 255)]; };

    auto store = [this, x, y](int index) {
        if (depth_ == DepthClass::Bits8 && y >= 0 && y < height_ && x < width_ && bits_ && !gdiFlushPending_)
            bits_[static_cast<std::int64_t>(height_ - 1 - y) * bytesPerLine_ + x] = static_cast<std::uint8_t>(index);
        else
            SetRawPixel(x, y, static_cast<std::uint32_t>(index));
        if (paletteIdent_ == TPaletteIdent::pTrueColor) return static_cast<TRGB>(index);
        return static_cast<unsigned>(index) < palette_.size() ? palette_[index] : GetPaletteEntry(index);
    };
    auto spread = [&](int channel, int d) {
        belowAhead[channel] += d;
        belowBehind[channel] += 3 * d;
        below[channel] += 5 * d;
        ahead[channel] += 7 * d;
    };

    if (IsGray) {
        const int v = DitherClampTable[Brightness(MakeRGB(r, g, b), rgbWeighting_) / 3 + limited(error[1])];
        const TRGB p = store(ColorToIndex(Gray(v)));
        spread(1, v - GreenOf(p));
        return;
    }
    const int rr = DitherClampTable[limited(error[0]) + r];
    const int gg = DitherClampTable[limited(error[1]) + g];
    const int bb = DitherClampTable[limited(error[2]) + b];
    const TRGB p = store(ColorToIndex(MakeRGB(rr, gg, bb)));
    spread(0, rr - RedOf(p));
    spread(1, gg - GreenOf(p));
    spread(2, bb - BlueOf(p));
}

}  // namespace varnelo

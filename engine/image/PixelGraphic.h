#pragma once
// The engine's picture: 1, 4, 8 or 24 bits per pixel in rows stored bottom-up and
// padded to 4 bytes, a palette of up to 256 colours with its identity, the settings
// that govern colour mapping and resampling, and change and progress events.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/color/ColorMemo.h"
#include "engine/color/PaletteIdent.h"
#include "engine/color/Rgb.h"
#include "engine/core/Events.h"
#include "engine/core/PixelMemory.h"

namespace varnelo {

// 1, 4, 8 or 24 bits per pixel.
enum class DepthClass : std::uint8_t { Bits1, Bits4, Bits8, Bits24 };

// How a picture is resampled when it is the target of a stretch, per axis.
enum class TStretchMode : std::uint8_t { smFast, smMedium, smPrecise };

// What a reader or a save does with a warning.
enum class TPGWarningAction : std::uint8_t { pgwaIgnore, pgwaOKBox, pgwaOKCancelBox, pgwaRaise };

constexpr int BitsPerPixelOf(DepthClass depth) {
    constexpr int bits[] = {1, 4, 8, 24};
    return bits[static_cast<int>(depth)];
}
// Palette capacity: 2, 16, 256, or 0 at 24 bits.
constexpr int ColorCountOf(DepthClass depth) { return depth == DepthClass::Bits24 ? 0 : 1 << BitsPerPixelOf(depth); }
// Bytes of one stored row, padded to a multiple of 4.
constexpr std::int64_t BytesPerLineOf(std::int64_t width, DepthClass depth) {
    return (BitsPerPixelOf(depth) * width + 31) / 32 * 4;
}
// 1, 4, 8, 24 → depth class; any other count raises EPGInvalidBitCountNum.
DepthClass BitCountToDepthClass(int bitsPerPixel);
// The palette index at column x of a stored row of a palette depth: bits and nibbles
// from the high end of each byte.
constexpr int StoredIndex(const std::uint8_t* row, int x, DepthClass depth) {
    switch (depth) {
        case DepthClass::Bits1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case DepthClass::Bits4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        default: return row[x];
    }
}
// Stores a palette index at column x of a stored row of a palette depth, the other pixels
// of its byte untouched: at 1 bit index 1 sets the bit and any other clears it, at 4 bits
// the low nibble is stored.
constexpr void StoreIndex(std::uint8_t* row, int x, DepthClass depth, std::uint32_t index) {
    switch (depth) {
        case DepthClass::Bits1: {
            const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = static_cast<std::uint8_t>(index == 1 ? row[x >> 3] | mask : row[x >> 3] & ~mask);
            break;
        }
        case DepthClass::Bits4: {
            std::uint8_t& byte = row[x >> 1];
            byte = static_cast<std::uint8_t>((x & 1) ? (byte & 0xF0) | (index & 0x0F) : (byte & 0x0F) | (index & 0x0F) << 4);
            break;
        }
        default: row[x] = static_cast<std::uint8_t>(index);
    }
}

// The largest pixel memory a picture may have; larger sizes raise EPGInvalidSize.
inline constexpr std::int64_t MaxImageSize = std::int64_t{1} << 32;
// Whether SetSize takes a picture of that size and depth, memory permitting: a row of at
// most 2^31 - 1 bytes (BytesPerLine is a 32-bit count, also for an empty picture) and at
// most MaxImageSize bytes in all.
constexpr bool SizeFits(std::int64_t width, std::int64_t height, DepthClass depth) {
    if (width < 0 || height < 0 || width > std::numeric_limits<std::int32_t>::max()) return false;
    const std::int64_t bytesPerLine = BytesPerLineOf(width, depth);
    // The row is tested first, so that the product cannot overflow.
    return bytesPerLine <= std::numeric_limits<std::int32_t>::max() && bytesPerLine * height <= MaxImageSize;
}

class TPixelGraphic;

// Drawing on a picture belongs to the desktop floor, which installs a factory for
// these. The engine only tells a canvas when its drawing surface goes stale and
// asks it to finish pending drawing before touching the pixels itself.
class TCanvasBase {
public:
    virtual ~TCanvasBase() = default;
    // The picture's pixels or colour table changed: drop any surface built on them.
    virtual void ReleaseHandle() = 0;
    // Completes drawing that is not yet in the pixel memory.
    virtual void Flush() = 0;
};
using TCanvasFactory = std::function<std::unique_ptr<TCanvasBase>(TPixelGraphic&)>;
void SetCanvasFactory(TCanvasFactory factory);

class TPixelGraphic {
public:
    TPixelGraphic();
    ~TPixelGraphic();
    TPixelGraphic(const TPixelGraphic&) = delete;
    TPixelGraphic& operator=(const TPixelGraphic&) = delete;

    // Geometry. SetSize gives new, zeroed pixels, or clears the picture when nothing changes.
    void SetSize(int width, int height, DepthClass depth);
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    DepthClass GetDepthClass() const { return depth_; }
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthClass(DepthClass depth);
    int GetBitsPerPixel() const { return BitsPerPixelOf(depth_); }
    int GetColorCount() const { return ColorCountOf(depth_); }
    bool GetEmpty() const { return bits_ == nullptr; }
    std::int64_t ImageSize() const { return imageSize_; }
    int BytesPerLine() const { return bytesPerLine_; }

    // Pixel memory, bottom-up. Both complete pending drawing first.
    std::uint8_t* Bits();
    const std::uint8_t* Bits() const;
    // The stored bytes of row y (0 at the top); y must lie inside the picture.
    std::span<std::uint8_t> ScanLine(int y);
    std::span<const std::uint8_t> ScanLine(int y) const;

    // A palette index, or at 24 bits the colour. Outside: 0, or EPGXYIndexOutOfRange with RangeCheck.
    std::uint32_t GetRawPixel(int x, int y);
    void SetRawPixel(int x, int y, std::uint32_t value);
    TRGB GetPixelColor(int x, int y);
    void SetPixelColor(int x, int y, TRGB color);
    // Every pixel := the stored value of the background colour.
    void Clear();

    // Palette.
    int GetPaletteCount() const { return static_cast<int>(palette_.size()); }
    TPaletteIdent GetPaletteIdent() const { return paletteIdent_; }
    // For a true-colour picture the index itself.
    TRGB GetPaletteEntry(int index) const;
    void SetPaletteCount(int count);
    void SetPaletteEntry(int index, TRGB color);
    std::span<const TRGB> Palette() const { return palette_; }
    // The standard palette of ident, or a cleared or relabelled palette.
    void SetPaletteIdent(TPaletteIdent ident);
    // Sets IsGray and the identity from the palette held.
    void IdentifyPalette();
    // The logical palette made from the palette, rebuilt when stale; nullptr when there is none.
    const std::vector<TRGB>* GetPalette();
    bool PaletteHandleStale() const { return paletteHandleStale_; }

    // The bitmap-info header (40 bytes) and colour table; empty while the picture is empty.
    std::span<const std::uint8_t> BitmapInfo() const { return bitmapInfo_; }
    // The colour table the pixels are shown with, the one of the bitmap-info block:
    // GetColorCount() entries; none at 24 bits or while the picture is empty.
    std::vector<TRGB> ColorTable() const;

    // Colour search.
    int ColorToIndex(TRGB color);
    bool GetRGBWeighting() const { return rgbWeighting_; }
    void SetRGBWeighting(bool on);
    bool GetFastUnknownPalette() const { return fastUnknownPalette_; }
    void SetFastUnknownPalette(bool on);
    void FreeColorCache();

    // Error diffusion while colours are written into a palette picture.
    void PrepareDither();
    void NextDitherRow();
    // (r, g, b) is the undithered colour of pixel (x, y), each 0..255.
    void DitherPixel(int x, int y, int r, int g, int b);
    // Row y from column firstColumn on, colors[i] the undithered colour of column
    // firstColumn + i: the same as DitherPixel (DitherRow) or SetPixelColor (MapRow) for
    // each pixel, left to right on even rows and right to left on odd ones.
    void DitherRow(int y, std::span<const Bgr> colors, int firstColumn);
    void MapRow(int y, std::span<const Bgr> colors, int firstColumn);
    void FreeDitherBuffers();
    bool GetDither() const { return dither_; }
    void SetDither(bool on) { dither_ = on; }
    std::uint8_t GetDitherErrorLimit() const { return ditherErrorLimit_; }
    void SetDitherErrorLimit(std::uint8_t limit) { ditherErrorLimit_ = limit; }
    bool GetDitherErrorLimitAuto() const { return ditherErrorLimitAuto_; }
    void SetDitherErrorLimitAuto(bool on) { ditherErrorLimitAuto_ = on; }
    bool GetDitherErrorLimitSoft() const { return ditherErrorLimitSoft_; }
    void SetDitherErrorLimitSoft(bool on) { ditherErrorLimitSoft_ = on; }

    // Plain settings.
    TRGB GetBackGroundColor() const { return backGroundColor_; }
    void SetBackGroundColor(TRGB color) { backGroundColor_ = color; }
    long double GetGamma() const { return gamma_; }
    void SetGamma(long double gamma) { gamma_ = gamma; }
    bool GetFastRead() const { return fastRead_; }
    void SetFastRead(bool on) { fastRead_ = on; }
    TStretchMode GetStretchMode() const { return stretchMode_; }
    void SetStretchMode(TStretchMode mode) { stretchMode_ = mode; }
    TPGWarningAction GetReadWarningAction() const { return readWarningAction_; }
    void SetReadWarningAction(TPGWarningAction action) { readWarningAction_ = action; }
    TPGWarningAction GetSaveColorResWarningAction() const { return saveColorResWarningAction_; }
    void SetSaveColorResWarningAction(TPGWarningAction action) { saveColorResWarningAction_ = action; }

    // Fields their users read and write directly.
    bool RangeCheck = false;          // raw access outside the picture raises
    bool SkipRealizePalette = false;  // drawing selects the palette without realizing it
    bool IsGray = false;              // every palette entry is a grey

    // The picture becomes a copy of source (nullptr: empty and 24-bit), with one OnChange.
    void Assign(const TPixelGraphic* source);
    void Assign(const TPixelGraphic& source) { Assign(&source); }

    // Events, called only while assigned.
    TNotifyEvent OnChange;
    TNotifyEvent OnProgressStart;
    TPGProgressEvent OnProgress;
    TNotifyEvent OnProgressEnd;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    // OnChange with this picture as Sender, unless inside BeginUpdate/EndUpdate.
    void DoChange();
    int UpdateCount() const { return updateCount_; }

    // The progress frame of long operations; Progress gives the handler's Abort.
    void ProgressStart(void* sender);
    bool Progress(void* sender, int step, int max);
    void ProgressEnd(void* sender);

    // The drawing canvas, made on first request; nullptr when no desktop floor is installed.
    TCanvasBase* GetCanvas();
    void ReleaseCanvasHandle();
    bool GdiFlushPending() const { return gdiFlushPending_; }
    // Finishes drawing that the canvas has batched, when any may be pending.
    void CompletePendingDrawing() const;

private:
    void BuildBitmapInfo();
    void WriteColorTableEntry(int index, TRGB color);
    std::uint8_t* PixelAddress(int y) const;
    // Whether the row can take the whole-row path; then the colour cache is built and
    // pending drawing completed.
    bool RowSearchReady(int y, std::span<const Bgr> colors, int firstColumn);
    // Seeds the 5-6-5 colour cache from the palette.
    void BuildColorCache();
    // ColorToIndex's answer without the memo.
    int SearchColor(TRGB color);

    TRGB backGroundColor_ = 0;
    DepthClass depth_ = DepthClass::Bits24;
    TPixelMemory bits_;
    std::vector<std::uint8_t> bitmapInfo_;
    std::unique_ptr<TCanvasBase> canvas_;
    bool dither_ = true;
    std::uint8_t ditherErrorLimit_ = 32;
    bool ditherErrorLimitAuto_ = true;
    bool ditherErrorLimitSoft_ = true;
    std::vector<std::int32_t> ditherLimitTable_;    // t(e) for e = -255..255
    std::vector<std::int32_t> ditherErrorRow_;      // (Width + 2) cells of r, g, b, in 16ths
    std::vector<std::int32_t> ditherNextErrorRow_;
    std::vector<std::int16_t> ditherLimitBySum_;      // t(round(s)) for sums s = -4096..4095, made from
    std::vector<std::int32_t> ditherLimitBySumFrom_;  // this copy of the limit table
    bool fastUnknownPalette_ = true;
    bool fastRead_ = false;
    int height_ = 0;
    long double gamma_;
    std::int64_t imageSize_ = 0;
    int bytesPerLine_ = 0;
    int updateCount_ = 0;
    std::vector<TRGB> logicalPalette_;
    bool hasLogicalPalette_ = false;
    std::unique_ptr<std::uint8_t[]> colorCache_;       // 65536 palette indices, 5-6-5 cells
    std::unique_ptr<std::uint8_t[]> colorCacheValid_;  // one fill bit per cell
    bool colorCacheRebuild_ = true;
    TColorMemo colorMemo_;
    bool paletteHandleStale_ = false;
    std::vector<TRGB> palette_;
    TPaletteIdent paletteIdent_ = TPaletteIdent::pTrueColor;
    bool rgbWeighting_ = true;
    TStretchMode stretchMode_ = TStretchMode::smPrecise;
    TPGWarningAction readWarningAction_ = TPGWarningAction::pgwaOKCancelBox;
    TPGWarningAction saveColorResWarningAction_ = TPGWarningAction::pgwaOKCancelBox;
    mutable bool gdiFlushPending_ = false;
    int width_ = 0;
};

}  // namespace varnelo

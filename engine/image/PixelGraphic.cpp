/*
 * Keeps a picture's pixel memory, bitmap header with colour table, palette and derived caches in
 * step with one another. SetSize lays out the memory and header for a geometry, and the pixel and
 * palette methods then work on them. Drawing through the canvas is only marked as pending, so
 * pixel access first passes through CompletePendingDrawing. Palette changes release the canvas
 * handle, forget cached colour matches and mark the logical palette stale. OnChange is held back
 * while updateCount_ is not zero.
 */
#include "engine/image/PixelGraphic.h"

#include <cstring>
#include <limits>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/LittleEndian.h"
#include "engine/core/ScopeExit.h"
#include "engine/core/Settings.h"

namespace varnelo {

namespace {

TCanvasFactory& CanvasFactory() {
    // A local static is built on first use, so a factory can be set even during static
    // initialisation elsewhere.
    static TCanvasFactory factory;
    return factory;
}

constexpr int BitmapInfoHeaderSize = 40;

[[noreturn]] void ThrowOutOfRange() {
    throw EPGXYIndexOutOfRange({.de = "X-Y-Index außerhalb des zulässigen Bereiches", .en = "X-Y-index out of range"});
}

}  // namespace

// A graphic that already has its canvas keeps it; GetCanvas asks the factory only while there is
// none.
void SetCanvasFactory(TCanvasFactory factory) { CanvasFactory() = std::move(factory); }

DepthClass BitCountToDepthClass(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1: return DepthClass::Bits1;
        case 4: return DepthClass::Bits4;
        case 8: return DepthClass::Bits8;
        case 24: return DepthClass::Bits24;
    }
    throw EPGInvalidBitCountNum({.de = "Ungültiger Wert für Bits pro Pixel", .en = "Invalid number of bits per pixel"});
}

TPixelGraphic::TPixelGraphic() : gamma_(EngineSettings().ScreenGamma) {}

TPixelGraphic::~TPixelGraphic() {
    // Runs first, while the canvas and the pixel memory both still exist.
    CompletePendingDrawing();
    FreeDitherBuffers();
    FreeColorCache();
}

void TPixelGraphic::CompletePendingDrawing() const {
    if (!gdiFlushPending_) return;
    // Lowered before the flush, so a pixel access made from within Flush does not start a second
    // one.
    gdiFlushPending_ = false;
    if (canvas_) canvas_->Flush();
}

// Returns null when no factory is set. Each call marks drawing as pending, since the caller may
// draw at once; whoever keeps the pointer past a pixel access must fetch it again before drawing
// more.
TCanvasBase* TPixelGraphic::GetCanvas() {
    if (!canvas_ && CanvasFactory()) canvas_ = CanvasFactory()(*this);
    if (canvas_) gdiFlushPending_ = true;
    return canvas_.get();
}

void TPixelGraphic::ReleaseCanvasHandle() {
    if (canvas_) canvas_->ReleaseHandle();
}

// An unchanged geometry is only cleared and keeps its memory; any other call discards the old
// pixels without converting them. The arguments are checked before any member changes, so a
// refused size leaves the picture as it was.
void TPixelGraphic::SetSize(int width, int height, DepthClass depth) {
    if (width < 0) throw EPGInvalidSize({.de = "Negative Breite", .en = "Negative width"});
    if (height < 0) throw EPGInvalidSize({.de = "Negative Höhe", .en = "Negative height"});
    if (width == width_ && height == height_ && depth == depth_) {
        Clear();
        return;
    }
    // A row too long for BytesPerLine, even of an empty picture, is refused like too much memory.
    if (!SizeFits(width, height, depth))
        throw EPGInvalidSize(Localized({.de = "Bild zu groß: ", .en = "Picture too large: "}) + std::to_string(width) + " × " +
                             std::to_string(height) + Localized({.de = " Pixel", .en = " pixels"}));
    const std::int64_t bytesPerLine = BytesPerLineOf(width, depth);
    const std::int64_t imageSize = bytesPerLine * height;

    width_ = width;
    height_ = height;
    depth_ = depth;
    // Pending drawing and the canvas handle belong to the old memory, so both are dealt with
    // before bits_ is released.
    CompletePendingDrawing();
    ReleaseCanvasHandle();
    bits_.reset();
    bitmapInfo_.clear();
    bitmapInfo_.shrink_to_fit();
    bytesPerLine_ = static_cast<int>(bytesPerLine);
    imageSize_ = imageSize;

    // An empty picture gets neither memory nor header, and its palette stays as it is.
    if (imageSize_ > 0) {
        const int capacity = ColorCountOf(depth);
        if (GetPaletteCount() > capacity) SetPaletteCount(capacity);
        // Follows the cut above, because SetPaletteCount replaces the identity whenever the count
        // changes.
        if (depth == DepthClass::Bits24) paletteIdent_ = TPaletteIdent::pTrueColor;
        bits_ = AllocatePixelMemory(static_cast<std::size_t>(imageSize_));
        if (!bits_) {
            // A failed allocation leaves a 0 × 0 picture, so later pixel access fails the bounds
            // test instead of reaching for missing memory.
            imageSize_ = 0;
            bytesPerLine_ = 0;
            width_ = height_ = 0;
            throw EPGInvalidSize(Localized({.de = "Nicht genug Speicher für ein Bild von ", .en = "Not enough memory for a picture of "}) +
                                 std::to_string(width) + " × " + std::to_string(height) + Localized({.de = " Pixeln", .en = " pixels"}));
        }
        BuildBitmapInfo();
    }
    DoChange();
}

// Lays out a Windows bitmap header followed by four bytes per colour. Fields not written here stay
// 0 from the assign, among them the compression at offset 16, which marks plain uncompressed
// pixels.
void TPixelGraphic::BuildBitmapInfo() {
    const int capacity = ColorCountOf(depth_);
    bitmapInfo_.assign(BitmapInfoHeaderSize + 4 * capacity, 0);
    std::uint8_t* h = bitmapInfo_.data();
    PutLE32(h + 0, BitmapInfoHeaderSize);
    PutLE32(h + 4, static_cast<std::uint32_t>(width_));
    // A positive height declares the rows bottom-up, which is how PixelAddress finds them.
    PutLE32(h + 8, static_cast<std::uint32_t>(height_));
    PutLE16(h + 12, 1);
    PutLE16(h + 14, static_cast<std::uint16_t>(GetBitsPerPixel()));
    PutLE32(h + 20, static_cast<std::uint32_t>(imageSize_));
    PutLE32(h + 32, static_cast<std::uint32_t>(capacity));
    // Slots beyond the palette repeat entry 0: with 3 entries, the slots from 3 on all get
    // palette_[0].
    const TRGB filler = palette_.empty() ? 0 : palette_[0];
    for (int i = 0; i < capacity; ++i) WriteColorTableEntry(i, i < GetPaletteCount() ? palette_[i] : filler);
}

// Reads the bytes of the header rather than palette_, so the result is empty until a picture has
// memory.
std::vector<TRGB> TPixelGraphic::ColorTable() const {
    if (bitmapInfo_.empty()) return {};
    std::vector<TRGB> table(static_cast<std::size_t>(GetColorCount()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint8_t* entry = bitmapInfo_.data() + BitmapInfoHeaderSize + 4 * i;
        table[i] = MakeRGB(entry[2], entry[1], entry[0]);
    }
    return table;
}

// Does no checks: the header must exist and index must lie below the capacity of the depth. Bytes
// are stored blue, green, red.
void TPixelGraphic::WriteColorTableEntry(int index, TRGB color) {
    std::uint8_t* entry = bitmapInfo_.data() + BitmapInfoHeaderSize + 4 * index;
    entry[0] = static_cast<std::uint8_t>(BlueOf(color));
    entry[1] = static_cast<std::uint8_t>(GreenOf(color));
    entry[2] = static_cast<std::uint8_t>(RedOf(color));
    entry[3] = 0;
}

void TPixelGraphic::SetWidth(int width) {
    // The test matters, as SetSize with the same geometry would clear the picture.
    if (width != width_) SetSize(width, height_, depth_);
}

void TPixelGraphic::SetHeight(int height) {
    if (height != height_) SetSize(width_, height, depth_);
}

void TPixelGraphic::SetDepthClass(DepthClass depth) {
    if (depth != depth_) SetSize(width_, height_, depth);
}

// The pointer is valid until SetSize replaces the memory, and drawing done through the canvas
// afterwards needs another call to be flushed.
std::uint8_t* TPixelGraphic::Bits() {
    CompletePendingDrawing();
    return bits_.get();
}

const std::uint8_t* TPixelGraphic::Bits() const {
    CompletePendingDrawing();
    return bits_.get();
}

// The last row comes first in memory: with 10 rows of 32 bytes, y = 0 starts at 9 * 32 = 288 and y
// = 9 at 0. The caller checks y; the cast keeps the product in 64 bits.
std::uint8_t* TPixelGraphic::PixelAddress(int y) const {
    return bits_.get() + static_cast<std::int64_t>(height_ - 1 - y) * bytesPerLine_;
}

// y is not checked and must be a row of a picture that has memory. The span covers the whole
// stored row, bytesPerLine_ long.
std::span<std::uint8_t> TPixelGraphic::ScanLine(int y) {
    CompletePendingDrawing();
    return {PixelAddress(y), static_cast<std::size_t>(bytesPerLine_)};
}

std::span<const std::uint8_t> TPixelGraphic::ScanLine(int y) const {
    CompletePendingDrawing();
    return {PixelAddress(y), static_cast<std::size_t>(bytesPerLine_)};
}

// Gives the palette index at 1, 4 and 8 bits, and the colour itself at 24. Outside the picture it
// raises if RangeCheck is set and otherwise returns 0, which can't be told from a real 0.
std::uint32_t TPixelGraphic::GetRawPixel(int x, int y) {
    CompletePendingDrawing();
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !bits_) {
        if (RangeCheck) ThrowOutOfRange();
        return 0;
    }
    const std::uint8_t* row = PixelAddress(y);
    if (depth_ != DepthClass::Bits24) return static_cast<std::uint32_t>(StoredIndex(row, x, depth_));
    const std::uint8_t* p = row + 3 * x;
    return MakeRGB(p[2], p[1], p[0]);
}

void TPixelGraphic::SetRawPixel(int x, int y, std::uint32_t value) {
    CompletePendingDrawing();
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !bits_) {
        if (RangeCheck) ThrowOutOfRange();
        return;
    }
    std::uint8_t* row = PixelAddress(y);
    switch (depth_) {
        case DepthClass::Bits1:
        case DepthClass::Bits4:
        case DepthClass::Bits8: StoreIndex(row, x, depth_, value); break;
        case DepthClass::Bits24: {
            std::uint8_t* p = row + 3 * x;
            // Red sits in the low byte of the value but last in memory: 0x336699 is stored as 33
            // 66 99, blue first.
            p[0] = static_cast<std::uint8_t>(value >> 16);
            p[1] = static_cast<std::uint8_t>(value >> 8);
            p[2] = static_cast<std::uint8_t>(value);
            break;
        }
    }
}

// With RangeCheck off, a coordinate outside a palette picture reads as raw 0 and so gets whatever
// GetPaletteEntry(0) gives, which raises on an empty palette.
TRGB TPixelGraphic::GetPixelColor(int x, int y) {
    std::uint32_t raw = GetRawPixel(x, y);
    return depth_ == DepthClass::Bits24 ? raw : GetPaletteEntry(static_cast<int>(raw));
}

void TPixelGraphic::SetPixelColor(int x, int y, TRGB color) {
    SetRawPixel(x, y, depth_ == DepthClass::Bits24 ? color : static_cast<std::uint32_t>(ColorToIndex(color)));
}

void TPixelGraphic::Clear() {
    CompletePendingDrawing();
    if (!bits_ || width_ == 0 || height_ == 0) return;
    const std::uint32_t value = static_cast<std::uint32_t>(ColorToIndex(backGroundColor_));
    // Zero bytes mean value 0 for every pixel at any depth, so one memset replaces the pixel loop.
    if (value == 0) {
        std::memset(bits_.get(), 0, static_cast<std::size_t>(imageSize_));
    } else {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) SetRawPixel(x, y, value);
    }
    DoChange();
}

TRGB TPixelGraphic::GetPaletteEntry(int index) const {
    // Here the index is already the colour, so no palette is looked up.
    if (paletteIdent_ == TPaletteIdent::pTrueColor) return static_cast<TRGB>(index);
    if (index < 0 || index >= GetPaletteCount())
        throw EPGInvalidPaletteIndex({.de = "Ungültiger Palettenindex", .en = "Invalid palette index"});
    return palette_[index];
}

// A palette holds at most 256 entries at any depth; the colour table only the
// capacity of the depth, so entries beyond it live in the palette alone.
void TPixelGraphic::SetPaletteCount(int count) {
    if (count < 0) count = 0;
    if (count > 256) count = 256;
    // A new length ends any known identity, and added entries start as black. With an equal count
    // the identity stays, pTrueColor included, but the caches below are dropped all the same.
    if (count != GetPaletteCount()) {
        CompletePendingDrawing();
        ReleaseCanvasHandle();
        palette_.resize(static_cast<std::size_t>(count), 0);
        paletteIdent_ = count == 0 ? TPaletteIdent::pNone : TPaletteIdent::pUnknown;
        colorMemo_.Forget();
        if (!bitmapInfo_.empty()) PutLE32(bitmapInfo_.data() + 32, static_cast<std::uint32_t>(count));
    }
    paletteHandleStale_ = true;
    FreeColorCache();
}

// Needs a count set beforehand, since pNone is refused. Each call falls back to pUnknown, so a
// caller that knows the identity assigns it after the last entry.
void TPixelGraphic::SetPaletteEntry(int index, TRGB color) {
    if (paletteIdent_ == TPaletteIdent::pTrueColor || paletteIdent_ == TPaletteIdent::pNone)
        throw EPGNoPalette({.de = "Keine Palette", .en = "NoPalette"});
    if (index < 0 || index >= GetPaletteCount())
        throw EPGInvalidPaletteIndex({.de = "Ungültiger Palettenindex", .en = "Invalid palette index"});
    ReleaseCanvasHandle();
    if (!bitmapInfo_.empty() && index < ColorCountOf(depth_)) WriteColorTableEntry(index, color);
    palette_[index] = color;
    paletteIdent_ = TPaletteIdent::pUnknown;
    colorMemo_.Forget();
    paletteHandleStale_ = true;
    FreeColorCache();
}

// Called on palette changes, so that nothing worked out from the old colours is used again.
void TPixelGraphic::FreeColorCache() {
    colorCacheRebuild_ = true;
    colorCache_.reset();
    colorCacheValid_.reset();
}

// Ends a dither run: with these buffers empty, DitherPixel falls back to SetPixelColor.
void TPixelGraphic::FreeDitherBuffers() {
    ditherLimitTable_ = {};
    ditherErrorRow_ = {};
    ditherNextErrorRow_ = {};
    ditherLimitBySum_ = {};
    ditherLimitBySumFrom_ = {};
}

// Copies pixels, palette and settings, but not the canvas or the event handlers. Null gives an
// empty 24-bit picture. The update bracket joins the inner changes into one OnChange and is closed
// even when a step raises.
void TPixelGraphic::Assign(const TPixelGraphic* source) {
    BeginUpdate();
    const TScopeExit endUpdate([this] { EndUpdate(); });

    if (source == nullptr) {
        SetSize(0, 0, DepthClass::Bits24);
        return;
    }
    if (source == this) return;
    CompletePendingDrawing();
    source->CompletePendingDrawing();
    // At an unchanged geometry SetSize would clear, which the copy overwrites anyway and which
    // raises on a palette depth without palette.
    if (source->GetWidth() != width_ || source->GetHeight() != height_ || source->GetDepthClass() != depth_)
        SetSize(source->GetWidth(), source->GetHeight(), source->GetDepthClass());
    // Equal geometry, ensured just above, makes both blocks the same size.
    if (imageSize_ > 0) std::memcpy(bits_.get(), source->bits_.get(), static_cast<std::size_t>(imageSize_));
    SetPaletteIdent(source->paletteIdent_);
    SetPaletteCount(source->GetPaletteCount());
    backGroundColor_ = source->backGroundColor_;
    dither_ = source->dither_;
    ditherErrorLimit_ = source->ditherErrorLimit_;
    ditherErrorLimitAuto_ = source->ditherErrorLimitAuto_;
    ditherErrorLimitSoft_ = source->ditherErrorLimitSoft_;
    fastUnknownPalette_ = source->fastUnknownPalette_;
    gamma_ = source->gamma_;
    rgbWeighting_ = source->rgbWeighting_;
    stretchMode_ = source->stretchMode_;
    readWarningAction_ = source->readWarningAction_;
    RangeCheck = source->RangeCheck;
    saveColorResWarningAction_ = source->saveColorResWarningAction_;
    for (int i = 0; i < GetPaletteCount(); ++i) SetPaletteEntry(i, source->GetPaletteEntry(i));
    // The entry loop has left the identity at pUnknown, so it is derived afresh from the copied
    // colours.
    IdentifyPalette();
}

// Nested updates report once, when the outermost one brings the count back to 0.
void TPixelGraphic::EndUpdate() {
    --updateCount_;
    DoChange();
}

void TPixelGraphic::DoChange() {
    if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TPixelGraphic::ProgressStart(void* sender) {
    if (OnProgressStart) OnProgressStart(sender);
}

// Returns true when the handler asks to abort; without a handler the work goes on.
bool TPixelGraphic::Progress(void* sender, int step, int max) {
    bool abort = false;
    if (OnProgress) OnProgress(sender, step, max, abort);
    return abort;
}

void TPixelGraphic::ProgressEnd(void* sender) {
    if (OnProgressEnd) OnProgressEnd(sender);
}

}  // namespace varnelo

/*
 * Fills a row with Bgr pixels, copying the stored bytes at 24 bits and otherwise turning each
 * pixel's index into its palette colour.
 */
#include "engine/processing/ColorRow.h"

#include <cstring>

namespace varnelo {

void ReadColorRow(const TPixelGraphic& source, int y, std::span<Bgr> row) {
    const std::uint8_t* raw = source.ScanLine(y).data();
    const int width = static_cast<int>(row.size());
    switch (source.GetDepthClass()) {
        // The byte count comes from row, so a row longer than the source's width would read past
        // the scan line.
        case DepthClass::Bits24: std::memcpy(row.data(), raw, row.size_bytes()); return;
        case DepthClass::Bits1:
            for (int x = 0; x < width; ++x) row[x] = Bgr::FromRGB(source.GetPaletteEntry(StoredIndex(raw, x, DepthClass::Bits1)));
            return;
        case DepthClass::Bits4:
            for (int x = 0; x < width; ++x) row[x] = Bgr::FromRGB(source.GetPaletteEntry(StoredIndex(raw, x, DepthClass::Bits4)));
            return;
        case DepthClass::Bits8:
            for (int x = 0; x < width; ++x) row[x] = Bgr::FromRGB(source.GetPaletteEntry(raw[x]));
            return;
    }
}

}  // namespace varnelo

#include "engine/formats/PalettePadding.h"

#include <algorithm>
#include <utility>

namespace varnelo {

void PadPaletteToIndicesUsed(TPixelGraphic& picture) {
    const int capacity = picture.GetColorCount();
    const int count = picture.GetPaletteCount();
    if (count >= capacity || picture.GetEmpty()) return;
    const DepthClass depth = picture.GetDepthClass();
    const TPixelGraphic& pixels = picture;
    int highest = 0;
    for (int y = 0; y < picture.GetHeight() && highest < capacity - 1; ++y) {
        const std::uint8_t* row = pixels.ScanLine(y).data();
        for (int x = 0; x < picture.GetWidth(); ++x) highest = std::max(highest, StoredIndex(row, x, depth));
    }
    if (highest >= count) picture.SetPaletteCount(highest + 1);
}

}  // namespace varnelo

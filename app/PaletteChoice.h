#pragma once
// The three palette combo boxes of the result page as plain data: which rows of PaletteTable
// each lists, which is selected and which depth radio is ticked, filled and read back as
// the window does it.

#include <QString>
#include <QStringList>
#include <array>

namespace varnelo {

struct TPaletteCombos {
    // The names listed per depth 0..2 (1, 4 and 8 bits), sorted.
    std::array<QStringList, 3> Items;
    // The selected item per depth, -1 for none.
    std::array<int, 3> Selected = {-1, -1, -1};
    // The ticked depth radio, 0..3.
    int CheckedDepth = 3;
};

// The depth class whose palette holds n colours: 0 up to 2, 1 up to 16, 2 up to 256, and 3
// for none (n ≤ 0) or too many.
int PaletteSizeClass(int n);

// Lists the names, in the current Language, of every row that fits (fixed rows always; an optimized, individual or source row only
// at the depth whose palette holds that many colours), then selects the defaults, the last
// choices (ComboPaletteSelection) and the current choice (PaletteSelection), ticking its radio.
void FillPaletteCombos(TPaletteCombos& combos, int sourcePaletteCount, int individualPaletteCount,
                       int optimizedPaletteSize);
// Selects the row in its depth's list, matched by either name, and with checkRadio ticks its
// depth; false when the row is not listed. The True-Color row only ticks its radio.
bool SelectPaletteEntry(TPaletteCombos& combos, int row, bool checkRadio);
// ComboPaletteSelection from each list's selected name and PaletteSelection from the ticked depth.
void ReadPaletteSelection(const TPaletteCombos& combos);

}  // namespace varnelo

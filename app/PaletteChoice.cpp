/*
 * Carries the palette choice between the settings and three lists, one for each of the depths 0 to
 * 2; depth 3 has no list, only its radio mark. FillPaletteCombos lists the table rows that fit the
 * palettes at hand and restores the selections, and ReadPaletteSelection writes them back as table
 * rows. The two are linked by the entries' names alone.
 */
#include "app/PaletteChoice.h"

#include <algorithm>

#include "app/Settings.h"
#include "platform/Language.h"

namespace varnelo {

namespace {

int DepthOf(const TPaletteTableEntry& entry) { return static_cast<int>(entry.Depth); }

// Either language matches, so a list filled before a change of language still finds its rows.
bool NameOf(const TPaletteTableEntry& entry, const QString& name) {
    return name == QString::fromUtf8(entry.Name.de) || name == QString::fromUtf8(entry.Name.en);
}

}  // namespace

// The classes are numbered like the depths: 2 colours give 0, 16 give 1, 17 to 256 give 2. A count
// outside 1 to 256 gives 3, which matches no list.
int PaletteSizeClass(int n) {
    if (n <= 0 || n > 256) return 3;
    return n <= 2 ? 0 : n <= 16 ? 1 : 2;
}

void FillPaletteCombos(TPaletteCombos& combos, int sourcePaletteCount, int individualPaletteCount,
                       int optimizedPaletteSize) {
    const int sourceClass = PaletteSizeClass(sourcePaletteCount);
    const int individualClass = PaletteSizeClass(individualPaletteCount);
    const int optimizedClass = PaletteSizeClass(optimizedPaletteSize);
    for (QStringList& items : combos.Items) items.clear();
    combos.Selected = {-1, -1, -1};
    for (const TPaletteTableEntry& entry : PaletteTable) {
        const int depth = DepthOf(entry);
        if (depth == 3) continue;
        // The first flag that is set decides; a row with none of them is listed whatever the
        // sizes.
        const bool listed = entry.Optimized    ? optimizedClass == depth
                            : entry.Individual ? individualClass == depth
                            : entry.FromSource ? sourceClass == depth
                                               : true;
        if (listed) combos.Items[depth] << UiText(entry.Name);
    }
    // Sorting must come before any selecting, because Selected holds positions in the sorted
    // lists.
    for (QStringList& items : combos.Items)
        std::sort(items.begin(), items.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    // Later calls override earlier ones: fixed rows first, then each list's remembered row, then
    // the current palette. A row that is not listed changes nothing, so the earlier selection
    // stands.
    for (int row : {0, 7, 14, 18}) SelectPaletteEntry(combos, row, false);
    for (int row : ComboPaletteSelection) SelectPaletteEntry(combos, row, false);
    const TPaletteTableEntry& current = PaletteTable[AppSettings.PaletteSelection];
    if (current.Optimized || current.Individual || current.FromSource) {
        const std::array<int, 3> rows = current.Optimized ? std::array{3, 10, 18}
                                        : current.Individual ? std::array{2, 9, 17}
                                                             : std::array{1, 8, 16};
        // All three rows are tried, since the palette's size class may differ from that of the
        // stored row.
        for (int row : rows) SelectPaletteEntry(combos, row, true);
    } else {
        SelectPaletteEntry(combos, AppSettings.PaletteSelection, true);
    }
}

bool SelectPaletteEntry(TPaletteCombos& combos, int row, bool checkRadio) {
    const TPaletteTableEntry& entry = PaletteTable[row];
    const int depth = DepthOf(entry);
    if (depth == 3) {
        if (checkRadio) combos.CheckedDepth = 3;
        return checkRadio;
    }
    const QStringList& items = combos.Items[depth];
    const auto found = std::find_if(items.begin(), items.end(), [&](const QString& name) { return NameOf(entry, name); });
    if (found == items.end()) return false;
    combos.Selected[depth] = static_cast<int>(found - items.begin());
    if (checkRadio) combos.CheckedDepth = depth;
    return true;
}

void ReadPaletteSelection(const TPaletteCombos& combos) {
    for (int depth = 0; depth < 3; ++depth) {
        const int selected = combos.Selected[depth];
        const QString name = selected >= 0 && selected < combos.Items[depth].size() ? combos.Items[depth][selected] : QString();
        for (int row = 0; row < PaletteTableSize; ++row) {
            if (DepthOf(PaletteTable[row]) != depth || !NameOf(PaletteTable[row], name)) continue;
            ComboPaletteSelection[depth] = static_cast<std::uint8_t>(row);
            // Each list's row is remembered, but only the checked depth's row becomes the current
            // palette.
            if (combos.CheckedDepth == depth) AppSettings.PaletteSelection = static_cast<std::uint8_t>(row);
            break;
        }
    }
    if (combos.CheckedDepth == 3) AppSettings.PaletteSelection = TrueColorSelection;
}

}  // namespace varnelo

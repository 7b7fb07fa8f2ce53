#pragma once
// The one loop that writes true-colour rows into a picture: it reports progress, honours
// abort, maps onto the palette (error diffusion over serpentine rows, or the nearest
// colour) and stores into any depth. Operations only fill rows.

#include <functional>
#include <span>
#include <type_traits>

#include "engine/color/Rgb.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// The rectangle of target rows and columns a run writes, inclusive, and how it reports.
struct TRowArea {
    int firstRow = 0;
    int lastRow = -1;            // below firstRow: no rows (the frame of events still runs)
    int firstColumn = 0;
    int lastColumn = -1;         // below firstColumn: rows are visited but no pixel is stored
    bool progressEvents = true;  // OnProgressStart and OnProgressEnd
    bool rowEvents = true;       // OnProgress after each written row; false also ignores Abort
    bool ditherSkippedRows = true;  // NextDitherRow also runs for rows the fill declines
    // The pixels the fills read or write altogether, which decides whether a run is worth the
    // engine's threads; 0: the area's own pixels.
    long long work = 0;
};

// Fills row y, columns firstColumn..lastColumn (row[0] is firstColumn), every pixel of it.
// The span may be the target's own memory; the fill must not read it. Returns false, before
// writing anything, to leave the row unwritten and unreported.
using TRowFill = std::function<bool(int y, std::span<Bgr> row)>;

// Runs the rows of area from top to bottom; the area must lie inside the target.
// Order: PrepareDither (Dither on, palette depth) or FreeDitherBuffers; OnProgressStart;
// per row NextDitherRow when dithering, the fill, the store (odd rows right to left,
// DitherPixel, or SetPixelColor, or bytes at 24 bits), OnProgress(target, y - firstRow,
// lastRow - firstRow), stopping after a row whose handler set Abort; OnProgressEnd;
// finish, when given; FreeDitherBuffers; DoChange. An exception frees the dithering buffers
// and propagates without OnProgressEnd, finish or DoChange; the rows written so far stay.
void WriteRows(TPixelGraphic& target, const TRowArea& area, const TRowFill& fill, const std::function<void()>& finish = {});

// Makes a fill for one thread of a parallel run; called at most once on each thread.
using TRowFillMaker = std::function<TRowFill()>;

// WriteRows with the fills computed on the engine's threads (EngineThreads) a window of rows
// ahead, while the calling thread stores, dithers, reports and honours abort row by row, as
// WriteRows does: the same bytes and events, and after an abort or a fill's error the same
// rows kept. The fills of different threads run side by side and must not share state.
// fillsMayFail: a fill may raise (for one, on a palette index outside the palette); one that
// raises has written nothing of its row.
// A run with less work than ParallelWork() pixels stays on the calling thread, where waking
// the threads would cost more than they save, and no thread gets a chunk of rows of less than
// a sixteenth of it.
void WriteRowsInParallel(TPixelGraphic& target, const TRowArea& area, const TRowFillMaker& makeFill, bool fillsMayFail,
                         const std::function<void()>& finish = {});

// The least work, in pixels, that WriteRowsInParallel spreads over the engine's threads
// (about a million by default); pixels below 1 restore the default. For the tests, which
// spread small pictures too, and the measurements.
void SetParallelWork(long long pixels);
long long ParallelWork();

// The whole target, every row written: fill(y, row) with row the full width.
template <class Fill>
void WriteRows(TPixelGraphic& target, Fill&& fill) {
    const TRowArea area{.firstRow = 0, .lastRow = target.GetHeight() - 1, .firstColumn = 0, .lastColumn = target.GetWidth() - 1};
    WriteRows(target, area, [&](int y, std::span<Bgr> row) {
        if constexpr (std::is_same_v<decltype(fill(y, row)), bool>)
            return fill(y, row);
        else {
            fill(y, row);
            return true;
        }
    });
}

}  // namespace varnelo

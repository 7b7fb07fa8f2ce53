#pragma once
// Printing a picture on one page, fitted and centred.

#include <QString>

#include "engine/core/Rect.h"
#include "engine/image/PixelGraphic.h"

class QPrinter;
class QWidget;

namespace varnelo {

// Where a picture of width × height lands on a page of pageWidth × pageHeight printer
// pixels whose pixels are aspectX wide and aspectY high (relative units): it fills the
// page's height or width, keeps its proportions and is centred. The printed extent is
// rounded to the nearest (halves to even), the margin halved toward zero.
TEdgeRect PrintRect(int width, int height, int pageWidth, int pageHeight, int aspectX, int aspectY);

// The print job's title: the application's display name, " Graphic ", then width,
// height and the number of colours (2 to the bits per pixel), joined by "x".
QString PrintDocumentTitle(const TPixelGraphic& picture);

// Prints picture on one page of printer, after the print dialog (owned by owner) when
// showDialog is set; a cancelled dialog or an empty picture prints nothing. With
// autoOrientation a picture wider than tall is printed in landscape, one taller than
// wide in portrait; the printer's orientation is restored afterwards, also on failure.
// A printer that cannot start the job, or a job that fails (a file it can't write whole, on a
// full disk say), raises EPixelGraphic; the file such a job made is removed again, one that
// was there before stays.
void Print(TPixelGraphic& picture, QPrinter& printer, bool showDialog, bool autoOrientation, QWidget* owner);

}  // namespace varnelo

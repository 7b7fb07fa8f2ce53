#pragma once
// Pictures to and from the desktop's clipboard. A copied picture is offered as an
// image that every program can paste and as "image/bmp", a BMP file by the engine's
// own writer that keeps the palette.

#include <QMimeData>
#include <memory>

#include "engine/image/PixelGraphic.h"

namespace varnelo {

inline constexpr char BmpMimeType[] = "image/bmp";

// The clipboard's contents for picture.
std::unique_ptr<QMimeData> SaveToClipboardFormat(const TPixelGraphic& picture);

// Reads picture from data: the first offered file that the engine recognises by content,
// as loading a file of the same bytes reads it (the BMP file first, then PNG, then the other
// types the engine has a reader for), else the image Qt offers, as 24 bits with transparency
// laid over the picture's background colour. A file's picture takes the gamma its loading
// gives, Qt's image ScreenGamma; the palette is identified anew; OnChange fires once, also
// when reading fails, and a file that its reader refuses leaves the picture as it was until
// another offer serves. Data with neither raises
// EPGUnknownClipboardFormat before anything changes, or EPGInvalidSize when Qt refuses its
// image only for the memory it needs; when every file fails and no image stands beside
// them, the first reader's error passes on.
void LoadFromClipboardFormat(TPixelGraphic& picture, const QMimeData& data);

// Whether the clipboard holds a picture to paste.
bool ClipboardHasBitmap();
// Reads the clipboard's picture into picture; nothing when it holds none.
void PasteFromClipboard(TPixelGraphic& picture);
// Replaces the clipboard's contents with picture.
void CopyToClipboard(const TPixelGraphic& picture);

}  // namespace varnelo

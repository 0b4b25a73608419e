#pragma once

#include "datafiles/bmp.h"

#include <QByteArrayView>
#include <QRectF>

#include <optional>

namespace gdi {

// How a bitmap's colour table is to be read: as colours, or as indices into the selected palette.
enum DibColours : quint32 { DibRgbColours = 0, DibPaletteColours = 1 };

// A source rectangle of the records that count rows from the bitmap's bottom (when it is stored
// bottom-up), as rows of the decoded image, which count from the top.
QRectF sourceFromBottom(const Bitmap &dib, const QRectF &source);

// `info` is the bitmap's header with its colour table, `bits` its pixels. Nothing comes back for
// a bitmap that cannot be shown: a damaged one, one larger than the pixel budget, or one whose
// colours are palette indices.
std::optional<Bitmap> decodeDib(QByteArrayView info, QByteArrayView bits, quint32 colourUse);

// The same for a bitmap stored as one block: header, colour table and pixels.
std::optional<Bitmap> decodePackedDib(QByteArrayView packed, quint32 colourUse);

} // namespace gdi

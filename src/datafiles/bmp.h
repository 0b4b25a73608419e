#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

// Decodes a Windows or OS/2 bitmap file. Throws DataError with the reason on a file it refuses.
QImage decodeBmp(const QByteArray &bytes);

// A device-independent bitmap, decoded, with what its header says of the stored rows.
struct Bitmap {
    QImage image;
    bool bottomUp = true; // the rows are stored bottom row first
    int bitsPerPixel = 0;
};

// Decodes the bitmap that a bitmap file holds after its file header, as metafiles carry it: `info`
// is the information header with its bit masks and colour table, `rows` the pixels. Throws
// DataError as decodeBmp does.
Bitmap decodeBitmap(QByteArrayView info, QByteArrayView rows);

// The same for a packed bitmap, whose rows follow its colour table in one block.
Bitmap decodePackedBitmap(QByteArrayView packed);

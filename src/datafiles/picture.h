#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Loads a picture file, choosing its kind by the extension (the text after the last dot, any
// case): bmp, jpg/jpeg, ico, wmf, emf. Throws DataError: "Unknown picture file extension (.<ext>)"
// before the file is touched; an open failure names the full path and the system's reason, or
// "Not a regular file" for a FIFO or a device, which is never read; a file larger than any
// picture needs is refused by its size, naming it and the bound, before it is read; a file that
// cannot be decoded gives the decoder's text.
QImage loadPicture(const QString &path);

// The text after the last dot of the path's file name; empty when there is none.
QString pictureExtension(const QString &path);

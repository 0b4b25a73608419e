#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a Windows or OS/2 bitmap file. Throws DataError with the reason on a file it refuses.
QImage decodeBmp(const QByteArray &bytes);

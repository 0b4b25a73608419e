#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a Windows icon file. Throws DataError with the reason.
QImage decodeIco(const QByteArray &bytes);

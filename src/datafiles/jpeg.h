#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a JPEG file with libjpeg. Throws DataError with libjpeg's message.
QImage decodeJpeg(const QByteArray &bytes);

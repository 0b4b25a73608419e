#pragma once

#include <QByteArray>
#include <QImage>

// Plays a Windows metafile (with or without the placeable header) or an enhanced metafile into a
// picture of its natural size at 96 dots per inch. Throws DataError with the reason.
QImage decodeWmf(const QByteArray &bytes);
QImage decodeEmf(const QByteArray &bytes);

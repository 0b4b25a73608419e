#pragma once

#include "datafiles/error.h"

#include <QString>
#include <QtGlobal>

// The largest picture a decoder accepts. A header announcing more is refused before any pixel
// memory is allocated, so a small damaged or hostile file cannot exhaust the memory.
//
// The panes show at most 177 x 321 pixels and cut the rest off, so the limits only have to let
// through what a shop puts in the folder: a scanned A4 page at 300 dpi (2480 x 3508) or a photo of
// 24 million pixels (6000 x 4000) still shows its corner. At four bytes a pixel the picture takes
// at most 100 MB, which leaves the decoders' working memory (libjpeg's buffers of a progressive
// file, the metafile player's layers and bitmaps) within the 512 MB the fuzz runs allow.
inline constexpr qint64 largestPictureSide = 10000;
inline constexpr qint64 largestPicturePixels = 25'000'000;

// The largest picture file read, refused by its size before it is read. The largest file that a
// picture within the limits above needs is an uncompressed 32-bit bitmap of 25 million pixels:
// 100 MB of rows behind headers of under 200 bytes; a metafile that carries such a bitmap adds a
// record's hundred bytes. Every other kind holds as many pixels in fewer bytes: a JPEG at the
// highest quality takes one to three bytes a pixel for a photo (noise, which no shop shows, about
// four), an icon's images are bitmaps of at most 256 x 256 pixels or compressed PNG streams. The
// rest up to 128 MiB is room for what a camera puts before its JPEG. A larger file, such as a
// picture followed by zeros, costs neither memory nor time.
inline constexpr qint64 largestPictureFileSize = qint64(128) << 20;

// Throws DataError when a picture of this size exceeds the limits above.
inline void checkPictureSize(qint64 width, qint64 height)
{
    if (width > largestPictureSide || height > largestPictureSide ||
        width * height > largestPicturePixels)
        throw DataError(
            QStringLiteral("The picture is too large (%1 x %2 pixels)").arg(width).arg(height));
}

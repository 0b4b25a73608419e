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

// Throws DataError when a picture of this size exceeds the limits above.
inline void checkPictureSize(qint64 width, qint64 height)
{
    if (width > largestPictureSide || height > largestPictureSide ||
        width * height > largestPicturePixels)
        throw DataError(
            QStringLiteral("The picture is too large (%1 x %2 pixels)").arg(width).arg(height));
}

/*
 * Makes the empty picture that a metafile is played onto, rounding its natural size to whole
 * pixels and throwing DataError when that size cannot serve.
 */
#include "datafiles/gdi/metafile.h"

#include "datafiles/error.h"
#include "datafiles/gdi/player.h"
#include "datafiles/picturesize.h"

#include <algorithm>
#include <cmath>

namespace gdi {

QImage blankPicture(QSizeF naturalSize, const char *fileKind)
{
    const double width = std::round(std::abs(naturalSize.width()));
    const double height = std::round(std::abs(naturalSize.height()));
    if (!std::isfinite(width) || !std::isfinite(height))
        throw DataError(
            QStringLiteral("%1 picture has no size in numbers").arg(QLatin1String(fileKind)));
    // Clamped only so that a side converts to a whole number; a side that large is refused.
    checkPictureSize(std::llround(std::min(width, 1e15)), std::llround(std::min(height, 1e15)));
    // A side under half a pixel rounds to zero and is refused here, so callers may divide by the
    // picture's width and height.
    if (width < 1 || height < 1)
        throw DataError(QStringLiteral("%1 picture has no area").arg(QLatin1String(fileKind)));
    QImage picture(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        throw DataError(
            QStringLiteral("%1 picture does not fit in memory").arg(QLatin1String(fileKind)));
    picture.fill(Qt::transparent);
    return picture;
}

} // namespace gdi

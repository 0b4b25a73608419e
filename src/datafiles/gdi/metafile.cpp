#include "datafiles/gdi/metafile.h"

#include "datafiles/error.h"
#include "datafiles/gdi/player.h"

#include <cmath>
#include <string>

namespace gdi {

namespace {

// A picture pane shows a few hundred pixels; this much leaves room for a whole page at 96 dpi
// and keeps a damaged header from asking for gigabytes.
constexpr double largestSide = 10000;
constexpr double largestArea = 25e6;

} // namespace

QImage blankPicture(QSizeF naturalSize, const char *fileKind)
{
    const double width = std::round(std::abs(naturalSize.width()));
    const double height = std::round(std::abs(naturalSize.height()));
    if (!std::isfinite(width) || !std::isfinite(height))
        throw DataError(std::string(fileKind) + " picture has no size in numbers");
    if (width > largestSide || height > largestSide || width * height > largestArea)
        throw DataError(std::string(fileKind) + " picture of " + std::to_string(std::llround(std::min(width, 1e15)))
                        + " × " + std::to_string(std::llround(std::min(height, 1e15)))
                        + " pixels is larger than the 10000 × 10000 and 25 million pixels allowed");
    if (width < 1 || height < 1)
        throw DataError(std::string(fileKind) + " picture has no area");
    QImage picture(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        throw DataError(std::string(fileKind) + " picture does not fit in memory");
    picture.fill(Qt::transparent);
    return picture;
}

} // namespace gdi

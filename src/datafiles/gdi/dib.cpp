#include "datafiles/gdi/dib.h"

#include "datafiles/error.h"

namespace gdi {

namespace {

// The player keeps no palette, so a bitmap whose colour table holds indices into one shows
// nothing; only bitmaps of up to 8 bits have such a table.
template <typename Decode>
std::optional<Bitmap> shown(Decode decode, quint32 colourUse)
{
    try {
        Bitmap dib = decode();
        if (colourUse == DibPaletteColours && dib.bitsPerPixel <= 8)
            return std::nullopt;
        // The device ignores the fourth byte of 32-bit pixels in these records.
        dib.image = std::move(dib.image).convertToFormat(QImage::Format_RGB32);
        return dib;
    } catch (const DataError &) {
        return std::nullopt;
    }
}

} // namespace

QRectF sourceFromBottom(const Bitmap &dib, const QRectF &source)
{
    if (!dib.bottomUp)
        return source;
    return QRectF(source.x(), dib.image.height() - source.y() - source.height(), source.width(),
                  source.height());
}

std::optional<Bitmap> decodeDib(QByteArrayView info, QByteArrayView bits, quint32 colourUse)
{
    return shown([&] { return decodeBitmap(info, bits); }, colourUse);
}

std::optional<Bitmap> decodePackedDib(QByteArrayView packed, quint32 colourUse)
{
    return shown([&] { return decodePackedBitmap(packed); }, colourUse);
}

} // namespace gdi

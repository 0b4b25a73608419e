#include "datafiles/gdi/dib.h"

#include "datafiles/bmp.h"
#include "datafiles/error.h"

#include <QtEndian>

#include <cstdlib>

namespace gdi {

namespace {

constexpr qint64 largestDibPixels = 64LL * 1024 * 1024;
constexpr qint64 coreHeaderSize = 12;
constexpr qint64 infoHeaderSize = 40;

quint16 word(QByteArrayView b, qint64 at) { return qFromLittleEndian<quint16>(b.data() + at); }
quint32 dword(QByteArrayView b, qint64 at) { return qFromLittleEndian<quint32>(b.data() + at); }

struct DibHeader {
    qint64 size = 0;
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    quint32 compression = 0;
    qint64 coloursUsed = 0;
};

std::optional<DibHeader> readHeader(QByteArrayView info)
{
    if (info.size() < coreHeaderSize)
        return std::nullopt;
    DibHeader h;
    h.size = dword(info, 0);
    if (h.size == coreHeaderSize) {
        h.width = word(info, 4);
        h.height = word(info, 6);
        h.bitCount = word(info, 10);
    } else if (h.size >= infoHeaderSize && h.size <= info.size()) {
        h.width = qint32(dword(info, 4));
        h.height = qint32(dword(info, 8));
        h.bitCount = word(info, 14);
        h.compression = dword(info, 16);
        h.coloursUsed = dword(info, 32);
    } else {
        return std::nullopt;
    }
    if (h.width <= 0 || h.height == 0 || h.width * std::abs(h.height) > largestDibPixels)
        return std::nullopt;
    return h;
}

// Bytes of the header, the colour masks and the colour table that come before the pixels.
qint64 infoSize(const DibHeader &h)
{
    const qint64 entry = h.size == coreHeaderSize ? 3 : 4;
    qint64 colours = h.coloursUsed;
    if (colours == 0 && h.bitCount <= 8)
        colours = qint64(1) << h.bitCount;
    qint64 masks = 0;
    if (h.size == infoHeaderSize && h.compression == 3)
        masks = 12;
    else if (h.size == infoHeaderSize && h.compression == 6)
        masks = 16;
    return h.size + masks + colours * entry;
}

} // namespace

QRectF sourceFromBottom(const Dib &dib, const QRectF &source)
{
    if (!dib.bottomUp)
        return source;
    return QRectF(source.x(), dib.image.height() - source.y() - source.height(), source.width(), source.height());
}

std::optional<Dib> decodeDib(QByteArrayView info, QByteArrayView bits, quint32 colourUse)
{
    const std::optional<DibHeader> header = readHeader(info);
    if (!header || (colourUse == DibPaletteColours && header->bitCount <= 8))
        return std::nullopt;

    // A bitmap file is the same header and pixels behind a file header that says where the pixels start.
    const qint64 pixelsAt = 14 + info.size();
    QByteArray file;
    file.reserve(pixelsAt + bits.size());
    file.append("BM", 2);
    const auto putDword = [&file](quint32 v) {
        char raw[4];
        qToLittleEndian(v, raw);
        file.append(raw, 4);
    };
    putDword(quint32(pixelsAt + bits.size()));
    putDword(0);
    putDword(quint32(pixelsAt));
    file.append(info.data(), info.size());
    file.append(bits.data(), bits.size());
    try {
        // The device ignores the fourth byte of 32-bit pixels in these records.
        return Dib{decodeBmp(file).convertToFormat(QImage::Format_RGB32), header->height > 0};
    } catch (const DataError &) {
        return std::nullopt;
    }
}

std::optional<Dib> decodePackedDib(QByteArrayView packed, quint32 colourUse)
{
    const std::optional<DibHeader> header = readHeader(packed);
    if (!header)
        return std::nullopt;
    const qint64 split = infoSize(*header);
    if (split > packed.size())
        return std::nullopt;
    return decodeDib(packed.first(split), packed.sliced(split), colourUse);
}

} // namespace gdi

#include "datafiles/ico.h"

#include "datafiles/error.h"
#include "datafiles/littleendian.h"
#include "datafiles/picturesize.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <vector>

// The icon's directory is read here, to refuse a damaged file with a clear text and to choose the
// image; the chosen image itself (a device-independent bitmap with its mask, or a PNG stream) is
// decoded by Qt's icon reader.
namespace {

struct IconEntry {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    qint64 offset = 0;
    qint64 size = 0;
};

constexpr qsizetype directoryHeaderSize = 6;
constexpr qsizetype directoryEntrySize = 16;

// The bytes of an icon file. The directory's sizes are checked before anything is read, so a read
// past the end is a fault of this code that still ends in a refusal.
class IconBytes : public LittleEndianBytes {
public:
    using LittleEndianBytes::LittleEndianBytes;

protected:
    [[noreturn]] void refuseShort() const override { throw DataError("Icon file is truncated"); }
};

// Bits per pixel as the directory states them; old writers leave the field zero and give only
// the number of palette colours.
int entryBitCount(const IconBytes &bytes, qsizetype at)
{
    if (const int bits = bytes.u16(at + 6); bits != 0)
        return bits;
    const int colours = bytes.u8(at + 2);
    int bits = 1;
    while (colours > (1 << bits) && bits < 8)
        ++bits;
    return colours == 0 ? 8 : bits;
}

std::vector<IconEntry> readDirectory(const IconBytes &bytes)
{
    if (bytes.size() < directoryHeaderSize)
        throw DataError("Icon file is too short for its header");
    const quint16 type = bytes.u16(2);
    const int count = bytes.u16(4);
    if (bytes.u16(0) != 0 || (type != 1 && type != 2))
        throw DataError("Not an icon file");
    if (count == 0)
        throw DataError("Icon file holds no image");
    if (directoryHeaderSize + count * directoryEntrySize > bytes.size())
        throw DataError(QStringLiteral("Icon directory of %1 images overruns the file").arg(count));

    std::vector<IconEntry> entries;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = directoryHeaderSize + i * directoryEntrySize;
        const quint32 size = bytes.u32(at + 8);
        const quint32 offset = bytes.u32(at + 12);
        if (size == 0 || offset < quint32(directoryHeaderSize) || !bytes.has(offset, size))
            throw DataError(QStringLiteral("Icon image %1 overruns the file").arg(i + 1));
        const int width = bytes.u8(at);
        const int height = bytes.u8(at + 1);
        entries.push_back({width == 0 ? 256 : width, height == 0 ? 256 : height,
                           entryBitCount(bytes, at), offset, size});
    }
    return entries;
}

// The largest image shows; of equally large ones the deepest, of equally deep ones the first.
int chosenEntry(const std::vector<IconEntry> &entries)
{
    int best = 0;
    for (int i = 1; i < int(entries.size()); ++i) {
        const IconEntry &e = entries[i];
        const IconEntry &b = entries[best];
        const qint64 area = qint64(e.width) * e.height;
        const qint64 bestArea = qint64(b.width) * b.height;
        if (area > bestArea || (area == bestArea && e.bitCount > b.bitCount))
            best = i;
    }
    return best;
}

// Qt's reader makes a bitmap image the size the directory gives (at most 256 x 256), but a PNG
// stream the size its own header gives, which is checked before the reader allocates it.
void checkImageSize(const IconBytes &bytes, const IconEntry &entry)
{
    const QByteArrayView image = bytes.bytes(entry.offset, entry.size);
    constexpr qsizetype pngSizeAt = 16; // after the signature and the first chunk's length and type
    if (image.startsWith("\x89PNG\r\n\x1a\n") && image.size() >= pngSizeAt + 8)
        checkPictureSize(qFromBigEndian<quint32>(image.data() + pngSizeAt),
                         qFromBigEndian<quint32>(image.data() + pngSizeAt + 4));
}

} // namespace

QImage decodeIco(const QByteArray &bytes)
{
    const IconBytes file(bytes);
    const std::vector<IconEntry> entries = readDirectory(file);
    const int index = chosenEntry(entries);
    checkImageSize(file, entries[std::size_t(index)]);

    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    if (!reader.canRead())
        throw DataError(QStringLiteral("Icon file cannot be read: %1").arg(reader.errorString()));
    if (!reader.jumpToImage(index))
        throw DataError(QStringLiteral("Icon image %1 cannot be reached").arg(index + 1));
    QImage image = reader.read();
    if (image.isNull())
        throw DataError(QStringLiteral("Icon image %1 cannot be decoded: %2")
                            .arg(QString::number(index + 1), reader.errorString()));
    return image.convertToFormat(QImage::Format_ARGB32);
}

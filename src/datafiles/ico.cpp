#include "datafiles/ico.h"

#include "datafiles/error.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <string>
#include <vector>

// The icon's directory is read here, to refuse a damaged file with a clear text and to choose the
// image; the chosen image itself (a device-independent bitmap with its mask, or a PNG stream) is
// decoded by Qt's icon reader.
namespace {

struct IconEntry {
    int width = 0;
    int height = 0;
    int bitCount = 0;
};

constexpr qsizetype directoryHeaderSize = 6;
constexpr qsizetype directoryEntrySize = 16;

quint16 word(const QByteArray &bytes, qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 dword(const QByteArray &bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

// Bits per pixel as the directory states them; old writers leave the field zero and give only
// the number of palette colours.
int entryBitCount(const QByteArray &bytes, qsizetype at)
{
    if (const int bits = word(bytes, at + 6); bits != 0)
        return bits;
    const int colours = quint8(bytes[at + 2]);
    int bits = 1;
    while (colours > (1 << bits) && bits < 8)
        ++bits;
    return colours == 0 ? 8 : bits;
}

std::vector<IconEntry> readDirectory(const QByteArray &bytes)
{
    if (bytes.size() < directoryHeaderSize)
        throw DataError("Icon file is too short for its header");
    const quint16 type = word(bytes, 2);
    const int count = word(bytes, 4);
    if (word(bytes, 0) != 0 || (type != 1 && type != 2))
        throw DataError("Not an icon file");
    if (count == 0)
        throw DataError("Icon file holds no image");
    if (directoryHeaderSize + count * directoryEntrySize > bytes.size())
        throw DataError("Icon directory of " + std::to_string(count) + " images overruns the file");

    std::vector<IconEntry> entries;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = directoryHeaderSize + i * directoryEntrySize;
        const quint32 size = dword(bytes, at + 8);
        const quint32 offset = dword(bytes, at + 12);
        if (size == 0 || offset < quint32(directoryHeaderSize) || quint64(offset) + size > quint64(bytes.size()))
            throw DataError("Icon image " + std::to_string(i + 1) + " overruns the file");
        const int width = quint8(bytes[at]);
        const int height = quint8(bytes[at + 1]);
        entries.push_back({width == 0 ? 256 : width, height == 0 ? 256 : height, entryBitCount(bytes, at)});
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

} // namespace

QImage decodeIco(const QByteArray &bytes)
{
    const std::vector<IconEntry> entries = readDirectory(bytes);
    const int index = chosenEntry(entries);

    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    if (!reader.canRead())
        throw DataError("Icon file cannot be read: " + reader.errorString().toStdString());
    if (!reader.jumpToImage(index))
        throw DataError("Icon image " + std::to_string(index + 1) + " cannot be reached");
    QImage image = reader.read();
    if (image.isNull())
        throw DataError("Icon image " + std::to_string(index + 1) + " cannot be decoded: "
                        + reader.errorString().toStdString());
    return image.convertToFormat(QImage::Format_ARGB32);
}

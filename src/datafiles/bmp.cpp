#include "datafiles/bmp.h"

#include "datafiles/error.h"
#include "datafiles/picture.h"

#include <QString>

#include <array>
#include <bit>
#include <cstdint>

// A bitmap file is a 14-byte file header ("BM", file size, pixel data offset), an information
// header whose size tells its kind (12: OS/2 1.x; 64: OS/2 2.x; 40, 52, 56, 108, 124: Windows),
// optional bit masks, a palette for the depths up to 8 bits, and the rows of pixels, bottom row
// first unless the height is negative. Every read is checked against the file's end, and the
// picture's size is checked before its memory is allocated.

namespace {

enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

constexpr qint64 fileHeaderSize = 14;

[[noreturn]] void refuse(const QString &reason) { throw DataError(reason.toStdString()); }

[[noreturn]] void refuseTruncated() { refuse(QStringLiteral("The bitmap file is truncated")); }

// Little-endian reads that refuse a file too short for them.
class Bytes {
public:
    explicit Bytes(const QByteArray &bytes) : data(bytes) {}
    qint64 size() const { return data.size(); }
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at + count <= size(); }
    const uchar *at(qint64 offset, qint64 count) const
    {
        if (!has(offset, count))
            refuseTruncated();
        return reinterpret_cast<const uchar *>(data.constData()) + offset;
    }
    quint8 u8(qint64 offset) const { return *at(offset, 1); }
    quint16 u16(qint64 offset) const
    {
        const uchar *p = at(offset, 2);
        return quint16(p[0] | p[1] << 8);
    }
    quint32 u32(qint64 offset) const
    {
        const uchar *p = at(offset, 4);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    qint32 i32(qint64 offset) const { return qint32(u32(offset)); }

private:
    const QByteArray &data;
};

// One colour channel held under a bit mask. Its bits become the top bits of an 8-bit value
// (a 5-bit 31 is 248), the way Qt's reader widens them, so both show a file alike.
class Channel {
public:
    Channel() = default;
    explicit Channel(quint32 mask)
        : mask(mask), shift(mask ? std::countr_zero(mask) : 0),
          width(std::bit_width(mask >> shift))
    {
    }
    bool present() const { return mask != 0; }
    int operator()(quint32 pixel) const
    {
        const quint32 value = (pixel & mask) >> shift;
        return int(width <= 8 ? value << (8 - width) : value >> (width - 8)) & 0xff;
    }

private:
    quint32 mask = 0;
    int shift = 0;
    int width = 0;
};

struct Masks {
    Channel red, green, blue, alpha;
};

struct Header {
    qint64 width = 0;
    qint64 height = 0; // always positive; bottomUp tells the order of the rows
    bool bottomUp = true;
    int bits = 0;
    quint32 compression = Rgb;
    quint32 coloursUsed = 0;
    int paletteEntrySize = 4;
    qint64 paletteAt = 0;
    qint64 pixelsAt = 0;
    Masks masks;
};

bool isWindowsHeader(quint32 size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

void readOs2CoreHeader(const Bytes &file, Header &header)
{
    header.width = file.u16(18);
    header.height = file.u16(20);
    header.bits = file.u16(24);
    header.paletteEntrySize = 3;
}

// The 40-byte Windows header and the 64-byte OS/2 2.x header begin with the same fields.
void readInfoHeader(const Bytes &file, Header &header)
{
    header.width = file.i32(18);
    const qint64 height = file.i32(22);
    header.bottomUp = height > 0;
    header.height = height < 0 ? -height : height;
    header.bits = file.u16(28);
    header.compression = file.u32(30);
    header.coloursUsed = file.u32(46);
}

void checkCompression(const Header &header, bool os2)
{
    const quint32 c = header.compression;
    const int bits = header.bits;
    // In OS/2 files 3 and 4 mean Huffman coding and 24-bit RLE, which nothing here reads.
    const bool supported = c == Rgb || (c == Rle8 && bits == 8) || (c == Rle4 && bits == 4)
                           || (!os2 && (c == BitFields || c == AlphaBitFields)
                               && (bits == 16 || bits == 32));
    if (!supported)
        refuse(QStringLiteral("Unsupported bitmap compression (%1) at %2 bits per pixel")
                   .arg(c)
                   .arg(bits));
}

// Where the masks are: after a 40-byte header when the compression asks for them, inside the
// larger Windows headers. Without them 16 bits are 5-5-5 and 32 bits are 8-8-8 with the fourth
// byte unused, as Windows draws them.
Masks readMasks(const Bytes &file, const Header &header, quint32 headerSize, qint64 &after)
{
    const qint64 masksAt = fileHeaderSize + 40;
    const bool fromFile = header.compression == BitFields || header.compression == AlphaBitFields;
    if (!fromFile) {
        if (header.bits == 16)
            return {Channel(0x7c00), Channel(0x03e0), Channel(0x001f), Channel()};
        return {Channel(0xff0000), Channel(0xff00), Channel(0xff), Channel()};
    }
    const bool hasAlpha = header.compression == AlphaBitFields || headerSize >= 56;
    if (headerSize == 40)
        after += header.compression == AlphaBitFields ? 16 : 12;
    return {Channel(file.u32(masksAt)), Channel(file.u32(masksAt + 4)),
            Channel(file.u32(masksAt + 8)), hasAlpha ? Channel(file.u32(masksAt + 12)) : Channel()};
}

Header readHeader(const Bytes &file)
{
    if (file.size() < fileHeaderSize + 4 || file.u16(0) != 0x4d42)
        refuse(QStringLiteral("Not a bitmap file"));
    const quint32 headerSize = file.u32(fileHeaderSize);
    const bool os2 = headerSize == 12 || headerSize == 64;
    if (!os2 && !isWindowsHeader(headerSize))
        refuse(QStringLiteral("Unsupported bitmap header size (%1 bytes)").arg(headerSize));
    file.at(fileHeaderSize, headerSize);

    Header header;
    if (headerSize == 12)
        readOs2CoreHeader(file, header);
    else
        readInfoHeader(file, header);

    const int bits = header.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        refuse(QStringLiteral("Unsupported bitmap colour depth (%1 bits)").arg(bits));
    checkCompression(header, os2);
    if (header.width <= 0 || header.height == 0)
        refuse(QStringLiteral("Bad bitmap size (%1 x %2 pixels)")
                   .arg(header.width)
                   .arg(header.height));
    checkPictureSize(header.width, header.height);

    qint64 afterHeader = fileHeaderSize + headerSize;
    if (bits >= 16)
        header.masks = readMasks(file, header, headerSize, afterHeader);
    header.paletteAt = afterHeader;
    header.pixelsAt = file.u32(10);
    // Pixel data past the end is a cut file when the file says it is longer than it is.
    const bool cutShort = file.u32(2) > file.size();
    if (header.pixelsAt >= file.size() && cutShort)
        refuseTruncated();
    if (header.pixelsAt < afterHeader || header.pixelsAt >= file.size())
        refuse(QStringLiteral("Bad bitmap pixel data offset (%1)").arg(header.pixelsAt));
    return header;
}

// Palette entries are blue, green, red (and an unused byte except in OS/2 1.x files). An index
// beyond the palette shows black.
using Palette = std::array<QRgb, 256>;

Palette readPalette(const Bytes &file, const Header &header)
{
    Palette palette;
    palette.fill(qRgb(0, 0, 0));
    const qint64 capacity = qint64(1) << header.bits;
    qint64 count = header.coloursUsed ? header.coloursUsed : capacity;
    count = std::min(count, capacity);
    // An OS/2 1.x palette has no count of its own; the pixel data that follows it ends it.
    count = std::min(count, (header.pixelsAt - header.paletteAt) / header.paletteEntrySize);
    const uchar *entries = file.at(header.paletteAt, count * header.paletteEntrySize);
    for (qint64 i = 0; i < count; ++i) {
        const uchar *entry = entries + i * header.paletteEntrySize;
        palette[i] = qRgb(entry[2], entry[1], entry[0]);
    }
    return palette;
}

void decodeIndexedRow(const uchar *row, const Header &header, const Palette &palette, QRgb *out)
{
    for (qint64 x = 0; x < header.width; ++x) {
        int index = 0;
        switch (header.bits) {
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xf; break;
        default: index = row[x]; break;
        }
        out[x] = palette[index];
    }
}

void decodeMaskedRow(const uchar *row, const Header &header, QRgb *out)
{
    const Masks &m = header.masks;
    const bool wide = header.bits == 32;
    for (qint64 x = 0; x < header.width; ++x) {
        const uchar *p = row + x * (wide ? 4 : 2);
        const quint32 pixel = wide ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16
                                         | quint32(p[3]) << 24
                                   : quint32(p[0] | p[1] << 8);
        out[x] = qRgba(m.red(pixel), m.green(pixel), m.blue(pixel),
                       m.alpha.present() ? m.alpha(pixel) : 255);
    }
}

void decodeRgbRow(const uchar *row, const Header &header, QRgb *out)
{
    for (qint64 x = 0; x < header.width; ++x)
        out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
}

QRgb *rowOf(QImage &picture, const Header &header, qint64 fileRow)
{
    const qint64 y = header.bottomUp ? header.height - 1 - fileRow : fileRow;
    return reinterpret_cast<QRgb *>(picture.scanLine(int(y)));
}

// Rows are padded to a multiple of four bytes.
void decodeRows(const Bytes &file, const Header &header, const Palette &palette, QImage &picture)
{
    const qint64 stride = (header.width * header.bits + 31) / 32 * 4;
    const uchar *pixels = file.at(header.pixelsAt, stride * header.height);
    for (qint64 r = 0; r < header.height; ++r) {
        const uchar *row = pixels + r * stride;
        QRgb *out = rowOf(picture, header, r);
        if (header.bits <= 8)
            decodeIndexedRow(row, header, palette, out);
        else if (header.bits == 24)
            decodeRgbRow(row, header, out);
        else
            decodeMaskedRow(row, header, out);
    }
}

// Run-length coded indices: pairs (count, index) repeat an index, or, with a count of 0, an
// escape: 0 ends the line, 1 ends the bitmap, 2 moves right and up by the next two bytes, and
// 3 or more is a run of that many literal indices padded to an even byte count. In 4-bit data an
// index byte holds two pixels, drawn alternately. Pixels the stream skips keep the first colour
// of the palette.
class RleDecoder {
public:
    RleDecoder(const Bytes &file, const Header &header, const Palette &palette, QImage &picture)
        : file(file), header(header), palette(palette), picture(picture), at(header.pixelsAt)
    {
    }
    void run();

private:
    quint8 next()
    {
        if (!file.has(at, 1))
            refuse(QStringLiteral("Broken RLE data: it ends before the end-of-bitmap marker"));
        return file.u8(at++);
    }
    // Some writers code a row's padding too (ImageMagick does), so pixels past the right edge
    // are dropped; pixels above the last row mean the stream is broken.
    void put(int index)
    {
        if (row >= header.height)
            refuse(QStringLiteral("Broken RLE data: pixels outside the picture"));
        if (x < header.width)
            rowOf(picture, header, row)[x] = palette[index];
        ++x;
    }
    void repeat(int count, quint8 value);
    void literal(int count);
    void move(qint64 right, qint64 up);

    const Bytes &file;
    const Header &header;
    const Palette &palette;
    QImage &picture;
    qint64 at;
    qint64 x = 0;
    qint64 row = 0;
};

void RleDecoder::run()
{
    picture.fill(palette[0]);
    for (;;) {
        const int count = next();
        const quint8 value = next();
        if (count > 0)
            repeat(count, value);
        else if (value == 0)
            move(-x, 1);
        else if (value == 1)
            return;
        else if (value == 2) {
            const int right = next();
            move(right, next());
        } else
            literal(value);
    }
}

void RleDecoder::repeat(int count, quint8 value)
{
    for (int i = 0; i < count; ++i)
        put(header.bits == 8 ? value : (i % 2 ? value & 0xf : value >> 4));
}

void RleDecoder::literal(int count)
{
    const int bytes = header.bits == 8 ? count : (count + 1) / 2;
    quint8 value = 0;
    for (int i = 0; i < count; ++i) {
        if (header.bits == 8)
            put(next());
        else {
            if (i % 2 == 0)
                value = next();
            put(i % 2 ? value & 0xf : value >> 4);
        }
    }
    if (bytes % 2)
        next();
}

void RleDecoder::move(qint64 right, qint64 up)
{
    x += right;
    row += up;
    if (row > header.height)
        refuse(QStringLiteral("Broken RLE data: a move outside the picture"));
}

} // namespace

QImage decodeBmp(const QByteArray &bytes)
{
    const Bytes file(bytes);
    const Header header = readHeader(file);
    const Palette palette = header.bits <= 8 ? readPalette(file, header) : Palette{};
    QImage picture(int(header.width), int(header.height),
                   header.masks.alpha.present() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull())
        refuse(QStringLiteral("Not enough memory for the picture"));
    if (header.compression == Rle8 || header.compression == Rle4)
        RleDecoder(file, header, palette, picture).run();
    else
        decodeRows(file, header, palette, picture);
    return picture;
}

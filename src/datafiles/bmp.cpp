#include "datafiles/bmp.h"

#include "datafiles/error.h"
#include "datafiles/littleendian.h"
#include "datafiles/picturesize.h"

#include <QString>
#include <QtEndian>

#include <array>
#include <bit>
#include <cstdint>

// A bitmap file is a 14-byte file header ("BM", file size, pixel data offset) and a
// device-independent bitmap: an information header whose size tells its kind (12: OS/2 1.x;
// 64: OS/2 2.x; 40, 52, 56, 108, 124: Windows), optional bit masks, a palette for the depths up to
// 8 bits, and the rows of pixels, bottom row first unless the height is negative. Metafiles carry
// the same bitmap without the file header. Every read is checked against the end of its block,
// and the picture's size is checked before its memory is allocated.

namespace {

enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

constexpr qint64 fileHeaderSize = 14;

[[noreturn]] void refuse(const QString &reason)
{
    throw DataError(reason);
}

[[noreturn]] void refuseTruncated()
{
    refuse(QStringLiteral("The bitmap file is truncated"));
}

// Bytes of a bitmap; a read past their end refuses the bitmap as truncated.
class BitmapBytes : public LittleEndianBytes {
public:
    using LittleEndianBytes::LittleEndianBytes;
    const uchar *data(qint64 at, qint64 count) const
    {
        return reinterpret_cast<const uchar *>(bytes(at, count).data());
    }
    BitmapBytes sliced(qint64 at) const { return BitmapBytes(bytes(at, size() - at)); }
    BitmapBytes first(qint64 count) const { return BitmapBytes(bytes(0, count)); }

protected:
    [[noreturn]] void refuseShort() const override { refuseTruncated(); }
};

// One colour channel held under a bit mask. Its bits become the top bits of an 8-bit value
// (a 5-bit 31 is 248), the way Qt's reader widens them, so both show a file alike.
class Channel {
public:
    Channel() = default;
    explicit Channel(quint32 mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0),
          width_(std::bit_width(mask >> shift_))
    {
    }
    bool present() const { return mask_ != 0; }
    int operator()(quint32 pixel) const
    {
        const quint32 value = (pixel & mask_) >> shift_;
        return int(width_ <= 8 ? value << (8 - width_) : value >> (width_ - 8)) & 0xff;
    }

private:
    quint32 mask_ = 0;
    int shift_ = 0;
    int width_ = 0;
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
    qint64 paletteAt = 0; // from the start of the information header
    Masks masks;
};

bool isWindowsHeader(quint32 size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

void readOs2CoreHeader(const BitmapBytes &info, Header &header)
{
    header.width = info.u16(4);
    header.height = info.u16(6);
    header.bits = info.u16(10);
    header.paletteEntrySize = 3;
}

// The 40-byte Windows header and the 64-byte OS/2 2.x header begin with the same fields.
void readInfoHeader(const BitmapBytes &info, Header &header)
{
    header.width = info.i32(4);
    const qint64 height = info.i32(8);
    header.bottomUp = height > 0;
    header.height = height < 0 ? -height : height;
    header.bits = info.u16(14);
    header.compression = info.u32(16);
    header.coloursUsed = info.u32(32);
}

void checkCompression(const Header &header, bool os2)
{
    const quint32 c = header.compression;
    const int bits = header.bits;
    // In OS/2 files 3 and 4 mean Huffman coding and 24-bit RLE, which nothing here reads.
    const bool supported =
        c == Rgb || (c == Rle8 && bits == 8) || (c == Rle4 && bits == 4) ||
        (!os2 && (c == BitFields || c == AlphaBitFields) && (bits == 16 || bits == 32));
    if (!supported)
        refuse(QStringLiteral("Unsupported bitmap compression (%1) at %2 bits per pixel")
                   .arg(c)
                   .arg(bits));
}

// Where the masks are: after a 40-byte header when the compression asks for them, inside the
// larger Windows headers. Without them 16 bits are 5-5-5 and 32 bits are 8-8-8 with the fourth
// byte unused, as Windows draws them.
Masks readMasks(const BitmapBytes &info, const Header &header, quint32 headerSize, qint64 &after)
{
    const qint64 masksAt = 40;
    const bool fromFile = header.compression == BitFields || header.compression == AlphaBitFields;
    if (!fromFile) {
        if (header.bits == 16)
            return {Channel(0x7c00), Channel(0x03e0), Channel(0x001f), Channel()};
        return {Channel(0xff0000), Channel(0xff00), Channel(0xff), Channel()};
    }
    const bool hasAlpha = header.compression == AlphaBitFields || headerSize >= 56;
    if (headerSize == 40)
        after += header.compression == AlphaBitFields ? 16 : 12;
    return {Channel(info.u32(masksAt)), Channel(info.u32(masksAt + 4)),
            Channel(info.u32(masksAt + 8)), hasAlpha ? Channel(info.u32(masksAt + 12)) : Channel()};
}

// The information header and the bit masks, from the start of `info`.
Header readHeader(const BitmapBytes &info)
{
    const quint32 headerSize = info.u32(0);
    const bool os2 = headerSize == 12 || headerSize == 64;
    if (!os2 && !isWindowsHeader(headerSize))
        refuse(QStringLiteral("Unsupported bitmap header size (%1 bytes)").arg(headerSize));
    info.require(0, headerSize);

    Header header;
    if (headerSize == 12)
        readOs2CoreHeader(info, header);
    else
        readInfoHeader(info, header);

    const int bits = header.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        refuse(QStringLiteral("Unsupported bitmap colour depth (%1 bits)").arg(bits));
    checkCompression(header, os2);
    if (header.width <= 0 || header.height == 0)
        refuse(QStringLiteral("Bad bitmap size (%1 x %2 pixels)")
                   .arg(header.width)
                   .arg(header.height));
    checkPictureSize(header.width, header.height);

    qint64 afterHeader = headerSize;
    if (bits >= 16)
        header.masks = readMasks(info, header, headerSize, afterHeader);
    header.paletteAt = afterHeader;
    return header;
}

// The entries of a packed bitmap's colour table, which its rows follow: as many as the header
// says are used, or else as many as its depth can index.
qint64 colourTableEntries(const Header &header)
{
    if (header.coloursUsed != 0)
        return header.coloursUsed;
    return header.bits <= 8 ? qint64(1) << header.bits : 0;
}

// Where a bitmap file's rows start, after its colour table and before its end. Pixel data past
// the end is a cut file when the file says it is longer than it is.
qint64 pixelDataOffset(const BitmapBytes &file, const Header &header)
{
    const qint64 pixelsAt = file.u32(10);
    const bool cutShort = file.u32(2) > file.size();
    if (pixelsAt >= file.size() && cutShort)
        refuseTruncated();
    if (pixelsAt < fileHeaderSize + header.paletteAt || pixelsAt >= file.size())
        refuse(QStringLiteral("Bad bitmap pixel data offset (%1)").arg(pixelsAt));
    return pixelsAt;
}

// Palette entries are blue, green, red (and an unused byte except in OS/2 1.x files). An index
// beyond the palette shows black.
using Palette = std::array<QRgb, 256>;

// `info` ends where the rows start.
Palette readPalette(const BitmapBytes &info, const Header &header)
{
    Palette palette;
    palette.fill(qRgb(0, 0, 0));
    const qint64 capacity = qint64(1) << header.bits;
    qint64 count = header.coloursUsed ? header.coloursUsed : capacity;
    count = std::min(count, capacity);
    // An OS/2 1.x palette has no count of its own; the pixel data that follows it ends it.
    count = std::min(count, (info.size() - header.paletteAt) / header.paletteEntrySize);
    const uchar *entries = info.data(header.paletteAt, count * header.paletteEntrySize);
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
        const quint32 pixel = wide ? qFromLittleEndian<quint32>(p) : qFromLittleEndian<quint16>(p);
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
void decodeRows(const BitmapBytes &rows, const Header &header, const Palette &palette,
                QImage &picture)
{
    const qint64 stride = (header.width * header.bits + 31) / 32 * 4;
    const uchar *pixels = rows.data(0, stride * header.height);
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
    RleDecoder(const BitmapBytes &stream, const Header &header, const Palette &palette,
               QImage &picture)
        : stream_(stream), header_(header), palette_(palette), picture_(picture)
    {
    }
    void run();

private:
    quint8 next()
    {
        if (!stream_.has(at_, 1))
            refuse(QStringLiteral("Broken RLE data: it ends before the end-of-bitmap marker"));
        return stream_.u8(at_++);
    }
    // Some writers code a row's padding too (ImageMagick does), so pixels past the right edge
    // are dropped; pixels above the last row mean the stream is broken.
    void put(int index)
    {
        if (row_ >= header_.height)
            refuse(QStringLiteral("Broken RLE data: pixels outside the picture"));
        if (x_ < header_.width)
            rowOf(picture_, header_, row_)[x_] = palette_[index];
        ++x_;
    }
    void repeat(int count, quint8 value);
    void literal(int count);
    void move(qint64 right, qint64 up);

    const BitmapBytes &stream_;
    const Header &header_;
    const Palette &palette_;
    QImage &picture_;
    qint64 at_ = 0;
    qint64 x_ = 0;
    qint64 row_ = 0;
};

void RleDecoder::run()
{
    picture_.fill(palette_[0]);
    for (;;) {
        const int count = next();
        const quint8 value = next();
        if (count > 0)
            repeat(count, value);
        else if (value == 0)
            move(-x_, 1);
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
        put(header_.bits == 8 ? value : (i % 2 ? value & 0xf : value >> 4));
}

void RleDecoder::literal(int count)
{
    const int bytes = header_.bits == 8 ? count : (count + 1) / 2;
    quint8 value = 0;
    for (int i = 0; i < count; ++i) {
        if (header_.bits == 8)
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
    x_ += right;
    row_ += up;
    if (row_ > header_.height)
        refuse(QStringLiteral("Broken RLE data: a move outside the picture"));
}

// The picture of a bitmap whose header is read: `info` holds the header and the colour table,
// `rows` the pixels.
QImage decodePixels(const Header &header, const BitmapBytes &info, const BitmapBytes &rows)
{
    const Palette palette = header.bits <= 8 ? readPalette(info, header) : Palette{};
    QImage picture(int(header.width), int(header.height),
                   header.masks.alpha.present() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull())
        refuse(QStringLiteral("Not enough memory for the picture"));
    if (header.compression == Rle8 || header.compression == Rle4)
        RleDecoder(rows, header, palette, picture).run();
    else
        decodeRows(rows, header, palette, picture);
    return picture;
}

Bitmap decodedBitmap(const Header &header, const BitmapBytes &info, const BitmapBytes &rows)
{
    return {decodePixels(header, info, rows), header.bottomUp, header.bits};
}

} // namespace

QImage decodeBmp(const QByteArray &bytes)
{
    const BitmapBytes file(bytes);
    if (file.size() < fileHeaderSize + 4 || file.u16(0) != 0x4d42)
        refuse(QStringLiteral("Not a bitmap file"));
    const Header header = readHeader(file.sliced(fileHeaderSize));
    const qint64 pixelsAt = pixelDataOffset(file, header);
    const BitmapBytes info = file.first(pixelsAt).sliced(fileHeaderSize);
    return decodePixels(header, info, file.sliced(pixelsAt));
}

Bitmap decodeBitmap(QByteArrayView info, QByteArrayView rows)
{
    const BitmapBytes infoBytes(info);
    return decodedBitmap(readHeader(infoBytes), infoBytes, BitmapBytes(rows));
}

Bitmap decodePackedBitmap(QByteArrayView packed)
{
    const BitmapBytes bytes(packed);
    const Header header = readHeader(bytes);
    const qint64 rowsAt = header.paletteAt + colourTableEntries(header) * header.paletteEntrySize;
    return decodedBitmap(header, bytes.first(rowsAt), bytes.sliced(rowsAt));
}

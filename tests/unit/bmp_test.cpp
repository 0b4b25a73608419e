#include "datafiles/bmp.h"
#include "errortext.h"
#include "fixtures.h"

#include <QDir>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

const QString folder = QStringLiteral(FIXTURES_DIR "/bmp/");

QByteArray fixture(const QString &name)
{
    return readFixture("bmp/" + name);
}

std::string failureOf(const QByteArray &bytes)
{
    return dataErrorOf([&] { decodeBmp(bytes); });
}

// Qt's own reader is the reference for every file it reads correctly. It cannot read the 52- and
// 56-byte headers, and it leaves the pixels that an RLE delta skips uninitialised; those files, and
// the broken-* ones that the decoder refuses, are tested on their own below.
const QStringList notForQt = {"v2-52.bmp", "v3-56.bmp", "rle4-delta.bmp", "rle8-delta.bmp"};

QImage qtReading(const QString &name)
{
    QImageReader reader(folder + name, "bmp");
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

QImage decoded(const QString &name)
{
    return decodeBmp(fixture(name));
}

TEST(BmpDecoder, EveryValidFixtureHasQtsPixels)
{
    const QStringList names = QDir(folder).entryList({"*.bmp"}, QDir::Files);
    ASSERT_GT(names.size(), notForQt.size());
    for (const QString &name : names) {
        if (name.startsWith(u"broken-") || notForQt.contains(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QImage expected = qtReading(name);
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(decoded(name).convertToFormat(QImage::Format_ARGB32), expected);
    }
}

// The variants written by make-variants.py hold the same pixels as the file each was made from.
TEST(BmpDecoder, HeaderVariantsShowThePictureTheyWereMadeFrom)
{
    const struct {
        const char *variant;
        const char *source;
    } cases[] = {
        {"v2-52.bmp", "bits16-565.bmp"},
        {"v3-56.bmp", "bits32-alpha.bmp"},
        {"os2-64.bmp", "bits8.bmp"},
        {"top-down-24.bmp", "bits24.bmp"},
        {"bits8-short-palette.bmp", "bits8.bmp"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decoded(c.variant).convertToFormat(QImage::Format_ARGB32), qtReading(c.source))
            << c.variant;
}

// The drawing of bits4.bmp: red rows at the top, blue rows at the bottom, a yellow square at the
// left; every file made from it must keep it the right way up and in its colours.
TEST(BmpDecoder, DrawingStaysUprightInItsColours)
{
    for (const char *name : {"bits4.bmp", "bits24.bmp", "top-down-24.bmp", "os2-core-4.bmp",
                             "os2-core-24.bmp", "bits32-rgb.bmp"}) {
        const QImage picture = decoded(name);
        ASSERT_EQ(picture.size(), QSize(33, 17)) << name;
        EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 0, 0)) << name;
        EXPECT_EQ(picture.pixel(32, 16), qRgb(0, 0, 255)) << name;
        EXPECT_EQ(picture.pixel(5, 8), qRgb(255, 255, 0)) << name;
        EXPECT_EQ(picture.pixel(20, 8), qRgb(255, 255, 255)) << name;
    }
}

// Windows draws a 32-bit file without bit masks as opaque, whatever its fourth bytes hold; with
// an alpha mask the alpha is the picture's.
TEST(BmpDecoder, AlphaOnlyWhereAMaskGivesIt)
{
    EXPECT_FALSE(decoded("bits32-rgb.bmp").hasAlphaChannel());
    const QImage withAlpha = decoded("bits32-alpha.bmp");
    ASSERT_TRUE(withAlpha.hasAlphaChannel());
    EXPECT_EQ(qAlpha(withAlpha.pixel(0, 8)), 0);
    EXPECT_EQ(qAlpha(withAlpha.pixel(16, 8)), 124);
    EXPECT_EQ(qAlpha(withAlpha.pixel(32, 8)), 247);
}

// Each row, top first, as indices into the palette of make-variants.py; the pixels a delta or the
// end of the bitmap skips keep colour 0 (white).
TEST(BmpDecoder, RleDeltasAndLineEndsPlaceThePixels)
{
    const QRgb palette[16] = {
        qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(255, 0, 0),   qRgb(0, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255),
        qRgb(128, 128, 128), qRgb(255, 128, 0), qRgb(128, 0, 128), qRgb(0, 128, 0),
        qRgb(0, 128, 128),   qRgb(128, 0, 0),   qRgb(64, 64, 64),  qRgb(192, 192, 192),
    };
    const struct {
        const char *name;
        const char *rows[6];
    } cases[] = {
        {"rle8-delta.bmp",
         {"111110000", "880009abc", "007777000", "000000000", "345666666", "222222222"}},
        {"rle4-delta.bmp",
         {"fffffffff", "bcd00eeee", "0009a9000", "000000000", "456781111", "232323232"}},
    };
    for (const auto &c : cases) {
        const QImage picture = decoded(c.name);
        ASSERT_EQ(picture.size(), QSize(9, 6)) << c.name;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) {
                const int index = QString(QChar::fromLatin1(c.rows[y][x])).toInt(nullptr, 16);
                EXPECT_EQ(picture.pixel(x, y), palette[index]) << c.name << " " << x << "," << y;
            }
    }
}

TEST(BmpDecoder, RefusesBrokenRleStreams)
{
    const struct {
        const char *name;
        const char *text;
    } cases[] = {
        {"broken-rle8-no-end.bmp", "Broken RLE data: it ends before the end-of-bitmap marker"},
        {"broken-rle8-cut.bmp", "Broken RLE data: it ends before the end-of-bitmap marker"},
        {"broken-rle8-delta-above-top.bmp", "Broken RLE data: a move outside the picture"},
        {"broken-rle4-above-top.bmp", "Broken RLE data: pixels outside the picture"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(fixture(c.name)), c.text) << c.name;
}

QByteArray withField(const char *name, int offset, qint64 value, int size)
{
    QByteArray bytes = fixture(name);
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = char(quint64(value) >> (8 * i));
    return bytes;
}

// Fields of the headers: 10 pixel data offset, 14 header size, 18 width, 22 height, 28 depth,
// 30 compression.
TEST(BmpDecoder, RefusesABadHeaderWithItsReason)
{
    const struct {
        const char *name;
        int offset;
        qint64 value;
        int size;
        const char *text;
    } cases[] = {
        {"bits24.bmp", 0, 'P', 1, "Not a bitmap file"},
        {"bits24.bmp", 14, 20, 4, "Unsupported bitmap header size (20 bytes)"},
        {"bits24.bmp", 28, 2, 2, "Unsupported bitmap colour depth (2 bits)"},
        {"bits24.bmp", 28, 0, 2, "Unsupported bitmap colour depth (0 bits)"},
        {"bits24.bmp", 30, 4, 4, "Unsupported bitmap compression (4) at 24 bits per pixel"},
        {"bits24.bmp", 30, 1, 4, "Unsupported bitmap compression (1) at 24 bits per pixel"},
        {"bits4.bmp", 30, 1, 4, "Unsupported bitmap compression (1) at 4 bits per pixel"},
        {"os2-64.bmp", 30, 3, 4, "Unsupported bitmap compression (3) at 8 bits per pixel"},
        {"bits24.bmp", 18, 0, 4, "Bad bitmap size (0 x 17 pixels)"},
        {"bits24.bmp", 18, -33, 4, "Bad bitmap size (-33 x 17 pixels)"},
        {"bits24.bmp", 22, 0, 4, "Bad bitmap size (33 x 0 pixels)"},
        {"bits24.bmp", 18, 100000, 4, "The picture is too large (100000 x 17 pixels)"},
        {"rle8.bmp", 22, -20000, 4, "The picture is too large (33 x 20000 pixels)"},
        {"bits24.bmp", 10, 0, 4, "Bad bitmap pixel data offset (0)"},
        {"bits24.bmp", 10, 40, 4, "Bad bitmap pixel data offset (40)"},
        {"bits24.bmp", 10, 5000, 4, "Bad bitmap pixel data offset (5000)"},
        {"bits24.bmp", 22, 18, 4, "The bitmap file is truncated"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(withField(c.name, c.offset, c.value, c.size)), c.text)
            << c.name << " field " << c.offset << " = " << c.value;
}

// RLE data has no size of its own to check against the file, so only the pixel budget stands
// between a small file and a huge allocation.
TEST(BmpDecoder, RefusesAHugeRlePictureWithinTheSideLimit)
{
    QByteArray bytes = withField("rle8.bmp", 18, 8000, 4);
    bytes.replace(22, 4, QByteArray::fromHex("401f0000"));
    EXPECT_EQ(failureOf(bytes), "The picture is too large (8000 x 8000 pixels)");
}

TEST(BmpDecoder, RefusesAFileCutShort)
{
    const struct {
        const char *name;
        int length;
    } cases[] = {
        {"bits24.bmp", 0},  {"bits24.bmp", 20},   {"bits24.bmp", 40},
        {"bits8.bmp", 200}, {"bits24.bmp", 1753}, {"os2-core-4.bmp", 60},
    };
    for (const auto &c : cases) {
        const std::string text = failureOf(fixture(c.name).left(c.length));
        EXPECT_TRUE(text == "The bitmap file is truncated" || text == "Not a bitmap file")
            << c.name << " cut to " << c.length << ": " << text;
    }
}

} // namespace

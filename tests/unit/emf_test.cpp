#include "datafiles/error.h"
#include "datafiles/gdi/metafile.h"
#include "metafile_support.h"

#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace metafile_test;

// The cross hatch of features.emf: blue lines with the picture showing through between them.
TEST(EmfDecode, HatchesInBrushColourOnATransparentBackground)
{
    const QImage image = decodeEmf(fixture("emf/features.emf"));
    const QRect inside(112, 7, 76, 36);
    const auto blue = [](QColor c) { return c.alpha() == 255 && c.blue() > 200 && c.red() < 50; };
    EXPECT_GT(countPixels(image, inside, blue), 300);
    EXPECT_GT(countPixels(image, inside, [](QColor c) { return c.alpha() == 0; }), 1500);
}

TEST(EmfDecode, DrawsTextOnlyAtItsReferencePoint)
{
    ensureGuiApplication();
    const QImage image = decodeEmf(fixture("emf/features.emf"));
    const QRect word(105, 48, 80, 26);
    const int inWord = countPixels(image, word, dark);
    EXPECT_GT(inWord, 80);
    EXPECT_EQ(countPixels(image, image.rect(), dark), inWord);
}

void putDword(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

TEST(EmfDecode, RefusesDamagedFilesWithTheirReason)
{
    const QByteArray good = fixture("emf/shapes.emf");
    struct Damage {
        const char *what;
        std::function<void(QByteArray &)> apply;
        const char *text;
    };
    const std::vector<Damage> damages = {
        {"no signature", [](QByteArray &b) { putDword(b, 40, 0); }, "Not an enhanced metafile"},
        {"a billion records", [](QByteArray &b) { putDword(b, 52, 1000000000); },
         "Enhanced metafile header claims 1000000000 records, more than its 1432 bytes can hold"},
        {"more bytes than the file", [](QByteArray &b) { putDword(b, 48, 5000); },
         "Enhanced metafile is truncated: its header gives 5000 bytes, the file has 1432"},
        {"a frame of 100000 x 100000 pixels",
         [](QByteArray &b) {
             putDword(b, 32, 2645833);
             putDword(b, 36, 2645833);
         },
         "The picture is too large (100000 x 100000 pixels)"},
        {"an empty frame", [](QByteArray &b) { putDword(b, 32, 0); },
         "Enhanced metafile picture has no area"},
        {"first record past the end", [](QByteArray &b) { putDword(b, 216 + 4, 0x10000); },
         "Enhanced metafile record at offset 216 overruns the file"},
        {"record of no size", [](QByteArray &b) { putDword(b, 216 + 4, 4); },
         "Enhanced metafile record at offset 216 has an impossible size"},
        {"curve of more points than its record", [](QByteArray &b) { putDword(b, 740 + 24, 1000); },
         "Enhanced metafile record at offset 740 is too short for its parameters"},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        QByteArray bad = good;
        d.apply(bad);
        EXPECT_EQ(dataErrorOf([&] { decodeEmf(bad); }), d.text);
    }
}

// A file of the given records (each its type and parameters) behind a header for a picture of
// 100 x 100 pixels, with sizes and counts filled in.
QByteArray emfOf(const std::vector<std::vector<quint32>> &records)
{
    std::vector<quint32> words = {1,    108,        0,       0,  99, 99, 0, 0,     2646,
                                  2646, 0x464D4520, 0x10000, 0,  0,  16, 0, 0,     0,
                                  100,  100,        26,      26, 0,  0,  0, 26458, 26458};
    for (const std::vector<quint32> &r : records) {
        words.push_back(r[0]);
        words.push_back(quint32(4 * (r.size() + 1)));
        words.insert(words.end(), r.begin() + 1, r.end());
    }
    words.insert(words.end(), {14, 20, 0, 0, 20});
    words[12] = quint32(4 * words.size());
    words[13] = quint32(records.size() + 2);
    QByteArray bytes(qsizetype(4 * words.size()), '\0');
    for (std::size_t i = 0; i < words.size(); ++i)
        putDword(bytes, qsizetype(4 * i), words[i]);
    return bytes;
}

quint32 bitsOf(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Well-formed records with parameters no drawing program writes: coordinates at the ends of
// their range under a world transform of 10^30, pens and fonts of absurd size, a clipping region
// of thousands of rectangles in no order, a clipping path billions of pixels high. The file plays
// to its end in reasonable time and memory.
TEST(EmfDecode, PlaysExtremeParametersToTheEnd)
{
    ensureGuiApplication();
    const quint32 huge = 0x7fffffff, hugeNegative = 0x80000000;
    std::vector<quint32> region = {75, 0, 5, 32, 1, 0, 0, 0, 0, 100, 100};
    const quint32 rects = 4000;
    for (quint32 i = 0; i < rects; ++i) {
        const quint32 x = (i * 7919) % 97, y = (i * 104729) % 89;
        region.insert(region.end(), {x, y, x + 3, y + 2});
    }
    region[1] = 32 + 16 * rects;
    region[5] = rects;
    region[6] = 16 * rects;
    const std::vector<std::vector<quint32>> records = {
        region,
        {59}, // a clipping path
        {3, 0, 0, 0, 0, 3, hugeNegative, hugeNegative, huge, 0, 0,
         huge}, // reaching far past the picture
        {60},
        {67, 1},
        {95, 1, 0, 0, 0, 0, 0x00010001, 1000000, 0, 0x000000ff, 0, 0}, // a dashed geometric pen
        {37, 1},
        {35, bitsOf(1e30f), 0, 0, bitsOf(1e30f), 0, 0},
        {4, 0, 0, 0, 0, 2, 0, 0, huge, huge},         // a polyline
        {42, hugeNegative, hugeNegative, huge, huge}, // an ellipse
        {81,
         0,
         0,
         0,
         0,
         hugeNegative,
         hugeNegative,
         0,
         0,
         1,
         1,
         80,
         40,
         120,
         4,
         0,
         0x00CC0020,
         huge,
         huge,
         40,
         1,
         1,
         1 | (24 << 16),
         0,
         4,
         0,
         0,
         0,
         0,
         0x000000ff}, // a bitmap of one red pixel
        {82, 3, quint32(-20), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         0,  0},
        {37, 3},
        {84, 0, 0, 0, 0, 1, 0, 0, huge, huge, 1, 76, 0, 0, 0, 0, 0, 0, 0x41}, // "A" far away
        {36, 0, 0, 0, 0, 0, 0, 1},                                // back to no transform
        {47, hugeNegative, hugeNegative, huge, huge, 5, 5, 5, 5}, // a pie of the whole ellipse
        {41, 50, 50, huge, bitsOf(1e30f), bitsOf(-1e30f)},        // an angle arc
        {82, 2, hugeNegative, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         0,  0},
        {37, 2},
        {84, 0, 0, 0, 0, 1, 0, 0, 10, 10, 1, 76, 0, 0, 0, 0, 0, 0,
         0x41}, // "A" in a font of 2^31 pixels
    };
    const QImage image = decodeEmf(emfOf(records));
    EXPECT_EQ(image.size(), QSize(100, 100));
}

// One red pixel stretched over the picture by a StretchDIBits record. The colour table of a bitmap
// of up to 8 bits may hold indices into a palette, which the player does not keep, so such a
// bitmap shows nothing; a deeper bitmap has no colour table to read so and shows anyway.
TEST(EmfDecode, ShowsNoBitmapWhoseColoursArePaletteIndices)
{
    const quint32 red = 0x00ff0000; // as a colour table entry and as a 24-bit pixel
    const struct {
        const char *what;
        quint32 bits, colourUse;
        QRgb shown;
    } cases[] = {
        {"8 bits, colours", 8, 0, qRgb(255, 0, 0)},
        {"8 bits, palette indices", 8, 1, 0},
        {"24 bits, palette indices", 24, 1, qRgb(255, 0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool indexed = c.bits <= 8;
        const quint32 infoSize = indexed ? 44 : 40;
        std::vector<quint32> record = {81,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       1,
                                       1,
                                       80,
                                       infoSize,
                                       80 + infoSize,
                                       4,
                                       c.colourUse,
                                       0x00CC0020,
                                       100,
                                       100,
                                       40,
                                       1,
                                       1,
                                       1 | (c.bits << 16),
                                       0,
                                       4,
                                       0,
                                       0,
                                       indexed ? 1u : 0u,
                                       0};
        if (indexed)
            record.push_back(red);
        record.push_back(indexed ? 0 : red);
        EXPECT_EQ(decodeEmf(emfOf({record})).pixel(50, 50), c.shown);
    }
}

// A pattern brush of the largest picture's size from a record of a few dozen bytes: its bitmap is
// run-length coded and ends at once.
std::vector<quint32> largestPatternBrush(quint32 slot)
{
    const quint32 rle8 = 1;
    // The slot, colours as such, where the bitmap's header and rows are; the header, one colour,
    // and the rows' end.
    return {94,   slot, 0, 32, 44, 76, 4,    40,    10000, 2500, 1 | (8 << 16),
            rle8, 2,    0, 0,  1,  0,  0xff, 0x0100};
}

// Patterns are kept while the file plays, a deleted one too if it is selected, so all of them
// together may hold no more pixels than one largest picture.
TEST(EmfDecode, RefusesPatternBrushesOfMorePixelsThanThePicturesLimit)
{
    EXPECT_EQ(decodeEmf(emfOf({largestPatternBrush(1)})).size(), QSize(100, 100));
    const std::vector<std::vector<quint32>> twoSelectedAndDeleted = {
        largestPatternBrush(1), {37, 1}, {40, 1}, largestPatternBrush(1)};
    EXPECT_EQ(dataErrorOf([&] { decodeEmf(emfOf(twoSelectedAndDeleted)); }),
              "Metafile's pattern brushes hold more than 25000000 pixels");
}

TEST(EmfDecode, RefusesMoreSavedStatesThanAnyDrawingNeeds)
{
    const std::vector<std::vector<quint32>> saves(20000, std::vector<quint32>{33});
    EXPECT_EQ(dataErrorOf([&] { decodeEmf(emfOf(saves)); }),
              "Metafile saves more than 10000 drawing states");
}

} // namespace

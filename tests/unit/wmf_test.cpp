#include "datafiles/error.h"
#include "datafiles/gdi/charset.h"
#include "datafiles/metafile.h"
#include "metafile_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace metafile_test;

struct DrawingCase {
    std::string file;
    QSize size;
    std::vector<Pixel> pixels;
};

constexpr QRgb nothing = 0x00000000;

// shapes.svg: a red rectangle (10,10)-(70,50), a blue ellipse around (140,35) with a black
// outline, a green triangle and a magenta zigzag, in a 200 x 100 drawing.
// bitmap.svg: green, with a 16 x 8 bitmap stretched onto (20,10)-(100,50): red left half with a
// yellow 2 x 2 corner, blue right half.
const std::vector<DrawingCase> drawings = {
    {"wmf/shapes.wmf", {200, 100},
     {{40, 30, 0xffff0000}, {140, 35, 0xff0000ff}, {140, 10, 0xff000000}, {50, 80, 0xff00c000},
      {115, 82, 0xffff00ff}, {5, 5, nothing}, {95, 30, nothing}, {195, 50, nothing}}},
    // Without the placeable header the window extent of 2499 x 1249 units sizes the picture.
    {"wmf/shapes-bare.wmf", {2499, 1249},
     {{500, 375, 0xffff0000}, {1750, 437, 0xff0000ff}, {625, 1000, 0xff00c000}, {60, 60, nothing}, {1187, 375, nothing}}},
    {"wmf/bitmap.wmf", {120, 60},
     {{22, 12, 0xffffff00}, {45, 35, 0xffff0000}, {80, 30, 0xff0000ff}, {5, 5, 0xff00ff00}, {110, 55, 0xff00ff00}}},
    // programs/make-features-wmf.c: a window origin of (1000,2000); a red rectangle clipped to a
    // frame with a hole in SaveDC/RestoreDC, a green chord (the left half), a black lower arc, a
    // magenta square with an alternate-fill hole and an RLE8 bitmap, top row red, bottom row blue.
    {"wmf/features.wmf", {200, 100},
     {{20, 15, 0xffff0000}, {80, 35, 0xffff0000}, {50, 25, nothing}, {5, 5, nothing}, {95, 45, nothing},
      {120, 25, 0xff00c000}, {140, 25, nothing}, {175, 44, 0xff000000}, {175, 6, nothing},
      {60, 60, 0xffff00ff}, {75, 75, nothing}, {178, 79, 0xffff0000}, {178, 91, 0xff0000ff}}},
};

TEST(WmfDecode, DrawsTheFixturesShapesAtTheirPlaces)
{
    for (const DrawingCase &c : drawings) {
        SCOPED_TRACE(c.file);
        const QImage image = decodeWmf(fixture(c.file));
        ASSERT_EQ(image.size(), c.size);
        expectPixels(image, c.pixels);
    }
}

// text.svg: "Příliš žluťoučký" in black above "kůň úpěl" in red; the boxes are where the
// reference renderer puts the glyphs.
TEST(WmfDecode, DrawsTextWhereItsReferencePointsPutIt)
{
    ensureGuiApplication();
    const QImage image = decodeWmf(fixture("wmf/text.wmf"));
    ASSERT_EQ(image.size(), QSize(284, 104));
    EXPECT_GT(countPixels(image, QRect(0, 8, 200, 34), dark), 500);
    EXPECT_EQ(countPixels(image, QRect(0, 45, 284, 59), dark), 0);
    EXPECT_GT(countPixels(image, QRect(0, 54, 120, 40), reddish), 300);
    EXPECT_EQ(countPixels(image, QRect(0, 0, 284, 48), reddish), 0);
    EXPECT_EQ(countPixels(image, QRect(215, 0, 69, 104), drawn), 0);
}

// The largest difference of one channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    return largest;
}

// The same word in the same font at the same place, once as Windows-1250 bytes of a font of
// character set 238, once as UTF-16: the glyphs agree up to the smoothing of their edges (the
// enhanced file's frame places them a few thousandths of a pixel apart); another character
// would differ by whole pixels.
TEST(WmfText, DrawsCentralEuropeanBytesAsTheirCharacters)
{
    ensureGuiApplication();
    const QRect word(105, 48, 80, 26);
    const QImage bytes = decodeWmf(fixture("wmf/features.wmf")).copy(word);
    const QImage utf16 = decodeEmf(fixture("emf/features.emf")).copy(word);
    EXPECT_GT(countPixels(bytes, bytes.rect(), dark), 80);
    EXPECT_LT(largestDifference(bytes, utf16), 100);
}

TEST(WmfText, DecodesBytesByTheFontsCharacterSet)
{
    const QByteArray bytes("P\xf8\xedli\x9a \x80");
    EXPECT_EQ(gdi::decodeAnsi(bytes, 238), QString::fromUtf8("Příliš €"));
    EXPECT_EQ(gdi::decodeAnsi(bytes, 0), QString::fromUtf8("Pøíliš €"));
    EXPECT_EQ(gdi::decodeAnsi(bytes, 2), QString::fromLatin1(bytes));
}

// masked.png through the other writer: a red square on transparent pixels, which it stores as a
// mask laid with OR and the picture laid with AND. Only the square is drawn; the rest of the
// page stays transparent.
TEST(WmfDecode, KeepsTheBackgroundOfAMaskedBitmap)
{
    const QImage image = decodeWmf(fixture("wmf/masked.wmf"));
    ASSERT_EQ(image.size(), QSize(718, 1047));
    expectPixels(image, {{358, 523, 0xffff0000}, {350, 515, nothing}, {366, 531, nothing}});
    const int red = countPixels(image, QRect(340, 505, 40, 40), reddish);
    EXPECT_GT(red, 60);
    EXPECT_EQ(countPixels(image, image.rect(), drawn), red);
}

TEST(WmfDecode, RefusesEveryTruncation)
{
    for (const char *file : {"wmf/shapes.wmf", "wmf/shapes-bare.wmf", "wmf/text.wmf", "wmf/bitmap.wmf", "wmf/features.wmf", "wmf/masked.wmf"}) {
        const QByteArray whole = fixture(file);
        for (qsizetype length : cutLengths(whole.size())) {
            SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(length));
            EXPECT_THROW(decodeWmf(whole.left(length)), DataError);
        }
    }
}

// Every byte in turn set to values that make counts, sizes and coordinates extreme: the file
// plays or is refused, and nothing else happens.
TEST(WmfDecode, SurvivesEveryByteMutated)
{
    ensureGuiApplication();
    for (const char *file : {"wmf/shapes.wmf", "wmf/text.wmf", "wmf/bitmap.wmf", "wmf/features.wmf"}) {
        const QByteArray whole = fixture(file);
        for (qsizetype at = 0; at < whole.size(); ++at) {
            for (char value : {'\x00', '\x7f', '\xff'}) {
                QByteArray mutated = whole;
                mutated[at] = value;
                try {
                    decodeWmf(mutated);
                } catch (const DataError &) {
                }
            }
        }
    }
}

void putWord(QByteArray &bytes, qsizetype at, quint16 value)
{
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char(value >> 8);
}

// features.wmf sets its window of 200 x 100 units under MM_ANISOTROPIC in its first record; in
// hundredths of an inch (MM_LOENGLISH) the same window measures 192 x 96 pixels.
TEST(WmfDecode, SizesABareFileByTheUnitOfAMetricMappingMode)
{
    QByteArray bytes = fixture("wmf/features.wmf");
    ASSERT_EQ(bytes.mid(22, 2), QByteArray("\x03\x01", 2));
    putWord(bytes, 24, 4);
    EXPECT_EQ(decodeWmf(bytes).size(), QSize(192, 96));
}

TEST(WmfDecode, RefusesDamagedFilesWithTheirReason)
{
    const QByteArray good = fixture("wmf/shapes.wmf");
    struct Damage {
        const char *what;
        std::function<void(QByteArray &)> apply;
        const char *text;
    };
    const std::vector<Damage> damages = {
        {"no header", [](QByteArray &b) { b = b.left(30); }, "Metafile is too short for its header"},
        {"wrong header size", [](QByteArray &b) { putWord(b, 24, 7); }, "Not a Windows metafile"},
        {"no units per inch", [](QByteArray &b) { putWord(b, 14, 0); }, "Metafile's placeable header gives no units per inch"},
        {"huge bounds", [](QByteArray &b) { putWord(b, 6, 0x8000); putWord(b, 10, 0x7fff); putWord(b, 14, 1); },
         "Metafile picture of 6291360 × 119904 pixels is larger than the 10000 × 10000 and 25 million pixels allowed"},
        {"first record past the end", [](QByteArray &b) { putWord(b, 40, 0xffff); },
         "Metafile record at offset 40 overruns the file"},
        {"record of no size", [](QByteArray &b) { putWord(b, 40, 0); }, "Metafile record at offset 40 has an impossible size"},
        {"polygon of more points than its record", [](QByteArray &b) { putWord(b, b.indexOf(QByteArray("\x24\x03", 2)) + 2, 500); },
         "Metafile record at offset 224 is too short for its parameters"},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        QByteArray bad = good;
        d.apply(bad);
        try {
            decodeWmf(bad);
            ADD_FAILURE() << "accepted";
        } catch (const DataError &e) {
            EXPECT_STREQ(e.what(), d.text);
        }
    }
}

} // namespace

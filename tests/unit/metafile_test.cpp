#include "datafiles/error.h"
#include "datafiles/gdi/metafile.h"
#include "metafile_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// What both kinds of metafile share: the drawings of tests/fixtures/wmf/drawings at their places,
// text, masked bitmaps, and clean refusals of cut and mutated files.
namespace {

using namespace metafile_test;

QImage decode(const std::string &file)
{
    const QByteArray bytes = fixture(file);
    return file.ends_with(".wmf") ? decodeWmf(bytes) : decodeEmf(bytes);
}

struct DrawingCase {
    std::string file;
    QSize size;
    std::vector<Pixel> pixels;
};

// shapes.svg: a red rectangle (10,10)-(70,50), a blue ellipse around (140,35) with a black
// outline, a green triangle and a magenta zigzag, in a 200 x 100 drawing.
// bitmap.svg: green, with a 16 x 8 bitmap stretched onto (20,10)-(100,50): red left half with a
// yellow 2 x 2 corner, blue right half.
// The frame of each enhanced file is a little larger than the drawing, which keeps its place at
// the top left.

// Both kinds of shapes and bitmap draw the same, so they are checked at the same pixels.
const std::vector<Pixel> shapesPixels = {
    {40, 30, 0xffff0000},  {140, 35, 0xff0000ff}, {140, 10, 0xff000000}, {50, 80, 0xff00c000},
    {115, 82, 0xffff00ff}, {5, 5, nothing},       {95, 30, nothing},     {195, 50, nothing},
};
const std::vector<Pixel> bitmapPixels = {
    {22, 12, 0xffffff00}, {45, 35, 0xffff0000},  {80, 30, 0xff0000ff},
    {5, 5, 0xff00ff00},   {110, 55, 0xff00ff00},
};

const std::vector<DrawingCase> drawings = {
    {"wmf/shapes.wmf", {200, 100}, shapesPixels},
    // Without the placeable header the window extent of 2499 x 1249 units sizes the picture.
    {"wmf/shapes-bare.wmf",
     {2499, 1249},
     {{500, 375, 0xffff0000},
      {1750, 437, 0xff0000ff},
      {625, 1000, 0xff00c000},
      {60, 60, nothing},
      {1187, 375, nothing}}},
    {"wmf/bitmap.wmf", {120, 60}, bitmapPixels},
    // programs/make-features-wmf.c: a window origin of (1000,2000); a red rectangle clipped to a
    // frame with a hole in SaveDC/RestoreDC, a green chord (the left half), a black lower arc, a
    // magenta square with an alternate-fill hole and an RLE8 bitmap, top row red, bottom row blue.
    {"wmf/features.wmf",
     {200, 100},
     {{20, 15, 0xffff0000},
      {80, 35, 0xffff0000},
      {50, 25, nothing},
      {5, 5, nothing},
      {95, 45, nothing},
      {120, 25, 0xff00c000},
      {140, 25, nothing},
      {175, 44, 0xff000000},
      {175, 6, nothing},
      {60, 60, 0xffff00ff},
      {75, 75, nothing},
      {178, 79, 0xffff0000},
      {178, 91, 0xff0000ff}}},

    {"emf/shapes.emf", {200, 102}, shapesPixels},
    {"emf/bitmap.emf", {121, 60}, bitmapPixels},
    // programs/make-features-emf.c: logical units of a tenth of a pixel; a red rectangle clipped
    // to the top-left quarter in SaveDC/RestoreDC, a green pie (the top-right quarter), a yellow
    // rounded rectangle and an RLE8 bitmap, top row red, bottom row blue.
    {"emf/features.emf",
     {200, 100},
     {{20, 30, 0xffff0000},
      {99, 49, 0xffff0000},
      {105, 25, nothing},
      {50, 60, nothing},
      {35, 65, 0xff00c000},
      {15, 85, nothing},
      {15, 65, nothing},
      {35, 85, nothing},
      {75, 75, 0xffffff00},
      {56, 56, nothing},
      {178, 79, 0xffff0000},
      {178, 91, 0xff0000ff}}},
};

TEST(MetafileDecode, DrawsTheFixturesShapesAtTheirPlaces)
{
    for (const DrawingCase &c : drawings) {
        SCOPED_TRACE(c.file);
        const QImage image = decode(c.file);
        ASSERT_EQ(image.size(), c.size);
        expectPixels(image, c.pixels);
    }
}

// text.svg: "Příliš žluťoučký" in black above "kůň úpěl" in red, as Windows-1250 bytes and as
// UTF-16 with an advance per character; the boxes are where the reference renderer puts the glyphs.
TEST(MetafileDecode, DrawsTextWhereItsReferencePointsPutIt)
{
    ensureGuiApplication();
    for (const char *file : {"wmf/text.wmf", "emf/text.emf"}) {
        SCOPED_TRACE(file);
        const QImage image = decode(file);
        ASSERT_EQ(image.size(), QSize(284, 104));
        EXPECT_GT(countPixels(image, QRect(0, 8, 200, 34), dark), 500);
        EXPECT_EQ(countPixels(image, QRect(0, 45, 284, 59), dark), 0);
        EXPECT_GT(countPixels(image, QRect(0, 54, 120, 40), reddish), 300);
        EXPECT_EQ(countPixels(image, QRect(0, 0, 284, 48), reddish), 0);
        EXPECT_EQ(countPixels(image, QRect(215, 0, 69, 104), drawn), 0);
    }
}

// The largest difference of one channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            largest =
                std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                          std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    return largest;
}

// The same word in the same font at the same place, once as Windows-1250 bytes of a font of
// character set 238, once as UTF-16: the glyphs agree up to the smoothing of their edges (the
// enhanced file's frame places them a few thousandths of a pixel apart); another character
// would differ by whole pixels.
TEST(MetafileText, DrawsCentralEuropeanBytesAsTheirCharacters)
{
    ensureGuiApplication();
    const QRect word(105, 48, 80, 26);
    const QImage bytes = decodeWmf(fixture("wmf/features.wmf")).copy(word);
    const QImage utf16 = decodeEmf(fixture("emf/features.emf")).copy(word);
    EXPECT_GT(countPixels(bytes, bytes.rect(), dark), 80);
    EXPECT_LT(largestDifference(bytes, utf16), 100);
}

// masked.png through the other writer: a red square on transparent pixels, which it stores as a
// mask laid with OR and the picture laid with AND. Only the square is drawn; the rest of the
// page stays transparent.
TEST(MetafileDecode, KeepsTheBackgroundOfAMaskedBitmap)
{
    for (const char *file : {"wmf/masked.wmf", "emf/masked.emf"}) {
        SCOPED_TRACE(file);
        const QImage image = decode(file);
        ASSERT_EQ(image.size(), QSize(718, 1047));
        expectPixels(image, {{358, 523, 0xffff0000}, {350, 515, nothing}, {366, 531, nothing}});
        const int red = countPixels(image, QRect(340, 505, 40, 40), reddish);
        EXPECT_GT(red, 60);
        EXPECT_EQ(countPixels(image, image.rect(), drawn), red);
    }
}

const char *const smallFixtures[] = {"wmf/shapes.wmf",   "wmf/text.wmf",    "wmf/bitmap.wmf",
                                     "wmf/features.wmf", "emf/shapes.emf",  "emf/text.emf",
                                     "emf/bitmap.emf",   "emf/features.emf"};

TEST(MetafileDecode, RefusesEveryTruncation)
{
    std::vector<std::string> files(std::begin(smallFixtures), std::end(smallFixtures));
    files.insert(files.end(), {"wmf/shapes-bare.wmf", "wmf/masked.wmf", "emf/masked.emf"});
    for (const std::string &file : files) {
        const QByteArray whole = fixture(file);
        const bool windows = file.ends_with(".wmf");
        for (qsizetype length : cutLengths(whole.size())) {
            SCOPED_TRACE(file + " cut to " + std::to_string(length));
            EXPECT_THROW(windows ? decodeWmf(whole.left(length)) : decodeEmf(whole.left(length)),
                         DataError);
        }
    }
}

// Every byte in turn set to values that make counts, sizes and coordinates extreme: the file
// plays or is refused, and nothing else happens.
TEST(MetafileDecode, SurvivesEveryByteMutated)
{
    ensureGuiApplication();
    for (const std::string file : smallFixtures) {
        const QByteArray whole = fixture(file);
        const bool windows = file.ends_with(".wmf");
        for (qsizetype at = 0; at < whole.size(); ++at) {
            for (char value : {'\x00', '\x7f', '\xff'}) {
                QByteArray mutated = whole;
                mutated[at] = value;
                try {
                    windows ? decodeWmf(mutated) : decodeEmf(mutated);
                } catch (const DataError &) {
                }
            }
        }
    }
}

} // namespace

#include "datafiles/error.h"
#include "datafiles/gdi/charset.h"
#include "datafiles/gdi/metafile.h"
#include "metafile_support.h"
#include "peakmemory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace metafile_test;

TEST(WmfText, DecodesBytesByTheFontsCharacterSet)
{
    const QByteArray bytes("P\xf8\xedli\x9a \x80");
    // The same byte 0xf8 gives ř under 238 and ø under 0; under 2 every byte keeps its value as
    // the code point.
    EXPECT_EQ(gdi::decodeAnsi(bytes, 238), QString::fromUtf8("Příliš €"));
    EXPECT_EQ(gdi::decodeAnsi(bytes, 0), QString::fromUtf8("Pøíliš €"));
    EXPECT_EQ(gdi::decodeAnsi(bytes, 2), QString::fromLatin1(bytes));
}

// Overwrites two bytes in place, low byte first as metafiles store words; both must already exist.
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
    // Stops here if the first record is not the mapping mode, since the next write would then
    // corrupt some other parameter.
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
    // A 22-byte placeable header and an 18-byte standard header put the first record at offset 40,
    // where its size begins.
    const std::vector<Damage> damages = {
        {"no header", [](QByteArray &b) { b = b.left(30); },
         "Metafile is too short for its header"},
        {"wrong header size", [](QByteArray &b) { putWord(b, 24, 7); }, "Not a Windows metafile"},
        {"no units per inch", [](QByteArray &b) { putWord(b, 14, 0); },
         "Metafile's placeable header gives no units per inch"},
        {"huge bounds",
         [](QByteArray &b) {
             // Bounds are signed: left -32768 and right 32767 span 65535 units, and at one unit
             // per inch 65535 x 96 gives 6291360 pixels.
             putWord(b, 6, 0x8000);
             putWord(b, 10, 0x7fff);
             putWord(b, 14, 1);
         },
         "The picture is too large (6291360 x 119904 pixels)"},
        {"first record past the end", [](QByteArray &b) { putWord(b, 40, 0xffff); },
         "Metafile record at offset 40 overruns the file"},
        {"record of no size", [](QByteArray &b) { putWord(b, 40, 0); },
         "Metafile record at offset 40 has an impossible size"},
        {"polygon of more points than its record",
         [](QByteArray &b) { putWord(b, b.indexOf(QByteArray("\x24\x03", 2)) + 2, 500); },
         "Metafile record at offset 224 is too short for its parameters"},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        // Each damage starts from a fresh copy, so failures cannot mask one another.
        QByteArray bad = good;
        d.apply(bad);
        EXPECT_EQ(dataErrorOf([&] { decodeWmf(bad); }), d.text);
    }
}

// A file of the given records behind the headers of a picture of 100 x 100 pixels, and its end.
QByteArray wmfOf(const QByteArray &records)
{
    QByteArray bytes(22 + 18, '\0');
    putWord(bytes, 0, 0xCDD7); // the placeable header's key
    putWord(bytes, 2, 0x9AC6);
    putWord(bytes, 10, 100);
    putWord(bytes, 12, 100);
    putWord(bytes, 14, 96); // units per inch
    putWord(bytes, 22, 1);  // the header: in memory, of 9 words
    putWord(bytes, 24, 9);
    putWord(bytes, 26, 0x300);
    return bytes + records + QByteArray("\x03\0\0\0\0\0", 6);
}

// The records are walked, not listed: a list of 16 million records of 6 bytes each would take
// several times the file's 96 MB.
TEST(WmfDecode, PlaysAFileOfManySmallRecordsInLittleMoreThanItsOwnMemory)
{
    const QByteArray nothingDrawn("\x03\0\0\0\x01\0", 6); // a record of no function known
    const QByteArray bytes = wmfOf(nothingDrawn.repeated(16'000'000));
    const std::int64_t peakBefore = peakResidentBytes();
    EXPECT_EQ(decodeWmf(bytes).size(), QSize(100, 100));
    EXPECT_LT(peakResidentBytes() - peakBefore, std::int64_t(16) << 20);
}

} // namespace

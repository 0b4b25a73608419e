/*
 * Runs decodeJpeg on fixture pictures and on damaged bytes. One parameterized test samples the
 * same drawing in six encodings, choosing the grey table by the file name's prefix. The remaining
 * tests compare the text of the DataError that decodeJpeg throws, so a change of wording in the
 * decoder or in libjpeg fails them too.
 */
#include "datafiles/jpeg.h"
#include "errortext.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QByteArray fixture(const char *name)
{
    return readFixture(QStringLiteral("jpeg/") + name);
}

std::string failureOf(const QByteArray &bytes)
{
    return dataErrorOf([&] { decodeJpeg(bytes); });
}

// Every colour fixture is the same drawing: three upright stripes, red, green and blue, on a
// picture of 33 x 17 pixels, whose size is no multiple of the 8 x 8 blocks.
struct Sample {
    int x;
    QRgb colour;
};
// Each x is the middle of a stripe 11 pixels wide (33 / 3): 0-10, 11-21 and 22-32, far from the
// blurred edges.
const Sample stripes[] = {{5, qRgb(255, 0, 0)}, {16, qRgb(0, 255, 0)}, {27, qRgb(0, 0, 255)}};
// The grey of each stripe is its luminance: 0.299 R + 0.587 G + 0.114 B.
const Sample greyStripes[] = {
    {5, qRgb(76, 76, 76)}, {16, qRgb(150, 150, 150)}, {27, qRgb(29, 29, 29)}};

void expectColour(const QImage &picture, const Sample &sample, int y)
{
    const QRgb seen = picture.pixel(sample.x, y);
    // JPEG is lossy, so exact colours can't be expected.
    constexpr int tolerance = 12;
    EXPECT_LE(std::abs(qRed(seen) - qRed(sample.colour)), tolerance) << sample.x << "," << y;
    EXPECT_LE(std::abs(qGreen(seen) - qGreen(sample.colour)), tolerance) << sample.x << "," << y;
    EXPECT_LE(std::abs(qBlue(seen) - qBlue(sample.colour)), tolerance) << sample.x << "," << y;
}

class JpegKinds : public testing::TestWithParam<const char *> {};

TEST_P(JpegKinds, DecodesTheStripesInTheirColours)
{
    const QImage picture = decodeJpeg(fixture(GetParam()));
    ASSERT_EQ(picture.size(), QSize(33, 17));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    const bool grey = QString::fromLatin1(GetParam()).startsWith(u"grayscale");
    // Row 8 opens the second row of 8 x 8 blocks; row 16, the picture's last, lies in a third that
    // is mostly padding.
    for (int y : {1, 8, 16})
        for (const Sample &sample : grey ? greyStripes : stripes)
            expectColour(picture, sample, y);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegKinds,
                         testing::Values("baseline.jpg", "progressive.jpg", "arithmetic.jpg",
                                         "grayscale.jpg", "cmyk.jpg", "ycck.jpg"));

TEST(JpegDecoder, FileCutShortInsideThePictureDataFails)
{
    for (const char *name : {"truncated-baseline.jpg", "truncated-progressive.jpg"})
        EXPECT_EQ(failureOf(fixture(name)), "Premature end of JPEG file") << name;
}

TEST(JpegDecoder, RefusesWhatIsNoJpegWithLibjpegsText)
{
    EXPECT_EQ(failureOf({}), "Empty input file");
    EXPECT_EQ(failureOf("BM\x36\x00"), "Not a JPEG file: starts with 0x42 0x4d");
}

// Rewrites the size in the frame header of the baseline fixture.
QByteArray withAnnouncedSize(int width, int height)
{
    QByteArray bytes = fixture("baseline.jpg");
    // After the two marker bytes come a two-byte length and one byte of precision, so the height
    // starts at +5 and the width at +7, both high byte first.
    const qsizetype frame = bytes.indexOf("\xff\xc0");
    const auto put16 = [&](qsizetype at, int value) {
        bytes[at] = char(value >> 8);
        bytes[at + 1] = char(value & 0xff);
    };
    put16(frame + 5, height);
    put16(frame + 7, width);
    return bytes;
}

TEST(JpegDecoder, RefusesAHugePictureFromItsHeader)
{
    // 20000 x 20 is just 400,000 pixels, so one long side is enough for refusal.
    EXPECT_EQ(failureOf(withAnnouncedSize(20000, 20)),
              "The picture is too large (20000 x 20 pixels)");
    EXPECT_EQ(failureOf(withAnnouncedSize(16000, 16000)),
              "The picture is too large (16000 x 16000 pixels)");
}

} // namespace

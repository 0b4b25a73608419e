#include "datafiles/error.h"
#include "datafiles/ico.h"
#include "errortext.h"
#include "fixtures.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QByteArray fixture(const std::string &name)
{
    return readFixture(QString::fromStdString("ico/" + name));
}

struct Pixel {
    int x, y;
    QRgb argb;
};

struct IconCase {
    std::string file;
    QSize size;
    std::vector<Pixel> pixels;
};

// Each icon shows a red square; the corners tell which of the file's images was chosen.
const std::vector<IconCase> iconCases = {
    // 256, 48, 32 and 16 pixels; the 256 one is a PNG stream with a blue corner.
    {"sizes.ico",
     {256, 256},
     {{128, 128, 0xffdc0000}, {10, 10, 0xff0000ff}, {40, 40, 0x00000000}, {250, 250, 0x00000000}}},
    {"sixteen.ico", {32, 32}, {{16, 16, 0xffff0000}, {1, 1, 0xff008000}, {30, 30, 0xffffffff}}},
    {"eight.ico", {32, 32}, {{16, 16, 0xffff0000}}},
    // Two images of 32 x 32: 16 colours first, then 32 bits with alpha, which is chosen.
    {"tie.ico", {32, 32}, {{16, 16, 0xffff0000}, {1, 1, 0x00000000}, {28, 28, 0x7f0000ff}}},
};

TEST(IcoDecode, ShowsTheLargestAndDeepestImageWithItsTransparency)
{
    for (const IconCase &c : iconCases) {
        SCOPED_TRACE(c.file);
        const QImage image = decodeIco(fixture(c.file));
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        for (const Pixel &p : c.pixels) {
            const QRgb got = image.pixel(p.x, p.y);
            EXPECT_EQ(qAlpha(got), qAlpha(p.argb)) << p.x << "," << p.y;
            if (qAlpha(p.argb) != 0) {
                EXPECT_NEAR(qRed(got), qRed(p.argb), 2) << p.x << "," << p.y;
                EXPECT_NEAR(qGreen(got), qGreen(p.argb), 2) << p.x << "," << p.y;
                EXPECT_NEAR(qBlue(got), qBlue(p.argb), 2) << p.x << "," << p.y;
            }
        }
    }
}

TEST(IcoDecode, RefusesEveryTruncation)
{
    for (const IconCase &c : iconCases) {
        const QByteArray whole = fixture(c.file);
        for (qsizetype length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(c.file + " cut to " + std::to_string(length));
            EXPECT_THROW(decodeIco(whole.left(length)), DataError);
        }
    }
}

TEST(IcoDecode, RefusesDamagedDirectoriesWithTheirReason)
{
    const QByteArray good = fixture("sixteen.ico");
    struct Damage {
        const char *what;
        qsizetype at;
        char byte;
        const char *text;
    };
    const std::vector<Damage> damages = {
        {"not an icon", 2, 9, "Not an icon file"},
        {"no image", 4, 0, "Icon file holds no image"},
        {"image offset past the end", 21, 0x7f, "Icon image 1 overruns the file"},
        {"many images claimed", 5, 0x10, "Icon directory of 4097 images overruns the file"},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        QByteArray bad = good;
        bad[d.at] = d.byte;
        EXPECT_EQ(dataErrorOf([&] { decodeIco(bad); }), d.text);
    }
}

// The PNG stream of sizes.ico with another size in its header: the stream is decoded at the size
// it gives itself, whatever the directory says, so that size is what the limits refuse.
TEST(IcoDecode, RefusesAPngImageLargerThanThePictureLimits)
{
    const QByteArray good = fixture("sizes.ico");
    const qsizetype png = good.indexOf("\x89PNG");
    ASSERT_GT(png, 0);
    const struct {
        quint32 width, height;
        const char *text;
    } cases[] = {
        {12000, 10, "The picture is too large (12000 x 10 pixels)"},
        {6000, 6000, "The picture is too large (6000 x 6000 pixels)"},
    };
    for (const auto &c : cases) {
        QByteArray bad = good;
        qToBigEndian(c.width, bad.data() + png + 16);
        qToBigEndian(c.height, bad.data() + png + 20);
        try {
            decodeIco(bad);
            ADD_FAILURE() << "accepted " << c.width << " x " << c.height;
        } catch (const DataError &e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(IcoDecode, RefusesAnImageWhoseBitsAreGarbage)
{
    QByteArray bad = fixture("sixteen.ico");
    bad.replace(22, 40, QByteArray(40, '\xff'));
    EXPECT_THROW(decodeIco(bad), DataError);
}

} // namespace

/*
 * Checks how a picture file's path, size and bytes decide whether it loads, and the exact error
 * text when it does not. The small rules come first, on plain values: the extension taken from a
 * path and the limits on width and height. The later tests run loadPicture on real files, most of
 * them in a temporary folder made the working directory, because the expected errors join that
 * directory to a relative path. Failures are compared as text through failureOf, successes by
 * pixels or dimensions. The last test loads the project's own pictures in place.
 */
#include "datafiles/bmp.h"
#include "datafiles/jpeg.h"
#include "datafiles/picture.h"
#include "datafiles/picturesize.h"
#include "errortext.h"
#include "fixtures.h"
#include "notregular.h"
#include "peakmemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// The loaded image is dropped; a load that throws nothing yields the text "(no error)", as the
// size cases below expect, so a missing refusal shows up as a plain mismatch.
std::string failureOf(const QString &path)
{
    return dataErrorOf([&] { loadPicture(path); });
}

TEST(PictureExtension, IsTheTextAfterTheLastDotOfTheFileName)
{
    // The folder part must not count: "obr.azky/abc" has a dot, but only before the slash, so its
    // extension is empty. The case of the letters is kept, "JPEG" staying as written.
    const struct {
        const char *path;
        const char *extension;
    } cases[] = {
        {"obrazky/rohlik.jpg", "jpg"},
        {"obrazky/a.b.JPEG", "JPEG"},
        {"obrazky/", ""},
        {"obrazky/abc", ""},
        {"obr.azky/abc", ""},
        {"obrazky/abc.", ""},
        {"noext", ""},
        {".bmp", "bmp"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pictureExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension))
            << c.path;
}

// Every decoder refuses by this check, so its edges are those of every kind of picture.
TEST(PictureSize, RefusesASideOrAPixelCountBeyondTheLimits)
{
    // The sides and the area are limited separately. 10000 x 2500 and 5000 x 5000 both make
    // exactly 25,000,000 pixels and pass; 5000 x 5001 makes 25,005,000 and fails on area alone,
    // while 10001 x 1 fails on its side alone.
    const struct {
        qint64 width, height;
        const char *text;
    } cases[] = {
        {10000, 2500, "(no error)"},
        {2500, 10000, "(no error)"},
        {5000, 5000, "(no error)"},
        {10001, 1, "The picture is too large (10001 x 1 pixels)"},
        {1, 10001, "The picture is too large (1 x 10001 pixels)"},
        {5000, 5001, "The picture is too large (5000 x 5001 pixels)"},
        {10000, 10000, "The picture is too large (10000 x 10000 pixels)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dataErrorOf([&] { checkPictureSize(c.width, c.height); }), c.text)
            << c.width << " x " << c.height;
}

// Runs each case in a fresh data folder as the working directory, as the program does.
class LoadPicture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Saved before the change of directory, since TearDown needs it to go back.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        ASSERT_TRUE(QDir().mkpath("obrazky"));
    }
    // Runs before the fixture's members are destroyed, so the process has left the folder by the
    // time QTemporaryDir deletes it.
    void TearDown() override { QDir::setCurrent(previous); }

    static void copyFixture(const char *fixture, const QString &to)
    {
        // QFile::copy does not overwrite, so an earlier file of that name has to go first.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(QStringLiteral(FIXTURES_DIR "/") + QLatin1String(fixture), to));
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        // The file closes when this object goes out of scope, so the bytes are written out before
        // a test loads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder;
    QString previous;
};

TEST_F(LoadPicture, RefusesAnUnknownExtensionWithoutOpeningTheFile)
{
    // This file exists and the other paths name a missing file or a folder, yet all get the
    // extension error: the extension is judged before the file system is asked.
    write("obrazky/x.png", "not looked at");
    const struct {
        const char *path;
        const char *text;
    } cases[] = {
        {"obrazky/x.png", "Unknown picture file extension (.png)"},
        {"obrazky/missing.gif", "Unknown picture file extension (.gif)"},
        {"noext", "Unknown picture file extension (.)"},
        {"obrazky/", "Unknown picture file extension (.)"},
        {"obrazky/abc", "Unknown picture file extension (.)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(QString::fromUtf8(c.path)), c.text) << c.path;
}

TEST_F(LoadPicture, ChoosesTheDecoderWhateverTheCaseOfTheExtension)
{
    const struct {
        const char *fixture;
        const char *name;
        QImage (*decode)(const QByteArray &);
    } cases[] = {
        {"jpeg/baseline.jpg", "obrazky/a.jpg", decodeJpeg},
        {"jpeg/baseline.jpg", "obrazky/b.JPG", decodeJpeg},
        {"jpeg/baseline.jpg", "obrazky/c.Jpeg", decodeJpeg},
        {"jpeg/baseline.jpg", "obrazky/d.jpeg", decodeJpeg},
        {"bmp/bits24.bmp", "obrazky/e.bmp", decodeBmp},
        {"bmp/bits24.bmp", "obrazky/f.BMP", decodeBmp},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        copyFixture(c.fixture, name);
        // The expected image comes from calling the decoder directly on the fixture's bytes, so a
        // wrong choice of decoder or a change to the pixels on the way fails here.
        EXPECT_EQ(loadPicture(name), c.decode(readFixture(c.fixture))) << c.name;
    }
}

// A FIFO or a device would be read without an end; each is refused before its first read.
TEST_F(LoadPicture, OpenFailureNamesTheFullPathAndTheReason)
{
    // A folder with a known extension gets past the choice of decoder and fails only at opening.
    ASSERT_TRUE(QDir().mkpath("obrazky/slozka.bmp"));
    const QString here = QDir::currentPath();
    const struct {
        const char *path;
        const char *reason;
    } cases[] = {
        {"obrazky/chybi.bmp", "No such file or directory"},
        {"obrazky/../obrazky/chybi.jpg", "No such file or directory"},
        {"obrazky/slozka.bmp", "Is a directory"},
    };
    const auto expected = [&](const QString &path, const char *reason) {
        // The path is joined to the working directory as given, so "obrazky/../obrazky/chybi.jpg"
        // keeps its "..". Passing all three texts to one arg call replaces them in a single pass,
        // and a percent sign in a path is not taken for a marker.
        return QStringLiteral("Cannot open file \"%1/%2\". %3")
            .arg(here, path, QString::fromUtf8(reason))
            .toStdString();
    };
    for (const auto &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(failureOf(path), expected(path, c.reason));
    }
    for (const NotRegularFile &file : notRegularFiles) {
        const QString path = QStringLiteral("obrazky/%1.jpg").arg(QString::fromUtf8(file.name));
        ASSERT_TRUE(make(file, path.toStdString())) << file.name;
        EXPECT_EQ(failureOf(path), expected(path, "Not a regular file")) << file.name;
    }
    // An absolute path must appear in the message once, without the working directory in front.
    const QString absolute = here + "/obrazky/chybi.jpeg";
    EXPECT_EQ(failureOf(absolute),
              QStringLiteral("Cannot open file \"%1\". No such file or directory")
                  .arg(absolute)
                  .toStdString());
}

// A picture followed by zeros up to `size` bytes, which take no room on the disk.
void writePaddedPicture(const QString &path, qint64 size)
{
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(FIXTURES_DIR "/jpeg/baseline.jpg"), path));
    ASSERT_TRUE(QFile::resize(path, size));
}

// A file larger than any picture needs is refused by its size: it costs neither memory nor time,
// however large it is.
TEST_F(LoadPicture, RefusesAFileLargerThanAnyPictureBeforeReadingIt)
{
    const QString path = QStringLiteral("obrazky/velky.jpg");
    const std::string expected =
        QStringLiteral("The picture file \"%1/%2\" is too large (more than %3 bytes)")
            .arg(QDir::currentPath(), path, QString::number(largestPictureFileSize))
            .toStdString();
    // One byte over the limit, then 2 GiB; the cast comes before the shift because 2 << 30 does
    // not fit in an int.
    for (const qint64 size : {largestPictureFileSize + 1, qint64(2) << 30}) {
        writePaddedPicture(path, size);
        const std::int64_t peakBefore = peakResidentBytes();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(failureOf(path), expected) << size;
        // The time is only recorded, not checked; the size in the key keeps the second result from
        // replacing the first.
        RecordProperty("refusal_ms_at_" + std::to_string(size), int(timer.elapsed()));
        EXPECT_LT(peakResidentBytes() - peakBefore, std::int64_t(16) << 20) << size;
    }
    // A file of the largest size is read and decoded; what follows the picture is not looked at.
    writePaddedPicture(path, largestPictureFileSize);
    EXPECT_EQ(loadPicture(path).size(), QSize(33, 17));
}

// An uncompressed 32-bit bitmap of the largest picture is the largest file a picture needs.
TEST_F(LoadPicture, LoadsTheLargestBitmap)
{
    const qint64 width = 10000, height = 2500;
    // 54 bytes of headers and 25,000,000 pixels of 4 bytes make 100,000,054 bytes. Header fields
    // not set below stay zero, among them the compression field, where zero means uncompressed.
    QByteArray file(54 + width * height * 4, '\0');
    // Writes the lowest byte first, as the format requires: 0x4d42 becomes 0x42, 0x4d, the letters
    // "BM".
    const auto put = [&](qsizetype at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + i] = char(value >> (8 * i));
    };
    put(0, 0x4d42, 2); // "BM"
    put(2, quint32(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4); // the information header
    put(18, quint32(width), 4);
    put(22, quint32(height), 4);
    put(26, 1, 2);
    put(28, 32, 2);
    ASSERT_LE(file.size(), largestPictureFileSize);
    write("obrazky/plakat.bmp", file);
    EXPECT_EQ(loadPicture("obrazky/plakat.bmp").size(), QSize(width, height));
}

TEST_F(LoadPicture, DecodeFailureGivesTheDecodersText)
{
    write("obrazky/prazdny.jpg", "");
    write("obrazky/text.jpg", "hello");
    // An empty file passes the size limit and is refused by the decoder; 0x68 0x65 in the next
    // text are the "he" of "hello".
    EXPECT_EQ(failureOf("obrazky/prazdny.jpg"), "Empty input file");
    EXPECT_EQ(failureOf("obrazky/text.jpg"), "Not a JPEG file: starts with 0x68 0x65");
}

} // namespace

namespace {

const QString projectDir = QStringLiteral(FIXTURES_DIR "/../..");

// The sample data folder's pictures and the shop's logo are the project's own; each must load
// and fit the pane it is shown in.
TEST(ProjectPictures, LoadAndFitTheirPanes)
{
    const QDir folder(projectDir + "/example/obrazky");
    const QStringList names = folder.entryList({"*.bmp", "*.jpg"}, QDir::Files);
    // A missing or empty folder would give an empty list, and the loop below would pass without
    // checking a picture.
    ASSERT_TRUE(names.contains("trhovek.jpg") && names.contains("vyuctovani.jpg"));
    for (const QString &name : names) {
        const QImage picture = loadPicture(folder.filePath(name));
        EXPECT_LE(picture.width(), 177) << name.toStdString();
        EXPECT_LE(picture.height(), 321) << name.toStdString();
        // Bitmaps are also compared with Qt's own BMP reader. Both sides are converted to one
        // format first, because images of different formats do not compare equal.
        if (name.endsWith(u".bmp"))
            EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32),
                      QImage(folder.filePath(name), "bmp").convertToFormat(QImage::Format_ARGB32))
                << name.toStdString();
    }
    for (const char *cashier : {"muz.bmp", "zena.bmp"})
        EXPECT_EQ(loadPicture(folder.filePath(cashier)).size(), QSize(89, 121)) << cashier;
    EXPECT_EQ(loadPicture(projectDir + "/src/windows/logo.jpg").size(), QSize(150, 96));
}

} // namespace

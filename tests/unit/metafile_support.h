#pragma once

#include "errortext.h"
#include "fixtures.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What the metafile tests share: their fixtures, the application object that text needs, and
// checks of the pixels a fixture's drawing puts at known places.
namespace metafile_test {

inline QByteArray fixture(const std::string &path)
{
    return readFixture(QString::fromStdString(path));
}

// Fonts exist only once a GUI application object does.
inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "datafiles_tests";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

constexpr QRgb nothing = 0x00000000;

struct Pixel {
    int x, y;
    QRgb argb; // alpha 0: nothing drawn there
};

inline void expectPixels(const QImage &image, const std::vector<Pixel> &pixels)
{
    for (const Pixel &p : pixels) {
        const QColor got = image.pixelColor(p.x, p.y);
        SCOPED_TRACE("pixel " + std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(got.alpha(), qAlpha(p.argb));
        if (qAlpha(p.argb) != 0) {
            EXPECT_NEAR(got.red(), qRed(p.argb), 8);
            EXPECT_NEAR(got.green(), qGreen(p.argb), 8);
            EXPECT_NEAR(got.blue(), qBlue(p.argb), 8);
        }
    }
}

// The number of pixels in `area` for which `test` holds.
inline int countPixels(const QImage &image, const QRect &area,
                       const std::function<bool(QColor)> &test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

inline bool drawn(QColor c)
{
    return c.alpha() > 0;
}
inline bool reddish(QColor c)
{
    return c.alpha() > 128 && c.red() > 120 && c.green() < 90 && c.blue() < 90;
}
inline bool dark(QColor c)
{
    return c.alpha() > 128 && c.red() < 90 && c.green() < 90 && c.blue() < 90;
}

// Cuts of a fixture for the truncation tests: every length for small files, a spread of them for
// larger ones.
inline std::vector<qsizetype> cutLengths(qsizetype size)
{
    std::vector<qsizetype> lengths;
    const qsizetype step = size <= 4096 ? 1 : size / 2048;
    for (qsizetype n = 0; n < size; n += step)
        lengths.push_back(n);
    lengths.push_back(size - 1);
    return lengths;
}

} // namespace metafile_test

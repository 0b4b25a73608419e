#include "datafiles/cp1250.h"
#include "datafiles/filename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A data folder as the owner copies it from Windows, entered as the till enters it.
class CopiedFolder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        for (const char *name :
             {"obrazky/rohlik.jpg", "obrazky/Mleko.BMP", "obrazky/mleko.bmp", "obrazky/Chleba.jpg",
              "obrazky/CHLEBA.jpg", "obrazky/napoje/cola.jpg", "obrazky/\xC4\x8D\x6F\xC4\x8Dka.jpg",
              "Jine/Zeli.jpg"}) {
            const QString path = QString::fromUtf8(name);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override { QDir::setCurrent(previous_); }

private:
    QString previous_ = QDir::currentPath();
    QTemporaryDir dir_;
};

TEST_F(CopiedFolder, FindsANameAsWindowsFindsIt)
{
    const struct {
        const char *asked; // in Windows-1250, as the product list holds it
        const char *found; // in UTF-8, as the names on disk are
    } cases[] = {
        {"obrazky/rohlik.jpg", "obrazky/rohlik.jpg"},
        {"obrazky/Rohlik.JPG", "obrazky/rohlik.jpg"},
        {"obrazky/ROHLIK.jpg", "obrazky/rohlik.jpg"},
        // An exact name wins over the other case, whichever is asked for.
        {"obrazky/Mleko.BMP", "obrazky/Mleko.BMP"},
        {"obrazky/mleko.bmp", "obrazky/mleko.bmp"},
        // Two files that differ only in case: none is taken, as Windows could not hold both.
        {"obrazky/chleba.jpg", "obrazky/chleba.jpg"},
        {"obrazky/CHLEBA.jpg", "obrazky/CHLEBA.jpg"},
        {"obrazky/napoje\\cola.jpg", "obrazky/napoje/cola.jpg"},
        {"obrazky/NAPOJE\\Cola.JPG", "obrazky/napoje/cola.jpg"},
        {"obrazky\\napoje\\cola.jpg", "obrazky/napoje/cola.jpg"},
        {"obrazky/\xE8o\xE8ka.jpg", "obrazky/\xC4\x8D\x6F\xC4\x8Dka.jpg"},
        {"obrazky/\xC8O\xC8KA.JPG", "obrazky/\xC4\x8D\x6F\xC4\x8Dka.jpg"},
        {"obrazky/cocka.jpg", "obrazky/cocka.jpg"}, // a letter without its accent is another
        {"jine/zeli.jpg", "Jine/Zeli.jpg"},
        {"obrazky/chybi.jpg", "obrazky/chybi.jpg"},
        {"obrazky/chybi\\cola.jpg", "obrazky/chybi/cola.jpg"},
        {"obrazky//rohlik.JPG", "obrazky//rohlik.jpg"},
        {"obrazky/./Rohlik.jpg", "obrazky/./rohlik.jpg"},
        {"obrazky/", "obrazky/"},
        {":/logo.JPG", ":/logo.JPG"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveFileName(cp1250ToUnicode(c.asked)), QString::fromUtf8(c.found)) << c.asked;
}

TEST_F(CopiedFolder, FindsTheOtherCaseAfterAnAbsoluteFolder)
{
    const QString folder = QDir::currentPath();
    EXPECT_EQ(resolveFileName(folder + QStringLiteral("/OBRAZKY/Rohlik.jpg")),
              folder + QStringLiteral("/obrazky/rohlik.jpg"));
}

} // namespace

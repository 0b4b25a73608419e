// The data-folder check on broken folders, each a copy of a small sound folder with one fault, and
// the program itself on the sample folder.

#include "check/foldercheck.h"
#include "datafiles/cp1250.h"
#include "datafolderfiles.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

const QString exampleFolder = QStringLiteral(EXAMPLE_DIR);

// Three records in Windows-1250 with CR LF line ends, as a shop's own list is written.
std::vector<std::string> soundList()
{
    return {"8594001021007",
            "Rohl\xEDk tukov\xFD",
            "2,90",
            "rohlik.jpg",
            "8594001021014",
            "Chl\xE9"
            "b km\xEDnov\xFD",
            "39,90",
            "chleba.jpg",
            "8594003840123",
            "Ml\xE9ko polotu\xE8n\xE9",
            "21,50",
            "mleko.bmp"};
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

const std::string soundTemplate = "  ROHL\xCD\xC8"
                                  "EK\r\n\xA7\r\n--------\r\n";

// A sound data folder in a temporary directory: the sample's pictures, the sound list and template.
class SoundFolder {
public:
    SoundFolder()
    {
        const QDir pictures(exampleFolder + QStringLiteral("/obrazky"));
        for (const QString &name : pictures.entryList(QDir::Files))
            QFile::copy(pictures.filePath(name), path("obrazky/" + name.toStdString()));
        write("data.txt", joined(soundList()));
        write("uctenka.txt", soundTemplate);
    }

    QString path(const std::string &name = {}) const
    {
        return files_.path(QString::fromStdString(name));
    }

    void write(const std::string &name, const std::string &bytes) const
    {
        files_.write(QString::fromStdString(name), bytes);
    }

    void writeList(const std::function<void(std::vector<std::string> &)> &change) const
    {
        std::vector<std::string> lines = soundList();
        change(lines);
        write("data.txt", joined(lines));
    }

    void writePicture(const std::string &name, int width, int height) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        files_.writePicture(QString::fromStdString(name), image, "BMP");
    }

    void remove(const std::string &name) const { files_.remove(QString::fromStdString(name)); }

private:
    DataFolderFiles files_;
};

struct Expected {
    Severity severity;
    QString file;
    qint64 line;
    QString textPart;
    QString otherTextPart = {};
};

struct BrokenFolder {
    const char *fault;
    std::function<void(const SoundFolder &)> make;
    std::vector<Expected> findings;
    int exitCode;
};

std::string listed(const FolderReport &report)
{
    std::string text;
    for (const Finding &finding : report.findings.all())
        text += findingLine(finding).toStdString() + "\n";
    return text;
}

constexpr Severity error = Severity::Error;
constexpr Severity warning = Severity::Warning;
const QString list = QStringLiteral("data.txt");
const QString headerTemplate = QStringLiteral("uctenka.txt");

const std::vector<BrokenFolder> &brokenFolders()
{
    static const std::vector<BrokenFolder> folders = {
        {"nothing", [](const SoundFolder &) {}, {}, 0},
        {"byte-order mark",
         [](const SoundFolder &folder) {
             folder.write("data.txt", "\xEF\xBB\xBF" + joined(soundList()));
         },
         {{error, list, 1, "(BOM)"}},
         1},
        {"list saved as UTF-8",
         [](const SoundFolder &folder) {
             folder.write("data.txt", cp1250ToUnicode(joined(soundList())).toUtf8().toStdString());
         },
         {{error, list, 2, "uložen v UTF-8"}},
         1},
        {"record cut short at the end",
         [](const SoundFolder &folder) { folder.writeList([](auto &lines) { lines.resize(10); }); },
         {{error, list, 9, "neúplný, chybí mu cena, obrázek"}},
         1},
        {"empty price line inside a record",
         [](const SoundFolder &folder) { folder.writeList([](auto &lines) { lines[6] = ""; }); },
         {{error, list, 7, "prázdný řádek uvnitř záznamu z řádku 5: pokladna ho vezme jako cenu"}},
         1},
        {"empty lines between records and at the end",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) {
                 lines.insert(lines.begin() + 4, {"", ""});
                 lines.push_back("");
             });
         },
         {},
         0},
        {"price with the other separator",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines[6] = "39.90"; });
         },
         {{error, list, 7,
           "cena „39.90“ není číslo: používá „.“, nastavení této pokladny očekává „,“"}},
         1},
        {"price that is no number",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines[10] = "21,50 K\xE8"; });
         },
         {{error, list, 11, "cena „21,50 Kč“ není číslo: pokladna ji nepřevede"}},
         1},
        {"code of eight characters",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines[4] = "85940010"; });
         },
         {{error, list, 5, "kód „85940010“ má jen 8 znaků: nikdy se nenačte"}},
         1},
        {"code with spaces around it",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) {
                 lines[4] = " 8594001021014";
                 lines[8] = "8594003840123 ";
             });
         },
         {{error, list, 5, "mezeru"}, {error, list, 9, "mezeru"}},
         1},
        {"code listed twice",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines[8] = lines[0]; });
         },
         {{warning, list, 9, "kód 8594001021007 je uveden už na řádku 1"}},
         0},
        // A part of a finding that holds "%2" is shown as it is, never filled in again.
        {"code with percent signs listed twice",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines[0] = lines[8] = "8594%1%2007"; });
         },
         {{warning, list, 9, "kód 8594%1%2007 je uveden už na řádku 1:"}},
         0},
        {"code as another record's name and price",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) {
                 lines[1] = "8594003840123";
                 lines[6] = "8594001021007";
             });
         },
         {{warning, list, 2, "název záznamu z řádku 1 je zároveň kód z řádku 9"},
          {warning, list, 7, "cena záznamu z řádku 5 je zároveň kód z řádku 1"}},
         0},
        {"Ctrl-Z before the last record",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines[8] = "\x1a" + lines[8]; });
         },
         {{error, list, 9, "Ctrl-Z"}},
         1},
        {"Ctrl-Z at the very end",
         [](const SoundFolder &folder) {
             folder.write("data.txt", joined(soundList()) + "\x1a\r\n");
         },
         {},
         0},
        {"missing picture that two records name",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines[3] = lines[7] = "chybi.jpg"; });
         },
         {{error, list, 4, "obrázek „obrazky/chybi.jpg“ neexistuje: Cannot open file",
           "uvádějí: 2"}},
         1},
        {"picture that does not decode",
         [](const SoundFolder &folder) { folder.write("obrazky/rohlik.jpg", "GIF89a"); },
         {{error, list, 4, "obrázek „obrazky/rohlik.jpg“ nelze načíst: "}},
         1},
        {"picture of an unknown kind",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines[3] = "rohlik.png"; });
             folder.writePicture("obrazky/rohlik.png", 10, 10);
         },
         {{error, list, 4, "nelze načíst: Unknown picture file extension (.png)"}},
         1},
        {"product picture larger than its pane",
         [](const SoundFolder &folder) { folder.writePicture("obrazky/mleko.bmp", 178, 100); },
         {{warning, list, 12, "má 178 × 100 pixelů, okénko zboží jen 177 × 321"}},
         0},
        {"picture with a percent sign in its name larger than its pane",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines[11] = "ml%2ko.bmp"; });
             folder.writePicture("obrazky/ml%2ko.bmp", 178, 100);
         },
         {{warning, list, 12, "obrázek „obrazky/ml%2ko.bmp“ má 178 × 100 pixelů"}},
         0},
        {"cashier picture larger than its pane",
         [](const SoundFolder &folder) { folder.writePicture("obrazky/zena.bmp", 89, 122); },
         {{warning, "obrazky/zena.bmp", 0, "okénko pokladní jen 89 × 121"}},
         0},
        {"missing settlement picture",
         [](const SoundFolder &folder) { folder.remove("obrazky/vyuctovani.jpg"); },
         {{error, "obrazky/vyuctovani.jpg", 0, "neexistuje"}},
         1},
        {"no product list",
         [](const SoundFolder &folder) { folder.remove("data.txt"); },
         {{error, list, 0, "seznam zboží chybí"}},
         1},
        {"no receipt header template",
         [](const SoundFolder &folder) { folder.remove("uctenka.txt"); },
         {{error, headerTemplate, 0, "šablona účtenky chybí"}},
         1},
        {"template without a marker line",
         [](const SoundFolder &folder) {
             folder.write("uctenka.txt", "  ROHL\xCD\xC8"
                                         "EK\r\n");
         },
         {{warning, headerTemplate, 0, "žádný řádek nezačíná znakem §"}},
         0},
        {"template saved as UTF-8",
         [](const SoundFolder &folder) {
             folder.write("uctenka.txt", "  ROHL\xC3\x8D\xC4\x8C"
                                         "EK\r\n\xC2\xA7\r\n");
         },
         {{warning, headerTemplate, 0, "žádný řádek nezačíná znakem §"},
          {error, headerTemplate, 1, "uložen v UTF-8"}},
         1},
    };
    return folders;
}

class BrokenFolderTest : public testing::TestWithParam<BrokenFolder> {};

TEST_P(BrokenFolderTest, GivesEachFindingWithItsLine)
{
    const BrokenFolder &broken = GetParam();
    const SoundFolder folder;
    broken.make(folder);
    const FolderReport report = checkDataFolder(folder.path(), u',');
    const std::vector<Finding> &found = report.findings.all();
    ASSERT_EQ(found.size(), broken.findings.size()) << listed(report);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Expected &expected = broken.findings[i];
        EXPECT_EQ(found[i].severity, expected.severity) << listed(report);
        EXPECT_EQ(found[i].file, expected.file) << listed(report);
        EXPECT_EQ(found[i].line, expected.line) << listed(report);
        EXPECT_TRUE(found[i].text.contains(expected.textPart)) << listed(report);
        EXPECT_TRUE(found[i].text.contains(expected.otherTextPart)) << listed(report);
    }
    EXPECT_EQ(exitCode(report), broken.exitCode) << listed(report);
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenFolderTest, testing::ValuesIn(brokenFolders()),
                         [](const testing::TestParamInfo<BrokenFolder> &info) {
                             std::string name;
                             for (const char *c = info.param.fault; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(FolderCheck, CountsRecordsAndEachPictureOnce)
{
    const SoundFolder folder;
    folder.writeList([](auto &lines) { lines[7] = lines[3]; });
    const FolderReport report = checkDataFolder(folder.path(), u',');
    EXPECT_EQ(report.records, 3);
    EXPECT_EQ(report.pictures, 6); // the four fixed ones, rohlik.jpg and mleko.bmp
}

TEST(FolderCheck, RefusesAFolderThatCannotBeRead)
{
    const SoundFolder folder;
    EXPECT_THROW(checkDataFolder(folder.path("chybi"), u','), FolderError);
    EXPECT_THROW(checkDataFolder(folder.path("data.txt"), u','), FolderError);
}

struct ProgramRun {
    int exitCode;
    QString output;
    QString errors;
};

ProgramRun runCheck(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("cs_CZ.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CHECK_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(CheckProgram, PassesTheSampleFolderClean)
{
    const ProgramRun run = runCheck({exampleFolder});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.output,
              QStringLiteral(
                  "Záznamů: 13, obrázků: 17; chyb: 0, varování: 0 – u pokladny nic neselže.\n"));
}

TEST(CheckProgram, PrintsFindingsAndFailsOnABrokenFolder)
{
    const SoundFolder folder;
    folder.writeList([](auto &lines) { lines[6] = "39.90"; });
    folder.write("uctenka.txt", "bez pokladn\xED"
                                "ka\r\n");
    const ProgramRun run = runCheck({folder.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        run.output,
        QStringLiteral(
            "data.txt:7: chyba: cena „39.90“ není číslo: používá „.“, nastavení této pokladny "
            "očekává „,“\n"
            "uctenka.txt: varování: žádný řádek nezačíná znakem § (bajt 0xA7): účtenka nebude mít "
            "řádek s pokladnou a pokladníkem\n"
            "Záznamů: 3, obrázků: 7; chyb: 1, varování: 1 – pokladna by s těmito daty selhala.\n"));
    EXPECT_FALSE(run.errors.contains(u'%')) << "progress only on a terminal";
}

TEST(CheckProgram, ChecksTheWorkingDirectoryByDefaultAndFailsWithoutIt)
{
    QProcess process;
    process.setWorkingDirectory(exampleFolder);
    process.start(QStringLiteral(CHECK_PROGRAM), {});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();

    const ProgramRun missing = runCheck({exampleFolder + QStringLiteral("/chybi")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.output.isEmpty());
    EXPECT_TRUE(missing.errors.contains(QStringLiteral("neexistuje")));
}

} // namespace

int main(int argc, char **argv)
{
    setTestEnvironment();
    // Metafile text needs the fonts of a GUI application object.
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

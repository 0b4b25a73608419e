// The data-folder check on broken folders, each a copy of a small sound folder with one fault, and
// the program itself on the sample folder.

#include "check/foldercheck.h"
#include "check/heldtext.h"
#include "check/lineplaces.h"
#include "check/listparts.h"
#include "check/productlistcheck.h"
#include "datafiles/cp1250.h"
#include "datafolderfiles.h"
#include "inplacesaver.h"
#include "ordinaryuser.h"
#include "peakmemory.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Source of the pictures each SoundFolder copies, and the folder that some program tests check as
// it stands. The tests read it and write into their own temporary folders.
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

std::string joined(const std::vector<std::string> &lines, const std::string &lineEnd = "\r\n")
{
    std::string text;
    for (const std::string &line : lines)
        text += line + lineEnd;
    return text;
}

// The list as Notepad saves it in "Unicode": UTF-16, little-endian, with a byte-order mark.
std::string inUtf16(const std::string &cp1250)
{
    // The text goes through Unicode first, as the Windows-1250 bytes above 0x7F have other values
    // there. Each UTF-16 unit then gives two bytes, the low one first: the digit "8" becomes 0x38
    // 0x00. The mark in front is two bytes long, which a test below relies on when it cuts it off.
    const QString text = cp1250ToUnicode(cp1250);
    std::string bytes = "\xFF\xFE";
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// Three lines, the second of them the marker line, which starts with the byte 0xA7, "§" in
// Windows-1250. templateOfLines counts on there being three.
const std::string soundTemplate = "  ROHL\xCD\xC8"
                                  "EK\r\n\xA7\r\n--------\r\n";

// The sound template with lines of thanks after it, `lines` in all.
std::string templateOfLines(int lines)
{
    std::string text = soundTemplate;
    // Counting starts at 3 for the lines that soundTemplate already has: templateOfLines(40) adds
    // 37. With `lines` of 3 or less the result is the sound template unchanged.
    for (int line = 3; line < lines; ++line)
        text += "D\xEC"
                "kujeme za n\xE1kup\r\n";
    return text;
}

// A sound data folder in a temporary directory: the sample's pictures, the sound list and template.
class SoundFolder {
public:
    SoundFolder()
    {
        // The listing takes the files directly in obrazky/ and no subfolders, so a test that wants
        // a picture in a subfolder makes that folder itself.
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

    // As saved a while ago, so that the check need not wait for a save.
    void settle(const std::string &name) const { files_.settle(QString::fromStdString(name)); }

    // Settling belongs to each write: a file that looks freshly saved would make the check wait. A
    // test that writes a file by other means has to call settle() itself.
    void write(const std::string &name, const std::string &bytes) const
    {
        files_.write(QString::fromStdString(name), bytes);
        settle(name);
    }

    // `change` always gets a new copy of the sound list, not what data.txt holds now, so a second
    // call on the same folder drops what the first one changed.
    void writeList(const std::function<void(std::vector<std::string> &)> &change) const
    {
        std::vector<std::string> lines = soundList();
        change(lines);
        write("data.txt", joined(lines));
    }

    // The content is BMP whatever the name's extension says. The entry with rohlik.png uses that:
    // its picture holds BMP data under the name of another kind.
    void writePicture(const std::string &name, int width, int height) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        files_.writePicture(QString::fromStdString(name), image, "BMP");
    }

    void remove(const std::string &name) const { files_.remove(QString::fromStdString(name)); }

private:
    // The methods that change files are const because they alter the disk and not this object; so
    // the tests can hold a const SoundFolder and still break it.
    DataFolderFiles files_;
};

// What one finding must show. `line` counts from 1, and 0 stands for a finding about the file as a
// whole. The two parts must both occur in the text; an entry that gives no second part leaves it a
// default QString, which any text contains.
struct Expected {
    Severity severity;
    QString file;
    qint64 line;
    QString textPart;
    QString otherTextPart = {};
};

// One row of the table: `make` puts the fault into a new sound folder, `findings` lists what the
// check must then report, in its order and with nothing besides, and `exitCode` is 1 where an
// error is among them and 0 for warnings alone or no finding.
struct BrokenFolder {
    const char *fault;
    std::function<void(const SoundFolder &)> make;
    std::vector<Expected> findings;
    int exitCode;
};

// The whole report as text, put after the assertions so that a failed one shows what the check
// really found.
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
             // Empty lines are accepted between whole records and after the last one. The same
             // empty line between a name and its price is an error, as other entries here show.
             folder.writeList([](auto &lines) {
                 lines.insert(lines.begin() + 4, {"", ""});
                 lines.push_back("");
             });
         },
         {},
         0},
        {"price with the other separator",
         [](const SoundFolder &folder) {
             // The test checks under a decimal comma, so "39.90" is refused for its separator, and
             // the finding names both the one used and the one expected.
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
             // The space stands before one code and after another, so that both ends are covered;
             // each gives a finding of its own on the line of its code.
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
             // Chained calls of QString::arg would fill the lowest marker left in the text, so a
             // "%1" that came in with the code would swallow the next part. The expected text has
             // the code whole.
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
         {{error, list, 4,
           "obrázek „obrazky/chybi.jpg“ neexistuje: ve složce obrazky/ není soubor „chybi.jpg“ "
           "(jméno ze seznamu zboží se hledá uvnitř obrazky/, „\\“ v něm odděluje složky a na "
           "velikosti písmen nezáleží, jako ve Windows) (záznamů, které ho uvádějí: 2)"}},
         1},
        {"missing picture with a name longer than a finding quotes",
         [](const SoundFolder &folder) {
             // The name is 104 characters long. A quote stops after 80: "obrazky/" takes 8 of
             // them, which leaves the 72 letters expected here before the "…".
             folder.writeList([](auto &lines) { lines[3] = std::string(100, 'p') + ".jpg"; });
         },
         {{error, list, 4, "obrázek „obrazky/" + QString(72, u'p') + "…“ neexistuje"}},
         1},
        {"note line between records",
         [](const SoundFolder &folder) {
             folder.writeList(
                 [](auto &lines) { lines.insert(lines.begin() + 4, "--- N\xE1poje ---"); });
         },
         {{warning, list, 5, "řádek „--- Nápoje ---“ nepatří k žádnému záznamu", "přeskočí"}},
         0},
        // A line is quoted by its start, cut visibly, however long it is.
        {"note line longer than a finding quotes",
         [](const SoundFolder &folder) {
             // The 80 characters of the quote are the four of "--- " and 76 of the 200 letters;
             // the closing dashes are cut away with the rest.
             folder.writeList([](auto &lines) {
                 lines.insert(lines.begin() + 4, "--- " + std::string(200, 'x') + " ---");
             });
         },
         {{warning, list, 5, "řádek „--- " + QString(76, u'x') + "…“ nepatří k žádnému záznamu"}},
         0},
        // A line of megabytes is read by its start, and the records after it as they stand.
        {"line of megabytes between records",
         [](const SoundFolder &folder) {
             // 3 << 20 is 3,145,728 digits on one line. The dashed notes above give a warning, but
             // a stray line of digits is an error, as for the stray code 8594001029999 further
             // down, and its text speaks of the three lines after it.
             folder.writeList(
                 [](auto &lines) { lines.insert(lines.begin() + 4, std::string(3 << 20, '8')); });
         },
         {{error, list, 5, "řádek „" + QString(80, u'8') + "…“ nepatří k žádnému záznamu",
           "tři řádky za ním"}},
         1},
        {"name of megabytes",
         [](const SoundFolder &folder) {
             // Length alone is no fault in a name: the record is read on to its price and picture,
             // and the list passes.
             folder.writeList([](auto &lines) { lines[5] = std::string(3 << 20, 'N'); });
         },
         {},
         0},
        {"list of one line of megabytes without a line end",
         [](const SoundFolder &folder) { folder.write("data.txt", std::string(3 << 20, 'x')); },
         {{warning, list, 1, "řádek „" + QString(80, u'x') + "…“ nepatří k žádnému záznamu"}},
         0},
        {"code line without its record",
         [](const SoundFolder &folder) {
             folder.writeList(
                 [](auto &lines) { lines.insert(lines.begin() + 4, "8594001029999"); });
         },
         {{error, list, 5, "řádek „8594001029999“ nepatří k žádnému záznamu", "tři řádky za ním"}},
         1},
        {"empty line too many inside a record",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines.insert(lines.begin() + 6, ""); });
         },
         {{error, list, 7,
           "prázdný řádek uvnitř záznamu z řádku 5 přebývá: pokladna ho vezme "
           "jako cenu"}},
         1},
        {"line too many inside a record",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines.insert(lines.begin() + 6, "bez lepku"); });
         },
         {{error, list, 7,
           "záznam z řádku 5 má o řádek víc: pokladna vezme jako cenu řádek „bez "
           "lepku“"}},
         1},
        {"name line deleted",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines.erase(lines.begin() + 5); });
         },
         {{error, list, 6,
           "záznamu z řádku 5 chybí řádek s názvem: pokladna vezme jako název "
           "řádek 6"}},
         1},
        {"price line deleted",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines.erase(lines.begin() + 6); });
         },
         {{error, list, 7, "záznamu z řádku 5 chybí řádek s cenou"}},
         1},
        {"picture line deleted",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines.erase(lines.begin() + 7); });
         },
         {{error, list, 8,
           "záznamu z řádku 5 chybí řádek s obrázkem: pokladna vezme jako "
           "obrázek řádek 8"}},
         1},
        {"code line deleted",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) { lines.erase(lines.begin() + 4); });
         },
         {{error, list, 5, "řádky 5 až 7 jsou název, cena a obrázek bez kódu"}},
         1},
        {"codes in exponent form",
         [](const SoundFolder &folder) {
             // Three records share the same ruined code. Each gets its error for the exponent
             // form, and none gets the warning about a repeated code besides.
             folder.writeList([](auto &lines) { lines[0] = lines[4] = lines[8] = "8,594E+12"; });
         },
         {{error, list, 1, "kód „8,594E+12“ je číslo v exponenciálním tvaru", "jako text"},
          {error, list, 5, "exponenciálním tvaru"},
          {error, list, 9, "exponenciálním tvaru"}},
         1},
        {"twelve digits of an EAN-13 without its leading zero",
         [](const SoundFolder &folder) {
             // Twelve digits are a possible code, so this is a warning: it says what happens if
             // the reader sends thirteen, 0012345678905, with another zero in front.
             folder.writeList([](auto &lines) { lines[4] = "012345678905"; });
         },
         {{warning, list, 5, "kód 012345678905 má 12 číslic", "posílá-li čtečka 0012345678905"}},
         0},
        {"tab after a code",
         [](const SoundFolder &folder) { folder.writeList([](auto &lines) { lines[4] += "\t"; }); },
         {{error, list, 5, "kód „8594001021014␉“ obsahuje tabulátor"}},
         1},
        {"control character in a code",
         [](const SoundFolder &folder) {
             // The code is split after \x01 because the digits 21014 would otherwise belong to the
             // escape. In the finding the character appears as its visible picture and its byte
             // value, not as itself.
             folder.writeList([](auto &lines) {
                 lines[4] = "85940010\x01"
                            "21014";
             });
         },
         {{error, list, 5, "kód „85940010␁21014“ obsahuje řídicí znak 0x01"}},
         1},
        {"codes with bytes that Windows-1250 leaves undefined",
         [](const SoundFolder &folder) {
             // The bytes 0x81, 0x90 and 0x98 stand inside, before and after a code. The first two
             // need the split literal, as digits follow them; the third ends its string.
             folder.writeList([](auto &lines) {
                 lines[0] = "8594001\x81"
                            "21007";
                 lines[4] = "\x90"
                            "8594001021014";
                 lines[8] = "8594003840123\x98";
             });
         },
         {{warning, list, 1, "kód „8594001�21007“ obsahuje bajt 0x81, který ve Windows-1250",
           "se kód nenačte"},
          {warning, list, 5, "obsahuje bajt 0x90"},
          {warning, list, 9, "obsahuje bajt 0x98"}},
         0},
        {"code with a letter of the upper half of Windows-1250",
         [](const SoundFolder &folder) {
             // 0x8A is a letter in Windows-1250, "Š". This is the counterpart of the entry above:
             // a byte over 0x7F in a code is no fault as long as the code page defines it.
             folder.writeList([](auto &lines) {
                 lines[4] = "ABC\x8A"
                            "1021014";
             });
         },
         {},
         0},
        {"tab after a price",
         [](const SoundFolder &folder) { folder.writeList([](auto &lines) { lines[6] += "\t"; }); },
         {{error, list, 7, "cena „39,90␉“ není číslo: obsahuje tabulátor"}},
         1},
        {"space as thousands separator",
         [](const SoundFolder &folder) {
             // The finding goes further than "no number": it names the space as the cause and
             // offers the price in the form the till reads, "1299,00".
             folder.writeList([](auto &lines) { lines[6] = "1 299,00"; });
         },
         {{error, list, 7, "cena „1 299,00“ není číslo: mezeru jako oddělovač tisíců",
           "„1299,00“"}},
         1},
        {"no-break space as thousands separator",
         [](const SoundFolder &folder) {
             // 0xA0 is the no-break space of Windows-1250, which looks like a plain space in an
             // editor; hence a text of its own. The literal is split because "299" would continue
             // the escape.
             folder.writeList([](auto &lines) {
                 lines[6] = "1\xA0"
                            "299,00";
             });
         },
         {{error, list, 7, "nezlomitelnou mezeru jako oddělovač tisíců"}},
         1},
        {"point as thousands separator",
         [](const SoundFolder &folder) {
             // Both separators occur here, so the point is named as the thousands separator. In
             // "39.90" above the point stands alone and is reported as the wrong decimal
             // separator.
             folder.writeList([](auto &lines) { lines[6] = "1.299,00"; });
         },
         {{error, list, 7, "tečku jako oddělovač tisíců"}},
         1},
        {"lines ended by CR alone",
         [](const SoundFolder &folder) { folder.write("data.txt", joined(soundList(), "\r")); },
         {{error, list, 1, "řádky končí jen znakem CR"}},
         1},
        {"lone CR inside a line",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) {
                 lines[5] = "Chl\xE9"
                            "b\rkm\xEDnov\xFD";
             });
         },
         {{error, list, 6, "znak CR bez LF uprostřed řádku", "takových míst v souboru: 1"}},
         1},
        {"list saved as UTF-16",
         [](const SoundFolder &folder) { folder.write("data.txt", inUtf16(joined(soundList()))); },
         {{error, list, 1, "UTF-16"}},
         1},
        {"list saved as UTF-16 without a byte-order mark",
         [](const SoundFolder &folder) {
             // substr(2) removes the byte-order mark, so the list has to be recognised by its
             // bytes alone. The finding is the same as with the mark.
             folder.write("data.txt", inUtf16(joined(soundList())).substr(2));
         },
         {{error, list, 1, "UTF-16"}},
         1},
        // NUL bytes where text was, as a sparse file or a lost disk block reads, are damage,
        // however many zeros UTF-16 has.
        {"list followed by NUL bytes",
         [](const SoundFolder &folder) {
             folder.write("data.txt", joined(soundList()) + std::string(3 << 20, '\0'));
         },
         {{error, list, 13, "soubor je od tohoto řádku poškozený", "3145728 nulových bajtů"}},
         1},
        {"list of NUL bytes alone",
         [](const SoundFolder &folder) { folder.write("data.txt", std::string(1 << 20, '\0')); },
         {{error, list, 1, "poškozený: místo textu má 1048576 nulových bajtů za sebou"}},
         1},
        {"two names turned to NUL bytes",
         [](const SoundFolder &folder) {
             folder.writeList([](auto &lines) {
                 lines[5] = std::string(600, '\0');
                 lines[9] = std::string(16, '\0');
             });
         },
         {{error, list, 6, "600 nulových bajtů za sebou", "(takových úseků v souboru: 2)"}},
         1},
        {"a few NUL bytes in a code",
         [](const SoundFolder &folder) {
             // One zero fewer than the shorter stretch above: fifteen are reported as a control
             // character in the code, not as damage to the file.
             folder.writeList(
                 [](auto &lines) { lines[4] = std::string(15, '\0') + "8594001021014"; });
         },
         {{error, list, 5, "obsahuje řídicí znak 0x00"}},
         1},
        {"spreadsheet export with semicolons",
         [](const SoundFolder &folder) {
             folder.write("data.txt", joined({"K\xF3"
                                              "d;N\xE1zev;Cena;Obr\xE1zek",
                                              "8594001021007;Rohl\xEDk;2,90;rohlik.jpg",
                                              "8594001021014;Chl\xE9"
                                              "b;39,90;chleba.jpg",
                                              "8594003840123;Ml\xE9ko;21,50;mleko.bmp"}));
         },
         {{error, list, 1, "řádky 1 až 4 jsou export z tabulkového programu", "středníkem"}},
         1},
        {"spreadsheet export with tabs",
         [](const SoundFolder &folder) {
             folder.write("data.txt", joined({"8594001021007\tRohl\xEDk\t2,90\trohlik.jpg",
                                              "8594001021014\tChl\xE9"
                                              "b\t39,90\tchleba.jpg"}));
         },
         {{error, list, 1, "export z tabulkového programu", "tabulátorem"}},
         1},
        {"pictures named in another case and with a backslash",
         [](const SoundFolder &folder) {
             // The bread's picture is moved into a subfolder. The list then names it with a
             // backslash and with other capitals in the folder as well as in the file, and both
             // names must be found.
             QDir().mkpath(folder.path("obrazky/napoje"));
             QFile::rename(folder.path("obrazky/chleba.jpg"),
                           folder.path("obrazky/napoje/chleba.jpg"));
             folder.writeList([](auto &lines) {
                 lines[3] = "Rohlik.JPG";
                 lines[7] = "NAPOJE\\Chleba.jpg";
             });
         },
         {},
         0},
        {"two pictures whose names differ only in case",
         [](const SoundFolder &folder) {
             // With case ignored, "Rohlik.jpg" fits both rohlik.jpg and ROHLIK.jpg, and it is
             // spelled like neither. The check does not pick one of them: it reports the picture
             // as missing. This needs a file system that keeps the two names apart.
             QFile::copy(folder.path("obrazky/rohlik.jpg"), folder.path("obrazky/ROHLIK.jpg"));
             folder.writeList([](auto &lines) { lines[3] = "Rohlik.jpg"; });
         },
         {{error, list, 4, "obrázek „obrazky/Rohlik.jpg“ neexistuje"}},
         1},
        {"picture named with the pictures folder in front, as on Windows",
         [](const SoundFolder &folder) {
             // Names are looked up inside obrazky/, so this one would mean
             // obrazky/OBRAZKY/Rohlik.JPG. The folder in front is not dropped, and the text
             // explains where the search begins.
             folder.writeList([](auto &lines) { lines[3] = "OBRAZKY\\Rohlik.JPG"; });
         },
         {{error, list, 4,
           "obrázek „obrazky/OBRAZKY\\Rohlik.JPG“ neexistuje: ve složce obrazky/ není soubor "
           "„OBRAZKY/Rohlik.JPG“ (jméno ze seznamu zboží se hledá uvnitř obrazky/"}},
         1},
        {"picture that does not decode",
         [](const SoundFolder &folder) { folder.write("obrazky/rohlik.jpg", "GIF89a"); },
         {{error, list, 4,
           "obrázek „obrazky/rohlik.jpg“ nelze načíst, pokladna by ho neukázala. Hlášení "
           "pokladny: Not a JPEG file"}},
         1},
        {"picture of an unknown kind",
         [](const SoundFolder &folder) {
             // The refusal comes from the extension: the file is there and holds a picture, but
             // .png is not a kind the loader knows.
             folder.writeList([](auto &lines) { lines[3] = "rohlik.png"; });
             folder.writePicture("obrazky/rohlik.png", 10, 10);
         },
         {{error, list, 4, "Hlášení pokladny: Unknown picture file extension (.png)"}},
         1},
        {"product picture larger than its pane",
         [](const SoundFolder &folder) { folder.writePicture("obrazky/mleko.bmp", 178, 100); },
         {{warning, list, 12, "má 178 × 100 pixelů, okénko zboží jen 177 × 321"}},
         0},
        {"picture with a percent sign in its name larger than its pane",
         [](const SoundFolder &folder) {
             // 178 pixels are one more than the pane's 177, while the height of 100 is well within
             // 321: one side over is enough. The "%2" of the name has to come through the
             // filled-in text unchanged, as in the codes above.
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
         {{error, "obrazky/vyuctovani.jpg", 0,
           "obrázek „obrazky/vyuctovani.jpg“ neexistuje: ve složce obrazky/ není soubor "
           "„vyuctovani.jpg“ (na velikosti písmen nezáleží)"}},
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
        {"template of 40 lines",
         [](const SoundFolder &folder) { folder.write("uctenka.txt", templateOfLines(40)); },
         {},
         0},
        {"template of 41 lines",
         [](const SoundFolder &folder) { folder.write("uctenka.txt", templateOfLines(41)); },
         {{warning, headerTemplate, 0, "šablona účtenky má 41 řádků", "(nejvýš 40 řádků)"}},
         0},
        {"template of 41 lines, the last without its line end",
         [](const SoundFolder &folder) {
             folder.write("uctenka.txt", templateOfLines(40) + "Na shledanou");
         },
         {{warning, headerTemplate, 0, "šablona účtenky má 41 řádků"}},
         0},
        {"template with a line of megabytes before its marker line",
         [](const SoundFolder &folder) {
             folder.write("uctenka.txt", std::string(3 << 20, 'x') + "\r\n\xA7\r\n");
         },
         {},
         0},
        {"template saved as UTF-8",
         [](const SoundFolder &folder) {
             // In UTF-8 the "§" is the two bytes 0xC2 0xA7, so the line begins with 0xC2 and is
             // not taken for a marker line. One fault thus gives two findings, the one about the
             // whole file first.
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
    // The folder is new for each entry, so no entry sees the files of another, and the comma is
    // passed in, so the result does not hang on the regional settings of the machine.
    const BrokenFolder &broken = GetParam();
    const SoundFolder folder;
    broken.make(folder);
    const FolderReport report = checkDataFolder(folder.path(), u',');
    const std::vector<Finding> &found = report.findings.all();
    // This has to stop the test when it fails: the loop indexes both lists with the same `i`.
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
                             // A test's name may hold letters, digits and underscores, so
                             // "byte-order mark" becomes byte_order_mark. Two faults that differ
                             // in their punctuation alone would get the same name, which
                             // googletest refuses. The cast matters because isalnum is undefined
                             // for a negative char.
                             for (const char *c = info.param.fault; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(FolderCheck, CountsRecordsAndEachPictureOnce)
{
    const SoundFolder folder;
    // The bread now shares the picture of the roll, so chleba.jpg is no longer named by the list.
    // The unchanged folder has seven pictures, this one six.
    folder.writeList([](auto &lines) { lines[7] = lines[3]; });
    const FolderReport report = checkDataFolder(folder.path(), u',');
    EXPECT_EQ(report.records, 3);
    EXPECT_EQ(report.pictures, 6); // the four fixed ones, rohlik.jpg and mleko.bmp
}

// A long list whose records all name the one picture, code after code.
std::vector<std::string> longList(int records)
{
    std::vector<std::string> lines;
    for (int i = 0; i < records; ++i) {
        // Record i, counted from 0, has its code at index 4 * i and its price at 4 * i + 2. The
        // codes run upwards from 8594000000000 and are all different, so a list as returned has no
        // repeated code; the prices go round from 0,50 to 99,50.
        lines.push_back(std::to_string(8594000000000LL + i));
        lines.push_back("Zbo\xBE\xED " + std::to_string(i));
        lines.push_back(std::to_string(i % 100) + ",50");
        lines.push_back("rohlik.jpg");
    }
    return lines;
}

// One fault, one finding: the check reads on as the till does, however many records follow.
TEST(FolderCheck, FindsEachFaultOfALongListOnceAtItsLine)
{
    std::vector<std::string> lines = longList(1000);
    // From the end, so that each place is counted in the list as it was written.
    lines.erase(lines.begin() + 4 * 799 + 2);                 // the price of record 800
    lines.insert(lines.begin() + 4 * 499 + 2, "");            // into record 500, after its name
    lines.insert(lines.begin() + 4 * 9, "--- N\xE1poje ---"); // between records 9 and 10
    const SoundFolder folder;
    folder.write("data.txt", joined(lines));
    const FolderReport report = checkDataFolder(folder.path(), u',');
    const std::vector<Finding> &found = report.findings.all();
    ASSERT_EQ(found.size(), 3u) << listed(report);
    EXPECT_EQ(found[0].line, 37) << listed(report);
    EXPECT_EQ(found[0].severity, warning);
    // The lines after the note stand one further down, after the empty line two.
    EXPECT_EQ(found[1].line, 4 * 499 + 1 + 1 + 2) << listed(report);
    EXPECT_TRUE(found[1].text.contains(QStringLiteral("prázdný řádek"))) << listed(report);
    EXPECT_EQ(found[2].line, 4 * 799 + 1 + 2 + 2) << listed(report);
    EXPECT_TRUE(found[2].text.contains(QStringLiteral("chybí řádek s cenou"))) << listed(report);
    // The two damaged records still count, so the total is that of the list before the changes.
    EXPECT_EQ(report.records, 1000);
}

// A line of tens of megabytes is never held whole: its check raises the peak of the memory by
// far less than the line, by what the count of the lines holds (a block of a megabyte a thread)
// and a little more.
TEST(FolderCheck, HoldsNoLongLineWhole)
{
    // The line is written in pieces of one megabyte, so the test does not hold it whole either and
    // its own memory does not blur the measurement.
    constexpr int lineMegabytes = 32;
    const SoundFolder folder;
    {
        // The inner block closes the file before settle() and the check, so that its buffered
        // bytes are on the disk by then.
        QFile list(folder.path("data.txt"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray megabyte(1 << 20, 'x');
        for (int written = 0; written < lineMegabytes; ++written)
            ASSERT_EQ(list.write(megabyte), megabyte.size());
    }
    folder.settle("data.txt");
    // Taken after the writing, since a peak does not fall again: what the test needed before this
    // point is left out of the difference.
    const std::int64_t peakBefore = peakResidentBytes();
    const FolderReport report = checkDataFolder(folder.path(), u',');
    const std::int64_t held = peakResidentBytes() - peakBefore;
    // The shift turns the sum into megabytes: with 8 hardware threads the limit is 16 MB, half of
    // the line's 32.
    EXPECT_LT(held, std::int64_t(std::thread::hardware_concurrency() + 8) << 20);
    ASSERT_EQ(report.findings.all().size(), 1u) << listed(report);
    // The finding is short too: it quotes the start of the line and not the 32 MB.
    EXPECT_LT(findingLine(report.findings.all().front()).size(), 300) << listed(report);
}

// Under the wrong regional settings every price fails: twenty are shown, and one finding stands
// for the rest at the first of them.
TEST(FolderCheck, ShowsTwentyOfAKindAndCountsTheRest)
{
    const SoundFolder folder;
    folder.write("data.txt", joined(longList(1000)));
    // The list writes its prices with a comma and the check is told to expect a point, so each of
    // the 1000 prices is refused.
    const FolderReport report = checkDataFolder(folder.path(), u'.');
    const std::vector<Finding> &found = report.findings.all();
    ASSERT_EQ(found.size(), 21u) << listed(report);
    EXPECT_EQ(found[19].line, 4 * 19 + 3);
    EXPECT_EQ(found[20].line, 4 * 20 + 3);
    EXPECT_TRUE(
        found[20].text.startsWith(QStringLiteral("a dalších 980 takových („cena není číslo“)")))
        << listed(report);
    // The count takes in the errors that are not shown: 20 and 980, not the 21 findings in the
    // list.
    EXPECT_EQ(report.findings.errorCount(), 1000);
    EXPECT_EQ(exitCode(report), 1);
}

// Lists put together at random from the lines of records, notes, empty lines and bytes an editor
// hides: every finding has its place in the list, and no control character reaches the output.
TEST(FolderCheck, ReadsAnyMixOfLinesWithFindingsInsideTheList)
{
    const std::vector<std::string> pieces = {
        "8594001021007",     "Rohl\xEDk",    "2,90",          "rohlik.jpg", "",
        "--- N\xE1poje ---", "39.90",        "mleko.bmp",     "8,594E+12",  "12345",
        "a;b;c;d",           "x\ty\tz",      "\x01\x7F",      "1 299,00",   "chleba.JPG",
        "napoje\\cola.jpg",  "012345678905", " 8594003840123"};
    std::uint32_t seed = 19;
    // A linear congruential generator that wraps at 32 bits. The seed is fixed, so each run of the
    // test builds the same 300 lists and a failure can be repeated.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const SoundFolder folder;
    for (int round = 0; round < 300; ++round) {
        // From 0 to 39 lines: the list may also be an empty file. The pieces are chosen after a
        // shift by 8 because the lowest bits of such a generator repeat after a few steps.
        std::vector<std::string> lines(next() % 40);
        for (std::string &line : lines)
            line = pieces[(next() >> 8) % pieces.size()];
        folder.write("data.txt", joined(lines));
        const FolderReport report = checkDataFolder(folder.path(), u',');
        for (const Finding &finding : report.findings.all()) {
            // Findings about other files have lines of their own, so the limit is applied to the
            // list alone.
            if (finding.file == list)
                EXPECT_LE(finding.line, qint64(lines.size())) << listed(report);
            EXPECT_FALSE(std::any_of(finding.text.begin(), finding.text.end(), [](QChar c) {
                return c.unicode() < 0x20 || c == u'\x7F';
            })) << listed(report);
        }
    }
}

// What a check of the list alone found, in parts of `partSize` bytes.
struct ListCheck {
    std::vector<Finding> findings;
    qint64 errors;
    qint64 warnings;
    qint64 records;
    qint64 pictures;
};

// Runs the check of the list without the template and without the fixed pictures, so that the size
// of the parts can be chosen. `pictures` therefore counts what the list names and nothing else.
ListCheck checkListInParts(const QString &folder, QChar decimalSeparator, qint64 partSize)
{
    Findings findings;
    PictureCheck pictures(folder);
    const qint64 records = checkProductList(folder, RegionalSettings{decimalSeparator, {}},
                                            pictures, findings, {}, partSize);
    // finish() closes the collection before the findings and the counts are read. The result takes
    // its own copy, as `findings` goes when the function returns.
    findings.finish();
    return {findings.all(), findings.errorCount(), findings.warningCount(), records,
            pictures.count()};
}

std::string listed(const ListCheck &check)
{
    std::string text;
    for (const Finding &finding : check.findings)
        text += findingLine(finding).toStdString() + "\n";
    return text;
}

// A long list is read in parts side by side: whatever the list holds, the parts must find what
// one reading of the whole list finds, to the letter and in the same order, with the same
// twenty of a kind shown and the same repeats of codes.
void expectPartsFindWhatOneReadingFinds(const SoundFolder &folder, QChar decimalSeparator,
                                        const std::string &what)
{
    // 1 << 40 bytes is far more than any list here, so this run takes the list as a single part
    // and gives the result the others are measured by.
    const ListCheck whole = checkListInParts(folder.path(), decimalSeparator, qint64(1) << 40);
    // Two sizes that are no multiples of each other put the borders of the parts at different
    // places in the same list.
    for (const qint64 partSize : {512, 1500}) {
        const ListCheck parted = checkListInParts(folder.path(), decimalSeparator, partSize);
        const std::string context = what + ", parts of " + std::to_string(partSize) + " bytes:\n" +
                                    listed(parted) + "one reading:\n" + listed(whole);
        // Stops this helper alone when the numbers differ, as the loop below needs lists of equal
        // length; the calling test goes on to its next list.
        ASSERT_EQ(parted.findings.size(), whole.findings.size()) << context;
        for (std::size_t i = 0; i < whole.findings.size(); ++i) {
            EXPECT_EQ(parted.findings[i].severity, whole.findings[i].severity) << context;
            EXPECT_EQ(parted.findings[i].line, whole.findings[i].line) << context;
            EXPECT_EQ(parted.findings[i].text, whole.findings[i].text) << context;
        }
        EXPECT_EQ(parted.errors, whole.errors) << context;
        EXPECT_EQ(parted.warnings, whole.warnings) << context;
        EXPECT_EQ(parted.records, whole.records) << context;
        EXPECT_EQ(parted.pictures, whole.pictures) << context;
    }
}

std::vector<productList::ListPart> listPartsOf(const SoundFolder &folder, qint64 partSize,
                                               qint64 blockSize)
{
    // Goes the way from the file to its parts step by step: the text is read, its lines are placed
    // block by block, and the parts are cut from those places. A test can so look at the borders
    // themselves.
    const HeldText held =
        readHeldText(QFile::encodeName(folder.path("data.txt")).toStdString(), QString());
    return productList::listParts(held.text(), linePlaces(held.text(), blockSize), partSize);
}

std::size_t partsOf(const SoundFolder &folder, qint64 partSize)
{
    // Blocks of a quarter of a part: 128 bytes for parts of 512, the sizes that the test of the
    // borders uses as well.
    return listPartsOf(folder, partSize, partSize / 4).size();
}

TEST(FolderCheck, ListInPartsFindsWhatOneReadingFinds)
{
    // The same three changes as in the test of a long list above, again from the end, so that each
    // index still refers to the list as built.
    std::vector<std::string> faulty = longList(1000);
    faulty.erase(faulty.begin() + 4 * 799 + 2);
    faulty.insert(faulty.begin() + 4 * 499 + 2, "");
    faulty.insert(faulty.begin() + 4 * 9, "--- N\xE1poje ---");
    std::vector<std::string> repeated = longList(1000);
    // Each seventh record takes the code of an earlier one: record 7 that of 35 / 7 = 5, record
    // 700 that of 509 / 7 = 72. The sources lie within the first 143 records, so most repeats are
    // many parts away from the code they repeat, and the parts have to compare their codes with
    // each other.
    for (std::size_t record = 7; record < 1000; record += 7)
        repeated[4 * record] = repeated[4 * (record * 5 % 997 / 7)];
    repeated[4 * 600 + 1] = repeated[4 * 3]; // a name that is also a code
    // A second picture name, far into the list, so that the number of pictures has to agree for
    // more than one name.
    repeated[4 * 300 + 3] = "obr\xE1zek" + std::to_string(300) + ".jpg";
    // Lines far longer than the parts, where a part's planned start falls inside one.
    std::vector<std::string> longLines = longList(1000);
    // Set before the two insertions, and those go from the later place to the earlier, so each
    // index means the list as built. A line of 100,000 bytes covers the planned starts of some 195
    // parts of 512 bytes.
    longLines[4 * 700 + 1] = std::string(100000, 'N');
    longLines.insert(longLines.begin() + 4 * 500, std::string(200000, '8'));
    longLines.insert(longLines.begin() + 4 * 100, "--- " + std::string(100000, '-'));
    const struct {
        const char *what;
        std::vector<std::string> lines;
        QChar decimalSeparator;
    } lists[] = {
        {"a note, an empty line and a deleted line", faulty, u','},
        {"every price refused", longList(1000), u'.'},
        {"repeated codes and a name that is a code", repeated, u','},
        {"lines of a hundred kilobytes and more", longLines, u','},
    };
    for (const auto &each : lists) {
        const SoundFolder folder;
        folder.write("data.txt", joined(each.lines));
        // Makes sure that there is something to compare: a record takes about 45 bytes, so 1000 of
        // them could give close to 90 parts. With one part the comparison would pass without
        // testing anything.
        ASSERT_GT(partsOf(folder, 512), 20u) << each.what;
        expectPartsFindWhatOneReadingFinds(folder, each.decimalSeparator, each.what);
    }
}

// Each part of a list of records starts at a record, wherever its planned start fell.
TEST(FolderCheck, PartsOfAListStartAtItsRecords)
{
    const SoundFolder folder;
    folder.write("data.txt", joined(longList(1000)));
    const std::vector<productList::ListPart> parts = listPartsOf(folder, 512, 128);
    ASSERT_GT(parts.size(), 20u);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ((parts[i].firstLine - 1) % 4, 0) << "part " << i;
        EXPECT_GT(parts[i].firstLine, parts[i].linesBefore) << "part " << i;
        // endLine is the first line after the part, so equal values mean that no line is left out
        // and none is read twice. The last part has no neighbour to compare with.
        if (i + 1 < parts.size())
            EXPECT_EQ(parts[i].endLine, parts[i + 1].firstLine) << "part " << i;
    }
}

// Lists of any lines, where a part may start inside anything: the readings of two parts meet, or
// the list is read as one.
TEST(FolderCheck, ListOfAnyLinesInPartsFindsWhatOneReadingFinds)
{
    // The order matters: Ctrl-Z is last, so the rounds below can leave it out by shortening the
    // range by one.
    const std::vector<std::string> pieces = {
        "8594001021007",     "Rohl\xEDk",    "2,90",           "rohlik.jpg", "",
        "--- N\xE1poje ---", "39.90",        "mleko.bmp",      "8,594E+12",  "12345",
        "a;b;c;d",           "x\ty\tz",      "\x01\x7F",       "1 299,00",   "chleba.JPG",
        "napoje\\cola.jpg",  "012345678905", " 8594003840123", "\r",         "\x1a"};
    std::uint32_t seed = 23;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const SoundFolder folder;
    for (int round = 0; round < 60; ++round) {
        // Up to 299 records, then up to 199 lines thrown in between them, so a list may be nearly
        // sound, badly mixed or empty.
        std::vector<std::string> lines = longList(int(next() % 300));
        // The place is taken modulo the size plus one, which allows the end and works for an empty
        // list. Even rounds choose among 19 pieces, without Ctrl-Z, odd ones among all 20.
        for (int mixed = int(next() % 200); mixed > 0; --mixed)
            lines.insert(lines.begin() + std::ptrdiff_t(next() % (lines.size() + 1)),
                         pieces[(next() >> 8) % (pieces.size() - (round % 2 == 0 ? 1 : 0))]);
        folder.write("data.txt", joined(lines));
        expectPartsFindWhatOneReadingFinds(folder, u',', "round " + std::to_string(round));
    }
}

// A folder of pictures the user may not read: each picture in it is named as unreadable, with the
// folder and the system's reason, and none as missing.
TEST(FolderCheck, NamesAPictureFolderThatCannotBeReadAsSuch)
{
    // With obrazky/ itself closed, the four fixed pictures and the list's three fail. With
    // obrazky/napoje closed, it is the one picture that was moved there.
    const struct {
        const char *folder;
        qsizetype unreadablePictures; // of the four fixed ones and the list's three
    } folders[] = {{"obrazky", 7}, {"obrazky/napoje", 1}};
    for (const auto &each : folders) {
        const SoundFolder folder;
        QDir().mkpath(folder.path("obrazky/napoje"));
        QFile::rename(folder.path("obrazky/chleba.jpg"), folder.path("obrazky/napoje/chleba.jpg"));
        folder.writeList([](auto &lines) { lines[7] = "napoje\\chleba.jpg"; });
        // Comes before the one folder is closed; the other way round it could open that folder
        // again.
        OrdinaryUser::openToAll(folder.path());
        const QString unreadable = folder.path(each.folder);
        // Kept so that the folder can be given back as it was, which the removal of the temporary
        // directory needs.
        const QFile::Permissions permissions = QFile::permissions(unreadable);
        QFile::setPermissions(unreadable, {});
        FolderReport report;
        QString failure;
        {
            // The check runs while this object lives, and is left out if it reports a failure. The
            // block ends its life before the permissions are put back.
            const OrdinaryUser user;
            failure = user.failure();
            if (failure.isEmpty())
                report = checkDataFolder(folder.path(), u',');
        }
        // Done before the skip below, because GTEST_SKIP leaves the test at once and the folder
        // would stay closed.
        QFile::setPermissions(unreadable, permissions);
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();

        const QString named =
            QStringLiteral("nelze načíst: složku „%1“ nelze číst: Permission denied")
                .arg(QLatin1StringView(each.folder));
        const auto &found = report.findings.all();
        EXPECT_EQ(std::count_if(found.begin(), found.end(),
                                [&](const Finding &f) { return f.text.contains(named); }),
                  each.unreadablePictures)
            << each.folder << ":\n"
            << listed(report);
        // Together with the count above this shows that there is no finding of another kind, such
        // as a picture called missing.
        EXPECT_EQ(qsizetype(found.size()), each.unreadablePictures) << listed(report);
    }
}

TEST(FolderCheck, RefusesAFolderThatCannotBeRead)
{
    const SoundFolder folder;
    // A path that does not exist and a path that is a file: neither gives a report with findings,
    // both throw.
    EXPECT_THROW(checkDataFolder(folder.path("chybi"), u','), FolderError);
    EXPECT_THROW(checkDataFolder(folder.path("data.txt"), u','), FolderError);
}

struct ProgramRun {
    int exitCode;
    QString output;
    QString errors;
};

// `locale` is one setting written as NAME=value, and the check runs under that one alone.
ProgramRun runCheck(const QStringList &arguments,
                    const QString &locale = QStringLiteral("LC_ALL=cs_CZ.UTF-8"))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL goes before LC_NUMERIC, and that before LANG. One of them left over from the test's
    // own surroundings could hide the setting under test, such as LANG=C.
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
        environment.remove(QString::fromLatin1(variable));
    // "LC_ALL=cs_CZ.UTF-8" is cut at its first "=": the name is what stands before it, the value
    // the whole rest.
    environment.insert(locale.section(u'=', 0, 0), locale.section(u'=', 1));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CHECK_PROGRAM), arguments);
    // An EXPECT, as the fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(CheckProgram, PassesTheSampleFolderClean)
{
    const ProgramRun run = runCheck({exampleFolder});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The whole output is compared, so a clean folder prints the summary and nothing else. Of the
    // 17 pictures four are the fixed ones.
    EXPECT_EQ(run.output,
              QStringLiteral(
                  "Záznamů: 13, obrázků: 17; chyb: 0, varování: 0 – u pokladny nic neselže.\n"));
}

TEST(CheckProgram, PrintsFindingsAndFailsOnABrokenFolder)
{
    const SoundFolder folder;
    // One error and one warning: the price decides the exit code of 1, while the template adds its
    // line to the output. The list comes first, the template after it, the summary last.
    folder.writeList([](auto &lines) { lines[6] = "39.90"; });
    folder.write("uctenka.txt", "bez pokladn\xED"
                                "ka\r\n");
    const ProgramRun run = runCheck({folder.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        run.output,
        QStringLiteral(
            "data.txt:7: chyba: cena „39.90“ není číslo: používá „.“, nastavení této pokladny "
            "očekává „,“ (regionální nastavení podle LC_ALL=cs_CZ.UTF-8)\n"
            "uctenka.txt: varování: žádný řádek nezačíná znakem § (bajt 0xA7): účtenka nebude mít "
            "řádek s pokladnou a pokladníkem\n"
            "Záznamů: 3, obrázků: 7; chyb: 1, varování: 1 – pokladna by s těmito daty selhala.\n"));
    EXPECT_FALSE(run.errors.contains(u'%')) << "progress only on a terminal";
}

// A list saved in place while the check reads it, in pieces that stop inside a line, never stands
// still: the check says so in one finding and fails, and never passes the part saved so far as
// a list of fewer records, nor finds faults in its cut last record.
TEST(CheckProgram, FailsWithOneFindingOnAListBeingSaved)
{
    using namespace std::chrono_literals;
    const SoundFolder folder;
    const std::string path = QFile::encodeName(folder.path("data.txt")).toStdString();
    // The 200 records make 8,870 bytes, or 146 pieces of 61 bytes, so the file goes on changing
    // while the check reads it. The saver is declared after the folder and so ends before the
    // folder is removed.
    const InPlaceSaver saver(path, {joined(longList(200))},
                             {.pieceBytes = 61, .afterPiece = 20ms, .afterSave = 20ms});
    const ProgramRun run = runCheck({folder.path()});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_EQ(run.output.section(u'\n', 0, 0),
              QStringLiteral("data.txt: chyba: Seznam zboží (data.txt) se právě ukládá; zkuste to "
                             "za chvíli znovu"))
        << run.output.toStdString();
    // The second line is already the summary, with no records at all: what had been saved by then
    // is not counted.
    EXPECT_TRUE(run.output.section(u'\n', 1, 1).startsWith(QStringLiteral("Záznamů: 0,")))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("chyb: 1,"))) << run.output.toStdString();
}

// The owner learns which settings the check read the prices under, where they came from, and
// how to choose the Czech ones where they are not Czech.
TEST(CheckProgram, NamesTheRegionalSettingsWhenOnlyTheDecimalSeparatorFails)
{
    const QString advice = QStringLiteral(
        ". České formáty: GNOME: Settings → Region & Language → Formats → Czechia; KDE: System "
        "Settings → Region & Language → Čeština; pro celý počítač: sudo localectl set-locale "
        "LANG=cs_CZ.UTF-8; pak se odhlaste a znovu přihlaste.\n");
    // Three ways to be without Czech formats: settings that exist but are not Czech, given twice
    // through LANG, and a name that does not exist, given through LC_NUMERIC. The text has to
    // quote the variable that decided.
    const struct {
        QString locale;
        QString settings;
    } cases[] = {
        {QStringLiteral("LANG=C"), QStringLiteral("LANG=C, která nejsou česká")},
        {QStringLiteral("LANG=en_US.UTF-8"),
         QStringLiteral("LANG=en_US.UTF-8, která nejsou česká")},
        {QStringLiteral("LC_NUMERIC=nonsense"),
         QStringLiteral("LC_NUMERIC=nonsense, která neexistují")},
    };
    for (const auto &c : cases) {
        const ProgramRun run = runCheck({exampleFolder}, c.locale);
        EXPECT_EQ(run.exitCode, 1) << c.locale.toStdString();
        EXPECT_TRUE(run.output.startsWith(
            QStringLiteral("data.txt:3: chyba: cena „2,90“ není číslo: používá „,“, nastavení této "
                           "pokladny očekává „.“ (regionální nastavení podle %1)%2")
                .arg(c.settings, advice)))
            << run.output.toStdString();
    }
}

// A fresh install has generated no Czech locale; the Czech settings hold all the same.
TEST(CheckProgram, PassesTheSampleUnderCzechSettingsThatAreNotGenerated)
{
    const ProgramRun run = runCheck({exampleFolder}, QStringLiteral("LANG=cs_CZ.ISO-8859-2"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

TEST(CheckProgram, PrintsAUtf16ListAsOneFindingWithNothingOnStandardError)
{
    const SoundFolder folder;
    folder.write("data.txt", inUtf16(joined(soundList())));
    const ProgramRun run = runCheck({folder.path() + u'/'});
    EXPECT_EQ(run.exitCode, 1);
    // Two line ends: one finding and the summary. Read as Windows-1250, the list would give far
    // more, and its zero bytes would reach the output, which the next line rules out.
    EXPECT_EQ(run.output.count(u'\n'), 2) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QChar(0))) << run.output.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("filename"))) << run.errors.toStdString();
}

TEST(CheckProgram, NamesPathsWithoutDoubledSlashes)
{
    const SoundFolder folder;
    // A picture that is a folder: the loader names its full path.
    folder.remove("obrazky/rohlik.jpg");
    // A folder takes the place and the name of the picture. ASSERT, as without it the picture
    // would be merely missing and its full path might not be printed.
    ASSERT_TRUE(QDir(folder.path("obrazky")).mkdir("rohlik.jpg"));
    // The slash at the end is the point of the test: joined with "/obrazky", it would give the
    // doubled slash that must not appear.
    const ProgramRun run = runCheck({folder.path() + u'/'});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(folder.path() + QStringLiteral("/obrazky/rohlik.jpg")))
        << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("//"))) << run.output.toStdString();
}

TEST(CheckProgram, ChecksTheWorkingDirectoryByDefaultAndFailsWithoutIt)
{
    // Started without runCheck, which sets no working directory; with no argument the program has
    // to take the directory it runs in.
    QProcess process;
    process.setWorkingDirectory(exampleFolder);
    process.start(QStringLiteral(CHECK_PROGRAM), {});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();

    const ProgramRun missing = runCheck({exampleFolder + QStringLiteral("/chybi")});
    // 2 tells a check that could not be made from one that found errors, which gives 1. The reason
    // goes to standard error, and standard output stays empty.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.output.isEmpty());
    EXPECT_TRUE(missing.errors.contains(QStringLiteral("neexistuje")));
}

} // namespace

#include "check/productlistcheck.h"

#include "check/storedtext.h"
#include "datafiles/amount.h"
#include "datafiles/cp1250.h"
#include "datafiles/datafolder.h"
#include "datafiles/error.h"
#include "datafiles/scanrules.h"
#include "datafiles/textfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <bitset>
#include <functional>
#include <string>
#include <unordered_map>

namespace {

const QString listFile = dataFolder::productList;
constexpr qint64 linesPerProgressReport = qint64(1) << 16;

enum Field { Code, Name, Price, Picture, FieldCount };

// A field's name as the subject of a sentence, and as its object ("vezme ho jako cenu").
const std::array<QString, FieldCount> fieldNames = {QStringLiteral("kód"), QStringLiteral("název"),
                                                    QStringLiteral("cena"),
                                                    QStringLiteral("obrázek")};
const std::array<QString, FieldCount> fieldObjects = {
    QStringLiteral("kód"), QStringLiteral("název"), QStringLiteral("cenu"),
    QStringLiteral("obrázek")};

// A record as the list's author meant it: four lines from a code line on. An empty line where a
// code would stand lies between records, and the lookup passes over it like any line that does
// not match; the last record may be cut short.
struct Record {
    qint64 firstLine = 0;
    int lines = 0;
    std::array<std::string, FieldCount> fields;

    qint64 lineOf(int field) const { return firstLine + field; }
};

using RecordVisitor = std::function<void(const Record &)>;

// Reads the list with the checkout's own reader and hands over each record in file order.
void readRecords(const std::string &path, qint64 totalLines, const ProgressReport &progress,
                 const RecordVisitor &visit)
{
    TextFile file(path);
    Record record;
    for (qint64 line = 1; !file.atEnd(); ++line) {
        std::string text = file.readLine();
        if (progress && line % linesPerProgressReport == 0)
            progress(listFile, line, totalLines);
        if (record.lines == 0 && text.empty())
            continue;
        if (record.lines == 0)
            record.firstLine = line;
        record.fields[record.lines++] = std::move(text);
        if (record.lines == FieldCount) {
            visit(record);
            record.lines = 0;
        }
    }
    if (record.lines > 0)
        visit(record);
}

QString shown(const std::string &bytes)
{
    return cp1250ToUnicode(bytes);
}

bool scannable(const std::string &code)
{
    return qsizetype(code.size()) > scanRules::watchThreshold;
}

// Where a scannable code stands as a record's code line, and where the lookup last matched it on
// another record's line.
struct CodePlace {
    qint64 line;
    qint64 lastMatch = 0;
};

// The codes of the list by their text. Most lines are no code, and a hash table of a million codes
// is slow to ask: the first byte and the length of every code are kept too, which turn away most
// other lines before the table is asked.
class CodeIndex {
public:
    explicit CodeIndex(qint64 expectedCodes) { places_.reserve(std::size_t(expectedCodes)); }

    // The place of the code, and whether it was new.
    std::pair<CodePlace &, bool> add(const std::string &code, qint64 line)
    {
        shapes_.set(shapeOf(code));
        const auto [found, added] = places_.try_emplace(code, CodePlace{line});
        return {found->second, added};
    }

    CodePlace *find(const std::string &text)
    {
        if (text.empty() || !shapes_.test(shapeOf(text)))
            return nullptr;
        const auto found = places_.find(text);
        return found == places_.end() ? nullptr : &found->second;
    }

private:
    static constexpr std::size_t lengths = 64; // longer texts share the last length

    static std::size_t shapeOf(const std::string &text)
    {
        return std::min(text.size(), lengths - 1) * 256 + static_cast<unsigned char>(text.front());
    }

    std::bitset<lengths * 256> shapes_;
    std::unordered_map<std::string, CodePlace> places_;
};

class ProductListCheck {
public:
    ProductListCheck(QChar separator, qint64 lines, PictureCheck &pictures, Findings &findings)
        : separator_(separator), pictures_(pictures), findings_(findings),
          codes_(lines / FieldCount)
    {
    }

    void checkRecord(const Record &record)
    {
        ++records_;
        if (record.lines < FieldCount)
            reportCutShort(record);
        for (int field = Name; field < record.lines; ++field)
            if (record.fields[field].empty())
                findings_.error(
                    listFile, record.lineOf(field),
                    QStringLiteral(
                        "prázdný řádek uvnitř záznamu z řádku %1: pokladna ho vezme jako %2 "
                        "(přebývá-li, posune ostatní pole záznamu)")
                        .arg(record.firstLine)
                        .arg(fieldObjects[field]));
        checkCode(record);
        if (record.lines > Price && !record.fields[Price].empty())
            checkPrice(record.fields[Price], record.lineOf(Price));
        if (record.lines > Picture && !record.fields[Picture].empty())
            pictures_.addNamed(record.fields[Picture], record.lineOf(Picture));
    }

    // The lookup compares every line it reads with the scanned code, except the three it takes
    // after a match: a record's own fields are never compared with its code, but a code that
    // equals another record's name, price or picture line matches there too and takes the three
    // lines after it.
    void checkOtherMatches(const Record &record)
    {
        for (int field = Name; field < record.lines; ++field) {
            const std::string &text = record.fields[field];
            CodePlace *const place = text == record.fields[Code] ? nullptr : codes_.find(text);
            if (!place)
                continue;
            const qint64 line = record.lineOf(field);
            if (place->lastMatch > 0 && line - place->lastMatch < FieldCount)
                continue;
            place->lastMatch = line;
            findings_.warning(
                listFile, line,
                QStringLiteral("%1 záznamu z řádku %2 je zároveň kód z řádku %3: načtení tohoto "
                               "kódu najde i tento řádek a vezme tři řádky za ním jako název, "
                               "cenu a obrázek")
                    .arg(fieldNames[field])
                    .arg(record.firstLine)
                    .arg(place->line));
        }
    }

    qint64 records() const { return records_; }

private:
    void reportCutShort(const Record &record)
    {
        QStringList missing;
        for (int field = record.lines; field < FieldCount; ++field)
            missing.append(fieldNames[field]);
        findings_.error(listFile, record.firstLine,
                        QStringLiteral("záznam na konci souboru je neúplný, chybí mu %1")
                            .arg(missing.join(u", ")));
    }

    void checkCode(const Record &record)
    {
        const std::string &text = record.fields[Code];
        const qint64 line = record.firstLine;
        if (!scannable(text)) {
            findings_.error(
                listFile, line,
                QStringLiteral(
                    "kód „%1“ má jen %2 znaků: nikdy se nenačte, pokladna hledá kód až od "
                    "%3 znaků")
                    .arg(shown(text), QString::number(text.size()),
                         QString::number(scanRules::watchThreshold + 1)));
            return;
        }
        if (text.front() == ' ' || text.back() == ' ')
            findings_.error(
                listFile, line,
                QStringLiteral("kód „%1“ má mezeru na začátku nebo na konci: načtený kód se s ním "
                               "nikdy neshoduje")
                    .arg(shown(text)));
        const auto [place, added] = codes_.add(text, line);
        if (!added)
            findings_.warning(
                listFile, line,
                QStringLiteral("kód %1 je uveden už na řádku %2: každé načtení dá řádek účtenky za "
                               "každý záznam a platí cena toho posledního")
                    .arg(shown(text), QString::number(place.line)));
    }

    void checkPrice(const std::string &text, qint64 line)
    {
        const QString amount = shown(text);
        if (parses(amount, separator_))
            return;
        const QChar other = separator_ == u',' ? u'.' : u',';
        const QString reason =
            parses(amount, other)
                ? QStringLiteral("používá „%1“, nastavení této pokladny očekává „%2“")
                      .arg(other)
                      .arg(separator_)
                : QStringLiteral("pokladna ji nepřevede na číslo");
        findings_.error(listFile, line,
                        QStringLiteral("cena „%1“ není číslo: %2").arg(amount, reason));
    }

    static bool parses(const QString &amount, QChar separator)
    {
        try {
            amountToNumber(amount, separator);
            return true;
        } catch (const DataError &) {
            return false;
        }
    }

    const QChar separator_;
    PictureCheck &pictures_;
    Findings &findings_;
    CodeIndex codes_;
    qint64 records_ = 0;
};

} // namespace

qint64 checkProductList(const QString &folder, QChar decimalSeparator, PictureCheck &pictures,
                        Findings &findings, const ProgressReport &progress)
{
    const QString path = folder + u'/' + listFile;
    const std::string localPath = QFile::encodeName(path).toStdString();
    try {
        TextFile(localPath).close();
    } catch (const DataError &error) {
        findings.error(listFile, 0,
                       QFileInfo::exists(path)
                           ? QStringLiteral("seznam zboží nelze otevřít: %1").arg(error.what())
                           : QStringLiteral("seznam zboží chybí: žádný kód se nenajde"));
        return 0;
    }
    const qint64 lines = checkStoredText(path, listFile, findings);
    ProductListCheck check(decimalSeparator, lines, pictures, findings);
    readRecords(localPath, lines, progress,
                [&](const Record &record) { check.checkRecord(record); });
    readRecords(localPath, lines, {},
                [&](const Record &record) { check.checkOtherMatches(record); });
    return check.records();
}

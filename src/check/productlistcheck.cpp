#include "check/productlistcheck.h"

#include "check/codeindex.h"
#include "check/heldtext.h"
#include "check/lineplaces.h"
#include "check/listparts.h"
#include "check/listreading.h"
#include "check/listtext.h"
#include "check/parallel.h"
#include "check/storedtext.h"
#include "datafiles/amount.h"
#include "datafiles/cp1250.h"
#include "datafiles/datafolder.h"
#include "datafiles/error.h"
#include "datafiles/scanrules.h"
#include "datafiles/stillfile.h"
#include "datafiles/textfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace productList;

const QString listFile = dataFolder::productList;

// A field's name as the subject of a sentence, as its object ("vezme ho jako cenu"), and after
// "s" ("řádek s cenou").
const std::array<QString, FieldCount> fieldNames = {QStringLiteral("kód"), QStringLiteral("název"),
                                                    QStringLiteral("cena"),
                                                    QStringLiteral("obrázek")};
const std::array<QString, FieldCount> fieldObjects = {
    QStringLiteral("kód"), QStringLiteral("název"), QStringLiteral("cenu"),
    QStringLiteral("obrázek")};
const std::array<QString, FieldCount> fieldsWith = {
    QStringLiteral("kódem"), QStringLiteral("názvem"), QStringLiteral("cenou"),
    QStringLiteral("obrázkem")};

// "8,594E+12": how a spreadsheet shows a long number in a column of numbers.
bool isExponentForm(std::string_view text)
{
    const auto e = std::size_t(
        std::find_if(text.begin(), text.end(), [](char c) { return c == 'E' || c == 'e'; }) -
        text.begin());
    if (e == text.size() || e == 0 || e + 2 > text.size())
        return false;
    const auto mantissaChar = [](char c) { return isDigit(c) || c == ',' || c == '.'; };
    const std::size_t exponentStart = text[e + 1] == '+' || text[e + 1] == '-' ? e + 2 : e + 1;
    return isDigit(text.front()) &&
           std::all_of(text.begin(), text.begin() + std::ptrdiff_t(e), mantissaChar) &&
           exponentStart < text.size() &&
           std::all_of(text.begin() + std::ptrdiff_t(exponentStart), text.end(), isDigit);
}

// An EAN-13 whose leading zero a spreadsheet dropped: twelve digits that make a valid EAN-13
// after a "0".
bool looksLikeEan13WithoutLeadingZero(std::string_view code)
{
    if (code.size() != 12 || !std::all_of(code.begin(), code.end(), isDigit))
        return false;
    const std::string ean = '0' + std::string(code);
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i)
        sum += (ean[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10 == ean[12] - '0';
}

// The bytes of a price with the thousands separators that `separator` leaves possible taken
// out ("1 299,00" → "1299,00"), and the name of the separator; nothing when there is none.
std::optional<std::pair<std::string, QString>> withoutThousandsSeparators(std::string_view text,
                                                                          char separator)
{
    const std::pair<char, const char *> candidates[] = {
        {' ', "mezeru"}, {'\xA0', "nezlomitelnou mezeru"}, {'.', "tečku"}, {',', "čárku"}};
    for (const auto &[thousands, name] : candidates) {
        if (thousands == separator)
            continue;
        std::string plain;
        bool between = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool grouping = text[i] == thousands && i > 0 && isDigit(text[i - 1]) &&
                                  i + 3 < text.size() && isDigit(text[i + 1]) &&
                                  isDigit(text[i + 2]) && isDigit(text[i + 3]);
            if (grouping)
                between = true;
            else
                plain += text[i];
        }
        if (between)
            return std::pair{plain, QString::fromUtf8(name)};
    }
    return std::nullopt;
}

// What the check of one part of the list found.
struct PartFindings {
    PartFindings(const QString &folder, std::string_view text, qint64 expectedCodes)
        : pictures(folder)
    {
        codes.emplace_back(text, expectedCodes);
    }

    // A code that the last list cannot place starts another.
    void addCode(std::string_view code, qint64 line)
    {
        if (!codes.back().add(code, line))
            codes.emplace_back(codes.back().text()).add(code, line);
    }

    Findings findings;
    PictureCheck pictures;
    std::vector<CodeList> codes; // one unless the part's text is longer than a list reaches
    TextShapes fieldShapes;      // of the scannable name, price and picture lines
    qint64 records = 0;
};

// The checks of the records and stretches of one part of the list.
class ProductListCheck {
public:
    ProductListCheck(const RegionalSettings &settings, PartFindings &found)
        : settings_(settings), pictures_(found.pictures), findings_(found.findings), found_(found),
          fieldShapes_(found.fieldShapes), records_(found.records)
    {
    }

    void checkRecord(const Record &record)
    {
        ++records_;
        checkCode(record);
        for (int field = Name; field < FieldCount; ++field)
            if (scannable(record.text(field)))
                fieldShapes_.add(record.text(field));
        if (!record.text(Price).empty())
            checkPrice(record.fields[Price]);
        if (!record.text(Picture).empty())
            pictures_.addNamed(record.text(Picture), record.fields[Picture].number);
    }

    void checkStretch(const Stretch &stretch)
    {
        if (isZeroRun(stretch))
            return;
        if (reportedAsExport(stretch) || reportedAsRecordWithEmptyLine(stretch) ||
            reportedAsRecordWithExtraLine(stretch) || reportedAsRecordLackingLine(stretch))
            return;
        if (stretch.nonEmpty == FieldCount && stretch.emptiesInside == 0 &&
            looksLikeRecordStart(stretch.lines.front().text)) {
            checkRecord(recordOf(stretch.lines)); // its fields say what is wrong with it
            return;
        }
        reportLinesOfNoRecord(stretch);
    }

private:
    // Lines of NUL bytes alone: the damage that the check of the stored bytes reports.
    static bool isZeroRun(const Stretch &stretch)
    {
        return stretch.nonEmpty == qint64(stretch.lines.size()) &&
               std::all_of(stretch.lines.begin(), stretch.lines.end(), [](const ListLine &line) {
                   return qsizetype(line.text.size()) >= zeroRunBytes &&
                          std::all_of(line.text.begin(), line.text.end(),
                                      [](char c) { return c == 0; });
               });
    }

    static Record recordOf(const std::vector<ListLine> &lines)
    {
        Record record;
        for (std::size_t field = 0; field < FieldCount && field < lines.size(); ++field)
            record.fields[field] = lines[field];
        return record;
    }

    // One product a line with its fields side by side, as a spreadsheet saves a sheet.
    bool reportedAsExport(const Stretch &stretch)
    {
        for (const char separator : {';', '\t'}) {
            const auto rows = std::count_if(
                stretch.lines.begin(), stretch.lines.end(), [&](const ListLine &line) {
                    return std::count(line.text.begin(), line.text.end(), separator) >= 2;
                });
            if (rows * 2 < qint64(stretch.lines.size()) || rows == 0)
                continue;
            findings_.error(
                listFile, stretch.firstLine(),
                QStringLiteral(
                    "řádky %1 až %2 jsou export z tabulkového programu: jeden výrobek na řádek, "
                    "pole oddělená %3. Pokladna čte každý výrobek ze čtyř řádků pod sebou (kód, "
                    "název, cena, obrázek) a v těchto řádcích žádný nenajde; zapište seznam v "
                    "tomto tvaru")
                    .arg(stretch.firstLine())
                    .arg(stretch.lastLine)
                    .arg(separator == ';' ? QStringLiteral("středníkem")
                                          : QStringLiteral("tabulátorem")),
                QStringLiteral("export z tabulkového programu"));
            return true;
        }
        return false;
    }

    // Four lines of a record with an empty line among them, or three with an empty line where
    // the fourth would stand.
    bool reportedAsRecordWithEmptyLine(const Stretch &stretch)
    {
        if (stretch.emptiesInside != 1 || !looksLikeRecordStart(stretch.lines.front().text))
            return false;
        const qint64 place = stretch.firstEmptyInside - stretch.firstLine();
        const bool blankField = stretch.nonEmpty == FieldCount - 1 && stretch.span() == FieldCount;
        const bool lineTooMany = stretch.nonEmpty == FieldCount && stretch.span() == FieldCount + 1;
        if (!blankField && !lineTooMany)
            return false;
        Record record = recordOf(stretch.lines);
        if (blankField) {
            for (const ListLine &line : stretch.lines)
                record.fields[line.number - stretch.firstLine()] = line;
            record.fields[place] = {stretch.firstEmptyInside, {}};
        }
        const QString text =
            blankField ? QStringLiteral("prázdný řádek uvnitř záznamu z řádku %1: pokladna ho "
                                        "vezme jako %2; napište na něj %2, nebo záznam smažte")
                       : QStringLiteral("prázdný řádek uvnitř záznamu z řádku %1 přebývá: "
                                        "pokladna ho vezme jako %2 a posune ostatní pole "
                                        "záznamu; smažte ho");
        findings_.error(listFile, stretch.firstEmptyInside,
                        text.arg(stretch.firstLine()).arg(fieldObjects[place]),
                        QStringLiteral("prázdný řádek v záznamu"));
        checkRecord(record);
        return true;
    }

    // Five lines where one of them, taken out, leaves a record. Which one is too many the shapes
    // cannot always tell (a second name line), so the finding stands where the lookup first
    // takes a line for what it is not.
    bool reportedAsRecordWithExtraLine(const Stretch &stretch)
    {
        const std::vector<ListLine> &lines = stretch.lines;
        if (stretch.nonEmpty != FieldCount + 1 || stretch.emptiesInside > 0 ||
            !looksLikeRecordStart(lines.front().text))
            return false;
        for (int extra = Name; extra < FieldCount; ++extra) {
            std::vector<ListLine> rest = lines;
            rest.erase(rest.begin() + extra);
            if (!looksLikePrice(rest[Price].text) || !looksLikePicture(rest[Picture].text))
                continue;
            const int misread = looksLikePrice(lines[Price].text) ? Picture : Price;
            findings_.error(listFile, lines[misread].number,
                            QStringLiteral("záznam z řádku %1 má o řádek víc: pokladna vezme "
                                           "jako %2 řádek „%3“ a posune ostatní pole; smažte "
                                           "řádek, který přebývá")
                                .arg(stretch.firstLine())
                                .arg(fieldObjects[misread], visibleText(lines[misread].text)),
                            QStringLiteral("řádek navíc v záznamu"));
            checkRecord(recordOf(rest));
            return true;
        }
        return false;
    }

    // Fewer than four lines from a code line on: a line deleted, or a record cut short at the end.
    bool reportedAsRecordLackingLine(const Stretch &stretch)
    {
        const std::vector<ListLine> &lines = stretch.lines;
        if (stretch.nonEmpty >= FieldCount || stretch.emptiesInside > 0 ||
            (stretch.nonEmpty == 1 && !stretch.endsFile))
            return false;
        const int missing = missingField(lines);
        if (missing == Code) {
            findings_.error(listFile, stretch.firstLine(),
                            QStringLiteral("řádky %1 až %2 jsou název, cena a obrázek bez kódu: "
                                           "pokladna tento výrobek nikdy nenajde; doplňte kód")
                                .arg(stretch.firstLine())
                                .arg(stretch.lastLine),
                            QStringLiteral("chybí řádek záznamu"));
            return true;
        }
        if (!looksLikeRecordStart(lines.front().text))
            return false;
        if (stretch.endsFile && (missing < 0 || missing == int(lines.size()))) {
            QStringList fields;
            for (std::size_t field = lines.size(); field < FieldCount; ++field)
                fields.append(fieldNames[field]);
            findings_.error(listFile, stretch.firstLine(),
                            QStringLiteral("záznam na konci souboru je neúplný, chybí mu %1")
                                .arg(fields.join(u", ")),
                            QStringLiteral("chybí řádek záznamu"));
        } else if (missing > 0) {
            // The line that stands where the missing one belongs, which the lookup takes for it.
            const qint64 place =
                missing < int(lines.size()) ? lines[missing].number : lines.back().number + 1;
            findings_.error(
                listFile, place,
                QStringLiteral("záznamu z řádku %1 chybí řádek s %2: pokladna vezme jako %3 řádek "
                               "%4 a posune ostatní pole; doplňte ho")
                    .arg(stretch.firstLine())
                    .arg(fieldsWith[missing], fieldObjects[missing])
                    .arg(place),
                QStringLiteral("chybí řádek záznamu"));
        } else {
            return false;
        }
        Record record;
        for (std::size_t i = 0, field = 0; i < lines.size(); ++i, ++field) {
            if (int(field) == missing)
                ++field;
            record.fields[field] = lines[i];
        }
        checkRecord(record);
        return true;
    }

    // The field the lines lack, by what the lines after the code look like; -1 when it is not
    // plain.
    static int missingField(const std::vector<ListLine> &lines)
    {
        if (lines.size() == 3 && !looksLikeRecordStart(lines[0].text) &&
            looksLikePrice(lines[1].text) && looksLikePicture(lines[2].text))
            return Code;
        if (!looksLikeRecordStart(lines[0].text))
            return -1;
        if (lines.size() == 3) {
            if (looksLikePrice(lines[1].text) && looksLikePicture(lines[2].text))
                return Name;
            if (looksLikePicture(lines[2].text))
                return Price;
            if (looksLikePrice(lines[2].text))
                return Picture;
        }
        return -1;
    }

    void reportLinesOfNoRecord(const Stretch &stretch)
    {
        const ListLine &first = stretch.lines.front();
        const bool scannableCode =
            std::any_of(stretch.lines.begin(), stretch.lines.end(),
                        [](const ListLine &line) { return looksLikeCode(line.text); });
        const bool one = stretch.nonEmpty == 1;
        const QString what =
            one ? QStringLiteral("řádek „%1“ nepatří k žádnému záznamu (kód, název, cena, obrázek)")
                      .arg(visibleText(first.text))
                : QStringLiteral("řádky %1 až %2 (neprázdných: %3) se nedají rozdělit na záznamy "
                                 "po čtyřech řádcích (kód, název, cena, obrázek s příponou)")
                      .arg(first.number)
                      .arg(stretch.lastLine)
                      .arg(stretch.nonEmpty);
        const QString consequence =
            scannableCode
                ? (one ? QStringLiteral(": načtení tohoto kódu vezme tři řádky za ním jako název, "
                                        "cenu a obrázek")
                       : QStringLiteral(": načtení kódu z nich vezme tři řádky za ním jako název, "
                                        "cenu a obrázek"))
                : (one ? QStringLiteral(": pokladna ho přeskočí, ale poznámky a nadpisy do "
                                        "seznamu nepatří")
                       : QStringLiteral(": pokladna je přeskočí, ale poznámky a nadpisy do "
                                        "seznamu nepatří"));
        const auto report = scannableCode ? &Findings::error : &Findings::warning;
        (findings_.*report)(listFile, first.number, what + consequence,
                            QStringLiteral("řádky mimo záznamy"));
    }

    void checkCode(const Record &record)
    {
        const std::string_view text = record.text(Code);
        const qint64 line = record.firstLine();
        // Most codes are digits alone, which can have no fault but their length or a lost zero.
        const bool digitsAlone = std::all_of(text.begin(), text.end(), isDigit);
        if (!digitsAlone && isExponentForm(text)) {
            findings_.error(
                listFile, line,
                QStringLiteral("kód „%1“ je číslo v exponenciálním tvaru, jak ho zapíše "
                               "tabulkový program: čtečka pošle všechny číslice kódu a ty se s ním "
                               "nikdy neshodují; naformátujte sloupec kódů jako text a zapište "
                               "kódy znovu celé")
                    .arg(visibleText(text)),
                QStringLiteral("kód v exponenciálním tvaru"));
            return;
        }
        if (!scannable(text)) {
            findings_.error(
                listFile, line,
                QStringLiteral(
                    "kód „%1“ má jen %2 znaků: nikdy se nenačte, pokladna hledá kód až od "
                    "%3 znaků")
                    .arg(visibleText(text), QString::number(text.size()),
                         QString::number(scanRules::watchThreshold + 1)),
                QStringLiteral("krátký kód"));
            return;
        }
        if (digitsAlone) {
            if (looksLikeEan13WithoutLeadingZero(text))
                findings_.warning(
                    listFile, line,
                    QStringLiteral("kód %1 má 12 číslic a vypadá jako kód EAN-13 bez úvodní nuly "
                                   "(tabulkový program ji smaže): posílá-li čtečka 0%1, nenajde se")
                        .arg(visibleText(text)),
                    QStringLiteral("kód bez úvodní nuly"));
        } else if (text.front() == ' ' || text.back() == ' ') {
            findings_.error(
                listFile, line,
                QStringLiteral("kód „%1“ má mezeru na začátku nebo na konci: načtený kód se s ním "
                               "nikdy neshoduje")
                    .arg(visibleText(text)),
                QStringLiteral("mezera v kódu"));
        } else if (const QString invisible = invisibleCharacterIn(text); !invisible.isEmpty()) {
            findings_.error(listFile, line,
                            QStringLiteral("kód „%1“ obsahuje %2: načtený kód se s ním nikdy "
                                           "neshoduje; smažte ho")
                                .arg(visibleText(text), invisible),
                            QStringLiteral("neviditelný znak v kódu"));
        } else if (const QString undefined = undefinedByteIn(text); !undefined.isEmpty()) {
            findings_.warning(
                listFile, line,
                QStringLiteral("kód „%1“ obsahuje bajt %2, který ve Windows-1250 neznamená žádný "
                               "znak: čtečka ho nepošle, takže se kód nenačte; soubor byl nejspíš "
                               "uložen v jiném kódování, zapište kód znovu")
                    .arg(visibleText(text), undefined),
                QStringLiteral("nedefinovaný bajt v kódu"));
        }
        found_.addCode(text, line);
    }

    void checkPrice(const ListLine &price)
    {
        if (parses(price.text, settings_.decimalSeparator))
            return;
        // Under the wrong regional settings every price fails: most are only counted.
        const QString kind = QStringLiteral("cena není číslo");
        findings_.error(listFile, price.number,
                        findings_.keeps(listFile, kind)
                            ? QStringLiteral("cena „%1“ není číslo: %2")
                                  .arg(visibleText(price.text), whyNoNumber(price.text))
                            : QString(),
                        kind);
    }

    QString whyNoNumber(std::string_view text) const
    {
        const QChar separator = settings_.decimalSeparator;
        const char separatorByte = char(separator.unicode());
        if (const auto plain = withoutThousandsSeparators(text, separatorByte);
            plain && parses(plain->first, separator))
            return QStringLiteral("%1 jako oddělovač tisíců pokladna nepřijme; napište „%2“")
                .arg(plain->second, visibleText(plain->first));
        if (const QString invisible = invisibleCharacterIn(text); !invisible.isEmpty())
            return QStringLiteral("obsahuje %1; smažte ho").arg(invisible);
        const QChar other = separator == u',' ? u'.' : u',';
        if (parses(text, other)) {
            const QString origin =
                settings_.origin.isEmpty()
                    ? QString()
                    : QStringLiteral(" (regionální nastavení podle %1)").arg(settings_.origin);
            const QString advice =
                settings_.advice.isEmpty() ? QString() : QStringLiteral(". ") + settings_.advice;
            return QStringLiteral("používá „%1“, nastavení této pokladny očekává „%2“%3%4")
                .arg(other)
                .arg(separator)
                .arg(origin, advice);
        }
        return QStringLiteral("pokladna ji nepřevede na číslo");
    }

    static bool parses(std::string_view text, QChar separator)
    {
        if (separator.unicode() < 0x80) {
            // Most prices are digits and one separator, which always convert; a price with a
            // byte that no amount has never does (the other decimal separator, a letter).
            const char separatorByte = char(separator.unicode());
            const auto digits = std::count_if(text.begin(), text.end(), isDigit);
            const auto separators = std::count(text.begin(), text.end(), separatorByte);
            if (digits > 0 && separators <= 1 && std::size_t(digits + separators) == text.size())
                return true;
            const auto inAnAmount = [separatorByte](char c) {
                return isDigit(c) || c == separatorByte || c == '+' || c == '-' || c == 'E' ||
                       c == 'e' || c == ' ';
            };
            if (!std::all_of(text.begin(), text.end(), inAnAmount))
                return false;
        }
        return amountValue(cp1250ToUnicode(text), separator).has_value();
    }

    const RegionalSettings settings_;
    PictureCheck &pictures_;
    Findings &findings_;
    PartFindings &found_;
    TextShapes &fieldShapes_;
    qint64 &records_;
};

// The lookup compares every line it reads with the scanned code, except the three it takes after
// a match: a record's own fields are never compared with its code, but a code that equals
// another record's name, price or picture line matches there too and takes the three lines after
// it.
class OtherMatchesCheck {
public:
    OtherMatchesCheck(const CodeIndex &codes, Findings &findings)
        : codes_(codes), findings_(findings)
    {
    }

    void checkRecord(const Record &record)
    {
        for (int field = Name; field < FieldCount; ++field) {
            const std::string_view text = record.text(field);
            const qint64 codeLine = text == record.text(Code) ? 0 : codes_.find(text);
            if (codeLine == 0)
                continue;
            const qint64 line = record.fields[field].number;
            qint64 &lastMatch = lastMatches_[codeLine];
            if (lastMatch > 0 && line - lastMatch < FieldCount)
                continue;
            lastMatch = line;
            findings_.warning(
                listFile, line,
                QStringLiteral("%1 záznamu z řádku %2 je zároveň kód z řádku %3: načtení tohoto "
                               "kódu najde i tento řádek a vezme tři řádky za ním jako název, "
                               "cenu a obrázek")
                    .arg(fieldNames[field])
                    .arg(record.firstLine())
                    .arg(codeLine),
                QStringLiteral("kód zároveň jiným řádkem"));
        }
    }

private:
    const CodeIndex &codes_;
    Findings &findings_;
    std::unordered_map<qint64, qint64> lastMatches_; // where a code's line last matched elsewhere
};

void reportRepeatedCode(Findings &findings, std::string_view code, qint64 line, qint64 first)
{
    findings.warning(
        listFile, line,
        QStringLiteral("kód %1 je uveden už na řádku %2: každé načtení dá řádek účtenky za "
                       "každý záznam a platí cena toho posledního")
            .arg(visibleText(code), QString::number(first)),
        QStringLiteral("kód uveden víckrát"));
}

// Checks one part of the list; returns false when its reading did not come to the line where
// the next part starts, so that the parts did not read the list as one reading would.
bool checkPart(std::string_view text, const ListPart &part, const RegionalSettings &settings,
               PartFindings &found, std::atomic<qint64> &linesRead)
{
    ListLines lines(text, part.offset, part.linesBefore, [&](qint64 done) { linesRead = done; });
    while (lines.taken() + 1 < part.firstLine && !lines.atEnd())
        lines.take();
    ProductListCheck check(settings, found);
    const auto onRecord = [&](const Record &record) { check.checkRecord(record); };
    const auto onStretch = [&](const Stretch &stretch) { check.checkStretch(stretch); };
    while (lines.taken() + 1 < part.endLine)
        if (!readNext(lines, onRecord, onStretch))
            return part.endLine == std::numeric_limits<qint64>::max();
    return lines.taken() + 1 == part.endLine;
}

// Checks the parts side by side, each into findings of its own. Returns false when they did not
// read the list as one reading would.
bool checkParts(std::string_view text, const std::vector<ListPart> &parts,
                const RegionalSettings &settings, const LinePlaces &lines, const QString &folder,
                std::vector<PartFindings> &found, const ProgressReport &progress)
{
    const qint64 bytesPerCode =
        std::max<qint64>(1, lines.textSize * FieldCount / std::max<qint64>(1, lines.lines));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const qint64 end = i + 1 < parts.size() ? qint64(parts[i + 1].offset) : lines.textSize;
        found.emplace_back(folder, text, (end - qint64(parts[i].offset)) / bytesPerCode);
    }
    std::vector<std::atomic<qint64>> linesRead(parts.size());
    std::vector<char> readAlike(parts.size());
    const auto reportProgress = [&] {
        qint64 done = 0;
        for (const auto &read : linesRead)
            done += read;
        if (progress)
            progress(listFile, done, lines.lines);
    };
    runInParallel(
        parts.size(),
        [&](std::size_t i) {
            readAlike[i] = checkPart(text, parts[i], settings, found[i], linesRead[i]);
            for (CodeList &codes : found[i].codes)
                codes.sortByHashPart();
        },
        reportProgress);
    return std::all_of(readAlike.begin(), readAlike.end(), [](char alike) { return alike; });
}

// Checks the lines of the list in parts, or as one when the parts did not read it alike.
std::vector<PartFindings> checkLines(std::string_view text, const RegionalSettings &settings,
                                     const LinePlaces &lines, const QString &folder,
                                     const ProgressReport &progress, qint64 partSize)
{
    std::vector<PartFindings> found;
    if (checkParts(text, listParts(text, lines, partSize), settings, lines, folder, found,
                   progress))
        return found;
    found.clear();
    checkParts(text, {ListPart{}}, settings, lines, folder, found, progress);
    return found;
}

// What the parts found that is not a finding, joined in their order.
struct JoinedParts {
    qint64 records = 0;
    TextShapes fieldShapes;
    std::vector<CodeList> codes;
};

// Joins what the parts found, in their order, into `findings` and `pictures`.
JoinedParts joinParts(std::vector<PartFindings> found, Findings &findings, PictureCheck &pictures)
{
    JoinedParts joined;
    for (PartFindings &part : found) {
        findings.takeFrom(part.findings);
        pictures.addNamedIn(part.pictures);
        joined.fieldShapes.add(part.fieldShapes);
        std::move(part.codes.begin(), part.codes.end(), std::back_inserter(joined.codes));
        joined.records += part.records;
    }
    return joined;
}

// In most lists no name, price or picture line has the length and the first byte of any code,
// and the lines need not be gone through again.
void checkOtherMatches(std::string_view text, const CodeIndex &index, const TextShapes &fieldShapes,
                       Findings &findings)
{
    if (!index.shapes().meets(fieldShapes))
        return;
    OtherMatchesCheck check(index, findings);
    ListLines listLines(text, 0, 0);
    readList(
        listLines, [&](const Record &record) { check.checkRecord(record); },
        [](const Stretch &) {});
}

// The list read: its bytes as stored, and its lines unless the checkout reads it as no lines at
// all. The bytes are checked beside the lines, unless the list may be no lines: a list in UTF-16,
// or of one line, which may be a whole file ended by CR alone.
qint64 checkHeldList(HeldText &list, const QString &folder, const RegionalSettings &settings,
                     PictureCheck &pictures, Findings &findings, const ProgressReport &progress,
                     qint64 partSize)
{
    const std::string_view text = list.text();
    // The places a part may start at come a few to a part.
    const LinePlaces lines = linePlaces(text, std::clamp<qint64>(partSize / 4, 1, qint64(1) << 20));
    const bool maybeNoLines = lines.lines <= 1 || startsAsUtf16(text.substr(0, utf16Sample));
    Findings storedFindings;
    auto storedCheck =
        std::async(std::launch::async, [&] { return list.reportStored(listFile, storedFindings); });
    std::vector<PartFindings> found;
    if (!maybeNoLines)
        found = checkLines(text, settings, lines, folder, progress, partSize);
    const StoredText stored = storedCheck.get();
    findings.takeFrom(storedFindings);
    if (!stored.readAsLines)
        return 0;
    if (maybeNoLines)
        found = checkLines(text, settings, lines, folder, progress, partSize);

    JoinedParts joined = joinParts(std::move(found), findings, pictures);
    const CodeIndex index(std::move(joined.codes),
                          [&](std::string_view code, qint64 line, qint64 first) {
                              reportRepeatedCode(findings, code, line, first);
                          });
    checkOtherMatches(text, index, joined.fieldShapes, findings);
    return joined.records;
}

} // namespace

qint64 checkProductList(const QString &folder, const RegionalSettings &settings,
                        PictureCheck &pictures, Findings &findings, const ProgressReport &progress,
                        qint64 partSize)
{
    const QString path = folder + u'/' + listFile;
    try {
        TextFile(QFile::encodeName(path).toStdString()).close();
    } catch (const DataError &error) {
        findings.error(listFile, 0,
                       QFileInfo::exists(path)
                           ? QStringLiteral("seznam zboží nelze otevřít: %1").arg(error.what())
                           : QStringLiteral("seznam zboží chybí: žádný kód se nenajde"));
        return 0;
    }
    // A read that fails on the way, as on a share that went away, is one finding too, and so is
    // a list that is being saved while it is read.
    HeldText list;
    try {
        list = readHeldText(QFile::encodeName(path).toStdString(),
                            fileBeingSavedText(QStringLiteral("Seznam zboží"), listFile));
    } catch (const FileBeingSaved &error) {
        findings.error(listFile, 0, QString::fromUtf8(error.what()));
        return 0;
    } catch (const DataError &error) {
        findings.error(listFile, 0,
                       QStringLiteral("seznam zboží nelze přečíst: %1").arg(error.what()));
        return 0;
    }
    return checkHeldList(list, folder, settings, pictures, findings, progress, partSize);
}

/*
 * Plays a random sequence of scans, button presses and file faults on the real checkout windows
 * and on CheckoutModel, and compares the two after each step. ModelRun draws a step in generate(),
 * carries it out in perform(), on the windows first and then in the model, and has check() compare
 * what is shown, reported and sounded. The files exist twice, on disk for the windows and in
 * CheckoutModel::files for the model, and have to change together. Both the windows' side and the
 * model's side gather reports and tones as a step runs, and check() empties them for the next one.
 * finish() puts the files right and ends with scans of the roll that must succeed.
 */
#include "model_support.h"

#include "datafiles/amount.h"
#include "datafiles/cp1250.h"
#include "datafiles/datafolder.h"
#include "datafiles/error.h"
#include "datafiles/picture.h"
#include "datafiles/stillfile.h"
#include "plainlines.h"
#include "platform/errorreport.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/receipttexts.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

// The file names here serve both as paths relative to the current directory and as keys of
// CheckoutModel::files, so the two uses must stay spelled alike.
const std::string productListFile = "data.txt";
const std::string headerTemplateFile = "uctenka.txt";
// Joined directly with a picture name, so it keeps its slash: with "rohlik.bmp" it gives
// "obrazky/rohlik.bmp", the key under which the model holds that file.
const QString pictureFolder = QStringLiteral("obrazky/");

const QColor aboveZero(0, 128, 0), atZero(0, 0, 0), belowZero(255, 0, 0);

// ---- what the generator draws from

// Codes of the product lists; each list holds some of them, some twice. One is also a name.
const QStringList listedCodes = {rollCode,
                                 breadCode,
                                 QStringLiteral("4006381333931"),
                                 QStringLiteral("8590000000017"),
                                 QStringLiteral("8590000000024"),
                                 QStringLiteral("8590000000031"),
                                 QStringLiteral("8590000000048"),
                                 QStringLiteral("5901234123457"),
                                 QStringLiteral("999999999")};
// ordinaryNames takes the first seven by position, so an odd name belongs after them. The last one
// equals a listed code: a scan of that code can meet it where a name stands.
const QStringList productNames = {QStringLiteral("Rohlík tukový"),
                                  QStringLiteral("Chléb kmínový"),
                                  QStringLiteral("Mléko polotučné 1 l"),
                                  QStringLiteral("Jogurt bílý"),
                                  QStringLiteral("Pivo ležák 0,5 l"),
                                  QStringLiteral("Sýr eidam 30 %"),
                                  QStringLiteral("Žvýkačky"),
                                  QStringLiteral(""),
                                  QStringLiteral("999999999")};
// Prices that are numbers, some of them at the edges of the amount texts.
const QStringList goodPrices = {
    QStringLiteral("2,90"),
    QStringLiteral("39,90"),
    QStringLiteral("12,50"),
    QStringLiteral("0,1"),
    QStringLiteral("10"),
    QStringLiteral("-3"),
    QStringLiteral("1E2"),
    QStringLiteral("2,5e-3"),
    QStringLiteral(" 7 "),
    QStringLiteral("0,00001"),
    QStringLiteral("99999999999999,9"),
    QStringLiteral("6E4931")}; // twice this is beyond the largest number
// Tidy lists draw from these first seven names and the first seven prices; the prices still
// include "-3" and "1E2", so a tidy list can lower the subtotal too.
const QStringList ordinaryNames = productNames.mid(0, 7);
const QStringList ordinaryPrices = goodPrices.mid(0, 7);
// The model reads these with the same amountToNumber as the good ones and expects the text of the
// DataError it throws, so no wording is repeated here.
const QStringList badPrices = {QStringLiteral("12.50"), QStringLiteral(""),
                               QStringLiteral("dvacet"), QStringLiteral("1,2,3")};
// Picture names a product list gives: files that start good, and names that cannot load.
const QStringList goodPictureNames = {QStringLiteral("rohlik.bmp"), QStringLiteral("chleba.jpg"),
                                      QStringLiteral("mleko.bmp"),  QStringLiteral("jogurt.jpeg"),
                                      QStringLiteral("Syr.JPG"),    QStringLiteral("zvykacky.bmp")};
// Each fails in its own way: pivo.jpg has no file at the start, "noviny" has no extension,
// hrnek.png exists but is of a kind isPictureKind() refuses, and the last is empty.
const QStringList badPictureNames = {QStringLiteral("pivo.jpg"), QStringLiteral("noviny"),
                                     QStringLiteral("hrnek.png"), QStringLiteral("")};
// Two of these lines begin with the marker sign, one with text after it. fillReceiptHeader()
// leaves it to isHeaderMarkerLine() which of them the cashier's line replaces.
const QStringList templateLines = {QStringLiteral("ROHLÍČEK s.r.o."),
                                   QStringLiteral("Ředivoj, A4"),
                                   QStringLiteral(""),
                                   QStringLiteral("§"),
                                   QStringLiteral("§ pokladní"),
                                   QStringLiteral("IČO: 12345678"),
                                   QStringLiteral("----------"),
                                   QStringLiteral("Otevřeno 7-19")};
const QStringList cashierNames = {QStringLiteral("Ředivoj"), QStringLiteral("Božena Němcová"),
                                  QStringLiteral("Jan"), QStringLiteral(""),
                                  QStringLiteral("Žofie Šťastná")};
const QStringList registerNumbers = {QStringLiteral("24"), QStringLiteral("7"), QStringLiteral(""),
                                     QStringLiteral("101")};

struct StartingPicture {
    std::string path;
    QSize size;
};
// Each picture has a size of its own, so the size tells which one a pane shows.
const std::vector<StartingPicture> startingPictures = {
    {"obrazky/muz.bmp", {40, 60}},      {"obrazky/zena.bmp", {41, 60}},
    {"obrazky/trhovek.jpg", {120, 50}}, {"obrazky/vyuctovani.jpg", {121, 50}},
    {"obrazky/rohlik.bmp", {30, 30}},   {"obrazky/chleba.jpg", {31, 30}},
    {"obrazky/mleko.bmp", {32, 30}},    {"obrazky/jogurt.jpeg", {33, 30}},
    {"obrazky/Syr.JPG", {34, 30}},      {"obrazky/zvykacky.bmp", {35, 30}},
    {"obrazky/hrnek.png", {36, 30}}};
// Pictures the faults touch; pivo.jpg starts missing.
const std::vector<std::string> productPictureFiles = {
    "obrazky/rohlik.bmp", "obrazky/chleba.jpg",   "obrazky/mleko.bmp", "obrazky/jogurt.jpeg",
    "obrazky/Syr.JPG",    "obrazky/zvykacky.bmp", "obrazky/pivo.jpg"};
// Pictures the model loads by fixed names: the first two in cashierPictureTick(), the third in
// newPurchase(), the last in settle(). No generated product record names them.
const std::vector<std::string> fixedPictureFiles = {
    "obrazky/muz.bmp", "obrazky/zena.bmp", "obrazky/trhovek.jpg", "obrazky/vyuctovani.jpg"};

// 10 shifted left by 20 is 10,485,760 bytes.
constexpr std::size_t hugeLineBytes = std::size_t(10) << 20;

// ---- small helpers

std::string cp1250(const QString &text)
{
    // value() throws when a character has no place in Windows-1250, so each text the generator
    // draws from must be representable there.
    return unicodeToCp1250(text).value();
}

bool isPictureKind(const QString &extension)
{
    // Without "png" here, hrnek.png counts as an unknown kind although its file holds a good
    // picture. The comparison is in lower case, so Syr.JPG passes.
    static const QStringList kinds = {"bmp", "jpg", "jpeg", "ico", "wmf", "emf"};
    return kinds.contains(extension.toLower());
}

const char *imageFormatOf(const std::string &path)
{
    // The bytes are written in the format the name promises; jpeg, and any extension other than
    // bmp and png, gives JPG.
    const QString extension = pictureExtension(QString::fromStdString(path)).toLower();
    return extension == u"bmp" ? "BMP" : extension == u"png" ? "PNG" : "JPG";
}

std::string pictureBytes(const std::string &path, QSize size, std::mt19937_64 &random)
{
    QImage picture(size, QImage::Format_RGB32);
    // The low 24 bits of one draw are the colour, and the OR sets the alpha byte to 255. Each
    // picture thus takes exactly one draw from `random`.
    picture.fill(QColor::fromRgb(std::uint32_t(random()) | 0xff000000u));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, imageFormatOf(path));
    return bytes.toStdString();
}

QColor colourOfSign(const QString &amount)
{
    // A subtotal of "-3" gives red, "0" black and "2,90" green. amountToNumber() can throw, so
    // this is for texts known to be amounts, such as the model's own subtotal.
    const long double value = amountToNumber(amount);
    return value > 0 ? aboveZero : value == 0 ? atZero : belowZero;
}

// The texts are still the file's Windows-1250 bytes; lookUp() decodes them when it needs them.
struct Record {
    std::string name, price, picture;
    bool cutByTextEnd = false; // its lines run past the text's end
};

// Every line is a candidate code; a match takes the three lines after it, read as empty past
// the end, and the search goes on after them.
std::vector<Record> findRecords(const std::vector<std::string> &lines, const std::string &code)
{
    const auto lineAt = [&lines](std::size_t index) {
        return index < lines.size() ? lines[index] : std::string();
    };
    std::vector<Record> records;
    // Moving on by one line lets any line start a record. With the lines code A, "999999999",
    // "10", "rohlik.bmp", a search for 999999999 matches at index 1 and takes "10" as the name and
    // "rohlik.bmp" as the price.
    for (std::size_t index = 0; index < lines.size();) {
        if (lines[index] != code) {
            ++index;
            continue;
        }
        // The picture line must exist for the record to be whole. For a code at index 0, four
        // lines give 3 >= 4, not cut; three lines give 3 >= 3, cut.
        records.push_back({lineAt(index + 1), lineAt(index + 2), lineAt(index + 3),
                           index + 3 >= lines.size()});
        // The three lines taken are not searched again, so a record whose name equals its own code
        // counts once.
        index += 4;
    }
    return records;
}

// The till runs in its data folder, and a report names the file by its full path.
ExpectedReport openFailure(const ModelFile &file, const std::string &name)
{
    // Callers come here only for a file that is not Kind::Bytes, so whatever is not missing is a
    // directory.
    return {file.kind == ModelFile::Kind::Missing
                ? QStringLiteral("File not found")
                : QStringLiteral("Cannot open file \"%1/%2\". Is a directory")
                      .arg(QDir::currentPath(), QString::fromStdString(name)),
            ExpectedReport::Match::Exact};
}

// The picture the pane would show after loading `path`, or the report of its failure.
std::optional<ExpectedReport> pictureFailure(const CheckoutModel &model, const QString &path,
                                             QSize &pane)
{
    // The extension is judged before the file is looked for, so a missing file of an unknown kind
    // is reported by its kind and not as missing.
    const QString extension = pictureExtension(path);
    if (!isPictureKind(extension))
        return ExpectedReport{QStringLiteral("Unknown picture file extension (.%1)").arg(extension),
                              ExpectedReport::Match::Exact};
    const std::string file = path.toStdString();
    const auto state = model.files.find(file);
    // For a missing file or a directory the report need only contain the path; the words around it
    // are left open.
    if (state == model.files.end() || state->second.kind != ModelFile::Kind::Bytes)
        return ExpectedReport{path, ExpectedReport::Match::Contains};
    // A file without an entry in pictureSizes is one whose bytes are not expected to load.
    // perform() erases the entry whenever a fault brings no size with it.
    const auto size = model.pictureSizes.find(file);
    if (size == model.pictureSizes.end())
        return ExpectedReport{QString(), ExpectedReport::Match::Any}; // the decoder's own words
    // `pane` is written on this path alone, so after a failure the caller still holds the size it
    // had before.
    pane = size->second;
    return std::nullopt;
}

int uniform(std::mt19937_64 &random, int low, int high)
{
    // Both ends are included. A fresh distribution for each call carries nothing over, so the
    // sequence depends on the generator alone; the standard leaves the distribution's algorithm to
    // the library, so a seed may play differently with another one.
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool chance(std::mt19937_64 &random, int percent)
{
    // The draw is 0 to 99, so 0 percent never holds and 100 always does.
    return uniform(random, 0, 99) < percent;
}

template <class List>
const auto &pick(std::mt19937_64 &random, const List &list)
{
    // The list must not be empty, as the range would then be 0 to -1. The result refers into the
    // list, which has to outlive it.
    return list[uniform(random, 0, int(list.size()) - 1)];
}

// The index of the weight drawn, each with a chance in proportion to it.
std::size_t weighted(std::mt19937_64 &random, std::initializer_list<int> weights)
{
    // With {35, 15, 30, 20} the total is 100; a draw of 40 is not below 35, becomes 5, and is
    // below 15, so the index is 1. A weight of 0 is never chosen. The total must be at least 1,
    // and then some weight takes the draw before the loop ends.
    int total = 0;
    for (int weight : weights)
        total += weight;
    int draw = uniform(random, 0, total - 1);
    std::size_t index = 0;
    for (int weight : weights) {
        if (draw < weight)
            return index;
        draw -= weight;
        ++index;
    }
    return 0;
}

QString digits(std::mt19937_64 &random, int count)
{
    // Zeros may lead, as the result is a text of exactly `count` characters and not a number.
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + uniform(random, 0, 9));
    return text;
}

std::string randomBytes(std::mt19937_64 &random, int count)
{
    // All 256 values occur, so the bytes can hold zero characters, line ends and a Ctrl-Z, each of
    // which the readers of lists and names have to stand.
    std::string bytes(std::size_t(count), '\0');
    for (char &byte : bytes)
        byte = char(uniform(random, 0, 255));
    return bytes;
}

// A product list as staff write it: records in any order, codes twice, now and then a blank or
// stray line, a trailing blank after a code, a price that is no number, a picture that cannot
// load, either line end, and sometimes a Ctrl-Z with a record after it that must not count.
// With `rollLast`, the roll's good record comes last, so that a scan of it always succeeds.
std::string randomProductList(std::mt19937_64 &random, const Profile &profile,
                              bool rollLast = false)
{
    // Drawn once, so one list has the same line end throughout.
    const std::string lineEnd = chance(random, 70) ? "\r\n" : "\n";
    std::string list;
    // A shuffled copy: a tidy list walks through it and holds each code exactly once, while other
    // lists draw from listedCodes and may repeat a code or leave one out.
    QStringList codes = listedCodes;
    std::shuffle(codes.begin(), codes.end(), random);
    const int records = profile.tidyProductList ? int(codes.size()) : uniform(random, 5, 12);
    for (int record = 0; record < records; ++record) {
        if (chance(random, 8))
            list += (chance(random, 50) ? std::string() : cp1250(QStringLiteral("akce týdne"))) +
                    lineEnd;
        QString code = profile.tidyProductList ? codes[record] : pick(random, listedCodes);
        // Tidy lists get the blank as well: with nine records at 4 percent each, about 31 lists in
        // 100 have at least one such code.
        if (chance(random, 4))
            code += u' ';
        list += cp1250(code) + lineEnd;
        if (profile.tidyProductList) {
            list += cp1250(pick(random, ordinaryNames)) + lineEnd +
                    cp1250(pick(random, ordinaryPrices)) + lineEnd;
            list += cp1250(pick(random, goodPictureNames));
        } else {
            list += cp1250(pick(random, productNames)) + lineEnd;
            list += cp1250(chance(random, profile.badRecordPercent) ? pick(random, badPrices)
                                                                    : pick(random, goodPrices)) +
                    lineEnd;
            list +=
                cp1250(chance(random, profile.badRecordPercent) ? pick(random, badPictureNames)
                                                                : pick(random, goodPictureNames));
        }
        list += lineEnd;
    }
    if (rollLast)
        for (const QString &line : {rollCode, QStringLiteral("Rohlík tukový"),
                                    QStringLiteral("2,90"), QStringLiteral("rohlik.bmp")})
            list += cp1250(line) + lineEnd;
    // Only the line end goes, two bytes for CR LF or one for LF, so the last picture name keeps
    // its text, also when the roll's record was added last.
    if (chance(random, 5))
        list.resize(list.size() - lineEnd.size()); // no line end after the last line
    // The record after the Ctrl-Z has the roll's code but another name and a price of 1000, so
    // reading past the mark would show on the receipt and in the subtotal.
    if (chance(random, 10))
        list += "\x1a" + cp1250(rollCode) + lineEnd + "Po konci" + lineEnd + "1000" + lineEnd +
                "rohlik.bmp";
    return list;
}

std::string randomTemplate(std::mt19937_64 &random)
{
    const std::string lineEnd = chance(random, 70) ? "\r\n" : "\n";
    std::string header;
    // The count may be 0: an empty template is a valid file that gives a receipt without header
    // lines.
    for (int line = uniform(random, 0, 6); line > 0; --line)
        header += cp1250(pick(random, templateLines)) + lineEnd;
    return header;
}

// One line of 10 MB: the roll's code over and over, so the search meets the code everywhere
// inside a line that never equals it.
std::string hugeLine()
{
    const std::string code = cp1250(rollCode);
    std::string line;
    // The loop ends with the code that reaches hugeLineBytes, so the line overshoots by less than
    // one code and this room holds it without moving megabytes. The code must not be empty, or the
    // loop would not end.
    line.reserve(hugeLineBytes + code.size());
    while (line.size() < hugeLineBytes)
        line += code;
    return line + "\r\n";
}

ModelFile bytesFile(std::string bytes)
{
    return {ModelFile::Kind::Bytes, std::move(bytes)};
}

} // namespace

// ---- observation

Observed observeWindows()
{
    Observed seen;
    seen.receipt = receipt();
    seen.itemName = Form1->Label3->text();
    seen.itemPrice = Form1->Label5->text();
    seen.subtotal = Form1->Label6->text();
    // The colour comes from the label's palette, which is where the comparison expects the sign of
    // the subtotal to be shown.
    seen.subtotalColour = Form1->Label6->palette().color(QPalette::WindowText);
    seen.code = Form1->Edit1->text();
    // An empty field counts as not selected, the same rule keepCodeForNextScan() follows in the
    // model.
    seen.codeSelected = !seen.code.isEmpty() && Form1->Edit1->selectedText() == seen.code;
    // A window's focusWidget() is the child that has the focus or would get it when the window
    // becomes active, so this holds for an inactive window too.
    seen.codeHasFocus = Form1->focusWidget() == Form1->Edit1;
    seen.codeEnabled = Form1->Edit1->isEnabled();
    seen.watching = Form1->Timer1->isEnabled();
    seen.lookupPending = Form1->Timer2->isEnabled();
    seen.storno = Form1->RadioButton2->isChecked();
    seen.checkoutShown = Form1->isVisible();
    seen.cashierShown = Form2->isVisible();
    seen.picture = Form1->Image1->picture().size();
    seen.cashierPicture = Form2->Image1->picture().size();
    return asTheCashierSees(seen);
}

// The selection and the focus of the code field matter only while it takes scans.
Observed asTheCashierSees(Observed state)
{
    // Both sides of a comparison pass through here and get the same fixed values while the field
    // is disabled, so what a hidden window does with its focus causes no mismatch.
    if (!state.codeEnabled) {
        state.codeSelected = false;
        state.codeHasFocus = true;
    }
    return state;
}

namespace {

// A text as a failure message shows it: control characters escaped, a long one cut short.
QString show(const QString &text)
{
    // The cut to 200 comes before the escaping, so the shown text may be longer than that. A
    // Ctrl-Z appears as \x1a.
    QString shown;
    for (QChar c : text.left(200))
        shown += c.category() == QChar::Other_Control
                     ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'))
                     : QString(c);
    if (text.size() > 200)
        return QStringLiteral("\"%1\"… (%2 characters)").arg(shown).arg(text.size());
    return u'"' + shown + u'"';
}
QString show(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}
QString show(QSize size)
{
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}
QString show(const QColor &colour)
{
    return colour.name();
}

QString receiptDifference(const QStringList &expected, const QStringList &actual)
{
    // value() gives an empty text past the end, so the index tests are needed to tell an empty
    // line from one that is not there. Only the first differing line is described.
    for (qsizetype line = 0; line < std::max(expected.size(), actual.size()); ++line) {
        if (expected.value(line) == actual.value(line) && line < expected.size() &&
            line < actual.size())
            continue;
        return QStringLiteral(
                   "receipt (%1 lines expected, %2 shown): line %3 expected %4, shown %5\n")
            .arg(expected.size())
            .arg(actual.size())
            .arg(line)
            .arg(line < expected.size() ? show(expected[line]) : QStringLiteral("none"))
            .arg(line < actual.size() ? show(actual[line]) : QStringLiteral("none"));
    }
    return {};
}

} // namespace

// check() fails a step only when its text of problems is not empty. A field that Observed's
// comparison covers therefore needs a line here, or a difference in it would go unnoticed.
QString differences(const Observed &expected, const Observed &actual)
{
    QString text = receiptDifference(expected.receipt, actual.receipt);
    // The type of the field chooses the overload of show(), so a field of a new type needs an
    // overload of its own.
    const auto compare = [&text](const char *what, const auto &wanted, const auto &seen) {
        if (!(wanted == seen))
            text +=
                QStringLiteral("%1: expected %2, shown %3\n").arg(what, show(wanted), show(seen));
    };
    compare("current item name (Label3)", expected.itemName, actual.itemName);
    compare("current item price (Label5)", expected.itemPrice, actual.itemPrice);
    compare("subtotal (Label6)", expected.subtotal, actual.subtotal);
    compare("subtotal colour", expected.subtotalColour, actual.subtotalColour);
    compare("code field", expected.code, actual.code);
    compare("code field all selected", expected.codeSelected, actual.codeSelected);
    compare("code field has the focus", expected.codeHasFocus, actual.codeHasFocus);
    compare("code watch (Timer1) running", expected.watching, actual.watching);
    compare("lookup (Timer2) running", expected.lookupPending, actual.lookupPending);
    compare("storno mode", expected.storno, actual.storno);
    compare("checkout window shown", expected.checkoutShown, actual.checkoutShown);
    compare("cashier window shown", expected.cashierShown, actual.cashierShown);
    compare("code field enabled", expected.codeEnabled, actual.codeEnabled);
    compare("picture pane", expected.picture, actual.picture);
    compare("cashier picture", expected.cashierPicture, actual.cashierPicture);
    return text;
}

namespace {
// True only while tickRunningTimers() ticks the lookup timer. A lookup started by a key or a
// button does not set it.
bool lookingUp = false;
} // namespace

bool lookupHandlerRuns()
{
    return lookingUp;
}

void deliverPostedEvents()
{
    // Without a running event loop the general call can leave deleteLater() requests in the queue;
    // the second call asks for them by type.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tickRunningTimers()
{
    // The watch comes before the lookup, and each timer is asked only at its turn, so a watch that
    // starts the lookup timer has it ticked in this same call. CheckoutModel::round() keeps the
    // same order.
    if (Form1->Timer1->isEnabled())
        tick(Form1->Timer1);
    if (Form1->Timer2->isEnabled()) {
        lookingUp = true;
        tick(Form1->Timer2);
        lookingUp = false;
    }
    for (Timer *timer : {Form1->Timer3, Form1->Timer4, Form2->Timer1, Form2->Timer2})
        if (timer->isEnabled())
            tick(timer);
}

// ---- the data folder

namespace {

// Writes the file as the state says, in place (as an editor does), and gives it a modification
// time of its own, as a later edit would have: edits here come faster than the file system's
// clock ticks.

void putFile(const std::string &path, const ModelFile &state)
{
    namespace fs = std::filesystem;
    // Collects the error of asking about or removing a path that may not exist; such a failure
    // does not matter here.
    std::error_code ignored;
    // A directory must go before a file can take its name, and a file before a directory can.
    // Bytes over an existing file skip the removal, so the same file is rewritten.
    if (state.kind != ModelFile::Kind::Bytes || fs::is_directory(path, ignored))
        fs::remove_all(path, ignored);
    if (state.kind == ModelFile::Kind::Directory)
        fs::create_directory(path);
    // A missing file is finished here, as the removal above was all it needed.
    if (state.kind != ModelFile::Kind::Bytes)
        return;
    {
        // The inner block closes the stream before the time is set; a flush on closing later would
        // replace that time with the clock's.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(state.bytes.data(), std::streamsize(state.bytes.size()));
    }
    // Shared by all calls in the process, so the first edit gets second 1,600,000,001, the next
    // 1,600,000,002, and no two edits carry the same time. UTIME_OMIT leaves the access time as it
    // is.
    static long edits = 0;
    const timespec times[2] = {{0, UTIME_OMIT}, {1'600'000'000 + ++edits, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

// ---- expectations

bool ExpectedReport::matches(const QString &report) const
{
    switch (match) {
    case Match::Exact: return report == text;
    case Match::Contains: return report.contains(text);
    // The words come from a library and are not foretold; a blank report still fails.
    case Match::Any: return !report.trimmed().isEmpty();
    }
    return false;
}

QString ExpectedReport::describe() const
{
    switch (match) {
    case Match::Exact: return show(text);
    case Match::Contains: return QStringLiteral("a text naming %1").arg(show(text));
    case Match::Any: return QStringLiteral("a text of the decoder's own");
    }
    return {};
}

ClockReadings ClockReadings::around(const std::function<void()> &action)
{
    // The readings enclose the action, so a time taken from the clock during it lies between them.
    // settle() accepts either one.
    ClockReadings clock;
    clock.before = QDateTime::currentDateTime();
    action();
    clock.after = QDateTime::currentDateTime();
    return clock;
}

// ---- the model

// An error's text travels as a C string: a zero character (from a picture name of binary bytes)
// ends it.
void CheckoutModel::report(const ExpectedReport &expected)
{
    // Without a zero character indexOf() gives -1, and left() with a negative count returns the
    // whole text.
    const QString shown = expected.text.left(expected.text.indexOf(QChar(0)));
    const bool exact = expected.match == ExpectedReport::Match::Exact;
    // Only an exact text gets the full stop: one that is merely contained may stand in
    // mid-sentence, where a stop after it would spoil the match.
    reports.push_back({exact ? withFullStop(shown) : shown, expected.match});
}

void CheckoutModel::type(const QString &keys)
{
    // Empty keys are ordinary, as a scan may be split at either end. Without this test they would
    // wipe a selected code and start the watch again.
    if (!state.codeEnabled || keys.isEmpty())
        return; // keystrokes into a disabled field are lost
    // Typing replaces a selected text and otherwise adds to it: after an unselected "123", the
    // scan 8590000000017 leaves "1238590000000017" in the field.
    state.code = state.codeSelected ? keys : state.code + keys;
    state.codeSelected = false;
    // After a failed lookup the watch stays off until the text changes, or the same code would be
    // looked up and reported at each tick.
    if (rearmOnChange_) {
        rearmOnChange_ = false;
        state.watching = true;
    }
}

void CheckoutModel::endCode()
{
    // A selected code has already been dealt with, by an earlier end key or a failed lookup, so
    // another end key does not repeat it.
    if (!state.codeEnabled || state.code.isEmpty() || state.codeSelected)
        return;
    // Eight characters or fewer are no code to look up: they are selected, and the next scan
    // overwrites them instead of joining them.
    if (state.code.size() < 9)
        state.codeSelected = true;
    else
        lookUpNow();
}

bool CheckoutModel::lookUpBeforeCommand()
{
    // True lets the command go ahead. A short text is no scan waiting to be charged, and a
    // selected one has had its turn, so neither holds the command up.
    if (state.code.size() < 9 || state.codeSelected)
        return true;
    return lookUpNow();
}

// The watch's step, whether or not the watch runs, and the lookup it arms.
bool CheckoutModel::lookUpNow()
{
    if (state.code.size() > 8) {
        state.watching = false;
        state.lookupPending = true;
    }
    // With nothing pending there is nothing that can fail, hence true; otherwise the result is
    // that of the lookup.
    return !state.lookupPending || lookUp();
}

void CheckoutModel::watchTick()
{
    // Nine characters are enough to arm the lookup, even if the scanner is still typing. The
    // lookup reads the field only when it runs: 9 of 13 digits at the tick still lead to a search
    // for all 13.
    if (state.watching && state.code.size() > 8) {
        state.watching = false;
        state.lookupPending = true;
    }
}

void CheckoutModel::round()
{
    // Follows the order of tickRunningTimers(), so a full code is noticed and looked up within one
    // round. The colour comes after the lookup and thus shows the sign of the new subtotal.
    watchTick();
    if (state.lookupPending)
        lookUp();
    state.subtotalColour = colourOfSign(state.subtotal);
    cashierPictureTick();
}

void CheckoutModel::keepCodeForNextScan()
{
    // The code stays in the field but selected, so the next scan replaces it. The watch is not
    // started here; type() does that with the first new character.
    state.codeSelected = !state.code.isEmpty();
    rearmOnChange_ = true;
}

// False when the lookup failed, as a handler fails: its command ends there.
bool CheckoutModel::lookUp()
{
    // Cleared before anything can fail, so each way out leaves the lookup off. check() asks the
    // same of the windows: the timer must be stopped before a report appears.
    state.lookupPending = false;
    const ModelFile &list = files[productListFile];
    if (list.kind != ModelFile::Kind::Bytes) {
        report(openFailure(list, productListFile));
        keepCodeForNextScan();
        return false;
    }
    std::vector<Record> records;
    // A code that has no form in Windows-1250 cannot stand in the file and is treated as not
    // found.
    if (const std::optional<std::string> code = unicodeToCp1250(state.code))
        records = findRecords(plainLines(list.bytes), *code);
    // An unknown code is an answer and not a failure: the field is emptied, the watch goes on and
    // true lets a waiting command proceed. The tone of 0 Hz stands for any audible pitch in
    // check().
    if (records.empty()) {
        tones.push_back({0, 0});
        report({QStringLiteral("Kód %1 není v seznamu zboží").arg(state.code)});
        state.code.clear();
        state.codeSelected = false;
        state.watching = true;
        return true;
    }
    // The last record alone sets the charge and the picture, although each one gets a receipt
    // line. A code listed at 2,90 and again at 10 adds two lines and raises the subtotal by 10.
    // Only the last record can be cut short, as the search ends with it.
    const Record &last = records.back();
    // A record the text's end cuts short is what a save caught midway shows, unless a Ctrl-Z
    // ended the text there.
    if (last.cutByTextEnd && list.bytes.find('\x1a') == std::string::npos) {
        report({fileBeingSavedText(QStringLiteral("Seznam zboží"),
                                   QString::fromStdString(productListFile))});
        keepCodeForNextScan();
        return false;
    }
    // Worked out apart from the state, so a price or a sum that cannot be handled leaves the
    // receipt, the labels and the subtotal as they were. The prices of earlier records are not
    // parsed at all.
    QString subtotal;
    try {
        const long double price = amountToNumber(cp1250ToUnicode(last.price));
        const long double before = amountToNumber(state.subtotal);
        // In storno mode the price is taken off: 10 less 2,90 leaves 7,10. A negative price works
        // the other way round in both modes.
        subtotal = numberToAmount(state.storno ? before - price : price + before);
    } catch (const DataError &error) {
        report({QString::fromUtf8(error.what())});
        keepCodeForNextScan();
        return false;
    }
    // Each pass overwrites the name and the price, so the labels end up with the last record's,
    // the one that was charged.
    for (const Record &record : records) {
        state.itemName = cp1250ToUnicode(record.name);
        state.itemPrice = cp1250ToUnicode(record.price);
        state.receipt.append((state.storno ? QStringLiteral("STORNO: ") : QString()) +
                             state.itemName + QStringLiteral(" = ") + state.itemPrice +
                             QStringLiteral(" Kč"));
    }
    state.subtotal = subtotal;
    // charged: a picture that fails leaves an empty pane and no code to scan again
    if (!loadPicture(state.picture, pictureFolder + cp1250ToUnicode(last.picture)))
        state.picture = QImage().size();
    state.code.clear();
    state.codeSelected = false;
    state.watching = true;
    return true;
}

bool CheckoutModel::loadPicture(QSize &pane, const QString &path, bool reportFailure)
{
    // A failure leaves `pane` as it was, and each caller decides what that means: lookUp() empties
    // the pane, while the others keep the old picture.
    const std::optional<ExpectedReport> failure = pictureFailure(*this, path, pane);
    if (failure && reportFailure)
        report(*failure);
    return !failure;
}

void CheckoutModel::cashierPictureTick()
{
    const QString path =
        pictureFolder + (cashierIsMan ? QStringLiteral("muz.bmp") : QStringLiteral("zena.bmp"));
    // A failing picture is tried at each tick but reported once per path. With muz.bmp deleted the
    // first tick reports and later ones are silent, until it loads again or the other cashier's
    // picture has had a turn.
    if (loadPicture(state.cashierPicture, path, reportedCashierPicture_ != path)) {
        reportedCashierPicture_.clear();
        return;
    }
    reportedCashierPicture_ = path;
}

bool CheckoutModel::fillReceiptHeader()
{
    // Cleared before the template is looked at, so a template that cannot be opened leaves an
    // empty receipt and not the previous one.
    state.receipt.clear();
    const ModelFile &header = files[headerTemplateFile];
    if (header.kind != ModelFile::Kind::Bytes) {
        report(openFailure(header, headerTemplateFile));
        return false;
    }
    for (const std::string &line : plainLines(header.bytes)) {
        // The cashier's line is made from the name and register number as they are now; changing
        // them later does not alter a header already on the receipt.
        if (dataFolder::isHeaderMarkerLine(line))
            state.receipt.append(cashierLine(registerNumber, cashierName));
        else
            state.receipt.append(cp1250ToUnicode(line));
    }
    return true;
}

void CheckoutModel::setStorno(bool storno)
{
    state.storno = storno;
}

void CheckoutModel::newPurchase()
{
    for (int beep = 0; beep < 4; ++beep)
        tones.push_back({500, 100});
    // These are reset before the picture is tried, so they stay reset when it fails. The colour of
    // the subtotal follows in round().
    state.itemName = QStringLiteral("---");
    state.subtotal = QStringLiteral("0");
    state.itemPrice = QStringLiteral("0");
    // A picture that cannot be loaded ends the command here: the old receipt stays, under a
    // subtotal of 0.
    if (loadPicture(state.picture, pictureFolder + QStringLiteral("trhovek.jpg")))
        fillReceiptHeader();
}

void CheckoutModel::settle(const ClockReadings &clock, const QStringList &shownReceipt)
{
    for (int hz : {500, 600, 700, 800})
        tones.push_back({hz, 100});
    // A failing picture ends the command before the footer, after the tones have already been
    // expected.
    if (!loadPicture(state.picture, pictureFolder + QStringLiteral("vyuctovani.jpg")))
        return;
    // A second may turn during the step: the footer shows one reading of either side of it.
    const QStringList later = settlementFooter(state.subtotal, clock.after);
    // Compares the lines the windows show after those the model already has. `shownReceipt` must
    // therefore be read after the windows have settled. If neither reading fits, the earlier
    // footer stands and check() describes the difference.
    const bool showsLater = shownReceipt.mid(state.receipt.size(), later.size()) == later;
    state.receipt += showsLater ? later : settlementFooter(state.subtotal, clock.before);
}

void CheckoutModel::changeCashier()
{
    state.cashierShown = true;
    state.codeEnabled = false;
    state.checkoutShown = false;
}

void CheckoutModel::signIn()
{
    // Only the receipt starts anew, from the template; the subtotal, the item and the code carry
    // over from before the change of cashier.
    state.cashierShown = false;
    state.codeEnabled = true;
    state.checkoutShown = true;
    fillReceiptHeader();
}

// ---- profiles

Profile chaosProfile()
{
    return Profile{};
}

Profile dayProfile()
{
    Profile day;
    // The values are weights and not percentages: those used while signed in add up to 102, so a
    // scan comes in 85 of 102 steps, about 83 percent.
    day.scan = 85;
    day.mode = 3;
    day.newPurchase = 5;
    day.settle = 5;
    day.changeCashier = 1;
    day.fault = 1;
    day.idle = 2;
    day.signIn = 90;
    day.editCashier = 10;
    day.hugeLinePerMille = 0;
    // In the order of the cases in generateFault(): only putting a file back and editing it
    // remain, half and half, so no file is deleted, truncated or filled with junk.
    day.faultKinds = {50, 50, 0, 0, 0, 0};
    // Listed codes, unknown codes and short ones, in the order generate() reads them.
    day.scanKinds = {92, 4, 4};
    day.tidyProductList = true;
    return day;
}

// ---- the run

struct ModelRun::Step {
    // A step is drawn whole before it is played, so windows and model get the same values. Only
    // the fields of its own kind are filled; the others keep their defaults.
    enum class Kind {
        Scan,
        Mode,
        NewPurchase,
        Settle,
        ChangeCashier,
        EditCashier,
        SignIn,
        Fault,
        Idle
    };
    // generate() turns a number from 1 to 5 into one of these, so Nothing must stay first and the
    // number of presses must match that range.
    enum class Press { Nothing, NewPurchase, Settle, ChangeCashier, Sale, Storno };
    Kind kind = Kind::Idle;
    // a scan: the code, how much of it the scanner has typed at the watch's first tick, and what
    // the cashier presses between the watch and the lookup
    QString code;
    qsizetype typedAtTick = 0;
    Qt::Key suffix = Qt::Key_unknown; // what the scanner sends after the code, if anything
    Press press = Press::Nothing;
    bool storno = false; // a change of mode
    QString cashierName, registerNumber;
    bool man = true;
    std::string path; // a fault: the file, what it becomes and how that is said
    ModelFile file;
    // Set only when the new bytes are a picture that should load. Left empty, it makes perform()
    // erase the size, and the model then expects loading to fail.
    std::optional<QSize> pictureSize;
    QString fault;

    QString describe() const;
};

namespace {

QString pressName(ModelRun::Step::Press press);

} // namespace

QString ModelRun::Step::describe() const
{
    switch (kind) {
    case Kind::Scan:
        return QStringLiteral("scan %1%2 (%3 typed at the watch's tick)%4")
            .arg(code)
            .arg(suffix == Qt::Key_Tab      ? QStringLiteral(" and Tab")
                 : suffix == Qt::Key_Return ? QStringLiteral(" and Enter")
                                            : QString())
            .arg(typedAtTick)
            .arg(press == Press::Nothing
                     ? QString()
                     : QStringLiteral(", then %1 before the lookup").arg(pressName(press)));
    case Kind::Mode:
        return storno ? QStringLiteral("\"Storno položky\"")
                      : QStringLiteral("\"Přičtení položky\"");
    case Kind::NewPurchase: return QStringLiteral("\"Nový nákup\"");
    case Kind::Settle: return QStringLiteral("\"Vyúčtovat\"");
    case Kind::ChangeCashier: return QStringLiteral("\"Změnit pokladní\"");
    case Kind::EditCashier:
        // The three texts are put in by a single arg() call, so a percent sign and digit typed in
        // a name would not be taken for a place to fill.
        return QStringLiteral("cashier \"%1\", register \"%2\", %3")
            .arg(cashierName, registerNumber, man ? "Muž" : "Žena");
    case Kind::SignIn: return QStringLiteral("\"Přihlásit se\"");
    case Kind::Fault: return QStringLiteral("%1 %2").arg(QString::fromStdString(path), fault);
    case Kind::Idle: return QStringLiteral("the timers tick");
    }
    return {};
}

namespace {

QString pressName(ModelRun::Step::Press press)
{
    using Press = ModelRun::Step::Press;
    switch (press) {
    case Press::NewPurchase: return QStringLiteral("\"Nový nákup\"");
    case Press::Settle: return QStringLiteral("\"Vyúčtovat\"");
    case Press::ChangeCashier: return QStringLiteral("\"Změnit pokladní\"");
    case Press::Sale: return QStringLiteral("\"Přičtení položky\"");
    case Press::Storno: return QStringLiteral("\"Storno položky\"");
    case Press::Nothing: break;
    }
    return {};
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

// What the window system does on screen and the offscreen platform does not: the window that
// shows is the active one, so that focus moves as it would under a cashier's eyes.
void activateShownWindow()
{
    // The cast gives both branches one type, as the two forms are pointers to different classes.
    QWidget *shown = Form1->isVisible() ? static_cast<QWidget *>(Form1) : Form2;
    if (QApplication::activeWindow() != shown)
        QApplication::setActiveWindow(shown);
}

} // namespace

ModelRun::ModelRun(std::uint64_t seed, const Profile &profile)
    : seed_(seed), profile_(profile), random_(seed), checkout_(std::make_unique<Checkout>())
{
    // The handler runs while a report is being made, the only moment at which it can be seen
    // whether the lookup timer still runs.
    recorded().onReport = [this](const QString &) {
        if (lookupHandlerRuns() && Form1->Timer2->isEnabled())
            ++reportsWithLookupRunning_;
    };
    // The files must be there before the first ticks below, since those already load the cashier's
    // picture.
    writeStartingFolder();
    activateShownWindow();
    // The windows supply only what is not set below: the colour and the cashier's picture, which
    // round() works out anew, and the selection and focus, which do not count while the field is
    // disabled. The rest is stated here, so a wrong start shows in check().
    model_.state = observeWindows();
    model_.state.receipt = {};
    model_.state.itemName = QStringLiteral("---");
    model_.state.itemPrice = model_.state.subtotal = QStringLiteral("0");
    model_.state.code = {};
    model_.state.watching = true;
    model_.state.lookupPending = model_.state.storno = false;
    model_.state.checkoutShown = model_.state.codeEnabled = false;
    model_.state.cashierShown = true;
    model_.state.picture = logoSize;
    tickRunningTimers();
    model_.round();
    check(QStringLiteral("start, and the first ticks"));
}

ModelRun::~ModelRun()
{
    // The handler holds `this`, and the record it is attached to outlives the run, so it must be
    // taken off here.
    recorded().onReport = nullptr;
}

void ModelRun::writeStartingFolder()
{
    // The colours have a generator of their own with the same seed, so adding a starting picture
    // does not shift the draws of random_ and with them the whole sequence.
    std::mt19937_64 colours(seed_);
    for (const StartingPicture &picture : startingPictures) {
        const ModelFile file = bytesFile(pictureBytes(picture.path, picture.size, colours));
        putFile(picture.path, file);
        model_.files[picture.path] = file;
        model_.pictureSizes[picture.path] = picture.size;
    }
    model_.pictureSizes.erase("obrazky/hrnek.png"); // a kind the program does not load
    // A default ModelFile is a missing file. The entry is there so that finish() removes the
    // picture again if a fault has created it.
    model_.files["obrazky/pivo.jpg"] = {};
    // The roll's record is put last, so it decides the charge when its code is listed more than
    // once; finish() counts on that.
    model_.files[productListFile] = bytesFile(randomProductList(random_, profile_, true));
    model_.files[headerTemplateFile] = bytesFile(randomTemplate(random_));
    putFile(productListFile, model_.files[productListFile]);
    putFile(headerTemplateFile, model_.files[headerTemplateFile]);
    // Copied once all entries are set, hrnek.png without a size included: these copies are what
    // "put back as it was" and finish() return to.
    startingFiles_ = model_.files;
    startingSizes_ = model_.pictureSizes;
}

bool ModelRun::run()
{
    // Stops at the first step that does not match, and then the closing scans are not played
    // either.
    for (int step = 0; step < profile_.stepsPerSequence; ++step)
        if (!this->step())
            return false;
    return finish();
}

bool ModelRun::step()
{
    const Step next = generate();
    // The count of faults tells finish() whether there are files to put right.
    faults_ += next.kind == Step::Kind::Fault;
    scans_ += next.kind == Step::Kind::Scan;
    perform(next);
    return check(next.describe());
}

ModelRun::Step ModelRun::generate()
{
    using Kind = Step::Kind;
    Step step;
    // The model's state chooses between the two sets of steps, so only buttons of the window that
    // should be showing are pressed.
    const bool signedIn = model_.state.checkoutShown;
    if (signedIn) {
        const Kind kinds[] = {Kind::Scan,          Kind::Mode,  Kind::NewPurchase, Kind::Settle,
                              Kind::ChangeCashier, Kind::Fault, Kind::Idle};
        step.kind = kinds[weighted(random_, {profile_.scan, profile_.mode, profile_.newPurchase,
                                             profile_.settle, profile_.changeCashier,
                                             profile_.fault, profile_.idle})];
    } else {
        const Kind kinds[] = {Kind::SignIn, Kind::EditCashier, Kind::Fault, Kind::Idle};
        step.kind = kinds[weighted(
            random_, {profile_.signIn, profile_.editCashier, profile_.fault, profile_.idle})];
    }
    switch (step.kind) {
    case Kind::Scan: {
        const auto &kinds = profile_.scanKinds;
        const std::size_t which = weighted(random_, {kinds[0], kinds[1], kinds[2]});
        // An unknown code has 9 to 13 characters, enough for a lookup. A short one has 1 to 8 and
        // starts none by itself, but without an end key it stays in the field and the next scan is
        // added to it.
        step.code = which == 0   ? pick(random_, listedCodes)
                    : which == 1 ? QStringLiteral("77") + digits(random_, uniform(random_, 7, 11))
                                 : digits(random_, uniform(random_, 1, 8));
        // Both ends are possible: 0 means the watch ticks before the first character, the full
        // length that it ticks when the code is complete.
        step.typedAtTick = uniform(random_, 0, int(step.code.size()));
        step.suffix = std::array{Qt::Key_unknown, Qt::Key_Tab,
                                 Qt::Key_Return}[std::size_t(uniform(random_, 0, 2))];
        if (chance(random_, 12))
            step.press = Step::Press(uniform(random_, 1, 5));
        break;
    }
    case Kind::Mode: step.storno = chance(random_, 50); break;
    case Kind::EditCashier:
        step.cashierName = pick(random_, cashierNames);
        step.registerNumber = pick(random_, registerNumbers);
        step.man = chance(random_, 60);
        break;
    case Kind::Fault: generateFault(step); break;
    default: break;
    }
    return step;
}

void ModelRun::generateFault(Step &step)
{
    const std::size_t target = weighted(random_, {35, 15, 30, 20});
    step.path = target == 0   ? productListFile
                : target == 1 ? headerTemplateFile
                : target == 2 ? pick(random_, productPictureFiles)
                              : pick(random_, fixedPictureFiles);
    const bool picture = target >= 2;
    const ModelFile &now = model_.files[step.path];
    // The chance is in thousandths and is drawn for the product list alone. When it comes up, the
    // kind of fault is not drawn at all.
    if (step.path == productListFile && uniform(random_, 0, 999) < profile_.hugeLinePerMille) {
        step.file = bytesFile(hugeLine());
        step.fault = QStringLiteral("becomes one line of 10 MB");
        return;
    }
    const auto &kinds = profile_.faultKinds;
    // The case numbers below are positions in profile_.faultKinds, so the two must be reordered
    // together.
    switch (weighted(random_, {kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5]})) {
    case 0: // put back as it was at the start
        step.file = startingFiles_.count(step.path) ? startingFiles_[step.path] : ModelFile{};
        if (picture && step.file.kind == ModelFile::Kind::Bytes)
            step.pictureSize = startingSizes_[step.path];
        step.fault = QStringLiteral("put back as it was");
        break;
    case 1: // edited: another list, another header, another picture
        if (picture) {
            step.pictureSize = QSize(uniform(random_, 8, 64), uniform(random_, 8, 64));
            // The bytes are made in exactly the size noted in the step, which is how the model
            // knows what the pane should show.
            step.file = bytesFile(pictureBytes(step.path, *step.pictureSize, random_));
            step.fault = QStringLiteral("replaced by a picture of %1×%2")
                             .arg(step.pictureSize->width())
                             .arg(step.pictureSize->height());
        } else {
            step.file =
                bytesFile(step.path == productListFile ? randomProductList(random_, profile_)
                                                       : randomTemplate(random_));
            step.fault = QStringLiteral("replaced (%1 bytes)").arg(step.file.bytes.size());
        }
        break;
    // step.file keeps its default, a missing file.
    case 2: step.fault = QStringLiteral("deleted"); break;
    case 3: {
        const std::size_t size = now.kind == ModelFile::Kind::Bytes ? now.bytes.size() : 0;
        // At least one byte goes: of 100 bytes 0 to 99 are kept. A missing file or a directory
        // counts as size 0 and becomes an empty file.
        const std::size_t kept = size == 0 ? 0 : std::size_t(uniform(random_, 0, int(size) - 1));
        step.file = bytesFile(now.kind == ModelFile::Kind::Bytes ? now.bytes.substr(0, kept)
                                                                 : std::string());
        step.fault = QStringLiteral("truncated to %1 of %2 bytes").arg(kept).arg(size);
        break;
    }
    case 4:
        step.file.kind = ModelFile::Kind::Directory;
        step.fault = QStringLiteral("made a directory");
        break;
    default: {
        const std::string junk = randomBytes(random_, uniform(random_, 0, 2048));
        if (!picture && now.kind == ModelFile::Kind::Bytes && chance(random_, 50)) {
            // The place runs from before the first byte to after the last. No old byte is lost, so
            // whole records may still stand on either side of the junk.
            const std::size_t at = std::size_t(uniform(random_, 0, int(now.bytes.size())));
            step.file = bytesFile(now.bytes.substr(0, at) + junk + now.bytes.substr(at));
            step.fault =
                QStringLiteral("given %1 binary bytes at byte %2").arg(junk.size()).arg(at);
        } else {
            step.file = bytesFile(junk);
            step.fault = QStringLiteral("replaced by %1 binary bytes").arg(junk.size());
        }
        break;
    }
    }
}

void ModelRun::perform(const Step &step)
{
    using Kind = Step::Kind;
    using Press = Step::Press;
    const auto pressOnWindows = [](Press press) {
        switch (press) {
        case Press::NewPurchase: click(Form1->Button1); break;
        case Press::Settle: click(Form1->Button2); break;
        // With the checkout hidden, the cashier window has to be made active at once, so that
        // later input and focus go where they would on a screen.
        case Press::ChangeCashier:
            click(Form1->Button3);
            activateShownWindow();
            break;
        case Press::Sale: click(Form1->RadioButton1); break;
        case Press::Storno: click(Form1->RadioButton2); break;
        case Press::Nothing: break;
        }
    };
    const auto pressInModel = [this](Press press, const ClockReadings &clock) {
        // A command first finishes a code still waiting in the field, so that "Vyúčtovat" pressed
        // right after a scan includes the item. If that lookup fails, the command is dropped.
        if (press != Press::Nothing && !model_.lookUpBeforeCommand())
            return; // the command was meant for the item whose lookup failed
        switch (press) {
        case Press::NewPurchase: model_.newPurchase(); break;
        // receipt() reads the real window here, which is possible because the windows' part of the
        // step is already over.
        case Press::Settle: model_.settle(clock, receipt()); break;
        case Press::ChangeCashier: model_.changeCashier(); break;
        case Press::Sale: model_.setStorno(false); break;
        case Press::Storno: model_.setStorno(true); break;
        case Press::Nothing: break;
        }
    };
    // Ticks the watch alone. The lookup stays pending, so a press that follows falls between the
    // two, the case step.press is there to try.
    const auto windowsTick = [] {
        if (Form1->Timer1->isEnabled())
            tick(Form1->Timer1);
    };

    // The windows first, then the model; the clock is read around the windows' part.
    Press press = Press::Nothing;
    ClockReadings clock = ClockReadings::around([&] {
        switch (step.kind) {
        case Kind::Scan:
            scannerTypes(step.code.left(step.typedAtTick));
            windowsTick();
            scannerTypes(step.code.mid(step.typedAtTick));
            if (step.suffix != Qt::Key_unknown)
                scannerPresses(step.suffix); // the field holds the code: the key ends it
            if (step.press != Press::Nothing) {
                windowsTick();
                pressOnWindows(step.press);
            }
            break;
        // A command step only notes its button, which is pressed after the switch. A scan leaves
        // `press` at Nothing, as its own button was pressed inside the case.
        case Kind::Mode: press = step.storno ? Press::Storno : Press::Sale; break;
        case Kind::NewPurchase: press = Press::NewPurchase; break;
        case Kind::Settle: press = Press::Settle; break;
        case Kind::ChangeCashier: press = Press::ChangeCashier; break;
        case Kind::EditCashier:
            Form2->Edit1->setText(step.cashierName);
            Form2->Edit2->setText(step.registerNumber);
            click(step.man ? Form2->RadioButton1 : Form2->RadioButton2);
            break;
        case Kind::SignIn:
            click(Form2->Button1);
            activateShownWindow();
            break;
        case Kind::Fault: putFile(step.path, step.file); break;
        case Kind::Idle: break;
        }
        pressOnWindows(press);
        // Events are delivered before the ticks, so the timers find the step's input settled, and
        // again after them for what the ticks have posted.
        deliverPostedEvents();
        tickRunningTimers();
        deliverPostedEvents();
    });

    switch (step.kind) {
    // Repeats the windows' order exactly: part of the code, the watch, the rest, the end key, the
    // watch again and the button. Changing one side alone would make sound behaviour look like a
    // mismatch.
    case Kind::Scan:
        model_.type(step.code.left(step.typedAtTick));
        model_.watchTick();
        model_.type(step.code.mid(step.typedAtTick));
        if (step.suffix != Qt::Key_unknown)
            model_.endCode();
        if (step.press != Press::Nothing) {
            model_.watchTick();
            pressInModel(step.press, clock);
        }
        break;
    case Kind::EditCashier:
        model_.cashierName = step.cashierName;
        model_.registerNumber = step.registerNumber;
        model_.cashierIsMan = step.man;
        break;
    case Kind::SignIn: model_.signIn(); break;
    case Kind::Fault:
        // The file on disk was changed in the windows' part; from here on the model knows the same
        // bytes, before round() reads them.
        model_.files[step.path] = step.file;
        if (step.pictureSize)
            model_.pictureSizes[step.path] = *step.pictureSize;
        else
            model_.pictureSizes.erase(step.path);
        break;
    default: break;
    }
    pressInModel(press, clock);
    model_.round();
}

bool ModelRun::check(const QString &what)
{
    ++steps_;
    log_.append(what);
    if (log_.size() > 40)
        log_.removeFirst(); // a long day keeps only the steps that lead to a failure
    if (verbose_)
        qInfo("seed %llu step %d: %s", static_cast<unsigned long long>(seed_), steps_,
              qPrintable(what));

    QString problems;
    const Observed shown = observeWindows();
    const Observed expected = asTheCashierSees(model_.state);
    if (shown != expected)
        problems += differences(expected, shown);

    // A copy, since the extra ticks further down may add to the record, and only what lies beyond
    // this length counts as reported again.
    const QStringList newReports = recorded().reports;
    if (newReports.size() != qsizetype(model_.reports.size()))
        problems += QStringLiteral("reports: expected %1, got %2\n")
                        .arg(model_.reports.size())
                        .arg(newReports.size());
    for (qsizetype i = 0; i < newReports.size(); ++i) {
        // Reports are compared in order, position by position; one beyond the expected number is
        // listed as expected none.
        if (i >= qsizetype(model_.reports.size()) ||
            !model_.reports[std::size_t(i)].matches(newReports[i]))
            problems += QStringLiteral("report %1: expected %2, got %3\n")
                            .arg(i)
                            .arg(i < qsizetype(model_.reports.size())
                                     ? model_.reports[std::size_t(i)].describe()
                                     : QStringLiteral("none"))
                            .arg(show(newReports[i]));
    }
    for (qsizetype i = newReports.size(); i < qsizetype(model_.reports.size()); ++i)
        problems += QStringLiteral("report %1: expected %2, got none\n")
                        .arg(i)
                        .arg(model_.reports[std::size_t(i)].describe());

    const std::vector<Tone> newTones = recorded().tones;
    bool tonesMatch = newTones.size() == model_.tones.size();
    // An expected 0 Hz accepts any tone above 0 Hz, whatever its length; other tones must agree
    // entirely. Differing counts fail before any tone is compared.
    for (std::size_t i = 0; tonesMatch && i < newTones.size(); ++i)
        tonesMatch = model_.tones[i].hz == 0 ? newTones[i].hz > 0 : newTones[i] == model_.tones[i];
    if (!tonesMatch)
        problems += QStringLiteral("tones: expected %1, sounded %2\n")
                        .arg(model_.tones.size())
                        .arg(newTones.size());
    if (reportsWithLookupRunning_ > 0)
        problems += QStringLiteral("the lookup reported while its timer was still running\n");

    // Nothing may happen by itself: the running timers tick once more, without any input.
    tickRunningTimers();
    deliverPostedEvents();
    const Observed later = observeWindows();
    // Compared with what the windows showed a moment ago and not with the model, so a mismatch
    // found above is not counted as a second change.
    if (later != shown)
        problems += QStringLiteral("the timers changed the windows again by themselves:\n") +
                    differences(shown, later);
    if (recorded().reports.size() != newReports.size())
        problems += QStringLiteral("the timers reported again by themselves: %1\n")
                        .arg(recorded().reports.mid(newReports.size()).join(u" | "));
    if (recorded().tones.size() != newTones.size())
        problems += QStringLiteral("the timers sounded again by themselves\n");

    reports_ += int(newReports.size());
    // Emptied on both sides and after a failure as well, so leftovers do not push the next step's
    // reports out of line.
    recorded().reports.clear(); // a long day keeps no record of what it has checked
    recorded().tones.clear();
    model_.reports.clear();
    model_.tones.clear();
    if (problems.isEmpty())
        return true;
    // One difference would otherwise be reported again at each following step if the caller goes
    // on. Only the visible state is taken over, not the files or the cashier's details.
    model_.state = later; // the sequence goes on from what the windows show
    fail(QStringLiteral("step %1 (%2):\n%3").arg(steps_).arg(what, problems));
    return false;
}

void ModelRun::fail(const QString &problem)
{
    // Each mismatch is counted, but only the first is described, with the logged steps before it,
    // as later ones may merely follow from it.
    ++mismatches_;
    if (failure_.isEmpty())
        failure_ = QStringLiteral("seed %1, %2\nthe steps up to it:\n  %3")
                       .arg(seed_)
                       .arg(problem, log_.join(u"\n  "));
}

bool ModelRun::finish()
{
    // The files put right: the product list ends with the roll.
    Step restore;
    restore.kind = Step::Kind::Fault;
    restore.fault = QStringLiteral("put right for the closing scans");
    // Each file is put back as a step of its own, with ticks and a check, so the windows are also
    // compared while only some files are right again. Without faults the map is empty and nothing
    // is rewritten.
    for (const auto &[path, file] :
         faults_ > 0 ? startingFiles_ : std::map<std::string, ModelFile>{}) {
        restore.path = path;
        restore.file = file;
        restore.pictureSize =
            startingSizes_.count(path) ? std::optional(startingSizes_[path]) : std::nullopt;
        perform(restore);
        if (!check(restore.describe()))
            return false;
    }
    // The closing scans need the code field, which is disabled until a cashier has signed in.
    if (!model_.state.checkoutShown) {
        Step signIn;
        signIn.kind = Step::Kind::SignIn;
        perform(signIn);
        if (!check(signIn.describe()))
            return false;
    }
    Step scan;
    scan.kind = Step::Kind::Scan;
    scan.code = rollCode;
    // The first scan may be added to digits left in the field, such as "123", and be looked up as
    // one longer text. When that is not in the list the field is emptied, so the second scan
    // starts with an empty one.
    for (int time = 0; time < 2; ++time) {
        perform(scan);
        if (!check(QStringLiteral("closing ") + scan.describe()))
            return false;
    }
    // The test is on the end of the line because in storno mode it begins with "STORNO: ". On an
    // empty receipt value(-1) gives an empty text, which fails as it should.
    if (!model_.state.code.isEmpty() || !model_.state.receipt.value(model_.state.receipt.size() - 1)
                                             .endsWith(QStringLiteral("Rohlík tukový = 2,90 Kč"))) {
        fail(QStringLiteral("the closing scan was not accepted"));
        return false;
    }
    return true;
}

std::optional<std::uint64_t> seedFromEnvironment(const char *name)
{
    bool ok = false;
    // An unset variable reads as empty, which is no number, so it gives no seed, just as a text
    // that is not a whole decimal number does.
    const std::uint64_t value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

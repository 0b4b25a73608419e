#include "windows/Unit1.h"

#include "datafiles/amount.h"
#include "datafiles/codereadings.h"
#include "datafiles/cp1250.h"
#include "datafiles/datafolder.h"
#include "datafiles/datetime.h"
#include "datafiles/keptlist.h"
#include "datafiles/productlist.h"
#include "datafiles/scanrules.h"
#include "datafiles/stillfile.h"
#include "platform/bindings.h"
#include "platform/errorreport.h"
#include "platform/labels.h"
#include "platform/offthread.h"
#include "platform/placement.h"
#include "platform/receipt.h"
#include "platform/scaninput.h"
#include "platform/window.h"
#include "sound/tone.h"
#include "windows/Unit2.h"
#include "windows/receipttexts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>

#include <optional>

GlobalWindow<TForm1> Form1("Form1");

namespace {

const QString logoResource = QStringLiteral(":/logo.jpg");

const QColor aboveZeroColour(0, 128, 0);
const QColor zeroColour(0, 0, 0);
const QColor belowZeroColour(255, 0, 0);

constexpr int commandBeepMs = 100;
constexpr int newPurchaseBeepHz = 500;
constexpr int settlementBeepsHz[] = {500, 600, 700, 800};
// Low and long, unlike the command beeps, so that a cashier looking away hears the code was wrong.
constexpr int unknownCodeToneHz = 220;
constexpr int unknownCodeToneMs = 300;

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, fixedWindowFrame | Qt::WindowMinimizeButtonHint),
      productList_(std::make_shared<KeptProductList>())
{
    buildWindow(this, static_cast<Ui::TForm1 &>(*this));
    move(429, 133);
    keepOnScreen(this);
    Image1->loadFromFile(logoResource);
    BindEvents();
    new ScanInput(this, Edit1, scanRules::watchThreshold + 1,
                  guarded(this, &TForm1::RunPendingLookup));
    Form1.set(this);
}

TForm1::~TForm1()
{
    Form1.clear(this);
}

void TForm1::BindEvents()
{
    const ClickBinding<TForm1> clicks[] = {
        {&TForm1::Button1, &TForm1::Button1Click},
        {&TForm1::Button2, &TForm1::Button2Click},
        {&TForm1::Button3, &TForm1::Button3Click},
    };
    bindClicks(this, clicks);
    // timer, interval in ms, enabled at start, tick handler
    const TimerBinding<TForm1> timers[] = {
        {&TForm1::Timer1, 10, true, &TForm1::Timer1Timer},
        {&TForm1::Timer2, 1000, false, &TForm1::Timer2Timer},
        {&TForm1::Timer3, 1, true, &TForm1::Timer3Timer},
        {&TForm1::Timer4, 1000, true, &TForm1::Timer4Timer},
    };
    createTimers(this, timers);
    connect(Edit1, &QLineEdit::textChanged, this, guarded(this, &TForm1::Edit1Change));
}

// Every scan must land in the code field, whichever way the window comes up.
void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Edit1->setFocus(Qt::OtherFocusReason);
}

// The checkout window is the main window: closing it ends the program.
void TForm1::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    QCoreApplication::quit();
}

// "Nový nákup"
void TForm1::Button1Click()
{
    for (int beep = 0; beep < 4; ++beep)
        Beep(newPurchaseBeepHz, commandBeepMs);
    showText(Label3, QStringLiteral("---"));
    showText(Label6, QStringLiteral("0"));
    showText(Label5, QStringLiteral("0"));
    Image1->loadFromFile(dataFolder::newPurchasePicture);
    FillReceiptHeader();
}

// "Vyúčtovat"
void TForm1::Button2Click()
{
    for (int hz : settlementBeepsHz)
        Beep(hz, commandBeepMs);
    Image1->loadFromFile(dataFolder::settlementPicture);
    for (const QString &line : settlementFooter(Label6->text(), QDateTime::currentDateTime()))
        appendLine(Memo1, line);
}

// "Změnit pokladní"
void TForm1::Button3Click()
{
    Form2->setVisible(true);
    Edit1->setEnabled(false);
    setVisible(false);
}

// A code ended by the scanner's terminator, or by a command given behind it, is looked up now
// rather than a lookup delay later: the watch arms the lookup, and the lookup runs.
void TForm1::RunPendingLookup()
{
    Timer1Timer();
    if (Timer2->isEnabled())
        Timer2Timer();
}

// The code watch.
void TForm1::Timer1Timer()
{
    if (Edit1->text().length() > scanRules::watchThreshold) {
        Timer1->setEnabled(false);
        Timer2->setEnabled(true);
    }
}

// While a lookup is pending, every change of the code starts its delay again: a code typed by
// hand, a key at a time, is looked up a second after its last key, whole.
void TForm1::Edit1Change()
{
    NoteWhereScanBegins();
    if (!Timer2->isEnabled())
        return;
    Timer2->setEnabled(false);
    Timer2->setEnabled(true);
}

// Keys that stood in the field untouched for longer than the lookup delay before more came (a
// key pressed by accident, and the scan seconds later) are remembered as not the scan's.
void TForm1::NoteWhereScanBegins()
{
    const QString text = Edit1->text();
    const bool appended = text.size() > fieldText_.size() && text.startsWith(fieldText_);
    if (!appended)
        scanBegins_ = 0;
    else if (!fieldText_.isEmpty() && sinceFieldChanged_.elapsed() > Timer2->interval())
        scanBegins_ = fieldText_.size();
    fieldText_ = text;
    sinceFieldChanged_.restart();
}

// The lookup, a second after the code's last key.
void TForm1::Timer2Timer()
{
    Timer2->setEnabled(false); // a failed lookup must not repeat itself behind its error box
    try {
        LookUpCode();
    } catch (...) {
        KeepCodeForNextScan();
        throw;
    }
}

void TForm1::LookUpCode()
{
    const QString code = Edit1->text();
    const std::vector<ProductRecord> records =
        FindRecordsOfFirstReading(QStringList{code} + otherCodeReadings(code, scanBegins_));
    if (records.empty()) {
        RejectUnknownCode(code);
        return;
    }
    // The subtotal is worked out before anything changes, so that a price that is not a number
    // leaves no receipt line that the subtotal lacks.
    const ProductRecord &lastRecord = records.back();
    const QString subtotal = numberToAmount(NewSubtotal(cp1250ToUnicode(lastRecord.price)));
    for (const ProductRecord &record : records)
        ShowRecord(record);
    showText(Label6, subtotal);
    ShowChargedItemsPicture(dataFolder::pictureFolder + cp1250ToUnicode(lastRecord.picture));
    EmptyCodeField();
    Timer1->setEnabled(true);
}

// The item is charged once the subtotal shows it, so a picture that fails now must not look like
// a scan that failed, which the cashier would scan again: the field is emptied and the watch runs
// as after any charged item, and the pane shows no picture rather than the item before. The box
// says why the picture is missing.
void TForm1::ShowChargedItemsPicture(const QString &path)
{
    try {
        Image1->loadFromFile(path);
    } catch (...) {
        Image1->clear();
        EmptyCodeField();
        Timer1->setEnabled(true);
        throw;
    }
}

// The product list's records for the first of the code's readings that has any, compared as the
// file's bytes. All readings are looked for in one read of the list, so that they see one version
// of a list being saved.
std::vector<ProductRecord> TForm1::FindRecordsOfFirstReading(const QStringList &readings)
{
    std::vector<std::string> codes;
    for (const QString &reading : readings)
        if (const std::optional<std::string> bytes = unicodeToCp1250(reading))
            codes.push_back(*bytes); // a character outside the code page is in no line of the file
    if (codes.empty())
        return {};
    // The list may be on a slow share: the windows go on meanwhile. The read owns what it uses, as
    // it may outlive the window when the program ends during a stalled read.
    for (std::vector<ProductRecord> &records : runOffWindowThread([list = productList_, codes] {
             return list->lookUp(dataFolder::productList.data(), codes);
         }))
        if (!records.empty())
            return std::move(records);
    return {};
}

long double TForm1::NewSubtotal(const QString &price) const
{
    const long double priceValue = amountToNumber(price);
    const long double subtotalValue = amountToNumber(Label6->text());
    if (RadioButton2->isChecked())
        return subtotalValue - priceValue;
    return priceValue + subtotalValue;
}

// The record becomes the current item and a sale or storno line of the receipt.
void TForm1::ShowRecord(const ProductRecord &record)
{
    const QString name = cp1250ToUnicode(record.name);
    const QString price = cp1250ToUnicode(record.price);
    showText(Label3, name);
    showText(Label5, price);
    const QString line = name + QStringLiteral(" = ") + price + QStringLiteral(" Kč");
    if (RadioButton1->isChecked())
        appendLine(Memo1, line);
    if (RadioButton2->isChecked())
        appendLine(Memo1, QStringLiteral("STORNO: ") + line);
}

// A code with no record changes nothing but the field, which is emptied for the next scan.
void TForm1::RejectUnknownCode(const QString &code)
{
    Beep(unknownCodeToneHz, unknownCodeToneMs);
    reportError(QStringLiteral("Kód %1 není v seznamu zboží").arg(code));
    EmptyCodeField();
    Timer1->setEnabled(true);
}

// After a failed lookup the code stays, selected, so that the next scan replaces it; the watch
// starts again with that scan's first character.
void TForm1::KeepCodeForNextScan()
{
    Edit1->selectAll();
    connect(
        Edit1, &QLineEdit::textChanged, Timer1, [this] { Timer1->setEnabled(true); },
        Qt::SingleShotConnection);
}

// Emptied with its undo history, which would otherwise keep every scan of the day.
void TForm1::EmptyCodeField()
{
    Edit1->setText(QString());
}

// The subtotal's colour shows its sign.
void TForm1::Timer3Timer()
{
    const long double subtotal = amountToNumber(Label6->text());
    if (subtotal > 0)
        setTextColour(Label6, aboveZeroColour);
    if (subtotal == 0)
        setTextColour(Label6, zeroColour);
    if (subtotal < 0)
        setTextColour(Label6, belowZeroColour);
}

// The clock.
void TForm1::Timer4Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    showText(Label10, dateText(now) + QString(27, u' ') + timeText(now));
}

void TForm1::FillReceiptHeader()
{
    removeAllLines(Memo1);
    // Read whole before the first line is shown, so that a save in progress shows no cut header.
    const std::vector<std::string> headerTemplate = runOffWindowThread([] {
        return readLinesWhileStill(
            dataFolder::headerTemplate.data(),
            fileBeingSavedText(QStringLiteral("Šablona účtenky"), dataFolder::headerTemplate));
    });
    QStringList header;
    header.reserve(qsizetype(headerTemplate.size()));
    for (const std::string &line : headerTemplate)
        header.append(dataFolder::isHeaderMarkerLine(line) ? CashierLine() : cp1250ToUnicode(line));
    appendLines(Memo1, header);
}

QString TForm1::CashierLine() const
{
    return cashierLine(Form2->Edit2->text(), Form2->Edit1->text());
}

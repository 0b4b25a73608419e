// "Nový nákup" and "Vyúčtovat", their beeps and failures, the subtotal colour and the clock.

#include "testsupport.h"

#include "datafiles/datetime.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/receipttexts.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

namespace {

const QString rule(69, u'-');
const QStringList signedInHeader = {"ROHLÍČEK", "", "Pokladna: 24   Pokladník: Ředivoj", "----"};

QColor subtotalColour()
{
    return Form1->Label6->palette().color(QPalette::WindowText);
}

// How the window stood at each beep.
struct AtTone {
    Tone tone;
    QString subtotal;
    qsizetype receiptLines;
    QSize picture;
};

void recordWindowAtTones(std::vector<AtTone> &log)
{
    recorded().onTone = [&log](const Tone &tone) {
        log.push_back(
            {tone, Form1->Label6->text(), receipt().size(), Form1->Image1->picture().size()});
    };
}

// The clock is read around the action, as a second may pass meanwhile: the texts show one of the
// two readings.
template <class Text>
bool isOneOf(const Text &text, const Text &a, const Text &b)
{
    return text == a || text == b;
}

QStringList footerClockLines(const QDateTime &reading)
{
    return {"Datum: " + dateText(reading), "Čas: " + timeText(reading)};
}

QString clockLabelText(const QDateTime &reading)
{
    return dateText(reading) + QString(27, u' ') + timeText(reading);
}

class CountEvents : public QObject {
public:
    CountEvents(QObject *watched, QEvent::Type type) : type_(type)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void newPurchaseBeepsThenResetsThenShowsLogoThenFillsHeader();
    void commandWithMissingOrBadFileStopsAtItsStep_data();
    void commandWithMissingOrBadFileStopsAtItsStep();
    void commandClickedBehindAScanActsAfterIt_data();
    void commandClickedBehindAScanActsAfterIt();
    void settlementBeepsThenShowsPictureThenAppendsFooter();
    void settlementTwiceAndNegativeSubtotal();
    void footerInTheDaysLastMillisecondShowsThatDay();
    void settlementRunsThePendingLookupFirst_data();
    void settlementRunsThePendingLookupFirst();
    void settlementClickedRightAfterAScanCountsIt();
    void subtotalColourFollowsSign();
    void subtotalColourIsSetOnlyWhenItChanges();
    void clockShowsDateAndTime();
};

void CommandsTest::newPurchaseBeepsThenResetsThenShowsLogoThenFillsHeader()
{
    Checkout checkout;
    signIn();
    QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
    scan(breadCode);
    QTest::keyClicks(Form1->Edit1, QStringLiteral("12"));
    checkout.data.writeLines(QStringLiteral("uctenka.txt"), {QStringLiteral("NOVÝ NÁKUP")});
    std::vector<AtTone> atTones;
    recordWindowAtTones(atTones);

    QTest::mouseClick(Form1->Button1, Qt::LeftButton);

    QCOMPARE(recorded().tones, (std::vector<Tone>(4, Tone{500, 100})));
    for (const AtTone &at : atTones) { // nothing had changed while the beeps sounded
        QCOMPARE(at.subtotal, QStringLiteral("-39,9"));
        QCOMPARE(at.picture, breadPictureSize);
    }
    QCOMPARE(Form1->Label3->text(), QStringLiteral("---"));
    QCOMPARE(Form1->Label5->text(), QStringLiteral("0"));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("0"));
    QCOMPARE(Form1->Image1->picture().size(), newPurchasePictureSize);
    QCOMPARE(receipt(), QStringList({"NOVÝ NÁKUP"}));
    // the mode, the code field and the watch are left as they are
    QVERIFY(Form1->RadioButton2->isChecked());
    QCOMPARE(Form1->Edit1->text(), QStringLiteral("12"));
    QVERIFY(Form1->Timer1->isEnabled());
    QVERIFY(recorded().reports.isEmpty());
}

// A command whose picture or template is missing or broken reports it once and stops at that
// step: the beeps have sounded and the steps before it are done, the ones after it are not.
void CommandsTest::commandWithMissingOrBadFileStopsAtItsStep_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes"); // the file's new bytes; none: the file is removed
    QTest::addColumn<QString>("itemName");
    QTest::addColumn<QString>("subtotal");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("keepsReceipt"); // else the receipt is left empty
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("wholeReport"); // else the report contains it

    QTest::newRow("new purchase, its picture missing")
        << QStringLiteral("Button1") << "obrazky/trhovek.jpg" << QByteArray()
        << QStringLiteral("---") << "0" << breadPictureSize << true << "obrazky/trhovek.jpg"
        << false;
    QTest::newRow("new purchase, the receipt template missing")
        << QStringLiteral("Button1") << "uctenka.txt" << QByteArray() << QStringLiteral("---")
        << "0" << newPurchasePictureSize << false << "File not found." << true;
    QTest::newRow("settlement, its picture no JPEG")
        << QStringLiteral("Button2") << "obrazky/vyuctovani.jpg" << QByteArray("no JPEG")
        << QStringLiteral("Chléb kmínový") << "39,9" << breadPictureSize << true
        << "Not a JPEG file" << false;
}

void CommandsTest::commandWithMissingOrBadFileStopsAtItsStep()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, itemName);
    QFETCH(QString, subtotal);
    QFETCH(QSize, picture);
    QFETCH(bool, keepsReceipt);
    QFETCH(QString, report);
    QFETCH(bool, wholeReport);
    Checkout checkout;
    signIn();
    scan(breadCode);
    const QStringList before = receipt();
    if (bytes.isNull())
        checkout.data.remove(file);
    else
        checkout.data.write(file, bytes);

    QTest::mouseClick(Form1->findChild<QPushButton *>(button), Qt::LeftButton);

    QCOMPARE(recorded().tones.size(), std::size_t(4));
    QCOMPARE(Form1->Label3->text(), itemName);
    QCOMPARE(Form1->Label6->text(), subtotal);
    QCOMPARE(Form1->Image1->picture().size(), picture);
    QCOMPARE(receipt(), keepsReceipt ? before : QStringList());
    QCOMPARE(recorded().reports.size(), 1);
    const QString &reported = recorded().reports[0];
    QVERIFY2(wholeReport ? reported == report : reported.contains(report), qPrintable(reported));
}

// A command clicked while a scan's lookup is pending acts after the scan has been charged, in the
// mode it was scanned in: the item stays on its customer's receipt and is not voided by a storno
// chosen after it.
void CommandsTest::commandClickedBehindAScanActsAfterIt_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("subtotalAfter");
    QTest::addRow("Nový nákup") << "Button1"
                                << "0";
    QTest::addRow("Storno položky") << "RadioButton2"
                                    << "42,8";
    QTest::addRow("Změnit pokladní") << "Button3"
                                     << "42,8";
}

void CommandsTest::commandClickedBehindAScanActsAfterIt()
{
    QFETCH(QString, button);
    QFETCH(QString, subtotalAfter);
    Checkout checkout;
    signIn();
    scan(rollCode);
    QTest::keyClicks(Form1->Edit1, breadCode);
    tick(Form1->Timer1);
    QVERIFY(Form1->Timer2->isEnabled());
    auto *clicked = Form1->findChild<QAbstractButton *>(button);
    QStringList receiptWhenActing;
    connect(clicked, &QAbstractButton::pressed, [&] { receiptWhenActing = receipt(); });

    QTest::mouseClick(clicked, Qt::LeftButton);

    QVERIFY(!Form1->Timer2->isEnabled());
    QCOMPARE(receiptWhenActing.mid(signedInHeader.size()),
             QStringList({"Rohlík tukový = 2,90 Kč", "Chléb kmínový = 39,90 Kč"}));
    QCOMPARE(Form1->Label6->text(), subtotalAfter);
    QCOMPARE(Form1->Edit1->text(), QString());
    QVERIFY(clicked->isChecked() || !clicked->isCheckable());
}

void CommandsTest::settlementBeepsThenShowsPictureThenAppendsFooter()
{
    Checkout checkout;
    signIn();
    scan(breadCode);
    scan(rollCode);
    const QStringList purchase = receipt();
    std::vector<AtTone> atTones;
    recordWindowAtTones(atTones);
    const QDateTime before = QDateTime::currentDateTime();

    QTest::mouseClick(Form1->Button2, Qt::LeftButton);

    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(recorded().tones, (std::vector<Tone>{{500, 100}, {600, 100}, {700, 100}, {800, 100}}));
    for (const AtTone &at : atTones) {
        QCOMPARE(at.receiptLines, purchase.size());
        QCOMPARE(at.picture, rollPictureSize);
    }
    QCOMPARE(Form1->Image1->picture().size(), settlementPictureSize);
    const QStringList footer = receipt().mid(purchase.size());
    QCOMPARE(footer.size(), 7);
    QCOMPARE(footer[0], QString(28, u' ') + QString(41, u'-'));
    QCOMPARE(footer[1], QStringLiteral("SOUČET: 42,8 Kč"));
    QCOMPARE(footer[2], rule);
    QVERIFY2(isOneOf(footer.mid(3, 2), footerClockLines(before), footerClockLines(after)),
             qPrintable(footer.mid(3, 2).join(u'|')));
    QCOMPARE(footer[5], rule);
    QCOMPARE(footer[6], QStringLiteral("                  Děkujeme za Váš nákup."));
    QCOMPARE(footer[0].size(), 69);

    // settlement resets nothing; the next item goes after the footer
    QCOMPARE(Form1->Label6->text(), QStringLiteral("42,8"));
    QCOMPARE(Form1->Label3->text(), QStringLiteral("Rohlík tukový"));
    scan(rollCode);
    QCOMPARE(receipt().last(), QStringLiteral("Rohlík tukový = 2,90 Kč"));
    QCOMPARE(receipt().size(), purchase.size() + 8);
}

void CommandsTest::settlementTwiceAndNegativeSubtotal()
{
    Checkout checkout;
    signIn();
    QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
    scan(breadCode);
    const int headerAndItem = receipt().size();
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    const QStringList lines = receipt();
    QCOMPARE(lines.size(), headerAndItem + 14);
    QCOMPARE(lines[headerAndItem + 1], QStringLiteral("SOUČET: -39,9 Kč"));
    QCOMPARE(lines[headerAndItem + 8], QStringLiteral("SOUČET: -39,9 Kč"));
    QCOMPARE(lines.mid(headerAndItem + 7, 3), lines.mid(headerAndItem, 3));
    QCOMPARE(recorded().tones.size(), std::size_t(8));
}

// The footer takes its date and its time from one reading of the clock, so that a settlement in
// the last millisecond of a day shows that day and that time.
void CommandsTest::footerInTheDaysLastMillisecondShowsThatDay()
{
    const QDateTime lastMillisecond(QDate(2026, 12, 22), QTime(23, 59, 59, 999));
    const QStringList footer = settlementFooter(QStringLiteral("42,8"), lastMillisecond);
    QCOMPARE(footer.mid(1, 4),
             QStringList({"SOUČET: 42,8 Kč", rule, "Datum: 22.12.2026", "Čas: 23:59:59"}));
}

// "Vyúčtovat" within a second of a scan: the lookup armed, or the watch about to arm it, runs
// first, so the item stands above the footer and is in its total. A lookup that fails ends the
// settlement there, as any failing step does.
void CommandsTest::settlementRunsThePendingLookupFirst_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("watchTicked");
    QTest::addColumn<QStringList>("linesBeforeFooter");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("reports");
    const QStringList bread = {"Chléb kmínový = 39,90 Kč"};
    QTest::addRow("lookup armed") << breadCode << true << bread << "42,8" << QStringList();
    QTest::addRow("watch about to arm it")
        << breadCode << false << bread << "42,8" << QStringList();
    QTest::addRow("a code of no record") << "999999999" << true << QStringList() << "2,9"
                                         << QStringList{"Kód 999999999 není v seznamu zboží."};
    QTest::addRow("a price that is not a number")
        << "111111111" << false << QStringList() << QString()
        << QStringList{"'2.5' is not a valid floating point value."};
}

void CommandsTest::settlementRunsThePendingLookupFirst()
{
    QFETCH(QString, code);
    QFETCH(bool, watchTicked);
    QFETCH(QStringList, linesBeforeFooter);
    QFETCH(QString, total);
    QFETCH(QStringList, reports);
    Checkout checkout;
    checkout.data.writeLines(QStringLiteral("data.txt"),
                             {rollCode, "Rohlík tukový", "2,90", "rohlik.bmp", breadCode,
                              "Chléb kmínový", "39,90", "chleba.jpg", "111111111", "Sýr", "2.5",
                              "rohlik.bmp"});
    signIn();
    scan(rollCode);
    const QStringList purchase = receipt();
    QTest::keyClicks(Form1->Edit1, code);
    if (watchTicked)
        tick(Form1->Timer1);

    QTest::mouseClick(Form1->Button2, Qt::LeftButton);

    QCOMPARE(recorded().reports, reports);
    QVERIFY(!Form1->Timer2->isEnabled());
    if (total.isEmpty()) { // the failed code stays for the next scan; no footer
        QCOMPARE(receipt(), purchase);
        QCOMPARE(Form1->Edit1->selectedText(), code);
        return;
    }
    QCOMPARE(receipt().mid(purchase.size(), linesBeforeFooter.size()), linesBeforeFooter);
    const QStringList footer = receipt().mid(purchase.size() + linesBeforeFooter.size());
    QCOMPARE(footer.size(), 7);
    QCOMPARE(footer[1], QStringLiteral("SOUČET: %1 Kč").arg(total));
    QCOMPARE(Form1->Label6->text(), total);
    QCOMPARE(Form1->Edit1->text(), QString());
}

// The same on the event loop's own time: "Vyúčtovat" 0.2 s after the scan, and nothing comes
// below the footer when the lookup's second is over.
void CommandsTest::settlementClickedRightAfterAScanCountsIt()
{
    Checkout checkout;
    signIn();
    scan(rollCode);
    const QStringList purchase = receipt();
    QTest::keyClicks(Form1->Edit1, breadCode);
    QTest::qWait(200);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QTest::qWait(1200);

    QCOMPARE(receipt().size(), purchase.size() + 8);
    QCOMPARE(receipt()[purchase.size()], QStringLiteral("Chléb kmínový = 39,90 Kč"));
    QCOMPARE(receipt()[purchase.size() + 2], QStringLiteral("SOUČET: 42,8 Kč"));
    QCOMPARE(receipt().last(), QStringLiteral("                  Děkujeme za Váš nákup."));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("42,8"));
}

// Green above zero, black at zero, red below, from the next tick on; the currency stays green.
void CommandsTest::subtotalColourFollowsSign()
{
    const QColor green(0, 128, 0), black(0, 0, 0), red(255, 0, 0);
    Checkout checkout;
    QCOMPARE(subtotalColour(), green); // design colour, until the first tick
    tick(Form1->Timer3);
    QCOMPARE(subtotalColour(), black);

    signIn();
    scan(breadCode);
    QCOMPARE(subtotalColour(), black);
    tick(Form1->Timer3);
    QCOMPARE(subtotalColour(), green);

    QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
    scan(breadCode);
    scan(rollCode);
    tick(Form1->Timer3);
    QCOMPARE(Form1->Label6->text(), QStringLiteral("-2,9"));
    QCOMPARE(subtotalColour(), red);

    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    tick(Form1->Timer3);
    QCOMPARE(subtotalColour(), black);
    QCOMPARE(Form1->Label8->palette().color(QPalette::WindowText), green);
}

// The colour timer ticks a hundred times a second: an unchanged colour is not set again.
void CommandsTest::subtotalColourIsSetOnlyWhenItChanges()
{
    Checkout checkout;
    tick(Form1->Timer3);
    CountEvents paletteChanges(Form1->Label6, QEvent::PaletteChange);
    for (int i = 0; i < 5; ++i)
        tick(Form1->Timer3);
    QCOMPARE(paletteChanges.count, 0);
    signIn();
    scan(breadCode);
    tick(Form1->Timer3);
    tick(Form1->Timer3);
    QCOMPARE(paletteChanges.count, 1);
}

void CommandsTest::clockShowsDateAndTime()
{
    Checkout checkout;
    QCOMPARE(Form1->Label10->text(), QStringLiteral("Label10"));
    const QDateTime before = QDateTime::currentDateTime();
    tick(Form1->Timer4);
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY2(isOneOf(Form1->Label10->text(), clockLabelText(before), clockLabelText(after)),
             qPrintable(Form1->Label10->text()));
    QVERIFY(Form1->Label10->width() >=
            QFontMetrics(Form1->Label10->font()).horizontalAdvance(Form1->Label10->text()));
    QVERIFY(Form1->Label10->geometry().right() < Form1->width());
}

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"

// Item entry: the code watch, the lookup in the product list, and what a lookup changes or, when
// it fails, leaves alone.

#include "testsupport.h"

#include "platform/errorreport.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// What a failed lookup must not have changed.
struct Purchase {
    QStringList receipt;
    QString name, price, subtotal;
    QSize picture;

    static Purchase now()
    {
        return {::receipt(), Form1->Label3->text(), Form1->Label5->text(), Form1->Label6->text(),
                Form1->Image1->picture().size()};
    }
    bool operator==(const Purchase &) const = default;
};

// Whether the lookup timer was still running when each report came.
QList<bool> lookupRunningAtReports;

void watchLookupTimerAtReports()
{
    lookupRunningAtReports.clear();
    recorded().onReport = [](const QString &) {
        lookupRunningAtReports.append(Form1->Timer2->isEnabled());
    };
}

void writeProducts(DataFolder &data, const QStringList &lines)
{
    data.writeLines(QStringLiteral("data.txt"), lines);
}

} // namespace

class ScanningTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void shortCodeNeverStartsLookup();
    void saleShowsItemAndGrowsSubtotal();
    void stornoNeedsNoSaleAndGoesBelowZero();
    void codeIsTakenWholeAtLookupTime();
    void subtotals_data();
    void subtotals();
    void duplicateCodeGivesLineForEachRecordAndLaterRecordWins();
    void unknownCodeSoundsReportsAndEmptiesField();
    void failedLookup_data();
    void failedLookup();
    void pictureFailureAfterChargeLeavesNoCodeToScanAgain();
    void pictureNamedAsOnWindowsIsShown_data();
    void pictureNamedAsOnWindowsIsShown();
    void codeFieldKeepsFocusAgainstMouseClicks();
    void scansEndingWithTabOrEnterAllReachTheReceipt_data();
    void scansEndingWithTabOrEnterAllReachTheReceipt();
    void scanTypedWhileAControlHasTheFocusReachesTheReceipt_data();
    void scanTypedWhileAControlHasTheFocusReachesTheReceipt();
    void spaceAndEnterStillPressAFocusedButton_data();
    void spaceAndEnterStillPressAFocusedButton();
    void errorBoxOverHiddenCheckoutWindowIgnoresTyping();
    void codeTypedOnCzechLayoutIsFound_data();
    void codeTypedOnCzechLayoutIsFound();
    void textsAreShownAsWritten();
};

void ScanningTest::shortCodeNeverStartsLookup()
{
    Checkout checkout;
    signIn();
    QTest::keyClicks(Form1->Edit1, QStringLiteral("12345678"));
    tick(Form1->Timer1);
    QVERIFY(Form1->Timer1->isEnabled());
    QVERIFY(!Form1->Timer2->isEnabled());
    QCOMPARE(Form1->Edit1->text(), QStringLiteral("12345678"));

    QTest::keyClick(Form1->Edit1, '9');
    tick(Form1->Timer1);
    QVERIFY(!Form1->Timer1->isEnabled());
    QVERIFY(Form1->Timer2->isEnabled());
}

void ScanningTest::saleShowsItemAndGrowsSubtotal()
{
    Checkout checkout;
    signIn();
    const int headerLines = receipt().size();
    scan(rollCode);
    QCOMPARE(receipt().size(), headerLines + 1);
    QCOMPARE(receipt().last(), QStringLiteral("Rohlík tukový = 2,90 Kč"));
    QCOMPARE(Form1->Label3->text(), QStringLiteral("Rohlík tukový"));
    QCOMPARE(Form1->Label5->text(), QStringLiteral("2,90"));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("2,9"));
    QCOMPARE(Form1->Image1->picture().size(), rollPictureSize);
    QCOMPARE(Form1->Edit1->text(), QString());
    QVERIFY(Form1->Timer1->isEnabled());
    QVERIFY(!Form1->Timer2->isEnabled());
    // the name label has grown with its text
    QVERIFY(Form1->Label3->width() >=
            QFontMetrics(Form1->Label3->font()).horizontalAdvance(Form1->Label3->text()));

    scan(breadCode);
    QCOMPARE(receipt().last(), QStringLiteral("Chléb kmínový = 39,90 Kč"));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("42,8"));
    QCOMPARE(Form1->Image1->picture().size(), breadPictureSize);
    QVERIFY(recorded().reports.isEmpty());
}

void ScanningTest::stornoNeedsNoSaleAndGoesBelowZero()
{
    Checkout checkout;
    signIn();
    QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
    QVERIFY(Form1->RadioButton2->isChecked());
    scan(breadCode);
    QCOMPARE(receipt().last(), QStringLiteral("STORNO: Chléb kmínový = 39,90 Kč"));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("-39,9"));
    QCOMPARE(Form1->Label5->text(), QStringLiteral("39,90"));

    QTest::mouseClick(Form1->RadioButton1, Qt::LeftButton);
    scan(rollCode);
    QCOMPARE(receipt().last(), QStringLiteral("Rohlík tukový = 2,90 Kč"));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("-37"));
}

// A 13-digit code fires the watch at its ninth character; the rest arrives before the lookup.
void ScanningTest::codeIsTakenWholeAtLookupTime()
{
    Checkout checkout;
    signIn();
    QTest::keyClicks(Form1->Edit1, rollCode.left(9));
    tick(Form1->Timer1);
    QVERIFY(Form1->Timer2->isEnabled());
    QTest::keyClicks(Form1->Edit1, rollCode.mid(9));
    tick(Form1->Timer1); // stopped: does not tick, and would not matter
    tick(Form1->Timer2);
    QCOMPARE(Form1->Label3->text(), QStringLiteral("Rohlík tukový"));
    QVERIFY(recorded().reports.isEmpty());
}

// Sums in the Czech regional settings, whose decimal separator is a comma.
void ScanningTest::subtotals_data()
{
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QString>("subtotal");
    QTest::addRow("10 and 2,5") << QStringList{"10", "2,5"} << "12,5";
    QTest::addRow("0,1 three times") << QStringList{"0,1", "0,1", "0,1"} << "0,3";
    QTest::addRow("12,50 shows 12,5") << QStringList{"12,50"} << "12,5";
    QTest::addRow("a sum of zero") << QStringList{"0,5", "-0,5"} << "0";
}

void ScanningTest::subtotals()
{
    QFETCH(QStringList, prices);
    QFETCH(QString, subtotal);
    Checkout checkout;
    QStringList products;
    for (int i = 0; i < prices.size(); ++i)
        products << QStringLiteral("10000000%1").arg(i) << QStringLiteral("Zboží %1").arg(i)
                 << prices[i] << QStringLiteral("rohlik.bmp");
    writeProducts(checkout.data, products);
    signIn();
    for (int i = 0; i < prices.size(); ++i) {
        scan(QStringLiteral("10000000%1").arg(i));
        QCOMPARE(Form1->Label5->text(), prices[i]);
        QCOMPARE(receipt().last(), QStringLiteral("Zboží %1 = %2 Kč").arg(i).arg(prices[i]));
    }
    QCOMPARE(Form1->Label6->text(), subtotal);
    QVERIFY(recorded().reports.isEmpty());
}

void ScanningTest::duplicateCodeGivesLineForEachRecordAndLaterRecordWins()
{
    Checkout checkout;
    writeProducts(checkout.data,
                  {"111111111", "Mléko", "21,50", "rohlik.bmp", "222222222", "Máslo", "54,90",
                   "rohlik.bmp", "111111111", "Mléko akce", "19,90", "chleba.jpg"});
    signIn();
    const int headerLines = receipt().size();
    scan(QStringLiteral("111111111"));
    QCOMPARE(receipt().mid(headerLines),
             QStringList({"Mléko = 21,50 Kč", "Mléko akce = 19,90 Kč"}));
    QCOMPARE(Form1->Label3->text(), QStringLiteral("Mléko akce"));
    QCOMPARE(Form1->Label5->text(), QStringLiteral("19,90"));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("19,9"));
    QCOMPARE(Form1->Image1->picture().size(), breadPictureSize);
}

// A code with no record: a low tone, then the message; the field is emptied and watched again.
void ScanningTest::unknownCodeSoundsReportsAndEmptiesField()
{
    Checkout checkout;
    signIn();
    scan(rollCode);
    const Purchase before = Purchase::now();
    QList<qsizetype> tonesAtReport;
    recorded().onReport = [&](const QString &) {
        tonesAtReport.append(qsizetype(recorded().tones.size()));
    };

    scan(QStringLiteral("999999999"));
    // a code with a character outside the code page is in no record either
    Form1->Edit1->insert(QStringLiteral("Ω12345678"));
    tick(Form1->Timer1);
    tick(Form1->Timer2);

    QCOMPARE(recorded().reports, QStringList({"Kód 999999999 není v seznamu zboží.",
                                              "Kód Ω12345678 není v seznamu zboží."}));
    QCOMPARE(recorded().tones, (std::vector<Tone>{{220, 300}, {220, 300}}));
    QCOMPARE(tonesAtReport, QList<qsizetype>({1, 2}));
    QVERIFY(Purchase::now() == before);
    QCOMPARE(Form1->Edit1->text(), QString());
    QVERIFY(Form1->Timer1->isEnabled());
    QVERIFY(!Form1->Timer2->isEnabled());
}

// A lookup that fails changes nothing: the code stays in the field, selected, and the watch waits
// for the next change of the field.
void ScanningTest::failedLookup_data()
{
    QTest::addColumn<QByteArray>("products"); // empty: no product list at all
    QTest::addColumn<QString>("report");
    QTest::addRow("no product list") << QByteArray() << "File not found.";
    QTest::addRow("a price with a decimal point")
        << QByteArray("123456789\r\nSýr\r\n2.5\r\nrohlik.bmp\r\n")
        << "'2.5' is not a valid floating point value.";
    QTest::addRow("an empty price") << QByteArray("123456789\r\nSýr\r\n\r\nrohlik.bmp\r\n")
                                    << "'' is not a valid floating point value.";
}

void ScanningTest::failedLookup()
{
    QFETCH(QByteArray, products);
    QFETCH(QString, report);
    Checkout checkout;
    signIn();
    scan(rollCode);
    if (products.isEmpty())
        checkout.data.remove(QStringLiteral("data.txt"));
    else
        checkout.data.write(QStringLiteral("data.txt"), products);
    const Purchase before = Purchase::now();
    watchLookupTimerAtReports();

    scan(QStringLiteral("123456789"));
    QCOMPARE(recorded().reports, QStringList({report}));
    QCOMPARE(lookupRunningAtReports, QList<bool>({false}));
    QVERIFY(Purchase::now() == before);
    QCOMPARE(Form1->Edit1->text(), QStringLiteral("123456789"));
    QCOMPARE(Form1->Edit1->selectedText(), QStringLiteral("123456789"));
    QVERIFY(!Form1->Timer1->isEnabled());
    QVERIFY(!Form1->Timer2->isEnabled());

    // A change of cashier in between keeps it selected for the next scan.
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    signIn();
    QCOMPARE(Form1->Edit1->selectedText(), QStringLiteral("123456789"));

    QTest::keyClick(Form1->Edit1, '8'); // the next scan's first character replaces the code
    QCOMPARE(Form1->Edit1->text(), QStringLiteral("8"));
    QVERIFY(Form1->Timer1->isEnabled());
    QTest::keyClick(Form1->Edit1, '5');
    QVERIFY(Form1->Timer1->isEnabled());
}

// A picture that fails after its item has been charged: the item stays charged, the field is
// emptied and watched as after any charged item, so that nothing invites a second scan of it, and
// the pane shows no picture rather than the one of the item before; the box says why.
void ScanningTest::pictureFailureAfterChargeLeavesNoCodeToScanAgain()
{
    Checkout checkout;
    writeProducts(checkout.data,
                  {"111111111", "Pivo", "18,90", "chybi.bmp", "222222222", "Víno", "99", "vino.png",
                   rollCode, "Rohlík tukový", "2,90", "rohlik.bmp"});
    signIn();
    watchLookupTimerAtReports();
    scan(rollCode);
    scan(QStringLiteral("111111111"));
    QCOMPARE(Form1->Edit1->text(), QString());
    QVERIFY(Form1->Image1->picture().isNull());
    scan(QStringLiteral("222222222"));
    QCOMPARE(recorded().reports.size(), 2);
    QVERIFY2(recorded().reports[0].contains(u"obrazky/chybi.bmp"),
             qPrintable(recorded().reports[0]));
    QCOMPARE(recorded().reports[1], QStringLiteral("Unknown picture file extension (.png)"));
    QCOMPARE(lookupRunningAtReports, QList<bool>({false, false}));
    QCOMPARE(receipt().mid(receipt().size() - 3),
             QStringList({"Rohlík tukový = 2,90 Kč", "Pivo = 18,90 Kč", "Víno = 99 Kč"}));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("120,8"));
    QVERIFY(Form1->Image1->picture().isNull());
    QCOMPARE(Form1->Edit1->text(), QString());
    QVERIFY(Form1->Timer1->isEnabled());
}

// The owner names the pictures on Windows, where letter case does not matter and a backslash
// separates folders.
void ScanningTest::pictureNamedAsOnWindowsIsShown_data()
{
    QTest::addColumn<QString>("fileOnDisk");
    QTest::addColumn<QString>("nameInList");
    QTest::newRow("other case") << "obrazky/pivo.bmp"
                                << "Pivo.BMP";
    QTest::newRow("backslash") << "obrazky/napoje/pivo.bmp"
                               << "napoje\\pivo.bmp";
    QTest::newRow("Czech letters in other case") << "obrazky/Nápoje/Žluté.bmp"
                                                 << "NÁPOJE\\žluté.BMP";
}

void ScanningTest::pictureNamedAsOnWindowsIsShown()
{
    QFETCH(QString, fileOnDisk);
    QFETCH(QString, nameInList);
    Checkout checkout;
    QDir().mkpath(QFileInfo(fileOnDisk).path());
    checkout.data.writePicture(fileOnDisk, QSize(33, 44));
    writeProducts(checkout.data, {"111111111", "Pivo", "18,90", nameInList});
    signIn();
    scan(QStringLiteral("111111111"));
    QCOMPARE(recorded().reports, QStringList());
    QCOMPARE(Form1->Image1->picture().size(), QSize(33, 44));
    QCOMPARE(Form1->Edit1->text(), QString());
}

// The code field has the focus when the window appears and keeps it when the cashier clicks a
// button or a radio button, which stay reachable with Tab.
void ScanningTest::codeFieldKeepsFocusAgainstMouseClicks()
{
    Checkout checkout;
    signIn();
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);
    QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QTest::mouseClick(Form1->RadioButton1, Qt::LeftButton);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);

    QTest::keyClick(Form1->Edit1, Qt::Key_Tab);
    QCOMPARE(Form1->focusWidget(), Form1->Button2);

    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    signIn();
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);
}

// Seven scans in a row, each ended by the scanner's suffix: none is lost to a Tab that walks the
// focus away, and the focus stays in the code field.
void ScanningTest::scansEndingWithTabOrEnterAllReachTheReceipt_data()
{
    QTest::addColumn<Qt::Key>("suffix");
    QTest::addRow("Tab") << Qt::Key_Tab;
    QTest::addRow("Shift+Tab") << Qt::Key_Backtab;
    QTest::addRow("Enter") << Qt::Key_Return;
    QTest::addRow("keypad Enter") << Qt::Key_Enter;
}

void ScanningTest::scansEndingWithTabOrEnterAllReachTheReceipt()
{
    QFETCH(Qt::Key, suffix);
    Checkout checkout;
    signIn();
    const int header = receipt().size();
    QStringList expected;
    for (int scan = 0; scan < 7; ++scan) {
        const bool roll = scan % 2 == 0;
        scannerTypes(roll ? rollCode : breadCode);
        scannerPresses(suffix);
        QCOMPARE(Form1->focusWidget(), Form1->Edit1);
        lookupsRun();
        expected.append(roll ? QStringLiteral("Rohlík tukový = 2,90 Kč")
                             : QStringLiteral("Chléb kmínový = 39,90 Kč"));
    }
    QCOMPARE(receipt().mid(header), expected);
    QCOMPARE(Form1->Label6->text(), QStringLiteral("131,3"));
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);
    QVERIFY(recorded().reports.isEmpty());
}

// A scan that starts while a button or a mode button has the focus (a Tab walked it there, or a
// keyboard user left it there) goes into the code field, focus and all, and presses nothing.
void ScanningTest::scanTypedWhileAControlHasTheFocusReachesTheReceipt_data()
{
    QTest::addColumn<QString>("control");
    for (const char *name : {"Button2", "RadioButton1", "RadioButton2", "Button1", "Button3"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
}

void ScanningTest::scanTypedWhileAControlHasTheFocusReachesTheReceipt()
{
    QFETCH(QString, control);
    Checkout checkout;
    signIn();
    const QStringList before = receipt();
    Form1->findChild<QWidget *>(control)->setFocus(Qt::TabFocusReason);
    QCOMPARE(Form1->focusWidget()->objectName(), control);

    scannerTypes(rollCode);
    scannerPresses(Qt::Key_Tab);
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);
    lookupsRun();

    QCOMPARE(receipt(), before + QStringList{"Rohlík tukový = 2,90 Kč"});
    QVERIFY(recorded().tones.empty()); // no command beeped
    QVERIFY(Form1->isVisible());
    QVERIFY(Form1->RadioButton1->isChecked());
    QCOMPARE(Form1->Edit1->text(), QString());
}

// For a keyboard user a focused button still works: Space and Enter press it, and the focus
// then goes back to the code field for the next scan.
void ScanningTest::spaceAndEnterStillPressAFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<qsizetype>("receiptLinesAdded");
    QTest::addRow("Vyúčtovat by Space") << "Button2" << Qt::Key_Space << qsizetype(7);
    QTest::addRow("Vyúčtovat by Enter") << "Button2" << Qt::Key_Return << qsizetype(7);
    QTest::addRow("Nový nákup by keypad Enter") << "Button1" << Qt::Key_Enter << qsizetype(-1);
    QTest::addRow("Změnit pokladní by Space") << "Button3" << Qt::Key_Space << qsizetype(0);
}

void ScanningTest::spaceAndEnterStillPressAFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(Qt::Key, key);
    QFETCH(qsizetype, receiptLinesAdded);
    Checkout checkout;
    signIn();
    scan(rollCode);
    const qsizetype before = receipt().size();
    QTest::keyClick(Form1->Edit1, Qt::Key_Tab); // an empty field: Tab walks on to "Vyúčtovat"
    QCOMPARE(Form1->focusWidget(), Form1->Button2);
    Form1->findChild<QWidget *>(button)->setFocus(Qt::TabFocusReason);

    QTest::keyClick(widgetWithFocus(), key);

    QCOMPARE(receipt().size(), before + receiptLinesAdded);
    if (button == u"Button3") {
        QVERIFY(!Form1->isVisible());
        QVERIFY(Form2->isVisible());
        return;
    }
    QCOMPARE(recorded().tones.size(), std::size_t(4));
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);
}

// The cashier window's picture fails while the checkout window is hidden: no scan can be meant,
// so typing leaves the box as it is, and OK closes it.
void ScanningTest::errorBoxOverHiddenCheckoutWindowIgnoresTyping()
{
    Checkout checkout;
    checkout.data.remove(QStringLiteral("obrazky/muz.bmp"));
    bool stayedOpen = false;
    RealErrorBox box([&](QMessageBox *open) {
        QTest::keyClicks(open->focusWidget(), QStringLiteral("85940"));
        stayedOpen = open->isVisible();
        open->button(QMessageBox::Ok)->click();
    });
    tick(Form2->Timer1);
    QCOMPARE(box.texts.size(), 1);
    QVERIFY(stayedOpen);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Form1->Edit1->text(), QString());
}

// A scanner set to the Czech layout types the number row unshifted; a code that has no record as
// typed is looked up once more as digits. A record of the code as typed wins, and a code unknown
// either way is reported as typed.
void ScanningTest::codeTypedOnCzechLayoutIsFound_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("reports");
    QTest::addRow("number row") << QStringLiteral("áříčéé+éě+ééý") << "Rohlík tukový = 2,90 Kč"
                                << QStringList();
    QTest::addRow("with Caps Lock")
        << QStringLiteral("ÁŘÍČÉÉ+ÉĚ+ÉÉÝ") << "Rohlík tukový = 2,90 Kč" << QStringList();
    QTest::addRow("a record as typed wins")
        << QStringLiteral("+ěščřžýáí") << "Slevenka = 1 Kč" << QStringList();
    QTest::addRow("unknown either way") << QStringLiteral("ěěěěěěěěě") << QString()
                                        << QStringList{"Kód ěěěěěěěěě není v seznamu zboží."};
}

void ScanningTest::codeTypedOnCzechLayoutIsFound()
{
    QFETCH(QString, typed);
    QFETCH(QString, line);
    QFETCH(QStringList, reports);
    Checkout checkout;
    writeProducts(checkout.data,
                  {rollCode, "Rohlík tukový", "2,90", "rohlik.bmp", breadCode, "Chléb kmínový",
                   "39,90", "chleba.jpg", "+ěščřžýáí", "Slevenka", "1", "rohlik.bmp"});
    signIn();
    const QStringList before = receipt();
    scannerTypes(typed);
    lookupsRun();
    QCOMPARE(receipt(), line.isEmpty() ? before : before + QStringList{line});
    QCOMPARE(recorded().reports, reports);
    QCOMPARE(Form1->Edit1->text(), QString());
}

// Names, prices and error texts that look like markup show their characters as they are.
void ScanningTest::textsAreShownAsWritten()
{
    const QString name = QStringLiteral("<b>Akce</b> &lt;mléko&gt;");
    Checkout checkout;
    writeProducts(checkout.data, {"111111111", name, "3", "rohlik.bmp", "222222222", "Sýr",
                                  "<b>5</b>", "rohlik.bmp"});
    for (QWidget *window : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form2)})
        for (QLabel *label : window->findChildren<QLabel *>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    signIn();
    scan(QStringLiteral("111111111"));
    QCOMPARE(Form1->Label3->text(), name);
    // as markup it would be "Akce <mléko>", and narrower
    QVERIFY(Form1->Label3->sizeHint().width() >=
            QFontMetrics(Form1->Label3->font()).horizontalAdvance(name));
    QCOMPARE(receipt().last(), name + QStringLiteral(" = 3 Kč"));

    QString boxLabel;
    Qt::TextFormat boxFormat = Qt::AutoText;
    RealErrorBox box([&](QMessageBox *open) {
        const auto *label = open->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        boxLabel = label->text();
        boxFormat = label->textFormat();
        open->button(QMessageBox::Ok)->click();
    });
    scan(QStringLiteral("222222222"));
    QCOMPARE(boxLabel, QStringLiteral("'<b>5</b>' is not a valid floating point value."));
    QCOMPARE(boxFormat, Qt::PlainText);
}

QTEST_MAIN(ScanningTest)
#include "tst_scanning.moc"

// Item entry: the code watch, the lookup in the product list, and what a lookup changes or, when
// it fails, leaves alone.

#include "testsupport.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QFontMetrics>
#include <QTest>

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
    recorded().onReport = [](const QString &) { lookupRunningAtReports.append(Form1->Timer2->isEnabled()); };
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
    void pictureFailureKeepsSubtotalAndPane();
    void codeFieldKeepsFocusAgainstMouseClicks();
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
    QVERIFY(Form1->Label3->width() >= QFontMetrics(Form1->Label3->font()).horizontalAdvance(Form1->Label3->text()));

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
    writeProducts(checkout.data, {"111111111", "Mléko", "21,50", "rohlik.bmp",
                                  "222222222", "Máslo", "54,90", "rohlik.bmp",
                                  "111111111", "Mléko akce", "19,90", "chleba.jpg"});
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
    recorded().onReport = [&](const QString &) { tonesAtReport.append(qsizetype(recorded().tones.size())); };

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
    QTest::addRow("an empty price")
        << QByteArray("123456789\r\nSýr\r\n\r\nrohlik.bmp\r\n") << "'' is not a valid floating point value.";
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

    QTest::keyClick(Form1->Edit1, '8'); // the next scan's first character replaces the code
    QCOMPARE(Form1->Edit1->text(), QStringLiteral("8"));
    QVERIFY(Form1->Timer1->isEnabled());
    QTest::keyClick(Form1->Edit1, '5');
    QVERIFY(Form1->Timer1->isEnabled());
}

void ScanningTest::pictureFailureKeepsSubtotalAndPane()
{
    Checkout checkout;
    writeProducts(checkout.data, {"111111111", "Pivo", "18,90", "chybi.bmp",
                                  "222222222", "Víno", "99", "vino.png"});
    signIn();
    watchLookupTimerAtReports();
    scan(QStringLiteral("111111111"));
    scan(QStringLiteral("222222222")); // the field has changed, so the watch runs again
    QCOMPARE(recorded().reports.size(), 2);
    QVERIFY2(recorded().reports[0].contains(u"obrazky/chybi.bmp"), qPrintable(recorded().reports[0]));
    QCOMPARE(recorded().reports[1], QStringLiteral("Unknown picture file extension (.png)"));
    QCOMPARE(lookupRunningAtReports, QList<bool>({false, false}));
    QCOMPARE(receipt().mid(receipt().size() - 2), QStringList({"Pivo = 18,90 Kč", "Víno = 99 Kč"}));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("117,9"));
    QCOMPARE(Form1->Image1->picture().size(), logoSize);
    QCOMPARE(Form1->Edit1->selectedText(), QStringLiteral("222222222"));
    QVERIFY(!Form1->Timer1->isEnabled());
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

QTEST_MAIN(ScanningTest)
#include "tst_scanning.moc"

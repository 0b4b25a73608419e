// Sign-in, the receipt header it fills, the change of cashier, and the cashier picture.

#include "testsupport.h"

#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QTest>

namespace {
// What a marker line turns into while the cashier window still holds its initial name and register
// number. Tests that change either field spell out their own line.
const QString defaultCashierLine = QStringLiteral("Pokladna: 24   Pokladník: Ředivoj");
} // namespace

class SignInTest : public QObject {
    Q_OBJECT
public:
    // QtTest calls initMain before it creates the application object, so settings that are read at
    // that moment are already in place.
    static void initMain() { setTestEnvironment(); }

private slots:
    void signInSwitchesWindowsAndFillsHeader();
    void signInAcceptsEmptyNameAndRegisterNumber();
    void changeOfCashierKeepsPurchaseUntilNextSignIn();
    void header_data();
    void header();
    void missingTemplateAtSignInLeavesWindowsSwitchedAndReceiptEmpty();
    void cashierPictureFollowsChoice();
    void cashierPictureFollowsFileChanges();
    void cashierPictureFailureIsReportedOnceUntilSuccessOrNewChoice();
};

void SignInTest::signInSwitchesWindowsAndFillsHeader()
{
    Checkout checkout;
    signIn();
    QVERIFY(!Form2->isVisible());
    QVERIFY(Form1->isVisible());
    QVERIFY(Form1->Edit1->isEnabled());
    // focusWidget() is the window's own record of its focus child, so the check holds even when
    // the window is not the active one.
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);
    // The third of the four template lines is the marker, and the empty second line must survive.
    // The next test relies on this position when it reads receipt().at(2).
    QCOMPARE(receipt(), QStringList({"ROHLÍČEK", "", defaultCashierLine, "----"}));
    // sign-in leaves the current item, the subtotal and the pane alone
    QCOMPARE(Form1->Label3->text(), QStringLiteral("---"));
    QCOMPARE(Form1->Label5->text(), QStringLiteral("0"));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("0"));
    QCOMPARE(Form1->Image1->picture().size(), logoSize);
    QVERIFY(recorded().reports.isEmpty());
}

void SignInTest::signInAcceptsEmptyNameAndRegisterNumber()
{
    Checkout checkout;
    Form2->Edit1->clear();
    Form2->Edit2->clear();
    signIn();
    QVERIFY(Form1->isVisible());
    // The fixed text stays when both fields are empty: one space after the first colon and the
    // three separating spaces leave four in a row.
    QCOMPARE(receipt().at(2), QStringLiteral("Pokladna:    Pokladník: "));
}

void SignInTest::changeOfCashierKeepsPurchaseUntilNextSignIn()
{
    Checkout checkout;
    signIn();
    scan(rollCode);
    // Taken after the scan and before the button, so the comparison below shows that changing the
    // cashier does not touch the receipt.
    const QStringList purchase = receipt();

    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    QVERIFY(Form2->isVisible());
    QVERIFY(!Form1->isVisible());
    QVERIFY(!Form1->Edit1->isEnabled());
    QCOMPARE(receipt(), purchase);
    QCOMPARE(Form1->Label3->text(), QStringLiteral("Rohlík tukový"));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("2,9"));
    QCOMPARE(Form1->Image1->picture().size(), rollPictureSize);

    // Name, number and template all change before the second sign-in. The expected receipt then
    // proves that the fields and the file are read anew and that the old text is replaced, not
    // added to, while subtotal and current item carry on.
    Form2->Edit1->setText(QStringLiteral("Žofie"));
    Form2->Edit2->setText(QStringLiteral("7"));
    checkout.data.writeLines(QStringLiteral("uctenka.txt"),
                             {QStringLiteral("§"), QStringLiteral("NOVÁ")});
    signIn();
    QCOMPARE(receipt(), QStringList({"Pokladna: 7   Pokladník: Žofie", "NOVÁ"}));
    QCOMPARE(Form1->Label6->text(), QStringLiteral("2,9"));
    QCOMPARE(Form1->Label3->text(), QStringLiteral("Rohlík tukový"));
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);
}

void SignInTest::header_data()
{
    // Raw bytes, so that each row controls the encoding and the line ends itself.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QString cashier = defaultCashierLine;
    QTest::addRow("no marker: copied as it is")
        << QByteArray("OBCHOD\r\n\r\n  Praha 2\r\n") << QStringList{"OBCHOD", "", "  Praha 2"};
    QTest::addRow("text after the marker is dropped")
        << QByteArray("A\r\n\xA7 pokladna a jm\xE9no\r\nB\r\n") << QStringList{"A", cashier, "B"};
    // Two markers on one line still give one cashier line, and the last line counts although no
    // line end follows it: four lines in, four out.
    QTest::addRow("every marker, wherever it stands")
        << QByteArray("\xA7\r\nA\r\n\xA7\xA7\r\n\xA7")
        << QStringList{cashier, "A", cashier, cashier};
    // Four line ends make four lines. The last one closes the fourth line and does not open a
    // fifth.
    QTest::addRow("empty lines first and last stay")
        << QByteArray("\r\n\r\nA\r\n\r\n") << QStringList{"", "", "A", ""};
    // Bytes 0x80 to 0x9F are letters in Windows-1250 but control characters in ISO 8859-2, so this
    // row tells the two encodings apart.
    QTest::addRow("Windows-1250 text")
        << QByteArray("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2\r\n")
        << QStringList{QStringLiteral("Příliš žluťoučký kůň")};
    // A line is a marker line by its first byte. Here the lines start with 0xC2 and with a space,
    // so both are copied as text although 0xA7 follows later.
    QTest::addRow("the marker is the byte, not a character written otherwise")
        << QByteArray("\xC2\xA7 UTF-8\r\n x\xA7\r\n")
        << QStringList{QStringLiteral("Â§ UTF-8"), QStringLiteral(" x§")};
    // No bytes give no lines at all, not a single empty one.
    QTest::addRow("empty template") << QByteArray() << QStringList{};
}

void SignInTest::header()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    Checkout checkout;
    checkout.data.write(QStringLiteral("uctenka.txt"), bytes);
    signIn();
    QCOMPARE(receipt(), lines);
    QVERIFY(recorded().reports.isEmpty());
}

void SignInTest::missingTemplateAtSignInLeavesWindowsSwitchedAndReceiptEmpty()
{
    Checkout checkout;
    // The first sign-in fills the receipt, so finding it empty after the second shows that a
    // failed read clears the old text.
    signIn();
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    checkout.data.remove(QStringLiteral("uctenka.txt"));
    signIn();
    QVERIFY(!Form2->isVisible());
    QVERIFY(Form1->isVisible());
    QVERIFY(Form1->Edit1->isEnabled());
    QCOMPARE(receipt(), QStringList());
    QCOMPARE(recorded().reports, QStringList({"File not found."}));
}

void SignInTest::cashierPictureFollowsChoice()
{
    Checkout checkout;
    // The test ticks after each choice because the timer's tick loads the picture. The pictures
    // are told apart by their size alone.
    tick(Form2->Timer1);
    QCOMPARE(Form2->Image1->picture().size(), manPictureSize);
    QTest::mouseClick(Form2->RadioButton2, Qt::LeftButton);
    QVERIFY(Form2->RadioButton2->isChecked());
    QVERIFY(!Form2->RadioButton1->isChecked());
    tick(Form2->Timer1);
    QCOMPARE(Form2->Image1->picture().size(), womanPictureSize);
    QTest::mouseClick(Form2->RadioButton1, Qt::LeftButton);
    tick(Form2->Timer1);
    QCOMPARE(Form2->Image1->picture().size(), manPictureSize);
    QVERIFY(recorded().reports.isEmpty());
}

// The picture is taken from the file at every tick: a changed file shows at the next one, also
// while the cashier window is hidden.
void SignInTest::cashierPictureFollowsFileChanges()
{
    Checkout checkout;
    signIn();
    tick(Form2->Timer1);
    QCOMPARE(Form2->Image1->picture().size(), manPictureSize);
    // The new size has to differ from manPictureSize, or the old picture would pass for the new
    // one.
    checkout.data.writePicture(QStringLiteral("obrazky/muz.bmp"), QSize(7, 8));
    tick(Form2->Timer1);
    QCOMPARE(Form2->Image1->picture().size(), QSize(7, 8));
}

void SignInTest::cashierPictureFailureIsReportedOnceUntilSuccessOrNewChoice()
{
    Checkout checkout;
    // A good load first, so that there is a picture for the later failures to leave standing.
    tick(Form2->Timer1);
    checkout.data.write(QStringLiteral("obrazky/muz.bmp"), "not a bitmap");
    // Three failing ticks in a row may add one report between them.
    for (int i = 0; i < 3; ++i)
        tick(Form2->Timer1);
    QCOMPARE(recorded().reports.size(), 1);
    QCOMPARE(Form2->Image1->picture().size(), manPictureSize);

    // a new choice that loads, then back to the failing one: reported again, once
    QTest::mouseClick(Form2->RadioButton2, Qt::LeftButton);
    tick(Form2->Timer1);
    QCOMPARE(Form2->Image1->picture().size(), womanPictureSize);
    QTest::mouseClick(Form2->RadioButton1, Qt::LeftButton);
    tick(Form2->Timer1);
    // The second failing tick must stay silent: one report from before plus one for the renewed
    // choice makes two.
    tick(Form2->Timer1);
    QCOMPARE(recorded().reports.size(), 2);

    // a success of the same choice, then a failure again
    checkout.data.writePicture(QStringLiteral("obrazky/muz.bmp"), manPictureSize);
    // Loading adds no report but ends the run of failures, so the next failure is reported
    // although the choice has not changed.
    tick(Form2->Timer1);
    QCOMPARE(recorded().reports.size(), 2);
    // A missing file is the other way to fail, after the unreadable one above. It brings the count
    // to three.
    checkout.data.remove(QStringLiteral("obrazky/muz.bmp"));
    tick(Form2->Timer1);
    tick(Form2->Timer1);
    QCOMPARE(recorded().reports.size(), 3);
    QVERIFY2(recorded().reports.last().contains(u"obrazky/muz.bmp"),
             qPrintable(recorded().reports.last()));
    QCOMPARE(Form2->Image1->picture().size(), manPictureSize);
}

QTEST_MAIN(SignInTest)
#include "tst_signin.moc"

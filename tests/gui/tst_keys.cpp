// Every key that a scanner or a hand types reaches the code field, whatever the till is doing
// when it comes: a tone, a lookup, an error box opening or open.

#include "testsupport.h"

#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

const QString rollLine = QStringLiteral("Rohlík tukový = 2,90 Kč");
const QString breadLine = QStringLiteral("Chléb kmínový = 39,90 Kč");

// Lets everything waiting run: keys the window system held, posted keys, the watch and lookups
// that the keys set going.
void tillSettles()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        lookupsRun();
    }
}

// The keys a scanner ends a code with: "\r" Enter, "\n" a line feed (Ctrl+J), "\t" Tab, "E" the
// keypad's Enter.
void scannerEnds(const QString &suffix)
{
    for (QChar key : suffix) {
        switch (key.unicode()) {
        case u'\r': scannerPresses(Qt::Key_Return); break;
        case u'\t': scannerPresses(Qt::Key_Tab); break;
        case u'E': QTest::keyClick(widgetWithFocus(), Qt::Key_Enter, Qt::KeypadModifier); break;
        case u'\n':
            QTest::sendKeyEvent(QTest::Click, widgetWithFocus(), Qt::Key_J, QStringLiteral("\n"),
                                Qt::ControlModifier);
            break;
        }
    }
}

// A keypad with Num Lock off sends, for each digit, the key printed below it.
void keypadTypesWithoutNumLock(const QString &digits)
{
    const Qt::Key keys[] = {Qt::Key_Insert, Qt::Key_End,   Qt::Key_Down,  Qt::Key_PageDown,
                            Qt::Key_Left,   Qt::Key_Clear, Qt::Key_Right, Qt::Key_Home,
                            Qt::Key_Up,     Qt::Key_PageUp};
    for (QChar digit : digits)
        QTest::keyClick(widgetWithFocus(), keys[digit.digitValue()], Qt::KeypadModifier);
}

// When the next scan comes while the till is busy with the one before.
enum class Busy { Lookup, Tone, BoxOpenBehind, BoxOpenInto };

// How a cashier closes an error box: Enter alone, Escape, or a click on OK.
enum class CashierCloses { ByEnter, ByEscape, ByClick };

void cashierCloses(QMessageBox *box, CashierCloses how)
{
    switch (how) {
    case CashierCloses::ByEnter: QTest::keyClick(box->focusWidget(), Qt::Key_Return); break;
    case CashierCloses::ByEscape: QTest::keyClick(box->focusWidget(), Qt::Key_Escape); break;
    case CashierCloses::ByClick:
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Busy)
Q_DECLARE_METATYPE(CashierCloses)

class KeysTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void scanWhileTillIsBusyReachesTheReceipt_data();
    void scanWhileTillIsBusyReachesTheReceipt();
    void openBoxAloneTakesMouseAndClose();
    void terminatorEndsTheCode_data();
    void terminatorEndsTheCode();
    void codeTypedByHandIsLookedUpWhole_data();
    void codeTypedByHandIsLookedUpWhole();
    void listedCodeInOtherFormsIsFound_data();
    void listedCodeInOtherFormsIsFound();
};

// A scan comes while the one before is being looked up, while the tone for an unknown code
// sounds (the box not yet up), or while the box of an unknown code or of a failed lookup is open,
// its keys sent to the checkout window (which has the keyboard until the window manager gives it
// to the box) or to the box. Every key arrives, in order; the box waits for the cashier, however
// the scan goes on, and the scan is looked up once the cashier has closed it.
void KeysTest::scanWhileTillIsBusyReachesTheReceipt_data()
{
    QTest::addColumn<QString>("firstCode");
    QTest::addColumn<Busy>("busy");
    QTest::addColumn<CashierCloses>("closes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("boxes");
    const QString unknown = QStringLiteral("999999999");
    const QStringList unknownBox{"Kód 999999999 není v seznamu zboží."};
    QTest::addRow("during a lookup") << rollCode << Busy::Lookup << CashierCloses::ByEnter
                                     << QStringList{rollLine, breadLine} << QStringList();
    QTest::addRow("during the unknown-code tone")
        << unknown << Busy::Tone << CashierCloses::ByEnter << QStringList{breadLine} << unknownBox;
    QTest::addRow("into the window behind an open box")
        << unknown << Busy::BoxOpenBehind << CashierCloses::ByEscape << QStringList{breadLine}
        << unknownBox;
    QTest::addRow("into an open box") << unknown << Busy::BoxOpenInto << CashierCloses::ByClick
                                      << QStringList{breadLine} << unknownBox;
    QTest::addRow("into the box of a failed lookup")
        << "111111111" << Busy::BoxOpenInto << CashierCloses::ByEnter << QStringList{breadLine}
        << QStringList{"'2.5' is not a valid floating point value."};
}

void KeysTest::scanWhileTillIsBusyReachesTheReceipt()
{
    QFETCH(QString, firstCode);
    QFETCH(Busy, busy);
    QFETCH(CashierCloses, closes);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, boxes);
    Checkout checkout;
    checkout.data.writeLines(QStringLiteral("data.txt"),
                             {rollCode, "Rohlík tukový", "2,90", "rohlik.bmp", breadCode,
                              "Chléb kmínový", "39,90", "chleba.jpg", "111111111", "Sýr", "2.5",
                              "rohlik.bmp"});
    signIn();
    const QStringList before = receipt();
    const QString nextScan = breadCode + u'\r';
    recorded().tonesTakeTheirTime = true;
    if (busy == Busy::Tone)
        recorded().onTone = [&](const Tone &) { scannerTypesMeanwhile(nextScan); };
    bool openAfterTheScan = false;
    RealErrorBox box([&](QMessageBox *open) {
        if (busy == Busy::BoxOpenBehind)
            scannerTypesMeanwhile(nextScan, Form1);
        else if (busy == Busy::BoxOpenInto)
            scannerTypesMeanwhile(nextScan, open);
        QTest::qWait(300); // the scan's keys have come meanwhile
        openAfterTheScan = open->isVisible();
        QCOMPARE(receipt(), before);
        cashierCloses(open, closes);
    });

    if (busy == Busy::Lookup)
        scannerTypesMeanwhile(nextScan); // comes while the first code's lookup runs
    scannerTypes(firstCode);
    scannerPresses(Qt::Key_Return);
    tillSettles();

    QCOMPARE(box.texts, boxes);
    QCOMPARE(openAfterTheScan, !boxes.isEmpty());
    QCOMPARE(receipt(), before + lines);
    QCOMPARE(Form1->Edit1->text(), QString());
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);
}

// The box is not modal (keys sent to a window behind a modal box are lost), so it blocks the
// other windows itself: a click on a button, a key for a focused button and a close of the window
// behind it do nothing while it is open.
void KeysTest::openBoxAloneTakesMouseAndClose()
{
    Checkout checkout;
    signIn();
    const QStringList before = receipt();
    bool closeRefused = false;
    RealErrorBox box([&](QMessageBox *open) {
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        Form1->Button1->setFocus();
        QTest::keyClick(Form1->windowHandle(), Qt::Key_Space);
        closeRefused = !Form1->windowHandle()->close();
        open->button(QMessageBox::Ok)->click();
    });
    scan(QStringLiteral("999999999"));

    QCOMPARE(box.texts.size(), 1);
    QVERIFY(closeRefused);
    QVERIFY(Form1->isVisible());
    QCOMPARE(receipt(), before);
    QCOMPARE(recorded().tones.size(), std::size_t(1)); // the unknown code's alone
}

// Two scans within one lookup delay: a terminator after the first makes them two codes, looked up
// one after the other; without one they are one code. A code too short to be looked up, ended,
// is replaced by the next.
void KeysTest::terminatorEndsTheCode_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("lines");
    const QStringList both{rollLine, breadLine};
    QTest::addRow("Enter") << rollCode << "\r" << breadCode << both;
    QTest::addRow("keypad Enter") << rollCode << "E" << breadCode << both;
    QTest::addRow("Tab") << rollCode << "\t" << breadCode << both;
    QTest::addRow("CR LF") << rollCode << "\r\n" << breadCode << both;
    QTest::addRow("LF") << rollCode << "\n" << breadCode << both;
    QTest::addRow("no terminator: one code")
        << rollCode.left(6) << "" << rollCode.mid(6) << QStringList{rollLine};
    QTest::addRow("a short code ended") << "12"
                                        << "\r" << breadCode << QStringList{breadLine};
}

void KeysTest::terminatorEndsTheCode()
{
    QFETCH(QString, first);
    QFETCH(QString, suffix);
    QFETCH(QString, second);
    QFETCH(QStringList, lines);
    Checkout checkout;
    signIn();
    const QStringList before = receipt();
    scannerTypes(first);
    scannerEnds(suffix);
    tick(Form1->Timer1);
    scannerTypes(second); // 0.4 s later, the lookup still pending
    scannerEnds(suffix);
    tick(Form1->Timer1);
    if (Form1->Timer2->isEnabled())
        tick(Form1->Timer2);
    tillSettles();

    QCOMPARE(receipt(), before + lines);
    QVERIFY(recorded().reports.isEmpty());
    QCOMPARE(Form1->Edit1->text(), QString());
}

// A torn label: the cashier types the code, a key at a time, on the real timers. The lookup waits
// the whole lookup delay after the last key, however long the cashier takes between keys (up to
// the delay). A machine that stalls the test past the delay between two keys ends the code
// rightly: the row cannot judge then, and says so.
void KeysTest::codeTypedByHandIsLookedUpWhole_data()
{
    QTest::addColumn<int>("msPerKey");
    QTest::addRow("400 ms a key") << 400;
    QTest::addRow("900 ms a key") << 900;
}

void KeysTest::codeTypedByHandIsLookedUpWhole()
{
    QFETCH(int, msPerKey);
    Checkout checkout;
    signIn();
    const QStringList before = receipt();
    // The first eight keys start no lookup whatever their pace: they come at once here.
    scannerTypes(rollCode.left(8));
    QElapsedTimer sinceKey;
    sinceKey.start();
    for (QChar key : rollCode.mid(8)) {
        QTest::qWait(msPerKey);
        if (sinceKey.elapsed() >= Form1->Timer2->interval())
            QSKIP("the machine stalled the test longer than the lookup delay between two keys");
        QCOMPARE(receipt(), before); // nothing looked up before the code is whole
        scannerTypes(QString(key));
        sinceKey.restart();
    }
    QTRY_COMPARE_WITH_TIMEOUT(receipt(), before + QStringList{rollLine}, 3000);
    QVERIFY(recorded().reports.isEmpty());
    QCOMPARE(Form1->Edit1->text(), QString());
}

// A listed code typed otherwise: behind the symbology identifier a scanner may send, after keys
// pressed by accident seconds before the scan, on a keypad with Num Lock off (into the field, or
// with a button focused). A code listed as typed wins over its other readings.
void KeysTest::listedCodeInOtherFormsIsFound_data()
{
    QTest::addColumn<QString>("before"); // typed a while before the scan
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<bool>("onKeypad");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("line");
    QTest::addRow("symbology identifier") << ""
                                          << "]E0" + rollCode << false << "Edit1" << rollLine;
    QTest::addRow("keys pressed before") << "12" << rollCode << false << "Edit1" << rollLine;
    QTest::addRow("keypad, Num Lock off") << "" << rollCode << true << "Edit1" << rollLine;
    QTest::addRow("keypad, Num Lock off, a button focused")
        << "" << rollCode << true << "Button2" << rollLine;
    QTest::addRow("listed as typed") << ""
                                     << "]A0123456789" << false << "Edit1"
                                     << "Sleva = 1 Kč";
}

void KeysTest::listedCodeInOtherFormsIsFound()
{
    QFETCH(QString, before);
    QFETCH(QString, scanned);
    QFETCH(bool, onKeypad);
    QFETCH(QString, focused);
    QFETCH(QString, line);
    Checkout checkout;
    checkout.data.writeLines(QStringLiteral("data.txt"),
                             {rollCode, "Rohlík tukový", "2,90", "rohlik.bmp", breadCode,
                              "Chléb kmínový", "39,90", "chleba.jpg", "]A0123456789", "Sleva", "1",
                              "rohlik.bmp"});
    signIn();
    const QStringList receiptBefore = receipt();
    if (!before.isEmpty()) {
        scannerTypes(before);
        tick(Form1->Timer1);
        QTest::qWait(1100); // longer than the lookup delay
    }
    Form1->findChild<QWidget *>(focused)->setFocus(Qt::TabFocusReason);
    if (onKeypad)
        keypadTypesWithoutNumLock(scanned);
    else
        scannerTypes(scanned);
    lookupsRun();

    QCOMPARE(receipt(), receiptBefore + QStringList{line});
    QVERIFY(recorded().reports.isEmpty());
    QCOMPARE(Form1->Edit1->text(), QString());
}

QTEST_MAIN(KeysTest)
#include "tst_keys.moc"

// What the platform layer gives the windows: the error reporting and its guard, timers, the
// picture pane and the receipt box.

#include "testsupport.h"

#include "platform/errorreport.h"
#include "platform/guard.h"
#include "platform/picturepane.h"
#include "platform/placement.h"
#include "platform/receipt.h"
#include "platform/timer.h"
#include "windows/Unit1.h"

#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

class CountPaints : public QObject {
public:
    explicit CountPaints(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

QColor colourAt(QWidget *widget, int x, int y)
{
    return widget->grab().toImage().pixelColor(x, y);
}

// Timers at the resolution that write their names into one log as they tick. Each tick changes
// something that the program sees (an event, as a changed control sends one), so that the
// heartbeat, which rests while nothing happens, goes on beating.
class TickLog {
public:
    Timer *add(const QString &name, bool enabled = true)
    {
        auto *timer = new Timer(1, &owner_);
        QObject::connect(timer, &Timer::timeout, [this, name] {
            ticks.append(name);
            QCoreApplication::postEvent(&owner_, new QEvent(QEvent::User));
        });
        timer->setEnabled(enabled);
        return timer;
    }
    QString first(int count) const { return ticks.mid(0, count).join(u' '); }

    QStringList ticks;

private:
    QObject owner_;
};

} // namespace

class PlatformTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void fullStop_data();
    void fullStop();
    void guardReportsWhatHandlersThrow();
    void messageBoxShowsOneReportAtATime();
    void messageBoxShowsTheStartOfAHugeText();
    void enablingRunningTimerDoesNotRestartIt();
    void shortTimersTickTogetherInCreationOrder();
    void handlerChangesLaterTimerWithinOneTick_data();
    void handlerChangesLaterTimerWithinOneTick();
    void handlerInNestedLoopLetsOtherShortTimersTick();
    void heartbeatRestsUntilSomethingHappens_data();
    void heartbeatRestsUntilSomethingHappens();
    void pictureFileChangedOnDiskWakesTheTimerThatLoadsIt();
    void paneDrawsPictureAtItsOwnSizeFromTopLeft();
    void paneKeepsPictureWhenLoadFails();
    void paneSkipsUnchangedFileButTakesChangedOne();
    void receiptKeepsEmptyLines();
    void receiptWrapsAndKeepsNewestLineInView();
    void windowIsMovedInJustEnoughToBeWhole_data();
    void windowIsMovedInJustEnoughToBeWhole();
};

// A full stop is added when the last character sorts after ".".
void PlatformTest::fullStop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // row, text, shown
    const char *const rows[][3] = {
        {"letter", "File not found", "File not found."},
        {"Czech letter", "není v seznamu zboží", "není v seznamu zboží."},
        {"digit", "Error 5", "Error 5."},
        {"slash", "obrazky/", "obrazky/."},
        {"full stop", "Done.", "Done."},
        {"bracket", "extension (.png)", "extension (.png)"},
        {"hyphen", "a -", "a -"},
        {"empty", "", ""},
    };
    for (const auto &[row, text, shown] : rows)
        QTest::newRow(row) << text << shown;
}

void PlatformTest::fullStop()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    installRecorders();
    reportError(text);
    QCOMPARE(recorded().reports, QStringList({shown}));
}

void PlatformTest::guardReportsWhatHandlersThrow()
{
    installRecorders();
    runGuarded([] { throw std::runtime_error("Kód chybí"); });
    runGuarded([] { throw 42; });
    bool ran = false;
    runGuarded([&] { ran = true; });
    QVERIFY(ran);
    QCOMPARE(recorded().reports, QStringList({"Kód chybí.", "Unknown error."}));
}

// A report while a box is open waits for it to close instead of stacking a second box on it.
void PlatformTest::messageBoxShowsOneReportAtATime()
{
    setErrorReporter(makeMessageBoxReporter());
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon;
        qsizetype buttons;
    };
    QList<Seen> seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = openErrorBox();
        if (!box)
            return;
        seen.append({box->windowTitle(), box->text(), box->icon(), box->buttons().size()});
        if (seen.size() == 1) {
            reportError(QStringLiteral("second")); // comes while the first box is open
            const QWidgetList windows = QApplication::topLevelWidgets();
            QCOMPARE(std::count_if(windows.begin(), windows.end(),
                                   [](QWidget *w) {
                                       return qobject_cast<QMessageBox *>(w) && w->isVisible();
                                   }),
                     1);
        }
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    reportError(QStringLiteral("first"));
    poll.stop();

    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].text, QStringLiteral("first."));
    QCOMPARE(seen[1].text, QStringLiteral("second."));
    QCOMPARE(seen[0].title, QStringLiteral("tst_platform"));
    QCOMPARE(seen[0].icon, QMessageBox::Critical);
    QCOMPARE(seen[0].buttons, qsizetype(1));
    installRecorders();
}

// Switched on again every 30 ms, a timer of 100 ms still ticks every 100 ms: were it restarted,
// it would never tick.
void PlatformTest::enablingRunningTimerDoesNotRestartIt()
{
    Timer timer(100);
    int ticks = 0;
    QObject::connect(&timer, &Timer::timeout, [&] { ++ticks; });
    timer.setEnabled(true);
    for (int i = 0; i < 16; ++i) {
        QTest::qWait(30);
        timer.setEnabled(true);
    }
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    timer.setEnabled(false);
    QVERIFY(!timer.isEnabled());
}

// One wake-up ticks every short timer, in the order they were created, whatever the order they
// were enabled in; enabling one again adds no second tick.
void PlatformTest::shortTimersTickTogetherInCreationOrder()
{
    TickLog log;
    Timer *a = log.add(QStringLiteral("A"), false);
    Timer *b = log.add(QStringLiteral("B"), false);
    Timer *c = log.add(QStringLiteral("C"), false);
    for (Timer *timer : {c, b, a, c, b, a})
        timer->setEnabled(true);
    for (Timer *timer : {a, b, c}) {
        QCOMPARE(timer->interval(), 1); // as designed, though it ticks at the resolution
        QVERIFY(timer->isEnabled());
    }
    QTRY_VERIFY(log.ticks.size() >= 9);
    QCOMPARE(log.first(9), QStringLiteral("A B C A B C A B C"));

    b->setEnabled(false);
    QVERIFY(!b->isEnabled());
    log.ticks.clear();
    QTRY_VERIFY(log.ticks.size() >= 4);
    QCOMPARE(log.first(4), QStringLiteral("A C A C"));
}

// At its first tick A's handler changes another timer; B was created after A, C after B.
void PlatformTest::handlerChangesLaterTimerWithinOneTick_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("ticks");
    // row, change, ticks
    const char *const rows[][3] = {
        {"B disabled: not ticked in the same beat", "disable B", "A A A"},
        {"B destroyed", "destroy B", "A A A"},
        {"C enabled: first tick at the next beat", "enable C", "A B A B C"},
    };
    for (const auto &[row, change, ticks] : rows)
        QTest::newRow(row) << change << ticks;
}

void PlatformTest::handlerChangesLaterTimerWithinOneTick()
{
    QFETCH(QString, change);
    QFETCH(QString, ticks);
    TickLog log;
    Timer *a = log.add(QStringLiteral("A"));
    Timer *b = log.add(QStringLiteral("B"));
    Timer *c = log.add(QStringLiteral("C"), false);
    QObject::connect(a, &Timer::timeout, [&, changed = false]() mutable {
        if (std::exchange(changed, true))
            return;
        if (change == u"disable B")
            b->setEnabled(false);
        if (change == u"destroy B")
            delete b;
        if (change == u"enable C")
            c->setEnabled(true);
    });
    const qsizetype count = ticks.count(u' ') + 1;
    QTRY_VERIFY(log.ticks.size() >= count);
    QCOMPARE(log.first(count), ticks);
}

// A handler that waits in a nested event loop (as behind a message box) is not ticked again
// meanwhile, and the other short timers go on ticking.
void PlatformTest::handlerInNestedLoopLetsOtherShortTimersTick()
{
    TickLog log;
    Timer *a = log.add(QStringLiteral("A"));
    log.add(QStringLiteral("B"));
    bool waiting = false;
    bool reentered = false;
    qsizetype ticksWhileWaiting = 0;
    QObject::connect(a, &Timer::timeout, [&, waited = false]() mutable {
        reentered |= waiting;
        if (std::exchange(waited, true))
            return;
        waiting = true;
        const qsizetype before = log.ticks.size();
        QTest::qWait(200);
        ticksWhileWaiting = log.ticks.size() - before;
        waiting = false;
    });
    QTRY_VERIFY(log.ticks.count(u"A") >= 2);
    QVERIFY(!reentered);
    QVERIFY2(ticksWhileWaiting >= 3, qPrintable(QString::number(ticksWhileWaiting)));
    QCOMPARE(log.ticks.mid(1, ticksWhileWaiting), QStringList(ticksWhileWaiting, "B"));
}

// The error box of a megabyte's text comes up at once, with the text's beginning.
void PlatformTest::messageBoxShowsTheStartOfAHugeText()
{
    setErrorReporter(makeMessageBoxReporter());
    QString shown;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = openErrorBox()) {
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start();
    reportError(QStringLiteral("'") + QString(1 << 20, u'7') +
                QStringLiteral("x' is not a valid floating point value"));
    poll.stop();
    installRecorders();
    QVERIFY2(shown.size() < 1000, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.startsWith(QStringLiteral("'777")));
}

// A short timer whose handler changes nothing is not ticked again and again while nothing
// happens; the next event of any kind, or a wake-up without one, brings its next tick.
void PlatformTest::heartbeatRestsUntilSomethingHappens_data()
{
    QTest::addColumn<bool>("postsEvent");
    QTest::addRow("an event") << true;
    QTest::addRow("a wake-up") << false;
}

void PlatformTest::heartbeatRestsUntilSomethingHappens()
{
    QFETCH(bool, postsEvent);
    QObject owner;
    auto *timer = new Timer(1, &owner);
    int ticks = 0;
    QObject::connect(timer, &Timer::timeout, [&] { ++ticks; });
    timer->setEnabled(true);
    QTRY_VERIFY(ticks >= 1);
    QTest::qWait(20 * timerResolutionMs);
    const int settled = ticks;
    QVERIFY2(settled <= 3, qPrintable(QString::number(settled)));
    QTest::qWait(20 * timerResolutionMs);
    QCOMPARE(ticks, settled);

    if (postsEvent)
        QCoreApplication::postEvent(&owner, new QEvent(QEvent::User));
    else
        Timer::wakeHeartbeat();
    QTRY_VERIFY(ticks > settled);
    QVERIFY(timer->isEnabled());
}

// While the heartbeat rests, a picture file written anew on disk still reaches the timer that
// reloads it, as the cashier picture's timer does.
void PlatformTest::pictureFileChangedOnDiskWakesTheTimerThatLoadsIt()
{
    DataFolder data;
    data.writePicture(QStringLiteral("obrazky/muz.bmp"), QSize(10, 10));
    PicturePane pane;
    Timer timer(1);
    QObject::connect(&timer, &Timer::timeout,
                     [&] { pane.loadFromFile(QStringLiteral("obrazky/muz.bmp")); });
    timer.setEnabled(true);
    QTRY_COMPARE(pane.picture().size(), QSize(10, 10));
    QTest::qWait(20 * timerResolutionMs); // settled: the heartbeat rests

    data.writePicture(QStringLiteral("obrazky/muz.bmp"), QSize(20, 12));
    QTRY_COMPARE(pane.picture().size(), QSize(20, 12));
    QFile::remove(QStringLiteral("obrazky/muz.bmp"));
    data.writePicture(QStringLiteral("obrazky/muz.bmp"), QSize(7, 5)); // a new file in its place
    QTRY_COMPARE(pane.picture().size(), QSize(7, 5));
}

// Neither scaled nor centred: a wide picture is clipped at the pane's right edge, a small one
// sits in the top-left corner.
void PlatformTest::paneDrawsPictureAtItsOwnSizeFromTopLeft()
{
    DataFolder data;
    data.writePicture(QStringLiteral("wide.bmp"), QSize(30, 10), Qt::red);
    PicturePane pane;
    pane.resize(20, 20);
    pane.loadFromFile(QStringLiteral("wide.bmp"));
    QCOMPARE(colourAt(&pane, 0, 0), QColor(Qt::red));
    QCOMPARE(colourAt(&pane, 19, 9), QColor(Qt::red));
    QVERIFY(colourAt(&pane, 19, 10) != QColor(Qt::red));

    data.writePicture(QStringLiteral("small.bmp"), QSize(4, 4), Qt::blue);
    pane.loadFromFile(QStringLiteral("small.bmp"));
    QCOMPARE(colourAt(&pane, 3, 3), QColor(Qt::blue));
    QVERIFY(colourAt(&pane, 4, 4) != QColor(Qt::blue));
    QVERIFY(colourAt(&pane, 10, 10) != QColor(Qt::blue));
    QVERIFY(colourAt(&pane, 0, 0) != QColor(Qt::red)); // the old picture is gone
}

void PlatformTest::paneKeepsPictureWhenLoadFails()
{
    DataFolder data;
    data.write(QStringLiteral("broken.bmp"), "BM broken");
    PicturePane pane;
    pane.loadFromFile(QStringLiteral("obrazky/muz.bmp"));
    for (const char *path : {"obrazky/chybi.bmp", "broken.bmp", "obrazky/muz.png", "obrazky/"}) {
        QVERIFY_THROWS_EXCEPTION(std::exception, pane.loadFromFile(QString::fromLatin1(path)));
        QCOMPARE(pane.picture().size(), manPictureSize);
    }
}

// The cashier picture is loaded at every tick of its timer: an unchanged file must cost neither a
// decode nor a repaint, while a changed, vanished or broken one takes effect at the very next load.
void PlatformTest::paneSkipsUnchangedFileButTakesChangedOne()
{
    DataFolder data;
    PicturePane pane;
    pane.resize(100, 100);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    const QString path = QStringLiteral("obrazky/muz.bmp");
    pane.loadFromFile(path);
    QCoreApplication::processEvents();
    CountPaints paints(&pane);
    for (int i = 0; i < 3; ++i)
        pane.loadFromFile(path);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);

    data.writePicture(path, QSize(5, 6));
    pane.loadFromFile(path);
    QCOMPARE(pane.picture().size(), QSize(5, 6));
    QCoreApplication::processEvents();
    QVERIFY(paints.count > 0);

    data.write(path, "BM broken");
    QVERIFY_THROWS_EXCEPTION(std::exception, pane.loadFromFile(path));
    QVERIFY_THROWS_EXCEPTION(std::exception, pane.loadFromFile(path));
    data.remove(path);
    QVERIFY_THROWS_EXCEPTION(std::exception, pane.loadFromFile(path));
    QCOMPARE(pane.picture().size(), QSize(5, 6));
}

// A box's document always has a first paragraph; an empty first line must still be a line.
void PlatformTest::receiptKeepsEmptyLines()
{
    Checkout checkout;
    QCOMPARE(receipt(), QStringList());
    appendLine(Form1->Memo1, QString());
    QCOMPARE(receipt(), QStringList({""}));
    appendLine(Form1->Memo1, QString());
    appendLine(Form1->Memo1, QStringLiteral("A"));
    QCOMPARE(receipt(), QStringList({"", "", "A"}));
    removeAllLines(Form1->Memo1);
    QCOMPARE(receipt(), QStringList());
    appendLine(Form1->Memo1, QStringLiteral("B"));
    QCOMPARE(receipt(), QStringList({"B"}));
    // many lines at once, as the header's, the same as one by one
    removeAllLines(Form1->Memo1);
    appendLines(Form1->Memo1, {});
    QCOMPARE(receipt(), QStringList());
    appendLines(Form1->Memo1, {"", "C", ""});
    appendLines(Form1->Memo1, {"", "D"});
    QCOMPARE(receipt(), QStringList({"", "C", "", "", "D"}));
}

void PlatformTest::receiptWrapsAndKeepsNewestLineInView()
{
    Checkout checkout;
    signIn();
    QPlainTextEdit *memo = Form1->Memo1;
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QString longLine = QString(28, u' ') + QString(41, u'-');
    for (int i = 0; i < 60; ++i)
        appendLine(memo, QStringLiteral("Položka %1").arg(i));
    appendLine(memo, longLine);
    appendLine(memo, QStringLiteral("poslední"));
    QCoreApplication::processEvents();

    const QTextBlock wrapped = memo->document()->lastBlock().previous();
    QCOMPARE(wrapped.text(), longLine);
    QVERIFY(wrapped.layout()->lineCount() > 1);
    const QTextBlock last = memo->document()->lastBlock();
    QCOMPARE(last.text(), QStringLiteral("poslední"));
    const QRect viewport = memo->viewport()->rect();
    QVERIFY(viewport.contains(memo->cursorRect(QTextCursor(last))));
}

// A frame within the screen's available area stays; one partly outside moves in on each axis
// just enough; one larger than the area keeps its top left edges on it.
void PlatformTest::windowIsMovedInJustEnoughToBeWhole_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("placed");
    // on an area of 960 × 540
    QTest::addRow("fits") << QRect(100, 100, 598, 380) << QPoint(100, 100);
    QTest::addRow("fits exactly") << QRect(362, 160, 598, 380) << QPoint(362, 160);
    QTest::addRow("off the right") << QRect(429, 133, 598, 380) << QPoint(362, 133);
    QTest::addRow("off the right and the bottom")
        << QRect(858, 266, 598, 380) << QPoint(960 - 598, 540 - 380);
    QTest::addRow("off the left and the top") << QRect(-40, -10, 598, 380) << QPoint(0, 0);
    QTest::addRow("larger than the area") << QRect(100, 100, 1200, 700) << QPoint(0, 0);
}

void PlatformTest::windowIsMovedInJustEnoughToBeWhole()
{
    QFETCH(QRect, frame);
    QFETCH(QPoint, placed);
    QCOMPARE(placedWithin(frame, QRect(0, 0, 960, 540)), placed);
}

QTEST_MAIN(PlatformTest)
#include "tst_platform.moc"

// The data folder on a share that is slow or stalls: while a read waits, the windows paint, the
// timers tick and the busy pointer shows, and what the cashier types and clicks meanwhile comes
// in its order once the read is done.
//
// This program's own read below stands in for the C library's: the reads of one file of the data
// folder answer as the test says, as a share's would; every other read goes on to the kernel.
#undef _FORTIFY_SOURCE

#include "testsupport.h"

#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

enum class Answer {
    AtOnce,
    Slowly,      // each read takes a while
    WhenAsked,   // each read waits until the test lets it go on
    WithFailure, // the read fails as a share that went away fails it
};

// How a share answers the reads of one file.
class Share {
public:
    void answer(const QString &file, Answer how)
    {
        const std::lock_guard lock(mutex_);
        file_ = "/" + file.toStdString();
        answer_ = how;
        released_ = false;
    }

    // The reads that wait go on, answered as `how` says.
    void release(Answer how = Answer::AtOnce)
    {
        const std::lock_guard lock(mutex_);
        answer_ = how;
        released_ = true;
        wakeUp_.notify_all();
    }

    // The reads that wait go on, answered as the test said before.
    void letGo()
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
        wakeUp_.notify_all();
    }

    bool readRuns()
    {
        const std::lock_guard lock(mutex_);
        return readsRunning_ > 0;
    }

    // What the read of `fd` meets before it reaches the file: -1 and errno when it fails.
    int meet(int fd)
    {
        std::unique_lock lock(mutex_);
        if (file_.empty() || !names(fd, file_))
            return 0;
        ++readsRunning_;
        const auto done = qScopeGuard([this] { --readsRunning_; });
        if (answer_ == Answer::Slowly) {
            lock.unlock();
            std::this_thread::sleep_for(slowRead);
            lock.lock();
        }
        // A test that fails before it lets the read go on must not hang.
        if (answer_ == Answer::WhenAsked)
            wakeUp_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
        if (answer_ == Answer::WithFailure) {
            errno = EIO;
            return -1;
        }
        return 0;
    }

    static constexpr std::chrono::milliseconds slowRead{700};

private:
    static bool names(int fd, const std::string &file)
    {
        char path[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
        return length > 0 && std::string(path, std::size_t(length)).ends_with(file);
    }

    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::string file_;
    Answer answer_ = Answer::AtOnce;
    bool released_ = false;
    int readsRunning_ = 0;
};

Share &share()
{
    static Share theShare;
    return theShare;
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t size)
{
    if (share().meet(fd) < 0)
        return -1;
    return ::syscall(SYS_read, fd, buffer, size);
}

namespace {

const QString rollLine = QStringLiteral("Rohlík tukový = 2,90 Kč");
const QString breadLine = QStringLiteral("Chléb kmínový = 39,90 Kč");

// Runs `then` once a read of the share's file runs, from the event loop that the window thread
// waits in meanwhile.
void whenReadRuns(std::function<void()> then)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, then] {
        if (!share().readRuns())
            return;
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start();
}

// Runs `atStart` once a read of the share's file runs, and `beforeLettingGo` `ms` later; the reads
// then go on. Each runs from the event loop that the window thread waits in at that moment, which
// may be a read's nested in the first (the cashier picture looked at meanwhile): a wait here
// would keep that read, and all below it, from ending.
void duringRead(std::function<void()> atStart, int ms, std::function<void()> beforeLettingGo)
{
    whenReadRuns([=] {
        atStart();
        QTimer::singleShot(ms, qApp, [beforeLettingGo] {
            const auto letGo = qScopeGuard([] { share().letGo(); });
            beforeLettingGo();
        });
    });
}

class CountPaints : public QObject {
public:
    explicit CountPaints(QWidget *window) { window->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

bool showsBusyPointer()
{
    return QApplication::overrideCursor() &&
           QApplication::overrideCursor()->shape() == Qt::BusyCursor;
}

// Whether `lines` holds `wanted` in this order, perhaps with other lines between them.
bool holdsInOrder(const QStringList &lines, const QStringList &wanted)
{
    qsizetype next = 0;
    for (const QString &line : lines)
        if (next < wanted.size() && line == wanted[next])
            ++next;
    return next == wanted.size();
}

// A scan ended by the scanner's Enter, then a click of "Vyúčtovat", as the cashier gives them.
void scanBreadAndSettle()
{
    QTest::keyClicks(Form1->Edit1, breadCode);
    QTest::keyClick(Form1->Edit1, Qt::Key_Return);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
}

enum class Step { ScanRoll, NewPurchase, CashierPictureChanged };

void take(Step step)
{
    switch (step) {
    case Step::ScanRoll: scan(rollCode); break;
    case Step::NewPurchase: QTest::mouseClick(Form1->Button1, Qt::LeftButton); break;
    case Step::CashierPictureChanged: tick(Form2->Timer1); break;
    }
}

} // namespace

class SlowShareTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void init() { share().answer(QString(), Answer::AtOnce); }
    void windowsGoOnWhileReadWaits_data();
    void windowsGoOnWhileReadWaits();
    void failedReadIsReported_data();
    void failedReadIsReported();
    void windowClosedDuringStalledReadEndsTheProgram();
};

void SlowShareTest::windowsGoOnWhileReadWaits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QStringList>("receiptInOrder");

    const QString settled = QStringLiteral("SOUČET: 42,8 Kč");
    QTest::newRow("product list stalls") << "data.txt" << Answer::WhenAsked << Step::ScanRoll
                                         << QStringList{rollLine, breadLine, settled};
    QTest::newRow("product list is slow") << "data.txt" << Answer::Slowly << Step::ScanRoll
                                          << QStringList{rollLine, breadLine, settled};
    QTest::newRow("product picture stalls") << "rohlik.bmp" << Answer::WhenAsked << Step::ScanRoll
                                            << QStringList{rollLine, breadLine, settled};
    QTest::newRow("new purchase's header stalls")
        << "uctenka.txt" << Answer::WhenAsked << Step::NewPurchase
        << QStringList{"ROHLÍČEK", breadLine, QStringLiteral("SOUČET: 39,9 Kč")};
    QTest::newRow("new purchase's picture stalls")
        << "trhovek.jpg" << Answer::WhenAsked << Step::NewPurchase
        << QStringList{"ROHLÍČEK", breadLine, QStringLiteral("SOUČET: 39,9 Kč")};
    QTest::newRow("cashier picture stalls")
        << "muz.bmp" << Answer::WhenAsked << Step::CashierPictureChanged
        << QStringList{rollLine, breadLine, settled};
}

// While the read waits: the clock and the subtotal colour tick, the window paints, the busy
// pointer shows, and a scan and a click given then wait; after it they come in their order.
void SlowShareTest::windowsGoOnWhileReadWaits()
{
    QFETCH(QString, file);
    QFETCH(Answer, answer);
    QFETCH(Step, step);
    QFETCH(QStringList, receiptInOrder);
    Checkout checkout;
    signIn();
    if (step == Step::CashierPictureChanged) {
        scan(rollCode);
        checkout.data.writePicture(QStringLiteral("obrazky/muz.bmp"), QSize(42, 60));
    }
    CountPaints paints(Form1);
    QSignalSpy clockTicks(Form1->Timer4, &Timer::timeout);
    QSignalSpy colourTicks(Form1->Timer3, &Timer::timeout);
    share().answer(file, answer);
    bool sawRead = false;
    int paintsBefore = 0;
    duringRead(
        [&] {
            sawRead = true;
            paintsBefore = paints.paints;
            Form1->update();
            scanBreadAndSettle();
        },
        1100,
        [&] {
            QVERIFY(clockTicks.count() >= 1);
            QVERIFY(colourTicks.count() >= 1);
            QVERIFY(paints.paints > paintsBefore);
            QVERIFY(showsBusyPointer());
            QVERIFY2(!receipt().contains(breadLine), "a scan came in during the read");
        });
    take(step);
    QVERIFY(sawRead);
    QTRY_VERIFY(holdsInOrder(receipt(), receiptInOrder));
    QCOMPARE(receipt().count(rollLine), receiptInOrder.count(rollLine));
    QCOMPARE(receipt().count(breadLine), 1);
    QTRY_VERIFY(!QApplication::overrideCursor());
    QCOMPARE(recorded().reports, QStringList());
}

void SlowShareTest::failedReadIsReported_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Step>("step");

    QTest::newRow("product list") << "data.txt" << Step::ScanRoll;
    QTest::newRow("header") << "uctenka.txt" << Step::NewPurchase;
}

// A read that fails once it answers is reported once, after the read, as on the window thread;
// the failed scan keeps its code for the next one.
void SlowShareTest::failedReadIsReported()
{
    QFETCH(QString, file);
    QFETCH(Step, step);
    Checkout checkout;
    signIn();
    share().answer(file, Answer::WhenAsked);
    duringRead([] {}, 300,
               [] {
                   QCOMPARE(recorded().reports, QStringList());
                   share().release(Answer::WithFailure);
               });
    take(step);
    QCOMPARE(recorded().reports.size(), 1);
    const QString cannotRead =
        QStringLiteral("Cannot read file \"%1\". ").arg(QDir::current().absoluteFilePath(file));
    QVERIFY2(recorded().reports.first().startsWith(cannotRead),
             qPrintable(recorded().reports.first()));
    if (step == Step::ScanRoll)
        QCOMPARE(Form1->Edit1->selectedText(), rollCode);
    QTRY_VERIFY(!QApplication::overrideCursor());
}

// Closing the checkout window ends the program also while a read stalls, without a report, and
// the read that answers later finds nobody waiting; the next scan reads as ever.
void SlowShareTest::windowClosedDuringStalledReadEndsTheProgram()
{
    Checkout checkout;
    signIn();
    share().answer(QStringLiteral("data.txt"), Answer::WhenAsked);
    QTimer::singleShot(0, qApp, [] { scan(rollCode); });
    whenReadRuns([] { Form1->close(); });
    QTimer::singleShot(10'000, qApp, &QCoreApplication::quit); // a program that does not end
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication::exec();
    QVERIFY(sinceStart.elapsed() < 5000);
    QCOMPARE(recorded().reports, QStringList());
    QVERIFY(!QApplication::overrideCursor());

    share().release();
    QTRY_VERIFY(!share().readRuns());
    Form1->show();
    Form1->Edit1->clear();
    // The loops of an ended program end at once: the next scan waits in a program that runs.
    QTimer::singleShot(0, qApp, [] {
        scan(breadCode);
        QCoreApplication::quit();
    });
    QApplication::exec();
    QCOMPARE(receipt().count(breadLine), 1);
}

QTEST_MAIN(SlowShareTest)
#include "tst_slowshare.moc"

// Faults of the environment: a data folder that must stay as it is, files that change between and
// during lookups, a working directory that disappears, files the user may not read, and lines too
// long to show. Each gives a clear message and the program goes on.

#include "inplacesaver.h"
#include "model_support.h"
#include "testsupport.h"

#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// What a file of the folder is, as far as any write would change it.
struct FileFacts {
    std::string path;
    std::uintmax_t size;
    unsigned mode;
    ino_t inode;
    timespec modified, changed;

    bool operator==(const FileFacts &other) const
    {
        const auto same = [](timespec a, timespec b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return path == other.path && size == other.size && mode == other.mode &&
               inode == other.inode && same(modified, other.modified) &&
               same(changed, other.changed);
    }
};

std::vector<FileFacts> folderFacts(const fs::path &folder)
{
    std::vector<FileFacts> facts;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder)) {
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        facts.push_back({fs::relative(entry.path(), folder).string(),
                         std::uintmax_t(status.st_size), unsigned(status.st_mode), status.st_ino,
                         status.st_mtim, status.st_ctim});
    }
    std::sort(facts.begin(), facts.end(),
              [](const FileFacts &a, const FileFacts &b) { return a.path < b.path; });
    return facts;
}

// Everything that would write to the folder, even a file opened for writing and closed untouched.
class WriteWatch {
public:
    explicit WriteWatch(const std::vector<fs::path> &folders)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const fs::path &folder : folders)
            ::inotify_add_watch(fd_, folder.c_str(),
                                IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                    IN_DELETE_SELF | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF);
    }
    ~WriteWatch() { ::close(fd_); }

    int events() const
    {
        alignas(inotify_event) char buffer[4096];
        int count = 0;
        ssize_t length;
        while ((length = ::read(fd_, buffer, sizeof buffer)) > 0)
            for (char *at = buffer; at < buffer + length;
                 at += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(at)->len)
                ++count;
        return count;
    }

private:
    int fd_;
};

Profile dayWithoutEdits()
{
    Profile day = dayProfile();
    day.fault = 0;
    return day;
}

// Every step of the day, whether or not the windows and the model agree on all of them.
void runThrough(ModelRun &day, int steps)
{
    for (int step = 0; step < steps; ++step)
        day.step();
    day.finish();
}

void agreedThroughout(const ModelRun &day)
{
    QVERIFY2(day.failure().isEmpty(), qPrintable(QStringLiteral("%1 steps disagreed; the first: %2")
                                                     .arg(day.mismatches())
                                                     .arg(day.failure())));
}

void setModes(const fs::path &folder, fs::perms folderMode, fs::perms fileMode)
{
    fs::permissions(folder, folderMode);
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder))
        fs::permissions(entry.path(), entry.is_directory() ? folderMode : fileMode);
}

const QByteArray rollRecord = "8594001021007\r\nRohl\xedk tukov\xfd\r\n2,90\r\nrohlik.bmp\r\n";
const QByteArray breadRecord = "123456789\r\nChl\xe9"
                               "b km\xednov\xfd\r\n39,90\r\nchleba.jpg\r\n";

QString unknownCode(const QString &code)
{
    return QStringLiteral("Kód %1 není v seznamu zboží.").arg(code);
}

// A file replaced under the program: a new file renamed over it, as most editors save.
void replaceByRename(const QString &name, const QByteArray &bytes)
{
    QFile file(name + QStringLiteral(".new"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QVERIFY(::rename(qPrintable(file.fileName()), qPrintable(name)) == 0);
}

// The program's open files that are `path`.
bool isOpen(const fs::path &path)
{
    std::error_code error;
    for (const fs::directory_entry &fd : fs::directory_iterator("/proc/self/fd", error))
        if (fs::read_symlink(fd.path(), error) == path)
            return true;
    return false;
}

enum class Change { Replaced, RewrittenShorter, RewrittenLonger, TruncatedInRecord, Emptied };

// How the data folder goes from under the program: the folder the program stands in is gone
// either way.
enum class FolderLoss { Removed, EmptyFolderInItsPlace };

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(FolderLoss)

class FaultsTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void dayLeavesDataFolderUntouched();
    void readOnlyDataFolderServesTheDay();
    void productListChangedBetweenLookups_data();
    void productListChangedBetweenLookups();
    void productListChangedDuringLookup_data();
    void productListChangedDuringLookup();
    void productListNeverStandsStill();
    void workingDirectoryRemoved_data();
    void workingDirectoryRemoved();
    void unreadableFiles_data();
    void unreadableFiles();
    void longLinesReachTheWindows_data();
    void longLinesReachTheWindows();
};

// The program writes nothing: after a day of scans, purchases, settlements and changes of
// cashier, the folder's listing, sizes, modes and times are as they were, and nothing was so
// much as opened for writing.
void FaultsTest::dayLeavesDataFolderUntouched()
{
    ModelRun day(7, dayWithoutEdits());
    const fs::path folder = fs::current_path();
    const std::vector<FileFacts> before = folderFacts(folder);
    const WriteWatch watch({folder, folder / "obrazky"});

    runThrough(day, 3000);

    QCOMPARE(watch.events(), 0);
    const std::vector<FileFacts> after = folderFacts(folder);
    QCOMPARE(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        QVERIFY2(after[i] == before[i], before[i].path.c_str());
    agreedThroughout(day);
}

// With the folder and its files read-only the day goes as usual. (Run as root, the modes deny
// nothing; the test above shows that nothing is written either way.)
void FaultsTest::readOnlyDataFolderServesTheDay()
{
    ModelRun day(8, dayWithoutEdits());
    const fs::path folder = fs::current_path();
    setModes(folder, fs::perms(0555), fs::perms(0444));
    runThrough(day, 1000);
    setModes(folder, fs::perms(0755), fs::perms(0644)); // so that the folder can be removed
    agreedThroughout(day);
}

// Each lookup opens the product list anew: a change between two scans counts from the next one.
void FaultsTest::productListChangedBetweenLookups_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("newLines");
    QTest::addColumn<QString>("subtotal");
    QTest::addColumn<QStringList>("reports");
    QTest::addRow("replaced by a new file")
        << Change::Replaced << rollCode << QStringList{"Rohlík tukový = 3,50 Kč"} << "6,4"
        << QStringList();
    QTest::addRow("rewritten in place without the roll")
        << Change::RewrittenShorter << rollCode << QStringList() << "2,9"
        << QStringList{unknownCode(rollCode)};
    QTest::addRow("rewritten in place with a record more")
        << Change::RewrittenLonger << QStringLiteral("4006381333931")
        << QStringList{"Mléko = 21,90 Kč"} << "24,8" << QStringList();
    // the bread's price cut to 39 and its picture line gone, as a save caught midway leaves it:
    // nothing is charged from the cut record
    QTest::addRow("truncated inside a record")
        << Change::TruncatedInRecord << breadCode << QStringList() << "2,9"
        << QStringList{"Seznam zboží (data.txt) se právě ukládá; zkuste to za chvíli znovu."};
    QTest::addRow("emptied") << Change::Emptied << rollCode << QStringList() << "2,9"
                             << QStringList{unknownCode(rollCode)};
}

void FaultsTest::productListChangedBetweenLookups()
{
    QFETCH(Change, change);
    QFETCH(QString, code);
    QFETCH(QStringList, newLines);
    QFETCH(QString, subtotal);
    QFETCH(QStringList, reports);
    Checkout checkout;
    signIn();
    scan(rollCode);
    const QStringList before = receipt();

    const QByteArray list = rollRecord + breadRecord;
    switch (change) {
    case Change::Replaced:
        replaceByRename(QStringLiteral("data.txt"), QByteArray(rollRecord).replace("2,90", "3,50"));
        break;
    case Change::RewrittenShorter:
        checkout.data.write(QStringLiteral("data.txt"), breadRecord);
        break;
    case Change::RewrittenLonger:
        checkout.data.write(QStringLiteral("data.txt"),
                            list + "4006381333931\r\nMl\xe9ko\r\n21,90\r\nrohlik.bmp\r\n");
        break;
    case Change::TruncatedInRecord:
        QVERIFY(::truncate("data.txt", list.indexOf("39,90") + 2) == 0);
        break;
    case Change::Emptied: QVERIFY(::truncate("data.txt", 0) == 0); break;
    }
    scan(code);

    QCOMPARE(receipt(), before + newLines);
    QCOMPARE(Form1->Label6->text(), subtotal);
    QCOMPARE(recorded().reports, reports);
}

// A lookup acts on one whole list. Renamed over while it reads, the list is the one it began or,
// read again, the new one; truncated in place, it is read again as it then stands. Either way the
// record is found or the code reported, once, and the next scan is served from the list as it
// then is.
void FaultsTest::productListChangedDuringLookup_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addRow("renamed over") << true;
    QTest::addRow("truncated in place") << false;
}

void FaultsTest::productListChangedDuringLookup()
{
    QFETCH(bool, rename);
    Checkout checkout;
    signIn();
    const int header = receipt().size();
    // Enough lines before the roll that the read takes a while; the roll is the last record.
    QByteArray filler;
    for (int line = 0; filler.size() < (64 << 20); ++line)
        filler += QByteArray::number(line).rightJustified(60, '0') + "\r\n";
    const QByteArray list = filler + rollRecord;
    filler.clear();
    const fs::path productList = fs::current_path() / "data.txt";

    for (int attempt = 0; attempt < 10; ++attempt) {
        checkout.data.write(QStringLiteral("data.txt"), list);
        std::atomic<bool> lookupDone = false, changedWhileOpen = false;
        std::thread staff([&] {
            while (!lookupDone && !isOpen(productList))
                std::this_thread::yield();
            if (lookupDone)
                return;
            if (rename)
                replaceByRename(QStringLiteral("data.txt"), breadRecord);
            else
                ::truncate(productList.c_str(), list.size() / 2);
            changedWhileOpen = true;
        });
        scan(rollCode);
        lookupDone = true;
        staff.join();
        if (!changedWhileOpen) { // the lookup was done before the change came: again
            QCOMPARE(receipt().size(), header + 1 + attempt);
            continue;
        }
        const QStringList items = receipt().mid(header + attempt);
        if (!items.isEmpty()) {
            QCOMPARE(items, QStringList({"Rohlík tukový = 2,90 Kč"}));
            QVERIFY(recorded().reports.isEmpty());
        } else {
            QCOMPARE(recorded().reports, QStringList({unknownCode(rollCode)}));
        }
        QCOMPARE(Form1->Edit1->text(), QString());
        checkout.data.write(QStringLiteral("data.txt"), breadRecord);
        scan(breadCode);
        QCOMPARE(receipt().last(), QStringLiteral("Chléb kmínový = 39,90 Kč"));
        return;
    }
    QSKIP("every lookup was over before the change could be made");
}

// A save of the product list that never ends: the lookup gives up after its bound with one report
// naming the list, charges nothing, and keeps the code for the next scan.
void FaultsTest::productListNeverStandsStill()
{
    Checkout checkout;
    signIn();
    const QStringList before = receipt();
    {
        EndlessSaver saver("data.txt", rollRecord.toStdString());
        scan(rollCode);
    }
    QCOMPARE(receipt(), before);
    QCOMPARE(Form1->Label6->text(), QStringLiteral("0"));
    QCOMPARE(recorded().reports,
             QStringList{"Seznam zboží (data.txt) se právě ukládá; zkuste to za chvíli znovu."});
    QCOMPARE(Form1->Edit1->text(), rollCode);
    checkout.data.write(QStringLiteral("data.txt"), rollRecord);
    scan(rollCode);
    QCOMPARE(receipt(), before + QStringList{"Rohlík tukový = 2,90 Kč"});
}

// The folder goes from under the running program: removed, or moved away with an empty folder
// left at its path, as a share lazily unmounted leaves its mount point. Every use of a file then
// fails with one message that names the folder, once per use, and the program goes on. A folder at
// the path again (made anew, or the real one put back) is a new directory, as a share mounted again
// is: the next use of a file enters it by its path, though an earlier use entered the empty one.
void FaultsTest::workingDirectoryRemoved_data()
{
    QTest::addColumn<FolderLoss>("loss");
    QTest::addRow("removed, then made again") << FolderLoss::Removed;
    QTest::addRow("moved away, an empty folder at its path, then put back")
        << FolderLoss::EmptyFolderInItsPlace;
}

void FaultsTest::workingDirectoryRemoved()
{
    QFETCH(FolderLoss, loss);
    Checkout checkout;
    signIn();
    scan(rollCode);
    const QStringList before = receipt();
    const fs::path folder = fs::current_path();
    const fs::path away = folder.string() + ".away";
    if (loss == FolderLoss::EmptyFolderInItsPlace)
        fs::copy(folder, away, fs::copy_options::recursive);
    QVERIFY(fs::remove_all(folder) > 0);
    if (loss == FolderLoss::EmptyFolderInItsPlace)
        fs::create_directory(folder);

    scan(breadCode);
    tickRunningTimers();
    tickRunningTimers();
    QTest::mouseClick(Form1->Button1, Qt::LeftButton); // "Nový nákup"

    const QString folderAway =
        QStringLiteral("Složka %1 není dostupná").arg(QString::fromStdString(folder.string()));
    const QStringList files{"data.txt", "obrazky/trhovek.jpg"}; // the hidden cashier's waits
    QCOMPARE(recorded().reports.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &report = recorded().reports[i];
        QVERIFY2(report.contains(files[i]) && report.contains(folderAway), qPrintable(report));
        QVERIFY2(!report.contains(u"\"/obrazky/"), qPrintable(report)); // no place at the root
    }
    QCOMPARE(receipt(), before);
    QCOMPARE(Form1->Label6->text(), QStringLiteral("0"));
    QCOMPARE(Form1->Edit1->text(), breadCode); // kept for the next scan
    QVERIFY(!Form1->Timer1->isEnabled() && !Form1->Timer2->isEnabled());

    recorded().reports.clear();
    if (loss == FolderLoss::Removed) {
        fs::create_directories(folder / "obrazky");
        QFile list(QString::fromStdString((folder / "data.txt").string()));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(breadRecord);
        list.close();
        QFile::copy(QStringLiteral(FIXTURES_DIR "/jpeg/baseline.jpg"),
                    QString::fromStdString((folder / "obrazky/chleba.jpg").string()));
        // the hidden cashier window's picture, which its timer loads meanwhile
        QFile::copy(QStringLiteral(FIXTURES_DIR "/bmp/bits24.bmp"),
                    QString::fromStdString((folder / "obrazky/muz.bmp").string()));
    } else {
        fs::remove(folder);
        fs::rename(away, folder);
    }
    scan(breadCode); // the folder at its path is entered by its path
    QCOMPARE(receipt(), before + QStringList({"Chléb kmínový = 39,90 Kč"}));
    QCOMPARE(recorded().reports, QStringList());
    QVERIFY(!Form1->Timer2->isEnabled());
}

// A file the user may not read fails with the system's reason, and works again once readable.
void FaultsTest::unreadableFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reportContains");
    // row, path, reportContains
    const char *const rows[][3] = {
        {"product list", "data.txt", "Permission denied."},
        {"header template", "uctenka.txt", "Permission denied."},
        {"product picture", "obrazky/rohlik.bmp", "obrazky/rohlik.bmp"},
        {"cashier picture", "obrazky/muz.bmp", "obrazky/muz.bmp"},
        {"picture folder", "obrazky", "obrazky/"},
    };
    for (const auto &[row, path, reportContains] : rows)
        QTest::newRow(row) << path << reportContains;
}

void FaultsTest::unreadableFiles()
{
    if (::geteuid() == 0)
        QSKIP("the superuser reads any file");
    QFETCH(QString, path);
    QFETCH(QString, reportContains);
    Checkout checkout;
    tickRunningTimers();
    signIn();
    QVERIFY(::chmod(qPrintable(path), 0) == 0);

    tickRunningTimers();                               // the cashier picture
    QTest::mouseClick(Form1->Button1, Qt::LeftButton); // "Nový nákup": the template
    scan(rollCode);

    QVERIFY(!recorded().reports.isEmpty());
    QVERIFY2(recorded().reports.first().contains(reportContains),
             qPrintable(recorded().reports.join(u" | ")));
    for (const QString &report : recorded().reports)
        QVERIFY2(report.contains(u"Permission denied"), qPrintable(report));

    QVERIFY(::chmod(qPrintable(path), path == u"obrazky" ? 0755 : 0644) == 0);
    recorded().reports.clear();
    scan(breadCode);
    QCOMPARE(receipt().last(), QStringLiteral("Chléb kmínový = 39,90 Kč"));
    QCOMPARE(recorded().reports, QStringList());
}

// A line of a megabyte without a space, where the windows show it: the receipt box, the current
// item and the error box must take it in their stride, and the next scan must be served.
void FaultsTest::longLinesReachTheWindows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray longLine(1 << 20, 'x');
    QTest::addRow("header template line")
        << "uctenka.txt" << QByteArray("ROHLÍČEK\r\n" + longLine + "\r\n");
    QTest::addRow("product name") << "data.txt"
                                  << QByteArray("123456789\r\n" + longLine +
                                                "\r\n39,90\r\nchleba.jpg\r\n");
    QTest::addRow("price") << "data.txt"
                           << QByteArray("123456789\r\nChl\xe9"
                                         "b\r\n" +
                                         longLine + "\r\nchleba.jpg\r\n");
}

void FaultsTest::longLinesReachTheWindows()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    Checkout checkout;
    checkout.data.write(file, bytes);
    signIn();
    scan(breadCode);
    checkout.data.write(QStringLiteral("data.txt"), rollRecord);
    scan(rollCode);
    QCOMPARE(receipt().last(), QStringLiteral("Rohlík tukový = 2,90 Kč"));
}

QTEST_MAIN(FaultsTest)
#include "tst_faults.moc"

// A long day at the till: ten thousand scans with purchases, settlements, changes of cashier and
// the odd edit of the files between them, every step checked against the reference model. The
// program's memory stays flat and it keeps no file open.

#include "model_support.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

#include <filesystem>

namespace {

constexpr int scansOfTheDay = 10'000;
constexpr int warmUpScans = 1'000;
// A day's scans add nothing that lasts: what a purchase needs is freed with it. (A few hundred
// bytes kept per scan would come to several megabytes a day.)
constexpr long allowedGrowthKb = 2 * 1024;

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The files and folders open: the descriptors that name a path. Qt's pooled threads, which come
// and go with the painting, have event descriptors of their own, and these are no files.
int openFiles()
{
    int files = 0;
    for (const std::filesystem::directory_entry &fd :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone; // a descriptor may close while it is looked at
        if (std::filesystem::read_symlink(fd.path(), gone).string().starts_with('/'))
            ++files;
    }
    return files;
}

} // namespace

class LongDayTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void tenThousandScans();
};

void LongDayTest::tenThousandScans()
{
    ModelRun day(20260101, dayProfile());
    while (day.scans() < warmUpScans)
        day.step();
    const long memoryAfterWarmUp = residentKb();
    const int filesAfterWarmUp = openFiles();
    while (day.scans() < scansOfTheDay)
        day.step();
    day.finish();
    const long memoryAtTheEnd = residentKb();
    const int filesAtTheEnd = openFiles();

    qInfo(
        "%d steps, %d scans, %d edits of the files, %d error reports; resident memory %ld kB after "
        "%d scans, %ld kB at the end; %d files open after the warm-up, %d at the end",
        day.steps(), day.scans(), day.faults(), day.reports(), memoryAfterWarmUp, warmUpScans,
        memoryAtTheEnd, filesAfterWarmUp, filesAtTheEnd);
    QVERIFY(memoryAfterWarmUp > 0);
#if !defined(__SANITIZE_ADDRESS__) // whose quarantine keeps freed memory resident by design
    QVERIFY2(memoryAtTheEnd - memoryAfterWarmUp < allowedGrowthKb, "the memory grew over the day");
#endif
    QCOMPARE(filesAtTheEnd, filesAfterWarmUp);
    QVERIFY2(day.failure().isEmpty(),
             qPrintable(QStringLiteral("%1 steps disagreed with the model; the first: %2")
                            .arg(day.mismatches())
                            .arg(day.failure())));
}

QTEST_MAIN(LongDayTest)
#include "tst_longday.moc"

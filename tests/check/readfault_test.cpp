// The folder check on a product list whose reads fail part way, as on a share that went away while
// the check read it: one finding for the list, and the rest of the folder is checked. And the
// bytes of the list that a check reads, counted: over a share each of them crosses the link.

// This program's own read and pread below stand in for the C library's; the library's checked
// inline forms of them would stand in the way.
#undef _FORTIFY_SOURCE

#include "check/foldercheck.h"
#include "check/productlistcheck.h"
#include "datafolderfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// A file system in trouble: the reads of one file fail with EIO from a given byte on, and a read
// that reaches that byte gives the bytes before it. Every read and pread of this program comes
// through here; other files are read as they are.
std::atomic<bool> faultArmed{false};
std::atomic<dev_t> faultyDevice{0};
std::atomic<ino_t> faultyInode{0};
std::atomic<off_t> faultFrom{0};
std::atomic<std::int64_t> bytesRead{0}; // of the faulty file, since it was armed

bool isFaulty(int fd)
{
    struct stat info {};
    return faultArmed && ::fstat(fd, &info) == 0 && info.st_dev == faultyDevice &&
           info.st_ino == faultyInode;
}

// How many of `size` bytes at `offset` of the faulty file a read gives; past the fault it fails
// with EIO (-1).
ssize_t readableBytes(off_t offset, size_t size)
{
    if (offset >= faultFrom) {
        errno = EIO;
        return -1;
    }
    return ssize_t(std::min<off_t>(off_t(size), faultFrom - offset));
}

ssize_t counted(ssize_t count)
{
    if (count > 0)
        bytesRead += count;
    return count;
}

class FailingReads {
public:
    FailingReads(const QString &path, off_t from)
    {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        faultyDevice = info.st_dev;
        faultyInode = info.st_ino;
        faultFrom = from;
        bytesRead = 0;
        faultArmed = true;
    }
    ~FailingReads() { faultArmed = false; }
    FailingReads(const FailingReads &) = delete;
    FailingReads &operator=(const FailingReads &) = delete;
};

ssize_t readAt(int fd, void *buffer, size_t size, off_t offset)
{
    if (!isFaulty(fd))
        return ::syscall(SYS_pread64, fd, buffer, size, offset);
    const ssize_t readable = readableBytes(offset, size);
    return readable < 0 ? -1
                        : counted(::syscall(SYS_pread64, fd, buffer, size_t(readable), offset));
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t size)
{
    if (!isFaulty(fd))
        return ::syscall(SYS_read, fd, buffer, size);
    const ssize_t readable = readableBytes(::lseek(fd, 0, SEEK_CUR), size);
    return readable < 0 ? -1 : counted(::syscall(SYS_read, fd, buffer, size_t(readable)));
}

extern "C" ssize_t pread(int fd, void *buffer, size_t size, off_t offset)
{
    return readAt(fd, buffer, size, offset);
}

extern "C" ssize_t pread64(int fd, void *buffer, size_t size, off64_t offset)
{
    return readAt(fd, buffer, size, offset);
}

namespace {

// A list of `records` products in Windows-1250 with CR LF line ends, each naming one picture.
std::string listOf(int records)
{
    std::string text;
    for (int i = 0; i < records; ++i)
        text += std::to_string(8594000000000LL + i) + "\r\nZbo\xBE\xED " + std::to_string(i) +
                "\r\n" + std::to_string(i % 100) + ",50\r\nrohlik.jpg\r\n";
    return text;
}

// The sample's pictures, a template without the cashier's line and the list.
void writeFolder(const DataFolderFiles &folder, int records)
{
    const QDir pictures(QStringLiteral(EXAMPLE_DIR "/obrazky"));
    for (const QString &name : pictures.entryList(QDir::Files))
        QFile::copy(pictures.filePath(name), folder.path(QStringLiteral("obrazky/") + name));
    folder.write(QStringLiteral("uctenka.txt"), "  OBCHOD\r\n--------\r\n");
    folder.write(QStringLiteral("data.txt"), listOf(records));
    folder.settle(QStringLiteral("data.txt"));
}

const QString unreadable = QStringLiteral("seznam zboží nelze přečíst: Input/output error");

TEST(ListReadsFailing, GiveOneFindingAndTheRestOfTheFolderIsChecked)
{
    const struct {
        const char *what;
        int records;
        off_t faultFrom;
    } cases[] = {
        {"inside the first record", 3, 20},
        {"at the last byte", 3, off_t(listOf(3).size()) - 1},
        {"half way through a long list", 20000, off_t(listOf(20000).size()) / 2},
    };
    for (const auto &each : cases) {
        const DataFolderFiles folder;
        writeFolder(folder, each.records);
        const FailingReads failing(folder.path(QStringLiteral("data.txt")), each.faultFrom);
        const FolderReport report = checkDataFolder(folder.path(), u',');
        std::string listed;
        for (const Finding &finding : report.findings.all())
            listed += findingLine(finding).toStdString() + "\n";
        // The list's one finding, and the template's: the folder's other files are checked.
        ASSERT_EQ(report.findings.all().size(), 2u) << each.what << ":\n" << listed;
        const Finding &list = report.findings.all()[0];
        EXPECT_EQ(list.severity, Severity::Error) << listed;
        EXPECT_EQ(list.file, QStringLiteral("data.txt")) << listed;
        EXPECT_EQ(list.text, unreadable) << listed;
        EXPECT_EQ(report.findings.all()[1].file, QStringLiteral("uctenka.txt")) << listed;
    }
}

// A list checked in parts side by side: a part's failing read ends the check of the list with the
// same one finding, whichever part meets it.
TEST(ListReadsFailing, InAnyPartOfALongListGiveOneFinding)
{
    const DataFolderFiles folder;
    writeFolder(folder, 2000);
    const off_t listSize = off_t(listOf(2000).size());
    for (const off_t faultFrom : {off_t(100), listSize / 3, listSize - 10}) {
        const FailingReads failing(folder.path(QStringLiteral("data.txt")), faultFrom);
        Findings findings;
        PictureCheck pictures(folder.path());
        checkProductList(folder.path(), RegionalSettings{u',', {}}, pictures, findings, {}, 1024);
        findings.finish();
        ASSERT_EQ(findings.all().size(), 1u) << "fault from byte " << faultFrom;
        EXPECT_EQ(findings.all().front().text, unreadable) << "fault from byte " << faultFrom;
    }
}

// Over a share every byte read crosses the link: the check reads each byte of the list once,
// however many parts check it side by side, and wherever it looks at lines again.
TEST(ListReads, TakeEachByteOfTheListOnce)
{
    std::string namedAsCode = listOf(3000);
    namedAsCode.replace(namedAsCode.find("Zbo\xBE\xED 7"), 9, "8594000000001");
    const std::string longLines =
        listOf(1000) + std::string(300000, 'x') + "\r\n" + listOf(1000) + std::string(200000, 'y');
    const struct {
        const char *what;
        std::string list;
        qint64 records;
    } cases[] = {
        {"a long list", listOf(20000), 20000},
        {"a name that is also a code, which is looked for again", namedAsCode, 3000},
        {"lines of hundreds of kilobytes", longLines, 2000},
    };
    for (const auto &each : cases) {
        const DataFolderFiles folder;
        writeFolder(folder, 0);
        folder.write(QStringLiteral("data.txt"), each.list);
        folder.settle(QStringLiteral("data.txt"));
        const FailingReads counting(folder.path(QStringLiteral("data.txt")),
                                    std::numeric_limits<off_t>::max());
        Findings findings;
        PictureCheck pictures(folder.path());
        EXPECT_EQ(checkProductList(folder.path(), RegionalSettings{u',', {}}, pictures, findings,
                                   {}, 1024),
                  each.records)
            << each.what;
        EXPECT_GE(bytesRead, std::int64_t(each.list.size())) << each.what;
        EXPECT_LE(bytesRead, std::int64_t(each.list.size()) * 11 / 10) << each.what;
    }
}

} // namespace

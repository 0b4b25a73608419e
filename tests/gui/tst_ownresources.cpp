// The program's own pictures come from its resources alone: no name of a resource (":/logo.jpg")
// reaches the file system, where it would be looked up in the data folder. A share's client may
// answer such a name with an error and then fail the next accesses to the share as well.
//
// This program's own stat, open and watch calls below stand in for the C library's and note every
// path that starts with ':' before passing the call on to the kernel.
#undef _FORTIFY_SOURCE

#include "testsupport.h"

#include "windows/Unit1.h"

#include <QTest>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex noted;
std::vector<std::string> resourceNamesSeen;

void note(const char *path)
{
    if (path && path[0] == ':') {
        const std::lock_guard lock(noted);
        resourceNamesSeen.emplace_back(path);
    }
}

std::vector<std::string> seen()
{
    const std::lock_guard lock(noted);
    return resourceNamesSeen;
}

// The mode comes only with an open that may create the file.
int openNoted(const char *path, int flags, va_list arguments)
{
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(arguments, int)) : 0;
    note(path);
    return int(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

} // namespace

extern "C" {

int stat(const char *path, struct stat *status)
{
    note(path);
    return int(::syscall(SYS_newfstatat, AT_FDCWD, path, status, 0));
}

int stat64(const char *path, struct stat64 *status)
{
    note(path);
    return int(::syscall(SYS_newfstatat, AT_FDCWD, path, status, 0));
}

int lstat(const char *path, struct stat *status)
{
    note(path);
    return int(::syscall(SYS_newfstatat, AT_FDCWD, path, status, AT_SYMLINK_NOFOLLOW));
}

int lstat64(const char *path, struct stat64 *status)
{
    note(path);
    return int(::syscall(SYS_newfstatat, AT_FDCWD, path, status, AT_SYMLINK_NOFOLLOW));
}

int statx(int folder, const char *path, int flags, unsigned int mask, struct statx *status)
{
    note(path);
    return int(::syscall(SYS_statx, folder, path, flags, mask, status));
}

int access(const char *path, int mode)
{
    note(path);
    return int(::syscall(SYS_faccessat, AT_FDCWD, path, mode));
}

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openNoted(path, flags, arguments);
    va_end(arguments);
    return fd;
}

int open64(const char *path, int flags, ...) __attribute__((alias("open")));

int inotify_add_watch(int watcher, const char *path, uint32_t events)
{
    note(path);
    return int(::syscall(SYS_inotify_add_watch, watcher, path, events));
}

} // extern "C"

class OwnResourcesTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { setTestEnvironment(); }

private slots:
    void logoNeverReachesTheFileSystem();
};

// The checkout window shows its logo at start and keeps it through a sign-in and a scan.
void OwnResourcesTest::logoNeverReachesTheFileSystem()
{
    {
        Checkout checkout;
        QCOMPARE(Form1->Image1->picture().size(), logoSize);
        signIn();
        scan(rollCode);
        QCOMPARE(Form1->Image1->picture().size(), rollPictureSize); // the data folder is read
    }
    std::string names;
    for (const std::string &name : seen())
        names += name + ' ';
    QVERIFY2(names.empty(), names.c_str());
}

QTEST_MAIN(OwnResourcesTest)
#include "tst_ownresources.moc"

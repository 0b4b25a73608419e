#include "datafiles/regularfile.h"

#include "datafiles/filename.h"
#include "datafiles/reentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

QString shownName(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Opens without waiting: a FIFO opens at once even without a writer, and a terminal does not
// become the process's own. Returns -1 with errno set when the system refuses.
int openWithoutWaiting(const std::string &path)
{
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// Why a file of this kind is not read as a regular file; empty when it is one. A directory keeps
// the system's own word for it.
QString refusalOf(const struct stat &info)
{
    if (S_ISDIR(info.st_mode))
        return systemReason(EISDIR);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("Not a regular file");
    return {};
}

// Reads of a regular file wait for the disk as usual, never for a writer. Returns false with
// errno set when the system refuses.
bool readBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// The data folder while the till runs in it, else the folder that holds the file.
QString folderOf(const std::string &path)
{
    const std::string &dataFolder = reenteredDataFolder();
    if (!dataFolder.empty())
        return shownName(dataFolder);
    return QFileInfo(fullPath(shownName(path))).path();
}

// The system's reason, then which folder cannot be reached and what to do, in Czech.
QString unreachedFolderReason(const std::string &path, int error)
{
    return QStringLiteral("%1. Složka %2 není dostupná: zkontrolujte síť a sdílenou složku, pak to "
                          "zkuste znovu")
        .arg(systemReason(error), folderOf(path));
}

} // namespace

QString fullPath(const QString &path)
{
    const QString workingDirectory = QDir::currentPath();
    // With the working directory gone there is no full path: the path names the file as given.
    if (isResourcePath(path) || QDir::isAbsolutePath(path) || workingDirectory.isEmpty())
        return path;
    return workingDirectory + u'/' + path;
}

DataError openFailure(const QString &path, const QString &reason)
{
    return DataError(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath(path), reason));
}

DataError readFailure(const QString &path, const QString &reason)
{
    return DataError(QStringLiteral("Cannot read file \"%1\". %2").arg(fullPath(path), reason));
}

RegularFile::RegularFile(const std::string &path, const char *missingText) : path_(path)
{
    fd_ = openWithoutWaiting(path);
    // The open's own errno is the one reported: a failed entering must not replace it.
    int error = errno;
    Reentry reentry = Reentry::notTried;
    if (fd_ < 0)
        reentry = reenterDataFolderAfter(error, path);
    if (reentry == Reentry::entered) {
        fd_ = openWithoutWaiting(path);
        error = errno;
    }
    if (fd_ < 0)
        failOpen(error, missingText, reentry == Reentry::folderAway);
    struct stat info {};
    const QString refusal = ::fstat(fd_, &info) != 0 ? systemReason(errno) : refusalOf(info);
    if (!refusal.isEmpty())
        refuseOpen(refusal);
    if (!readBlocking(fd_))
        refuseOpen(systemReason(errno));
    sizeAtOpen_ = std::int64_t(info.st_size);
}

void RegularFile::failOpen(int error, const char *missingText, bool folderAway) const
{
    if (folderAway || folderOutOfReachGives(error))
        throw FolderOutOfReach(
            openFailure(shownName(path_), unreachedFolderReason(path_, error)).what());
    if (error == ENOENT && missingText != nullptr)
        throw DataError(missingText);
    throw openFailure(shownName(path_), systemReason(error));
}

void RegularFile::refuseOpen(const QString &reason)
{
    close();
    throw openFailure(shownName(path_), reason);
}

RegularFile::~RegularFile()
{
    close();
}

void RegularFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::size_t RegularFile::read(char *into, std::size_t size) const
{
    ssize_t count;
    do
        count = ::read(fd_, into, size);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        failRead(errno);
    return std::size_t(count);
}

void RegularFile::failRead(int error) const
{
    const DataError failure = readFailure(shownName(path_), reasonOf(path_, error));
    if (folderOutOfReachGives(error))
        throw FolderOutOfReach(failure.what());
    throw failure;
}

QString reasonOf(const std::string &path, int error)
{
    if (!folderOutOfReachGives(error))
        return systemReason(error);
    return unreachedFolderReason(path, error);
}

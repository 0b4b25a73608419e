#include "launcher/samplecopy.h"

#include "datafiles/datafolder.h"
#include "launcher/launcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The copy writes inside the data folder alone, so it never goes through a link there.
QString linkMet(const QString &path)
{
    return QStringLiteral("%1 je odkaz na jiné místo; ukázková data se zapisují jen do složky dat.")
        .arg(path);
}

// What one copy has made, newest last, so that a failed copy removes it again.
class MadeEntries {
public:
    void folder(const QString &path) { made_.emplace_back(path, true); }
    void file(const QString &path) { made_.emplace_back(path, false); }
    void removeAll()
    {
        for (auto entry = made_.rbegin(); entry != made_.rend(); ++entry) {
            const QByteArray path = QFile::encodeName(entry->first);
            entry->second ? ::rmdir(path.constData()) : ::unlink(path.constData());
        }
        made_.clear();
    }

private:
    std::vector<std::pair<QString, bool>> made_;
};

QString makeFolders(const QString &folder, MadeEntries &made)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(folder); !QFileInfo::exists(path);
         path = QFileInfo(path).path())
        missing.prepend(path);
    for (const QString &path : missing) {
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
            return QStringLiteral("Složku %1 nelze vytvořit: %2.").arg(path, systemReason(errno));
        made.folder(path);
    }
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("%1 není složka.").arg(folder);
    return {};
}

// A folder of the sample inside the data folder: made, or met as a real folder.
QString makeSubfolder(const QString &path, MadeEntries &made)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) {
        made.folder(path);
        return {};
    }
    const int error = errno;
    const QFileInfo existing(path);
    if (error == EEXIST && existing.isSymLink())
        return linkMet(path);
    if (error == EEXIST && existing.isDir())
        return {};
    if (error == EEXIST)
        return QStringLiteral("%1 už existuje a není to složka.").arg(path);
    return QStringLiteral("Složku %1 nelze vytvořit: %2.").arg(path, systemReason(error));
}

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes it now, for the error that a close can report.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

// Copies what the source holds to the target; returns the reason when a read or a write fails.
QString copyBytes(const QString &from, int source, const QString &to, int target)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return QStringLiteral("Ukázkový soubor %1 nelze číst: %2.")
                .arg(from, systemReason(errno));
        if (got == 0)
            return {};
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(target, buffer + written, std::size_t(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return QStringLiteral("Soubor %1 nelze zapsat: %2.")
                    .arg(to, systemReason(put < 0 ? errno : ENOSPC));
            written += put;
        }
    }
}

// A file of the sample: copied to a file of its own, or kept when the data folder has one by its
// name already, a link included (whose target is the owner's: the copy never writes through it).
QString copyFile(const QString &from, const QString &to, MadeEntries &made)
{
    const Descriptor source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        return QStringLiteral("Ukázkový soubor %1 nelze číst: %2.").arg(from, systemReason(errno));
    Descriptor target(
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (target.get() < 0) {
        const int error = errno;
        const QFileInfo existing(to);
        if (error == EEXIST && (existing.isFile() || existing.isSymLink()))
            return {};
        return QStringLiteral("Soubor %1 nelze vytvořit: %2.").arg(to, systemReason(error));
    }
    made.file(to);
    const QString reason = copyBytes(from, source.get(), to, target.get());
    if (reason.isEmpty() && target.close() != 0)
        return QStringLiteral("Soubor %1 nelze zapsat: %2.").arg(to, systemReason(errno));
    return reason;
}

// The sample's entries, relative to it, each folder before what it holds, the product list last.
QStringList sampleEntries(const QString &sampleFolder)
{
    QStringList entries;
    const QDir sample(sampleFolder);
    // System: a broken link of a damaged installation fails the copy instead of going unseen.
    QDirIterator walk(sampleFolder,
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        entries << sample.relativeFilePath(walk.next());
    entries.sort();
    entries.removeOne(QString(dataFolder::productList));
    entries << QString(dataFolder::productList);
    return entries;
}

QString copyEntries(const QString &sampleFolder, const QString &folder, MadeEntries &made)
{
    const QDir sample(sampleFolder);
    const QDir target(folder);
    for (const QString &entry : sampleEntries(sampleFolder)) {
        const QString reason = QFileInfo(sample.filePath(entry)).isDir()
                                   ? makeSubfolder(target.filePath(entry), made)
                                   : copyFile(sample.filePath(entry), target.filePath(entry), made);
        if (!reason.isEmpty())
            return reason;
    }
    return {};
}

} // namespace

QString createFolder(const QString &folder)
{
    MadeEntries made;
    const QString reason = makeFolders(folder, made);
    if (!reason.isEmpty())
        made.removeAll();
    return reason;
}

QString copySampleFolder(const QString &sampleFolder, const QString &folder)
{
    if (!hasProductList(sampleFolder))
        return QStringLiteral("Ukázková data nejsou nainstalována: chybí %1/%2.")
            .arg(sampleFolder, QString(dataFolder::productList));
    MadeEntries made;
    QString reason = makeFolders(folder, made);
    if (reason.isEmpty())
        reason = copyEntries(sampleFolder, folder, made);
    if (!reason.isEmpty())
        made.removeAll();
    return reason;
}

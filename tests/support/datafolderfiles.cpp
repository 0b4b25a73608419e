/*
 * Fills a data folder on disk with the files a test needs. Both constructors set path_ and make
 * the pictures folder first, so later calls can write into either folder. Names are resolved
 * through path(), text lines are encoded and handed to write() as bytes, and a failed file
 * operation ends in an exception.
 */
#include "datafolderfiles.h"

#include "datafiles/cp1250.h"
#include "datafiles/datafolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

void makeFolders(const QString &folder)
{
    // mkpath also makes missing parents and succeeds on an existing folder, so one call covers
    // both folders.
    if (!QDir().mkpath(QDir(folder).filePath(dataFolder::pictureFolder)))
        fail(QStringLiteral("cannot make the data folder ") + folder);
}

} // namespace

DataFolderFiles::DataFolderFiles() : temporary_(std::make_unique<QTemporaryDir>())
{
    if (!temporary_->isValid())
        fail(QStringLiteral("cannot make a temporary folder: ") + temporary_->errorString());
    path_ = temporary_->path();
    makeFolders(path_);
}

DataFolderFiles::DataFolderFiles(const QString &folder) : path_(folder)
{
    makeFolders(path_);
}

DataFolderFiles::~DataFolderFiles() = default;

QString DataFolderFiles::path(const QString &name) const
{
    // An absolute name comes back unchanged, as QDir::filePath does not prepend the folder to it.
    return name.isEmpty() ? path_ : QDir(path_).filePath(name);
}

void DataFolderFiles::write(const QString &name, QByteArrayView bytes) const
{
    QFile file(path(name));
    // The flush brings out errors of buffered data here, as the destructor's close could not
    // report them.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        fail(QStringLiteral("cannot write ") + file.fileName() + QStringLiteral(": ") +
             file.errorString());
}

void DataFolderFiles::writeLines(const QString &name, const QStringList &lines) const
{
    // All lines are encoded before the file is opened, so one that cannot be encoded leaves an
    // existing file untouched.
    QByteArray bytes;
    for (const QString &line : lines) {
        const std::optional<std::string> encoded = unicodeToCp1250(line);
        if (!encoded)
            fail(QStringLiteral("not in Windows-1250: ") + line);
        bytes += QByteArray::fromStdString(*encoded) + "\r\n";
    }
    write(name, bytes);
}

void DataFolderFiles::writePicture(const QString &name, const QImage &picture,
                                   const char *format) const
{
    if (!picture.save(path(name), format))
        fail(QStringLiteral("cannot write the picture ") + path(name));
}

void DataFolderFiles::settle(const QString &name) const
{
    QFile file(path(name));
    // ReadWrite keeps the contents, where WriteOnly alone would truncate them. A later write
    // renews the time, so settle comes last.
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                          QFileDevice::FileModificationTime))
        fail(QStringLiteral("cannot date back ") + file.fileName());
}

void DataFolderFiles::remove(const QString &name) const
{
    if (!QFile::remove(path(name)))
        fail(QStringLiteral("cannot remove ") + path(name));
}

#include "datafiles/picture.h"

#include "datafiles/bmp.h"
#include "datafiles/error.h"
#include "datafiles/gdi/metafile.h"
#include "datafiles/ico.h"
#include "datafiles/jpeg.h"
#include "datafiles/stillfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

using Decoder = QImage (*)(const QByteArray &);

Decoder decoderFor(const QString &extension)
{
    const QString kind = extension.toLower();
    if (kind == u"bmp")
        return decodeBmp;
    if (kind == u"jpg" || kind == u"jpeg")
        return decodeJpeg;
    if (kind == u"ico")
        return decodeIco;
    if (kind == u"wmf")
        return decodeWmf;
    if (kind == u"emf")
        return decodeEmf;
    return nullptr;
}

// The path as the open-error text shows it: relative paths are put after the working directory
// as they stand, without resolving "." or "..".
QString fullPath(const QString &path)
{
    const QString workingDirectory = QDir::currentPath();
    // With the working directory gone there is no full path: the path names the file as given.
    if (path.startsWith(u':') || QDir::isAbsolutePath(path) || workingDirectory.isEmpty())
        return path;
    return workingDirectory + u'/' + path;
}

// Qt words the refusal to open a directory in its own way; the text names the system's reason.
QString openFailureReason(const QFile &file)
{
    return QFileInfo(file.fileName()).isDir() ? QStringLiteral("Is a directory")
                                              : file.errorString();
}

void openForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(fullPath(file.fileName()), openFailureReason(file)));
}

QByteArray readWholeFile(QFile &file)
{
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw DataError(QStringLiteral("Cannot read file \"%1\". %2")
                            .arg(fullPath(file.fileName()), file.errorString()));
    return bytes;
}

// One read and decoding of the file, whose result counts only when the file stood still: a
// picture being saved may decode to half a picture, or fail to decode at all. A resource is built
// into the program and never changes.
std::optional<QImage> decodeIfStill(const QString &path, Decoder decode)
{
    QFile file(path);
    openForReading(file);
    const int fd = file.handle();
    const std::optional<FileState> before = fd >= 0 ? std::optional(fileStateOf(fd)) : std::nullopt;
    const auto stillSinceOpened = [&](bool mayBeCut) {
        return !before || stoodStill(fd, *before, mayBeCut);
    };
    try {
        QImage picture = decode(readWholeFile(file));
        if (stillSinceOpened(false))
            return picture;
    } catch (const DataError &) {
        if (stillSinceOpened(true))
            throw;
    }
    return std::nullopt;
}

} // namespace

QString pictureExtension(const QString &path)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < nameStart)
        return {};
    return path.mid(dot + 1);
}

QImage loadPicture(const QString &path)
{
    const QString extension = pictureExtension(path);
    const Decoder decode = decoderFor(extension);
    if (!decode)
        throw DataError(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    return readWhileStill([&] { return decodeIfStill(path, decode); },
                          [&] { return fileBeingSavedText(QStringLiteral("Obrázek"), path); });
}

#include "datafiles/picture.h"

#include "datafiles/bmp.h"
#include "datafiles/error.h"
#include "datafiles/filename.h"
#include "datafiles/gdi/metafile.h"
#include "datafiles/ico.h"
#include "datafiles/jpeg.h"
#include "datafiles/picturesize.h"
#include "datafiles/regularfile.h"
#include "datafiles/stillfile.h"

#include <QFile>

#include <algorithm>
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

DataError tooLarge(const QString &path)
{
    return DataError(QStringLiteral("The picture file \"%1\" is too large (more than %2 bytes)")
                         .arg(fullPath(path), QString::number(largestPictureFileSize)));
}

// The whole file, which may have grown since it was opened: a read past the largest size refuses
// it as the size at open would have.
QByteArray readWholeFile(const QString &path, const RegularFile &file)
{
    QByteArray bytes(qsizetype(file.sizeAtOpen()) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > largestPictureFileSize)
                throw tooLarge(path);
            bytes.resize(std::min(filled * 2, qsizetype(largestPictureFileSize) + 1));
        }
        const std::size_t count =
            file.read(bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (count == 0)
            break;
        filled += qsizetype(count);
    }
    bytes.truncate(filled);
    return bytes;
}

// A resource is built into the program: it never changes, and the program's own pictures are
// small.
QImage decodeResource(const QString &path, Decoder decode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw openFailure(path, file.errorString());
    return decode(file.readAll());
}

// One read and decoding of the file, whose result counts only when the file stood still: a
// picture being saved may decode to half a picture, or fail to decode at all.
std::optional<QImage> decodeIfStill(const QString &path, Decoder decode)
{
    const RegularFile file(QFile::encodeName(path).toStdString());
    if (file.sizeAtOpen() > largestPictureFileSize)
        throw tooLarge(path);
    const int fd = file.descriptor();
    const FileState before = fileStateOf(fd);
    try {
        QImage picture = decode(readWholeFile(path, file));
        if (stoodStill(fd, before, false))
            return picture;
    } catch (const DataError &) {
        if (stoodStill(fd, before, true))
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
    if (isResourcePath(path))
        return decodeResource(path, decode);
    return readWhileStill([&] { return decodeIfStill(path, decode); },
                          [&] { return fileBeingSavedText(QStringLiteral("Obrázek"), path); });
}

#include "platform/picturepane.h"

#include "datafiles/picture.h"

#include <QFile>
#include <QPainter>

#include <sys/stat.h>

PicturePane::PicturePane(QWidget *parent) : QWidget(parent) {}

void PicturePane::loadFromFile(const QString &path)
{
    // The stamp is taken before reading, so a change during the read shows at the next load.
    std::optional<FileStamp> stamp = stampOf(path);
    if (stamp && path == loadedPath_ && stamp == loadedStamp_)
        return;
    picture_ = loadPicture(path);
    loadedPath_ = path;
    loadedStamp_ = stamp;
    update();
}

void PicturePane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

std::optional<PicturePane::FileStamp> PicturePane::stampOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileStamp{status.st_dev,          status.st_ino,
                     status.st_size,         status.st_mtim.tv_sec,
                     status.st_mtim.tv_nsec, status.st_ctim.tv_sec,
                     status.st_ctim.tv_nsec};
}

#include "platform/picturepane.h"

#include "datafiles/filename.h"
#include "datafiles/picture.h"
#include "datafiles/stillfile.h"
#include "platform/timer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>

#include <optional>

struct PicturePane::Loaded {
    QString path;
    std::optional<FileState> state;
};

PicturePane::PicturePane(QWidget *parent) : QWidget(parent), loaded_(std::make_unique<Loaded>())
{
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &Timer::wakeHeartbeat);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &Timer::wakeHeartbeat);
}

PicturePane::~PicturePane() = default;

void PicturePane::loadFromFile(const QString &name)
{
    // The program's own pictures are its resources, never files: a resource name looked up in the
    // data folder is a name a share's client may answer with an error, and fail what follows too.
    if (isResourcePath(name)) {
        picture_ = loadPicture(name);
        *loaded_ = {};
        update();
        return;
    }
    // The owner writes the names on Windows: a file is found as it is found there.
    const QString path = resolveFileName(name);
    // The state is taken before reading, so a change during the read shows at the next load.
    const std::optional<FileState> state = fileStateAt(QFile::encodeName(path).toStdString());
    if (state && path == loaded_->path && state == loaded_->state)
        return;
    watch(path);
    picture_ = loadPicture(path);
    *loaded_ = {path, state};
    update();
}

void PicturePane::clear()
{
    picture_ = QImage();
    *loaded_ = {};
    update();
}

void PicturePane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

// The timers that reload a picture rest while nothing happens; a change of the file on disk must
// still reach them, so the file, its folder and the data folder are watched, and the watch wakes
// them. Only the last path is watched, as one pane shows one picture.
void PicturePane::watch(const QString &path)
{
    QStringList wanted;
    for (const QString &candidate : {path, QFileInfo(path).path(), QStringLiteral(".")})
        if (QFileInfo::exists(candidate) && !wanted.contains(candidate))
            wanted.append(candidate);
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (QSet<QString>(wanted.begin(), wanted.end()) ==
        QSet<QString>(watched.begin(), watched.end()))
        return;
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    if (!wanted.isEmpty())
        watcher_.addPaths(wanted);
}

#include "platform/picturepane.h"

#include "datafiles/filename.h"
#include "datafiles/picture.h"
#include "datafiles/stillfile.h"
#include "platform/offthread.h"
#include "platform/timer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>

#include <exception>
#include <optional>

struct PicturePane::Loaded {
    QString path;
    std::optional<FileState> state;
};

namespace {

// What a load finds in the data folder, off the window thread (the folder may be on a slow share):
// the file, its state before it was read, and unless it is the file loaded last and unchanged
// since, the paths that show a change of it and its picture, or why it has none.
struct Found {
    QString path;
    std::optional<FileState> state;
    bool unchanged = false;
    QStringList watched;
    QImage picture;
    std::exception_ptr failure;
};

// The file, its folder and the data folder, those of them that are there.
QStringList pathsShowingChangesOf(const QString &path)
{
    QStringList paths;
    for (const QString &candidate : {path, QFileInfo(path).path(), QStringLiteral(".")})
        if (QFileInfo::exists(candidate) && !paths.contains(candidate))
            paths.append(candidate);
    return paths;
}

Found findPicture(const QString &name, const QString &lastPath,
                  const std::optional<FileState> &lastState)
{
    Found found;
    // The owner writes the names on Windows: a file is found as it is found there.
    found.path = resolveFileName(name);
    // The state is taken before reading, so a change during the read shows at the next load.
    found.state = fileStateAt(QFile::encodeName(found.path).toStdString());
    found.unchanged = found.state && found.path == lastPath && found.state == lastState;
    if (found.unchanged)
        return found;
    found.watched = pathsShowingChangesOf(found.path);
    try {
        found.picture = loadPicture(found.path);
    } catch (...) {
        found.failure = std::current_exception(); // the file is watched all the same
    }
    return found;
}

} // namespace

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
    const Found found = runOffWindowThread(
        [name, last = *loaded_] { return findPicture(name, last.path, last.state); });
    if (found.unchanged)
        return;
    watch(found.watched);
    if (found.failure)
        std::rethrow_exception(found.failure);
    picture_ = found.picture;
    *loaded_ = {found.path, found.state};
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
// them. Only the last file's paths are watched, as one pane shows one picture.
void PicturePane::watch(const QStringList &wanted)
{
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (QSet<QString>(wanted.begin(), wanted.end()) ==
        QSet<QString>(watched.begin(), watched.end()))
        return;
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    if (!wanted.isEmpty())
        watcher_.addPaths(wanted);
}

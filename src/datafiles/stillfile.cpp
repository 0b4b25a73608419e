#include "datafiles/stillfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

std::atomic<std::uint64_t> unsettledReads{0};

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::chrono::nanoseconds sinceEpoch(const timespec &time)
{
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// A time stamp without its nanoseconds comes from a file system that keeps whole seconds (a
// network share may), and the modification may have come up to a second after it.
std::chrono::nanoseconds stampResolution(const timespec &time)
{
    return time.tv_nsec == 0 ? std::chrono::seconds(1) : std::chrono::nanoseconds(0);
}

// How long ago the file was modified, by this till's clock; a stamp ahead of the clock (the
// clocks of a share may differ) counts as just now.
std::chrono::nanoseconds ageOf(const FileState &state)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto age = sinceEpoch(now) - sinceEpoch(state.modified) - stampResolution(state.modified);
    return std::max(age, std::chrono::nanoseconds(0));
}

// How much longer the file must stay as it is before a read of it counts.
std::chrono::nanoseconds settleWait(const FileState &state, bool mayBeCut)
{
    const std::chrono::nanoseconds age = ageOf(state);
    const std::chrono::nanoseconds settle = mayBeCut ? cutTextSettleTime : saveSettleTime;
    std::chrono::nanoseconds wait = std::max(settle - age, std::chrono::nanoseconds(0));
    if (mayBeCut && age < shareClockTolerance)
        wait = std::max<std::chrono::nanoseconds>(wait, saveSettleTime);
    return wait;
}

FileState stateOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

} // namespace

bool operator==(const FileState &a, const FileState &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

FileState fileStateOf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw systemError(errno);
    return stateOf(info);
}

std::optional<FileState> fileStateAt(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return stateOf(info);
}

bool stoodStill(int fd, const FileState &before, bool mayBeCut)
{
    if (!(fileStateOf(fd) == before))
        return false;
    const std::chrono::nanoseconds wait = settleWait(before, mayBeCut);
    if (wait == std::chrono::nanoseconds(0))
        return true;
    std::this_thread::sleep_for(wait);
    return fileStateOf(fd) == before;
}

std::uint64_t unsettledReadCount()
{
    return unsettledReads.load(std::memory_order_relaxed);
}

void countUnsettledRead()
{
    unsettledReads.fetch_add(1, std::memory_order_relaxed);
}

std::vector<std::string> readLinesWhileStill(const std::string &path, const QString &busyText)
{
    return readTextFileWhileStill(
        path,
        [](TextFile &file) {
            std::vector<std::string> lines;
            while (!file.atEnd())
                lines.push_back(file.readLine());
            return lines;
        },
        [&] { return busyText; });
}

QString fileBeingSavedText(const QString &what, const QString &path)
{
    return QStringLiteral("%1 (%2) se právě ukládá; zkuste to za chvíli znovu").arg(what, path);
}

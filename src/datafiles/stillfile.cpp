#include "datafiles/stillfile.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

namespace {

std::atomic<std::uint64_t> unsettledReads{0};
StillReadWaits waitsInForce;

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

// How long ago the file was modified, by this till's clock. A stamp a little ahead of the clock
// counts as just now (the clocks of a share may differ); one far ahead tells nothing.
std::optional<std::chrono::nanoseconds> ageOf(const FileState &state)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto age = sinceEpoch(now) - sinceEpoch(state.modified) - stampResolution(state.modified);
    if (age < -std::chrono::nanoseconds(shareClockTolerance))
        return std::nullopt;
    return std::max(age, std::chrono::nanoseconds(0));
}

// How much longer the file must stay as it is before a read of it counts.
std::chrono::nanoseconds settleWait(const FileState &state, bool mayBeCut)
{
    const std::optional<std::chrono::nanoseconds> age = ageOf(state);
    if (!age)
        return std::chrono::nanoseconds(0);
    const std::chrono::nanoseconds settle = mayBeCut ? cutTextSettleTime : saveSettleTime;
    std::chrono::nanoseconds wait = std::max(settle - *age, std::chrono::nanoseconds(0));
    if (mayBeCut && *age < shareClockTolerance)
        wait = std::max<std::chrono::nanoseconds>(wait, saveSettleTime);
    return wait;
}

FileState stateOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// A text read to its end, as far as a later look can compare it with the file: how long it is
// and how it ends.
struct TextSeen {
    std::uint64_t length = 0;
    std::string lastBytes;

    bool operator==(const TextSeen &) const = default;
};

TextSeen textSeenIn(const BytesTaken &taken)
{
    return {taken.count(), std::string(taken.last())};
}

// Whether the file still holds exactly the text seen: the same last bytes, and none after them.
// Asks the file's bytes, not its attributes, which a share may show late.
bool fileStillHolds(int fd, const TextSeen &seen)
{
    const std::uint64_t from = seen.length - seen.lastBytes.size();
    std::string bytes(seen.lastBytes.size() + 1, '\0');
    const ssize_t count = ::pread(fd, bytes.data(), bytes.size(), off_t(from));
    return count == ssize_t(seen.lastBytes.size()) &&
           bytes.compare(0, seen.lastBytes.size(), seen.lastBytes) == 0;
}

bool showsItselfWhole(const TextEnd &end, const FileState &before)
{
    if (end.atEndOfTextMark)
        return true;
    return end.atLineEnd && end.taken.count() == std::uint64_t(before.size);
}

// The texts that looked cut but stood unchanged long enough to count, by file: a list saved
// without a final line end is waited for once, not at every scan.
class TextsThatStoodStill {
public:
    bool holds(const std::string &path, const TextSeen &seen, const FileState &state)
    {
        const std::lock_guard lock(mutex_);
        const auto found = texts_.find(path);
        return found != texts_.end() && found->second.seen == seen && found->second.state == state;
    }
    void remember(const std::string &path, const TextSeen &seen, const FileState &state)
    {
        const std::lock_guard lock(mutex_);
        texts_.insert_or_assign(path, Entry{seen, state});
    }

private:
    struct Entry {
        TextSeen seen;
        FileState state;
    };
    std::mutex mutex_;
    std::map<std::string, Entry> texts_; // one entry a data file: a handful in all
};

TextsThatStoodStill textsThatStoodStill;

// Watches the open file until the text seen has stood unchanged for cutTextStillTime; false as
// soon as its bytes show a change. A save that goes on changes the text's end; the attributes are
// not asked, as a share may show an earlier change only now.
bool watchTextStandStill(int fd, const TextSeen &seen)
{
    const std::chrono::milliseconds still = stillReadWaits().textStill;
    const auto until = std::chrono::steady_clock::now() + still;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::min(saveSettleTime, still));
        if (!fileStillHolds(fd, seen))
            return false;
    }
    return true;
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

bool textStoodStill(const std::string &path, int fd, const FileState &before, const TextEnd &end)
{
    if (!stoodStill(fd, before, false))
        return false;
    if (showsItselfWhole(end, before))
        return true;
    const TextSeen seen = textSeenIn(end.taken);
    if (textsThatStoodStill.holds(path, seen, before))
        return fileStillHolds(fd, seen);
    if (!watchTextStandStill(fd, seen))
        return false;
    textsThatStoodStill.remember(path, seen, before);
    return true;
}

bool textStoodStill(const std::string &path, const TextFile &file, const FileState &before)
{
    return textStoodStill(
        path, file.descriptor(), before,
        {file.bytesTaken(), file.endsWithLineEnd(), file.endsAtEndOfTextMark()});
}

const StillReadWaits &stillReadWaits()
{
    return waitsInForce;
}

void shortenStillReadWaitsForTests(const StillReadWaits &waits)
{
    waitsInForce = waits;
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
            return std::optional(std::move(lines));
        },
        [&] { return busyText; });
}

QString fileBeingSavedText(const QString &what, const QString &path)
{
    return QStringLiteral("%1 (%2) se právě ukládá; zkuste to za chvíli znovu").arg(what, path);
}

#include "check/lineplaces.h"

#include "check/parallel.h"
#include "datafiles/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

constexpr char endOfText = '\x1a';

// A line inside a block, between two of its LF bytes, longer than longLineBytes.
struct LongGap {
    qint64 offset;
    qint64 end;
    qint64 lineFeedsBefore; // in the block
};

// What a block holds, up to the text's end if it ends in the block.
struct Block {
    qint64 lineFeeds = 0;
    std::optional<qint64> endOfText; // the offset of its first Ctrl-Z
    char lastTextByte = 0;           // the byte before the Ctrl-Z or the block's end, if any
    bool hasText = false;
    qint64 firstLineFeed = -1; // offsets in the file
    qint64 lastLineFeed = -1;
    std::vector<LongGap> longGaps;
};

class OpenFile {
public:
    explicit OpenFile(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (fd_ < 0)
            throw systemError(errno);
    }
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    qint64 size() const
    {
        struct stat info {};
        return ::fstat(fd_, &info) == 0 ? qint64(info.st_size) : 0;
    }

    qint64 readAt(char *into, qint64 size, qint64 offset) const
    {
        return ::readAt(fd_, into, size, offset);
    }

private:
    int fd_;
};

// The long lines between two LF bytes of [begin, end), which starts at `offset` of the file. Such
// a line holds a whole window of half its least length without an LF, so the windows are searched
// first: in a file of short lines the search of each ends at once.
std::vector<LongGap> longGapsIn(const char *begin, const char *end, qint64 offset)
{
    constexpr qint64 window = longLineBytes / 2;
    std::vector<LongGap> gaps;
    for (const char *from = begin; end - from > window; from += window) {
        if (std::memchr(from, '\n', window) != nullptr)
            continue;
        const auto *after =
            static_cast<const char *>(std::memchr(from, '\n', std::size_t(end - from)));
        if (after == nullptr)
            break; // the line goes on into the next block, where the blocks are joined
        // A line that began in the block before is joined there too.
        const auto *before =
            static_cast<const char *>(::memrchr(begin, '\n', std::size_t(from - begin)));
        if (before != nullptr && after - before - 1 > longLineBytes)
            gaps.push_back({offset + (before + 1 - begin), offset + (after + 1 - begin),
                            qint64(std::count(begin, before, '\n')) + 1});
        from = after - (after - begin) % window; // the window of the LF, passed by the loop
    }
    return gaps;
}

Block blockAt(const OpenFile &file, qint64 offset, qint64 blockSize)
{
    thread_local std::vector<char> bytes;
    bytes.resize(std::size_t(blockSize));
    const qint64 size = file.readAt(bytes.data(), blockSize, offset);
    Block block;
    const char *begin = bytes.data();
    const char *end = begin + size;
    if (const void *stop = std::memchr(begin, endOfText, std::size_t(size))) {
        end = static_cast<const char *>(stop);
        block.endOfText = offset + (end - begin);
    }
    block.lineFeeds = std::count(begin, end, '\n');
    block.hasText = end > begin;
    if (block.hasText)
        block.lastTextByte = end[-1];
    if (block.lineFeeds > 0) {
        block.firstLineFeed =
            offset +
            (static_cast<const char *>(std::memchr(begin, '\n', std::size_t(end - begin))) - begin);
        block.lastLineFeed =
            offset +
            (static_cast<const char *>(::memrchr(begin, '\n', std::size_t(end - begin))) - begin);
        block.longGaps = longGapsIn(begin, end, offset);
    }
    return block;
}

} // namespace

LinePlaces linePlaces(const std::string &path, qint64 blockSize)
{
    const OpenFile file(path);
    const qint64 fileSize = file.size();
    const auto blockCount = std::size_t((fileSize + blockSize - 1) / blockSize);
    std::vector<Block> blocks(blockCount);
    runInParallel(blockCount, [&](std::size_t i) {
        blocks[i] = blockAt(file, qint64(i) * blockSize, blockSize);
    });

    LinePlaces found;
    char lastTextByte = '\n';
    qint64 lineStart = 0; // of the line that goes on into the next block
    for (std::size_t i = 0; i < blockCount; ++i) {
        const qint64 offset = qint64(i) * blockSize;
        if (blocks[i].endOfText == offset)
            break;
        found.places.push_back({offset, found.lines});
        if (blocks[i].lineFeeds > 0) {
            if (blocks[i].firstLineFeed - lineStart > longLineBytes)
                found.longLines.push_back(
                    {lineStart, blocks[i].firstLineFeed + 1, found.lines + 1});
            for (const LongGap &gap : blocks[i].longGaps)
                found.longLines.push_back(
                    {gap.offset, gap.end, found.lines + gap.lineFeedsBefore + 1});
            lineStart = blocks[i].lastLineFeed + 1;
        }
        found.lines += blocks[i].lineFeeds;
        if (blocks[i].hasText)
            lastTextByte = blocks[i].lastTextByte;
        if (blocks[i].endOfText) {
            found.textSize = *blocks[i].endOfText;
            break;
        }
        found.textSize = offset + std::min(blockSize, fileSize - offset);
    }
    if (found.textSize - lineStart > longLineBytes)
        found.longLines.push_back({lineStart, found.textSize, found.lines + 1});
    if (lastTextByte != '\n')
        ++found.lines;
    return found;
}

qint64 readAt(int fd, char *into, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t count = ::pread(fd, into + done, std::size_t(size - done), offset + done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw systemError(errno);
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

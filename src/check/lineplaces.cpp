/*
 * Counts the line feeds of a text file block by block, with the blocks read in parallel, then adds
 * the counts up in file order. Each task fills its own slot of a presized vector and reads at
 * explicit offsets, so the tasks share the descriptor but no file position. The serial pass that
 * follows stops at the first Ctrl-Z and settles the text's size and line count.
 */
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

// What a block holds, up to the text's end if it ends in the block.
struct Block {
    qint64 lineFeeds = 0;
    std::optional<qint64> endOfText; // the offset of its first Ctrl-Z
    char lastTextByte = 0;           // the byte before the Ctrl-Z or the block's end, if any
    bool hasText = false;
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

    // Reads up to `size` bytes at `offset`; fewer only at the file's end.
    qint64 readAt(char *into, qint64 size, qint64 offset) const
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t count =
                ::pread(fd_, into + done, std::size_t(size - done), offset + done);
            // A signal came before any byte was read; the same read is tried again.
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

private:
    int fd_;
};

Block blockAt(const OpenFile &file, qint64 offset, qint64 blockSize)
{
    // Kept per thread, so that a thread's further blocks reuse the same memory.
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
    return block;
}

} // namespace

LinePlaces linePlaces(const std::string &path, qint64 blockSize)
{
    const OpenFile file(path);
    const qint64 fileSize = file.size();
    // Rounded up: 250 bytes in blocks of 100 make (250 + 99) / 100 = 3 blocks, an empty file none.
    // The block size must be above zero.
    const auto blockCount = std::size_t((fileSize + blockSize - 1) / blockSize);
    std::vector<Block> blocks(blockCount);
    runInParallel(blockCount, [&](std::size_t i) {
        blocks[i] = blockAt(file, qint64(i) * blockSize, blockSize);
    });

    LinePlaces found;
    // Starts as a line feed so that an empty text counts no unfinished line.
    char lastTextByte = '\n';
    for (std::size_t i = 0; i < blockCount; ++i) {
        const qint64 offset = qint64(i) * blockSize;
        // A block that begins with Ctrl-Z has no text and gets no place; textSize already equals
        // this offset from the block before, or is 0.
        if (blocks[i].endOfText == offset)
            break;
        found.places.push_back({offset, found.lines});
        found.lines += blocks[i].lineFeeds;
        if (blocks[i].hasText)
            lastTextByte = blocks[i].lastTextByte;
        if (blocks[i].endOfText) {
            found.textSize = *blocks[i].endOfText;
            break;
        }
        found.textSize = offset + std::min(blockSize, fileSize - offset);
    }
    // "a\nb" has one line feed but two lines.
    if (lastTextByte != '\n')
        ++found.lines;
    return found;
}

#include "check/heldtext.h"

#include "check/parallel.h"
#include "datafiles/linesearch.h"
#include "datafiles/regularfile.h"
#include "datafiles/stillfile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr char endOfText = '\x1a';
// What one read asks for: few round trips on a share. Reads of the file's next bytes are made
// side by side, which on a local disk is what keeps the one reading as fast as the many small
// ones of the check's threads were: filling memory that is new to the process is most of its
// time. A round of reads that waits for the slowest of them, and for what the text keeps of
// them, costs too, so the rounds grow with the text held (see readsOfRound).
constexpr std::size_t readSize = std::size_t(1) << 20;
constexpr std::size_t readsAtOnce = 8;

// Reads up to `size` bytes at `offset` of the open file `fd`; fewer only at its end. Throws
// DataError with the system's reason when a read fails.
std::size_t readAt(int fd, char *into, std::size_t size, off_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::pread(fd, into + done, size - done, offset + off_t(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw systemError(errno);
        if (count == 0)
            break;
        done += std::size_t(count);
    }
    return done;
}

} // namespace

// Takes the file's bytes as they are read into the held text's end, and keeps of them what the
// text holds: the text ends at the first Ctrl-Z, and of a long line only its start and its LF
// stay. The bytes kept move down over the ones passed over, in place, so that a file of one line
// of hundreds of megabytes takes its line's start and one read's bytes.
class TextHolder {
public:
    // Memory that is new to the process is most of the reading's time, a page at a time: it is
    // asked for in large pages where the system gives them.
    static TextBytes allocate(std::size_t &size)
    {
        constexpr std::size_t largePage = std::size_t(2) << 20;
        size = (size + largePage - 1) / largePage * largePage;
        auto *bytes = static_cast<char *>(std::aligned_alloc(largePage, size));
        if (bytes == nullptr)
            throw std::bad_alloc();
        ::madvise(bytes, size, MADV_HUGEPAGE);
        return TextBytes(bytes);
    }

    explicit TextHolder(std::size_t expectedSize)
        : capacity_(expectedSize + readSize * readsAtOnce), bytes_(allocate(capacity_))
    {
    }

    // Room for `size` bytes at the text's end.
    char *room(std::size_t size)
    {
        if (capacity_ - size_ < size) {
            capacity_ = std::max(capacity_ * 2, size_ + size);
            TextBytes larger = allocate(capacity_);
            std::memcpy(larger.get(), bytes_.get(), size_);
            bytes_ = std::move(larger);
        }
        return bytes_.get() + size_;
    }

    // Takes the first `count` bytes read into room(), and keeps of them what the text holds.
    void keep(std::size_t count)
    {
        char *const read = bytes_.get() + size_;
        const char *const end = read + count;
        taken_.take(read, count);
        if (ended_) {
            stored_.take(read, qint64(count));
            return;
        }
        if (count > 0)
            endsWithLineEnd_ = end[-1] == '\n' || end[-1] == '\r';
        const char *textEnd = end;
        if (const void *stop = std::memchr(read, endOfText, count)) {
            textEnd = static_cast<const char *>(stop);
            ended_ = endsWithLineEnd_ = true;
            takeStoredBytes(end);
        }
        char *to = read;
        for (const char *from = read; from < textEnd;) {
            const Piece piece = nextPiece(from, textEnd);
            if (piece.keptFrom != to || piece.keptFrom + piece.kept != piece.next)
                takeStoredBytes(end); // before the bytes as read are changed
            if (to != piece.keptFrom && piece.kept > 0)
                std::memmove(to, piece.keptFrom, piece.kept);
            to += piece.kept;
            from = piece.next;
        }
        size_ = std::size_t(to - bytes_.get());
        if (storedUpTo_ > size_)
            storedUpTo_ = size_;
    }

    std::size_t size() const { return size_; }
    // As TextFile's: how the text ended, and what was read of the file.
    TextEnd end() const { return {taken_, endsWithLineEnd_, ended_}; }

    void moveInto(HeldText &held)
    {
        held.bytes_ = std::move(bytes_);
        held.size_ = size_;
        held.stored_ = std::move(stored_);
        held.storedUpTo_ = storedUpTo_;
    }

private:
    // Of the bytes from `from` on, up to the end of the current line or as many as may still be
    // the line's: the ones that stay, and where the next piece starts.
    struct Piece {
        const char *keptFrom;
        std::size_t kept;
        const char *next;
    };

    Piece nextPiece(const char *from, const char *end)
    {
        if (passingOver_) {
            const auto *lineFeed =
                static_cast<const char *>(std::memchr(from, '\n', std::size_t(end - from)));
            passingOver_ = lineFeed == nullptr;
            lineLength_ = 0;
            return lineFeed ? Piece{lineFeed, 1, lineFeed + 1} : Piece{from, 0, end};
        }
        // The line is long when none of the bytes it may still have is its LF.
        const std::size_t room = std::size_t(longLineBytes) - lineLength_;
        const std::size_t passed = std::min(room + 1, std::size_t(end - from));
        if (const void *lineFeed = ::memrchr(from, '\n', passed)) {
            lineLength_ = std::size_t(from + passed - static_cast<const char *>(lineFeed)) - 1;
        } else if (passed == room + 1) {
            passingOver_ = true;
            return {from, room, from + passed};
        } else {
            lineLength_ += passed;
        }
        return {from, passed, from + passed};
    }

    // The stored bytes' check takes the bytes as read from the held text later, beside the
    // reading of its lines; only where the text keeps other bytes than were read does it take
    // them at once, up to `end`, the end of the last read.
    void takeStoredBytes(const char *end)
    {
        const char *from = bytes_.get() + storedUpTo_;
        if (from < end)
            stored_.take(from, qint64(end - from));
        storedUpTo_ = std::size_t(end - bytes_.get());
    }

    std::size_t capacity_;
    TextBytes bytes_;
    StoredTextCheck stored_;
    std::size_t size_ = 0;
    std::size_t storedUpTo_ = 0; // the bytes before it are taken by stored_
    std::size_t lineLength_ = 0; // of the last line kept, so far
    bool passingOver_ = false;   // the rest of a long line, up to its LF
    bool ended_ = false;         // at a Ctrl-Z
    bool endsWithLineEnd_ = false;
    BytesTaken taken_;
};

namespace {

// The reads of the next round: as many as would fill eight times the text held so far, so that a
// list is read in two or three rounds while a file whose long lines are kept by their starts
// alone touches little more memory than it keeps. At least a few; more only up to a little past
// the file's size at its open, where a file that stood still ends.
std::size_t readsOfRound(std::size_t held, std::size_t restAtOpen)
{
    return std::min(std::max(held * 8 / readSize, readsAtOnce),
                    std::max(restAtOpen / readSize + 1, readsAtOnce));
}

// One read of the file to its end; nothing when it did not stand still meanwhile.
std::optional<HeldText> readOnce(const std::string &path)
{
    const RegularFile file(path, "File not found");
    const FileState before = fileStateOf(file.descriptor());
    const auto sizeAtOpen = std::size_t(std::max<std::int64_t>(file.sizeAtOpen(), 0));
    TextHolder holder(sizeAtOpen);
    for (std::size_t offset = 0;;) {
        const std::size_t reads =
            readsOfRound(holder.size(), sizeAtOpen - std::min(offset, sizeAtOpen));
        char *into = holder.room(readSize * reads);
        std::vector<std::size_t> counts(reads);
        runInParallel(reads, [&](std::size_t i) {
            counts[i] = readAt(file.descriptor(), into + i * readSize, readSize,
                               off_t(offset + i * readSize));
        });
        // The bytes up to the first read that came to the end.
        std::size_t count = 0;
        for (std::size_t i = 0; i < reads && count == i * readSize; ++i)
            count += counts[i];
        holder.keep(count);
        offset += count;
        if (count < readSize * reads)
            break;
    }
    if (!textStoodStill(path, file.descriptor(), before, holder.end()))
        return std::nullopt;
    HeldText held;
    holder.moveInto(held);
    return held;
}

} // namespace

StoredText HeldText::reportStored(const QString &file, Findings &findings)
{
    stored_.take(bytes_.get() + storedUpTo_, qint64(size_ - storedUpTo_));
    storedUpTo_ = size_;
    return stored_.report(file, findings);
}

HeldText readHeldText(const std::string &path, const QString &busyText)
{
    // The busy text is asked for only when the reads have come to their bound.
    return readWhileStill([&] { return readOnce(path); },
                          [&]() -> QString { throw FileBeingSaved(busyText); });
}

std::span<const std::string_view> HeldLines::peekLines(std::size_t count)
{
    if (texts_.size() - taken_ < count && uncut_ < text_.size()) {
        texts_.erase(texts_.begin(), texts_.begin() + std::ptrdiff_t(taken_));
        nextStarts_.erase(nextStarts_.begin(), nextStarts_.begin() + std::ptrdiff_t(taken_));
        taken_ = 0;
        for (std::size_t stop = uncut_; texts_.size() < count && uncut_ < text_.size();) {
            stop = std::min(text_.size(), stop + window_);
            uncut_ =
                cutLines(text_.data(), uncut_, stop, stop == text_.size(), texts_, nextStarts_);
        }
    }
    return std::span(texts_).subspan(taken_);
}

void HeldLines::takeLines(std::size_t count)
{
    taken_ += count;
}

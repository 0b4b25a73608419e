#include "check/heldtext.h"

#include "datafiles/linesearch.h"
#include "datafiles/regularfile.h"
#include "datafiles/stillfile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

constexpr char endOfText = '\x1a';
// What one read asks for: few round trips on a share, and a piece the stored bytes' check takes
// while it is still near the processor.
constexpr std::size_t readSize = std::size_t(1) << 20;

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
    explicit TextHolder(std::size_t expectedSize)
        : capacity_(expectedSize + readSize), bytes_(new char[capacity_])
    {
    }

    // Room for one read's bytes at the text's end.
    char *room()
    {
        if (capacity_ - size_ < readSize) {
            capacity_ = std::max(capacity_ * 2, size_ + readSize);
            std::unique_ptr<char[]> larger(new char[capacity_]);
            std::memcpy(larger.get(), bytes_.get(), size_);
            bytes_ = std::move(larger);
        }
        return bytes_.get() + size_;
    }

    // Takes the `count` bytes read into room(), and keeps of them what the text holds.
    void keep(std::size_t count)
    {
        const char *from = bytes_.get() + size_;
        const char *end = from + count;
        stored_.take(from, qint64(count));
        if (ended_)
            return;
        if (count > 0)
            endsWithLineEnd_ = from[count - 1] == '\n' || from[count - 1] == '\r';
        if (const void *stop = std::memchr(from, endOfText, count)) {
            end = static_cast<const char *>(stop);
            ended_ = endsWithLineEnd_ = true;
        }
        char *to = bytes_.get() + size_;
        while (from < end)
            keepLinePiece(to, from, end);
        size_ = std::size_t(to - bytes_.get());
    }

    // As TextFile::endsWithLineEnd: whether the text ended at a line end or a Ctrl-Z.
    bool endsWithLineEnd() const { return endsWithLineEnd_; }

    void moveInto(HeldText &held)
    {
        held.bytes_ = std::move(bytes_);
        held.size_ = size_;
        held.stored_ = std::move(stored_);
    }

private:
    // Keeps the bytes of [from, end) up to the end of the current line, or as many as may still
    // be the line's, at `to`; both move past them.
    void keepLinePiece(char *&to, const char *&from, const char *end)
    {
        const char *keptFrom = from;
        std::size_t kept = 0;
        if (passingOver_) {
            const auto *lineFeed =
                static_cast<const char *>(std::memchr(from, '\n', std::size_t(end - from)));
            passingOver_ = lineFeed == nullptr;
            keptFrom = lineFeed;
            kept = lineFeed ? 1 : 0;
            from = lineFeed ? lineFeed + 1 : end;
            lineLength_ = 0;
        } else {
            // The line is long when none of the bytes it may still have is its LF.
            const std::size_t room = std::size_t(longLineBytes) - lineLength_;
            const std::size_t passed = std::min(room + 1, std::size_t(end - from));
            kept = passed;
            if (const void *lineFeed = ::memrchr(from, '\n', passed)) {
                lineLength_ = std::size_t(from + passed - static_cast<const char *>(lineFeed)) - 1;
            } else if (passed == room + 1) {
                kept = room;
                passingOver_ = true;
            } else {
                lineLength_ += passed;
            }
            from += passed;
        }
        if (to != keptFrom && kept > 0)
            std::memmove(to, keptFrom, kept);
        to += kept;
    }

    std::size_t capacity_;
    std::unique_ptr<char[]> bytes_;
    StoredTextCheck stored_;
    std::size_t size_ = 0;
    std::size_t lineLength_ = 0; // of the last line kept, so far
    bool passingOver_ = false;   // the rest of a long line, up to its LF
    bool ended_ = false;         // at a Ctrl-Z
    bool endsWithLineEnd_ = false;
};

namespace {

// One read of the file to its end; nothing when it did not stand still meanwhile.
std::optional<HeldText> readOnce(const std::string &path)
{
    const RegularFile file(path, "File not found");
    const FileState before = fileStateOf(file.descriptor());
    TextHolder holder(std::size_t(std::max<std::int64_t>(file.sizeAtOpen(), 0)));
    for (off_t offset = 0;;) {
        const std::size_t count = readAt(file.descriptor(), holder.room(), readSize, offset);
        if (count == 0)
            break;
        holder.keep(count);
        offset += off_t(count);
    }
    if (!stoodStill(file.descriptor(), before, !holder.endsWithLineEnd()))
        return std::nullopt;
    HeldText held;
    holder.moveInto(held);
    return held;
}

} // namespace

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
            uncut_ = cutLines(text_.data(), uncut_, stop, stop == text_.size(), texts_,
                              nextStarts_);
        }
    }
    return std::span(texts_).subspan(taken_);
}

void HeldLines::takeLines(std::size_t count)
{
    taken_ += count;
}

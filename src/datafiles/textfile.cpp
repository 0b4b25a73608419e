#include "datafiles/textfile.h"

#include "datafiles/linesearch.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr char lineFeed = '\n';
constexpr char carriageReturn = '\r';
constexpr char endOfText = '\x1a';

bool isLineEnd(char c)
{
    return c == lineFeed || c == carriageReturn;
}

thread_local TextFileCopy *copyOfThisThread = nullptr;

} // namespace

TextFile::TextFile(const std::string &path, std::size_t bufferSize)
    : file_(path, "File not found"), copy_(copyOfThisThread)
{
    if (copy_ != nullptr)
        copy_->restart(this);
    // A small file needs no large buffer; the size is only a hint, as the file may still grow.
    const std::size_t fileHint = std::max<std::size_t>(std::size_t(file_.sizeAtOpen()) + 1, 4096);
    buffer_.resize(std::max<std::size_t>(std::min(bufferSize, fileHint), 1));
}

TextFile::~TextFile()
{
    close();
}

void TextFile::close()
{
    file_.close();
    buffer_ = {};
    begin_ = end_ = 0;
    eof_ = true;
    ++fills_; // lines peeked at are gone with the buffer
}

void TextFile::startAt(std::uint64_t offset)
{
    if (copy_ != nullptr && copy_->reader_ == this && offset > 0)
        copy_->fromStart_ = false;
    if (::lseek(file_.descriptor(), off_t(offset), SEEK_SET) < 0)
        file_.failRead(errno);
}

// Moves the unread bytes to the front of the buffer, growing it when they fill it, and reads more
// after them. Returns whether any byte of text came.
bool TextFile::fill()
{
    if (eof_)
        return false;
    ++fills_;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    const std::size_t count = file_.read(buffer_.data() + end_, buffer_.size() - end_);
    char *fresh = buffer_.data() + end_;
    end_ += count;
    taken_.take(fresh, count);
    // Cutting the text at its Ctrl-Z here lets every reader treat the buffer's end as the text's.
    if (void *stop = std::memchr(fresh, endOfText, count)) {
        end_ = std::size_t(static_cast<char *>(stop) - buffer_.data());
        eof_ = true;
        endsWithLineEnd_ = true;
        endsAtMark_ = true;
    } else if (count > 0) {
        endsWithLineEnd_ = isLineEnd(fresh[count - 1]);
    }
    if (count == 0)
        eof_ = true;
    if (copy_ != nullptr && copy_->reader_ == this) {
        copy_->text_.insert(copy_->text_.end(), fresh, buffer_.data() + end_);
        copy_->toEnd_ = eof_;
    }
    return buffer_.data() + end_ != fresh;
}

void BytesTaken::take(const char *bytes, std::size_t count)
{
    count_ += count;
    if (count >= lastKept) {
        last_.assign(bytes + count - lastKept, lastKept);
        return;
    }
    last_.append(bytes, count);
    if (last_.size() > lastKept)
        last_.erase(0, last_.size() - lastKept);
}

bool TextFile::atEnd()
{
    return begin_ == end_ && !fill();
}

std::string TextFile::readLine()
{
    std::string text;
    while (begin_ < end_ || fill()) {
        const char *from = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        // Two searches the library runs on whole words beat one pass asking two questions a byte.
        const auto *lf = static_cast<const char *>(std::memchr(from, lineFeed, available));
        const std::size_t beforeLf = lf != nullptr ? std::size_t(lf - from) : available;
        const auto *cr = static_cast<const char *>(std::memchr(from, carriageReturn, beforeLf));
        text.append(from, cr != nullptr ? cr : from + beforeLf);
        if (lf != nullptr) { // the first LF after a CR before it, too
            begin_ = std::size_t(lf - buffer_.data()) + 1;
            return text;
        }
        if (cr != nullptr) {
            begin_ = std::size_t(cr - buffer_.data());
            skipPastLineEnd();
            return text;
        }
        begin_ = end_;
    }
    return text;
}

std::span<const std::string_view> TextFile::peekLines(std::size_t count)
{
    if (cutAtFill_ != fills_ || cutBegin_ != begin_)
        startCut(); // another reader read on
    for (;;) {
        uncut_ = cutLines(buffer_.data(), uncut_, end_, eof_, cutTexts_, cutNextStarts_);
        if (cutTexts_.size() - cutTaken_ >= count || eof_)
            break;
        fill();
        startCut();
    }
    return std::span(cutTexts_).subspan(cutTaken_);
}

void TextFile::takeLines(std::size_t count)
{
    if (count == 0)
        return;
    cutTaken_ += count;
    begin_ = cutBegin_ = cutNextStarts_[cutTaken_ - 1];
}

// The lines are cut anew from the first unread byte.
void TextFile::startCut()
{
    cutTexts_.clear();
    cutNextStarts_.clear();
    cutTaken_ = 0;
    uncut_ = cutBegin_ = begin_;
    cutAtFill_ = fills_;
}

// Moves past the next LF, or to the end of the text.
void TextFile::skipPastLineEnd()
{
    while (begin_ < end_ || fill()) {
        const void *lf = std::memchr(buffer_.data() + begin_, lineFeed, end_ - begin_);
        if (lf != nullptr) {
            begin_ = std::size_t(static_cast<const char *>(lf) - buffer_.data()) + 1;
            return;
        }
        begin_ = end_;
    }
}

bool TextFile::skipPastLine(std::string_view line)
{
    if (line.find_first_of("\r\n") != std::string_view::npos) {
        // No line's text holds a line end: the search reads to the end and finds nothing.
        do
            begin_ = end_;
        while (fill());
        return false;
    }
    if (atEnd())
        return false;
    return takeUnreadLineIf(line) || takeLaterLineIf(line);
}

// Takes the first unread line when its text is `line`.
bool TextFile::takeUnreadLineIf(std::string_view line)
{
    const std::size_t n = line.size();
    while (end_ - begin_ <= n && fill()) {
    }
    const std::size_t available = end_ - begin_;
    const char *text = buffer_.data() + begin_;
    if (available < n || std::memcmp(text, line.data(), n) != 0)
        return false;
    if (available > n && !isLineEnd(text[n]))
        return false;
    begin_ += n;
    skipPastLineEnd();
    return true;
}

// Searches the lines after the unread one: each starts after an LF.
bool TextFile::takeLaterLineIf(std::string_view line)
{
    const std::size_t n = line.size();
    std::size_t from = begin_; // the first byte that may be the LF before a matching line
    for (;;) {
        // An LF at p can be judged once the byte after the line, at p + n + 1, is in the buffer.
        if (end_ - from > n + 1) {
            const std::size_t to = end_ - n - 1;
            const std::size_t lf = findLineAfterLineFeed(buffer_.data(), from, to, line);
            if (lf != to) {
                begin_ = lf + 1 + n;
                skipPastLineEnd();
                return true;
            }
            from = to;
        }
        if (eof_)
            break;
        begin_ = from;
        fill();
        from = begin_;
    }
    // The text's last line, without a line end after it; an LF at the very end starts no line.
    const bool lastLineMatches = n > 0 && end_ - from >= n + 1 &&
                                 buffer_[end_ - n - 1] == lineFeed &&
                                 std::memcmp(buffer_.data() + end_ - n, line.data(), n) == 0;
    begin_ = end_;
    return lastLineMatches;
}

TextFileCopy::TextFileCopy(std::size_t expectedSize)
    : outer_(copyOfThisThread), expectedSize_(expectedSize)
{
    copyOfThisThread = this;
}

TextFileCopy::~TextFileCopy()
{
    copyOfThisThread = outer_;
}

void TextFileCopy::restart(const TextFile *reader)
{
    reader_ = reader;
    text_.clear();
    text_.reserve(expectedSize_);
    // A copy of tens of megabytes in pages of 4 KiB costs a fault a page, more than its read
    // costs; the system's large pages, where it has them, take a fault every 2 MiB.
    const auto pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto from = (std::uintptr_t(text_.data()) + pageSize - 1) & ~(pageSize - 1);
    const auto to = (std::uintptr_t(text_.data()) + text_.capacity()) & ~(pageSize - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    fromStart_ = true;
    toEnd_ = false;
}

std::vector<char> TextFileCopy::takeText()
{
    fromStart_ = toEnd_ = false;
    return std::move(text_);
}

#include "check/boundedlines.h"

#include <algorithm>
#include <limits>

BoundedLines::BoundedLines(const std::string &path, const LinePlaces &places,
                           std::size_t bufferSize)
    : path_(path), bufferSize_(bufferSize), longLines_(places.longLines)
{
    file_.emplace(path_, bufferSize_);
}

void BoundedLines::startAt(std::uint64_t offset, qint64 linesBefore)
{
    file_->startAt(offset);
    nextLine_ = linesBefore + 1;
    const auto first = std::find_if(longLines_.begin(), longLines_.end(), [&](const auto &line) {
        return line.offset >= qint64(offset);
    });
    longLines_ = longLines_.subspan(std::size_t(first - longLines_.begin()));
}

// Far from a long line the reader's own views are given; the lines before a long one, the long
// one and those after it are copied, as they come from more than one reading.
std::span<const std::string_view> BoundedLines::peekLines(std::size_t count)
{
    if (pulled_.empty()) {
        const std::size_t shortOnes = linesBeforeLongLine();
        if (count <= shortOnes) {
            const std::span<const std::string_view> lines = file_->peekLines(count);
            return lines.first(std::min(lines.size(), shortOnes));
        }
    }
    while (pulled_.size() < count && pullLine()) {
    }
    pulledViews_.assign(pulled_.begin(), pulled_.end());
    return pulledViews_;
}

void BoundedLines::takeLines(std::size_t count)
{
    if (!pulled_.empty()) {
        pulled_.erase(pulled_.begin(), pulled_.begin() + std::ptrdiff_t(count));
        return;
    }
    file_->takeLines(count);
    nextLine_ += qint64(count);
}

std::size_t BoundedLines::linesBeforeLongLine() const
{
    return longLines_.empty() ? std::numeric_limits<std::size_t>::max()
                              : std::size_t(longLines_.front().number - nextLine_);
}

// Takes the next line out of the file: a long one by its start, and the reader then starts anew
// after it.
bool BoundedLines::pullLine()
{
    if (linesBeforeLongLine() == 0) {
        const LinePlaces::LongLine &line = longLines_.front();
        pulled_.push_back(startOf(line));
        file_.emplace(path_, bufferSize_);
        file_->startAt(std::uint64_t(line.end));
        longLines_ = longLines_.subspan(1);
    } else {
        const std::span<const std::string_view> lines = file_->peekLines(1);
        if (lines.empty())
            return false;
        pulled_.emplace_back(lines.front());
        file_->takeLines(1);
    }
    ++nextLine_;
    return true;
}

std::string BoundedLines::startOf(const LinePlaces::LongLine &line)
{
    std::string text(std::size_t(longLineBytes), '\0');
    text.resize(std::size_t(readAt(file_->descriptor(), text.data(), longLineBytes, line.offset)));
    text.resize(std::min(text.find('\r'), text.size())); // a CR ends the line's text
    return text;
}

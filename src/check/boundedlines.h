#pragma once

#include "check/lineplaces.h"
#include "datafiles/textfile.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The lines of a text file as the checkout's reader gives them, in bounded memory: a line longer
// than longLineBytes is never read whole, and its text is its first longLineBytes bytes (up to a
// CR, as the reader cuts it). The reader reads the lines between the long ones; where the
// long lines are, `places` of the same file tell, which stay with the caller.
class BoundedLines {
public:
    BoundedLines(const std::string &path, const LinePlaces &places,
                 std::size_t bufferSize = TextFile::defaultBufferSize);

    // Reads from byte `offset` of the file on, which starts line `linesBefore` + 1; before the
    // first read only.
    void startAt(std::uint64_t offset, qint64 linesBefore);

    // As TextFile's: at least `count` lines from the next unread one on unless the text ends
    // before, as views that stay valid until a reader is called again.
    std::span<const std::string_view> peekLines(std::size_t count);
    // Reads the first `count` lines the last peekLines gave.
    void takeLines(std::size_t count);

private:
    std::size_t linesBeforeLongLine() const;
    bool pullLine();
    std::string startOf(const LinePlaces::LongLine &line);

    std::string path_;
    std::size_t bufferSize_;
    std::optional<TextFile> file_;
    std::span<const LinePlaces::LongLine> longLines_; // the ones not passed yet
    qint64 nextLine_ = 1;                             // the number of the next line file_ gives
    // Near a long line: the lines taken out of file_ and not by the caller, as copies.
    std::deque<std::string> pulled_;
    std::vector<std::string_view> pulledViews_;
};

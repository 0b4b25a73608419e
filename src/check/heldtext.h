#pragma once

#include "check/storedtext.h"
#include "datafiles/error.h"

#include <QString>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The length of a line that the check keeps by its start instead of holding it whole. No line of
// a shop's list comes near it: a picture's path has at most 4 KiB, a name is what a receipt line
// shows. A line of many megabytes, as a file with its line ends lost or one filled with zeros has,
// is held by its first longLineBytes bytes alone.
inline constexpr qint64 longLineBytes = qint64(64) << 10;

struct FreeBytes {
    void operator()(char *bytes) const { std::free(bytes); }
};
using TextBytes = std::unique_ptr<char, FreeBytes>;

// A text file of the data folder as the check holds it, read once: the text up to its first
// Ctrl-Z, where every line of more than longLineBytes bytes before its LF keeps only its first
// longLineBytes bytes and its LF, and what the bytes as stored tell, taken from every byte as it
// was read. Its lines are the checkout's reader's, each long one cut to its start; the file's
// lines and the text's have the same numbers.
class HeldText {
public:
    std::string_view text() const { return {bytes_.get(), size_}; }
    // The findings of the bytes as stored (see StoredTextCheck); once. The text is not changed
    // meanwhile, so they may be made beside a reading of its lines.
    StoredText reportStored(const QString &file, Findings &findings);

private:
    friend class TextHolder;

    TextBytes bytes_;
    std::size_t size_ = 0;
    StoredTextCheck stored_;
    std::size_t storedUpTo_ = 0; // the text from here on is the file's bytes as read, not taken yet
};

// A file that did not stand still within the bound; its text says so.
class FileBeingSaved : public DataError {
public:
    using DataError::DataError;
};

// Reads the text file at `path` to its end once, while it stood still as the checkout's readers
// decide it: a file changed during the read, as one being saved in place is, is read again, up to
// stillReadBound in all. Throws DataError: for an open or a read that fails, naming the reason,
// and as FileBeingSaved with `busyText` when the file never stood still.
HeldText readHeldText(const std::string &path, const QString &busyText);

// The lines of a held text from a line start on, as TextFile's peekLines and takeLines give them
// but as views into the text, which stay valid while the text does.
class HeldLines {
public:
    // The lines cut at a time stay near the processor, and the check's threads, each with a
    // reader of its own, hold few of them.
    static constexpr std::size_t defaultWindow = std::size_t(32) << 10;

    // From byte `offset` of the text on, which starts a line. `window` is how many bytes are cut
    // into lines at a time; a reader of a few lines makes it small.
    explicit HeldLines(std::string_view text, std::size_t offset = 0,
                       std::size_t window = defaultWindow)
        : text_(text), uncut_(offset), window_(window)
    {
    }

    // At least `count` lines from the next one on unless the text ends before.
    std::span<const std::string_view> peekLines(std::size_t count);
    // Passes over the first `count` lines the last peekLines gave.
    void takeLines(std::size_t count);

private:
    std::string_view text_;
    std::size_t uncut_; // the first byte not cut into lines
    std::size_t window_;
    std::vector<std::string_view> texts_; // of the lines cut, from the next one on
    std::vector<std::size_t> nextStarts_; // which cutLines gives beside them
    std::size_t taken_ = 0;               // of texts_
};

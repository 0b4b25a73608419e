#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

// Where the lines of a text file are, for readers that start inside it: at the start of each
// block of the file, how many LF bytes stand before it, and where the lines too long to be held
// are. The blocks are counted side by side. The text ends at the first Ctrl-Z, as the checkout
// reads it.
struct LinePlaces {
    struct Place {
        qint64 offset;
        qint64 lineFeedsBefore;
    };
    // A line of more than longLineBytes bytes before its LF (or the text's end).
    struct LongLine {
        qint64 offset;
        qint64 end; // past its LF
        qint64 number;
    };

    std::vector<Place> places; // of the blocks that start inside the text
    std::vector<LongLine> longLines;
    qint64 textSize = 0;
    qint64 lines = 0; // the last one needs no line end
};

// The length of a line that the check's readers pass over instead of holding it (BoundedLines).
// No line of a shop's list comes near it: a picture's path has at most 4 KiB, a name is what
// a receipt line shows. A line of many megabytes, as a file with its line ends lost or one filled
// with zeros has, is held by none of the parts read side by side.
inline constexpr qint64 longLineBytes = qint64(64) << 10;

// Throws DataError when the file cannot be read.
LinePlaces linePlaces(const std::string &path, qint64 blockSize);

// Reads up to `size` bytes at `offset` of the open file `fd`; fewer only at its end. Throws
// DataError when a read fails.
qint64 readAt(int fd, char *into, qint64 size, qint64 offset);

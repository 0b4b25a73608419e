#pragma once

#include "check/findings.h"

#include <QString>

#include <vector>

// The raw bytes of a text file of the data folder, which the checkout reads as Windows-1250 up to
// its first Ctrl-Z: a byte-order mark or text that is valid UTF-8 with letters beyond ASCII means
// an editor saved it in another code page, and a Ctrl-Z with text after it hides that text.
// A file in UTF-16, or with lines ended by CR alone, is no list of lines to the checkout at all.
// `path` is where the file is, `file` how findings name it. A file that cannot be read gives no
// finding and no lines, as the reader that opens it reports that.
struct StoredText {
    // A byte of the text, and how many LF bytes stand before it: where a reader that starts
    // inside the file is in its lines.
    struct Place {
        qint64 offset;
        qint64 lineFeedsBefore;
    };
    // The file is read in blocks of this many bytes unless told otherwise, and a place is kept at
    // each block's start.
    static constexpr qint64 blockSize = qint64(1) << 20;

    qint64 lines = 0;        // of text, the last one needs no line end
    bool readAsLines = true; // whether the checkout reads the file as the lines it was written as
    qint64 textSize = 0;     // the bytes before the first Ctrl-Z, or all of them
    std::vector<Place> places;
};
StoredText checkStoredText(const QString &path, const QString &file, Findings &findings,
                           qint64 blockSize = StoredText::blockSize);

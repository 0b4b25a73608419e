#pragma once

#include "check/findings.h"

#include <QByteArrayView>
#include <QString>

// The raw bytes of a text file of the data folder, which the checkout reads as Windows-1250 up to
// its first Ctrl-Z: a byte-order mark or text that is valid UTF-8 with letters beyond ASCII means
// an editor saved it in another code page, a run of NUL bytes that the file is damaged, and a
// Ctrl-Z with text after it hides that text.
// A file in UTF-16, or with lines ended by CR alone, is no list of lines to the checkout at all.
// `path` is where the file is, `file` how findings name it. A file that cannot be read gives no
// finding and no lines, as the reader that opens it reports that.
struct StoredText {
    qint64 lines = 0;        // of text, the last one needs no line end
    bool readAsLines = true; // whether the checkout reads the file as the lines it was written as
};
StoredText checkStoredText(const QString &path, const QString &file, Findings &findings);

// Whether a text file that starts with these bytes is stored in UTF-16; the first `utf16Sample`
// bytes tell.
inline constexpr qsizetype utf16Sample = 4096;
bool startsAsUtf16(QByteArrayView start);

// NUL bytes in a row that no text holds: in UTF-16 they are U+0000 characters, which no editor
// writes, and in Windows-1250 a control character a line may have one of by mistake. A disk
// block lost, or a file made longer than what was written into it (a sparse file), reads as NUL
// bytes from end to end.
inline constexpr qsizetype zeroRunBytes = 16;

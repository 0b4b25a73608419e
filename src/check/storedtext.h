#pragma once

#include "check/findings.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

// The raw bytes of a text file of the data folder, which the checkout reads as Windows-1250 up to
// its first Ctrl-Z: a byte-order mark or text that is valid UTF-8 with letters beyond ASCII means
// an editor saved it in another code page, a run of NUL bytes that the file is damaged, and a
// Ctrl-Z with text after it hides that text.
// A file in UTF-16, or with lines ended by CR alone, is no list of lines to the checkout at all.
// The bytes are taken as they are read, a piece at a time in file order, so that the file is read
// once for them and for its lines.
struct StoredText {
    qint64 lines = 0;        // of text, the last one needs no line end
    bool readAsLines = true; // whether the checkout reads the file as the lines it was written as
};
class StoredTextCheck {
public:
    StoredTextCheck();
    ~StoredTextCheck();
    StoredTextCheck(StoredTextCheck &&) noexcept;
    StoredTextCheck &operator=(StoredTextCheck &&) noexcept;

    // The next `size` bytes of the file.
    void take(const char *bytes, qint64 size);
    // Once every byte is taken: the findings, named as `file` ("data.txt").
    StoredText report(const QString &file, Findings &findings);

private:
    std::unique_ptr<class StoredBytes> bytes_;
};

// Whether a text file that starts with these bytes is stored in UTF-16; the first `utf16Sample`
// bytes tell.
inline constexpr qsizetype utf16Sample = 4096;
bool startsAsUtf16(QByteArrayView start);

// NUL bytes in a row that no text holds: in UTF-16 they are U+0000 characters, which no editor
// writes, and in Windows-1250 a control character a line may have one of by mistake. A disk
// block lost, or a file made longer than what was written into it (a sparse file), reads as NUL
// bytes from end to end.
inline constexpr qsizetype zeroRunBytes = 16;

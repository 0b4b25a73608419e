#pragma once

#include "check/findings.h"

#include <QString>

// The raw bytes of a text file of the data folder, which the checkout reads as Windows-1250 up to
// its first Ctrl-Z: a byte-order mark or text that is valid UTF-8 with letters beyond ASCII means
// an editor saved it in another code page, and a Ctrl-Z with text after it hides that text.
// `path` is where the file is, `file` how findings name it. Returns the number of lines of text
// (the last one needs no line end); a file that cannot be read gives 0 and no finding, as the
// reader that opens it reports that.
qint64 checkStoredText(const QString &path, const QString &file, Findings &findings);

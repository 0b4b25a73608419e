#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Windows-1250 is the code page of every text file of the data folder. File bytes are compared as
// bytes; these convert them for display, and typed text back into bytes for comparison.
QString cp1250ToUnicode(std::string_view bytes);

// The bytes of `text` in Windows-1250, or nothing when a character has no byte in the code page
// (such a text never equals any line of a file).
std::optional<std::string> unicodeToCp1250(const QString &text);

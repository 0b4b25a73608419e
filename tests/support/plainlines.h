#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines a text file reader must yield, by a plain reading of the rules: the text ends at the
// first Ctrl-Z; a line's text ends at CR or LF, and the reading goes on after the next LF; a last
// line needs no line end. Tests compare the reader with it; it shares no code with the reader.
std::vector<std::string> plainLines(std::string_view bytes);

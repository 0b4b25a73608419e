/*
 * Cuts the text at the first Ctrl-Z, then collects its lines in one forward pass.
 */
#include "plainlines.h"

#include <algorithm>

std::vector<std::string> plainLines(std::string_view bytes)
{
    const std::string_view text = bytes.substr(0, std::min(bytes.find('\x1a'), bytes.size()));
    std::vector<std::string> lines;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t textEnd = std::min(text.find_first_of("\r\n", position), text.size());
        lines.emplace_back(text.substr(position, textEnd - position));
        // After "a" in "a\rb\nc" the search starts at the CR, so b is skipped and c comes next.
        const std::size_t lineFeed = text.find('\n', textEnd);
        position = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
    }
    return lines;
}

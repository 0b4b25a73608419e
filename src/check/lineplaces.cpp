/*
 * Counts line feeds block by block in parallel, then adds the counts up in order, so each block's
 * start knows the lines before it.
 */
#include "check/lineplaces.h"

#include "check/parallel.h"

#include <algorithm>

LinePlaces linePlaces(std::string_view text, qint64 blockSize)
{
    const auto textSize = qint64(text.size());
    const auto blockCount = std::size_t((textSize + blockSize - 1) / blockSize);
    std::vector<qint64> lineFeeds(blockCount);
    runInParallel(blockCount, [&](std::size_t i) {
        const std::string_view block = text.substr(i * std::size_t(blockSize), blockSize);
        lineFeeds[i] = std::count(block.begin(), block.end(), '\n');
    });

    LinePlaces found;
    found.textSize = textSize;
    for (std::size_t i = 0; i < blockCount; ++i) {
        found.places.push_back({qint64(i) * blockSize, found.lines});
        found.lines += lineFeeds[i];
    }
    // A last line without a line feed counts too: "a\nb" has one line feed but two lines.
    if (!text.empty() && text.back() != '\n')
        ++found.lines;
    return found;
}

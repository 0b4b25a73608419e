#pragma once

#include <cstddef>
#include <string_view>

// The search inside TextFile::skipPastLine: a line of a buffer of text, found without cutting out
// every line.

// The instructions the search runs on; `fastest` picks the best one this processor has.
enum class LineSearch { Plain, Sse2, Avx2, Fastest };

// Whether this build and processor can run `search`.
bool canRun(LineSearch search);

// The first position p in [from, to) holding an LF that is followed by `line` and then by a CR or
// an LF; `to` when there is none. The bytes up to to + line.size() must be in the buffer.
std::size_t findLineAfterLineFeed(const char *data, std::size_t from, std::size_t to,
                                  std::string_view line, LineSearch search = LineSearch::Fastest);

#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The searches inside TextFile: a line of a buffer of text found without cutting out every line,
// and the lines of a buffer cut out many at a time.

// The instructions the search runs on; `fastest` picks the best one this processor has.
enum class LineSearch { Plain, Sse2, Avx2, Fastest };

// Whether this build and processor can run `search`.
bool canRun(LineSearch search);

// The first position p in [from, to) holding an LF that is followed by `line` and then by a CR or
// an LF; `to` when there is none. The bytes up to to + line.size() must be in the buffer.
std::size_t findLineAfterLineFeed(const char *data, std::size_t from, std::size_t to,
                                  std::string_view line, LineSearch search = LineSearch::Fastest);

// The lines of a buffer as TextFile::readLine reads them, cut out of [from, end) in one pass: for
// each line its text, up to its first CR or LF, into `texts`, and where the line after it starts,
// past its LF, into `nextStarts`. A line whose LF is not in the range is left uncut, unless the
// text `ends` there: then it is the text's last line. Returns where the uncut bytes start.
std::size_t cutLines(const char *data, std::size_t from, std::size_t end, bool ends,
                     std::vector<std::string_view> &texts, std::vector<std::size_t> &nextStarts,
                     LineSearch search = LineSearch::Fastest);

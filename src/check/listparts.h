#pragma once

#include "check/lineplaces.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace productList {

// A part of a long list that is read on its own, beside the others. Its reader starts at byte
// `offset` of the held text, passes over the lines before `firstLine` and then reads the list step
// by step (see readNext) while the steps start before `endLine`, where the next part's first step
// starts.
struct ListPart {
    std::uint64_t offset = 0;
    qint64 linesBefore = 0; // the lines of the list before `offset`
    qint64 firstLine = 1;
    qint64 endLine = std::numeric_limits<qint64>::max();
};

// The list in parts of about `partSize` bytes, each beginning at a line where a reading of the
// whole list starts a step: there two readings, one begun a little before the part and one
// begun at the part's first line, start a step at the same line. That is what they read alike;
// a reading of the part before confirms it when it comes to that line. A short list, and a part
// with no such line near its start, stay in the part before. `lines` gives where the lines of
// the held text are.
std::vector<ListPart> listParts(std::string_view text, const LinePlaces &lines, qint64 partSize);

} // namespace productList

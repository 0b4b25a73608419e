#include "check/listparts.h"

#include "check/listreading.h"
#include "check/parallel.h"

#include <algorithm>
#include <optional>

namespace productList {

namespace {

// How far from a part's planned start its first line end is looked for, and how far back the
// reading that leads into the part begins.
constexpr qint64 searchedBytes = qint64(64) << 10;
constexpr qint64 leadBytes = qint64(16) << 10;
// The lines after a part's first line where the two readings must have met.
constexpr qint64 comparedLines = 64;
constexpr std::size_t readingWindow = std::size_t(16) << 10;

struct LineStart {
    qint64 offset;
    qint64 linesBefore;
};

// The first line that starts at or after `place`, in the text.
std::optional<LineStart> lineStartAfter(std::string_view text, const LinePlaces::Place &place)
{
    const std::size_t lineFeed = text.substr(0, std::size_t(place.offset + searchedBytes))
                                     .find('\n', std::size_t(place.offset));
    if (lineFeed == std::string_view::npos || lineFeed + 1 >= text.size())
        return std::nullopt;
    return LineStart{qint64(lineFeed) + 1, place.lineFeedsBefore + 1};
}

// A line start a little before `start`; `start` itself when no line ends in the bytes before it,
// so that the readings agree at once and the reading of the part before decides.
LineStart lineStartBefore(std::string_view text, const LineStart &start)
{
    const qint64 from = std::max<qint64>(0, start.offset - leadBytes);
    const std::string_view bytes = text.substr(std::size_t(from), std::size_t(start.offset - from));
    const std::size_t lineFeed = from == 0 ? std::string_view::npos : bytes.find('\n');
    if (from > 0 && lineFeed == std::string_view::npos)
        return start;
    const std::size_t first = from == 0 ? 0 : lineFeed + 1;
    const auto lineFeedsAfter =
        std::count(bytes.begin() + std::ptrdiff_t(first), bytes.end(), '\n');
    return {from + qint64(first), start.linesBefore - lineFeedsAfter};
}

// The lines in [from, to) at which a reading of the list begun at `start` starts its steps.
std::vector<qint64> stepStarts(std::string_view text, const LineStart &start, qint64 from,
                               qint64 to)
{
    ListLines lines(text, std::uint64_t(start.offset), start.linesBefore, {}, readingWindow);
    const auto ignored = [](const auto &) {};
    std::vector<qint64> starts;
    while (lines.taken() + 1 < to) {
        if (lines.taken() + 1 >= from)
            starts.push_back(lines.taken() + 1);
        if (!readNext(lines, ignored, ignored))
            break;
    }
    return starts;
}

// The first line near `start` where a reading begun before it and one begun at it both start a
// step.
std::optional<qint64> meetingLine(std::string_view text, const LineStart &start)
{
    const qint64 from = start.linesBefore + 1;
    const std::vector<qint64> leading =
        stepStarts(text, lineStartBefore(text, start), from, from + comparedLines);
    const std::vector<qint64> own = stepStarts(text, start, from, from + comparedLines);
    for (const qint64 line : own)
        if (std::binary_search(leading.begin(), leading.end(), line))
            return line;
    return std::nullopt;
}

} // namespace

std::vector<ListPart> listParts(std::string_view text, const LinePlaces &lines, qint64 partSize)
{
    std::vector<LineStart> starts;
    qint64 planned = partSize;
    for (const LinePlaces::Place &place : lines.places) {
        if (place.offset < planned || lines.textSize - place.offset < partSize / 2)
            continue;
        if (const auto start = lineStartAfter(text, place))
            starts.push_back(*start);
        planned = place.offset + partSize;
    }
    std::vector<std::optional<qint64>> meetings(starts.size());
    runInParallel(starts.size(),
                  [&](std::size_t i) { meetings[i] = meetingLine(text, starts[i]); });

    std::vector<ListPart> parts(1);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (!meetings[i] || *meetings[i] <= parts.back().firstLine)
            continue;
        parts.back().endLine = *meetings[i];
        parts.push_back({std::uint64_t(starts[i].offset), starts[i].linesBefore, *meetings[i]});
    }
    return parts;
}

} // namespace productList

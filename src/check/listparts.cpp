#include "check/listparts.h"

#include "check/listreading.h"
#include "check/parallel.h"

#include <QFile>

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
constexpr std::size_t readingBuffer = std::size_t(16) << 10;

struct LineStart {
    qint64 offset;
    qint64 linesBefore;
};

QByteArray bytesOf(const std::string &path, qint64 from, qint64 to)
{
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return {};
    return file.read(to - from);
}

// The first line that starts at or after `place`, in the text.
std::optional<LineStart> lineStartAfter(const std::string &path, const LinePlaces::Place &place,
                                        qint64 textSize)
{
    const QByteArray bytes =
        bytesOf(path, place.offset, std::min(place.offset + searchedBytes, textSize));
    const qsizetype lineFeed = bytes.indexOf('\n');
    if (lineFeed < 0 || place.offset + lineFeed + 1 >= textSize)
        return std::nullopt;
    return LineStart{place.offset + lineFeed + 1, place.lineFeedsBefore + 1};
}

// A line start a little before `start`; `start` itself when no line ends in the bytes before it,
// so that the readings agree at once and the reading of the part before decides.
LineStart lineStartBefore(const std::string &path, const LineStart &start)
{
    const qint64 from = std::max<qint64>(0, start.offset - leadBytes);
    const QByteArray bytes = bytesOf(path, from, start.offset);
    const qsizetype lineFeed = from == 0 ? -1 : bytes.indexOf('\n');
    if (from > 0 && lineFeed < 0)
        return start;
    const qsizetype first = lineFeed + 1;
    return {from + first, start.linesBefore - bytes.count('\n') + bytes.left(first).count('\n')};
}

// The lines in [from, to) at which a reading of the list begun at `start` starts its steps.
std::vector<qint64> stepStarts(const std::string &path, const LinePlaces &places,
                               const LineStart &start, qint64 from, qint64 to)
{
    ListLines lines(path, places, std::uint64_t(start.offset), start.linesBefore, {},
                    readingBuffer);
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
std::optional<qint64> meetingLine(const std::string &path, const LinePlaces &places,
                                  const LineStart &start)
{
    const qint64 from = start.linesBefore + 1;
    const std::vector<qint64> leading =
        stepStarts(path, places, lineStartBefore(path, start), from, from + comparedLines);
    const std::vector<qint64> own = stepStarts(path, places, start, from, from + comparedLines);
    for (const qint64 line : own)
        if (std::binary_search(leading.begin(), leading.end(), line))
            return line;
    return std::nullopt;
}

} // namespace

std::vector<ListPart> listParts(const std::string &path, const LinePlaces &lines, qint64 partSize)
{
    std::vector<LineStart> starts;
    qint64 planned = partSize;
    for (const LinePlaces::Place &place : lines.places) {
        if (place.offset < planned || lines.textSize - place.offset < partSize / 2)
            continue;
        if (const auto start = lineStartAfter(path, place, lines.textSize))
            starts.push_back(*start);
        planned = place.offset + partSize;
    }
    std::vector<std::optional<qint64>> meetings(starts.size());
    runInParallel(starts.size(),
                  [&](std::size_t i) { meetings[i] = meetingLine(path, lines, starts[i]); });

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

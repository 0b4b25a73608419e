#include "check/listreading.h"

#include "datafiles/datafolder.h"
#include "datafiles/scanrules.h"

#include <algorithm>

namespace productList {

namespace {

// The lines the list's reader is asked for at once: a record and the line after it.
constexpr std::size_t linesInView = FieldCount + 1;

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the lookup, finding a code at the next line, would take a record there: a name, a
// price and a picture name follow it.
bool recordStartsAt(ListLines &lines)
{
    return lines.has(Picture) && !lines.text(Code).empty() && !lines.text(Name).empty() &&
           looksLikePrice(lines.text(Price)) && looksLikePicture(lines.text(Picture));
}

// A code line whose record does not follow, and then a name with a price and a picture after
// it: the lookup would find a record at the name too, but the owner wrote one record with a line
// too many.
bool endsStretch(const Stretch &stretch, ListLines &lines)
{
    if (!recordStartsAt(lines))
        return false;
    return stretch.nonEmpty != 1 || !looksLikeRecordStart(stretch.lines.front().text) ||
           looksLikeRecordStart(lines.text(0));
}

} // namespace

bool ListLines::readOn(std::size_t ahead)
{
    file_.takeLines(next_);
    next_ = 0;
    ahead_ = file_.peekLines(std::max(ahead + 1, linesInView));
    return ahead < ahead_.size();
}

void Stretch::add(const ListLine &line)
{
    if (line.text.empty()) {
        if (pendingEmpties_++ == 0)
            firstPendingEmpty_ = line.number;
        return;
    }
    if (pendingEmpties_ > 0) {
        if (firstEmptyInside == 0)
            firstEmptyInside = firstPendingEmpty_;
        emptiesInside += pendingEmpties_;
        pendingEmpties_ = 0;
    }
    ++nonEmpty;
    lastLine = line.number;
    if (lines.size() < kept)
        lines.push_back(line);
}

bool looksLikePicture(std::string_view text)
{
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    std::size_t end = text.size();
    while (end > dot + 1 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    const std::size_t length = end - dot - 1;
    return length >= 1 && length <= 5 &&
           std::all_of(text.begin() + std::ptrdiff_t(dot) + 1, text.begin() + std::ptrdiff_t(end),
                       isAsciiLetter);
}

bool looksLikePrice(std::string_view text)
{
    if (std::none_of(text.begin(), text.end(), isDigit) || looksLikePicture(text))
        return false;
    const auto letters = std::count_if(text.begin(), text.end(), [](char c) {
        return isAsciiLetter(c) || static_cast<unsigned char>(c) >= 0xC0;
    });
    return letters <= 3;
}

bool looksLikeCode(std::string_view text)
{
    return scannable(text) && std::none_of(text.begin(), text.end(), isBlankOrControl) &&
           std::any_of(text.begin(), text.end(), isDigit);
}

bool looksLikeRecordStart(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), isDigit) &&
           std::none_of(text.begin(), text.end(), isBlankOrControl) && !looksLikePicture(text);
}

bool readNext(ListLines &lines, const RecordVisitor &onRecord, const StretchVisitor &onStretch)
{
    if (lines.atEnd())
        return false;
    if (lines.text(0).empty()) {
        lines.take();
    } else if (recordStartsAt(lines)) {
        Record record;
        for (ListLine &field : record.fields)
            field = lines.take();
        onRecord(record);
    } else {
        Stretch stretch;
        do
            stretch.add(lines.take());
        while (!lines.atEnd() && !endsStretch(stretch, lines));
        stretch.endsFile = lines.atEnd();
        onStretch(stretch);
    }
    return true;
}

void readList(ListLines &lines, const RecordVisitor &onRecord, const StretchVisitor &onStretch)
{
    while (readNext(lines, onRecord, onStretch)) {
    }
}

} // namespace productList

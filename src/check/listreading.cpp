#include "check/listreading.h"

#include "datafiles/datafolder.h"
#include "datafiles/scanrules.h"

#include <algorithm>

namespace productList {

namespace {

const QString listFile = dataFolder::productList;
constexpr qint64 linesPerProgressReport = qint64(1) << 16;

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the lookup, finding a code at the next line, would take a record there: a name, a
// price and a picture name follow it.
bool recordStartsAt(ListLines &lines)
{
    const ListLine *picture = lines.peek(Picture);
    return picture && !lines.peek(Code)->text.empty() && !lines.peek(Name)->text.empty() &&
           looksLikePrice(lines.peek(Price)->text) && looksLikePicture(picture->text);
}

// A code line whose record does not follow, and then a name with a price and a picture after
// it: the lookup would find a record at the name too, but the owner wrote one record with a line
// too many.
bool endsStretch(const Stretch &stretch, ListLines &lines)
{
    if (!recordStartsAt(lines))
        return false;
    return stretch.nonEmpty != 1 || !looksLikeRecordStart(stretch.lines.front()) ||
           looksLikeRecordStart(*lines.peek(0));
}

} // namespace

const ListLine *ListLines::peek(std::size_t ahead)
{
    while (size_ <= ahead && !file_.atEnd()) {
        ListLine &line = ring_[(first_ + size_) % window];
        line.number = ++read_;
        file_.readLine(line.text);
        ++size_;
        if (progress_ && read_ % linesPerProgressReport == 0)
            progress_(listFile, read_, totalLines_);
    }
    return size_ > ahead ? &ring_[(first_ + ahead) % window] : nullptr;
}

ListLine ListLines::take()
{
    ListLine line;
    take(line);
    return line;
}

void ListLines::take(ListLine &line)
{
    peek(0);
    std::swap(line, ring_[first_]);
    first_ = (first_ + 1) % window;
    --size_;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool looksLikePicture(const std::string &text)
{
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::size_t end = text.size();
    while (end > dot + 1 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    const std::size_t length = end - dot - 1;
    return length >= 1 && length <= 5 &&
           std::all_of(text.begin() + std::ptrdiff_t(dot) + 1, text.begin() + std::ptrdiff_t(end),
                       isAsciiLetter);
}

bool looksLikePrice(const std::string &text)
{
    if (std::none_of(text.begin(), text.end(), isDigit) || looksLikePicture(text))
        return false;
    const auto letters = std::count_if(text.begin(), text.end(), [](char c) {
        return isAsciiLetter(c) || static_cast<unsigned char>(c) >= 0xC0;
    });
    return letters <= 3;
}

bool isBlankOrControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || byte == 0xA0;
}

bool scannable(const std::string &code)
{
    return qsizetype(code.size()) > scanRules::watchThreshold;
}

bool looksLikeCode(const std::string &text)
{
    return scannable(text) && std::none_of(text.begin(), text.end(), isBlankOrControl) &&
           std::any_of(text.begin(), text.end(), isDigit);
}

bool looksLikeRecordStart(const ListLine &line)
{
    const std::string &text = line.text;
    return std::any_of(text.begin(), text.end(), isDigit) &&
           std::none_of(text.begin(), text.end(), isBlankOrControl) && !looksLikePicture(text);
}

void readList(ListLines &lines, const RecordVisitor &onRecord, const StretchVisitor &onStretch)
{
    Record record; // one for all records, so that their lines' memory is used again
    while (!lines.atEnd()) {
        if (lines.peek(0)->text.empty()) {
            lines.take();
        } else if (recordStartsAt(lines)) {
            for (ListLine &field : record.fields)
                lines.take(field);
            onRecord(record);
        } else {
            Stretch stretch;
            do
                stretch.add(lines.take());
            while (!lines.atEnd() && !endsStretch(stretch, lines));
            stretch.endsFile = lines.atEnd();
            onStretch(stretch);
        }
    }
}

} // namespace productList

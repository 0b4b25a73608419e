#pragma once

#include "check/findings.h"
#include "datafiles/textfile.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// The product list as the lookup finds records in it: every line it reads is a candidate code,
// and a code line is followed by a name, a price and a picture name. The check reads the list
// this way to tell records from the lines that belong to none.
namespace productList {

enum Field { Code, Name, Price, Picture, FieldCount };

struct ListLine {
    qint64 number = 0;
    std::string text;
};

// A record: a code line and the three lines the lookup takes after it when the code matches.
// A record put together from a broken stretch may have an empty field (number 0).
struct Record {
    std::array<ListLine, FieldCount> fields;

    qint64 firstLine() const { return fields[Code].number; }
    const std::string &text(int field) const { return fields[field].text; }
};

// The lines of the list in file order, read with the checkout's own reader, with the next few
// in view.
class ListLines {
public:
    ListLines(const std::string &path, qint64 totalLines, const ProgressReport &progress)
        : file_(path), totalLines_(totalLines), progress_(progress)
    {
    }

    // The line `ahead` lines after the next one to take; nullptr past the end.
    const ListLine *peek(std::size_t ahead);
    bool atEnd() { return peek(0) == nullptr; }
    ListLine take();
    // The same into `line`, which gives its memory to the line read after.
    void take(ListLine &line);

private:
    static constexpr std::size_t window = 8;

    TextFile file_;
    qint64 totalLines_;
    ProgressReport progress_;
    std::array<ListLine, window> ring_;
    std::size_t first_ = 0;
    std::size_t size_ = 0;
    qint64 read_ = 0;
};

// What a line looks like, whether or not it is right.
bool isDigit(char c);
// A picture name ends in an extension of letters ("rohlik.jpg", "napoje\cola.JPEG").
bool looksLikePicture(const std::string &text);
// An amount however it is written: digits with a few letters at most ("2,90", "1 299,00 Kč",
// "8,594E+12"), whether or not the lookup converts it.
bool looksLikePrice(const std::string &text);
bool isBlankOrControl(char c);
// Long enough for the code watch to start a lookup.
bool scannable(const std::string &code);
// A line a scanner could send: long enough, without blanks, with digits.
bool looksLikeCode(const std::string &text);
// What a record's code line may be, short or not: digits, no blanks, and no picture name.
// A note or a heading has blanks or no digit, a name has blanks or letters alone.
bool looksLikeRecordStart(const ListLine &line);

// A stretch of lines between records that the till finds no record in: a note, a heading, or a
// record with a line too many, too few or empty. Its first few non-empty lines are kept.
struct Stretch {
    static constexpr std::size_t kept = 8;

    std::vector<ListLine> lines;
    qint64 nonEmpty = 0;
    qint64 lastLine = 0;         // the last non-empty one
    qint64 firstEmptyInside = 0; // an empty line between two non-empty ones
    qint64 emptiesInside = 0;
    bool endsFile = false;

    void add(ListLine line)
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
            lines.push_back(std::move(line));
    }

    qint64 firstLine() const { return lines.front().number; }
    qint64 span() const { return lastLine - firstLine() + 1; }

private:
    qint64 pendingEmpties_ = 0;
    qint64 firstPendingEmpty_ = 0;
};

using RecordVisitor = std::function<void(const Record &)>;
using StretchVisitor = std::function<void(const Stretch &)>;

// Reads the list as the lookup finds records in it: a record starts wherever a code line is
// followed by a name, a price and a picture name, and the lines before the next such start that
// belong to no record form a stretch. Empty lines between records are passed over, as the lookup
// passes over them.
void readList(ListLines &lines, const RecordVisitor &onRecord, const StretchVisitor &onStretch);

} // namespace productList

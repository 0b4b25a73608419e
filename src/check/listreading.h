#pragma once

#include "check/findings.h"
#include "check/heldtext.h"
#include "datafiles/datafolder.h"
#include "datafiles/scanrules.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

// The product list as the lookup finds records in it: every line it reads is a candidate code,
// and a code line is followed by a name, a price and a picture name. The check reads the list
// this way to tell records from the lines that belong to none.
namespace productList {

enum Field { Code, Name, Price, Picture, FieldCount };

// A line of the list: its number, counted from 1, and its text, a view into where it is kept.
struct ListLine {
    qint64 number = 0;
    std::string_view text;
};

// A record: a code line and the three lines the lookup takes after it when the code matches.
// A record put together from a broken stretch may have an empty field (number 0).
struct Record {
    std::array<ListLine, FieldCount> fields;

    qint64 firstLine() const { return fields[Code].number; }
    std::string_view text(int field) const { return fields[field].text; }
};

// The lines of the list's held text in file order, as the checkout's own reader gives them (a
// long line by its start alone), with the next few in view. The texts are views into the held
// text.
class ListLines {
public:
    // Told now and then how many lines this reader has taken.
    using Progress = std::function<void(qint64 taken)>;

    // The lines of the list from byte `offset` of the text on, which starts line `linesBefore` +
    // 1. `window` is how much of the text is cut into lines at a time (see HeldLines).
    ListLines(std::string_view text, std::uint64_t offset, qint64 linesBefore,
              const Progress &progress = {}, std::size_t window = HeldLines::defaultWindow)
        : file_(text, std::size_t(offset), window), progress_(progress), taken_(linesBefore),
          linesBefore_(linesBefore)
    {
    }

    // Whether there is a line `ahead` lines after the next one to take.
    bool has(std::size_t ahead) { return next_ + ahead < ahead_.size() || readOn(ahead); }
    // Its text; has(ahead) must hold.
    std::string_view text(std::size_t ahead) const { return ahead_[next_ + ahead]; }
    bool atEnd() { return !has(0); }
    // The next line; has(0) must hold.
    ListLine take()
    {
        if (progress_ && (taken_ + 1 - linesBefore_) % linesPerProgressReport == 0)
            progress_(taken_ + 1 - linesBefore_);
        return {++taken_, ahead_[next_++]};
    }
    // The number of the last line taken.
    qint64 taken() const { return taken_; }

private:
    static constexpr qint64 linesPerProgressReport = qint64(1) << 16;

    bool readOn(std::size_t ahead);

    HeldLines file_;
    Progress progress_;
    std::span<const std::string_view> ahead_; // the lines in view
    std::size_t next_ = 0;                    // of ahead_, the next one to take
    qint64 taken_ = 0;
    qint64 linesBefore_ = 0;
};

// What a line looks like, whether or not it is right.
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
// A picture name ends in an extension of letters ("rohlik.jpg", "napoje\cola.JPEG").
bool looksLikePicture(std::string_view text);
// An amount however it is written: digits with a few letters at most ("2,90", "1 299,00 Kč",
// "8,594E+12"), whether or not the lookup converts it.
bool looksLikePrice(std::string_view text);
inline bool isBlankOrControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || byte == 0xA0;
}
// Long enough for the code watch to start a lookup.
inline bool scannable(std::string_view code)
{
    return qsizetype(code.size()) > scanRules::watchThreshold;
}
// A line a scanner could send: long enough, without blanks, with digits.
bool looksLikeCode(std::string_view text);
// What a record's code line may be, short or not: digits, no blanks, and no picture name.
// A note or a heading has blanks or no digit, a name has blanks or letters alone.
bool looksLikeRecordStart(std::string_view text);

// A stretch of lines between records that the till finds no record in: a note, a heading, or a
// record with a line too many, too few or empty. Its first few non-empty lines are kept, as views
// into the held text like every other line.
struct Stretch {
    static constexpr std::size_t kept = 8;

    std::vector<ListLine> lines;
    qint64 nonEmpty = 0;
    qint64 lastLine = 0;         // the last non-empty one
    qint64 firstEmptyInside = 0; // an empty line between two non-empty ones
    qint64 emptiesInside = 0;
    bool endsFile = false;

    void add(const ListLine &line);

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
// One step of it: the next record, stretch or empty line. Returns false at the end of the list.
// What is read after a step depends on nothing but the line it starts at, so two readings that
// start a step at the same line read on alike.
bool readNext(ListLines &lines, const RecordVisitor &onRecord, const StretchVisitor &onStretch);

} // namespace productList

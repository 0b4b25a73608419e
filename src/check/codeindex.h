#pragma once

#include "check/hashslots.h"

#include <QtGlobal>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

// The lengths and first bytes of a set of texts: a text whose shape is not in the set is surely
// not one of the texts.
class TextShapes {
public:
    void add(std::string_view text) { shapes_.set(shapeOf(text)); }
    bool mayHold(std::string_view text) const
    {
        return !text.empty() && shapes_.test(shapeOf(text));
    }
    bool meets(const TextShapes &other) const { return (shapes_ & other.shapes_).any(); }
    void add(const TextShapes &other) { shapes_ |= other.shapes_; }

private:
    static constexpr std::size_t lengths = 64; // longer texts share the last length

    static std::size_t shapeOf(std::string_view text)
    {
        return std::min(text.size(), lengths - 1) * 256 + static_cast<unsigned char>(text.front());
    }

    std::bitset<lengths * 256> shapes_;
};

// The scannable codes that one part of a product list gives, in the order of their lines, each
// a view of a whole line of the list's held text: an entry keeps its place in the text, not a
// copy of it. The places are kept as distances from the list's first code, which reach 4 GiB;
// a part of a longer text takes more lists.
class CodeList {
public:
    // Room for about `expectedCodes` codes of `text`.
    explicit CodeList(std::string_view text, qint64 expectedCodes = 0);
    // False, and nothing added, when `code` lies beyond the reach of this list's places.
    bool add(std::string_view code, qint64 line);
    std::string_view text() const { return text_; }
    // Orders the codes by the part of the index they go to, each part's in the order of their
    // lines, once all are added: best on the thread that added them, beside the other parts'
    // checks. The index does it for a list not ordered yet.
    void sortByHashPart();

private:
    friend class CodeIndex;

    // The hash is kept, so that building the index need not read the texts. A line is no farther
    // from the first code's line than its place is from the first code's place, as every line
    // before it ends in an LF: where the place fits, the line does.
    struct Entry {
        std::uint64_t hash;
        std::uint32_t place; // from the first code's place
        std::uint32_t line;  // from the first code's line
    };

    std::string_view textOf(const Entry &entry) const;
    qint64 lineOf(const Entry &entry) const { return firstLine_ + entry.line; }
    std::span<const Entry> inHashPart(std::size_t hashPart) const;

    std::string_view text_;
    std::size_t firstPlace_ = 0;
    qint64 firstLine_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::size_t> hashPartStarts_; // once sorted: where each part's codes start
    TextShapes shapes_;
};

// The scannable codes of a product list, each with the line it stands on, for a million codes in
// little memory: open tables find them by a hash of their text. The shapes of all codes turn
// away most lines that are no code before a table is asked.
//
// With a million codes in one table nearly every slot asked for would be far from the last one,
// and waiting for memory would be most of the check's time. The codes are therefore parted by
// their hash, and each part of the index has a table of its own, small enough to stay near the
// processor; the parts are built side by side.
class CodeIndex {
public:
    // A code given again, with the line it was first given on.
    using RepeatReport = std::function<void(std::string_view code, qint64 line, qint64 first)>;

    // Takes the codes of the lists, which come in the order of the parts of the product list,
    // and whose texts stay while the index does. Each code given again is reported to
    // `onRepeat`, in the order of their lines.
    CodeIndex(std::vector<CodeList> lists, const RepeatReport &onRepeat);

    // The line of the code, 0 when it is not there.
    qint64 find(std::string_view text) const;
    const TextShapes &shapes() const { return shapes_; }

    static constexpr std::size_t hashParts = 64;
    static std::size_t hashPartOf(std::uint64_t hash) { return hash >> 58; }

private:
    struct Repeat {
        qint64 line;
        qint64 first;
        std::string_view text;
    };
    // The codes of a part are its entries in every list, one list after the other; the table
    // holds the first of each text.
    struct Part {
        std::vector<std::size_t> listStarts; // the number of each list's first entry
        HashSlots table;
        std::vector<Repeat> repeats;
    };

    void build(std::size_t hashPart);
    std::pair<const CodeList &, const CodeList::Entry &>
    codeOf(const Part &part, std::size_t hashPart, std::size_t code) const;
    template <typename Text>
    std::size_t slotIn(const Part &part, std::size_t hashPart, std::uint64_t hash,
                       const Text &text) const;

    std::vector<CodeList> lists_;
    std::vector<Part> parts_;
    TextShapes shapes_;
};

/*
 * Stores the codes of a product list and finds the line each was first given on, split by the hash
 * into parts with a table apiece. CodeList::add appends a code's text to one long string and files
 * a small entry under the part its hash picks. The CodeIndex constructor takes over the filled
 * lists, has build() number and enter the entries of each part, then reports the repeats in line
 * order. find() goes the same way for one text: shape, hash, part, slot, entry.
 */
#include "check/codeindex.h"

#include "check/parallel.h"
#include "check/texthash.h"

#include <algorithm>

namespace {

constexpr int lengthBits = 24;
constexpr std::uint64_t lengthMask = (std::uint64_t(1) << lengthBits) - 1;
constexpr std::size_t manyCodes = std::size_t(1) << 16;

} // namespace

// For a million codes a part's share is 15625 entries, and room is made for 15625 + 3906 + 8 =
// 19539, so its vector seldom has to grow and copy.
CodeList::CodeList(qint64 expectedCodes) : byHashPart_(CodeIndex::hashParts)
{
    // The hash spreads the codes evenly: a part seldom gets a tenth more than its share. Room
    // not used is never touched, so it costs no memory.
    const auto perPart = std::size_t(expectedCodes) / CodeIndex::hashParts;
    for (std::vector<Entry> &entries : byHashPart_)
        entries.reserve(perPart + perPart / 4 + 8);
    texts_.reserve(std::size_t(expectedCodes) * 16);
}

void CodeList::add(std::string_view code, qint64 line)
{
    // An empty code has no first byte to take a shape from, and a longer one would spill its
    // length into the offset bits of `place`.
    if (code.empty() || code.size() > lengthMask)
        return;
    const std::uint64_t hash = textHash(code);
    // The offset is the size of texts_ before the append below, so the two steps can't change
    // places. A 13-byte code at offset 5 gets the place 5 * 2^24 + 13 = 83886093.
    byHashPart_[CodeIndex::hashPartOf(hash)].push_back(
        {hash, line, (std::uint64_t(texts_.size()) << lengthBits) | code.size()});
    texts_.append(code);
    shapes_.add(code);
}

std::string_view CodeList::textOf(const Entry &entry) const
{
    return std::string_view(texts_).substr(entry.place >> lengthBits, entry.place & lengthMask);
}

CodeIndex::CodeIndex(std::vector<CodeList> lists, const RepeatReport &onRepeat)
    : lists_(std::move(lists)), parts_(hashParts)
{
    std::size_t codes = 0;
    for (const CodeList &list : lists_) {
        shapes_.add(list.shapes_);
        for (const std::vector<CodeList::Entry> &entries : list.byHashPart_)
            codes += entries.size();
    }
    // Threads pay off for a long list only.
    if (codes < manyCodes) {
        for (std::size_t hashPart = 0; hashPart < hashParts; ++hashPart)
            build(hashPart);
    } else {
        // The builds share no data they write: each one changes only its own element of parts_ and
        // just reads lists_, so no lock is needed.
        runInParallel(hashParts, [this](std::size_t hashPart) { build(hashPart); });
    }
    std::vector<Repeat> repeats;
    for (Part &part : parts_) {
        repeats.insert(repeats.end(), part.repeats.begin(), part.repeats.end());
        part.repeats = {};
    }
    // Each part has its repeats by list order, but the parts follow one another by hash, so the
    // joined vector has to be sorted again.
    std::sort(repeats.begin(), repeats.end(),
              [](const Repeat &a, const Repeat &b) { return a.line < b.line; });
    for (const Repeat &repeat : repeats)
        onRepeat(repeat.text, repeat.line, repeat.first);
}

std::pair<const CodeList &, const CodeList::Entry &>
CodeIndex::codeOf(const Part &part, std::size_t hashPart, std::size_t code) const
{
    // The last list that starts at or before `code` holds it. With starts 0, 3, 3, 7 code 3
    // belongs to list 2 as its entry 0: the empty list 1 shares the start and is passed over.
    const auto list =
        std::size_t(std::upper_bound(part.listStarts.begin(), part.listStarts.end(), code) -
                    part.listStarts.begin() - 1);
    return {lists_[list], lists_[list].byHashPart_[hashPart][code - part.listStarts[list]]};
}

std::size_t CodeIndex::slotIn(const Part &part, std::size_t hashPart, std::string_view text,
                              std::uint64_t hash) const
{
    return part.table.slotOf(hash, [&](std::size_t code) {
        const auto [list, entry] = codeOf(part, hashPart, code);
        return list.textOf(entry) == text;
    });
}

// Takes the codes of one part of the index into its table, from every list in order.
void CodeIndex::build(std::size_t hashPart)
{
    Part &part = parts_[hashPart];
    std::size_t codes = 0;
    // All starts must be there before the first slotIn() call, which turns entry numbers back into
    // entries through codeOf().
    for (const CodeList &list : lists_) {
        part.listStarts.push_back(codes);
        codes += list.byHashPart_[hashPart].size();
    }
    part.table.reset(codes);
    std::size_t code = 0;
    for (const CodeList &list : lists_) {
        for (const CodeList::Entry &entry : list.byHashPart_[hashPart]) {
            const std::size_t slot = slotIn(part, hashPart, list.textOf(entry), entry.hash);
            if (part.table.isFree(slot))
                part.table.fill(slot, entry.hash, code);
            else
                part.repeats.push_back(
                    {entry.line, codeOf(part, hashPart, part.table.entryAt(slot)).second.line,
                     list.textOf(entry)});
            // Repeats use up a number too, though they get no slot, because a number is a position
            // among all the entries of the part.
            ++code;
        }
    }
}

qint64 CodeIndex::find(std::string_view text) const
{
    // Also turns away an empty text, which add() never keeps.
    if (!shapes_.mayHold(text))
        return 0;
    const std::uint64_t hash = textHash(text);
    const std::size_t hashPart = hashPartOf(hash);
    const Part &part = parts_[hashPart];
    const std::size_t slot = slotIn(part, hashPart, text, hash);
    return part.table.isFree(slot) ? 0
                                   : codeOf(part, hashPart, part.table.entryAt(slot)).second.line;
}

/*
 * Finds the line a product code stands on, through hash tables that refer back to the held list
 * text instead of copying it. Each list notes a hash, place and line per code, and a counting sort
 * then groups these entries by hash part. Building walks one part through all lists in order, so
 * the table keeps the first of equal codes and later ones become repeats. Parts read the shared
 * lists but write only their own tables, so they can be built in parallel.
 */
#include "check/codeindex.h"

#include "check/parallel.h"
#include "check/texthash.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

constexpr std::size_t manyCodes = std::size_t(1) << 16;

} // namespace

CodeList::CodeList(std::string_view text, qint64 expectedCodes) : text_(text)
{
    // Room not used is never touched, so it costs no memory.
    entries_.reserve(std::size_t(expectedCodes) + std::size_t(expectedCodes) / 4);
}

bool CodeList::add(std::string_view code, qint64 line)
{
    // An empty code counts as added but leaves no entry: its shape would need a first byte.
    if (code.empty())
        return true;
    // The code must be a view into text_ itself, as its place is the distance between the two
    // pointers.
    const auto place = std::size_t(code.data() - text_.data());
    if (entries_.empty()) {
        firstPlace_ = place;
        firstLine_ = line;
    }
    // Tested before anything is stored, so a refused code can go to another list. A list's first
    // code is at distance 0 and always fits.
    if (place - firstPlace_ > std::numeric_limits<std::uint32_t>::max())
        return false;
    entries_.push_back(
        {textHash(code), std::uint32_t(place - firstPlace_), std::uint32_t(line - firstLine_)});
    shapes_.add(code);
    return true;
}

std::string_view CodeList::textOf(const Entry &entry) const
{
    // A line's text ends at its first CR or LF, where the reader cut it.
    const std::string_view rest = text_.substr(firstPlace_ + entry.place);
    // A last line without a line end gives npos here, and substr then takes all the rest.
    return rest.substr(0, rest.find_first_of("\r\n"));
}

std::span<const CodeList::Entry> CodeList::inHashPart(std::size_t hashPart) const
{
    return std::span(entries_).subspan(hashPartStarts_[hashPart],
                                       hashPartStarts_[hashPart + 1] - hashPartStarts_[hashPart]);
}

void CodeList::sortByHashPart()
{
    // Counts go one slot up, so that summing turns them into starts: counts 2, 0, 3 are held as 0,
    // 2, 0, 3 and become 0, 2, 2, 5. The extra last slot ends the last part.
    hashPartStarts_.assign(CodeIndex::hashParts + 1, 0);
    for (const Entry &entry : entries_)
        ++hashPartStarts_[CodeIndex::hashPartOf(entry.hash) + 1];
    std::partial_sum(hashPartStarts_.begin(), hashPartStarts_.end(), hashPartStarts_.begin());
    std::vector<std::size_t> next(hashPartStarts_.begin(), hashPartStarts_.end() - 1);
    std::vector<Entry> sorted(entries_.size());
    // Walking the entries in their old order keeps each part in line order, which build needs to
    // meet the first of equal codes first.
    for (const Entry &entry : entries_)
        sorted[next[CodeIndex::hashPartOf(entry.hash)]++] = entry;
    entries_ = std::move(sorted);
}

CodeIndex::CodeIndex(std::vector<CodeList> lists, const RepeatReport &onRepeat)
    : lists_(std::move(lists)), parts_(hashParts)
{
    std::size_t codes = 0;
    for (const CodeList &list : lists_) {
        shapes_.add(list.shapes_);
        codes += list.entries_.size();
    }
    for (CodeList &list : lists_)
        if (list.hashPartStarts_.empty())
            list.sortByHashPart();
    // Threads pay off for a long list only.
    if (codes < manyCodes) {
        for (std::size_t hashPart = 0; hashPart < hashParts; ++hashPart)
            build(hashPart);
    } else {
        runInParallel(hashParts, [this](std::size_t hashPart) { build(hashPart); });
    }
    std::vector<Repeat> repeats;
    for (Part &part : parts_) {
        repeats.insert(repeats.end(), part.repeats.begin(), part.repeats.end());
        part.repeats = {};
    }
    // The repeats were gathered part by part, so their lines are mixed until sorted.
    std::sort(repeats.begin(), repeats.end(),
              [](const Repeat &a, const Repeat &b) { return a.line < b.line; });
    for (const Repeat &repeat : repeats)
        onRepeat(repeat.text, repeat.line, repeat.first);
}

std::pair<const CodeList &, const CodeList::Entry &>
CodeIndex::codeOf(const Part &part, std::size_t hashPart, std::size_t code) const
{
    // With starts 0, 5, 5, 8, code 5 belongs to list 2: upper_bound passes the empty list 1, whose
    // start is the same.
    const auto list =
        std::size_t(std::upper_bound(part.listStarts.begin(), part.listStarts.end(), code) -
                    part.listStarts.begin() - 1);
    return {lists_[list], lists_[list].inHashPart(hashPart)[code - part.listStarts[list]]};
}

// `text()` is read only where a slot's hash matches: the texts of the index are read from the
// held list, most of them far apart.
template <typename Text>
std::size_t CodeIndex::slotIn(const Part &part, std::size_t hashPart, std::uint64_t hash,
                              const Text &text) const
{
    return part.table.slotOf(hash, [&](std::size_t code) {
        const auto [list, entry] = codeOf(part, hashPart, code);
        return entry.hash == hash && list.textOf(entry) == text();
    });
}

// Takes the codes of one part of the index into its table, from every list in order.
void CodeIndex::build(std::size_t hashPart)
{
    Part &part = parts_[hashPart];
    // The starts of all lists must be there before the first slot is looked up, as codeOf turns
    // numbers into entries through them.
    std::size_t codes = 0;
    for (const CodeList &list : lists_) {
        part.listStarts.push_back(codes);
        codes += list.inHashPart(hashPart).size();
    }
    part.table.reset(codes);
    std::size_t code = 0;
    for (const CodeList &list : lists_) {
        for (const CodeList::Entry &entry : list.inHashPart(hashPart)) {
            const auto text = [&] { return list.textOf(entry); };
            const std::size_t slot = slotIn(part, hashPart, entry.hash, text);
            if (part.table.isFree(slot)) {
                part.table.fill(slot, code);
            } else {
                const auto [firstList, first] = codeOf(part, hashPart, part.table.entryAt(slot));
                part.repeats.push_back({list.lineOf(entry), firstList.lineOf(first), text()});
            }
            ++code;
        }
    }
}

qint64 CodeIndex::find(std::string_view text) const
{
    if (!shapes_.mayHold(text))
        return 0;
    const std::uint64_t hash = textHash(text);
    const std::size_t hashPart = hashPartOf(hash);
    const Part &part = parts_[hashPart];
    const std::size_t slot = slotIn(part, hashPart, hash, [&] { return text; });
    if (part.table.isFree(slot))
        return 0;
    const auto [list, entry] = codeOf(part, hashPart, part.table.entryAt(slot));
    return list.lineOf(entry);
}

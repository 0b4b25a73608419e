#include "check/codeindex.h"

namespace {

constexpr int lengthBits = 24;
constexpr std::uint64_t lengthMask = (std::uint64_t(1) << lengthBits) - 1;
constexpr std::size_t batchSize = 64;

std::size_t tableSizeFor(qint64 codes)
{
    std::size_t size = 1024;
    while (size < std::size_t(codes) * 2)
        size *= 2;
    return size;
}

std::uint32_t checkOf(std::uint64_t hash)
{
    return std::uint32_t(hash >> 32);
}

} // namespace

CodeIndex::CodeIndex(qint64 expectedCodes, RepeatReport onRepeat)
    : slots_(tableSizeFor(expectedCodes)), onRepeat_(std::move(onRepeat))
{
    codes_.reserve(std::size_t(expectedCodes));
    // Growing the string would copy every code again at each doubling.
    texts_.reserve(std::size_t(expectedCodes) * 16);
    batch_.reserve(batchSize);
}

std::uint64_t CodeIndex::hashOf(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

std::string_view CodeIndex::textOf(const Code &code) const
{
    return std::string_view(texts_).substr(code.place >> lengthBits, code.place & lengthMask);
}

std::size_t CodeIndex::slotOf(std::string_view text, std::uint64_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot &candidate = slots_[slot];
        if (candidate.code == 0 ||
            (candidate.check == checkOf(hash) && textOf(codes_[candidate.code - 1]) == text))
            return slot;
    }
}

void CodeIndex::add(std::string_view code, qint64 line)
{
    if (code.empty() || code.size() > lengthMask)
        return;
    batch_.push_back({line, (std::uint64_t(texts_.size()) << lengthBits) | code.size()});
    texts_.append(code);
    if (batch_.size() == batchSize)
        takeBatch();
}

void CodeIndex::finish()
{
    takeBatch();
}

void CodeIndex::takeBatch()
{
    if ((codes_.size() + batch_.size()) * 2 > slots_.size())
        grow();
    const std::size_t mask = slots_.size() - 1;
    std::uint64_t hashes[batchSize];
    for (std::size_t i = 0; i < batch_.size(); ++i) {
        hashes[i] = hashOf(textOf(batch_[i]));
        __builtin_prefetch(&slots_[hashes[i] & mask]);
    }
    for (std::size_t i = 0; i < batch_.size(); ++i) {
        const std::string_view code = textOf(batch_[i]);
        const std::size_t slot = slotOf(code, hashes[i]);
        if (slots_[slot].code != 0) {
            onRepeat_(code, batch_[i].line, codes_[slots_[slot].code - 1].line);
            continue;
        }
        shapes_.add(code);
        codes_.push_back(batch_[i]);
        slots_[slot] = {checkOf(hashes[i]), std::uint32_t(codes_.size())};
    }
    batch_.clear();
}

qint64 CodeIndex::find(std::string_view text) const
{
    if (!shapes_.mayHold(text))
        return 0;
    const std::uint32_t code = slots_[slotOf(text, hashOf(text))].code;
    return code == 0 ? 0 : codes_[code - 1].line;
}

// More codes than the list's lines promised: each one's slot is found anew in a table twice
// the size.
void CodeIndex::grow()
{
    slots_.assign(slots_.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t index = 1; index <= codes_.size(); ++index) {
        const std::uint64_t hash = hashOf(textOf(codes_[index - 1]));
        std::size_t slot = hash & mask;
        while (slots_[slot].code != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = {checkOf(hash), index};
    }
}

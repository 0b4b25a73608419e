#include "check/codeindex.h"

#include <algorithm>
#include <functional>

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

} // namespace

// The hash in the upper 48 bits, the length (up to 255) and the first byte in the lower 16.
CodeIndex::Fingerprint CodeIndex::fingerprintOf(std::string_view text)
{
    const std::uint64_t hash = std::hash<std::string_view>{}(text);
    const std::uint64_t length = std::min<std::size_t>(text.size(), 255);
    const std::uint64_t first = text.empty() ? 0 : static_cast<unsigned char>(text.front());
    return (hash << 16) | (length << 8) | first;
}

CodeIndex::CodeIndex(qint64 expectedCodes, RepeatReport onRepeat)
    : slots_(tableSizeFor(expectedCodes)), onRepeat_(std::move(onRepeat))
{
    codes_.reserve(std::size_t(expectedCodes));
    // Growing the string would copy every code again at each doubling.
    texts_.reserve(std::size_t(expectedCodes) * 16);
    batch_.reserve(batchSize);
}

std::string_view CodeIndex::textOf(const Code &code) const
{
    return std::string_view(texts_).substr(code.place >> lengthBits, code.place & lengthMask);
}

std::size_t CodeIndex::slotOf(std::string_view text, Fingerprint fingerprint) const
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = (fingerprint >> 16) & mask;; slot = (slot + 1) & mask) {
        const Slot &candidate = slots_[slot];
        if (candidate.code == 0 ||
            (candidate.fingerprint == fingerprint && textOf(codes_[candidate.code - 1]) == text))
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
    Fingerprint fingerprints[batchSize];
    for (std::size_t i = 0; i < batch_.size(); ++i) {
        fingerprints[i] = fingerprintOf(textOf(batch_[i]));
        __builtin_prefetch(&slots_[(fingerprints[i] >> 16) & mask]);
    }
    for (std::size_t i = 0; i < batch_.size(); ++i) {
        const std::string_view code = textOf(batch_[i]);
        const std::size_t slot = slotOf(code, fingerprints[i]);
        if (slots_[slot].code != 0) {
            onRepeat_(code, batch_[i].line, codes_[slots_[slot].code - 1].line);
            continue;
        }
        shapes_.add(code);
        codes_.push_back(batch_[i]);
        slots_[slot] = {fingerprints[i], std::uint32_t(codes_.size())};
    }
    batch_.clear();
}

qint64 CodeIndex::find(std::string_view text) const
{
    if (!shapes_.mayHold(text))
        return 0;
    const std::uint32_t code = slots_[slotOf(text, fingerprintOf(text))].code;
    return code == 0 ? 0 : codes_[code - 1].line;
}

void CodeIndex::grow()
{
    std::vector<Slot> old(slots_.size() * 2);
    slots_.swap(old);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot &filled : old) {
        if (filled.code == 0)
            continue;
        std::size_t slot = (filled.fingerprint >> 16) & mask;
        while (slots_[slot].code != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = filled;
    }
}

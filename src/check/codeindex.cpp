#include "check/codeindex.h"

#include "check/texthash.h"

namespace {

constexpr int lengthBits = 24;
constexpr std::uint64_t lengthMask = (std::uint64_t(1) << lengthBits) - 1;
constexpr std::size_t batchSize = 64;

} // namespace

CodeIndex::CodeIndex(qint64 expectedCodes, RepeatReport onRepeat) : onRepeat_(std::move(onRepeat))
{
    table_.reset(std::size_t(expectedCodes));
    codes_.reserve(std::size_t(expectedCodes));
    // Growing the string would copy every code again at each doubling.
    texts_.reserve(std::size_t(expectedCodes) * 16);
    batch_.reserve(batchSize);
}

std::string_view CodeIndex::textOf(const Code &code) const
{
    return std::string_view(texts_).substr(code.place >> lengthBits, code.place & lengthMask);
}

std::size_t CodeIndex::slotOf(std::string_view text, std::uint64_t hash) const
{
    return table_.slotOf(hash, [&](std::size_t code) { return textOf(codes_[code]) == text; });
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
    if (!table_.holds(codes_.size() + batch_.size())) {
        // More codes than the list's lines promised: each one's slot is found anew in a table
        // twice the size.
        table_.reset((codes_.size() + batch_.size()) * 2);
        for (std::size_t code = 0; code < codes_.size(); ++code)
            table_.add(textHash(textOf(codes_[code])), code);
    }
    std::uint64_t hashes[batchSize];
    for (std::size_t i = 0; i < batch_.size(); ++i) {
        hashes[i] = textHash(textOf(batch_[i]));
        table_.prefetch(hashes[i]);
    }
    for (std::size_t i = 0; i < batch_.size(); ++i) {
        const std::string_view code = textOf(batch_[i]);
        const std::size_t slot = slotOf(code, hashes[i]);
        if (!table_.isFree(slot)) {
            onRepeat_(code, batch_[i].line, codes_[table_.entryAt(slot)].line);
            continue;
        }
        shapes_.add(code);
        table_.fill(slot, hashes[i], codes_.size());
        codes_.push_back(batch_[i]);
    }
    batch_.clear();
}

qint64 CodeIndex::find(std::string_view text) const
{
    if (!shapes_.mayHold(text))
        return 0;
    const std::size_t slot = slotOf(text, textHash(text));
    return table_.isFree(slot) ? 0 : codes_[table_.entryAt(slot)].line;
}

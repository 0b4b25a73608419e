/*
 * Checks the line search and the line cutter in their plain and vector variants. Two tests feed
 * random buffers to the vector variants and take the plain answer as the truth, which alone would
 * miss a mistake common to all. The last test therefore places matches at known offsets and holds
 * every variant, the plain one included, to them. Variants that the processor can't run are
 * skipped.
 */
#include "datafiles/linesearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The vector searches must give the plain search's answer for every range of every buffer,
// wherever the match falls against their blocks of 64.
TEST(LineSearch, VectorSearchesAgreeWithThePlainOne)
{
    // The seed is fixed, so a failing round comes back with the same buffer on the next run on
    // that machine.
    std::mt19937 random(424242);
    const std::string alphabet = "AAABBB\n\n\n\r";
    for (LineSearch search : {LineSearch::Sse2, LineSearch::Avx2}) {
        if (!canRun(search))
            continue;
        for (int round = 0; round < 3000; ++round) {
            std::string text(random() % 400, ' ');
            for (char &c : text)
                c = alphabet[random() % alphabet.size()];
            for (std::string line : {"", "A", "AB", "ABA", "BABB"}) {
                // Keeps the unsigned subtraction below from wrapping: 1 - 3 - 1 would become a
                // huge range.
                if (text.size() <= line.size() + 1)
                    continue;
                // A match starting before this offset leaves room for the line feed, the line and
                // one byte after it. With 10 bytes and "AB", last is 7: a start at 6 puts the line
                // at 7-8 and the byte after it at 9.
                const std::size_t last = text.size() - line.size() - 1;
                const std::size_t from = random() % (last + 1);
                const std::size_t to = from + random() % (last - from + 1);
                EXPECT_EQ(findLineAfterLineFeed(text.data(), from, to, line, search),
                          findLineAfterLineFeed(text.data(), from, to, line, LineSearch::Plain))
                    << "round " << round << ", line '" << line << "', " << from << " to " << to;
            }
        }
    }
}

// The cut in blocks must give the plain cut's lines wherever the line ends fall against the
// blocks, with the range's end inside a line or not.
TEST(LineSearch, VectorCutAgreesWithThePlainOne)
{
    std::mt19937 random(271828);
    const std::string alphabet = "AAAAB\n\n\r";
    struct Cut {
        std::vector<std::string_view> texts;
        std::vector<std::size_t> nextStarts;
        std::size_t uncut = 0;
        // Views compare by their characters, so equal lines cut at different places differ just in
        // the numbers.
        bool operator==(const Cut &) const = default;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 300, ' ');
        for (char &c : text)
            c = alphabet[random() % alphabet.size()];
        // An empty text has no offset to draw, and a modulo by zero is undefined.
        const std::size_t from = text.empty() ? 0 : random() % text.size();
        const bool ends = random() % 2 == 0;
        const auto cutBy = [&](LineSearch search) {
            Cut cut;
            cut.uncut =
                cutLines(text.data(), from, text.size(), ends, cut.texts, cut.nextStarts, search);
            return cut;
        };
        const Cut plain = cutBy(LineSearch::Plain);
        ASSERT_EQ(plain.texts.size(), plain.nextStarts.size());
        for (LineSearch search : {LineSearch::Sse2, LineSearch::Avx2})
            if (canRun(search))
                EXPECT_TRUE(cutBy(search) == plain) << "round " << round << ", from " << from;
    }
}

TEST(LineSearch, FindsTheFirstMatchAtEveryPlaceOfABlock)
{
    for (LineSearch search :
         {LineSearch::Plain, LineSearch::Sse2, LineSearch::Avx2, LineSearch::Fastest}) {
        if (!canRun(search))
            continue;
        for (std::size_t at = 0; at < 200; ++at) {
            std::string text(300, 'x');
            // Both replacements keep the length, so the text stays 300 bytes and the range ends at
            // 295.
            text.replace(at, 7, "\nCODE\r\n");
            text.replace(at + 40, 6, "\nCODE\n");
            const std::size_t to = text.size() - 5;
            EXPECT_EQ(findLineAfterLineFeed(text.data(), 0, to, "CODE", search), at)
                << "search " << int(search) << ", first match at " << at;
            // Starting one past the first match must skip it; for at = 30 the second match, at 70,
            // lies in the next block of 64.
            EXPECT_EQ(findLineAfterLineFeed(text.data(), at + 1, to, "CODE", search), at + 40)
                << "search " << int(search) << ", second match at " << at + 40;
            EXPECT_EQ(findLineAfterLineFeed(text.data(), at + 41, to, "CODE", search), to)
                << "search " << int(search) << ", none after " << at + 40;
        }
    }
}

} // namespace

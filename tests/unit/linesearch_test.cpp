#include "datafiles/linesearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The vector searches must give the plain search's answer for every range of every buffer,
// wherever the match falls against their blocks of 64.
TEST(LineSearch, VectorSearchesAgreeWithThePlainOne)
{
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
                if (text.size() <= line.size() + 1)
                    continue;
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

TEST(LineSearch, FindsTheFirstMatchAtEveryPlaceOfABlock)
{
    for (LineSearch search :
         {LineSearch::Plain, LineSearch::Sse2, LineSearch::Avx2, LineSearch::Fastest}) {
        if (!canRun(search))
            continue;
        for (std::size_t at = 0; at < 200; ++at) {
            std::string text(300, 'x');
            text.replace(at, 7, "\nCODE\r\n");
            text.replace(at + 40, 6, "\nCODE\n");
            const std::size_t to = text.size() - 5;
            EXPECT_EQ(findLineAfterLineFeed(text.data(), 0, to, "CODE", search), at)
                << "search " << int(search) << ", first match at " << at;
            EXPECT_EQ(findLineAfterLineFeed(text.data(), at + 1, to, "CODE", search), at + 40)
                << "search " << int(search) << ", second match at " << at + 40;
            EXPECT_EQ(findLineAfterLineFeed(text.data(), at + 41, to, "CODE", search), to)
                << "search " << int(search) << ", none after " << at + 40;
        }
    }
}

} // namespace

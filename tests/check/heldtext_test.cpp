// The check's holding of text files with lines of any length: the held text is the file's text
// with each long line cut to its start, whatever its reads; its lines, from anywhere inside it,
// are the checkout's reader's with each long line cut so; and its places are counted alike in
// any blocks.

#include "check/heldtext.h"
#include "check/lineplaces.h"
#include "datafiles/stillfile.h"
#include "datafiles/textfile.h"
#include "datafolderfiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Files of short lines, of lines about as long as longLineBytes and of lines far longer, with CR
// LF and LF line ends, a lone CR inside a line, a last line with or without its line end, and now
// and then a Ctrl-Z.
class RandomTexts {
public:
    explicit RandomTexts(std::uint32_t seed) : seed_(seed) {}

    std::string next()
    {
        std::string text;
        for (int line = int(draw() % 30); line >= 0; --line) {
            std::string bytes = lineOf(lengthOfLine(), char('a' + draw() % 26));
            if (!bytes.empty() && draw() % 6 == 0)
                bytes[draw() % bytes.size()] = '\r'; // which ends the line's text there
            text += bytes + (draw() % 3 == 0 ? "\r\n" : "\n");
        }
        if (draw() % 3 == 0)
            text += lineOf(lengthOfLine(), 'z'); // without a line end
        if (draw() % 8 == 0)
            text.insert(draw() % (text.size() + 1), "\x1a");
        return text;
    }

    // The high bits: the low ones of this generator repeat soon.
    std::uint32_t draw() { return (seed_ = seed_ * 1664525u + 1013904223u) >> 8; }

private:
    std::size_t lengthOfLine()
    {
        const auto near = std::size_t(longLineBytes);
        switch (draw() % 4) {
        case 0: return near + draw() % 3 - 1; // one byte short, the length, one byte over
        case 1: return near * (2 + draw() % 3) + draw() % 1000;
        default: return draw() % 40;
        }
    }

    // Digits among the letters, so that a line cut elsewhere differs.
    static std::string lineOf(std::size_t length, char letter)
    {
        std::string line(length, letter);
        for (std::size_t i = 7; i < length; i += 4099)
            line[i] = char('0' + i % 10);
        return line;
    }

    std::uint32_t seed_;
};

// The text as plain splitting at LF holds it: up to the Ctrl-Z, each line of more than
// longLineBytes bytes before its LF cut to that many, its LF kept.
std::string heldTextOf(std::string text)
{
    text = text.substr(0, text.find('\x1a'));
    std::string held;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t lineFeed = std::min(text.find('\n', start), text.size());
        held += text.substr(start, std::min(lineFeed - start, std::size_t(longLineBytes)));
        if (lineFeed < text.size())
            held += '\n';
        start = lineFeed + 1;
    }
    return held;
}

// A text file that holds one random text after another.
struct RandomFile {
    const std::string &text;
    const std::string &path;
    RandomTexts &random;
    int round;
};

// Random texts stop anywhere on purpose, and no save is under way: a text that stops mid-line is
// not waited for as long as a list being saved is.
class ShortStillReadWaits {
public:
    ShortStillReadWaits()
    {
        shortenStillReadWaitsForTests(
            {.textStill = std::chrono::milliseconds(5), .bound = std::chrono::milliseconds(15)});
    }
    ~ShortStillReadWaits() { shortenStillReadWaitsForTests({}); }
};

// Writes `rounds` texts drawn from `seed`, each in its turn, and hands the file to `check`.
void forRandomFiles(std::uint32_t seed, int rounds,
                    const std::function<void(const RandomFile &)> &check)
{
    const ShortStillReadWaits shortWaits;
    RandomTexts texts(seed);
    const DataFolderFiles folder;
    const std::string path =
        QFile::encodeName(folder.path(QStringLiteral("data.txt"))).toStdString();
    for (int round = 0; round < rounds; ++round) {
        const std::string text = texts.next();
        folder.write(QStringLiteral("data.txt"), text);
        folder.settle(QStringLiteral("data.txt"));
        check({text, path, texts, round});
    }
}

TEST(HeldText, KeepsTheTextWithEachLongLineCutToItsStart)
{
    forRandomFiles(29, 100, [](const RandomFile &file) {
        const HeldText held = readHeldText(file.path, QString());
        const std::string expected = heldTextOf(file.text);
        ASSERT_EQ(held.text().size(), expected.size()) << "round " << file.round;
        EXPECT_TRUE(held.text() == expected) << "round " << file.round;
    });
}

TEST(LinePlaces, CountTheLinesAlikeWhateverTheBlocks)
{
    forRandomFiles(37, 40, [](const RandomFile &file) {
        const HeldText held = readHeldText(file.path, QString());
        const std::string_view text = held.text();
        const auto lines = qint64(std::count(text.begin(), text.end(), '\n')) +
                           (text.empty() || text.back() == '\n' ? 0 : 1);
        for (const qint64 blockSize : {qint64(100), longLineBytes / 2 + 3, qint64(1) << 20}) {
            const LinePlaces places = linePlaces(text, blockSize);
            EXPECT_EQ(places.lines, lines) << "round " << file.round << ", blocks of " << blockSize;
            // The places in file order, each with the line feeds before it.
            std::size_t counted = 0;
            qint64 lineFeeds = 0;
            for (const LinePlaces::Place &place : places.places) {
                ASSERT_GE(std::size_t(place.offset), counted) << "round " << file.round;
                lineFeeds += std::count(text.begin() + counted, text.begin() + place.offset, '\n');
                counted = std::size_t(place.offset);
                EXPECT_EQ(place.lineFeedsBefore, lineFeeds)
                    << "round " << file.round << ", blocks of " << blockSize;
            }
        }
    });
}

// The checkout's reader's lines from the line that starts at byte `offset` on, each cut to
// longLineBytes.
std::vector<std::string> cutLinesOf(const std::string &path, std::uint64_t offset)
{
    TextFile file(path);
    file.startAt(offset);
    std::vector<std::string> lines;
    while (!file.atEnd())
        lines.push_back(file.readLine().substr(0, std::size_t(longLineBytes)));
    return lines;
}

// The start of some line of the text, and of the same line in `held`.
std::pair<std::uint64_t, std::size_t> someLineStart(const std::string &text, std::string_view held,
                                                    RandomTexts &random)
{
    const std::size_t textEnd = std::min(text.find('\x1a'), text.size());
    std::pair<std::uint64_t, std::size_t> start{0, 0};
    std::size_t heldLineFeed = std::string_view::npos;
    for (std::size_t lf = text.find('\n'); lf != std::string::npos && lf + 1 < textEnd;
         lf = text.find('\n', lf + 1)) {
        heldLineFeed = held.find('\n', heldLineFeed + 1);
        if (random.draw() % 3 == 0)
            start = {lf + 1, heldLineFeed + 1};
    }
    return start;
}

// Every line, taken a few at a time from peeks of a few, as the list's reader asks for them.
std::vector<std::string> readInSteps(HeldLines &lines, RandomTexts &random)
{
    std::vector<std::string> read;
    for (;;) {
        const auto peeked = lines.peekLines(1 + random.draw() % 7);
        if (peeked.empty())
            return read;
        const std::size_t taken = 1 + random.draw() % peeked.size();
        read.insert(read.end(), peeked.begin(), peeked.begin() + std::ptrdiff_t(taken));
        lines.takeLines(taken);
    }
}

// From the start or from a line inside the text, cut in windows small and large.
TEST(HeldLines, GiveTheCheckoutsLinesWithLongOnesCutToTheirStart)
{
    forRandomFiles(31, 40, [](const RandomFile &file) {
        const HeldText held = readHeldText(file.path, QString());
        const auto [offset, heldOffset] = someLineStart(file.text, held.text(), file.random);
        const std::vector<std::string> expected = cutLinesOf(file.path, offset);
        for (const std::size_t window :
             {std::size_t(16), std::size_t(5000), HeldLines::defaultWindow}) {
            HeldLines lines(held.text(), heldOffset, window);
            const std::vector<std::string> read = readInSteps(lines, file.random);
            ASSERT_EQ(read.size(), expected.size())
                << "round " << file.round << ", window of " << window << ", from byte " << offset;
            for (std::size_t i = 0; i < read.size(); ++i)
                EXPECT_EQ(read[i], expected[i]) << "round " << file.round << ", line " << i;
        }
    });
}

} // namespace

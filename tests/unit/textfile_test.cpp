/*
 * Checks the line reader on files written byte for byte: how lines and the text end, looking
 * ahead, searching, error texts, and the copy kept of a text. Most cases run with buffers from one
 * byte up to the default, so that a line, its CR LF or a searched line also falls across a refill.
 * Reading, taking and searching all move one position forward, while peeking leaves it in place.
 * The search is held against a plain loop of readLine, which serves as the reference.
 */
#include "datafiles/reentry.h"
#include "datafiles/regularfile.h"
#include "datafiles/textfile.h"

#include "errortext.h"
#include "notregular.h"
#include "tempfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Small buffers force a refill inside every line; the default one reads a small file at once.
const std::size_t bufferSizes[] = {1, 2, 3, 7, 16, 64, TextFile::defaultBufferSize};

// atEnd is asked before each line because readLine at the end returns an empty text, which looks
// just like an empty line.
Lines readAll(const std::string &path, std::size_t bufferSize)
{
    TextFile file(path, bufferSize);
    Lines lines;
    while (!file.atEnd())
        lines.push_back(file.readLine());
    file.close();
    return lines;
}

// The same through peekLines, taking `perTake` lines at a time after looking `perTake` ahead.
Lines peekAll(const std::string &path, std::size_t bufferSize, std::size_t perTake)
{
    TextFile file(path, bufferSize);
    Lines lines;
    for (;;) {
        const auto ahead = file.peekLines(perTake);
        // An empty answer is the only sign of the end in this loop; the check after it makes sure
        // that atEnd agrees.
        if (ahead.empty())
            break;
        // peekLines may return more lines than asked for, when they are already at hand, or fewer
        // near the end. Taking the smaller number covers both.
        const std::size_t taken = std::min(perTake, ahead.size());
        // The lines are copied before takeLines moves the file on, so nothing here depends on them
        // staying valid afterwards.
        lines.insert(lines.end(), ahead.begin(), ahead.begin() + std::ptrdiff_t(taken));
        file.takeLines(taken);
    }
    EXPECT_TRUE(file.atEnd());
    return lines;
}

// Only opens the file, so the text comes from the constructor; errors of reading need a call such
// as atEnd.
std::string errorOf(const std::string &path)
{
    return dataErrorOf([&] { TextFile file(path); });
}

TEST(TextFile, ReadsLinesByTheirEnds)
{
    // A line stops at the first CR, LF or Ctrl-Z. After a CR everything up to the next LF is
    // dropped: "ab\r\r\ncd" gives "ab" and "cd", with no empty line between. A Ctrl-Z ends the
    // whole text, and right after an LF it adds no empty line.
    const struct {
        const char *name;
        // A std::string rather than a pointer, so that a case can hold a zero byte; that case
        // gives its length of 5 explicitly.
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"empty file", "", {}},
        {"one line without end", "abc", {"abc"}},
        {"final LF brings no empty line", "abc\n", {"abc"}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"LF", "ab\ncd\n", {"ab", "cd"}},
        {"mixed ends, last without end", "ab\r\ncd\nef", {"ab", "cd", "ef"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"lone CR skips to the next LF", "ab\rjunk\ncd", {"ab", "cd"}},
        {"lone CR at the end", "ab\r", {"ab"}},
        {"CR CR LF", "ab\r\r\ncd", {"ab", "cd"}},
        {"lone CR only", "\r", {""}},
        {"Ctrl-Z ends the text", "ab\ncd\x1a\nef\n", {"ab", "cd"}},
        {"Ctrl-Z inside a line",
         "ab\x1a"
         "cd\nef",
         {"ab"}},
        {"Ctrl-Z first",
         "\x1a"
         "ab\n",
         {}},
        {"Ctrl-Z after a final LF", "ab\n\x1a", {"ab"}},
        {"bytes stay bytes",
         std::string("\xe8\xf8\0\x7f\xff", 5) + "\n",
         {std::string("\xe8\xf8\0\x7f\xff", 5)}},
        {"blanks are kept", " a \t\n", {" a \t"}},
    };
    TempFiles files;
    for (const auto &c : cases) {
        const std::string path = files.write("case.txt", c.bytes);
        for (std::size_t size : bufferSizes) {
            EXPECT_EQ(readAll(path, size), c.lines) << c.name << ", buffer " << size;
            // Taking 1 looks ahead anew for every line. Taking 4 asks for more than any case
            // holds, as the longest has three lines.
            for (std::size_t perTake : {1, 4})
                EXPECT_EQ(peekAll(path, size, perTake), c.lines)
                    << c.name << ", buffer " << size << ", peeking " << perTake;
        }
    }
}

// A reader that looks ahead may be mixed with one that reads a line at a time: each goes on where
// the other stopped, across refills of a small buffer.
TEST(TextFile, PeekedLinesFollowOtherReaders)
{
    TempFiles files;
    const std::string path = files.write("mixed.txt", "one\r\ntwo\nthree\rx\nfour\nfive\nsix");
    for (std::size_t size : bufferSizes) {
        TextFile file(path, size);
        EXPECT_EQ(file.readLine(), "one") << size;
        // Looking ahead leaves the position before "two", and may bring more than the two lines
        // asked for.
        auto ahead = file.peekLines(2);
        ASSERT_GE(ahead.size(), 2u) << size;
        EXPECT_EQ(ahead[0], "two") << size;
        EXPECT_EQ(ahead[1], "three") << size;
        // Only "two" is taken, so readLine has to return "three" although it was already peeked.
        file.takeLines(1);
        EXPECT_EQ(file.readLine(), "three") << size;
        EXPECT_TRUE(file.skipPastLine("four")) << size;
        ahead = file.peekLines(5);
        // Five lines were asked for but only two are left after "four", so here the count is
        // exact.
        ASSERT_EQ(ahead.size(), 2u) << size;
        EXPECT_EQ(ahead[0], "five") << size;
        EXPECT_EQ(ahead[1], "six") << size;
        file.takeLines(2);
        EXPECT_TRUE(file.atEnd()) << size;
        EXPECT_TRUE(file.peekLines(1).empty()) << size;
    }
}

TEST(TextFile, ReadingAtTheEndYieldsEmptyText)
{
    TempFiles files;
    TextFile file(files.write("one.txt", "abc\n"));
    EXPECT_FALSE(file.atEnd());
    EXPECT_EQ(file.readLine(), "abc");
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.readLine(), "");
    EXPECT_EQ(file.readLine(), "");
    // The empty text that readLine gives at the end is no line, so a search for an empty line must
    // not match it.
    EXPECT_FALSE(file.skipPastLine(""));
    EXPECT_TRUE(file.atEnd());
}

TEST(TextFile, AClosedFileIsAtItsEnd)
{
    TempFiles files;
    TextFile file(files.write("two.txt", "a\nb\n"));
    // One line is asked for and two come back, since the default buffer holds the whole small
    // file. Neither is taken, so close has to drop lines that are still waiting.
    EXPECT_EQ(file.peekLines(1).size(), 2u);
    file.close();
    EXPECT_TRUE(file.atEnd());
    EXPECT_TRUE(file.peekLines(1).empty());
    EXPECT_EQ(file.readLine(), "");
    // Closing a second time must do no harm.
    file.close();
}

TEST(TextFile, LinesHaveNoLengthLimit)
{
    // At 3,000,000 bytes the line needs more than 700 refills of the 4096-byte buffer, both when
    // it is read and when it is searched for.
    const std::string longLine(3'000'000, 'x');
    TempFiles files;
    const std::string path = files.write("long.txt", "a\n" + longLine + "\r\nb");
    for (std::size_t size : {std::size_t(4096), TextFile::defaultBufferSize}) {
        EXPECT_EQ(readAll(path, size), (Lines{"a", longLine, "b"}));
        TextFile file(path, size);
        EXPECT_TRUE(file.skipPastLine(longLine));
        EXPECT_EQ(file.readLine(), "b");
    }
}

// Every failure names the file but a missing one, which the cashier knows as "File not found".
TEST(TextFile, OpenFailuresNameTheFileWithTheSystemsReasonInEnglish)
{
    // The toolkit switches the C library to the user's language; the texts must not follow it.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The name of the locale in force was copied into a string first, because this call may
    // overwrite the text that setlocale returned.
    std::setlocale(LC_ALL, "");
    TempFiles files;
    const std::string plain = files.write("plain.txt", "a\n");
    const auto refusal = [](const std::string &path, const char *reason) {
        return "Cannot open file \"" + path + "\". " + reason;
    };
    EXPECT_EQ(errorOf(files.path("missing.txt")), "File not found");
    EXPECT_EQ(errorOf(""), "File not found");
    // This path is the temporary folder itself.
    EXPECT_EQ(errorOf(files.path("")), refusal(files.path(""), "Is a directory"));
    // Here a plain file stands where a folder should be. The system reports that differently from
    // a missing file, so the path and the reason are shown.
    EXPECT_EQ(errorOf(plain + "/inside.txt"), refusal(plain + "/inside.txt", "Not a directory"));
    // Root may open a file whatever its permission bits say, so the refusal can only be seen as
    // another user.
    if (geteuid() != 0) {
        std::filesystem::permissions(plain, std::filesystem::perms::none);
        EXPECT_EQ(errorOf(plain), refusal(plain, "Permission denied"));
    }
    for (const NotRegularFile &file : notRegularFiles) {
        const std::string path = files.path(std::string(file.name) + ".txt");
        // If the file could not be made, the check below would only meet "File not found", so the
        // test stops.
        ASSERT_TRUE(make(file, path)) << file.name;
        EXPECT_EQ(errorOf(path), refusal(path, "Not a regular file")) << file.name;
    }
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(TextFile, ReadFailuresNameTheFileWithTheSystemsReason)
{
    // The process's own memory opens, but reading at address 0 fails.
    TextFile file("/proc/self/mem");
    // Opening succeeds and the failure comes out of atEnd, which must read to learn whether any
    // text is left. An input/output error counts as a folder out of reach, so the advice follows
    // with the file's own folder, /proc/self.
    EXPECT_EQ(dataErrorOf([&] { file.atEnd(); }),
              "Cannot read file \"/proc/self/mem\". Input/output error. Složka /proc/self není "
              "dostupná: zkontrolujte síť a sdílenou složku, pak to zkuste znovu");
}

// A folder that cannot be reached, as a share whose connection went away, is named with what to
// do, beside the system's reason; the data folder while the till runs in it, else the file's own.
TEST(TextFile, FailuresOfAFolderOutOfReachNameItAndWhatToDo)
{
    const std::string outOfReach =
        "Transport endpoint is not connected. Složka %1 není dostupná: zkontrolujte síť a sdílenou "
        "složku, pak to zkuste znovu";
    // Puts the folder in place of %1.
    const auto expected = [&](const std::string &folder) {
        return QString::fromStdString(outOfReach).arg(QString::fromStdString(folder));
    };
    EXPECT_EQ(reasonOf("/srv/obchod/obrazky/a.jpg", ENOTCONN), expected("/srv/obchod/obrazky"));
    {
        // While this object lives, the folder named is /srv/obchod, not the obrazky folder that
        // holds the picture. The block ends its life before the last check.
        const DataFolderReentry till("/srv/obchod");
        EXPECT_EQ(reasonOf("obrazky/a.jpg", ENOTCONN), expected("/srv/obchod"));
    }
    // A refused permission does not mean that the folder is out of reach, so the system's reason
    // stands alone.
    EXPECT_EQ(reasonOf("/srv/obchod/data.txt", EACCES), QStringLiteral("Permission denied"));
}

// What skipPastLine must equal, step by step.
bool skipByReading(TextFile &file, std::string_view line)
{
    // Asking atEnd first keeps the empty text at the end from matching an empty line. After a
    // match the file stands at the following line, after a failure at its end.
    while (!file.atEnd())
        if (file.readLine() == line)
            return true;
    return false;
}

// Searches again and again as the product list does, noting each result and the line after it,
// so that a wrong place after a match shows as much as a wrong match.
Lines searchTranscript(const std::string &path, std::string_view line, std::size_t bufferSize,
                       bool fast)
{
    TextFile file(path, bufferSize);
    Lines transcript;
    for (;;) {
        const bool found = fast ? file.skipPastLine(line) : skipByReading(file, line);
        if (!found)
            break;
        transcript.push_back("found, then " + file.readLine());
    }
    // A failed search must leave the file at its end, so the last entry records that too.
    transcript.push_back(file.atEnd() ? "at end" : "not at end");
    return transcript;
}

// This shows only that both ways agree, not that either is right; the fixed expectations in the
// table of cases supply that.
void expectSearchLikeReading(const std::string &path, std::string_view line,
                             const std::string &what)
{
    for (std::size_t size : bufferSizes)
        EXPECT_EQ(searchTranscript(path, line, size, true),
                  searchTranscript(path, line, size, false))
            << what << ", line '" << line << "', buffer " << size;
}

TEST(TextFile, SkipPastLineFindsWhatReadingFinds)
{
    // A match must cover a line from its start to its end, so CODEX, XCODE and "CODE " are passed
    // over, as is a CODE in the part dropped after a lone CR. A searched text that itself holds an
    // LF, CR or Ctrl-Z never matches, even when the same bytes stand in the file, because no line
    // contains them.
    const struct {
        std::string bytes;
        std::string line;
        Lines expected; // with the default buffer
    } cases[] = {
        {"CODE", "CODE", {"found, then ", "at end"}},
        {"CODE\r\nname\r\n", "CODE", {"found, then name", "at end"}},
        {"x\nCODE", "CODE", {"found, then ", "at end"}},
        {"x\r\nCODE\r\nname", "CODE", {"found, then name", "at end"}},
        {"x\nCODE\rjunk\nname\n", "CODE", {"found, then name", "at end"}},
        {"x\rCODE\nname\n", "CODE", {"at end"}},
        {"CODEX\nXCODE\nCODE \nCOD\nCODE\nname", "CODE", {"found, then name", "at end"}},
        {"CODE\nCODE\nCODE\n", "CODE", {"found, then CODE", "found, then ", "at end"}},
        {"CODECODE\nCODE", "CODE", {"found, then ", "at end"}},
        {"x\nCODE\x1a\nname", "CODE", {"found, then ", "at end"}},
        {"x\nCO\x1a"
         "DE\n",
         "CODE",
         {"at end"}},
        {"x\n\x1a"
         "CODE\n",
         "CODE",
         {"at end"}},
        {"", "CODE", {"at end"}},
        {"C", "CODE", {"at end"}},
        {"\nx\n", "", {"found, then x", "at end"}},
        {"x\n", "", {"at end"}},
        {"x\n\n", "", {"found, then ", "at end"}},
        {"x\n\r\ny", "", {"found, then y", "at end"}},
        {"x\n\rjunk\ny", "", {"found, then y", "at end"}},
        {"", "", {"at end"}},
        {"\x1a\n", "", {"at end"}},
        {"x\nCODE\n", "x\nCODE", {"at end"}},
        {"x\rCODE\n", "x\rCODE", {"at end"}},
        {"A\x1a"
         "B\n",
         "A\x1a"
         "B",
         {"at end"}},
    };
    TempFiles files;
    for (const auto &c : cases) {
        const std::string path = files.write("case.txt", c.bytes);
        EXPECT_EQ(searchTranscript(path, c.line, TextFile::defaultBufferSize, true), c.expected)
            << "'" << c.bytes << "' for '" << c.line << "'";
        expectSearchLikeReading(path, c.line, "'" + c.bytes + "'");
    }
}

TEST(TextFile, SkipPastLineFindsWhatReadingFindsInRandomText)
{
    // Few letters and many line ends make matches, near misses and odd line ends frequent.
    std::mt19937 random(20260101);
    // Of the ten characters six are letters, three are LF and one is CR, so lines are short and
    // about one line end in four is a CR.
    const std::string alphabet = "AAABBB\n\n\n\r";
    TempFiles files;
    for (int round = 0; round < 400; ++round) {
        // The first 300 rounds make texts of 0 to 59 bytes, the last 100 of up to 2999, which need
        // many refills of the small buffers. The seed is fixed, so a round named in a failure has
        // the same bytes when run again.
        std::string bytes(random() % (round < 300 ? 60 : 3000), ' ');
        // About one byte in 500 becomes a Ctrl-Z. It must stay rare, since nothing after the first
        // one is searched.
        for (char &c : bytes)
            c = random() % 500 == 0 ? '\x1a' : alphabet[random() % alphabet.size()];
        const std::string path = files.write("random.txt", bytes);
        for (std::string_view line : {"", "A", "AB", "BA", "ABA", "AAB", "ABBA"})
            expectSearchLikeReading(path, line, "round " + std::to_string(round));
    }
}

// A copy holds the text of the file opened last while it was alive, up to a Ctrl-Z, and is whole
// only when that file was read from its start to its end.
TEST(TextFileCopy, IsTheLastFilesWholeTextOnlyWhenReadThrough)
{
    TempFiles files;
    const std::string first = files.write("first.txt", "111\r\nA\r\n");
    const std::string second = files.write("second.txt", "222\nB\x1a rest\n");
    // The copy is made before the files are opened, because it only follows those opened while it
    // lives.
    const auto copyOf = [](auto read) {
        TextFileCopy copy(0);
        read();
        const bool whole = copy.whole();
        const std::vector<char> text = copy.takeText();
        return std::pair(whole, std::string(text.begin(), text.end()));
    };
    EXPECT_EQ(copyOf([&] { readAll(first, 3); }), std::pair(true, std::string("111\r\nA\r\n")));
    // The second text replaces the first instead of being added to it. It counts as whole although
    // " rest" is left out, since the Ctrl-Z is where the text ends.
    EXPECT_EQ(copyOf([&] {
                  readAll(first, 3);
                  readAll(second, 2);
              }),
              std::pair(true, std::string("222\nB")));
    // The earlier file goes on reading after the later one was opened. With a buffer of 2 its
    // first line needs several reads, and none of them may alter the copy.
    EXPECT_EQ(copyOf([&] {
                  TextFile earlier(first, 2);
                  readAll(second, 2);
                  earlier.readLine();
              }),
              std::pair(true, std::string("222\nB")));
    // One of two lines was read, so the end was never reached.
    EXPECT_EQ(copyOf([&] { TextFile(first, 2).readLine(); }).first, false);
    EXPECT_EQ(copyOf([&] {
                  TextFile file(first, 2);
                  // The first line with its CR LF takes 5 bytes, so reading starts at "A". It
                  // reaches the end, but the beginning is missing and the copy is not whole.
                  file.startAt(5);
                  while (!file.atEnd())
                      file.readLine();
              }).first,
              false);
}

} // namespace

#include "datafiles/keptlist.h"
#include "datafiles/textfile.h"

#include "tempfiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Records = std::vector<std::vector<std::string>>;

Records asRecords(const std::vector<ProductRecord> &records)
{
    Records found;
    for (const ProductRecord &record : records)
        found.push_back({record.name, record.price, record.picture});
    return found;
}

// The codes worth asking of a list: every line's text as a plain split of the bytes gives it (so
// every line that may match, also inside another record), and some that no line has.
std::vector<std::string> codesToAsk(const std::string &bytes)
{
    std::set<std::string> codes{"", "999", "111\r", "111\n222", "1"};
    std::string line;
    for (const char c : bytes) {
        if (c == '\r' || c == '\n' || c == '\x1a') {
            codes.insert(line);
            line.clear();
        } else {
            line += c;
        }
    }
    codes.insert(line);
    return {codes.begin(), codes.end()};
}

// The index over the text one read of `bytes` copied, against what that read and reads for each
// code alone found: the same records, in the same order, for every code.
void expectIndexFindsWhatAReadFinds(const std::string &bytes, std::size_t bufferSize,
                                    const std::string &what)
{
    TempFiles files;
    const std::string path = files.write("data.txt", bytes);
    const std::vector<std::string> codes = codesToAsk(bytes);
    TextFileCopy copy(bytes.size());
    TextFile file(path, bufferSize);
    const std::vector<std::vector<ProductRecord>> read = searchProductListForEach(file, codes);
    ASSERT_TRUE(copy.whole()) << what;
    const std::vector<char> text = copy.takeText();
    const ProductListIndex index(std::string_view(text.data(), text.size()));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        TextFile alone(path);
        const Records found = asRecords(index.find(codes[i]));
        EXPECT_EQ(found, asRecords(read[i])) << what << ", code \"" << codes[i] << '"';
        EXPECT_EQ(found,
                  asRecords(searchProductListForEach(alone, std::span(&codes[i], 1)).front()))
            << what << ", code \"" << codes[i] << "\" alone";
    }
}

TEST(ProductListIndex, FindsWhatAReadOfTheListFinds)
{
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"an empty list", ""},
        {"two products, CR LF", "111\r\nA\r\n1\r\na.jpg\r\n222\r\nB\r\n2\r\nb.jpg\r\n"},
        {"LF", "111\nA\n1\na.jpg\n222\nB\n2\nb.jpg\n"},
        {"a lone CR ends a line's text", "111\rx\nA\r\n1\ra.jpg\n111\r"},
        {"a code twice, in file order", "111\r\nA\r\n1\r\na\r\n111\r\nB\r\n2\r\nb\r\n"},
        {"a code as another's field", "222\r\n111\r\n111\r\n111\r\n111\r\nB\r\n2\r\nb\r\n"},
        {"a matched code's fields are no candidates", "111\n111\n111\n111\n111\nX\n"},
        {"the last line without a line end", "111\nA\n1\na.jpg"},
        {"a record cut by the list's end", "111\r\nA\r\n"},
        {"a code as the last line", "A\n111"},
        {"Ctrl-Z ends the text", "111\nA\n1\na\x1a\n222\nB\n2\nb\n"},
        {"Ctrl-Z inside a code", "11\x1a"
                                 "1\nA\n1\na\n"},
        {"empty lines", "\n\n111\n\nA\n\n\n"},
        {"a final line end brings no empty line", "111\nA\n1\n\n"},
    };
    for (const auto &c : cases)
        for (const std::size_t bufferSize : {std::size_t(1), std::size_t(5), std::size_t(4096)})
            expectIndexFindsWhatAReadFinds(c.bytes, bufferSize, c.name);
}

// Lists made of few different lines, so that codes repeat and stand as other records' fields,
// with every kind of line end, a Ctrl-Z now and then and a last line without a line end; large
// ones spread their lines over many buckets of the index.
std::string randomList(std::mt19937 &random, std::size_t lines)
{
    static const char *const texts[] = {"111", "222", "1", "", "A", "a.jpg", "11", "1111"};
    static const char *const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\rjunk\n", "\n\r"};
    std::string bytes;
    for (std::size_t i = 0; i < lines; ++i) {
        bytes += random() % 4 == 0 ? std::to_string(random() % (lines + 1)) : texts[random() % 8];
        if (i + 1 < lines || random() % 2 == 0)
            bytes += ends[random() % 6];
    }
    if (!bytes.empty() && random() % 8 == 0)
        bytes.insert(random() % bytes.size(), 1, '\x1a');
    return bytes;
}

TEST(ProductListIndex, FindsWhatAReadOfRandomListsFinds)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const std::size_t lines = round % 50 == 0 ? 20000 : random() % 40;
        expectIndexFindsWhatAReadFinds(randomList(random, lines), 1 + random() % 300,
                                       "round " + std::to_string(round));
        if (testing::Test::HasFailure())
            return;
    }
}

// A test double of a file system with coarse time stamps: the file's own device, inode and size,
// but modification and change times stamped by a writer's clock that runs `offset` off this
// till's, cut to ticks of `tick`. Both clocks are the test's.
class CoarseFileSystem {
public:
    CoarseFileSystem(std::chrono::milliseconds offset, std::chrono::milliseconds tick)
        : offset_(offset), tick_(tick)
    {
    }

    // Writes `bytes` over the file in place, as an editor that keeps the file does.
    void writeInPlace(const std::string &path, const std::string &bytes)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        ASSERT_EQ(::ftruncate(fd, off_t(bytes.size())), 0);
        ::close(fd);
        const auto writerTime = now_.time_since_epoch() + offset_;
        stamp_ = writerTime - writerTime % tick_;
    }

    std::optional<FileState> stateAt(const std::string &path) const
    {
        std::optional<FileState> state = fileStateAskedAt(path);
        if (state) {
            const auto seconds = std::chrono::floor<std::chrono::seconds>(stamp_);
            state->modified =
                state->changed = {time_t(seconds.count()), long((stamp_ - seconds).count())};
        }
        return state;
    }

    std::chrono::steady_clock::time_point now() const { return now_; }
    void wait(std::chrono::milliseconds time) { now_ += time; }

private:
    std::chrono::milliseconds offset_;
    std::chrono::milliseconds tick_;
    // Far from the clock's epoch, so that a writer's clock behind it stamps no negative time.
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1000)};
    std::chrono::nanoseconds stamp_{0};
};

// A read of the list with no wait for it to stand still: the test's writes are done when it reads.
ProductListRead plainRead(const std::string &path, std::span<const std::string> codes)
{
    TextFile file(path);
    return {searchProductListForEach(file, codes), true};
}

struct KeptListOnCoarseTimes {
    KeptListOnCoarseTimes(std::chrono::milliseconds offset, std::chrono::milliseconds tick,
                          std::chrono::milliseconds granularity)
        : files(offset, tick),
          list(
              [this](const std::string &path, std::span<const std::string> codes) {
                  ++reads;
                  return plainRead(path, codes);
              },
              [this](const std::string &path) { return files.stateAt(path); },
              [this] { return files.now(); }, granularity)
    {
    }

    Records lookUp(const std::string &path, const std::string &code)
    {
        return asRecords(list.lookUp(path, std::span(&code, 1)).front());
    }

    CoarseFileSystem files;
    int reads = 0;
    KeptProductList list;
};

// Versions of one size, so that only the time stamps can tell them apart.
std::string versionOfList(int version)
{
    return "8590000000001\r\nRohl\xedk " + std::to_string(version) + "\r\n2,50\r\nrohlik.jpg\r\n";
}

TEST(KeptProductList, AnswersFromMemoryOnlyOnceTheListStoodStillForATick)
{
    TempFiles folder;
    const std::string path = folder.path("data.txt");
    KeptListOnCoarseTimes kept(0ms, 2000ms, 2000ms);
    kept.files.writeInPlace(path, versionOfList(1));
    const Records version1{{"Rohl\xedk 1", "2,50", "rohlik.jpg"}};
    // The state is first seen at the first scan; a read within the tick after that is not kept.
    EXPECT_EQ(kept.lookUp(path, "8590000000001"), version1);
    kept.files.wait(1999ms);
    EXPECT_EQ(kept.lookUp(path, "8590000000001"), version1);
    kept.files.wait(1ms);
    EXPECT_EQ(kept.lookUp(path, "8590000000001"), version1);
    EXPECT_EQ(kept.reads, 3);
    EXPECT_EQ(kept.list.keptTextSize(), versionOfList(1).size());
    kept.files.wait(10ms);
    EXPECT_EQ(kept.lookUp(path, "8590000000001"), version1);
    EXPECT_EQ(kept.reads, 3);
    EXPECT_EQ(kept.list.answeredFromMemory(), 1u);
    // An unknown code is read for, and is unknown.
    EXPECT_EQ(kept.lookUp(path, "8590000000009"), Records{});
    EXPECT_EQ(kept.reads, 4);
}

// Same-size writes in place, several within one tick of the stamps, between scans at random times,
// with the writer's clock off this till's by minutes or by a fraction of a tick: every lookup
// gives what a full read of the list at that moment gives.
TEST(KeptProductList, NeverAnswersAnOldRecordOnCoarseTimeStamps)
{
    const struct {
        std::chrono::milliseconds offset;
        std::chrono::milliseconds tick;
    } fileSystems[] = {{0ms, 2000ms},
                       {-300'000ms, 2000ms},
                       {300'700ms, 2000ms},
                       {1300ms, 1000ms},
                       {-700ms, 1000ms}};
    std::mt19937 random(7);
    for (const auto &fileSystem : fileSystems) {
        TempFiles folder;
        const std::string path = folder.path("data.txt");
        const std::string code = "8590000000001";
        KeptListOnCoarseTimes kept(fileSystem.offset, fileSystem.tick, fileTimeGranularity);
        kept.files.writeInPlace(path, versionOfList(0));
        for (int step = 0; step < 6000; ++step) {
            kept.files.wait(std::chrono::milliseconds(random() % 1200));
            if (random() % 3 == 0) {
                kept.files.writeInPlace(path, versionOfList(int(random() % 10)));
                continue;
            }
            const std::string scanned = random() % 8 == 0 ? std::string("8590000000002") : code;
            TextFile truth(path);
            ASSERT_EQ(kept.lookUp(path, scanned), asRecords(searchProductList(truth, scanned)))
                << "offset " << fileSystem.offset.count() << " ms, step " << step;
        }
        EXPECT_GT(kept.list.answeredFromMemory(), 200u) << fileSystem.offset.count();
    }
}

// A file system whose attributes do not show a change (a share's attribute cache, a write that
// keeps the times): a code the kept read lacks is still found at its first scan, and the kept read,
// found old so, answers nothing more.
TEST(KeptProductList, ReadsForACodeTheKeptReadLacks)
{
    TempFiles folder;
    const std::string path = folder.write("data.txt", versionOfList(1));
    const std::optional<FileState> unchanging = fileStateAskedAt(path);
    std::chrono::steady_clock::time_point now{};
    int reads = 0;
    KeptProductList list(
        [&](const std::string &path, std::span<const std::string> codes) {
            ++reads;
            return plainRead(path, codes);
        },
        [&](const std::string &) { return unchanging; }, [&] { return now; });
    const std::vector<std::string> old{"8590000000001"};
    const std::vector<std::string> added{"8590000000002"};
    list.lookUp(path, old);
    now += 3s;
    list.lookUp(path, old);
    folder.write("data.txt", versionOfList(2) + "8590000000002\r\nChl\xe9"
                                                "b\r\n30\r\nchleb.jpg\r\n");
    EXPECT_EQ(asRecords(list.lookUp(path, added).front()), (Records{{"Chl\xe9"
                                                                     "b",
                                                                     "30", "chleb.jpg"}}));
    EXPECT_EQ(asRecords(list.lookUp(path, old).front()),
              (Records{{"Rohl\xedk 2", "2,50", "rohlik.jpg"}}));
    EXPECT_EQ(list.answeredFromMemory(), 0u);
    EXPECT_EQ(reads, 4);
}

// The lookup's own read, which waits while the list is saved: what it took is kept, and answers
// several codes at once; a read that its reader reports as not whole is never kept.
TEST(KeptProductList, KeepsOnlyAWholeRead)
{
    TempFiles folder;
    const std::string bytes = versionOfList(1) + "8590000000002\r\nChl\xe9"
                                                 "b\r\n30\r\nchleb.jpg\r\n\x1a\r\n";
    const std::string path = folder.write("data.txt", bytes);
    const std::vector<std::string> both{"8590000000002", "8590000000001"};
    for (const bool whole : {true, false}) {
        std::chrono::steady_clock::time_point now{};
        KeptProductList list(
            [&](const std::string &path, std::span<const std::string> codes) {
                ProductListRead read = readProductListWhileStill(path, codes);
                read.whole = whole;
                return read;
            },
            fileStateAskedAt, [&] { return now; });
        const std::vector<std::vector<ProductRecord>> read = list.lookUp(path, both);
        now += 3s;
        list.lookUp(path, both);
        EXPECT_EQ(list.keptTextSize(), whole ? bytes.size() - 3 : 0) << whole;
        now += 1s;
        const std::vector<std::vector<ProductRecord>> remembered = list.lookUp(path, both);
        EXPECT_EQ(list.answeredFromMemory(), whole ? 1u : 0u);
        ASSERT_EQ(remembered.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(asRecords(remembered[i]), asRecords(read[i])) << whole;
    }
}

} // namespace

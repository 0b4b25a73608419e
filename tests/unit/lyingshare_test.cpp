// Lookups in a list on a share whose file attributes lie while its owner saves the list in place.
//
// This program's own fstat stands in for the C library's. For the one file a test names, it shows
// what a share's client may show: the attributes as they were some time ago, times in whole
// seconds, or times stamped by a writer's clock that is off. The file's bytes are read as they are.
#undef _FORTIFY_SOURCE

#include "datafiles/productlist.h"
#include "datafiles/stillfile.h"
#include "datafiles/textfile.h"

#include "inplacesaver.h"
#include "lookupoutcomes.h"
#include "tempfiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct AttributeLies {
    std::chrono::milliseconds late{0};
    bool wholeSeconds = false;
    std::chrono::seconds writersClockAhead{0};
};

// The attributes of one file as the share shows them, from a history of the true ones.
class LyingAttributes {
public:
    void start(ino_t inode, AttributeLies lies)
    {
        const std::lock_guard lock(mutex_);
        inode_ = inode;
        lies_ = lies;
        history_.clear();
    }
    void stop()
    {
        const std::lock_guard lock(mutex_);
        inode_ = 0;
    }

    // Turns the true attributes of a file into the shown ones, noting them in the history.
    void show(struct stat &status)
    {
        const std::lock_guard lock(mutex_);
        if (inode_ == 0 || status.st_ino != inode_)
            return;
        const Clock::time_point now = Clock::now();
        history_.emplace_back(now, status);
        // The newest attributes at least `late` old; older ones than that are of no more use.
        while (history_.size() > 1 && history_[1].first <= now - lies_.late)
            history_.pop_front();
        status = history_.front().second;
        for (timespec *time : {&status.st_mtim, &status.st_ctim}) {
            time->tv_sec += lies_.writersClockAhead.count();
            if (lies_.wholeSeconds)
                time->tv_nsec = 0;
        }
    }

private:
    std::mutex mutex_;
    ino_t inode_ = 0;
    AttributeLies lies_;
    std::deque<std::pair<Clock::time_point, struct stat>> history_;
};

LyingAttributes share;

} // namespace

extern "C" int fstat(int fd, struct stat *status)
{
    if (::syscall(SYS_fstat, fd, status) != 0)
        return -1;
    share.show(*status);
    return 0;
}

namespace {

constexpr int listRecords = 50;
constexpr int stalledRecord = 25;

std::string codeOf(int record)
{
    return std::to_string(8594000000000 + record);
}

std::string recordText(int record, const std::string &price)
{
    return codeOf(record) + "\r\nRohl\xedk " + std::to_string(record) + "\r\n" + price + "\r\np" +
           std::to_string(record) + ".jpg";
}

// Two versions of the list differ in every price; `finalLineEnd` false saves it as some editors do,
// without a line end after its last line.
std::string listText(const std::string &price, bool finalLineEnd)
{
    std::string text;
    for (int record = 0; record < listRecords; ++record)
        text += (record > 0 ? "\r\n" : "") + recordText(record, price);
    return finalLineEnd ? text + "\r\n" : text;
}

ProductRecord recordOf(int record, const std::string &price)
{
    return {"Rohl\xedk " + std::to_string(record), price, "p" + std::to_string(record) + ".jpg"};
}

// Lookups of the records around the stalled one and of the last, in a loop until the saver has
// stalled in each of the record's four lines and saved once more.
template <typename Lookup>
LookupOutcomes lookUpWhileSaving(const std::string &path, Lookup lookup, const InPlaceSaver &saver)
{
    LookupOutcomes outcomes;
    std::vector<ProductRecord> found;
    while (saver.saves() < 5)
        for (const int record :
             {stalledRecord - 1, stalledRecord, stalledRecord + 1, listRecords - 1})
            outcomes.count([&] { return lookup(path, codeOf(record)); }, recordOf(record, "3,90"),
                           recordOf(record, "4,10"), found);
    return outcomes;
}

struct Share {
    const char *name;
    AttributeLies lies;
    bool finalLineEnd;
};

void PrintTo(const Share &share, std::ostream *out)
{
    *out << share.name;
}

class ListOnALyingShare : public testing::TestWithParam<Share> {
protected:
    void SetUp() override
    {
        files.write("data.txt", versions[0]);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        share.start(status.st_ino, GetParam().lies);
    }
    void TearDown() override { share.stop(); }

    // A list saved without a final line end counts only once it has stood a while, so its owner
    // saves it less often than the list that ends its last line.
    InPlaceSaver::Pace pace() const
    {
        return {.afterSave = GetParam().finalLineEnd ? 300ms : cutTextStillTime + 400ms,
                .stallInRecord = stalledRecord,
                .stall = 300ms};
    }

    TempFiles files;
    const std::string path = files.path("data.txt");
    const std::vector<std::string> versions{listText("3,90", GetParam().finalLineEnd),
                                            listText("4,10", GetParam().finalLineEnd)};
};

// Every lookup gets the old record or the new one whole, whichever line the save stalls in, and
// no product that both versions hold is ever missed.
TEST_P(ListOnALyingShare, EveryLookupGetsAWholeRecord)
{
    InPlaceSaver saver(path, versions, pace());
    const LookupOutcomes outcomes = lookUpWhileSaving(path, findProductRecords, saver);
    std::printf("%s: %d lookups during %d saves: %d old, %d new, %d busy, %d wrong\n",
                GetParam().name, outcomes.lookups, saver.saves(), outcomes.old, outcomes.changed,
                outcomes.busy, outcomes.wrong);
    EXPECT_EQ(outcomes.wrong, 0);
    EXPECT_EQ(outcomes.busy, 0);
    EXPECT_GT(outcomes.old, 0);
    EXPECT_GT(outcomes.changed, 0);
}

const Share shares[] = {
    {"own disk", {}, true},
    {"attributes a second late", {.late = 1000ms}, true},
    {"attributes five seconds late", {.late = 5000ms}, true},
    {"times in whole seconds", {.wholeSeconds = true}, true},
    {"writer's clock two minutes behind", {.writersClockAhead = -120s}, true},
    {"writer's clock two minutes ahead", {.writersClockAhead = 120s}, true},
    {"no final line end, own disk", {}, false},
    {"no final line end, late whole seconds from a clock behind",
     {.late = 1000ms, .wholeSeconds = true, .writersClockAhead = -120s},
     false},
};
INSTANTIATE_TEST_SUITE_P(Shares, ListOnALyingShare, testing::ValuesIn(shares));

// The double is a fair one: a lookup that trusts the attributes to tell a save, as the till's
// once did, charges cut records or misses products on it.
class TimeStampRuleOnALyingShare : public ListOnALyingShare {};

TEST_P(TimeStampRuleOnALyingShare, IsFooled)
{
    const auto byTimeStamps = [](const std::string &list, const std::string &code) {
        return readWhileStill(
            [&]() -> std::optional<std::vector<ProductRecord>> {
                TextFile file(list);
                const FileState before = fileStateOf(file.descriptor());
                std::vector<ProductRecord> records = searchProductList(file, code);
                if (!stoodStill(file.descriptor(), before, !file.endsWithLineEnd()))
                    return std::nullopt;
                return records;
            },
            [] { return QStringLiteral("busy"); });
    };
    InPlaceSaver saver(path, versions, pace());
    const LookupOutcomes outcomes = lookUpWhileSaving(path, byTimeStamps, saver);
    std::printf("%s, by time stamps: %d lookups, %d wrong\n", GetParam().name, outcomes.lookups,
                outcomes.wrong);
    EXPECT_GT(outcomes.wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Shares, TimeStampRuleOnALyingShare, testing::Values(shares[1], shares[4]));

} // namespace

// Reads of data files that the shop's owner saves in place while the till reads them.
#include "datafiles/picture.h"
#include "datafiles/productlist.h"
#include "datafiles/stillfile.h"
#include "datafiles/textfile.h"

#include "errortext.h"
#include "fixtures.h"
#include "inplacesaver.h"
#include "lookupoutcomes.h"
#include "tempfiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int listRecords = 100'000;
const std::string middleCode = std::to_string(8594000000000 + listRecords / 2);
const std::string lastCode = std::to_string(8594000000000 + listRecords - 1);

// A list of 10^5 products; the two versions differ in every record's price and picture, so that
// a record made of both shows.
std::string productList(const std::string &price, const std::string &picturePrefix)
{
    std::string list;
    for (int i = 0; i < listRecords; ++i)
        list += std::to_string(8594000000000 + i) + "\r\nRohl\xedk " + std::to_string(i) + "\r\n" +
                price + "\r\n" + picturePrefix + std::to_string(i) + ".jpg\r\n";
    return list;
}

ProductRecord recordOf(const std::string &code, const std::string &price, const std::string &prefix)
{
    const std::string number = std::to_string(std::stoll(code) - 8594000000000);
    return {"Rohl\xedk " + number, price, prefix + number + ".jpg"};
}

// Lookups in a loop for a while against a list saved in place again and again; counts what they
// returned.
template <typename Lookup>
LookupOutcomes lookUpWhileSaving(const std::string &path, Lookup lookup, Clock::duration duration,
                                 bool stopAtFirstWrong)
{
    LookupOutcomes outcomes;
    const auto end = Clock::now() + duration;
    while (Clock::now() < end && !(stopAtFirstWrong && outcomes.wrong > 0)) {
        for (const std::string &code : {middleCode, lastCode}) {
            std::vector<ProductRecord> records;
            if (!outcomes.count([&] { return lookup(path, code); }, recordOf(code, "3,90", "a"),
                                recordOf(code, "4,10", "b"), records) &&
                outcomes.wrong == 1 && !stopAtFirstWrong)
                ADD_FAILURE() << code << ": " << records.size() << " records, the first "
                              << (records.empty() ? std::string("-")
                                                  : records[0].name + "|" + records[0].price + "|" +
                                                        records[0].picture);
        }
    }
    return outcomes;
}

class ProductListBeingSaved : public testing::Test {
protected:
    void SetUp() override { files.write("data.txt", versions[0]); }

    TempFiles files;
    const std::string path = files.path("data.txt");
    const std::vector<std::string> versions{productList("3,90", "a"), productList("4,10", "b")};
};

TEST_F(ProductListBeingSaved, EveryLookupGetsTheOldOrTheNewRecordWhole)
{
    const std::uint64_t unsettledBefore = unsettledReadCount();
    InPlaceSaver saver(path, versions, {});
    const LookupOutcomes outcomes = lookUpWhileSaving(path, findProductRecords, 8s, false);
    const std::uint64_t rereads = unsettledReadCount() - unsettledBefore;
    std::printf("%d lookups during %d saves: %d old, %d new, %d busy, %d wrong; %llu reads again\n",
                outcomes.lookups, saver.saves(), outcomes.old, outcomes.changed, outcomes.busy,
                outcomes.wrong, static_cast<unsigned long long>(rereads));
    EXPECT_EQ(outcomes.wrong, 0);
    EXPECT_EQ(outcomes.busy, 0); // every save ends, and the list stands still between saves
    EXPECT_GT(outcomes.old, 0);
    EXPECT_GT(outcomes.changed, 0);
    EXPECT_GT(rereads, 0u); // the saves did catch lookups in the middle
}

// The saver is a fair double: the same lookups, with the list read once without the checks,
// return records cut short or miss the product.
TEST_F(ProductListBeingSaved, AReadWithoutTheChecksCatchesTheSaveMidway)
{
    InPlaceSaver saver(path, versions, {.afterSave = 20ms});
    const auto readOnce = [](const std::string &list, std::string_view code) {
        TextFile file(list);
        return searchProductList(file, code);
    };
    EXPECT_GE(lookUpWhileSaving(path, readOnce, 10s, true).wrong, 1);
}

TEST_F(ProductListBeingSaved, ASaveThatNeverEndsFailsAfterTheBoundNamingTheList)
{
    const auto start = Clock::now();
    EndlessSaver saver(path, versions[0].substr(0, 4096));
    const std::string text = dataErrorOf([&] { findProductRecords(path, lastCode); });
    const auto waited = Clock::now() - start;
    EXPECT_EQ(text, "Seznam zboží (" + path + ") se právě ukládá; zkuste to za chvíli znovu");
    EXPECT_GE(waited, stillReadBound);
    EXPECT_LT(waited, stillReadBound + cutTextStillTime + 500ms);
}

TEST(TextBeingSaved, IsReadWholeOrFailsWithTheGivenText)
{
    TempFiles files;
    const std::string path = files.write("uctenka.txt", "ROHL\xcd\xc8\x45K\r\n\xa7\r\n----");
    // Still, and cut off after its last line: the lines as they stand, once they stood a while.
    EXPECT_EQ(readLinesWhileStill(path, "busy"),
              (std::vector<std::string>{"ROHL\xcd\xc8\x45K", "\xa7", "----"}));
    EndlessSaver saver(path, "\xa7\r\n");
    EXPECT_EQ(dataErrorOf([&] { readLinesWhileStill(path, "busy"); }), "busy");
}

// A named file's state is the state of the file open under that name; a write changes it, and a
// file that is not there has none.
TEST(FileStateAt, IsTheOpenFilesStateAndChangesWithAWrite)
{
    TempFiles files;
    const std::string path = files.write("muz.bmp", "BM");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::optional<FileState> named = fileStateAt(path);
    const FileState open = fileStateOf(fd);
    ::close(fd);
    ASSERT_TRUE(named);
    EXPECT_TRUE(*named == open);
    EXPECT_TRUE(fileStateAt(path) == named);

    files.write("muz.bmp", "BM broken");
    const std::optional<FileState> written = fileStateAt(path);
    ASSERT_TRUE(written);
    EXPECT_FALSE(*written == *named);

    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(fileStateAt(path), std::nullopt);
}

// A picture saved in small pieces while it is loaded again and again: every load shows the
// whole picture, and no load reports the half-written file as broken.
TEST(PictureBeingSaved, EveryLoadShowsTheWholePicture)
{
    TempFiles files;
    const QByteArray jpeg = readFixture("jpeg/baseline.jpg");
    const std::string bytes = jpeg.toStdString();
    const std::string path = files.write("rohlik.jpg", bytes);
    const QImage whole = loadPicture(QString::fromStdString(path));
    InPlaceSaver saver(path, {bytes}, {.pieceBytes = 128, .afterSave = 250ms});
    int loads = 0, wrong = 0;
    for (const auto end = Clock::now() + 2s; Clock::now() < end; ++loads) {
        try {
            wrong += loadPicture(QString::fromStdString(path)) != whole;
        } catch (const DataError &error) {
            ADD_FAILURE() << error.what();
            break;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << loads << " loads during " << saver.saves() << " saves";
    EXPECT_GT(saver.saves(), 5);
}

} // namespace

/*
 * Runs searches over small product lists written to a temporary folder and compares the name,
 * price and picture of the records found. Most cases go through findProductRecords, which takes a
 * path and throws a DataError when the list is missing or cuts a matched record short. The first
 * test works a level lower, with searchProductList and searchProductListForEach on a TextFile that
 * it opened itself. Czech letters in the lists are written as single-byte escapes, so a test
 * states the exact bytes on disk.
 */
#include "datafiles/productlist.h"
#include "datafiles/textfile.h"

#include "errortext.h"
#include "tempfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Records = std::vector<std::vector<std::string>>;

// Turns the records into plain vectors of strings, which gtest can compare and print. A DataError
// is let through, so a search that fails where records are expected fails the test.
Records find(const std::string &path, std::string_view code)
{
    Records found;
    for (const ProductRecord &record : findProductRecords(path, code))
        found.push_back({record.name, record.price, record.picture});
    return found;
}

// The literal breaks off after \xe9 because a hex escape takes in each hex digit that follows, and
// the "b" of the name is one. After \xed the "k" ends the escape by itself.
const std::string twoProducts = "8590000000001\r\nRohl\xedk\r\n2,50\r\nrohlik.jpg\r\n"
                                "8590000000002\r\nChl\xe9"
                                "b\r\n30\r\nchleb.jpg\r\n";

// The same conversion as in find, for records that a search has already returned.
Records asRecords(const std::vector<ProductRecord> &records)
{
    Records found;
    for (const ProductRecord &record : records)
        found.push_back({record.name, record.price, record.picture});
    return found;
}

// Several codes looked for in one read each find what a search for that code alone finds, also
// where one code's record holds another code as its name, price or picture, and at a list's end.
TEST(ProductList, CodesLookedForTogetherFindWhatEachFindsAlone)
{
    // In the second case the search for 222 matches the name line of 111 and takes "1", "a.jpg"
    // and the next "222" as its fields. That second 222 is then used up and starts no record,
    // though a search for 111 would pass over it as an ordinary line. One shared read has to keep
    // such overlapping records apart for each code.
    const struct {
        const char *name;
        std::string list;
        std::vector<std::string> codes;
    } cases[] = {
        {"two products", twoProducts, {"8590000000002", "8590000000001", "999"}},
        {"a code as another's name",
         "111\r\n222\r\n1\r\na.jpg\r\n222\r\nB\r\n2\r\nb.jpg\r\n",
         {"111", "222"}},
        {"a code twice", "111\r\nA\r\n1\r\na.jpg\r\n111\r\nA2\r\n3\r\nc.jpg\r\n", {"999", "111"}},
        {"a record cut by the list's end", "111\r\nA\r\n1\r\n222\r\nB", {"111", "222", "1"}},
        {"an empty list", "", {"111", "222"}},
    };
    for (const auto &c : cases) {
        TempFiles files;
        const std::string path = files.write("data.txt", c.list);
        TextFile list(path);
        const std::vector<std::vector<ProductRecord>> together =
            searchProductListForEach(list, c.codes);
        // The loop below indexes the results by the position of the code, so a shorter result must
        // stop the test here.
        ASSERT_EQ(together.size(), c.codes.size()) << c.name;
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            // A search moves the file forward, so each code gets a newly opened one.
            TextFile alone(path);
            EXPECT_EQ(asRecords(together[i]), asRecords(searchProductList(alone, c.codes[i])))
                << c.name << ", " << c.codes[i];
        }
    }
}

TEST(ProductList, FindsEveryRecordOfTheCodeInFileOrder)
{
    // A match is a whole line equal to the code, and the three lines after it become the record,
    // whatever they hold. In the case of five 7s, the first matches, the next three are its
    // fields, and the fifth matches again with A, B, C. A last picture line needs no line end.
    const struct {
        const char *name;
        std::string list;
        std::string code;
        Records records;
    } cases[] = {
        {"CR LF",
         twoProducts,
         "8590000000002",
         {{"Chl\xe9"
           "b",
           "30", "chleb.jpg"}}},
        {"LF", "1111\nM\xe1slo\n45,90\nmaslo.bmp\n", "1111", {{"M\xe1slo", "45,90", "maslo.bmp"}}},
        {"no record", twoProducts, "8590000000003", {}},
        {"whole line only", twoProducts, "859000000000", {}},
        {"case matters", "abc\r\nx\r\n1\r\nx.jpg\r\n", "ABC", {}},
        {"duplicate codes",
         "7\r\nA\r\n1\r\na.jpg\r\n8\r\nB\r\n2\r\nb.jpg\r\n7\r\nC\r\n3\r\nc.jpg\r\n",
         "7",
         {{"A", "1", "a.jpg"}, {"C", "3", "c.jpg"}}},
        {"code equal to a price line",
         twoProducts,
         "2,50",
         {{"rohlik.jpg", "8590000000002",
           "Chl\xe9"
           "b"}}},
        {"code equal to a picture line",
         twoProducts,
         "rohlik.jpg",
         {{"8590000000002",
           "Chl\xe9"
           "b",
           "30"}}},
        {"a matched record's fields are no candidates",
         "7\n7\n7\n7\n7\nA\nB\nC\n",
         "7",
         {{"7", "7", "7"}, {"A", "B", "C"}}},
        {"trailing blank on the code line", "1111 \r\nA\r\n1\r\na.jpg\r\n", "1111", {}},
        {"lines between records",
         "\r\njunk\r\n\r\n1111\r\nA\r\n1\r\na.jpg\r\n",
         "1111",
         {{"A", "1", "a.jpg"}}},
        {"Ctrl-Z ends the list",
         "1111\r\nA\r\n1\r\na.jpg\r\n\x1a"
         "2222\r\nB\r\n2\r\nb.jpg\r\n",
         "2222",
         {}},
        {"Ctrl-Z inside a record",
         "1111\r\nA\r\n2,5\x1a"
         "0\r\na.jpg\r\n",
         "1111",
         {{"A", "2,5", ""}}},
        {"lone CR after the code", "1111\rjunk\r\nA\r\n1\r\na.jpg", "1111", {{"A", "1", "a.jpg"}}},
    };
    TempFiles files;
    for (const auto &c : cases)
        EXPECT_EQ(find(files.write("data.txt", c.list), c.code), c.records) << c.name;
}

// A matched record that the text's end cuts short is what a save caught midway shows, whether or
// not the file stands still meanwhile: nothing is returned, and the search says that the list is
// being saved. A Ctrl-Z ends a text on purpose (see the table above).
TEST(ProductList, ARecordCutByTheTextsEndIsNeverReturned)
{
    // Both lists lack the picture of 2222. The first also ends in a price of "3", which could be
    // the start of "30".
    const struct {
        const char *name;
        std::string list;
    } cases[] = {
        {"inside the price", "1111\r\nA\r\n1\r\na.jpg\r\n2222\r\nB\r\n3"},
        {"after the name", "1111\r\nA\r\n1\r\na.jpg\r\n2222\r\nB\r\n"},
    };
    TempFiles files;
    for (const auto &c : cases) {
        const std::string path = files.write("data.txt", c.list);
        EXPECT_EQ(dataErrorOf([&] { findProductRecords(path, "2222"); }),
                  "Seznam zboží (" + path + ") se právě ukládá; zkuste to za chvíli znovu")
            << c.name;
        // The record of 1111 stands whole before the cut, so the same file still answers for it.
        EXPECT_EQ(find(path, "1111"), (Records{{"A", "1", "a.jpg"}})) << c.name;
    }
}

TEST(ProductList, ReadsALongListToItsEnd)
{
    // Comes to nearly 690,000 bytes, with codes running from 8590000000000 to 8590000019999, so
    // the first search below has to reach the last record.
    std::string list;
    for (int i = 0; i < 20000; ++i)
        list += std::to_string(8590000000000 + i) + "\r\nN" + std::to_string(i) +
                "\r\n1,5\r\np.jpg\r\n";
    TempFiles files;
    const std::string path = files.write("data.txt", list);
    EXPECT_EQ(find(path, "8590000019999"), (Records{{"N19999", "1,5", "p.jpg"}}));
    EXPECT_EQ(find(path, "8590000010000"), (Records{{"N10000", "1,5", "p.jpg"}}));
}

TEST(ProductList, AMissingListFails)
{
    TempFiles files;
    // The path is only named, never written. The expected text carries no path, unlike that of a
    // list being saved.
    EXPECT_EQ(dataErrorOf([&] { findProductRecords(files.path("data.txt"), "1111"); }),
              "File not found");
}

} // namespace

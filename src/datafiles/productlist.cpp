/*
 * Finds the records of one or more codes in the product list, where a code line is followed by
 * name, price and picture lines. A single code is sought by skipping through the text, while
 * several codes share one pass in which each line is offered to a separate state machine per code.
 * The path-taking functions wrap these passes in a read that is repeated when a matched record
 * turns out cut by the text's end.
 */
#include "datafiles/productlist.h"

#include "datafiles/stillfile.h"

#include <algorithm>
#include <optional>

std::vector<ProductRecord> searchProductList(TextFile &file, std::string_view code)
{
    std::vector<ProductRecord> records;
    while (!file.atEnd() && file.skipPastLine(code)) {
        ProductRecord record;
        record.name = file.readLine();
        record.price = file.readLine();
        // This must be asked after the price and before the picture is read: reading a last
        // picture line also reaches the end, and would make a whole record look cut.
        record.cutByTextEnd = file.atEnd();
        record.picture = file.readLine();
        records.push_back(std::move(record));
    }
    return records;
}

namespace {

QString listBeingSavedText(const std::string &path)
{
    return fileBeingSavedText(QStringLiteral("Seznam zboží"), QString::fromStdString(path));
}

// A record cut by a Ctrl-Z is the list's own: nothing a save writes stops a text there.
bool anyCutBySave(const TextFile &file, const std::vector<ProductRecord> &records)
{
    return !file.endsAtEndOfTextMark() &&
           std::any_of(records.begin(), records.end(),
                       [](const ProductRecord &record) { return record.cutByTextEnd; });
}

// The search for one code, going along the list's lines: a line that matches starts a record,
// whose next three lines are its name, price and picture and no candidates for this code.
class CodeSearch {
public:
    // Only a view is kept, so the code's string must outlive the search.
    explicit CodeSearch(std::string_view code) : code_(code) {}

    void take(const std::string &line)
    {
        // Zero means the line is a candidate code; 3, 2 and 1 mean that the name, price or picture
        // is due. A name equal to the code therefore starts no second record.
        if (fieldsLeft_ == 0) {
            if (line == code_) {
                records_.emplace_back();
                fieldsLeft_ = 3;
            }
            return;
        }
        ProductRecord &record = records_.back();
        std::string &field = fieldsLeft_ == 3   ? record.name
                             : fieldsLeft_ == 2 ? record.price
                                                : record.picture;
        field = line;
        --fieldsLeft_;
    }

    std::vector<ProductRecord> takeRecords()
    {
        // A text ending after the code and name leaves 2 here, so the last record lacks its price
        // and picture.
        if (fieldsLeft_ > 0)
            records_.back().cutByTextEnd = true;
        return std::move(records_);
    }

private:
    std::string_view code_;
    int fieldsLeft_ = 0;
    std::vector<ProductRecord> records_;
};

} // namespace

std::vector<ProductRecord> findProductRecords(const std::string &path, std::string_view code)
{
    return readTextFileWhileStill(
        path,
        [&](TextFile &file) -> std::optional<std::vector<ProductRecord>> {
            std::vector<ProductRecord> records = searchProductList(file, code);
            // An empty result asks for another read.
            if (anyCutBySave(file, records))
                return std::nullopt;
            return records;
        },
        [&] { return listBeingSavedText(path); });
}

std::vector<std::vector<ProductRecord>> searchProductListForEach(TextFile &file,
                                                                 std::span<const std::string> codes)
{
    if (codes.size() == 1) // the usual scan: the buffer searched for the code alone
        return {searchProductList(file, codes.front())};
    std::vector<CodeSearch> searches(codes.begin(), codes.end());
    while (!file.atEnd()) {
        const std::string line = file.readLine();
        // Each search keeps its own position, so a line that is one code's name can still start
        // another code's record, and a code given twice gets its records twice.
        for (CodeSearch &search : searches)
            search.take(line);
    }
    std::vector<std::vector<ProductRecord>> found;
    for (CodeSearch &search : searches)
        found.push_back(search.takeRecords());
    return found;
}

std::vector<std::vector<ProductRecord>> findProductRecordsOfEach(const std::string &path,
                                                                 std::span<const std::string> codes)
{
    return readTextFileWhileStill(
        path,
        [&](TextFile &file) -> std::optional<std::vector<std::vector<ProductRecord>>> {
            std::vector<std::vector<ProductRecord>> found = searchProductListForEach(file, codes);
            // One cut record discards the results of all codes, which keeps them from the same
            // read.
            if (std::any_of(found.begin(), found.end(),
                            [&](const auto &records) { return anyCutBySave(file, records); }))
                return std::nullopt;
            return found;
        },
        [&] { return listBeingSavedText(path); });
}

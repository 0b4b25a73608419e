#include "datafiles/productlist.h"

#include "datafiles/textfile.h"

std::vector<ProductRecord> findProductRecords(const std::string &path, std::string_view code)
{
    std::vector<ProductRecord> records;
    TextFile file(path);
    while (!file.atEnd() && file.skipPastLine(code)) {
        ProductRecord record;
        record.name = file.readLine();
        record.price = file.readLine();
        record.picture = file.readLine();
        records.push_back(std::move(record));
    }
    return records;
}

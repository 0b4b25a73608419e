/*
 * Collects the matching records by skipping from one code line to the next, repeating the whole
 * pass when the list was being saved.
 */
#include "datafiles/productlist.h"

#include "datafiles/stillfile.h"

std::vector<ProductRecord> searchProductList(TextFile &file, std::string_view code)
{
    std::vector<ProductRecord> records;
    // The search resumes after the picture line, so a matched record's name equal to the code
    // starts no second record.
    while (!file.atEnd() && file.skipPastLine(code)) {
        ProductRecord record;
        record.name = file.readLine();
        record.price = file.readLine();
        record.picture = file.readLine();
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<ProductRecord> findProductRecords(const std::string &path, std::string_view code)
{
    return readTextFileWhileStill(
        path, [&](TextFile &file) { return searchProductList(file, code); },
        [&] {
            return fileBeingSavedText(QStringLiteral("Seznam zboží"), QString::fromStdString(path));
        });
}

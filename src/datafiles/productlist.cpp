#include "datafiles/productlist.h"

#include "datafiles/stillfile.h"
#include "datafiles/textfile.h"

ProductSearch searchProductList(TextFile &file, std::string_view code)
{
    ProductSearch search;
    while (!file.atEnd() && file.skipPastLine(code)) {
        ProductRecord record;
        record.name = file.readLine();
        record.price = file.readLine();
        record.picture = file.readLine();
        search.records.push_back(std::move(record));
    }
    // A save in progress leaves the text cut off, most often inside a line.
    search.cutOff = !file.endsWithLineEnd();
    return search;
}

std::vector<ProductRecord> findProductRecords(const std::string &path, std::string_view code)
{
    return readWhileStill(
        [&]() -> std::optional<std::vector<ProductRecord>> {
            TextFile file(path);
            const FileState before = fileStateOf(file.descriptor());
            ProductSearch search = searchProductList(file, code);
            if (!stoodStill(file.descriptor(), before, search.cutOff))
                return std::nullopt;
            return std::move(search.records);
        },
        [&] {
            return fileBeingSavedText(QStringLiteral("Seznam zboží"), QString::fromStdString(path));
        });
}

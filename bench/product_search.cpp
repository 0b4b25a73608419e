// Runs the lookup's own search over a product list and prints every record found, one a line:
// name, price and picture, separated by tabs, as the file's bytes.
//
//   product_search FILE CODE

#include "datafiles/error.h"
#include "datafiles/productlist.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: product_search FILE CODE\n", stderr);
        return 2;
    }
    try {
        for (const ProductRecord &record : findProductRecords(argv[1], argv[2]))
            std::printf("%s\t%s\t%s\n", record.name.c_str(), record.price.c_str(),
                        record.picture.c_str());
    } catch (const DataError &error) {
        std::fprintf(stderr, "product_search: %s\n", error.what());
        return 1;
    }
    return 0;
}

#pragma once

#include "datafiles/error.h"
#include "datafiles/productlist.h"

#include <string>
#include <vector>

// What lookups of a product list gave while its owner saved it: the one record of the code from
// the old version or from the new one, whole; the report that the list is being saved; or
// anything else, which is wrong.
struct LookupOutcomes {
    int lookups = 0;
    int old = 0;
    int changed = 0;
    int busy = 0;
    int wrong = 0;

    // Makes the lookup and counts what it gave; the records found are left in `found`. Returns
    // false when it was wrong.
    template <typename Lookup>
    bool count(Lookup lookup, const ProductRecord &oldRecord, const ProductRecord &newRecord,
               std::vector<ProductRecord> &found)
    {
        ++lookups;
        try {
            found = lookup();
        } catch (const DataError &) {
            ++busy;
            return true;
        }
        if (found.size() == 1 && isWhole(found[0], oldRecord))
            ++old;
        else if (found.size() == 1 && isWhole(found[0], newRecord))
            ++changed;
        else
            return ++wrong, false;
        return true;
    }

private:
    static bool isWhole(const ProductRecord &record, const ProductRecord &expected)
    {
        return record.name == expected.name && record.price == expected.price &&
               record.picture == expected.picture && !record.cutByTextEnd;
    }
};

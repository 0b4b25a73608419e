/*
 * Makes each of two locale objects at its first use and keeps it for the life of the process.
 */
#include "datafiles/locales.h"

locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

locale_t userLocale()
{
    static const locale_t user = [] {
        const locale_t fromEnvironment =
            newlocale(LC_CTYPE_MASK | LC_NUMERIC_MASK | LC_TIME_MASK, "", locale_t(0));
        return fromEnvironment ? fromEnvironment : cLocale();
    }();
    return user;
}

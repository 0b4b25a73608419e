/*
 * Hands out one shared "C" locale, built on the first call.
 */
#include "datafiles/locales.h"

locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

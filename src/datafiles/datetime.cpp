#include "datafiles/datetime.h"

#include "datafiles/localetext.h"

#include <langinfo.h>

#include <ctime>

namespace {

// The local time of `when` in the locale's format `item` (D_FMT, T_FMT), cut to its second:
// 23:59:59.999 is still that day.
QString localTimeText(const QDateTime &when, nl_item item, locale_t locale)
{
    const std::time_t seconds = when.toSecsSinceEpoch();
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[256];
    // A format too long for the buffer gives 0, and so an empty text rather than a cut one.
    const std::size_t length =
        strftime_l(text, sizeof text, nl_langinfo_l(item, locale), &local, locale);
    text[length] = '\0';
    return fromLocaleText(text, locale);
}

} // namespace

QString dateText(const QDateTime &when, locale_t locale)
{
    return localTimeText(when, D_FMT, locale);
}

QString timeText(const QDateTime &when, locale_t locale)
{
    return localTimeText(when, T_FMT, locale);
}

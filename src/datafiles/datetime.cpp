#include "datafiles/datetime.h"

#include "datafiles/localetext.h"
#include "datafiles/locales.h"

#include <langinfo.h>

namespace {

// The local time of `when` in the locale's format `item` (D_FMT, T_FMT).
QString localTimeText(std::time_t when, nl_item item, locale_t locale)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[256];
    // A format too long for the buffer gives 0, and so an empty text rather than a cut one.
    const std::size_t length = strftime_l(text, sizeof text, nl_langinfo_l(item, locale), &local, locale);
    text[length] = '\0';
    return fromLocaleText(text, locale);
}

} // namespace

QString dateText(std::time_t when, locale_t locale)
{
    return localTimeText(when, D_FMT, locale);
}

QString timeText(std::time_t when, locale_t locale)
{
    return localTimeText(when, T_FMT, locale);
}

QString dateText(std::time_t when)
{
    return dateText(when, userLocale());
}

QString timeText(std::time_t when)
{
    return timeText(when, userLocale());
}

QString dateText()
{
    return dateText(std::time(nullptr));
}

QString timeText()
{
    return timeText(std::time(nullptr));
}

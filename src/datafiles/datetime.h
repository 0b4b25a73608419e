#pragma once

#include <QString>

#include <ctime>
#include <locale.h>

// Today's date in the short date format and the time of day with seconds, from the user's
// regional settings (LC_TIME of the environment): 22.12.2026 and 14:05:09 in the Czech ones.
QString dateText(std::time_t when);
QString timeText(std::time_t when);
QString dateText();
QString timeText();

// The same in the given regional settings.
QString dateText(std::time_t when, locale_t locale);
QString timeText(std::time_t when, locale_t locale);

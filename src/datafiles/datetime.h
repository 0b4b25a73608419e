#pragma once

#include "datafiles/regionalsettings.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The date of a reading of the clock in the short date format, and its time of day with seconds,
// in the given regional settings, by default the user's (LC_TIME of the environment): 22.12.2026
// and 14:05:09 in the Czech ones. A text that shows both formats them from one reading, so that
// they never come from two sides of midnight.
QString dateText(const QDateTime &when,
                 const QLocale &locale = userSettings(SettingsKind::dateAndTime).locale);
QString timeText(const QDateTime &when,
                 const QLocale &locale = userSettings(SettingsKind::dateAndTime).locale);

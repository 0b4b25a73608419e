#include "datafiles/datetime.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// Moments in Prague (the test environment's time zone), in winter and in summer time. They are
// held as instants (UTC): a local time made before main() would be fixed in the zone the process
// started with, before the test environment sets Prague.
const QDateTime winterAfternoon =
    QDateTime::fromSecsSinceEpoch(1797944709, Qt::UTC); // 22 December 2026, 14:05:09
const QDateTime earlyMorning =
    QDateTime::fromSecsSinceEpoch(1769929384, Qt::UTC); // 1 February 2026, 08:03:04
const QDateTime summerNight =
    QDateTime::fromSecsSinceEpoch(1783287000, Qt::UTC); // 5 July 2026, 23:30:00
// The last moment of a year: both texts still belong to it.
const QDateTime yearsLastMoment(QDate(2026, 12, 31), QTime(23, 59, 59, 999));

struct Moment {
    QDateTime when;
    const char *date;
    const char *time;
};

void expectTexts(const char *settings, const std::vector<Moment> &moments)
{
    const QLocale locale(QString::fromLatin1(settings));
    for (const Moment &m : moments) {
        EXPECT_EQ(dateText(m.when, locale), m.date) << settings;
        EXPECT_EQ(timeText(m.when, locale), m.time) << settings;
    }
}

TEST(DateTime, CzechSettingsGiveDayMonthYearAndSeconds)
{
    // "cs_CZ" alone is a locale that the C library has not generated here.
    for (const char *settings : {"cs_CZ.UTF-8", "cs_CZ", "cs"})
        expectTexts(settings, {{winterAfternoon, "22.12.2026", "14:05:09"},
                               {earlyMorning, "1.2.2026", "08:03:04"},
                               {summerNight, "5.7.2026", "23:30:00"},
                               {yearsLastMoment, "31.12.2026", "23:59:59"}});
}

// Other settings give their own short date and their long time, without its time zone.
TEST(DateTime, OtherSettingsGiveTheirOwnFormatsWithoutATimeZone)
{
    expectTexts("C", {{winterAfternoon, "22 Dec 2026", "14:05:09"}});
    expectTexts("en_US.UTF-8", {{winterAfternoon, "12/22/26", "2:05:09 PM"}});
    expectTexts("de_DE.UTF-8", {{earlyMorning, "01.02.26", "08:03:04"}});
}

TEST(DateTime, TheUsersSettingsComeFromTheEnvironmentNotFromSetlocale)
{
    // The test environment is Czech.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(dateText(winterAfternoon), "22.12.2026");
    EXPECT_EQ(timeText(winterAfternoon), "14:05:09");
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace

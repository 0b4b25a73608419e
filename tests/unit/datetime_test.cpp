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

void expectTexts(locale_t locale, const std::vector<Moment> &moments, const char *settings)
{
    ASSERT_NE(locale, locale_t(0)) << settings << " is not installed";
    for (const Moment &m : moments) {
        EXPECT_EQ(dateText(m.when, locale), m.date) << settings;
        EXPECT_EQ(timeText(m.when, locale), m.time) << settings;
    }
    freelocale(locale);
}

TEST(DateTime, CzechSettingsGiveDayMonthYearAndSeconds)
{
    expectTexts(newlocale(LC_ALL_MASK, "cs_CZ.UTF-8", locale_t(0)),
                {{winterAfternoon, "22.12.2026", "14:05:09"},
                 {earlyMorning, "1.2.2026", "08:03:04"},
                 {summerNight, "5.7.2026", "23:30:00"},
                 {yearsLastMoment, "31.12.2026", "23:59:59"}},
                "cs_CZ.UTF-8");
}

TEST(DateTime, PosixSettingsGiveTheirOwnFormats)
{
    expectTexts(newlocale(LC_ALL_MASK, "C", locale_t(0)),
                {{winterAfternoon, "12/22/26", "14:05:09"}, {earlyMorning, "02/01/26", "08:03:04"}},
                "C");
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

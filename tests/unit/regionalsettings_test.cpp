/*
 * Checks which environment variable decides the number and the date settings, and whether its
 * value counts as Czech and as known. Each case puts a LocaleVariables guard in place, asks
 * chosenSettings, and lets the guard restore the environment at the end of the scope. The
 * environment belongs to the whole process, so the guard must exist before the question is asked,
 * and no other thread should use the environment meanwhile.
 */
#include "datafiles/amount.h"
#include "datafiles/regionalsettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

namespace {

// The order is that of the values in each Case and in the guard, which match them by position.
const std::vector<const char *> localeVariables = {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"};

// Sets the locale variables as given ("" unsets one) while it lives.
class LocaleVariables {
public:
    // The values must number four, one for each variable, since they are indexed without a check.
    explicit LocaleVariables(const std::vector<const char *> &values)
    {
        for (std::size_t i = 0; i < localeVariables.size(); ++i) {
            const char *previous = std::getenv(localeVariables[i]);
            // Copied into a string because a later setenv may invalidate what getenv returned. An
            // unset variable is kept as "" and so is unset again by the destructor.
            previous_.emplace_back(previous ? previous : "");
            set(localeVariables[i], values[i]);
        }
    }
    ~LocaleVariables()
    {
        for (std::size_t i = 0; i < localeVariables.size(); ++i)
            set(localeVariables[i], previous_[i].c_str());
    }
    LocaleVariables(const LocaleVariables &) = delete;
    LocaleVariables &operator=(const LocaleVariables &) = delete;

private:
    // The value must not be null, as its first character is read.
    static void set(const char *variable, const char *value)
    {
        if (*value)
            ::setenv(variable, value, 1);
        else
            ::unsetenv(variable);
    }

    std::vector<std::string> previous_;
};

struct Case {
    std::vector<const char *> values; // LC_ALL, LC_NUMERIC, LC_TIME, LANG
    SettingsKind kind;
    // Empty when none of the variables is set.
    const char *variable;
    bool czech;
    bool known;
};

TEST(RegionalSettings, FollowTheVariablesInTheCLibrarysPrecedence)
{
    // With LC_NUMERIC Czech and LANG English, numbers follow LC_NUMERIC and are Czech, while dates
    // pass it over and follow LANG. LC_ALL set to C beats three Czech values. With nothing set,
    // the settings are known but not Czech.
    const Case cases[] = {
        {{"", "", "", "cs_CZ.UTF-8"}, SettingsKind::numbers, "LANG", true, true},
        {{"", "", "", "en_US.UTF-8"}, SettingsKind::numbers, "LANG", false, true},
        {{"", "cs_CZ.UTF-8", "", "en_US.UTF-8"}, SettingsKind::numbers, "LC_NUMERIC", true, true},
        {{"", "cs_CZ.UTF-8", "", "en_US.UTF-8"}, SettingsKind::dateAndTime, "LANG", false, true},
        {{"", "", "cs_CZ.UTF-8", "en_US.UTF-8"}, SettingsKind::dateAndTime, "LC_TIME", true, true},
        {{"C", "cs_CZ.UTF-8", "cs_CZ.UTF-8", "cs_CZ.UTF-8"},
         SettingsKind::numbers,
         "LC_ALL",
         false,
         true},
        {{"", "", "", "C.UTF-8"}, SettingsKind::dateAndTime, "LANG", false, true},
        {{"", "", "", "POSIX"}, SettingsKind::numbers, "LANG", false, true},
        {{"", "", "", "nonsense"}, SettingsKind::numbers, "LANG", false, false},
        {{"", "", "", ""}, SettingsKind::numbers, "", false, true},
    };
    for (const Case &c : cases) {
        const LocaleVariables environment(c.values);
        const ChosenSettings chosen = chosenSettings(c.kind);
        const std::string where =
            std::string(c.values[0]) + "," + c.values[1] + "," + c.values[2] + "," + c.values[3];
        EXPECT_EQ(chosen.variable.toStdString(), c.variable) << where;
        EXPECT_EQ(chosen.czech(), c.czech) << where;
        EXPECT_EQ(chosen.known(), c.known) << where;
    }
}

// A fresh install has no Czech locale generated: the till reads Czech prices all the same.
TEST(RegionalSettings, CzechNeedsNoGeneratedLocale)
{
    const char *ungenerated = "cs_CZ.ISO-8859-2";
    // newlocale gives a null handle for a locale that is not generated. If it is generated here,
    // success would prove nothing, so the test is skipped.
    if (const locale_t generated = newlocale(LC_ALL_MASK, ungenerated, locale_t(0))) {
        freelocale(generated);
        GTEST_SKIP() << ungenerated << " is generated on this machine";
    }
    const LocaleVariables environment({"", "", "", ungenerated});
    const ChosenSettings numbers = chosenSettings(SettingsKind::numbers);
    EXPECT_TRUE(numbers.czech());
    // Checked beside czech(), because reading prices depends on the decimal comma itself.
    EXPECT_EQ(numbers.locale.decimalPoint(), QStringLiteral(","));
}

} // namespace

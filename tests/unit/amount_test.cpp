/*
 * Checks the conversions between amount texts and long double in both directions. Tables of cases
 * are written once with a comma and run for both separators, with withSeparator producing the text
 * under test, and refusals are compared by their exact error text. Later tests feed what
 * numberToAmount wrote back into amountToNumber, first as running subtotals, then with random
 * fifteen-digit values. The last test switches the process locale and restores it at its end.
 */
#include "datafiles/amount.h"
#include "errortext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <limits>
#include <random>
#include <string>

namespace {

// The texts of the cases are written with a comma; the '.' run swaps it for a point.
QString withSeparator(const char *text, QChar separator)
{
    // Every comma is swapped, so the malformed "1,,2" becomes "1..2" and stays malformed in the
    // same way.
    return QString::fromUtf8(text).replace(u',', separator);
}

std::string errorOf(const QString &text, QChar separator)
{
    return dataErrorOf([&] { amountToNumber(text, separator); });
}

const QChar separators[] = {u',', u'.'};

TEST(Amount, ValidTextsGiveTheirNumbers)
{
    const struct {
        const char *text;
        long double value;
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {"12,5", 12.5L},
        {"12,50", 12.5L},
        {"  12,5  ", 12.5L},
        {"-3", -3},
        {"+3", 3},
        {"-0", 0},
        {"0001,2500", 1.25L},
        {",5", 0.5L},
        {"5,", 5},
        {"1E3", 1000},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"1,5E-3", 1.5E-3L},
        {"-2,5e-7", -2.5E-7L},
        {"0,1", 0.1L},
        {"123456789012345", 123456789012345.0L},
        {"0,1000000000000000000000000000000000000001", 0.1L},
        {"1E4932", 1E4932L},
        {"1E-5000", 0},
        {"0E99999999999999999999", 0},
    };
    // The numbers are compared exactly: a reading that went through double would miss 0.1L. Zero
    // equals minus zero, so the "-0" case says nothing about the sign.
    for (QChar separator : separators)
        for (const auto &c : cases)
            EXPECT_EQ(amountToNumber(withSeparator(c.text, separator), separator), c.value)
                << c.text << " with '" << char(separator.unicode()) << "'";
}

TEST(Amount, InvalidTextsFailWithTheirText)
{
    // Spaces around a number are accepted above, but a tab is not, nor a space inside. A number
    // too large, such as 1E5000, is refused, whereas the too small 1E-5000 reads as 0.
    const char *cases[] = {
        "",         " ",     "+",        "-",     ",",      "--1",     "+-1",
        "1 2",      "1 000", "1,,2",     "1,2,",  ",,5",    "1e",      "e5",
        "E5",       "1e+",   "1e-",      "1e5,5", "1E5000", "-1E5000", "1E99999999999999999999",
        "inf",      "-INF",  "infinity", "nan",   "0x10",   "1\t",     "\t1",
        "12,50 Kč", "١",     "1١",       "½",     "1_000",
    };
    for (QChar separator : separators)
        for (const char *text : cases) {
            const QString amount = withSeparator(text, separator);
            EXPECT_EQ(errorOf(amount, separator),
                      "'" + amount.toStdString() + "' is not a valid floating point value")
                << text << " with '" << char(separator.unicode()) << "'";
        }
    // The other separator is never taken for digit grouping or as a substitute. These cases fix
    // their own separator, so they stand outside the loop.
    EXPECT_EQ(errorOf("1.000,5", u','), "'1.000,5' is not a valid floating point value");
    EXPECT_EQ(errorOf("12.5", u','), "'12.5' is not a valid floating point value");
    EXPECT_EQ(errorOf("12,5", u'.'), "'12,5' is not a valid floating point value");
}

TEST(Amount, NumbersGiveFifteenSignificantDigits)
{
    // The notation is chosen after rounding to fifteen digits: 999999999999999.4 stays plain, but
    // 999999999999999.9 rounds up to 1E15 and gets an exponent. At the low end
    // 0.000099999999999999999 rounds to 0,0001 and stays plain, while 0.00001 becomes 1E-5. Minus
    // zero loses its sign.
    const struct {
        long double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-0.0L, "0"},
        {12.5L, "12,5"},
        {-12.5L, "-12,5"},
        {100, "100"},
        {1.0L / 3, "0,333333333333333"},
        {2.0L / 3, "0,666666666666667"},
        {-2.0L / 3, "-0,666666666666667"},
        {123.456L, "123,456"},
        {0.1L + 0.2L, "0,3"},
        {1E14L, "100000000000000"},
        {999999999999999.0L, "999999999999999"},
        {999999999999999.4L, "999999999999999"},
        {999999999999999.9L, "1E15"},
        {1E15L, "1E15"},
        {-1E15L, "-1E15"},
        {123456789012345678.0L, "1,23456789012346E17"},
        {0.0001L, "0,0001"},
        {0.000099999999999999999L, "0,0001"},
        {0.000123456789L, "0,000123456789"},
        {0.00001L, "1E-5"},
        {9.99999999999999E-5L, "9,99999999999999E-5"},
        {-2.5E-7L, "-2,5E-7"},
        {1E100L, "1E100"},
        {LDBL_MAX, "1,18973149535723E4932"},
        {std::numeric_limits<long double>::denorm_min(), "3,64519953188247E-4951"},
    };
    for (QChar separator : separators)
        for (const auto &c : cases)
            EXPECT_EQ(numberToAmount(c.value, separator), withSeparator(c.text, separator))
                << c.text << " with '" << char(separator.unicode()) << "'";
}

TEST(Amount, ANumberOutsideTheRangeHasNoText)
{
    const long double infinity = std::numeric_limits<long double>::infinity();
    // 1E4932 still fits, but a hundred times that is past LDBL_MAX (about 1.19E4932), so the
    // product is infinity.
    const long double overflowed = amountToNumber("1E4932", u',') * 100;
    // Infinity minus infinity is NaN, which has its own error text. The lambda copies value by an
    // explicit initialiser because C++17 cannot capture a structured binding by name.
    for (const auto &[value, error] : {std::pair{overflowed, "Floating point overflow"},
                                       {-infinity, "Floating point overflow"},
                                       {infinity - infinity, "Invalid floating point operation"}})
        EXPECT_EQ(dataErrorOf([value = value] { numberToAmount(value, u','); }), error);
}

TEST(Amount, SubtotalsStayShort)
{
    for (QChar separator : separators) {
        // The subtotal passes through text at each step, so the rounding to fifteen digits drops
        // the binary error before it can build up.
        const auto add = [separator](const char *price, const QString &subtotal) {
            return numberToAmount(amountToNumber(withSeparator(price, separator), separator) +
                                      amountToNumber(subtotal, separator),
                                  separator);
        };
        QString subtotal = "0";
        for (int i = 0; i < 3; ++i)
            subtotal = add("0,1", subtotal);
        EXPECT_EQ(subtotal, withSeparator("0,3", separator));
        EXPECT_EQ(add("2,5", add("10", "0")), withSeparator("12,5", separator));
        EXPECT_EQ(add("12,50", "0"), withSeparator("12,5", separator));
        EXPECT_EQ(numberToAmount(amountToNumber("0", separator) -
                                     amountToNumber(withSeparator("2,5", separator), separator),
                                 separator),
                  withSeparator("-2,5", separator));
    }
}

// The digits of an amount text without sign, separator, exponent, and leading or trailing zeros.
std::string significantDigitsOf(const QString &text)
{
    std::string digits;
    // Only the part before E is read, so the digits of an exponent are left out: "-2,50E-7" gives
    // "250" here and "25" in the end.
    for (QChar c : text.section(u'E', 0, 0))
        if (c.isDigit())
            digits += char(c.unicode());
    // For a text of zeros the search finds nothing and the whole string is erased; the next line
    // then gets npos + 1, which is 0, and leaves it empty.
    digits.erase(0, digits.find_first_not_of('0'));
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

TEST(Amount, FifteenDigitValuesComeBackUnchanged)
{
    // The fixed seed gives the same 2000 values in each run, so a failure can be repeated.
    std::mt19937_64 random(1250);
    for (int round = 0; round < 2000; ++round) {
        // The remainder is at most 899999999999999, so the sum always has exactly fifteen digits
        // and never starts with 0.
        const unsigned long long mantissa = 100000000000000ULL + random() % 900000000000000ULL;
        const int exponent = int(random() % 60) - 30;
        // Subtracting 14 puts the decimal point after the first digit: mantissa 123000000000000
        // with exponent 2 is written as 123000000000000E-12, which is 123.
        const QString written =
            QString("%1%2E%3").arg(random() % 2 ? "-" : "").arg(mantissa).arg(exponent - 14);
        const long double value = amountToNumber(written, u',');
        const QString text = numberToAmount(value, u',');
        EXPECT_EQ(amountToNumber(text, u','), value)
            << written.toStdString() << " gave " << text.toStdString();
        // The mantissa has no leading zeros, so trimming its end is enough to match
        // significantDigitsOf. Comparing digits as well catches a text that reads back correctly
        // but carries superfluous ones.
        std::string expectedDigits = std::to_string(mantissa);
        expectedDigits.erase(expectedDigits.find_last_not_of('0') + 1);
        EXPECT_EQ(significantDigitsOf(text), expectedDigits)
            << written.toStdString() << " gave " << text.toStdString();
    }
}

TEST(Amount, TheLocaleSeparatorComesFromTheEnvironmentNotFromSetlocale)
{
    // The test environment is Czech, whose separator is a comma.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Under "C" the C library's own separator is a point, so a conversion that followed setlocale
    // would fail in the first round.
    for (const char *processLocale : {"C", "cs_CZ.UTF-8"}) {
        std::setlocale(LC_ALL, processLocale);
        EXPECT_EQ(localeDecimalSeparator(), u',') << processLocale;
        EXPECT_EQ(amountToNumber("1,5"), 1.5L) << processLocale;
        EXPECT_EQ(numberToAmount(1.5L), "1,5") << processLocale;
        EXPECT_EQ(amountToNumber("1.5", u'.'), 1.5L) << processLocale;
        EXPECT_EQ(numberToAmount(1.5L, u'.'), "1.5") << processLocale;
    }
    // The name was copied into a std::string because later setlocale calls may overwrite the
    // buffer the first one returned.
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace

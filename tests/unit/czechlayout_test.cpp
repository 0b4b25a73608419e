#include "datafiles/czechlayout.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(CzechLayout, NumberRowBecomesDigits)
{
    const struct {
        const char16_t *typed;
        const char16_t *digits; // nullptr: not a code typed on the number row
    } cases[] = {
        {u"áříčéé+éě+ééý", u"8594001021007"},
        {u"ÁŘÍČÉÉ+ÉĚ+ÉÉÝ", u"8594001021007"}, // Caps Lock on
        {u"+ěščřžýáíé", u"1234567890"},
        {u"+ĚŠČŘŽÝÁÍÉ", u"1234567890"},
        {u"+", u"1"},
        {u"ÁříČ", u"8594"}, // Caps Lock switched within a code
        {u"", nullptr},
        {u"8594001021007", nullptr}, // digits as they should come
        {u"áříčéé+éě+éé7", nullptr}, // one digit among the characters
        {u"áříčéé+éě+éé ", nullptr}, // a trailing space
        {u"úůň", nullptr},           // Czech letters off the number row
        {u"=", nullptr},             // the key after 0
        {u"ŕ", nullptr},             // Windows-1250, but no key of the row
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const std::optional<QString> expected =
            c.digits ? std::optional(QString::fromUtf16(c.digits)) : std::nullopt;
        EXPECT_EQ(czechNumberRowAsDigits(typed), expected) << typed.toStdString();
    }
}

} // namespace

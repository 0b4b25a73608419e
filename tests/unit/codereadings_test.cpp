#include "datafiles/codereadings.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeReadings, OtherReadingsInTheirOrder)
{
    const struct {
        const char16_t *typed;
        qsizetype scanBegins;
        QStringList readings;
    } cases[] = {
        {u"8594001021007", 0, {}},
        {u"]E08594001021007", 0, {"8594001021007"}},
        {u"]A0123456789", 0, {"123456789"}},
        {u"]C1123456789", 0, {"123456789"}},
        {u"]e0123456789", 0, {"123456789"}},
        {u"]E0", 0, {}},                 // an identifier and nothing after it
        {u"]EE123456789", 0, {}},        // a letter where the digit stands
        {u"]00123456789", 0, {}},        // a digit where the letter stands
        {u"E08594001021007", 0, {}},     // no "]"
        {u"x]E08594001021007", 0, {}},   // not at the start
        {u"]Č0123456789", 0, {}},        // a letter no scanner sends
        {u"áříčéé+éě+ééý", 0, {"8594001021007"}},
        {u"ABC=+ěščřž", 0, {"ABC-123456"}},
        {u")Eéáříčéé+éě+ééý", 0, {"]E08594001021007", "8594001021007"}},
        {u"ABC-123456", 0, {}},          // as the US layout types it
        {u"128594001021007", 2, {"8594001021007"}},
        {u"12123456789", 2, {"123456789"}},
        {u"1212345678", 2, {}},          // eight characters after the pause: never a code
        {u"128594001021007", 0, {}},     // no pause
        {u"12]E08594001021007", 2, {"]E08594001021007"}},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        EXPECT_EQ(otherCodeReadings(typed, c.scanBegins), c.readings)
            << typed.toStdString() << " after " << c.scanBegins;
    }
}

} // namespace

#include "datafiles/czechlayout.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(CzechLayout, KeysReadAsTheUsLayouts)
{
    const struct {
        const char16_t *typed;
        const char16_t *us; // nullptr: no reading
    } cases[] = {
        // The number row.
        {u"áříčéé+éě+ééý", u"8594001021007"},
        {u"ÁŘÍČÉÉ+ÉĚ+ÉÉÝ", u"8594001021007"}, // Caps Lock on
        {u"ÁříČ", u"8594"},                   // Caps Lock switched within a code
        {u"+ěščřžýáíé", u"1234567890"},
        {u"+ĚŠČŘŽÝÁÍÉ", u"1234567890"},
        {u"+", u"1"},
        {u";+ěščřžýáíé=", u"`1234567890-"},
        {u"%", u"_"}, // "=" with Shift
        // Letters, signs and digits together.
        {u"ABC=+ěščřž", u"ABC-123456"},
        {u"abc=+ĚŠČŘŽ", u"abc-123456"}, // Caps Lock on: Shift made the letters small
        {u"ABC+ěš", u"ABC123"},
        // The letter rows without Shift and with it.
        {u"qwertzuiopú)", u"qwertyuiop[]"},
        {u"QWERTZUIOP/(", u"QWERTYUIOP{}"},
        {u"asdfghjklů§", u"asdfghjkl;'"},
        {u"ASDFGHJKL\"!'", u"ASDFGHJKL:\"|"},
        {u"yxcvbnm,.-", u"zxcvbnm,./"},
        {u"YXCVBNM?:_", u"ZXCVBNM<>?"},
        {u"ÚŮ", u"[;"}, // Caps Lock on
        // y and z trade places; alone they make a reading.
        {u"z", u"y"},
        {u"Yebra", u"Zebra"},
        {u"zyZY", u"yzYZ"},
        // The symbology identifier "]E0" before an EAN-13.
        {u")Eéáříčéé+éě+ééý", u"]E08594001021007"},
        // A space is the same key on both layouts.
        {u"AB +ě", u"AB 12"},
        {u"áříčéé+éě+éé ", u"859400102100 "},
        // No reading: nothing changes.
        {u"", nullptr},
        {u"abcdefghijklmnopqrstuvwx", nullptr},
        {u"ABCDEFGHIJKLMNOPQRSTUVWX", nullptr},
        {u"a, b.", nullptr},
        // No reading: a digit, which the Czech layout types only with Shift.
        {u"8594001021007", nullptr},
        {u"áříčéé+éě+éé7", nullptr},
        {u"ABC-123456", nullptr},
        {u"1", nullptr},
        // No reading: a character that no key types without AltGr or a dead key.
        {u"úůň", nullptr},  // a Czech letter off the keys
        {u"ŕ", nullptr},    // Windows-1250, but no key
        {u"+ě[", nullptr},  // AltGr on the Czech layout
        {u"+ě\\", nullptr}, // the key the US layout lacks
        {u"+ě|", nullptr},  // that key with Shift
        {u"+ě~", nullptr},  // a dead key on the Czech layout
        {u"+ě°", nullptr},  // "°" is a dead key there
        {u"+ě´", nullptr},  // "´" and "ˇ" are dead keys
        {u"+ěˇ", nullptr},
        {u"+ě\t", nullptr},     // no key of a code
        {u"+ě\u00A0", nullptr}, // a no-break space
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const std::optional<QString> expected =
            c.us ? std::optional(QString::fromUtf16(c.us)) : std::nullopt;
        EXPECT_EQ(czechLayoutTypingAsUsLayout(typed), expected) << typed.toStdString();
    }
}

} // namespace

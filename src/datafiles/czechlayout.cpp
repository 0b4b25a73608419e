#include "datafiles/czechlayout.h"

#include <array>
#include <string_view>

namespace {

// Keys as the Czech layout types them and, at the same places, as the US layout does in the same
// Shift and Caps Lock state.
struct KeyRow {
    std::u16string_view czech;
    std::u16string_view us;
};

// The keys whose character differs, from /usr/share/X11/xkb/symbols/cz ("basic", the default
// variant) and us. Left out: the dead keys, which type nothing (the one after "=", the one before
// "+" with Shift, the US "\" key without Shift); the digits, the number row with Shift (see the
// header); and "\" and "|", of the key between Shift and "y", which the US layout lacks.
constexpr std::array<KeyRow, 7> differentKeys = {{
    {u";+ěščřžýáíé=", u"`1234567890-"}, // the number row
    {u"%", u"_"},                       // "=" with Shift
    {u"ĚŠČŘŽÝÁÍÉ", u"234567890"},       // the number row with Caps Lock
    {u"zZú/)(Ú", u"yY[{]}["},           // the top row; "Ú" with Caps Lock
    {u"ů\"§!Ů", u";:'\";"},             // the home row; "Ů" with Caps Lock
    {u"'", u"|"},                       // the US "\" key with Shift
    {u"yY?:-_", u"zZ<>/?"},             // the bottom row
}};

constexpr bool rowsAligned()
{
    for (const KeyRow &row : differentKeys) {
        if (row.czech.size() != row.us.size())
            return false;
    }
    return true;
}
static_assert(rowsAligned());

bool sameOnBothLayouts(char16_t typed)
{
    const bool letter = (typed >= u'a' && typed <= u'x') || (typed >= u'A' && typed <= u'X');
    return letter || typed == u',' || typed == u'.' || typed == u' ';
}

std::optional<char16_t> usCharacterOf(char16_t typed)
{
    for (const KeyRow &row : differentKeys) {
        if (const std::size_t at = row.czech.find(typed); at != std::u16string_view::npos)
            return row.us[at];
    }
    if (sameOnBothLayouts(typed))
        return typed;
    return std::nullopt;
}

} // namespace

std::optional<QString> czechLayoutTypingAsUsLayout(const QString &typed)
{
    QString result;
    result.reserve(typed.size());
    bool changed = false;
    for (QChar character : typed) {
        const std::optional<char16_t> us = usCharacterOf(character.unicode());
        if (!us)
            return std::nullopt;
        changed = changed || *us != character.unicode();
        result.append(QChar(*us));
    }
    if (!changed)
        return std::nullopt; // also for an empty code
    return result;
}

// Amount texts: a text that parses gives a number whose text parses back to the same number, and
// every number's text has the form the subtotal label shows.
#include "checks.h"
#include "support.h"

#include "datafiles/amount.h"
#include "datafiles/error.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// Zero is "0"; otherwise fixed notation from 0.0001 to below 10^15 and exponent form outside, at
// most 15 significant digits, no trailing zeros, no plus sign.
void requireAmountForm(const QString &text, long double value, QChar separator)
{
    const std::string shown = "'" + utf8(text) + "'";
    if (value == 0) {
        require(text == u"0", shown + " is the text of zero");
        return;
    }
    const QString sep = QRegularExpression::escape(QString(separator));
    const QRegularExpression fixed("^-?(0|[1-9][0-9]*)(" + sep + "[0-9]*[1-9])?$");
    const QRegularExpression exponent("^-?[1-9](" + sep + "[0-9]*[1-9])?E-?[1-9][0-9]*$");
    const long double magnitude = std::fabs(value);
    const bool wantsFixed = magnitude >= 0.0001L && magnitude < 1e15L;
    require((wantsFixed ? fixed : exponent).match(text).hasMatch(),
            shown + " is not in " + (wantsFixed ? "fixed" : "exponent") + " form");
    QString digits = text.section(u'E', 0, 0).remove(u'-').remove(separator);
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    require(digits.size() <= 15, shown + " has more than 15 significant digits");
}

// A finite number's text parses back to a number within half a unit of the 15th digit, whose own
// text is the same.
void requireRoundTrip(long double value, QChar separator)
{
    const QString text = numberToAmount(value, separator);
    long double back = 0;
    try {
        back = amountToNumber(text, separator);
    } catch (const DataError &error) {
        throw FuzzFailure("the text '" + utf8(text) +
                          "' of a number does not parse: " + error.what());
    }
    // Half a unit of the 15th digit is at most 5e-15 of the number. The text's number is then
    // rounded to a long double, up to half an epsilon more: a decimal tie such as
    // 100,0000990729425 gives a text half a unit away whose long double lies a little beyond.
    const long double relative = 5e-15L + std::numeric_limits<long double>::epsilon();
    const long double slack =
        std::fabs(value) * relative + std::numeric_limits<long double>::denorm_min();
    require(std::fabs(back - value) <= slack,
            "'" + utf8(text) + "' is not the number rounded to 15 digits");
    require(numberToAmount(back, separator) == text,
            "'" + utf8(text) + "' parses to a number of another text");
    requireAmountForm(text, back, separator);
}

void checkText(const QString &text, QChar separator)
{
    long double value = 0;
    try {
        value = amountToNumber(text, separator);
    } catch (const DataError &error) {
        // what() is a C string: a text holding a zero character shows up to that character.
        const std::string expected = "'" + utf8(text) + "' is not a valid floating point value";
        require(error.what() == expected.substr(0, expected.find('\0')),
                std::string("a refusal reads '") + error.what() + "'");
        return;
    }
    if (std::isfinite(value))
        requireRoundTrip(value, separator);
    else
        numberToAmount(value, separator);
}

// Any finite extended number, built from a 64-bit mantissa and a binary exponent.
long double numberOf(FuzzInput input)
{
    std::uint8_t bytes[10] = {};
    std::memcpy(bytes, input.data(), std::min(input.size(), sizeof bytes));
    std::int64_t mantissa = 0;
    std::memcpy(&mantissa, bytes, sizeof mantissa);
    const int exponent = int(bytes[8] | bytes[9] << 8) % 32900 - 16450;
    return std::ldexp(static_cast<long double>(mantissa), exponent);
}

} // namespace

// The first byte chooses the decimal separator (bit 0) and whether the rest is a text in UTF-8 or
// the bits of a number (bit 1).
void checkAmount(FuzzInput input)
{
    if (input.empty())
        return;
    const QChar separator = input[0] & 1 ? u'.' : u',';
    const FuzzInput rest = input.subspan(1);
    if (input[0] & 2) {
        const long double value = numberOf(rest);
        if (std::isfinite(value))
            requireRoundTrip(value, separator);
    } else {
        const std::string_view bytes = bytesFrom(input, 1);
        checkText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), separator);
    }
}

/*
 * Converts amounts between text and long double, with a decimal separator given by the caller or
 * taken from the user's settings. Text passes through a small parser that rewrites it in C syntax,
 * and only an accepted text reaches strtold_l. In the other direction snprintf does the rounding,
 * and its output is cut into digits and an exponent from which either notation is assembled. Both
 * directions run under cLocale(), so the C library's decimal point stays apart from the user's
 * separator.
 */
#include "datafiles/amount.h"

#include "datafiles/error.h"
#include "datafiles/locales.h"
#include "datafiles/regionalsettings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr int significantDigits = 15;

// Reads an amount text character by character, writing what it accepts in the C library's own
// syntax ("-12.5e3"), so that the validity never depends on a locale.
class AmountSyntax {
public:
    AmountSyntax(const QString &text, QChar separator) : text_(text), separator_(separator)
    {
        // Only the plain space is trimmed; a tab or no-break space stays and makes the text
        // invalid. A text of spaces alone ends with begin_ == end_ and fails later for want of
        // digits.
        while (begin_ < end_ && text_[begin_] == u' ')
            ++begin_;
        while (end_ > begin_ && text_[end_ - 1] == u' ')
            --end_;
    }

    // Consumes the text and appends to out_, so it works once per object. With a comma as
    // separator, "-12,5E3" gives "-12.5e3".
    std::optional<std::string> normalised()
    {
        takeSign();
        int digits = takeDigits();
        if (take(separator_, '.'))
            digits += takeDigits();
        // Counts digits on both sides of the separator together: ",5" passes with one, while "",
        // "-" and "," fail.
        if (digits == 0)
            return std::nullopt;
        if (take(u'E', 'e') || take(u'e', 'e')) {
            takeSign();
            if (takeDigits() == 0)
                return std::nullopt;
        }
        // A leftover character refuses the whole text, as in "1 000" or "1,2,3".
        if (begin_ != end_)
            return std::nullopt;
        return out_;
    }

private:
    bool take(QChar wanted, char written)
    {
        if (begin_ == end_ || text_[begin_] != wanted)
            return false;
        out_ += written;
        ++begin_;
        return true;
    }

    void takeSign()
    {
        if (!take(u'+', '+'))
            take(u'-', '-');
    }

    int takeDigits()
    {
        int count = 0;
        // Compares with ASCII digits because QChar::isDigit also accepts other scripts, whose
        // codes would not survive the cast to char.
        for (; begin_ < end_ && text_[begin_] >= u'0' && text_[begin_] <= u'9'; ++begin_, ++count)
            out_ += char(text_[begin_].unicode());
        return count;
    }

    const QString &text_;
    const QChar separator_;
    qsizetype begin_ = 0;
    // Reads text_, so text_ must stay declared above it.
    qsizetype end_ = text_.size();
    std::string out_;
};

// The C library formats in the "C" locale on this thread while this lives.
class CNumbers {
public:
    CNumbers() : previous_(uselocale(cLocale())) {}
    ~CNumbers() { uselocale(previous_); }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t previous_;
};

// The value's significant digits without trailing zeros and its decimal exponent, after rounding
// to 15 digits: 0.000123 gives "123" and -4.
struct Digits {
    std::string digits;
    int exponent;
};

// Needs a finite, positive magnitude: a minus sign would shift the fixed offsets below, and zero
// would lose all its digits.
Digits roundedDigits(long double magnitude)
{
    char formatted[64];
    {
        const CNumbers c;
        std::snprintf(formatted, sizeof formatted, "%.*Le", significantDigits - 1, magnitude);
    }
    // "d.dddddddddddddde+XX": the first digit, the point, fourteen digits, the exponent.
    std::string digits =
        std::string(1, formatted[0]) + std::string(formatted + 2, significantDigits - 1);
    digits.erase(digits.find_last_not_of('0') + 1);
    // Offset 17 is the exponent's sign, just after the "e" at 16.
    return {digits, std::atoi(formatted + 2 + significantDigits)};
}

QString fixedNotation(const Digits &number, QChar separator)
{
    std::string whole;
    std::string fraction;
    if (number.exponent < 0) {
        whole = "0";
        // For "123" and -4 this puts three zeros first: "000123", shown as "0,000123".
        fraction = std::string(std::size_t(-number.exponent - 1), '0') + number.digits;
    } else {
        const std::size_t wholeDigits = std::size_t(number.exponent) + 1;
        whole = number.digits.substr(0, wholeDigits);
        // Puts back the zeros that rounding stripped: 1200 arrives as "12" with exponent 3 and is
        // padded to four digits.
        whole.resize(wholeDigits, '0');
        if (number.digits.size() > wholeDigits)
            fraction = number.digits.substr(wholeDigits);
    }
    QString text = QString::fromLatin1(whole);
    if (!fraction.empty())
        text += separator + QString::fromLatin1(fraction);
    return text;
}

QString exponentNotation(const Digits &number, QChar separator)
{
    QString text(QLatin1Char(number.digits[0]));
    if (number.digits.size() > 1)
        text += separator + QString::fromLatin1(number.digits.substr(1));
    return text + u'E' + QString::number(number.exponent);
}

} // namespace

std::optional<long double> amountValue(const QString &text, QChar decimalSeparator)
{
    const std::optional<std::string> normalised = AmountSyntax(text, decimalSeparator).normalised();
    if (!normalised)
        return std::nullopt;
    // strtold_l sets errno on failure but never clears it, so an old ERANGE could be mistaken for
    // a new one.
    errno = 0;
    const long double value = strtold_l(normalised->c_str(), nullptr, cLocale());
    // ERANGE is also reported for underflow, so only an infinite result is refused.
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt;
    return value;
}

long double amountToNumber(const QString &text, QChar decimalSeparator)
{
    if (const std::optional<long double> value = amountValue(text, decimalSeparator))
        return *value;
    throw DataError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

long double amountToNumber(const QString &text)
{
    return amountToNumber(text, localeDecimalSeparator());
}

QString numberToAmount(long double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        throw DataError("Invalid floating point operation");
    if (std::isinf(value))
        throw DataError("Floating point overflow");
    if (value == 0)
        return QStringLiteral("0");
    const Digits number = roundedDigits(std::fabs(value));
    // The exponent is the one after rounding: 999999999999999.9 rounds up to exponent 15 and
    // becomes "1E15".
    const bool fixed = number.exponent >= -4 && number.exponent < significantDigits;
    const QString magnitude = fixed ? fixedNotation(number, decimalSeparator)
                                    : exponentNotation(number, decimalSeparator);
    return value < 0 ? u'-' + magnitude : magnitude;
}

QString numberToAmount(long double value)
{
    return numberToAmount(value, localeDecimalSeparator());
}

QChar localeDecimalSeparator()
{
    static const QChar separator = [] {
        const QString point = userSettings(SettingsKind::numbers).locale.decimalPoint();
        return point.isEmpty() ? QChar(u'.') : point.front();
    }();
    return separator;
}

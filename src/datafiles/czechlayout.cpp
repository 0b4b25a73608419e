/*
 * Translates a code one character at a time by position in parallel strings, giving up at the
 * first without a digit.
 */
#include "datafiles/czechlayout.h"

namespace {

// The number row's characters from 1 to 0 ('+' is the 1 in both cases).
const QString unshiftedRow = QStringLiteral("+ěščřžýáíé");
const QString capsLockRow = QStringLiteral("+ĚŠČŘŽÝÁÍÉ");
// Must keep the order of both rows, since a position there is the index here: 'š' at 2 gives '3'.
const QString digits = QStringLiteral("1234567890");

std::optional<QChar> digitOf(QChar typed)
{
    qsizetype at = unshiftedRow.indexOf(typed);
    if (at < 0)
        at = capsLockRow.indexOf(typed);
    if (at < 0)
        return std::nullopt;
    return digits[at];
}

} // namespace

std::optional<QString> czechNumberRowAsDigits(const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    QString result;
    result.reserve(code.size());
    for (QChar typed : code) {
        const std::optional<QChar> digit = digitOf(typed);
        // Even an ordinary digit ends it here.
        if (!digit)
            return std::nullopt;
        result.append(*digit);
    }
    return result;
}

/*
 * Builds the closing lines of a receipt as a list of strings.
 */
#include "settlement.h"

#include "datafiles/datetime.h"

QStringList settlementFooter(const QString &subtotal, const QDateTime &now)
{
    const QString rule(69, u'-');
    // 28 spaces and 41 dashes make 69 columns, ending flush with the rule.
    return {
        QString(28, u' ') + QString(41, u'-'),
        QStringLiteral("SOUČET: ") + subtotal + QStringLiteral(" Kč"),
        rule,
        QStringLiteral("Datum: ") + dateText(now),
        QStringLiteral("Čas: ") + timeText(now),
        rule,
        QString(18, u' ') + QStringLiteral("Děkujeme za Váš nákup."),
    };
}

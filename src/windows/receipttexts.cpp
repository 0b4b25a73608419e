/*
 * Builds receipt text purely from the values passed in, touching no window and no clock.
 */
#include "windows/receipttexts.h"

#include "datafiles/datetime.h"

QString cashierLine(const QString &registerNumber, const QString &cashierName)
{
    // The two-argument arg() fills both places in one pass, so a "%2" typed as the register number
    // stays as it is.
    return QStringLiteral("Pokladna: %1   Pokladník: %2").arg(registerNumber, cashierName);
}

QStringList settlementFooter(const QString &subtotal, const QDateTime &now)
{
    // As wide as the first line: 28 spaces and 41 dashes make 69.
    const QString rule(69, u'-');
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

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The lines the checkout writes on the receipt of its own, besides the products' lines.

// The line that stands for a marker line of the header template: the register number and the
// cashier's name, as the cashier window holds them.
QString cashierLine(const QString &registerNumber, const QString &cashierName);

// The lines that settlement adds to the receipt: the subtotal as the total, then the date and the
// time, both of the one reading of the clock.
QStringList settlementFooter(const QString &subtotal, const QDateTime &now);

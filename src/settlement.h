#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The lines that settlement adds to the receipt: the subtotal as the total, then the date and the
// time, both of the one reading of the clock.
QStringList settlementFooter(const QString &subtotal, const QDateTime &now);

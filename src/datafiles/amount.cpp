#include "datafiles/amount.h"
#include "datafiles/error.h"
// placeholder until the real implementation lands
long double amountToNumber(const QString &text, QChar) { return text.toDouble(); }
long double amountToNumber(const QString &text) { return amountToNumber(text, localeDecimalSeparator()); }
QString numberToAmount(long double value, QChar) { return QString::number(double(value)); }
QString numberToAmount(long double value) { return numberToAmount(value, localeDecimalSeparator()); }
QChar localeDecimalSeparator() { return u','; }

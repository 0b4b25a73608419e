#pragma once

#include <QChar>
#include <QString>

#include <optional>

// Amounts are held as text, as the prices in the product list and the subtotal label are.

// Text to number: optional spaces, an optional sign, digits with at most one decimal separator,
// an optional exponent (E or e, an optional sign, digits), optional spaces. Anything else fails
// with DataError "'<text>' is not a valid floating point value", and so does a number beyond the
// range of long double; a number too small for it becomes the nearest value it holds (down to 0).
// The digits may stand on either side of the separator alone (",5", "5,").
long double amountToNumber(const QString &text, QChar decimalSeparator);
long double amountToNumber(const QString &text);
// The same without the exception: nothing where amountToNumber fails.
std::optional<long double> amountValue(const QString &text, QChar decimalSeparator);

// Number to text: 15 significant digits, no trailing zeros, fixed notation from 0.0001 to below
// 1E15, otherwise exponent form ("1,5E-5", "1E15"); zero is "0". A sum that left the range of
// long double has no text: it fails with DataError "Floating point overflow" (infinite) or
// "Invalid floating point operation" (not a number).
QString numberToAmount(long double value, QChar decimalSeparator);
QString numberToAmount(long double value);

// The decimal separator of the user's regional settings (LC_NUMERIC of the environment, read
// once, whatever setlocale was called with and whether or not the C library has that locale).
QChar localeDecimalSeparator();

#pragma once

#include <QString>
#include <QStringList>

// What a scanner set up otherwise, or a key typed by accident, makes of a code. The readings of a
// code as typed that the lookup tries, in this order, when the code has no record as typed (the
// first with a record wins; a code found as typed always wins):
// 1. without a leading symbology identifier ("]" followed by a letter and a digit, as "]E0"
//    before an EAN-13), which a scanner sends where several kinds of code are scanned;
// 2. the keys of a scanner set up for the US layout read as that layout's, where the Czech layout
//    typed them (czechLayoutTypingAsUsLayout: "ABC=+ěščřž" is "ABC-123456"), and that reading
//    without a leading symbology identifier (")Eé" is "]E0");
// 3. the part typed after a pause (`scanBegins`, the length of what stood in the field, untouched
//    for longer than the lookup delay, before the scan began; 0 for none), when that part is
//    long enough to be looked up at all: keys typed by accident before the scan.
QStringList otherCodeReadings(const QString &typed, qsizetype scanBegins);

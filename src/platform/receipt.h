#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;

// The receipt box holds lines that are only ever appended at the end or removed all at once. A
// text box cannot tell "no lines" from "one empty line" on its own (its document always has a
// first paragraph), so the first paragraph is marked once a line is written to it.

// Appends a line and scrolls so that it is in view; the cost does not grow with the receipt.
void appendLine(QPlainTextEdit *box, const QString &line);

// Appends the lines as appendLine does one by one, in one edit of the box: a receipt header of a
// million lines is shown in a moment, not a minute.
void appendLines(QPlainTextEdit *box, const QStringList &lines);

void removeAllLines(QPlainTextEdit *box);

QStringList receiptLines(const QPlainTextEdit *box);

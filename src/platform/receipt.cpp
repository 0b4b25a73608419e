#include "platform/receipt.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {
constexpr int firstLineWritten = 1;

bool hasLines(const QTextDocument *document)
{
    return document->firstBlock().userState() == firstLineWritten;
}
} // namespace

// Lines wrap at word boundaries, and a word longer than the box breaks anywhere. Qt lays such a
// line out in time that grows with the square of its length, so a line of a broken file, many
// thousand characters long, switches the receipt to breaking anywhere, which stays linear.
constexpr qsizetype longestLineWrappedAtWords = 4096;

void appendLine(QPlainTextEdit *box, const QString &line)
{
    appendLines(box, QStringList{line});
}

void appendLines(QPlainTextEdit *box, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    if (std::any_of(lines.begin(), lines.end(),
                    [](const QString &line) { return line.size() > longestLineWrappedAtWords; }))
        box->setWordWrapMode(QTextOption::WrapAnywhere);
    QTextDocument *document = box->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (hasLines(document))
        cursor.insertBlock();
    else
        document->firstBlock().setUserState(firstLineWritten);
    cursor.insertText(lines.join(u'\n')); // a line feed starts a new block
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}

void removeAllLines(QPlainTextEdit *box)
{
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->clear();
    box->document()->firstBlock().setUserState(-1);
}

QStringList receiptLines(const QPlainTextEdit *box)
{
    QStringList lines;
    const QTextDocument *document = box->document();
    if (!hasLines(document))
        return lines;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

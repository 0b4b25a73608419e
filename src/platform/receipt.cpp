#include "platform/receipt.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
constexpr int firstLineWritten = 1;

bool hasLines(const QTextDocument *document)
{
    return document->firstBlock().userState() == firstLineWritten;
}
} // namespace

void appendLine(QPlainTextEdit *box, const QString &line)
{
    QTextDocument *document = box->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (hasLines(document))
        cursor.insertBlock();
    else
        document->firstBlock().setUserState(firstLineWritten);
    cursor.insertText(line);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}

void removeAllLines(QPlainTextEdit *box)
{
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

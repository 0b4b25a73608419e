/*
 * Updates single labels, returning early when nothing would change, or all labels of a window,
 * nested ones included.
 */
#include "platform/labels.h"

#include <QLabel>
#include <QPalette>

void showText(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    // setText alone does not resize a label outside a layout, so longer text would be clipped.
    label->adjustSize();
}

void fitLabelsToText(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        label->adjustSize();
}

void showLabelTextsAsWritten(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

void setTextColour(QLabel *label, const QColor &colour)
{
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    // Changing a copy of the label's own palette keeps its other colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

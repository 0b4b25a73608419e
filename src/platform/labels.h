#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// Labels size themselves to their text: every text a window's handlers give a label goes
// through here. Giving a label the text it shows already changes nothing and repaints nothing.
void showText(QLabel *label, const QString &text);

// Sizes every label of the window to its text, as the window is built in a font other than the
// one it was designed in.
void fitLabelsToText(QWidget *window);

// Makes every label of the window show its text as written, never as markup: a product name or a
// price from a file may look like a tag or an entity.
void showLabelTextsAsWritten(QWidget *window);

// Sets the colour of a label's text; a label in that colour already is left alone.
void setTextColour(QLabel *label, const QColor &colour);

#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;
class QTableView;

// Data folders for the launcher's and the findings window's tests, made from the sample folder
// (EXAMPLE_DIR).

QString sampleFolder();

// Copies the folder's files and folders as they are, into `to` (created).
void copyFolder(const QString &from, const QString &to);

// The sample, with one price written with a decimal point (an error at data.txt:7), the receipt
// header template missing (an error of uctenka.txt) and the first record listed again at the end
// (a warning in data.txt).
void makeBrokenFolder(const QString &folder);

// Puts the price of data.txt:7 right again.
void mendBrokenFolder(const QString &folder);

// Every file and folder under the folder, relative to it, sorted; with each file's bytes when
// `withContents`.
QStringList folderContents(const QString &folder, bool withContents = false);

// The table's rows as a person reads them: each row's cells joined by "|".
QStringList tableRows(const QTableView *table);

// A button's text as a person reads it: without the "&" that marks its Alt key.
QString buttonLabel(const QAbstractButton *button);

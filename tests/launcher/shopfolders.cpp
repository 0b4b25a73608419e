/*
 * Makes copies of the sample folder with known faults, and turns folders, tables and buttons into
 * strings that tests can compare. Breaking starts from a copy of the sample; mending reverts just
 * the price, so the other two faults stay. The folder on disk is the only state shared between
 * calls.
 */
#include "shopfolders.h"

#include "datafolderfiles.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTableView>

namespace {

// A file that cannot be opened gives the same empty bytes as an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString sampleFolder()
{
    return QStringLiteral(EXAMPLE_DIR);
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    QDirIterator walk(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QString target = to + u'/' + source.relativeFilePath(path);
        // QFile::copy does not overwrite, so a file already under `to` keeps its bytes.
        if (walk.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

void makeBrokenFolder(const QString &folder)
{
    copyFolder(sampleFolder(), folder);
    const DataFolderFiles files(folder);
    QByteArray bytes = readAll(files.path(QStringLiteral("data.txt")));
    // Split before the price changes, so the lines appended below are as first read; each keeps
    // its '\r', and the added '\n' restores the CRLF. The loop needs at least four lines.
    const QList<QByteArray> lines = bytes.split('\n');
    bytes.replace("\r\n39,90\r\n", "\r\n39.90\r\n");
    for (qsizetype line = 0; line < 4; ++line)
        bytes += lines[line] + '\n';
    files.write(QStringLiteral("data.txt"), bytes);
    files.remove(QStringLiteral("uctenka.txt"));
}

void mendBrokenFolder(const QString &folder)
{
    const DataFolderFiles files(folder);
    const QString list = QStringLiteral("data.txt");
    files.write(list, readAll(files.path(list)).replace("\r\n39.90\r\n", "\r\n39,90\r\n"));
}

QStringList folderContents(const QString &folder, bool withContents)
{
    QStringList contents;
    const QDir root(folder);
    // QDir::System also lists dangling links, which copyFolder's filter leaves out.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        QString entry = root.relativeFilePath(path);
        // Hex keeps binary bytes comparable as text: a file "a" holding "own" gives "a 6f776e".
        if (withContents && walk.fileInfo().isFile())
            entry += u' ' + QString::fromLatin1(readAll(path).toHex());
        contents << entry;
    }
    // QDirIterator promises no order, so two equal folders could otherwise compare unequal.
    contents.sort();
    return contents;
}

QStringList tableRows(const QTableView *table)
{
    QStringList rows;
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // An empty cell still gets its separator, as in "uctenka.txt||chyba|".
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

QString buttonLabel(const QAbstractButton *button)
{
    return button->text().remove(u'&');
}

/*
 * Reads a whole fixture into memory, throwing if it cannot be opened instead of returning empty
 * bytes.
 */
#include "fixtures.h"

#include <QFile>

#include <stdexcept>

QByteArray readFixture(const QString &relativePath)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + relativePath.toStdString());
    return file.readAll();
}

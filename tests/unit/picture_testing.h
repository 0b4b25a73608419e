#pragma once

#include "datafiles/error.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// The bytes of a file under tests/fixtures, e.g. "jpeg/baseline.jpg".
inline QByteArray readFixture(const QString &relativePath)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << relativePath.toStdString();
    return file.readAll();
}

// The text of the DataError that the call throws, or "(succeeded)".
template <typename Call>
std::string dataErrorOf(Call call)
{
    try {
        call();
    } catch (const DataError &error) {
        return error.what();
    }
    return "(succeeded)";
}

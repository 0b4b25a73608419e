#pragma once

#include "datafiles/locales.h"

#include <QString>

#include <stdexcept>
#include <string.h>
#include <string>

// A failure of a data-folder operation (opening a file, converting an amount, loading a picture).
// The text is UTF-8 and is what the cashier reads in the error box. A fixed text is given as it
// reads; a text with parts is one pattern whose %1, %2 arg() fills, so the sentence reads whole.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit DataError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// A file that cannot be opened or read because its folder cannot be reached (a share gone, a disk
// removed): whatever the file, the folder is what is reported.
class FolderOutOfReach : public DataError {
public:
    using DataError::DataError;
};

// The system's reason for `error` (an errno value) in English, whatever the user's language.
inline QString systemReason(int error)
{
    return QString::fromUtf8(strerror_l(error, cLocale()));
}

inline DataError systemError(int error)
{
    return DataError(systemReason(error));
}

#pragma once

#include "check/findings.h"

#include <QChar>
#include <QString>

// Checks a data folder for what would fail at the till or surprise there: the product list, the
// receipt header template and every picture the windows or the list name. Reads what the
// checkout reads, with the checkout's own readers, and writes nothing. Prices are converted with
// `decimalSeparator`, as the lookup converts them under the regional settings.
// Throws FolderError when the folder itself cannot be read.
FolderReport checkDataFolder(const QString &folder, QChar decimalSeparator,
                             const ProgressReport &progress = {});

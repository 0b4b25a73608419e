#pragma once

#include "check/findings.h"

#include <QChar>
#include <QString>

// The regional settings that the prices are converted under, as the lookup converts them, and
// where they came from ("LANG=cs_CZ.UTF-8"), which a finding about a decimal separator names,
// with how to choose the Czech ones where they are not.
struct RegionalSettings {
    QChar decimalSeparator;
    QString origin;
    QString advice = {};
};

// The settings of this process's environment, which the checkout uses too.
RegionalSettings environmentSettings();

// Checks a data folder for what would fail at the till or surprise there: the product list, the
// receipt header template and every picture the windows or the list name. Reads what the
// checkout reads, with the checkout's own readers, and writes nothing.
// Throws FolderError when the folder itself cannot be read.
FolderReport checkDataFolder(const QString &folder, const RegionalSettings &settings,
                             const ProgressReport &progress = {});
// The same with a decimal separator of unnamed origin.
FolderReport checkDataFolder(const QString &folder, QChar decimalSeparator,
                             const ProgressReport &progress = {});

#pragma once

#include "check/findings.h"
#include "check/picturecheck.h"

#include <QChar>
#include <QString>

// Checks the product list data.txt of `folder` as the lookup reads it, with the prices converted
// with `decimalSeparator` as the lookup converts them, and hands the picture names it lists to
// `pictures`. Returns the number of records.
qint64 checkProductList(const QString &folder, QChar decimalSeparator, PictureCheck &pictures,
                        Findings &findings, const ProgressReport &progress);

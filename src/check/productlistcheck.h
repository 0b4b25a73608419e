#pragma once

#include "check/findings.h"
#include "check/foldercheck.h"
#include "check/picturecheck.h"

#include <QString>

// Checks the product list data.txt of `folder` as the lookup reads it, with the prices converted
// under `settings` as the lookup converts them, and hands the picture names it lists to
// `pictures`. Returns the number of records.
//
// A long list is checked in parts of about `partSize` bytes side by side, which find what one
// reading of the whole list finds.
qint64 checkProductList(const QString &folder, const RegionalSettings &settings,
                        PictureCheck &pictures, Findings &findings, const ProgressReport &progress,
                        qint64 partSize = qint64(1) << 20);

#pragma once

#include <QString>

// Filling a new shop's data folder. Both return the reason, in Czech, when they cannot do it, and
// an empty text when they did.

// Creates the folder and every folder above it that is missing.
QString createFolder(const QString &folder);

// Copies every file and folder of the sample folder into `folder`, creating it when it is missing.
// Writes nothing else and nothing outside it: a file the folder has already is kept as it is, and
// a folder of the sample must meet a real folder there (not a link). The product list comes last,
// so that a copy cut short never looks like a filled folder. When a step fails, whatever the copy
// made is removed again.
QString copySampleFolder(const QString &sampleFolder, const QString &folder);

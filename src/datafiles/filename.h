#pragma once

#include <QString>

// The file a path of the data folder names, found as the till's original platform finds it: the
// owner writes the lists on Windows, whose file names ignore letter case and take a backslash for
// a folder separator. A backslash is read as "/"; at each step of the path an entry of exactly
// that name wins, and otherwise the one entry of the folder whose name differs only in letter
// case (Czech letters too) is taken. When there is none, or more than one, the path is returned
// with its backslashes turned, so that opening it fails and names what was asked for.
// A resource path (":/…") is returned as it is.
QString resolveFileName(const QString &path);

// Whether the path names one of the program's own resources (":/…"), which Qt's resource system
// holds and no file system has.
inline bool isResourcePath(const QString &path)
{
    return path.startsWith(u':');
}

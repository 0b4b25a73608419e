#include "datafiles/reentry.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// The folder's path while a DataFolderReentry lives; empty otherwise. The till reads its files on
// one thread.
std::string &reentryPath()
{
    static std::string path;
    return path;
}

} // namespace

bool folderOutOfReachGives(int error)
{
    switch (error) {
    case ENOTCONN: // a share whose connection went away
    case ESTALE:   // a share's file handle of a folder that is no more
    case EIO:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENODEV:
    case ENOMEDIUM: return true;
    default: return false;
    }
}

DataFolderReentry::DataFolderReentry(std::string path)
{
    reentryPath() = std::move(path);
}

DataFolderReentry::~DataFolderReentry()
{
    reentryPath().clear();
}

bool reenterDataFolderAfter(int error, const std::string &path)
{
    const std::string &folder = reentryPath();
    // A folder removed and made again at its path gives "no such file".
    const bool lost = error == ENOENT || folderOutOfReachGives(error);
    if (folder.empty() || path.empty() || path.front() == '/' || !lost)
        return false;
    return ::chdir(folder.c_str()) == 0;
}

const std::string &reenteredDataFolder()
{
    return reentryPath();
}

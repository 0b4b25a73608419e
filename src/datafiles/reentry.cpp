#include "datafiles/reentry.h"

#include "datafiles/datafolder.h"

#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>

namespace {

struct ReentryState {
    std::string path; // the folder's path while a DataFolderReentry lives; empty otherwise
    // The last entering found a folder without a product list at the path (the empty mount point
    // beneath a share gone): standing there, a file missing is no sign of the file.
    bool enteredAway = false;
};

ReentryState &reentryState()
{
    static ReentryState state;
    return state;
}

// The files are read off the window thread, and a picture's read may run while a lookup's waits.
std::mutex &reentryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<struct stat> workingDirectoryState()
{
    struct stat state {};
    if (::stat(".", &state) != 0)
        return std::nullopt;
    return state;
}

bool holdsProductList()
{
    const std::string list(dataFolder::productList.data(), dataFolder::productList.size());
    return ::access(list.c_str(), F_OK) == 0;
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
    const std::lock_guard lock(reentryMutex());
    reentryState() = {std::move(path), false};
}

DataFolderReentry::~DataFolderReentry()
{
    const std::lock_guard lock(reentryMutex());
    reentryState() = {};
}

Reentry reenterDataFolderAfter(int error, const std::string &path)
{
    const std::lock_guard lock(reentryMutex());
    ReentryState &state = reentryState();
    const std::string &folder = state.path;
    // A folder removed and made again at its path gives "no such file".
    const bool lost = error == ENOENT || folderOutOfReachGives(error);
    if (folder.empty() || path.empty() || path.front() == '/' || !lost)
        return Reentry::notTried;
    // A file missing from the data folder stood in is missing, not the folder.
    const std::optional<struct stat> stoodIn =
        state.enteredAway ? std::nullopt : workingDirectoryState();
    if (::chdir(folder.c_str()) != 0)
        return Reentry::folderAway;
    const std::optional<struct stat> entered = workingDirectoryState();
    const bool sameFolder = stoodIn && entered && stoodIn->st_dev == entered->st_dev &&
                            stoodIn->st_ino == entered->st_ino;
    state.enteredAway = !sameFolder && !holdsProductList();
    return state.enteredAway ? Reentry::folderAway : Reentry::entered;
}

const std::string &reenteredDataFolder()
{
    return reentryState().path;
}

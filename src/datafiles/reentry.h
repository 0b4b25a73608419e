#pragma once

#include <string>

// The data folder is the working directory, entered by its path when the till starts. A folder on
// a share that went away and was mounted again at the same path is a new directory, while the
// process would go on standing in the dead one and fail every use of a file until restarted. So
// while a DataFolderReentry lives, a file of the folder (a relative path) that cannot be opened
// for a reason such a folder gives (not there, not connected, stale, an input/output error) is
// opened once more after the folder has been entered again by its path. A share lazily unmounted
// leaves the empty mount point beneath at that path until it is mounted again: a folder entered
// there is no data folder, and the next failed open enters again.
class DataFolderReentry {
public:
    // `path` is the data folder's absolute path.
    explicit DataFolderReentry(std::string path);
    ~DataFolderReentry();
    DataFolderReentry(const DataFolderReentry &) = delete;
    DataFolderReentry &operator=(const DataFolderReentry &) = delete;
};

// Whether `error` (an errno value) is one that a folder out of reach gives: a share whose
// connection went away or that is no longer mounted, a disk that is gone.
bool folderOutOfReachGives(int error);

// What entering the data folder again after a failed open found.
enum class Reentry {
    notTried,   // not a failure a folder gone gives, a file outside the folder, or no till running
    entered,    // the folder at its path is the one stood in, or holds a product list: open again
    folderAway, // the path leads to no folder, or to another one without a product list
};

// Enters the data folder again by its path, where an open of `path` failed with `error` (an errno
// value) in a way that the folder gone gives.
Reentry reenterDataFolderAfter(int error, const std::string &path);

// The data folder's path while a DataFolderReentry lives; empty otherwise.
const std::string &reenteredDataFolder();

#pragma once

#include "datafiles/error.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

// The path as the reports of a file show it: a relative path is put after the working directory
// as it stands, without resolving "." or "..".
QString fullPath(const QString &path);

// The reports of a file that cannot be opened or read, naming it by its full path; `reason` is
// the system's.
DataError openFailure(const QString &path, const QString &reason);
DataError readFailure(const QString &path, const QString &reason);

// The reason of an open or a read of `path` that failed with `error` (an errno value): the
// system's, and where the folder cannot be reached (a share gone, a disk removed) which folder and
// what to do, in Czech.
QString reasonOf(const std::string &path, int error);

// A file of the data folder, open for reading. Only a regular file opens, and opening waits on
// nothing: a FIFO without a writer, a terminal or a device such as /dev/zero is refused before any
// read, where a read could wait for ever or never end. A regular file on a local disk always
// gives its bytes; its reads block as usual.
class RegularFile {
public:
    // Throws DataError naming the file: "Cannot open file \"<full path>\". <reason>", where the
    // reason is the system's ("No such file or directory", "Permission denied", "Is a directory")
    // or "Not a regular file". `missingText`, when given, is the whole text for a file that does
    // not exist. A file whose folder cannot be reached (reasonOf's errors, or the data folder not
    // found again at its path) throws FolderOutOfReach, with the folder named; so does a read.
    explicit RegularFile(const std::string &path, const char *missingText = nullptr);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    int descriptor() const { return fd_; }
    // The file's size when it was opened; it may have grown since.
    std::int64_t sizeAtOpen() const { return sizeAtOpen_; }

    // Reads up to `size` bytes into `into` from where the file stands; 0 at its end. Throws
    // DataError naming the file with the system's reason.
    std::size_t read(char *into, std::size_t size) const;

    // Throws readFailure for `error` (an errno value) on this file.
    [[noreturn]] void failRead(int error) const;

    void close();

private:
    [[noreturn]] void failOpen(int error, const char *missingText, bool folderAway) const;
    [[noreturn]] void refuseOpen(const QString &reason);

    std::string path_;
    int fd_ = -1;
    std::int64_t sizeAtOpen_ = 0;
};

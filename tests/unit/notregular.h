#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

// What a data file must never be: each would make a reader wait for a writer that never comes,
// or read on without an end. A reader refuses each before its first read, so a test that opens
// one returns, where a reader without the refusal would hang the test.
struct NotRegularFile {
    const char *name;     // a file name without its extension
    const char *linkedTo; // none: a FIFO that no one writes
};

inline constexpr NotRegularFile notRegularFiles[] = {
    {"fifo", nullptr},
    {"zero", "/dev/zero"},
    {"urandom", "/dev/urandom"},
};

// Makes the file at `path`; false when the system refuses.
inline bool make(const NotRegularFile &file, const std::string &path)
{
    return file.linkedTo ? ::symlink(file.linkedTo, path.c_str()) == 0
                         : ::mkfifo(path.c_str(), 0644) == 0;
}

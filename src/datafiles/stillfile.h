#pragma once

#include "datafiles/error.h"
#include "datafiles/textfile.h"

#include <QString>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

// The data folder may be shared by the tills of a shop while its owner edits it. An editor that
// saves in place truncates the file and writes it anew in pieces, so a read may catch a file cut
// short or made of two versions. A read is acted on only when the file stood still while it was
// read. A save by rename never disturbs a read: the open file stays the old one, whole.

// What fstat tells of an open file (or stat of a named one): which file it is, and any change of
// its bytes. Any write or replacement of the file changes it.
struct FileState {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;
};

bool operator==(const FileState &a, const FileState &b);

// Throws DataError with the system's reason.
FileState fileStateOf(int fd);
// The state of the file that `path` names (a link followed), or nothing when stat tells none: no
// such file, or no right to look.
std::optional<FileState> fileStateAt(const std::string &path);

// A file modified less than this ago may still be being saved. An editor writes the pieces of a
// save one after the other: a few milliseconds apart on a local disk, a round trip or two apart
// on a network share (some 40 ms behind a 20 ms link). Twice that leaves a margin, and it is
// waited only right after a change, so a list that stands still costs no wait at all.
inline constexpr std::chrono::milliseconds saveSettleTime{100};
// A text that stops without a line end, or an empty one, is most likely a save caught midway,
// and a save stalls longest just there: truncating a file whose old pages are still being
// written out, or a write held back by a busy disk or share, has been seen to keep a file
// short for 150 ms and more. Such a file must have stood still this long before it counts.
inline constexpr std::chrono::milliseconds cutTextSettleTime{500};
// The clock of a share may run behind this till's, so that a save's stamp looks older than it
// is: a cut text in a file changed within this time is also waited for on this till's clock.
inline constexpr std::chrono::seconds shareClockTolerance{10};
// How long a reader waits for a file to stand still before it gives up: a save of several
// megabytes over a slow share fits in it, and the cashier does not wait for the till much longer.
inline constexpr std::chrono::milliseconds stillReadBound{2000};

// Whether the file open as `fd`, in state `before` when its read began, stood still to the end of
// the read. A file changed lately must also stay as it is until it has stood still for the settle
// time (the longer one when the reader found the text cut off, `mayBeCut`), which this waits.
bool stoodStill(int fd, const FileState &before, bool mayBeCut);

// How many reads in this process have been found not to stand still and were made again.
std::uint64_t unsettledReadCount();
void countUnsettledRead();

// Calls `read` until it returns a result: `read` opens and reads the file once and returns
// nothing when the file did not stand still. Between reads it waits the settle time; once the
// bound has passed without a still read, it throws DataError(busyText()); a read begun before
// the bound may take up to its settle time beyond it.
template <typename Read, typename BusyText>
auto readWhileStill(Read read, BusyText busyText) -> typename std::invoke_result_t<Read>::value_type
{
    const auto deadline = std::chrono::steady_clock::now() + stillReadBound;
    for (;;) {
        if (auto result = read())
            return std::move(*result);
        countUnsettledRead();
        if (std::chrono::steady_clock::now() >= deadline)
            throw DataError(busyText());
        std::this_thread::sleep_for(saveSettleTime);
    }
}

// What `read` takes from the text file at `path`, in one pass over the open file, from a read
// of the file while it stood still; a text that ends without a line end is most likely a save
// caught midway. Throws DataError as TextFile does, and `busyText()` as readWhileStill does.
template <typename Read, typename BusyText>
auto readTextFileWhileStill(const std::string &path, Read read, BusyText busyText)
    -> std::invoke_result_t<Read, TextFile &>
{
    return readWhileStill(
        [&]() -> std::optional<std::invoke_result_t<Read, TextFile &>> {
            TextFile file(path);
            const FileState before = fileStateOf(file.descriptor());
            auto result = read(file);
            if (!stoodStill(file.descriptor(), before, !file.endsWithLineEnd()))
                return std::nullopt;
            return result;
        },
        busyText);
}

// Every line of a text file, read while it stood still. Throws DataError as TextFile does, and
// `busyText` as readWhileStill does.
std::vector<std::string> readLinesWhileStill(const std::string &path, const QString &busyText);

// The report of a file that did not stand still within the bound: `what` names it for the
// cashier ("Seznam zboží"), `path` is its name in the data folder.
QString fileBeingSavedText(const QString &what, const QString &path);

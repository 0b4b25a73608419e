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
// A file that reads as cut off (a picture that does not decode) is most likely a save caught
// midway, and a save stalls longest just there: truncating a file whose old pages are still being
// written out, or a write held back by a busy disk or share, has been seen to keep a file short
// for 150 ms and more. Such a file must have stood still this long before it counts.
inline constexpr std::chrono::milliseconds cutTextSettleTime{500};
// The clock of a share may run behind this till's, so that a save's stamp looks older than it
// is: a cut file changed within this time is also waited for on this till's clock. A stamp
// further ahead of this till's clock than this tells nothing of when the file was saved.
inline constexpr std::chrono::seconds shareClockTolerance{10};
// How long a reader waits for a file to stand still before it gives up: a save of several
// megabytes over a slow share fits in it, and the cashier does not wait for the till much longer.
inline constexpr std::chrono::milliseconds stillReadBound{2000};
// How long a text that looks cut must stand unchanged before it counts (see textStoodStill): longer
// than a save is seen to stall inside a line, and short enough to leave a second or more of the
// bound for the save to end in.
inline constexpr std::chrono::milliseconds cutTextStillTime{1000};

// The waits in force: the two above. Tests that meet thousands of files cut on purpose, and never
// a save, shorten them for the whole program.
struct StillReadWaits {
    std::chrono::milliseconds textStill = cutTextStillTime;
    std::chrono::milliseconds bound = stillReadBound;
};
const StillReadWaits &stillReadWaits();
void shortenStillReadWaitsForTests(const StillReadWaits &waits);

// Whether the file open as `fd`, in state `before` when its read began, stood still to the end of
// the read, as far as its attributes tell. A file changed lately must also stay as it is until it
// has stood still for the settle time (the longer one when the reader found the file cut off,
// `mayBeCut`), which this waits.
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
    const auto deadline = std::chrono::steady_clock::now() + stillReadWaits().bound;
    for (;;) {
        if (auto result = read())
            return std::move(*result);
        countUnsettledRead();
        if (std::chrono::steady_clock::now() >= deadline)
            throw DataError(busyText());
        std::this_thread::sleep_for(std::min(saveSettleTime, stillReadWaits().bound));
    }
}

// A text file's time stamps and size, as fstat tells them, are hints: a share may show a change
// seconds late, in whole seconds, or stamped by a clock minutes off. So a text read to its end is
// acted on only when the text itself shows that it is whole: it ends at a line end or a Ctrl-Z, and
// holds as many bytes as the file is long. A text that stops elsewhere, an empty one, or one of
// another length than the file's is most likely a save caught midway, but it is also how a list
// saved without a final line end looks. Such a text counts once this till has seen the same text
// (its length and last bytes) stand unchanged for `cutTextStillTime` by its own clock; a text that
// stood so is remembered with the file's state, and a later read of it in that state counts at
// once.

// How a text read to its end ended.
struct TextEnd {
    const BytesTaken &taken; // from the file
    bool atLineEnd;          // at a line end or a Ctrl-Z; an empty text has none
    bool atEndOfTextMark;    // at a Ctrl-Z
};

// Whether the text read to its end from the file at `path`, open as `fd` and in state `before`
// when the read began, counts: the file stood still during the read, and the text shows it whole
// or has stood unchanged as said above, which this waits for (up to cutTextStillTime).
bool textStoodStill(const std::string &path, int fd, const FileState &before, const TextEnd &end);
bool textStoodStill(const std::string &path, const TextFile &file, const FileState &before);

// What `read` takes from the text file at `path`, in one pass over the open file, from a read
// that textStoodStill accepts. `read` returns nothing when the text shows a record cut by its
// end: such a read is never acted on, and the file is read again. Throws DataError as TextFile
// does, and `busyText()` as readWhileStill does.
template <typename Read, typename BusyText>
auto readTextFileWhileStill(const std::string &path, Read read, BusyText busyText) ->
    typename std::invoke_result_t<Read, TextFile &>::value_type
{
    return readWhileStill(
        [&]() -> std::invoke_result_t<Read, TextFile &> {
            TextFile file(path);
            const FileState before = fileStateOf(file.descriptor());
            auto result = read(file);
            if (!result || !textStoodStill(path, file, before))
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

// The text file reader over arbitrary bytes, against a plain line splitter.
#include "checks.h"
#include "plainlines.h"
#include "support.h"

#include "datafiles/textfile.h"

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// One file in memory, rewritten for every input; the reader opens it by its /proc path.
struct MemoryFile {
    int fd = -1;
    std::string path;
};

const MemoryFile &memoryFile()
{
    static const MemoryFile file = [] {
        const int fd = ::memfd_create("pokladna-textfile", MFD_CLOEXEC);
        require(fd >= 0, "memfd_create failed");
        return MemoryFile{fd, "/proc/self/fd/" + std::to_string(fd)};
    }();
    return file;
}

void rewriteMemoryFile(std::string_view bytes)
{
    const int fd = memoryFile().fd;
    require(::ftruncate(fd, 0) == 0, "ftruncate failed");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + written, bytes.size() - written, off_t(written));
        require(n > 0, "pwrite failed");
        written += std::size_t(n);
    }
}

void requireLinesFrom(TextFile &file, const std::vector<std::string> &lines, std::size_t first)
{
    for (std::size_t i = first; i < lines.size(); ++i) {
        require(!file.atEnd(), "at end before line " + std::to_string(i));
        require(file.readLine() == lines[i], "line " + std::to_string(i) + " differs");
    }
    require(file.atEnd(), "not at end after the last line");
    require(file.readLine().empty(), "reading at the end yields text");
    require(file.atEnd(), "reading at the end left the end");
}

// Looks ahead 1 to 4 lines at a time, as the length of the searched line says, and takes them.
void requirePeekedLines(TextFile &file, const std::vector<std::string> &lines, std::size_t ahead)
{
    std::size_t next = 0;
    for (auto peeked = file.peekLines(ahead); !peeked.empty(); peeked = file.peekLines(ahead)) {
        require(peeked.size() >= std::min(ahead, lines.size() - next),
                "fewer lines peeked at than asked for before line " + std::to_string(next));
        require(next + peeked.size() <= lines.size(), "more lines peeked at than there are");
        for (std::size_t i = 0; i < peeked.size(); ++i)
            require(peeked[i] == lines[next + i],
                    "peeked line " + std::to_string(next + i) + " differs");
        const std::size_t taken = std::min(ahead, peeked.size());
        file.takeLines(taken);
        next += taken;
    }
    require(next == lines.size(), "peeking ended before the last line");
    require(file.atEnd(), "not at end after peeking at the last line");
}

// The input: a control byte (low 5 bits the length of the searched line, bit 5 a small buffer,
// bits 6-7 lines read before the search), then with bit 5 a byte for the buffer's size (1 to 64
// bytes, so that lines and line ends straddle refills), then the searched line, then the file.
struct Layout {
    std::size_t bufferSize = TextFile::defaultBufferSize;
    std::string searched;
    std::size_t readBeforeSearch = 0;
    std::string_view file;
};

Layout layoutOf(FuzzInput input)
{
    Layout layout;
    if (input.empty())
        return layout;
    const std::uint8_t control = input[0];
    std::size_t offset = 1;
    if (control & 0x20 && input.size() >= 2) {
        layout.bufferSize = 1 + input[1] % 64;
        offset = 2;
    }
    layout.searched = std::string(bytesFrom(input, offset).substr(0, control & 0x1f));
    offset += layout.searched.size();
    layout.readBeforeSearch = control >> 6;
    layout.file = bytesFrom(input, offset);
    return layout;
}

} // namespace

void checkTextFile(FuzzInput input)
{
    const Layout layout = layoutOf(input);
    const std::vector<std::string> lines = plainLines(layout.file);
    rewriteMemoryFile(layout.file);

    TextFile whole(memoryFile().path, layout.bufferSize);
    requireLinesFrom(whole, lines, 0);
    whole.close();

    TextFile peeked(memoryFile().path, layout.bufferSize);
    requirePeekedLines(peeked, lines, 1 + layout.searched.size() % 4);
    peeked.close();

    TextFile searched(memoryFile().path, layout.bufferSize);
    const std::size_t skipped = std::min(layout.readBeforeSearch, lines.size());
    for (std::size_t i = 0; i < skipped; ++i)
        require(searched.readLine() == lines[i],
                "line " + std::to_string(i) + " differs before the search");
    const auto found =
        std::find(lines.begin() + std::ptrdiff_t(skipped), lines.end(), layout.searched);
    require(searched.skipPastLine(layout.searched) == (found != lines.end()),
            "the search disagrees with the line-by-line reading");
    requireLinesFrom(searched, lines,
                     found == lines.end() ? lines.size() : std::size_t(found - lines.begin()) + 1);
}

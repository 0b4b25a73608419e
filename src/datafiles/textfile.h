#pragma once

#include "datafiles/regularfile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a reader took from a file, as far as a later look can compare it with the file: how many
// bytes, and the last of them.
class BytesTaken {
public:
    static constexpr std::size_t lastKept = 64;

    void take(const char *bytes, std::size_t count);
    std::uint64_t count() const { return count_; }
    std::string_view last() const { return last_; }

private:
    std::uint64_t count_ = 0;
    std::string last_;
};

// A text file of the data folder, read line by line through one large buffer.
//
// A line ends at LF; CR LF ends it too, and a lone CR ends the line's text (what follows it up to
// the next LF is skipped). The first Ctrl-Z byte (0x1A) ends the text wherever it stands: inside a
// line it ends that line's text there, and nothing after it is read. The last line needs no line
// end, and a final line end brings no extra empty line. Reading at the end yields an empty text.
//
// Lines have no length limit. Memory stays bounded by the buffer and the longest line read or
// searched for; the file is never held whole, unless a TextFileCopy takes it.
class TextFileCopy;

class TextFile {
public:
    // A quarter of a MiB: the kernel copies into it and the search reads it while it is still in
    // the processor's second-level cache; a larger one measured slower.
    static constexpr std::size_t defaultBufferSize = std::size_t(256) << 10;

    // Opens the file for reading. Throws DataError: "File not found" for a missing file,
    // otherwise as RegularFile does, naming the file ("Cannot open file \"<full path>\".
    // Permission denied"), so a FIFO or a device is refused before it is read. `bufferSize` is
    // how much one read asks for at most; tests make it small to force refills.
    explicit TextFile(const std::string &path, std::size_t bufferSize = defaultBufferSize);
    ~TextFile();
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    // Reads from byte `offset` of the file on, which starts a line, instead of from its start;
    // before the first read only. A reader of one part of a large file starts where it begins.
    void startAt(std::uint64_t offset);

    // True when no byte of the text is left. Reading errors throw DataError naming the file with
    // the system's reason ("Cannot read file \"<full path>\". Input/output error"), here and in
    // the readers below.
    bool atEnd();
    std::string readLine();

    // Passes over lines until one whose text equals `line`, which is consumed too.
    // Returns false, at the end, when no such line is left. The result and the place it leaves
    // are exactly those of
    //     while (!atEnd()) if (readLine() == line) return true;  return false;
    // but the buffer is searched for the line instead of every line being cut out and compared.
    bool skipPastLine(std::string_view line);

    // The lines from the next unread one on, as views into the buffer, without reading them: at
    // least `count` unless the text ends before, and every further whole line the buffer holds.
    // Each is the text readLine would give. The views stay valid until this or another reader
    // is called again; takeLines keeps them. A reader of many lines cuts them out this way a
    // buffer at a time instead of copying each.
    std::span<const std::string_view> peekLines(std::size_t count);
    // Reads the first `count` lines the last peekLines gave, as readLine would.
    void takeLines(std::size_t count);

    // At the end: whether the text ended at a line end or a Ctrl-Z. A text that stops elsewhere,
    // or an empty one, may be a file cut short by a save in progress.
    bool endsWithLineEnd() const { return endsWithLineEnd_; }
    // Whether the text ended at a Ctrl-Z, which marks its end whatever follows in the file.
    bool endsAtEndOfTextMark() const { return endsAtMark_; }

    // What the reads took from the file so far.
    const BytesTaken &bytesTaken() const { return taken_; }

    // The open file, for asking the system about it (fstat).
    int descriptor() const { return file_.descriptor(); }

    // Releases the file; afterwards the file is at its end.
    void close();

private:
    bool fill();
    void skipPastLineEnd();
    bool takeUnreadLineIf(std::string_view line);
    bool takeLaterLineIf(std::string_view line);

    void startCut();

    RegularFile file_;
    TextFileCopy *copy_; // of this thread, when one was alive at the opening
    std::vector<char> buffer_;
    std::size_t begin_ = 0;        // first unread byte in buffer_
    std::size_t end_ = 0;          // one past the last byte of text in buffer_
    bool eof_ = false;             // no more text will come from the file
    bool endsWithLineEnd_ = false; // of the text read so far
    bool endsAtMark_ = false;      // the text ended at a Ctrl-Z
    BytesTaken taken_;
    std::uint64_t fills_ = 0; // how often the buffer's bytes were moved or read into

    // The lines cut out of the buffer by peekLines, and where the ones after them start; valid
    // while the buffer is as it was cut and begin_ is where takeLines left it.
    std::vector<std::string_view> cutTexts_;
    std::vector<std::size_t> cutNextStarts_;
    std::size_t cutTaken_ = 0;
    std::size_t uncut_ = 0;    // the first byte not cut into lines
    std::size_t cutBegin_ = 0; // begin_ as takeLines left it
    std::uint64_t cutAtFill_ = ~std::uint64_t(0);
};

// A copy of the text a TextFile reads, for a reader that keeps what one read of a file took
// (through a read function that opens the file itself). While it is alive, the TextFile opened last
// on its thread copies into it every byte of text it reads, up to a Ctrl-Z, as it reads it; a
// TextFile opened later starts the copy anew, so what is left is the last file's, and one opened
// before copies no more. The TextFile must not outlive it.
class TextFileCopy {
public:
    // `expectedSize` is reserved for the text, so that a file of that size is copied without the
    // copy being moved.
    explicit TextFileCopy(std::size_t expectedSize);
    ~TextFileCopy();
    TextFileCopy(const TextFileCopy &) = delete;
    TextFileCopy &operator=(const TextFileCopy &) = delete;

    // Whether the copy is the whole text: its file was read from its start to its end.
    bool whole() const { return fromStart_ && toEnd_; }
    // The text copied; the copy is empty afterwards.
    std::vector<char> takeText();

private:
    friend class TextFile;
    void restart(const TextFile *reader);

    TextFileCopy *outer_;              // the copy alive before this one on the thread
    const TextFile *reader_ = nullptr; // the one whose text is copied
    std::size_t expectedSize_;
    std::vector<char> text_;
    bool fromStart_ = false;
    bool toEnd_ = false;
};

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A text file of the data folder, read line by line through one large buffer.
//
// A line ends at LF; CR LF ends it too, and a lone CR ends the line's text (what follows it up to
// the next LF is skipped). The first Ctrl-Z byte (0x1A) ends the text. The last line needs no line
// end, and a final line end brings no extra empty line. Reading at the end yields an empty text.
class TextFile {
public:
    // Opens the file for reading. Throws DataError: "File not found" for a missing file,
    // otherwise the system's reason.
    explicit TextFile(const std::string &path);
    ~TextFile();
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    bool atEnd();
    std::string readLine();

    // Passes over lines until one whose text equals `line`, which is consumed too.
    // Returns false, at the end, when no such line is left.
    bool skipPastLine(std::string_view line);

    void close();

private:
    bool fill();

    int fd_ = -1;
    std::string path_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first unread byte in buffer_
    std::size_t end_ = 0;    // one past the last valid byte in buffer_
    bool eof_ = false;       // no more bytes will come from the file
};

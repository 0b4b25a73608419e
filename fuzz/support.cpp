#include "support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

void require(bool holds, const std::string &what)
{
    if (!holds)
        throw FuzzFailure(what);
}

std::string_view bytesFrom(FuzzInput input, std::size_t offset)
{
    if (offset >= input.size())
        return {};
    return {reinterpret_cast<const char *>(input.data()) + offset, input.size() - offset};
}

void writeWholeFile(const std::string &path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(fd >= 0, "cannot create " + path + ": " + std::strerror(errno));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            throw FuzzFailure("cannot write " + path + ": " + std::strerror(errno));
        }
        written += std::size_t(n);
    }
    ::close(fd);
}

namespace {

// Removes the directory when the process ends normally; a crashed run leaves it for inspection.
struct ScratchDirectory {
    std::string path;
    ScratchDirectory()
    {
        const char *base = std::getenv("TMPDIR");
        path = std::string(base && *base ? base : "/tmp") + "/pokladna-fuzz-XXXXXX";
        require(::mkdtemp(path.data()) != nullptr, "cannot create a scratch directory");
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

const std::string &scratchDirectory()
{
    static const ScratchDirectory directory;
    return directory.path;
}

std::vector<std::string> plainLines(std::string_view bytes)
{
    const std::string_view text = bytes.substr(0, std::min(bytes.find('\x1a'), bytes.size()));
    std::vector<std::string> lines;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t textEnd = std::min(text.find_first_of("\r\n", position), text.size());
        lines.emplace_back(text.substr(position, textEnd - position));
        const std::size_t lineFeed = text.find('\n', textEnd);
        position = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
    }
    return lines;
}

#include "support.h"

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

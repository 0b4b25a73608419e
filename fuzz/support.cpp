#include "support.h"

#include "datafiles/stillfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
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
    // A file is written whole before it is read and never saved meanwhile: a text that stops
    // mid-line, as most inputs do, is not waited for as a save would be.
    static const bool shortened = [] {
        shortenStillReadWaitsForTests(
            {.textStill = std::chrono::milliseconds(1), .bound = std::chrono::milliseconds(5)});
        return true;
    }();
    (void)shortened;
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
    // Dated an hour back, as a file the shop saved earlier: a reader waits for a file that has
    // only just changed, in case it is still being saved, and the checks would spend their time
    // waiting.
    timespec times[2] = {{0, UTIME_OMIT}, {}};
    ::clock_gettime(CLOCK_REALTIME, &times[1]);
    times[1].tv_sec -= 3600;
    ::futimens(fd, times);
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

// Reads a file with the checkout's own text-file reader, every line to the end, and prints how
// many lines it read: the floor under any check that reads a list as the checkout does.
//
//   read_lines FILE

#include "datafiles/error.h"
#include "datafiles/textfile.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: read_lines FILE\n", stderr);
        return 2;
    }
    try {
        TextFile file(argv[1]);
        long long lines = 0;
        // A buffer of lines at a time, as the check reads.
        for (auto peeked = file.peekLines(1); !peeked.empty(); peeked = file.peekLines(1)) {
            lines += static_cast<long long>(peeked.size());
            file.takeLines(peeked.size());
        }
        std::printf("%lld\n", lines);
    } catch (const DataError &error) {
        std::fprintf(stderr, "read_lines: %s\n", error.what());
        return 1;
    }
    return 0;
}

// Prints a file's size and modification time in nanoseconds, as the kernel's cached attributes
// give them (cached), or as statx with AT_STATX_FORCE_SYNC gives them, which asks the file
// system anew (sync):
//   statx-probe cached|sync FILE   ->   "SIZE MTIME_S MTIME_NS"
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("statx-probe cached|sync FILE\n", stderr);
        return 2;
    }
    const int flags = strcmp(argv[1], "sync") == 0 ? AT_STATX_FORCE_SYNC : AT_STATX_SYNC_AS_STAT;
    struct statx st;
    if (statx(AT_FDCWD, argv[2], flags, STATX_SIZE | STATX_MTIME, &st) != 0) {
        perror(argv[2]);
        return 1;
    }
    printf("%llu %lld %u\n", (unsigned long long)st.stx_size, (long long)st.stx_mtime.tv_sec,
           st.stx_mtime.tv_nsec);
    return 0;
}

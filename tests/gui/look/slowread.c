/* A share that is slow to answer, for looking at the real program: preloaded, every read of a
 * file whose name ends with $SLOW_READ_FILE (default "/data.txt") first sleeps $SLOW_READ_MS
 * milliseconds (default 15000), as a read from a stalled share does.
 *
 *   cc -shared -fPIC -o slowread.so slowread.c
 *   LD_PRELOAD=$PWD/slowread.so pokladna
 */
#define _GNU_SOURCE
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static int namesSlowFile(int fd)
{
    const char *file = getenv("SLOW_READ_FILE") ? getenv("SLOW_READ_FILE") : "/data.txt";
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    const size_t fileLength = strlen(file);
    return (size_t)length >= fileLength && strcmp(path + length - fileLength, file) == 0;
}

ssize_t read(int fd, void *buffer, size_t size)
{
    if (namesSlowFile(fd)) {
        const long ms = getenv("SLOW_READ_MS") ? atol(getenv("SLOW_READ_MS")) : 15000;
        const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&pause, NULL);
    }
    return syscall(SYS_read, fd, buffer, size);
}

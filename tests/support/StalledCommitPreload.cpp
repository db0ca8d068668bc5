// Preloaded into a test's server: a commit held up on the server's disk. While the file named
// by PLATEWELL_STALL_FLAG exists, the next write to a write-ahead log ("-wal" file) waits the
// milliseconds the file holds before it is made, and the file is removed: the commit that
// makes that write keeps its lock and stays unstored for that long, as behind a slow disk.
// Every other write, and every write while the file is absent, goes through at once.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool isLog(int fd)
{
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length < 4)
        return false;
    path[length] = '\0';
    return std::strcmp(path + length - 4, "-wal") == 0;
}

// The wait the flag asks for, taken once: the flag is gone afterwards.
long takeStall()
{
    const char* flag = std::getenv("PLATEWELL_STALL_FLAG");
    if (!flag || !*flag)
        return 0;
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, flag, O_RDONLY | O_CLOEXEC));
    if (fd < 0)
        return 0;
    char text[32] = {};
    const ssize_t got = ::syscall(SYS_read, fd, text, sizeof text - 1);
    ::syscall(SYS_close, fd);
    // Whoever removes it takes the stall: two writers never both wait.
    if (got <= 0 || ::unlink(flag) != 0)
        return 0;
    return std::strtol(text, nullptr, 10);
}

void stallBefore(int fd)
{
    if (!isLog(fd))
        return;
    const long ms = takeStall();
    if (ms <= 0)
        return;
    timespec wait{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

} // namespace

extern "C" {

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset)
{
    stallBefore(fd);
    return ::syscall(SYS_pwrite64, fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    return pwrite64(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    stallBefore(fd);
    return ::syscall(SYS_write, fd, buffer, count);
}

} // extern "C"

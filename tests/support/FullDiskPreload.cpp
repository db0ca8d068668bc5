// Preloaded into a test's server: a disk that fills up, for a test without the right to mount
// a small file system. While the flag file named by PLATEWELL_FULL_DISK_FLAG exists, every
// write that would make a file of the folder PLATEWELL_FULL_DISK_FOLDER larger fails with
// ENOSPC, as on a full disk; rewriting what a file already holds still succeeds, as it does
// there. Writes elsewhere, and every write while the flag is absent, go through unchanged.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool underFolder(int fd)
{
    const char* folder = std::getenv("PLATEWELL_FULL_DISK_FOLDER");
    if (!folder || !*folder)
        return false;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const size_t prefix = std::strlen(folder);
    return std::strncmp(path, folder, prefix) == 0 && path[prefix] == '/';
}

bool full()
{
    const char* flag = std::getenv("PLATEWELL_FULL_DISK_FLAG");
    struct stat st;
    return flag && *flag && ::stat(flag, &st) == 0;
}

// Whether a write of count bytes at offset (-1: the file's position) would grow the file.
bool refused(int fd, off_t offset, size_t count)
{
    if (count == 0 || !full() || !underFolder(fd))
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const off_t at = offset >= 0 ? offset : ::lseek(fd, 0, SEEK_CUR);
    return at < 0 || at + off_t(count) > st.st_size;
}

} // namespace

extern "C" {

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset)
{
    if (refused(fd, offset, count)) {
        errno = ENOSPC;
        return -1;
    }
    return ::syscall(SYS_pwrite64, fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    return pwrite64(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    if (refused(fd, -1, count)) {
        errno = ENOSPC;
        return -1;
    }
    return ::syscall(SYS_write, fd, buffer, count);
}

} // extern "C"

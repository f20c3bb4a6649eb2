#pragma once
// Opens files named by outside input (part files, parts lists, models) only when they are regular files: a FIFO
// without a writer blocks open(2) for good, and a device or socket is no file to read. Shared by the platform
// layers that open files (the C run-time's, MFC's and openNURBS's opens), which link no common library.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace Ky {

// open(2) with `flags`, refused (-1, errno EISDIR for a folder, ENXIO for any other file that is not regular)
// unless `path` names a regular file. The open itself never waits; the descriptor blocks as usual once open.
inline int OpenRegularFile(const char* path, int flags, mode_t mode = 0666)
{
    int fd = -1;
    do {
        fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;  // NOLINT(bugprone-branch-clone): two failures keep errno, each in its place in the order
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = ENXIO;
    else if ((flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// std::fopen's modes ("r", "wb", "a+", with "x" and "e") through OpenRegularFile; nullptr with errno on failure.
inline std::FILE* OpenRegularStream(const char* path, const char* mode)
{
    int access = O_RDONLY, extra = 0;
    switch (mode[0]) {
        case 'r':
            break;
        case 'w':
            access = O_WRONLY, extra = O_CREAT | O_TRUNC;
            break;
        case 'a':
            access = O_WRONLY, extra = O_CREAT | O_APPEND;
            break;
        default:
            errno = EINVAL;
            return nullptr;
    }
    for (const char* p = mode + 1; *p; ++p) {
        if (*p == '+') access = O_RDWR;
        if (*p == 'x') extra |= O_EXCL;
        if (*p == 'e') extra |= O_CLOEXEC;
    }
    const int fd = OpenRegularFile(path, access | extra);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, mode);
    if (!stream) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

}  // namespace Ky

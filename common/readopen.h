// Opening a file named by the user for reading without waiting on a FIFO.
// Opening a FIFO for reading blocks until some process opens it for writing,
// so a FIFO nobody writes would hold the program for ever. Here the open does
// not block; a FIFO (or pipe) is taken only when a writer holds it, which the
// first read tells (end of file at once: no writer; "try again": a writer that
// has not written yet). The byte that read may take is handed back.
#ifndef KIV_COMMON_READOPEN_H
#define KIV_COMMON_READOPEN_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kivfile {

// A descriptor with blocking reads (close-on-exec, never the controlling
// terminal), or -1 with errno set: ENXIO for a FIFO that no writer holds.
// *first: the first byte of a FIFO's data when it had to be read, else -1.
inline int OpenForReading(const char *path, int *first)
{
    *first = -1;
    int fd = path != nullptr ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) : -1;
    if (fd < 0) return -1;
    struct stat st;
    int failure = fstat(fd, &st) != 0 ? errno : 0;
    if (failure == 0 && S_ISFIFO(st.st_mode)) {
        unsigned char byte = 0;
        ssize_t n;
        do {
            n = read(fd, &byte, 1);
        } while (n < 0 && errno == EINTR);
        if (n == 1) *first = byte;
        else if (n == 0) failure = ENXIO;
        else if (errno != EAGAIN) failure = errno;
    }
    int flags = failure == 0 ? fcntl(fd, F_GETFL) : -1;
    if (failure == 0 && (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) failure = errno;
    if (failure != 0) {
        close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}

// The reason an open of OpenForReading failed, for a message.
inline const char *OpenForReadingError(int err)
{
    return err == ENXIO ? "a FIFO that no process writes" : strerror(err);
}

}  // namespace kivfile

#endif

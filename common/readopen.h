// Files named by the user, opened without waiting for ever and without
// reaching what the program opened itself.
//
// Descriptors: a path that leads to one of the process's own descriptors
// (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a
// link to one of these) is used only when that descriptor was open when the
// program started; a descriptor the program opened later (its lock file, a
// connection) is never a target. NoteStartDescriptors takes the note: call it
// first in main, before anything is opened. It also opens /dev/null on a
// standard descriptor (0-2) that was closed, so that no file the program
// opens later becomes its standard output by chance. A program that never
// calls it takes the note at its first use here.
//
// Reading: opening a FIFO for reading blocks until some process opens it for
// writing, so a FIFO nobody writes would hold the program for ever. Here the
// open does not block; a FIFO (or pipe) is taken only when a writer holds it,
// which the first read tells (end of file at once: no writer; "try again": a
// writer that has not written yet). The byte that read may take is handed
// back. ReadWithin bounds the wait for the rest (InputDeadline).
//
// Writing: a FIFO without a reader is tried again for a short while
// (kFifoReaderWaitMs unless main gives another bound) and then refused
// (ENXIO).
#ifndef KIV_COMMON_READOPEN_H
#define KIV_COMMON_READOPEN_H

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace kivfile {

// Descriptors below this number are noted at start; one at or above it
// counts as not open at start.
constexpr int kNotedDescriptors = 4096;
// How long the input of a file may keep the program waiting, all reads of
// one file together, unless main gives another bound.
constexpr int kInputDeadlineMs = 60000;
// How long a FIFO target is tried again while no process reads it.
constexpr int kFifoReaderWaitMs = 2000;
constexpr int kFifoRetryMs = 100;

struct StartNote {
  bool taken = false;
  int inputDeadlineMs = kInputDeadlineMs;
  int fifoReaderWaitMs = kFifoReaderWaitMs;
  unsigned char open[kNotedDescriptors / 8] = {};
};

inline StartNote& Noted() {
  static StartNote note;
  return note;
}

// Notes the descriptors open now and opens /dev/null on a closed standard
// descriptor (which stays noted as closed). inputDeadlineMs: the bound of
// ReadWithin's waits for this run.
inline void NoteStartDescriptors(int inputDeadlineMs = kInputDeadlineMs) {
  StartNote& note = Noted();
  note.taken = true;
  note.inputDeadlineMs = inputDeadlineMs;
  memset(note.open, 0, sizeof note.open);
  for (int fd = 0; fd < kNotedDescriptors; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) note.open[fd / 8] |= static_cast<unsigned char>(1u << (fd % 8));
  }
  for (int fd = 0; fd <= 2; ++fd) {
    if (note.open[0] & (1u << fd)) continue;
    int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

// Sets the bound of ReadWithin's waits for this run and leaves the note of
// the descriptors to their first use.
inline void SetInputDeadline(int inputDeadlineMs) { Noted().inputDeadlineMs = inputDeadlineMs; }

// Sets how long OpenStreamForWriting tries a FIFO target again while no
// process reads it, for this run.
inline void SetFifoReaderWait(int fifoReaderWaitMs) { Noted().fifoReaderWaitMs = fifoReaderWaitMs; }

// Whether fd was open at start (and still is).
inline bool WasOpenAtStart(int fd) {
  if (!Noted().taken) NoteStartDescriptors(Noted().inputDeadlineMs);
  if (fd < 0 || fd >= kNotedDescriptors) return false;
  return (Noted().open[fd / 8] & (1u << (fd % 8))) != 0 && fcntl(fd, F_GETFD) != -1;
}

// The folder part of a path ("." for a bare name, "/" for the root's).
inline std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace detail {

// Whether a folder is this process's (or one of its threads') descriptor
// folder: /proc/<pid>/fd or /proc/<pid>/task/<tid>/fd once resolved.
inline bool isOwnDescriptorFolder(const std::string& folder) {
  char resolved[PATH_MAX];
  if (realpath(folder.c_str(), resolved) == nullptr) return false;
  char own[64];
  int n = snprintf(own, sizeof own, "/proc/%d/", static_cast<int>(getpid()));
  if (n <= 0 || strncmp(resolved, own, static_cast<size_t>(n)) != 0) return false;
  const char* rest = resolved + n;
  if (strcmp(rest, "fd") == 0) return true;
  if (strncmp(rest, "task/", 5) != 0) return false;
  rest += 5;
  if (*rest < '0' || *rest > '9') return false;
  while (*rest >= '0' && *rest <= '9') ++rest;
  return strcmp(rest, "/fd") == 0;
}

inline int64_t nowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace detail

// The descriptor of this process that path leads to through its links, or
// -1 when it leads to none (also for a loop or an unreadable link).
inline int DescriptorNamed(const char* path) {
  if (path == nullptr || *path == '\0') return -1;
  std::string current = path;
  for (int hop = 0; hop <= 40; ++hop) {
    size_t slash = current.rfind('/');
    std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
    if (!name.empty() && name.size() < 10 && name.find_first_not_of("0123456789") == std::string::npos &&
        detail::isOwnDescriptorFolder(FolderOf(current))) {
      return atoi(name.c_str());
    }
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return -1;
    char link[PATH_MAX];
    ssize_t n = readlink(current.c_str(), link, sizeof link - 1);
    if (n <= 0) return -1;
    link[n] = '\0';
    current = link[0] == '/' ? std::string(link) : FolderOf(current) + "/" + link;
  }
  return -1;
}

// The descriptor a path leads to when it was open at start (>= 0); -1 with
// errno EBADF when it leads to a descriptor that was not; -1 with errno 0
// when it leads to no descriptor.
inline int HeldDescriptor(const char* path) {
  int fd = DescriptorNamed(path);
  if (fd >= 0 && WasOpenAtStart(fd)) return fd;
  errno = fd >= 0 ? EBADF : 0;
  return -1;
}

// Whether fd is the same file as standard output (device and inode).
inline bool SameFileAsStandardOutput(int fd) {
  struct stat a, b;
  return fd >= 0 && fstat(fd, &a) == 0 && fstat(STDOUT_FILENO, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The same for a path (false when it cannot be reached).
inline bool PathIsStandardOutput(const char* path) {
  struct stat a, b;
  return path != nullptr && stat(path, &a) == 0 && fstat(STDOUT_FILENO, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// The end of the input wait of a file opened now (a monotonic time in ms).
inline int64_t InputDeadline() { return detail::nowMs() + Noted().inputDeadlineMs; }
// The bound of a run's input wait in whole seconds, for messages.
inline int InputDeadlineSeconds() { return (Noted().inputDeadlineMs + 999) / 1000; }

// read(2) that waits no longer than deadline (InputDeadline): bytes read, 0
// at the end, -1 with errno set (ETIMEDOUT when no input came in time).
// Signals that do not end the program do not end the wait early.
inline ssize_t ReadWithin(int fd, void* buffer, size_t size, int64_t deadline) {
  for (;;) {
    int64_t left = deadline - detail::nowMs();
    if (left <= 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    struct pollfd p = {fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return -1;
    if (ready == 0) continue;
    ssize_t n = read(fd, buffer, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return n;
  }
}

// A descriptor with blocking reads (close-on-exec, never the controlling
// terminal), or -1 with errno set: ENXIO for a FIFO that no writer holds,
// EBADF for a descriptor that was not open at start.
// *first: the first byte of a FIFO's data when it had to be read, else -1.
inline int OpenForReading(const char* path, int* first) {
  *first = -1;
  if (path != nullptr && HeldDescriptor(path) < 0 && errno == EBADF) return -1;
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
    if (n == 1)
      *first = byte;
    else if (n == 0)
      failure = ENXIO;
    else if (errno != EAGAIN)
      failure = errno;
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

// Opens a FIFO, socket or device for writing (close-on-exec, never the
// controlling terminal, blocking writes): a FIFO without a reader is tried
// again for the run's FIFO reader wait, then -1 with errno ENXIO.
inline int OpenStreamForWriting(const char* path) {
  int64_t end = detail::nowMs() + Noted().fifoReaderWaitMs;
  for (;;) {
    int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      int flags = fcntl(fd, F_GETFL);
      if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
      int saved = errno;
      close(fd);
      errno = saved;
      return -1;
    }
    if (errno != ENXIO || detail::nowMs() >= end) return -1;
    struct timespec pause = {0, kFifoRetryMs * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

// The reason an open of OpenForReading failed, for a message.
inline const char* OpenForReadingError(int err) {
  if (err == ENXIO) return "a FIFO that no process writes";
  if (err == EBADF) return "the descriptor it names was not open when the program started";
  if (err == ETIMEDOUT) return "no input came in time";
  return strerror(err);
}

// The reason a target could not be opened for writing, for a message.
inline const char* OpenForWritingError(int err) {
  if (err == ENXIO) return "a FIFO that no process reads";
  if (err == EBADF) return "the descriptor it names was not open when the program started";
  return strerror(err);
}

}  // namespace kivfile

#endif

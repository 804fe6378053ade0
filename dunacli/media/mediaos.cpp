/*
 * Routes the media code's system calls through one replaceable MediaOs object, which is the POSIX
 * one until SetOs installs another. The block count and the full-length read and write helpers go
 * through Os(), so a replacement sees their calls too.
 */
#include "media/mediaos.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace media {

int PosixMediaOs::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags | O_LARGEFILE | O_CLOEXEC, mode);
}
int PosixMediaOs::Close(int fd) { return ::close(fd); }
off64_t PosixMediaOs::Seek(int fd, off64_t offset, int whence) { return ::lseek64(fd, offset, whence); }
ssize_t PosixMediaOs::Read(int fd, void* buf, size_t n) { return ::read(fd, buf, n); }
ssize_t PosixMediaOs::Write(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }
int PosixMediaOs::Ioctl(int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); }
int PosixMediaOs::Stat(const char* path, struct stat* st) { return ::stat(path, st); }

int PosixMediaOs::RunPipeline(const char* command, std::string* output) {
  output->clear();
  FILE* p = ::popen(command, "r");
  if (!p) return -1;
  int c;
  while ((c = std::fgetc(p)) != EOF) output->push_back(char(c));
  ::pclose(p);
  return 0;
}

namespace {
PosixMediaOs g_posix;
MediaOs* g_os = &g_posix;
}  // namespace

MediaOs& Os() { return *g_os; }

// Null restores the POSIX object. The previous pointer is returned so the caller can put it back;
// ownership does not change hands.
MediaOs* SetOs(MediaOs* os) {
  MediaOs* old = g_os;
  g_os = os ? os : &g_posix;
  return old;
}

// A partial last block is not counted: 1000 bytes at 512 give 1. The file offset is left at the
// end, so seek before reading.
int64_t WholeBlocks(int fd, uint32_t blockSize) {
  off64_t bytes = Os().Seek(fd, 0, SEEK_END);
  if (bytes < 0 || blockSize == 0) return -1;
  return int64_t(uint64_t(bytes) / blockSize);
}

ssize_t ReadFull(int fd, void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = Os().Read(fd, static_cast<char*>(buf) + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      // Bytes already read outrank the error, so a short count can mean end of file or a failure.
      return done ? ssize_t(done) : -1;
    }
    if (r == 0) break;
    done += size_t(r);
  }
  return ssize_t(done);
}

ssize_t WriteFull(int fd, const void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = Os().Write(fd, static_cast<const char*>(buf) + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      // Unlike ReadFull, an error after a partial write reports -1, and the bytes already written
      // stay in place.
      return -1;
    }
    if (w == 0) return done ? -1 : 0;
    done += size_t(w);
  }
  return ssize_t(n);
}

}  // namespace media

// The operating-system calls the media readers make, behind one interface so
// that drives can be replaced by in-memory fakes and errors injected.
//
// Every call keeps the POSIX convention: -1 (or a null result) with errno set.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace media {

class MediaOs {
 public:
  virtual ~MediaOs() = default;
  virtual int Open(const char* path, int flags, mode_t mode = 0644) = 0;
  virtual int Close(int fd) = 0;
  virtual off64_t Seek(int fd, off64_t offset, int whence) = 0;
  virtual ssize_t Read(int fd, void* buf, size_t n) = 0;
  virtual ssize_t Write(int fd, const void* buf, size_t n) = 0;
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual int Stat(const char* path, struct stat* st) = 0;
  // Runs a shell pipeline and collects its standard output; -1 when it
  // cannot be started.
  virtual int RunPipeline(const char* command, std::string* output) = 0;
};

// The real system.
class PosixMediaOs : public MediaOs {
 public:
  int Open(const char* path, int flags, mode_t mode) override;
  int Close(int fd) override;
  off64_t Seek(int fd, off64_t offset, int whence) override;
  ssize_t Read(int fd, void* buf, size_t n) override;
  ssize_t Write(int fd, const void* buf, size_t n) override;
  int Ioctl(int fd, unsigned long request, void* arg) override;
  int Stat(const char* path, struct stat* st) override;
  int RunPipeline(const char* command, std::string* output) override;
};

// The interface every reader uses; the real system unless replaced.
MediaOs& Os();
// Replaces the interface (null restores the real system); returns the old one.
MediaOs* SetOs(MediaOs* os);

// Reads until n bytes or end of file; the count read, or -1 when the first
// read fails (a failure after some bytes gives the bytes read so far).
ssize_t ReadFull(int fd, void* buf, size_t n);
// Writes all n bytes (short writes continued); n, 0 when nothing could be
// written at all, or -1 when a write failed.
ssize_t WriteFull(int fd, const void* buf, size_t n);

// Whether blocks lba .. lba + count - 1 all lie on a medium of the given
// number of blocks; nothing outside it may be read or written.
inline bool InsideMedium(uint32_t lba, uint32_t count, uint64_t blocks) { return uint64_t(lba) + count <= blocks; }
// The whole blocks of an open file or device (its size found by a seek to
// its end), -1 when the size cannot be found.
int64_t WholeBlocks(int fd, uint32_t blockSize);

// Splits pipeline output into lines (a last line without its end counts).
template <typename F>
void ForEachLine(const std::string& text, F f) {
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      f(line);
      line.clear();
    } else
      line.push_back(c);
  }
  if (!line.empty()) f(line);
}

}  // namespace media

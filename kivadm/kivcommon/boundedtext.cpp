// The bounded text reader: the file is copied into memory with its limits
// checked as it comes, then handed out as a stream of its own.
#include "kivcommon/boundedtext.h"

#include "common/readopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace {

struct Copy {
  std::string data;
  size_t at = 0;
};

// Hands out the next stretch of the copy and moves at forward. With 10000 bytes held and requests
// of 4096, the calls return 4096, 4096, 1808 and then 0, which stdio takes as the end of the file.
ssize_t copyRead(void* cookie, char* buffer, size_t size) {
  Copy* copy = static_cast<Copy*>(cookie);
  size_t n = std::min(size, copy->data.size() - copy->at);
  memcpy(buffer, copy->data.data() + copy->at, n);
  copy->at += n;
  return static_cast<ssize_t>(n);
}

// Runs from fclose on the stream, which owns the copy from the moment fopencookie succeeds.
int copyClose(void* cookie) {
  delete static_cast<Copy*>(cookie);
  return 0;
}

std::string g_reason;

// Records why the open failed and returns null.
FILE* refused(const std::string& reason) {
  g_reason = reason;
  return nullptr;
}

}  // namespace

// The pointer is into g_reason, so it holds only until the next BoundedTextOpen.
const char* BoundedTextReason(void) { return g_reason.c_str(); }

FILE* BoundedTextOpen(const char* path, size_t lineLimit, size_t fileLimit, int* status, int* line) {
  *status = BOUNDED_TEXT_UNREADABLE;
  *line = 0;
  // A FIFO without a writer is refused rather than waited for.
  int first = -1;
  g_reason.clear();
  int fd = kivfile::OpenForReading(path, &first);
  if (fd < 0) return refused(kivfile::OpenForReadingError(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return refused("it is a folder");
  }
  Copy* copy = new (std::nothrow) Copy;
  if (copy == nullptr) {
    close(fd);
    return refused(strerror(ENOMEM));
  }
  size_t lineLength = 0;
  int lineNumber = 1;
  char chunk[8192];
  size_t pending = 0;  // the byte the open read, first in the chunk
  if (first >= 0) chunk[pending++] = static_cast<char>(first);
  // Taken once, before the loop, so that all reads share one end time instead of each getting a
  // fresh one.
  const int64_t deadline = kivfile::InputDeadline();
  for (;;) {
    ssize_t n = kivfile::ReadWithin(fd, chunk + pending, sizeof chunk - pending, deadline);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (errno == ETIMEDOUT) *status = BOUNDED_TEXT_NO_INPUT;
      break;
    }
    // The byte from the open joins the first read's count. For a one-byte input the read gives 0
    // and n becomes 1, so the byte is kept and the end is seen on the next turn.
    n += static_cast<ssize_t>(pending);
    pending = 0;
    if (n == 0) {
      *status = BOUNDED_TEXT_OK;
      break;
    }
    bool stop = false;
    // lineLength lives outside the loop because a line may span chunks. A carriage return counts,
    // a line feed does not.
    for (ssize_t i = 0; i < n && !stop; ++i) {
      if (chunk[i] == '\n') {
        lineLength = 0;
        ++lineNumber;
      } else if (++lineLength > lineLimit) {
        *status = BOUNDED_TEXT_LINE_TOO_LONG;
        *line = lineNumber;
        stop = true;
      }
    }
    if (stop) break;
    // Tested before the append, so the copy never grows past fileLimit; a file of exactly that
    // size passes.
    if (copy->data.size() + static_cast<size_t>(n) > fileLimit) {
      *status = BOUNDED_TEXT_TOO_LARGE;
      break;
    }
    copy->data.append(chunk, static_cast<size_t>(n));
  }
  // Saved before close, which may change errno; the default case below reports it.
  int readError = errno;
  close(fd);
  if (*status != BOUNDED_TEXT_OK) {
    delete copy;
    switch (*status) {
      case BOUNDED_TEXT_LINE_TOO_LONG:
        return refused("line " + std::to_string(*line) + " is longer than " + std::to_string(lineLimit) +
                       " characters");
      case BOUNDED_TEXT_TOO_LARGE:
        return refused("it is larger than " + std::to_string(fileLimit) + " bytes");
      case BOUNDED_TEXT_NO_INPUT:
        return refused("no input came within " + std::to_string(kivfile::InputDeadlineSeconds()) + " seconds");
      default:
        return refused(strerror(readError));
    }
  }
  // Without write and seek functions the stream can only be read forward.
  cookie_io_functions_t functions = {copyRead, nullptr, nullptr, copyClose};
  FILE* stream = fopencookie(copy, "r", functions);
  if (stream == nullptr) {
    delete copy;
    *status = BOUNDED_TEXT_UNREADABLE;
    g_reason = strerror(ENOMEM);
  }
  return stream;
}

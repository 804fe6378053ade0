/*
 * Reads a local file into a caller's buffer after checking its type and size. UploadCheckPath and
 * UploadRead put their stat results through the same judge function, so the path and the opened
 * descriptor obey the same rules. UploadRead repeats the check itself and does not depend on an
 * earlier lookup. Failures are traced with the caller's site.
 */
#include "accessors/upload.h"

#include "accessors/output.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

AccessorStatus judge(const struct stat& st, size_t limit, AccessorStatus tooLarge) {
  if (!S_ISREG(st.st_mode)) return ACCESSOR_NOT_REGULAR_FILE;
  // The limit is exclusive: with 1024, a file of 1023 bytes passes and one of 1024 is refused.
  if (st.st_size < 0 || size_t(st.st_size) >= limit) return tooLarge;
  return ACCESSOR_SUCCESS;
}

void traceOpenFailed(const char* path, AccSite site) {
  TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Unable to open file for reading: %s\n", site.file, site.line,
                  path);
}

}  // namespace

AccessorStatus UploadCheckPath(const char* path, size_t limit, AccessorStatus tooLarge, AccSite site) {
  struct stat st;
  if (::stat(path, &st) != 0) {
    TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Error while attempting to stat %s\n\n", site.file, site.line,
                    path);
    return ACCESSOR_NOT_REGULAR_FILE;
  }
  AccessorStatus rc = judge(st, limit, tooLarge);
  return rc ? AccFail(rc, site) : ACCESSOR_SUCCESS;
}

AccessorStatus UploadRead(const char* path, size_t limit, AccessorStatus tooLarge, uint8_t* data, size_t* count,
                          AccSite site) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the type check could
  // refuse it.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    traceOpenFailed(path, site);
    return ACCESSOR_FILE_OPEN_FAILED;
  }
  struct stat st;
  // The path may name another file by now, so the descriptor is judged, not the path.
  AccessorStatus rc = ::fstat(fd, &st) == 0 ? judge(st, limit, tooLarge) : ACCESSOR_NOT_REGULAR_FILE;
  size_t got = 0;
  // The cap holds even if the file grows after the check. A limit of 0 never reaches the
  // subtraction, because judge refuses every size then.
  while (!rc && got < limit - 1) {
    ssize_t n = ::read(fd, data + got, limit - 1 - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (rc) return AccFail(rc, site);
  if (got == 0) {
    traceOpenFailed(path, site);
    return ACCESSOR_FILE_EMPTY;
  }
  *count = got;
  return ACCESSOR_SUCCESS;
}

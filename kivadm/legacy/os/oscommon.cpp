/*
 * Supplies the system layer of the library: a mutex, the trace log, clocks and sleeping, the frame
 * checksum, and the client side of the local controller service. KivClientConnection puts a header
 * in front of each message and sends it through an OSCommonPipe, a Unix-domain stream socket; on
 * reading, the header's type decides what follows. Connect must come before Write and Read, which
 * return 0 without a pipe. Timed waits on descriptors go through OSCommonWaitFd with absolute
 * deadlines from OSCommonMonotonicMs, so several steps can share one limit.
 */
#include "legacy/os/oscommon.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "common/byteorder.h"

namespace kivlegacy {

// ---------------------------------------------------------------- mutex

OSCommonCriticalSection::OSCommonCriticalSection() { init(); }
OSCommonCriticalSection::~OSCommonCriticalSection() { uninit(); }

// An existing mutex is kept, so a repeated call cannot replace one that is in use. When memory is
// short mutex_ stays null, and lock tries again.
void OSCommonCriticalSection::init() {
  if (mutex_) return;
  auto* m = static_cast<pthread_mutex_t*>(std::malloc(sizeof(pthread_mutex_t)));
  if (!m) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_OSCOMMON, "Failed to allocate memory for mutex object\n");
    return;
  }
  // Default attributes make no recursive mutex: a thread must not call lock again before its
  // unlock.
  pthread_mutex_init(m, nullptr);
  mutex_ = m;
}

void OSCommonCriticalSection::lock() {
  if (!mutex_) init();
  if (mutex_) pthread_mutex_lock(mutex_);
}

void OSCommonCriticalSection::unlock() {
  if (mutex_) pthread_mutex_unlock(mutex_);
}

// No thread may hold or wait for the mutex here, since destroying a locked one is undefined.
// Clearing mutex_ lets a later lock create a new one.
void OSCommonCriticalSection::uninit() {
  if (!mutex_) return;
  pthread_mutex_destroy(mutex_);
  std::free(mutex_);
  mutex_ = nullptr;
}

// ---------------------------------------------------------------- trace

OSCommonTrace tracelog;

OSCommonTrace::~OSCommonTrace() { delete cs_; }

const char* OSCommonTraceComponentName(uint32_t component) {
  switch (component) {
    case TRACE_COMP_OSCOMMON:
      return "LinuxOSCommonSvc";
    case TRACE_COMP_KIVACCESS:
      return "KivAccessApi";
    case TRACE_COMP_LIBKIV:
      return "Libkiv";
    case TRACE_COMP_XMLTCP:
      return "LibkivXmlTcpXport";
    default:
      return "Unknown";
  }
}

// Returns a pointer into path, not a copy, so it lives only as long as path does. "os/a.cpp" gives
// "a.cpp", and a path ending in a slash gives an empty text.
const char* OSCommonBaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

int OSCommonTrace::LogMessage(uint32_t component, uint32_t level, const char* format, ...) {
  // An empty mask means that no message can pass the test below, so the formatting is skipped.
  if (level_ == 0 || target_ == 0 || component_ == 0) return 0;
  if (!cs_) cs_ = new OSCommonCriticalSection();
  // line_ is shared by all callers, so the lock covers both building the line and printing it.
  cs_->lock();
  int n = std::snprintf(line_, sizeof line_, "%08d ", static_cast<int>(OSCommonGetTickCount()));
  if (n < 0) n = 0;
  if (static_cast<size_t>(n) < sizeof line_) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line_ + n, sizeof line_ - n, format, ap);
    va_end(ap);
  }
  // Level and component are bit masks that must each share a bit with the configured ones; bit 0
  // of target_ selects stdout. A line that fails the test has still been formatted into line_.
  if ((level & level_) && (component & component_) && (target_ & 1)) {
    std::fputs(line_, stdout);
    std::fflush(stdout);
  }
  cs_->unlock();
  return 0;
}

// ---------------------------------------------------------------- time

uint32_t OSCommonGetTickCount() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  uint64_t secs = static_cast<uint64_t>(tv.tv_sec) - 1040688000ull;
  // Keeping the low 32 bits makes the count wrap about every 49.7 days. It also follows the wall
  // clock and jumps when that is set, so deadlines use OSCommonMonotonicMs instead.
  return static_cast<uint32_t>(secs * 1000u + static_cast<uint64_t>(tv.tv_usec) / 1000u);
}

uint64_t OSCommonMonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void OSCommonSleep(int ms) {
  if (ms <= 0) return;
  struct timespec req;
  req.tv_sec = ms / 1000;
  // tv_nsec must stay below one second, hence the split: 2500 ms becomes 2 s and 500000000 ns.
  req.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  struct timespec rem;
  // A signal ends nanosleep early and leaves the rest in rem, which is then slept. After ten
  // resumes a further signal ends the sleep before its time.
  for (int resumes = 0; nanosleep(&req, &rem) != 0 && errno == EINTR && resumes < 10; ++resumes) req = rem;
}

uint8_t OSCommonGetChecksum(const void* data, int length) {
  if (!data || length <= 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_OSCOMMON, "OSCommonGetChecksum: Invalid parameters!\n");
    return 0;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  uint8_t sum = 0;
  for (int i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + p[i]);
  // The negated sum makes the data plus its checksum add up to 0 modulo 256: bytes 0x05 and 0x02
  // give 0xf9, and 0x07 + 0xf9 = 0x100.
  return static_cast<uint8_t>(0u - sum);
}

// ---------------------------------------------------------------- service header

void KivServiceHeaderEncode(const KivServiceMessageHeader& h, uint8_t out[KIV_SERVICE_HEADER_SIZE]) {
  // The fields are written byte by byte in little-endian order at offsets 0, 4 and 8, so neither
  // host byte order nor struct padding affects the wire format.
  wire::putLe32(out, h.signature);
  wire::putLe32(out + 4, h.type);
  wire::putLe32(out + 8, h.length);
}

KivServiceMessageHeader KivServiceHeaderDecode(const uint8_t in[KIV_SERVICE_HEADER_SIZE]) {
  return KivServiceMessageHeader{wire::getLe32(in), wire::getLe32(in + 4), wire::getLe32(in + 8)};
}

// ---------------------------------------------------------------- pipe

namespace {
std::string g_socketFolder = KIV_SERVICE_FOLDER;

}  // namespace

// Returns 1 when ready, 0 on time-out, -1 on error. A closed or failed descriptor also counts as
// ready, and the caller's next socket call tells which it is.
int OSCommonWaitFd(int fd, short events, uint64_t deadline) {
  for (;;) {
    uint64_t now = OSCommonMonotonicMs();
    // The rest is worked out anew on each pass, so signals cannot stretch the wait. A deadline
    // already past still gets one look with a zero time-out.
    int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
    struct pollfd p = {fd, events, 0};
    int r = poll(&p, 1, left);
    if (r > 0) return 1;
    if (r == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

// Takes effect at the next Create; pipes already connected keep their socket. Null restores the
// default folder.
void OSCommonPipeSetSocketFolder(const char* folder) { g_socketFolder = folder ? folder : KIV_SERVICE_FOLDER; }

const char* OSCommonPipeSocketFolder() { return g_socketFolder.c_str(); }

OSCommonPipe::OSCommonPipe() { std::memset(name_, 0, sizeof name_); }
OSCommonPipe::~OSCommonPipe() { Close(); }

int OSCommonPipe::Create(const char* name) {
  if (!name || std::strlen(name) >= sizeof name_) return -3;
  std::snprintf(name_, sizeof name_, "%s", name);
  struct sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  int n = std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/.%s", g_socketFolder.c_str(), name);
  // A cut path would name a different socket, so it is refused instead of tried.
  if (n < 0 || static_cast<size_t>(n) >= sizeof addr.sun_path) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_OSCOMMON, "Socket path too long\n");
    return -1;
  }
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_OSCOMMON, "Unable to create socket\n");
    fd_ = -1;
    return -1;
  }
  if (connect(fd_, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_OSCOMMON, "Failed to connect to server\n");
    close(fd_);
    fd_ = -1;
    return -1;
  }
  return 0;
}

int OSCommonPipe::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  return 0;
}

int OSCommonPipe::Read(void* buffer, uint32_t length, uint32_t waitMs) {
  if (fd_ < 0 || !buffer || length == 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_OSCOMMON, "Invalid parameters passed into Read!, fd = %d, length = %u\n", fd_,
                       length);
    return -3;
  }
  auto* p = static_cast<uint8_t*>(buffer);
  const uint64_t deadline = OSCommonMonotonicMs() + waitMs;
  uint32_t got = 0;
  int emptyReads = 0;
  while (got < length) {
    int w = OSCommonWaitFd(fd_, POLLIN, deadline);
    // A time-out gives -2 even when part of the data is already in buffer; those bytes are gone
    // from the socket.
    if (w == 0) return -2;
    if (w < 0) return -1;
    ssize_t r = recv(fd_, p + got, length - got, MSG_DONTWAIT);
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return -1;
    }
    if (r == 0) {
      // The service closed the connection: nothing more will come.
      if (got > 0) return static_cast<int>(got);
      // A closed socket polls as ready at once, so these looks follow each other without delay,
      // and the eleventh empty one returns 0.
      if (++emptyReads >= 11) return 0;
      continue;
    }
    got += static_cast<uint32_t>(r);
  }
  return static_cast<int>(got);
}

int OSCommonPipe::Write(const void* buffer, uint32_t length) {
  lastSent_ = 0;
  if (fd_ < 0 || !buffer || length == 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_OSCOMMON,
                       "Invalid parameters passed into Write!, fd = %d, pBuff = 0x%08lx, length = %u\n", fd_,
                       static_cast<unsigned long>(reinterpret_cast<uintptr_t>(buffer)), length);
    return -3;
  }
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (lastSent_ < length) {
    // The socket is in blocking mode, so this waits for as long as the service has no room.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
    ssize_t r = send(fd_, p + lastSent_, length - lastSent_, MSG_NOSIGNAL);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    lastSent_ += static_cast<uint32_t>(r);
  }
  return static_cast<int>(length);
}

// ---------------------------------------------------------------- service client

KivClientConnection::~KivClientConnection() { Close(); }

int KivClientConnectLimitMs(int waitMs) {
  if (waitMs < 0) return KIV_CONNECT_FOREVER_LIMIT_MS;
  return waitMs;
}

// Returns 0 at once when already connected. A wait of 0 makes a single attempt and returns its
// status; otherwise attempts repeat until the limit and end in -2.
int KivClientConnection::Connect(int waitMs) {
  if (pipe_) return 0;
  const int limit = KivClientConnectLimitMs(waitMs);
  const uint64_t start = OSCommonMonotonicMs();
  for (;;) {
    auto* pipe = new OSCommonPipe();
    int st = pipe->Create(KIV_SERVICE_NAME);
    if (st == 0) {
      pipe_ = pipe;
      return 0;
    }
    delete pipe;
    if (waitMs == 0) return st;
    // The limit is checked after an attempt and before the pause, so at least one attempt is made
    // and the total can run over by a pause and one more attempt.
    if (OSCommonMonotonicMs() - start >= static_cast<uint64_t>(limit)) return -2;
    OSCommonSleep(KIV_CONNECT_RETRY_PAUSE_MS);
  }
}

int KivClientConnection::Write(const void* data, uint32_t length) {
  lastSent_ = 0;
  if (!pipe_ || !data || length == 0) return 0;
  // Header and data share one buffer so that they leave in a single pipe write.
  std::string buf(KIV_SERVICE_HEADER_SIZE + static_cast<size_t>(length), '\0');
  auto* b = reinterpret_cast<uint8_t*>(&buf[0]);
  KivServiceHeaderEncode({KIV_SERVICE_SIGNATURE, KIV_SERVICE_MSG_DATA, length}, b);
  std::memcpy(b + KIV_SERVICE_HEADER_SIZE, data, length);
  int r = pipe_->Write(b, static_cast<uint32_t>(buf.size()));
  // This count includes the header, while a successful return value is the data length alone.
  lastSent_ = pipe_->LastWriteSent();
  if (r == static_cast<int>(buf.size())) return static_cast<int>(length);
  return r;
}

int KivClientConnection::Read(void* buffer, uint32_t size, int waitMs) {
  if (!pipe_ || !buffer || size == 0) return 0;
  // One deadline for the header and what follows it.
  const uint64_t deadline = OSCommonMonotonicMs() + static_cast<uint64_t>(waitMs < 0 ? 0 : waitMs);
  // Gives what is left of the shared deadline: with a wait of 5000 ms and a header that took 1200
  // ms, the data gets 3800 ms.
  auto wait = [deadline]() -> uint32_t {
    uint64_t now = OSCommonMonotonicMs();
    return now >= deadline ? 0u : static_cast<uint32_t>(deadline - now);
  };
  uint8_t hb[KIV_SERVICE_HEADER_SIZE];
  int r = pipe_->Read(hb, sizeof hb, wait());
  if (r < 0) return r;
  if (r != static_cast<int>(sizeof hb)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_KIVACCESS, "Short message header [%d]\n", r);
    return 0;
  }
  KivServiceMessageHeader h = KivServiceHeaderDecode(hb);
  if (h.signature != KIV_SERVICE_SIGNATURE) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_KIVACCESS, "Invalid message signature 0x%08x\n", h.signature);
    return 0;
  }
  if (h.type == KIV_SERVICE_MSG_DATA) {
    // The length comes from the service, so it is checked against the caller's room before
    // anything is stored in buffer.
    if (h.length > size) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_KIVACCESS, "Buffer too small for message [%u > %u]\n", h.length, size);
      return 0;
    }
    r = pipe_->Read(buffer, h.length, wait());
    if (r >= 0 && static_cast<uint32_t>(r) != h.length) {
      // The service closed in the middle of a message: never hand out a cut one.
      LIBKIV_TRACE_ERROR(TRACE_COMP_KIVACCESS, "Short message data [%d of %u]\n", r, h.length);
      return 0;
    }
    return r;
  }
  if (h.type == KIV_SERVICE_MSG_STATUS) {
    uint8_t sb[4];
    r = pipe_->Read(sb, sizeof sb, wait());
    // A time-out or error here also gives 0, unlike in the header and data reads, which pass the
    // pipe's negative code on.
    if (r != static_cast<int>(sizeof sb)) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_KIVACCESS, "Short status message [%d]\n", r);
      return 0;
    }
    // The four bytes are taken as a signed number and become the return value: 0xffffffff gives
    // -1. The caller's buffer is not touched.
    return static_cast<int32_t>(wire::getLe32(sb));
  }
  return static_cast<int>(KIV_SERVICE_HEADER_SIZE);
}

int KivClientConnection::Close() {
  if (!pipe_) return -1;
  uint8_t hb[KIV_SERVICE_HEADER_SIZE];
  KivServiceHeaderEncode({KIV_SERVICE_SIGNATURE, KIV_SERVICE_MSG_CLOSE, 0}, hb);
  // The result is ignored on purpose of cleanup: the pipe is closed and freed even when the
  // service can no longer be told.
  pipe_->Write(hb, sizeof hb);
  pipe_->Close();
  delete pipe_;
  pipe_ = nullptr;
  return 0;
}

}  // namespace kivlegacy

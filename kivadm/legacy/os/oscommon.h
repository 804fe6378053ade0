// Common OS services of the legacy access library: mutex wrapper, trace
// logger, tick count, sleep, byte checksum, and the client of the local
// controller service (a Unix-domain stream socket with a 12-byte header).
#pragma once

#include <pthread.h>

#include <cstdint>

namespace kivlegacy {

// ---- mutex ----
class OSCommonCriticalSection {
 public:
  OSCommonCriticalSection();
  ~OSCommonCriticalSection();
  OSCommonCriticalSection(const OSCommonCriticalSection&) = delete;
  OSCommonCriticalSection& operator=(const OSCommonCriticalSection&) = delete;
  void init();
  void lock();
  void unlock();
  void uninit();

 private:
  pthread_mutex_t* mutex_ = nullptr;
};

// ---- trace logger ----
// Components of the library's trace lines.
enum : uint32_t {
  TRACE_COMP_UNKNOWN = 0,     // SPCMP transports and FTP client: never printed
  TRACE_COMP_OSCOMMON = 4,    // common OS services
  TRACE_COMP_KIVACCESS = 16,  // local service client
  TRACE_COMP_LIBKIV = 1024,   // library interface, controller status, file transfer
  TRACE_COMP_XMLTCP = 2048,   // XML transport and TLS socket
};
enum : uint32_t { TRACE_LEVEL_DEBUG = 1, TRACE_LEVEL_WARN = 4, TRACE_LEVEL_ERROR = 8 };

class OSCommonTrace {
 public:
  OSCommonTrace() = default;
  ~OSCommonTrace();
  OSCommonTrace(const OSCommonTrace&) = delete;
  OSCommonTrace& operator=(const OSCommonTrace&) = delete;
  void SetTraceLevel(uint32_t mask) { level_ = mask; }
  void SetComponent(uint32_t mask) { component_ = mask; }
  void SetLogTarget(uint32_t mask) { target_ = mask; }
  uint32_t TraceLevel() const { return level_; }
  uint32_t Component() const { return component_; }
  uint32_t LogTarget() const { return target_; }
  int LogMessage(uint32_t component, uint32_t level, const char* format, ...) __attribute__((format(printf, 4, 5)));

 private:
  OSCommonCriticalSection* cs_ = nullptr;
  char line_[1024] = {};
  uint32_t level_ = 0;
  uint32_t component_ = 0;
  uint32_t target_ = 1;
};

// The library's one trace logger.
extern OSCommonTrace tracelog;

// Name of a trace component as the lines show it.
const char* OSCommonTraceComponentName(uint32_t component);
// Base name of a source path (trace lines name the file, not the path).
const char* OSCommonBaseName(const char* path);

#define LIBKIV_TRACE_ERROR(comp, fmt, ...)                                                 \
  ::kivlegacy::tracelog.LogMessage(                                                        \
      (comp), ::kivlegacy::TRACE_LEVEL_ERROR, "ERROR: [%15.15s] File: %s, Line %d - " fmt, \
      ::kivlegacy::OSCommonTraceComponentName(comp), ::kivlegacy::OSCommonBaseName(__FILE__), __LINE__, ##__VA_ARGS__)
#define LIBKIV_TRACE_WARN(comp, fmt, ...)                                                          \
  ::kivlegacy::tracelog.LogMessage((comp), ::kivlegacy::TRACE_LEVEL_WARN, "WARN:  [%15.15s] " fmt, \
                                   ::kivlegacy::OSCommonTraceComponentName(comp), ##__VA_ARGS__)

// ---- time and checksum ----
// Milliseconds since 2002-12-24 00:00:00 UTC, wrapping at 32 bits.
uint32_t OSCommonGetTickCount();
// Milliseconds of a monotonic clock (deadlines of waits; never wraps).
uint64_t OSCommonMonotonicMs();
void OSCommonSleep(int ms);
// Waits until fd is ready for events or the monotonic deadline passes:
// 1 ready, 0 time-out, -1 error. Resumes after a signal.
int OSCommonWaitFd(int fd, short events, uint64_t deadline);
// Two's complement of the 8-bit byte sum (all bytes plus it sum to 0).
uint8_t OSCommonGetChecksum(const void* data, int length);

// ---- local controller service ----
constexpr uint32_t KIV_SERVICE_SIGNATURE = 0x990815A6u;
constexpr uint32_t KIV_SERVICE_MSG_CLOSE = 0;
constexpr uint32_t KIV_SERVICE_MSG_STATUS = 1;
constexpr uint32_t KIV_SERVICE_MSG_DATA = 2;
constexpr uint32_t KIV_SERVICE_HEADER_SIZE = 12;
constexpr const char* KIV_SERVICE_NAME = "KivMessageHandlerService";
constexpr const char* KIV_SERVICE_FOLDER = "/var/run/kivsvc";

struct KivServiceMessageHeader {
  uint32_t signature;
  uint32_t type;
  uint32_t length;
};
void KivServiceHeaderEncode(const KivServiceMessageHeader& h, uint8_t out[KIV_SERVICE_HEADER_SIZE]);
KivServiceMessageHeader KivServiceHeaderDecode(const uint8_t in[KIV_SERVICE_HEADER_SIZE]);

// Test only: the folder of the service socket (null restores the default).
// Unix socket paths hold at most 107 bytes, so tests use a short folder.
void OSCommonPipeSetSocketFolder(const char* folder);
const char* OSCommonPipeSocketFolder();

class OSCommonPipe {
 public:
  OSCommonPipe();
  virtual ~OSCommonPipe();
  OSCommonPipe(const OSCommonPipe&) = delete;
  OSCommonPipe& operator=(const OSCommonPipe&) = delete;
  virtual int Create(const char* name);
  virtual int Close();
  // Collects exactly length bytes within wait ms: the count, -2 time-out,
  // -1 error, 0 when the peer closed before any byte, -3 bad arguments.
  virtual int Read(void* buffer, uint32_t length, uint32_t waitMs);
  // Writes every byte: length, or a negative status.
  virtual int Write(const void* buffer, uint32_t length);
  // Bytes the last Write put on the socket (also after a failure).
  uint32_t LastWriteSent() const { return lastSent_; }

 private:
  int fd_ = -1;
  char name_[64];
  uint32_t lastSent_ = 0;
};

// One connection to the local controller service (one request or transfer).
class KivClientConnection {
 public:
  KivClientConnection() = default;
  ~KivClientConnection();
  KivClientConnection(const KivClientConnection&) = delete;
  KivClientConnection& operator=(const KivClientConnection&) = delete;
  int Connect(int waitMs);
  int Write(const void* data, uint32_t length);
  int Read(void* buffer, uint32_t size, int waitMs);
  int Close();
  bool IsConnected() const { return pipe_ != nullptr; }
  // Bytes of the last Write that reached the socket.
  uint32_t LastWriteSent() const { return lastSent_; }

 private:
  OSCommonPipe* pipe_ = nullptr;
  uint32_t lastSent_ = 0;
};

// The test programs that wait on an absent or silent service build the
// layer with its service waits divided by these (never in a delivered
// build): the waits for a reply and the pauses of a transfer by the first,
// the waits for an absent service by the second.
#ifndef KIV_LEGACY_WAIT_DIVISOR
#define KIV_LEGACY_WAIT_DIVISOR 1
#endif
#ifndef KIV_LEGACY_CONNECT_WAIT_DIVISOR
#define KIV_LEGACY_CONNECT_WAIT_DIVISOR KIV_LEGACY_WAIT_DIVISOR
#endif
// The connect wait of a service request or transfer, and the pause between
// the tries of a connect.
constexpr int KIV_SERVICE_CONNECT_WAIT_MS = 1000 / KIV_LEGACY_CONNECT_WAIT_DIVISOR;
constexpr int KIV_CONNECT_RETRY_PAUSE_MS = 1000 / KIV_LEGACY_CONNECT_WAIT_DIVISOR;
// The longest a connect with a negative ("keep trying") wait goes on.
constexpr int KIV_CONNECT_FOREVER_LIMIT_MS = 60000;
// The time Connect keeps trying for a given wait (0: one try).
int KivClientConnectLimitMs(int waitMs);

}  // namespace kivlegacy

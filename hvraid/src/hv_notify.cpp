// Rescan notifier with its watcher thread, adapter time synchronisation and
// the clock mode reader.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "internal.h"

namespace {

// The watcher thread and the callers share single bytes of the notifier and of its record, so
// these go through atomic loads and stores.
uint8_t ld(const uint8_t* p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }
void st(uint8_t* p, uint8_t v) { __atomic_store_n(p, v, __ATOMIC_SEQ_CST); }

// Record bytes as used below: 0 counts the registered notifiers, 1 the answers to the current
// request, 3 is set while a request is pending.
uint8_t* record(HV_RESCAN_NOTIFY* n) {
  return n && n->memory ? static_cast<uint8_t*>(n->memory->getMemory(n->memory)) : nullptr;
}

}  // namespace

extern "C" {

uint32_t UTCStatus = 2;

// Only holds requests back: a pending one stays in the record and is served after the next enable.
void HV_NOTIFY_disable(HV_RESCAN_NOTIFY* n) {
  if (n) st(&n->enabled, 0);
}
void HV_NOTIFY_enable(HV_RESCAN_NOTIFY* n) {
  if (n) st(&n->enabled, 1);
}

// Dropped while a request is being handled. A nonzero flag counts the sender as having answered
// and sets busy, so its own watcher skips the rescan; with 0 the watcher does it. Byte 3 goes
// last, so a watcher that sees the request also sees the rest.
static void notifySend(HV_RESCAN_NOTIFY* n, uint8_t flag) {
  uint8_t* r = record(n);
  if (!r || ld(&n->busy)) return;
  st(&r[1], flag ? 1 : 0);
  st(&n->busy, flag ? 1 : 0);
  st(&r[2], 0);
  st(&r[3], 1);
}

// Thread body, about one pass per second until running is cleared. With one notifier, a request is
// served in a single pass: rescan, answers become 1, 1 >= 1 clears the request, and the last test
// drops busy.
void* Vmware_Scan_wait(void* arg) {
  HV_RESCAN_NOTIFY* n = static_cast<HV_RESCAN_NOTIFY*>(arg);
  uint8_t* r = record(n);
  if (!r) return nullptr;
  unsigned answered = 0;
  while (ld(&n->running)) {
    if (!ld(&n->busy) && ld(&r[3]) && ld(&n->enabled)) {
      hv::rescanFromWatcher(n);
      n->memory->lock(n->memory);
      // The increment is a separate load and store, hence the lock calls around it.
      st(&r[1], uint8_t(ld(&r[1]) + 1));
      n->memory->unlock(n->memory);
      st(&n->busy, 1);
      st(&n->enabled, 0);
      answered = 1;
    }
    if (ld(&n->busy)) {
      // The request ends when all registered notifiers have answered, or after about 30 passes, so
      // one that never answers cannot hold it open.
      if (ld(&r[1]) >= ld(&r[0]) || answered >= 30) {
        st(&r[1], 0);
        st(&r[3], 0);
        st(&n->enabled, 1);
        answered = 0;
      } else if (answered && !ld(&n->enabled)) {
        ++answered;
      }
    }
    // Answers at 0 mean the request is over, so this notifier takes new ones again.
    if (ld(&r[1]) == 0 && ld(&n->busy)) {
      st(&n->busy, 0);
      st(&n->enabled, 1);
      answered = 0;
    }
    // Waits one second in steps of 10 ms so that notifyClose does not have to sit out the full
    // pause.
    for (int i = 0; i < 100 && ld(&n->running); ++i) hv::sleepMs(10);
  }
  return nullptr;
}

static void notifyInit(HV_RESCAN_NOTIFY* n) {
  uint8_t* r = record(n);
  if (!r) return;
  st(&n->busy, 0);
  if (n->memory->isNew) {
    st(&r[3], 0);
    st(&r[0], 1);
  } else {
    st(&r[0], uint8_t(ld(&r[0]) + 1));
  }
  if (n->watcherStarted) return;  // one watcher per notifier
  pthread_t tid;
  if (::pthread_create(&tid, nullptr, Vmware_Scan_wait, n) == 0) {
    n->watcher = (unsigned long)tid;
    // Set only when the thread exists, because notifyClose joins on it. Without a thread the
    // notifier stays usable but serves no requests.
    n->watcherStarted = 1;
  }
}

static void notifyClose(HV_RESCAN_NOTIFY* n) {
  if (!n) return;
  st(&n->running, 0);
  // The watcher uses both the notifier and its record, so it must have ended before either is
  // freed.
  if (n->watcherStarted) ::pthread_join(pthread_t(n->watcher), nullptr);
  if (uint8_t* r = record(n)) st(&r[0], uint8_t(ld(&r[0]) - 1));
  if (n->memory) n->memory->destructor(&n->memory);
  std::free(n);
}

// Returns a notifier that is still disabled; the caller has to enable it before requests are
// served.
HV_RESCAN_NOTIFY* CreateReScanNotify(const char* name) {
  HV_RESCAN_NOTIFY* n = static_cast<HV_RESCAN_NOTIFY*>(std::calloc(1, sizeof(HV_RESCAN_NOTIFY)));
  if (!n) return nullptr;
  char memName[5 + 64 + 1];
  std::snprintf(memName, sizeof memName, "SCMem%.64s", name ? name : "");
  n->memory = MemoryFunctionClass(memName, 4);
  if (!n->memory) {
    std::free(n);
    return nullptr;
  }
  n->init = notifyInit;
  n->send = notifySend;
  n->close = notifyClose;
  n->disable = HV_NOTIFY_disable;
  n->enable = HV_NOTIFY_enable;
  // Must come before init, which starts the watcher: a thread that found running at 0 would end at
  // once.
  st(&n->running, 1);
  HV_NOTIFY_disable(n);
  n->init(n);
  return n;
}

// ---------------- time synchronisation ----------------

uint64_t inter_HV_Get_NOW(void) {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec < 0 ? 0 : uint64_t(ts.tv_sec);
}

// Does nothing unless bit 0x2000 of the adapter's info word at offset 80 is set. The result of the
// command is not reported.
void TimeSyncFunctionModuleClass(HV_ADAPTER* adapter) {
  if (!adapter || !adapter->info || !(wire::getLe32(adapter->info + 80) & 0x2000u)) return;
  uint8_t* rec = static_cast<uint8_t*>(std::calloc(1, 36));
  if (!rec) return;
  uint64_t now = inter_HV_Get_NOW();
  rec[0] = 0xA4;
  rec[1] = 0x0F;
  rec[9] = 0x10;
  wire::putLe16(rec + 16, 16);
  // The low 48 bits of the seconds go out as three 16-bit words, highest first, each
  // little-endian. 0x65A1B2C3 becomes 0x0000, 0x65A1, 0xB2C3.
  wire::putLe16(rec + 24, uint16_t(now >> 32));
  wire::putLe16(rec + 26, uint16_t(now >> 16));
  wire::putLe16(rec + 28, uint16_t(now));
  (void)HV_PassThrough_Common(adapter->number, rec);
  std::free(rec);
}

// ---------------- clock mode ----------------

// A match counts when the character right before it is not '#'.
static bool lineHas(const char* line, const char* text) {
  for (const char* p = std::strstr(line, text); p; p = std::strstr(p + 1, text))
    if (p == line || p[-1] != '#') return true;
  return false;
}

// Returns 0 for a clock in UTC, 1 for local time, 2 when the file cannot be read or does not say.
// The first match decides.
uint32_t ScanUTCStatus(void) {
  int fd = ::open(HV_CLOCK_FILE, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 2;
  FILE* f = ::fdopen(fd, "r");
  if (!f) {
    ::close(fd);
    return 2;
  }
  char line[1024];
  uint32_t answer = 2;
  while (answer == 2 && std::fgets(line, sizeof line, f)) {
    if (lineHas(line, "HWCLOCK=\"-u\""))
      answer = 0;
    else if (lineHas(line, "HWCLOCK=\"--localtime\""))
      answer = 1;
  }
  if (answer == 2) {
    // The UTC= form is looked for in a second pass, so an HWCLOCK line wins even if it stands
    // further down.
    std::rewind(f);
    while (answer == 2 && std::fgets(line, sizeof line, f)) {
      if (lineHas(line, "UTC=true"))
        answer = 0;
      else if (lineHas(line, "UTC=false"))
        answer = 1;
    }
  }
  std::fclose(f);
  return answer;
}

// Only returns the answer; the UTCStatus variable is not written here.
uint32_t UTCStatus_Init(void) { return ScanUTCStatus(); }

}  // extern "C"

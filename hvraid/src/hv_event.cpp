// Event reader threads, event caches, the event API, the spare report and
// the spare-use message store.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"

namespace {

// Moves adapter events into a ring cache per adapter and hands them out as rows or as text.
// readEvent, run by a module's thread and by direct calls, fills the ring under the module's lock;
// the read index belongs to the module, the write index lives in the cache. The public event calls
// reach modules through one slot table under the registry lock, and a slot without a working
// module holds a shared default one. A separate store with its own lock keeps a spare report per
// message until its text is picked up.
constexpr uint32_t kSlots = 64, kSlot = 64;
constexpr int kMaxRounds = 11;  // full replies read in one go at the most

struct EventManagement {
  HV_EVENT_MODULE* slots[HV_EVENT_ADAPTERS] = {nullptr};
  bool tornDown = false;
  bool initialised = false;
};
EventManagement g_events;

uint8_t* cacheOf(HV_EVENT_MODULE* m) {
  return m && m->cache ? static_cast<uint8_t*>(m->cache->getMemory(m->cache)) : nullptr;
}
std::mutex* lockOf(HV_EVENT_MODULE* m) { return static_cast<std::mutex*>(m->cacheLock); }

// Decides which events reach the cache. The high half of the id is the class, so 0x2003B is class
// 2, code 0x3B; class 13 is kept out only while byte 85 of the adapter info is 1.
bool enters(const uint8_t* e, const uint8_t* info) {
  uint32_t id = wire::getLe32(e + 8);
  if (wire::getLe32(e) <= 30 || e[12] > 7 || id == 0x2003B) return false;
  return !(info[85] == 1 && (id >> 16) == 13);
}

}  // namespace

extern "C" {

void fireTrigger(HV_EVENT_MODULE*) {}

// One read of the adapter's pending events into the cache (cache locked).
void readEvent(HV_EVENT_MODULE* m) {
  if (!m || !__atomic_load_n(&m->active, __ATOMIC_SEQ_CST)) return;
  std::lock_guard<std::mutex> g(*lockOf(m));
  uint8_t* cache = cacheOf(m);
  if (!cache) return;
  hv::AdapterFacts f;
  if (!hv::adapterFacts(m->adapter, &f)) return;
  bool wide = wire::getLe32(f.info + 80) & 1u;
  hv::RoadOptions o;
  o.refusedUsesNullAdapter = true;
  // Up to six events are used from a reply, and a count of 6 or more asks for another round, so
  // one call takes in at most 11 * 6 = 66.
  for (int round = 0; round < kMaxRounds; ++round) {
    std::memset(m->reply, 0, sizeof m->reply);
    uint8_t cdb[16] = {HV_CLASS_EVENT, 0x00};
    if (hv::request(m->adapter, cdb, m->reply, HV_EVENT_REPLY_SIZE, 1, o) != HV_OK) return;
    uint8_t n = m->reply[0];
    if (n == 0) return;
    uint32_t step = wide ? 64 : 32;
    for (uint32_t i = 0; i < (n < 6 ? n : 6u); ++i) {
      const uint8_t* e = m->reply + 4 + i * step;
      if (!enters(e, f.info)) continue;
      // The modulo keeps the index inside the ring whatever value is stored. The 64 slots of 64
      // bytes fill the first 4096 bytes, with the write index right behind them and the adapter
      // number at 4098.
      uint16_t w = wire::getLe16(cache + 4096) % kSlots;
      uint8_t* slot = cache + size_t(w) * kSlot;
      std::memset(slot, 0, kSlot);
      std::memcpy(slot, e, 13);
      std::memcpy(slot + 14, e + 14, 18);
      if (wide) {
        // The cap at 30 makes the extra bytes end exactly at the slot's end: 34 + 30 = 64.
        uint8_t len = e[32] < 30 ? e[32] : 30;
        slot[32] = len;
        std::memcpy(slot + 34, e + 34, len);
      }
      wire::putLe16(cache + 4096, uint16_t((w + 1) % kSlots));
      fireTrigger(m);
    }
    if (n <= 5) return;
  }
}

void EventFunctionModule_immediately(HV_EVENT_MODULE* m) { readEvent(m); }

// rows must have room for count rows of 64 bytes. Equal read and write indexes mean an empty ring,
// so at most 63 events can be waiting. A null module or null rows gives HV_OK with zero taken.
HV_STATUS EventFunctionShare_getEvent(HV_EVENT_MODULE* m, uint8_t count, uint8_t* got, void* rows) {
  uint8_t taken = 0;
  if (m && rows) {
    std::lock_guard<std::mutex> g(*lockOf(m));
    uint8_t* cache = cacheOf(m);
    uint8_t* out = static_cast<uint8_t*>(rows);
    while (cache && count > 0) {
      uint16_t w = wire::getLe16(cache + 4096) % kSlots;
      if (m->readIndex == w) break;
      const uint8_t* s = cache + size_t(m->readIndex) * kSlot;
      m->readIndex = uint16_t((m->readIndex + 1) % kSlots);
      if (wire::getLe32(s) == 0) continue;  // an empty slot gives no row
      uint32_t id = wire::getLe32(s + 8);
      wire::putLe16(out, uint16_t(id >> 16));
      wire::putLe16(out + 2, uint16_t(id));
      wire::putLe32(out + 4, wire::getLe32(s));
      wire::putLe16(out + 8, wire::getLe16(s + 14));
      out[10] = s[12];
      out[11] = cache[4098];
      wire::putLe32(out + 12, wire::getLe32(s + 4));
      std::memcpy(out + 16, s + 16, 16);
      uint8_t len = s[32] < 30 ? s[32] : 30;
      out[32] = len;
      if (len) {
        std::memset(out + 34, 0, 30);
        std::memcpy(out + 34, s + 34, len);
      }
      out += 64;
      --count;
      ++taken;
    }
  }
  if (got) *got = taken;
  return HV_OK;
}

HV_STATUS EventFunctionShare_default_getEvent(HV_EVENT_MODULE*, uint8_t, uint8_t*, void*) { return HV_ERR_EXCHANGE; }
void EventFunctionModule_defaut_destructor(HV_EVENT_MODULE*) {}

// Gives the one inactive module that fills unused slots. Its take answers an error and its destroy
// does nothing, so both can be called without a test, but immediately is null and must be checked
// first.
static HV_EVENT_MODULE* defaultModule() {
  static HV_EVENT_MODULE d = [] {
    HV_EVENT_MODULE m{};
    m.adapter = 255;
    m.take = EventFunctionShare_default_getEvent;
    m.destroy = EventFunctionModule_defaut_destructor;
    m.immediately = nullptr;
    return m;
  }();
  return &d;
}

// Clearing active first makes later reader calls return early, and the thread is closed before the
// cache and lock are freed because its callback uses both. The default module is static and must
// not be freed.
void EventFunctionModule_destructor(HV_EVENT_MODULE* m) {
  if (!m || m == defaultModule()) return;
  __atomic_store_n(&m->active, 0, __ATOMIC_SEQ_CST);
  if (m->thread) m->thread->close(m->thread);
  if (m->cache) m->cache->destructor(&m->cache);
  delete lockOf(m);
  std::free(m);
}

static void readerCallback(void* arg) { readEvent(static_cast<HV_EVENT_MODULE*>(arg)); }

HV_EVENT_MODULE* EventFunctionModuleClassByID(uint8_t adapter, uint8_t startAtWrite) {
  HV_EVENT_MODULE* m = static_cast<HV_EVENT_MODULE*>(std::calloc(1, sizeof(HV_EVENT_MODULE)));
  if (!m) return nullptr;
  m->adapter = adapter;
  std::snprintf(m->cacheName, sizeof m->cacheName, "eventCache%d", adapter);
  std::snprintf(m->threadName, sizeof m->threadName, "eventThread%d", adapter);
  m->cacheLock = new (std::nothrow) std::mutex;
  m->cache = MemoryFunctionClass(m->cacheName, HV_EVENT_CACHE_SIZE);
  uint8_t* cache = cacheOf(m);
  if (!m->cacheLock || !cache) {
    if (m->cache) m->cache->destructor(&m->cache);
    delete lockOf(m);
    std::free(m);
    return nullptr;
  }
  cache[4098] = adapter;
  if (m->cache->isNew || startAtWrite) {
    m->readIndex = wire::getLe16(cache + 4096) % kSlots;
  } else {
    // an existing cache: start at the oldest event
    uint32_t first = wire::getLe32(cache + 4);
    // Finds the first slot whose value at offset 4 is below that of slot 0. Values 65, 66, 67, 4,
    // 5 give at = 3, and reading starts there. If the drop is at an empty slot, the ring has not
    // wrapped and reading starts at 0.
    uint16_t at = 63;
    for (uint16_t i = 1; i < 63; ++i)
      if (wire::getLe32(cache + size_t(i) * kSlot + 4) < first) {
        at = i;
        break;
      }
    m->readIndex = (at == 63 || wire::getLe32(cache + size_t(at) * kSlot) == 0) ? 0 : at;
  }
  // active must be set before the first read, or readEvent would return at once. That read runs
  // here, before the thread is made.
  m->active = 1;
  m->take = EventFunctionShare_getEvent;
  m->destroy = EventFunctionModule_destructor;
  m->immediately = EventFunctionModule_immediately;
  m->immediately(m);
  m->thread = APIThreadClass(m->threadName, 5, readerCallback, m);
  return m;
}

void EventManagement_Init(void) {
  for (auto& s : g_events.slots) s = defaultModule();
  g_events.initialised = true;
}

// Makes a module on first use; the slot owns it. If that fails, the slot keeps the default module
// and the next call tries again. After a teardown, new modules start at the write index and skip
// events already cached. It takes no lock itself, so callers must hold the registry lock.
HV_EVENT_MODULE* EventManagement_getEvent(uint8_t adapter) {
  if (adapter >= HV_EVENT_ADAPTERS || !g_events.initialised) return defaultModule();
  HV_EVENT_MODULE*& s = g_events.slots[adapter];
  if (!s) s = defaultModule();
  if (!__atomic_load_n(&s->active, __ATOMIC_SEQ_CST)) {
    if (HV_EVENT_MODULE* m = EventFunctionModuleClassByID(adapter, g_events.tornDown ? 1 : 0)) s = m;
  }
  return s;
}

void EventManagement_destructor(void) {
  g_events.tornDown = true;
  for (auto& s : g_events.slots) {
    if (s) s->destroy(s);
    s = defaultModule();
  }
}

// Under the registry lock "g_ada_lock", through a lock object of this
// file's own: the registry's object is freed by a finalise running beside.
static HV_LOCK* registryLock() {
  static HV_LOCK* lock = [] {
    HV_LOCK* l = HV_LOCK_Class();
    if (l && l->initLock(l, "g_ada_lock") != 0) l->destructor(&l);
    return l ? l : HV_D_LOCK_Class();
  }();
  return lock;
}

// The live test comes after taking the lock, since a finalise could otherwise remove the registry
// between the test and body. If the test fails, body is skipped and without is returned.
static HV_STATUS underRegistryLock(const std::function<HV_STATUS()>& body, HV_STATUS without) {
  HV_LOCK* lock = registryLock();
  bool locked = lock->lock(lock) == 0;
  HV_ADAPTER_MANAGEMENT* g = hv::globalRegistry();
  bool live = g && g != DefaultAdapterManagementClass() && hv::registryObject() == g && g_events.initialised;
  HV_STATUS st = live ? body() : without;
  if (locked) lock->unlock(lock);
  return st;
}

HV_STATUS HV_EVT_GetEvent(uint8_t adapter, uint8_t count, uint8_t* got, void* rows) {
  if (got) *got = 0;
  return underRegistryLock(
      [&] {
        HV_EVENT_MODULE* m = EventManagement_getEvent(adapter);
        return m->take(m, count, got, rows);
      },
      HV_ERR_NO_ADAPTER);
}

// Despite the name this does not empty the cache: it reads the adapter's pending events into it
// now. The default module has no immediate read and gives HV_ERR_NOT_READY.
HV_STATUS HV_EVT_FlushEvent(uint8_t adapter) {
  return underRegistryLock(
      [&] {
        HV_EVENT_MODULE* m = EventManagement_getEvent(adapter);
        if (!m->immediately) return HV_STATUS(HV_ERR_NOT_READY);
        m->immediately(m);
        return HV_STATUS(HV_OK);
      },
      HV_ERR_NOT_READY);
}

// A count of 5 yields at most 4 rows, and 0 or 1 yields none. A row is 208 bytes: a 16-byte head,
// the time text at 16 and the message at 80. Without a live registry the answer is HV_OK with zero
// rows.
HV_STATUS HV_EVT_GetEventMessage(uint8_t adapter, uint8_t count, uint8_t* got, void* rows) {
  if (got) *got = 0;
  uint8_t filled = 0;
  uint8_t* out = static_cast<uint8_t*>(rows);
  // the same lock as HV_EVT_GetEvent, so that a finalise cannot free the module
  underRegistryLock(
      [&] {
        HV_EVENT_MODULE* m = EventManagement_getEvent(adapter);
        while (out && count > 1 && filled < count - 1) {  // count - 1 rows, as documented
          uint8_t row[64] = {0};
          uint8_t one = 0;
          if (m->take(m, 1, &one, row) != HV_OK || one == 0) break;
          uint8_t* r = out + size_t(filled) * 208;
          std::memset(r, 0, 16);
          std::memcpy(r, row, 4);  // class and code
          wire::putLe32(r + 4, wire::getLe32(row + 12));
          r[8] = row[10];
          r[9] = row[11];
          fill_event_time(row, reinterpret_cast<char*>(r + 16));
          fill_event_message(row, reinterpret_cast<char*>(r + 80));
          ++filled;
        }
        return HV_STATUS(HV_OK);
      },
      HV_OK);
  if (got) *got = filled;
  return HV_OK;
}

// ---------------- spare report ----------------

HV_STATUS HV_Spare_GetCurrentInfo(uint8_t adapter, void* spareInfo) {
  uint8_t* out = static_cast<uint8_t*>(spareInfo);
  if (!out) return HV_ERR_MISSING;
  hv::AdapterFacts f;
  if (!hv::adapterFacts(adapter, &f)) return 7;
  uint32_t page = uint32_t(wire::getLe16(f.info + 106)) * 1024;
  if (page == 0) return HV_ERR_NOT_SUPPORTED;
  // Fits one request to the adapter's page: 1 KiB gives (1024 - 16) / 8 = 126 status entries.
  uint32_t per = (page - 16) / 8;
  if (per == 0) per = 1;
  uint64_t room = wire::getLe32(out);
  uint16_t entries = 0;
  uint64_t total = 0;
  wire::putLe16(out + 4, 0);
  wire::putLe64(out + 8, 0);
  uint64_t used = 16;
  uint32_t start = 0;
  HV_STATUS st = HV_OK;
  for (unsigned p = 0; p < hv::maxPages(per) && st == HV_OK; ++p) {
    std::vector<uint8_t> l(16 + size_t(per) * 8, 0);
    l[1] = 1;
    wire::putLe16(&l[2], uint16_t(start));
    wire::putLe16(&l[4], uint16_t(per));
    st = HV_PD_GetHDRaidStatus(adapter, l.data());
    if (st != HV_OK) break;
    uint32_t got = wire::getLe16(&l[6]);
    if (got > per) got = per;
    for (uint32_t i = 0; i < got; ++i) {
      const uint8_t* e = &l[16 + 8 * i];
      if (!(e[4] & 0x44)) continue;
      // Each matching disk counts 16 bytes, even one that only adds to the total, so 160 bytes
      // serve up to 9 disks. HV_ERR_MISSING makes Additional_EventManagement_add try a larger
      // buffer.
      if (used + 16 > room) {  // the room is checked before anything is written
        st = HV_ERR_MISSING;
        break;
      }
      std::vector<uint8_t> hd = hv::byIdList(248, wire::getLe16(e));
      if (HV_PD_GetHDInfo_Ext(adapter, hd.data()) == HV_OK && wire::getLe16(&hd[6]) >= 1) {
        // KiB to GiB, rounded down: 976762584 gives 931.
        uint64_t size = wire::getLe64(&hd[16 + 144]) >> 20;
        if (e[4] & 0x02) {
          total += size;
        } else {
          uint8_t* entry = out + 16 + size_t(entries) * 16;
          std::memset(entry, 0, 16);
          wire::putLe16(entry, wire::getLe16(e));
          wire::putLe64(entry + 8, size);
          ++entries;
        }
      }
      used += 16;
    }
    uint32_t next = wire::getLe16(&l[8]);
    // A next start that does not advance ends the walk like 0xFFFF does, so the same page is not
    // read again.
    if (next >= 0xFFFF || next <= start) break;
    start = next;
  }
  wire::putLe16(out + 4, entries);
  wire::putLe64(out + 8, total);
  return st;
}

// ---------------- spare-use messages ----------------

}  // extern "C"

namespace {

struct Message {
  uint32_t key;
  std::vector<uint8_t> report;  // empty: no report
  Message* next;
};
struct AdapterNode {
  uint8_t adapter;
  Message* messages;
  AdapterNode* next;
};
AdapterNode* g_store = nullptr;
std::mutex g_storeLock;
constexpr size_t kFirstReport = 160, kReportStep = 128, kReportMax = 64 * 1024;

}  // namespace

extern "C" {

// Tries report buffers of 160, 288, 416 bytes and so on up to 64 KiB; an error other than
// HV_ERR_MISSING leaves the message with an empty report. The disks are read before the store lock
// is taken, so a pickup does not wait for them.
void Additional_EventManagement_add(uint8_t adapter, const void* eventRow) {
  if (!eventRow) return;
  std::vector<uint8_t> report;
  for (size_t size = kFirstReport; size <= kReportMax; size += kReportStep) {
    std::vector<uint8_t> buf(size, 0);
    wire::putLe32(buf.data(), uint32_t(size));
    HV_STATUS st = HV_Spare_GetCurrentInfo(adapter, buf.data());
    if (st == HV_OK) {
      report = buf;
      break;
    }
    if (st != HV_ERR_MISSING) break;
  }
  std::lock_guard<std::mutex> g(g_storeLock);
  AdapterNode* node = g_store;
  while (node && node->adapter != adapter) node = node->next;
  if (!node) {
    node = new AdapterNode{adapter, nullptr, g_store};
    g_store = node;
  }
  Message* m = new Message{wire::getLe32(static_cast<const uint8_t*>(eventRow) + 4), report, nullptr};
  Message** at = &node->messages;
  while (*at) at = &(*at)->next;
  *at = m;
}

// text must hold HV_EVENT_MSG_MAX bytes and stays unchanged when nothing matches or the message
// has no report. A match is removed even without a report, so each message serves once; among
// equal keys the oldest goes first.
void Additional_EventManagement_pickupMsg(uint8_t adapter, uint32_t key, char* text) {
  if (!text) return;
  std::lock_guard<std::mutex> g(g_storeLock);
  AdapterNode* node = g_store;
  while (node && node->adapter != adapter) node = node->next;
  if (!node) return;
  Message** at = &node->messages;
  while (*at && (*at)->key != key) at = &(*at)->next;
  Message* m = *at;
  if (!m) return;
  if (!m->report.empty()) {
    const uint8_t* r = m->report.data();
    size_t len = size_t(std::snprintf(
        text, HV_EVENT_MSG_MAX, "total %lldG spare size is used, free spare list:", (long long)wire::getLe64(r + 8)));
    uint16_t n = wire::getLe16(r + 4);
    for (uint16_t i = 0; i < n && 16 + size_t(i) * 16 + 16 <= m->report.size(); ++i) {
      const uint8_t* e = r + 16 + size_t(i) * 16;
      char piece[64];
      int k = std::snprintf(piece, sizeof piece, "id %d, size %lldG. ", int(wire::getLe16(e)),
                            (long long)wire::getLe64(e + 8));
      if (k < 0 || len + size_t(k) >= HV_EVENT_MSG_MAX) break;  // the list is cut, the text stays whole
      std::memcpy(text + len, piece, size_t(k) + 1);
      len += size_t(k);
    }
  }
  *at = m->next;
  delete m;
}

// Frees the messages before their node and leaves the store empty, so messages can be added again
// afterwards.
void Additional_EventManagement_destructor(void) {
  std::lock_guard<std::mutex> g(g_storeLock);
  while (g_store) {
    AdapterNode* n = g_store;
    g_store = n->next;
    while (n->messages) {
      Message* m = n->messages;
      n->messages = m->next;
      delete m;
    }
    delete n;
  }
}

}  // extern "C"

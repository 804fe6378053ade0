// Adapter registry, adapter objects and their null objects, and the common
// road of every adapter request.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {

// Process-wide registry state. The ready flag and the reference count live
// here, never in the registry object, so a call that races a finalise never
// touches a freed object.
struct RegistryState {
  // Once the registry has been created, an unused slot holds the shared null adapter rather than a
  // null pointer.
  HV_ADAPTER* slots[HV_MAX_ADAPTERS];
  // The adapter number served by the slot of the same index; 255 marks an unused slot.
  uint8_t numbers[HV_MAX_ADAPTERS];
  std::atomic<HV_ADAPTER_MANAGEMENT*> registry{nullptr};
  // Slots in use, packed from index 0. A scan advances it together with the adapter number.
  uint8_t filled = 0;
  // The adapter count that amGetCount reports. A scan stores it once, after its loop, so the count
  // reads 0 while adapters are being added.
  std::atomic<uint8_t> next{0};
  // The gate for new references: zero makes amAddRef and acquire refuse, while references already
  // held stay valid until released.
  std::atomic<uint8_t> ready{0};
  std::atomic<uint16_t> rescanCount{0};
  // Calls currently inside the registry. Refused callers raise it briefly before taking their
  // reference back.
  std::atomic<int32_t> refs{0};
};
RegistryState inter_am;

HV_ADAPTER_MANAGEMENT* loadGlobal() { return hv::globalRegistry(); }

}  // namespace

extern "C" {

HV_ADAPTER_MANAGEMENT* gAdapterManagement = nullptr;

// ---------------- null adapter ----------------

static uint8_t g_nullInfo[HV_ADAPTER_INFO_SIZE];
static HV_ADAPTER g_nullAdapter;

// Zero means failure here, as amScan keeps an adapter only when init returns nonzero.
static int nullInit(HV_ADAPTER*) { return 0; }
// Does nothing because the null adapter has static storage and is shared by all unused slots.
static void nullDestroy(HV_ADAPTER**) {}
static HV_STATUS nullProcess(HV_ADAPTER*, const uint8_t*, void*, uint64_t, uint8_t) { return HV_ERR_NO_ADAPTER; }
static uint16_t nullLimit16(HV_ADAPTER*) { return 0; }
static uint8_t nullLimit8(HV_ADAPTER*) { return 0; }
static uint8_t nullId(HV_ADAPTER*) { return 255; }
static void nullSetId(HV_ADAPTER*, uint8_t) {}

// Fills in the static null adapter: a zero information record, limits of 0, number 255, and a
// process that answers HV_ERR_NO_ADAPTER. Callers can therefore use it like a real adapter without
// testing for null.
void initAdapterDefaultData(void) {
  HV_ADAPTER* a = &g_nullAdapter;
  std::memset(g_nullInfo, 0, sizeof g_nullInfo);
  a->manager = nullptr;
  a->info = g_nullInfo;
  a->package = getDefaultDataPackage();
  a->number = 255;
  a->handleIndex = 255;
  a->lock = HV_D_LOCK_Class();
  a->init = nullInit;
  a->destructor = nullDestroy;
  a->process = nullProcess;
  a->getMaxBlock = nullLimit16;
  a->getMaxHD = nullLimit16;
  a->getMaxPDPerVD = nullLimit16;
  a->getMaxVD = nullLimit8;
  a->getMaxDG = nullLimit8;
  a->getMaxPM = nullLimit8;
  a->getMaxExp = nullLimit8;
  a->getDeviceID = nullId;
  a->setDeviceID = nullSetId;
}

HV_ADAPTER* AdapterDefaultDataClass(void) {
  // The process pointer doubles as the "already built" mark, since static storage starts it as
  // null.
  if (!g_nullAdapter.process) initAdapterDefaultData();
  return &g_nullAdapter;
}

// ---------------- adapter objects ----------------

void inner_MapAdapterInfo(void* adapterInfo) {
  // Normalises a freshly read information record in place, filling fields left at zero from
  // related ones. The order matters: byte 77 takes its default from byte 90, so byte 90 has to be
  // settled first.
  uint8_t* a = static_cast<uint8_t*>(adapterInfo);
  if (!a) return;
  if (a[86] == 0) a[86] = 3;
  // Reconciles the 16-bit limit at 104 with the byte at 90. A value of 240 at 104 stays there
  // while byte 90 becomes 128; a zero at 104 is filled from byte 90.
  uint16_t maxPd = wire::getLe16(a + 104);
  if (maxPd > 128)
    a[90] = 128;
  else if (maxPd != 0)
    a[90] = uint8_t(maxPd);
  else
    wire::putLe16(a + 104, a[90]);
  // Still needed when the word at 104 was zero, because byte 90 was then kept as read. With 200 in
  // byte 90, the word at 104 becomes 200 and the byte 128.
  if (a[90] > 128) a[90] = 128;
  // Clears each of three eight-byte version blocks whose first word exceeds the main version's
  // first number by more than 3: with 2 there, 5 stays and 6 is cleared. The 64-bit type keeps the
  // addition from wrapping.
  uint64_t major = wire::getLe32(a);
  for (size_t off : {16u, 24u, 32u})
    if (wire::getLe16(a + off) > major + 3) std::memset(a + off, 0, 8);
  uint16_t raid = wire::getLe16(a + 94);
  if (raid != 0 && wire::getLe16(a + 106) == 1) wire::putLe16(a + 106, 2);
  if ((raid & 0x600) && a[112] == 0) a[112] = 1;
  if (a[77] == 0) a[77] = a[90];
  uint32_t features = wire::getLe32(a + 80);
  // Bit 22 implies bit 12. The local copy is updated too, so the next test sees the added bit.
  if (features & 0x400000u) wire::putLe32(a + 80, features |= 0x1000u);
  if (a[113] == 0 && (features & 0x1000u)) a[113] = 10;
}

// Sends one command through the device handle at this adapter's index, holding the adapter's lock
// around the transfer when it could be taken. The handle is looked up on every call, not cached.
HV_STATUS AdapterData_process(HV_ADAPTER* self, const uint8_t* cdb16, void* buffer, uint64_t length,
                              uint8_t direction) {
  if (!self || !self->manager || !cdb16) return HV_ERR_NO_HANDLE;
  HV_FILE_HANDLE* h = self->manager->getFileHandle(self->manager, self->handleIndex);
  // With a zero RAID word, RAID and block commands are turned away before the lock or device is
  // touched. The record is also zero during adapterInit, but that command belongs to the adapter
  // class and passes.
  if (wire::getLe16(self->info + 94) == 0 && (cdb16[0] == HV_CLASS_RAID || cdb16[0] == HV_CLASS_BLOCK))
    return HV_ERR_NOT_SUPPORTED;
  HV_STATUS st = HV_ERR_NO_HANDLE;
  bool locked = self->lock->lock(self->lock) == 0;
  if (h) st = h->process(h, cdb16, buffer, length, direction);
  if (locked) self->lock->unlock(self->lock);  // never raise a lock this call did not take
  return st;
}

// Reads the information record, then picks the data package from word 106: nonzero gives the paged
// one. A zero return tells amScan to destroy the adapter.
static int adapterInit(HV_ADAPTER* self) {
  uint8_t cdb[16] = {HV_CLASS_ADAPTER, 0x01};
  HV_STATUS st = self->process(self, cdb, self->info, HV_ADAPTER_INFO_SIZE, 1);
  bool ok = st == HV_OK;
  bool paged = ok && wire::getLe16(self->info + 106) != 0;
  // The number is still 255 here; setDeviceId later writes the final one into the package as well.
  self->package = paged ? PageDataPackage(self->number) : PredefineDataPackage(self->number);
  if (!self->package) return 0;
  if (ok) inner_MapAdapterInfo(self->info);
  return ok ? 1 : 0;
}

// Also serves half-built adapters, so package and lock may be null. It clears the caller's pointer
// but leaves the shared handle manager alone.
static void adapterDestroy(HV_ADAPTER** self) {
  if (!self || !*self) return;
  HV_ADAPTER* a = *self;
  std::free(a->info);
  if (a->package) a->package->destructor(a->package);
  if (a->lock) a->lock->destructor(&a->lock);
  std::free(a);
  *self = nullptr;
}

// The 16-bit limit wins and the byte is the fallback, so this can return more than 128 although
// byte 90 is capped there.
static uint16_t maxHD(HV_ADAPTER* a) {
  if (!a->info) return 0;
  uint16_t v = wire::getLe16(a->info + 104);
  return v ? v : a->info[90];
}
static uint16_t maxBlock(HV_ADAPTER* a) {
  if (!a->info) return 0;
  uint16_t v = wire::getLe16(a->info + 108);
  return v ? v : a->info[88];
}
static uint16_t maxPDPerVD(HV_ADAPTER* a) {
  if (!a->info) return 0;
  return a->info[77] ? a->info[77] : maxHD(a);
}
static uint8_t maxVD(HV_ADAPTER* a) { return a->info ? a->info[93] : 0; }
static uint8_t maxDG(HV_ADAPTER* a) { return a->info ? a->info[87] : 0; }
static uint8_t maxPM(HV_ADAPTER* a) { return a->info ? a->info[92] : 0; }
static uint8_t maxExp(HV_ADAPTER* a) { return a->info ? a->info[91] : 0; }
static uint8_t deviceId(HV_ADAPTER* a) { return a->number; }
// The package carries its own copy of the number, so both must change together.
static void setDeviceId(HV_ADAPTER* a, uint8_t n) {
  a->number = n;
  if (a->package) a->package->adapter = n;
}

// Builds an adapter for one device handle without contacting the device; the caller must run init
// before use. Zeroed memory lets adapterDestroy clean up whatever was built when a step fails.
HV_ADAPTER* AdapterDataClass(uint8_t handleIndex) {
  HV_ADAPTER* a = static_cast<HV_ADAPTER*>(std::calloc(1, sizeof(HV_ADAPTER)));
  if (!a) return nullptr;
  a->info = static_cast<uint8_t*>(std::calloc(1, HV_ADAPTER_INFO_SIZE));
  a->lock = HV_LOCK_Class();
  if (!a->info || !a->lock || a->lock->initLock(a->lock, "adalock") != 0) {
    // An adapter whose lock cannot be made is left out.
    adapterDestroy(&a);
    return nullptr;
  }
  a->manager = DeviceHandleManagementClass();
  a->number = 255;
  a->handleIndex = handleIndex;
  a->init = adapterInit;
  a->destructor = adapterDestroy;
  a->process = AdapterData_process;
  a->getMaxBlock = maxBlock;
  a->getMaxHD = maxHD;
  a->getMaxPDPerVD = maxPDPerVD;
  a->getMaxVD = maxVD;
  a->getMaxDG = maxDG;
  a->getMaxPM = maxPM;
  a->getMaxExp = maxExp;
  a->getDeviceID = deviceId;
  a->setDeviceID = setDeviceId;
  return a;
}

// ---------------- registry ----------------

static void amRemoveAll(HV_ADAPTER_MANAGEMENT* self) {
  RegistryState& s = inter_am;
  // Adapters are destroyed before releaseAll drops the handles they refer to by index.
  HV_ADAPTER* nul = AdapterDefaultDataClass();
  for (unsigned i = 0; i < HV_MAX_ADAPTERS; ++i) {
    HV_ADAPTER* a = s.slots[i];
    // The slot is redirected before its adapter is destroyed, so a lookup by slot does not return
    // the freed object.
    s.slots[i] = nul;
    s.numbers[i] = 255;
    if (a && a != nul) a->destructor(&a);
  }
  s.filled = 0;
  s.next.store(0);
  if (self && self->manager) self->manager->releaseAll(self->manager);
}

// Rebuilds the list from nothing. Numbers go only to adapters whose init succeeds, so they have no
// gaps: if handle 1 of 0, 1 and 2 fails, handle 2 becomes adapter 1.
static void amScan(HV_ADAPTER_MANAGEMENT* self) {
  RegistryState& s = inter_am;
  amRemoveAll(self);
  if (!self || !self->manager) return;
  HV_DEVICE_HANDLE_MANAGEMENT* m = self->manager;
  m->scan(m);
  uint8_t handles = m->getCount(m);
  uint8_t next = 0;
  for (uint8_t i = 0; i < handles && s.filled < HV_MAX_ADAPTERS; ++i) {
    HV_ADAPTER* a = AdapterDataClass(i);
    if (!a) continue;
    if (a->init(a)) {
      s.slots[s.filled] = a;
      s.numbers[s.filled] = next;
      a->setDeviceID(a, next);
      ++s.filled;
      ++next;
    } else {
      a->destructor(&a);
    }
  }
  s.next.store(next);
  // Ready only once every slot is filled, so no reader sees a half-built list.
  s.ready.store(1);
}

// Nothing here waits for references, so they must have drained beforehand, for example through
// WaitRef. The handle manager goes after amRemoveAll, which still uses it, and the published
// pointer is cleared before the memory is freed.
static void amDestroy(HV_ADAPTER_MANAGEMENT* self) {
  if (!self) return;
  amRemoveAll(self);
  if (self->notifier) self->notifier->close(self->notifier);
  if (self->lock) self->lock->destructor(&self->lock);
  if (self->manager) self->manager->destructor(self->manager);
  inter_am.registry.store(nullptr);
  std::free(self);
}

static uint8_t amGetCount(HV_ADAPTER_MANAGEMENT*) { return inter_am.ready.load() ? inter_am.next.load() : 0; }

// Returns the null adapter for an unknown number or while not ready, so callers need no null test.
// Asking for 255 matches only unused slots, which hold the null adapter too.
static HV_ADAPTER* amGetAdapter(HV_ADAPTER_MANAGEMENT*, uint8_t number) {
  RegistryState& s = inter_am;
  HV_ADAPTER* found = AdapterDefaultDataClass();
  if (!s.ready.load()) return found;
  for (unsigned i = 0; i < HV_MAX_ADAPTERS; ++i)
    if (s.numbers[i] == number && s.slots[i]) found = s.slots[i];
  return found;
}

static int amAddRef(HV_ADAPTER_MANAGEMENT*) {
  RegistryState& s = inter_am;
  // Counts first and tests afterwards. In the opposite order, a finalise could clear the flag and
  // see zero references between the two steps.
  s.refs.fetch_add(1);
  if (!s.ready.load()) {
    s.refs.fetch_sub(1);
    return 0;
  }
  return 1;
}
static void amReduceRef(HV_ADAPTER_MANAGEMENT*) { inter_am.refs.fetch_sub(1); }

// Closes the gate, then waits through at most four 10 ms sleeps. On a 0 return references are
// still held and the gate stays closed until removeWaitForRescanFlag or a scan opens it.
static int amWaitRef(HV_ADAPTER_MANAGEMENT*) {
  hv::registryMarkNotReady();
  return hv::registryWaitIdle(4) ? 1 : 0;
}
static void amReady(HV_ADAPTER_MANAGEMENT*) { inter_am.ready.store(1); }
static void amAddRescan(HV_ADAPTER_MANAGEMENT*) { inter_am.rescanCount.fetch_add(1); }
static uint16_t amRescanCount(HV_ADAPTER_MANAGEMENT*) { return inter_am.rescanCount.load(); }
static HV_RESCAN_NOTIFY* amNotifier(HV_ADAPTER_MANAGEMENT* self) { return self ? self->notifier : nullptr; }
// Tells the real registry from the null one, which answers 1.
static int amIsDefault(HV_ADAPTER_MANAGEMENT*) { return 0; }

// Returns the existing registry or builds an empty one; finding adapters is left to a later scan.
// Each failure path frees what was made so far and publishes nothing.
HV_ADAPTER_MANAGEMENT* AdapterManagementClass(void) {
  RegistryState& s = inter_am;
  if (HV_ADAPTER_MANAGEMENT* r = s.registry.load()) return r;
  HV_ADAPTER_MANAGEMENT* r = static_cast<HV_ADAPTER_MANAGEMENT*>(std::calloc(1, sizeof(HV_ADAPTER_MANAGEMENT)));
  if (!r) return nullptr;
  r->lock = HV_LOCK_Class();
  if (!r->lock || r->lock->initLock(r->lock, "g_ada_lock") != 0) {
    // A registry whose lock cannot be made is not created.
    if (r->lock) r->lock->destructor(&r->lock);
    std::free(r);
    return nullptr;
  }
  initAdapterDefaultData();
  r->manager = DeviceHandleManagementClass();
  if (!r->manager) {
    r->lock->destructor(&r->lock);
    std::free(r);
    return nullptr;
  }
  r->notifier = CreateDefaultReScanNotify();
  r->scan = amScan;
  r->removeAllAdapter = amRemoveAll;
  r->destructor = amDestroy;
  r->getCount = amGetCount;
  r->getAdapter = amGetAdapter;
  r->AddSelfRef = amAddRef;
  r->ReduceSelfRef = amReduceRef;
  r->WaitRef = amWaitRef;
  r->removeWaitForRescanFlag = amReady;
  r->addRescanCount = amAddRescan;
  r->getRescanCount = amRescanCount;
  r->getScaner = amNotifier;
  r->isDefault = amIsDefault;
  HV_ADAPTER* nul = AdapterDefaultDataClass();
  for (unsigned i = 0; i < HV_MAX_ADAPTERS; ++i) {
    s.slots[i] = nul;
    s.numbers[i] = 255;
  }
  s.filled = 0;
  s.next.store(0);
  s.rescanCount.store(0);
  // An empty registry already counts as ready, with a count of 0. The pointer is stored last, once
  // the method table and slots are complete.
  s.ready.store(1);
  s.registry.store(r);
  return r;
}

// ---------------- null registry ----------------

static void dNoop(HV_ADAPTER_MANAGEMENT*) {}
static uint8_t dCount(HV_ADAPTER_MANAGEMENT*) { return 0; }
static HV_ADAPTER* dAdapter(HV_ADAPTER_MANAGEMENT*, uint8_t) { return AdapterDefaultDataClass(); }
static int dOne(HV_ADAPTER_MANAGEMENT*) { return 1; }
static uint16_t dRescan(HV_ADAPTER_MANAGEMENT*) { return 0; }

HV_ADAPTER_MANAGEMENT* DefaultAdapterManagementClass(void) {
  // The initialiser is positional and must follow the member order of the struct; two entries with
  // the same signature could be exchanged without a compile error.
  static HV_ADAPTER_MANAGEMENT nullRegistry = {nullptr,
                                               CreateDefaultReScanNotify(),
                                               HV_D_LOCK_Class(),
                                               dNoop,
                                               dNoop,
                                               dNoop,
                                               dCount,
                                               dAdapter,
                                               dOne,
                                               dNoop,
                                               dOne,
                                               dNoop,
                                               dNoop,
                                               dRescan,
                                               amNotifier,
                                               dOne};
  return &nullRegistry;
}

}  // extern "C"

namespace hv {

// Takes no reference, so the pointer alone does not keep the registry alive.
HV_ADAPTER_MANAGEMENT* registryObject() { return inter_am.registry.load(); }

void registryMarkNotReady() { inter_am.ready.store(0); }

// Polls until no reference is left. A limit of 4 gives five checks with four 10 ms sleeps between
// them; 0 means no limit, polling every 1 ms, so a caller holding a reference itself would never
// return.
bool registryWaitIdle(unsigned maxSleeps) {
  for (unsigned sleeps = 0;; ++sleeps) {
    if (inter_am.refs.load() <= 0) return true;
    if (maxSleeps && sleeps >= maxSleeps) return false;
    sleepMs(maxSleeps ? 10 : 1);
  }
}

// Returns the registry with one reference taken, or null with none; each non-null result needs
// exactly one release. The count is raised before the tests so that a waiting finalise cannot miss
// this caller.
HV_ADAPTER_MANAGEMENT* acquire() {
  RegistryState& s = inter_am;
  HV_ADAPTER_MANAGEMENT* r = s.registry.load();
  if (!r) return nullptr;
  s.refs.fetch_add(1);
  // Admitted only while ready and published: a finalise that has begun, or a
  // registry still in its first scan, admits nobody.
  if (!s.ready.load() || s.registry.load() != r || loadGlobal() != r) {
    s.refs.fetch_sub(1);
    return nullptr;
  }
  return r;
}

void release() { inter_am.refs.fetch_sub(1); }

// A negative offset means no condition. Any one bit of the mask counts as set, so a mask of two
// bits is met by either. Against the null adapter's zero record, a required bit refuses and a
// must-be-clear bit passes.
bool Capability::refuses(const uint8_t* info) const {
  if (offset < 0) return false;
  bool set = (wire::getLe32(info + offset) & mask) != 0;
  return mustBeClear ? set : !set;
}

// Runs one command under a registry reference, checking the adapter number and capability before
// sending. When no reference is granted, the answer depends on whether a global registry exists,
// whether it is the null one, and what the options allow.
HV_STATUS request(uint8_t adapter, const uint8_t* cdb16, void* buffer, uint64_t length, uint8_t direction,
                  const RoadOptions& o) {
  HV_ADAPTER_MANAGEMENT* reg = acquire();
  if (!reg) {
    HV_ADAPTER_MANAGEMENT* g = loadGlobal();
    if (!g) return HV_ERR_NOT_READY;
    if (g != DefaultAdapterManagementClass() && !o.refusedUsesNullAdapter) return o.refusedStatus;
    // The null objects answer: count 0, a zero information record.
    if (o.checkCount) return HV_ERR_NO_ADAPTER;
    if (o.capability.refuses(AdapterDefaultDataClass()->info)) return HV_ERR_NOT_SUPPORTED;
    return HV_ERR_NO_ADAPTER;
  }
  HV_STATUS st;
  // Never null: an unknown number yields the null adapter. Without checkCount, such a request
  // reaches its process and still ends in HV_ERR_NO_ADAPTER.
  HV_ADAPTER* a = reg->getAdapter(reg, adapter);
  if (o.checkCount && adapter >= reg->getCount(reg))
    st = HV_ERR_NO_ADAPTER;
  else if (o.capability.refuses(a->info))
    st = HV_ERR_NOT_SUPPORTED;
  else
    st = a->process(a, cdb16, buffer, length, direction);
  // Released only after process returns, so a finalise that waits for idle cannot free the adapter
  // in mid-request.
  release();
  return st;
}

// Sends a list request whose buffer is a 16-byte header plus entries, with the wanted count at
// offset 4 and the returned count at 6. Without a reference, the null adapter's package handles
// the call instead.
HV_STATUS listRequest(uint8_t adapter, uint8_t* list, uint32_t entrySize, uint8_t* cdb16, uint8_t direction,
                      uint16_t* asked, const std::function<HV_STATUS()>& beforeSend) {
  if (asked) *asked = 0;
  if (!list) return HV_ERR_MISSING;
  if (!loadGlobal()) return HV_ERR_NOT_READY;
  HV_ADAPTER_MANAGEMENT* reg = acquire();
  HV_ADAPTER* a = reg ? reg->getAdapter(reg, adapter) : AdapterDefaultDataClass();
  // addData stores this call's buffer and command in the package, so working on the shared one
  // would let parallel calls overwrite each other.
  HV_DATA_PACKAGE local = *a->package;  // this call's own copy
  // For 32 entries of 248 bytes this is 32 * 248 + 16 = 7952. The 64-bit product cannot wrap.
  uint64_t total = uint64_t(wire::getLe16(list + 4)) * entrySize + 16;
  local.addData(&local, list, total, cdb16);
  HV_STATUS st = local.checkMemorySize(&local, entrySize);
  if (asked) *asked = wire::getLe16(list + 4);
  // The hook runs only after the size check passes, and an error from it stops the request before
  // it is sent.
  if (st == HV_OK && beforeSend) st = beforeSend();
  if (st == HV_OK) st = local.process(&local, direction);
  if (reg) release();
  // A failed reply filled no entry the host may walk: its header's count is
  // not the adapter's word for anything.
  if (st != HV_OK) wire::putLe16(list + 6, 0);
  return st;
}

// Adds an adapter check and an optional feature-bit check in front of listRequest; a negative
// featureBit skips the latter.
HV_STATUS gatedList(uint8_t adapter, void* buffer, uint8_t* cdb16, uint32_t entrySize, int featureBit,
                    NullAdapter nullAdapter) {
  uint8_t* l = static_cast<uint8_t*>(buffer);
  if (!globalRegistry()) return HV_ERR_NOT_READY;
  if (!l) return HV_ERR_MISSING;
  // Cleared before the later refusals, so a caller that ignores the status finds an empty list.
  wire::putLe16(l + 6, 0);
  AdapterFacts f;
  bool known = adapterFacts(adapter, &f);
  if (!known && nullAdapter == NullAdapter::Refused) return HV_ERR_NO_ADAPTER;
  // An unknown adapter is judged with a feature word of 0 under RefusedByFeature, so any required
  // bit refuses it. Otherwise an unknown adapter goes on to listRequest.
  bool judged = known || nullAdapter == NullAdapter::RefusedByFeature;
  uint32_t word = known ? wire::getLe32(f.info + 80) : 0;
  if (judged && featureBit >= 0 && !(word & (1u << featureBit))) return HV_ERR_NOT_SUPPORTED;
  uint16_t asked = 0;
  HV_STATUS st = listRequest(adapter, l, entrySize, cdb16, 2, &asked);
  // Keeps the returned count within what the caller asked for: 40 returned for 32 asked becomes
  // 32.
  if (wire::getLe16(l + 6) > asked) wire::putLe16(l + 6, asked);
  return st;
}

HV_STATUS listStart(uint8_t adapter, uint8_t* list, AdapterFacts* f) {
  if (!loadGlobal()) return HV_ERR_NOT_READY;
  if (!list) return HV_ERR_MISSING;
  wire::putLe16(list + 6, 0);
  return adapterFacts(adapter, f) ? HV_STATUS(HV_OK) : HV_STATUS(HV_ERR_NO_ADAPTER);
}

// Moves the kept entries to the front in their original order and stores their number in the
// header. With four entries of which 0 and 2 are kept, entry 2 moves to position 1 and the count
// becomes 2. The callback may edit an entry, as it sees it before the move; bytes after the last
// kept entry are not cleared.
uint16_t compactList(uint8_t* list, uint32_t entrySize, uint32_t walk, const std::function<bool(uint8_t*)>& keep,
                     uint32_t maxKept) {
  uint16_t kept = 0;
  for (uint32_t i = 0; i < walk && kept < maxKept; ++i) {
    uint8_t* e = list + 16 + size_t(i) * entrySize;
    if (!keep(e)) continue;
    if (kept != i) std::memmove(list + 16 + size_t(kept) * entrySize, e, entrySize);
    ++kept;
  }
  wire::putLe16(list + 6, kept);
  return kept;
}

// The smaller of returned and asked counts, so a walk stays inside the entries the caller made
// room for.
uint32_t walkCount(const uint8_t* list, uint16_t asked) {
  uint16_t r = wire::getLe16(list + 6);
  return r < asked ? r : asked;
}

// Builds a zeroed request with room for one entry: the id goes at offset 2 and a wanted count of 1
// at offset 4.
std::vector<uint8_t> byIdList(uint32_t entrySize, uint16_t id) {
  std::vector<uint8_t> b(16 + entrySize, 0);
  b[1] = 2;
  wire::putLe16(&b[2], id);
  wire::putLe16(&b[4], 1);
  return b;
}

// Copies the record while a reference is held, so the caller can read it after release. On false
// the info and maxBlock fields are left untouched, so only a true result makes them usable.
bool adapterFacts(uint8_t adapter, AdapterFacts* f) {
  HV_ADAPTER_MANAGEMENT* reg = acquire();
  if (!reg) return false;
  f->count = reg->getCount(reg);
  HV_ADAPTER* a = reg->getAdapter(reg, adapter);
  bool found = adapter < f->count && a != AdapterDefaultDataClass();
  if (found) {
    std::memcpy(f->info, a->info, HV_ADAPTER_INFO_SIZE);
    f->maxBlock = a->getMaxBlock(a);
  }
  release();
  return found;
}

}  // namespace hv

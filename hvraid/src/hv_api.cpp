// API frame (version, adapter count and information) and the library
// lifecycle: initialise, rescan, finalise.
#include <cstring>
#include <mutex>

#include "internal.h"

namespace {
// Serialises initialise, finalise, rescan and the rescan count's clear.
std::mutex g_lifecycle;

HV_ADAPTER_MANAGEMENT* loadGlobal() { return hv::globalRegistry(); }
void storeGlobal(HV_ADAPTER_MANAGEMENT* r) { hv::setGlobalRegistry(r); }
bool live(HV_ADAPTER_MANAGEMENT* g) { return g && g != DefaultAdapterManagementClass(); }
}  // namespace

extern "C" {

char RAIDAPI_VERSION[12] = "5.0.13.1079";

const char* HV_API_Version(void) { return RAIDAPI_VERSION; }

uint8_t HV_Adapter_GetCount(void) {
  HV_ADAPTER_MANAGEMENT* reg = hv::acquire();
  if (!reg) return 0;
  uint8_t n = reg->getCount(reg);
  hv::release();
  return n;
}

HV_STATUS HV_Adapter_GetInfo(uint8_t adapter, uint8_t* count, _Adapter_Info* info) {
  if (count) *count = 0;
  if (!loadGlobal()) return HV_ERR_NOT_READY;
  if (!count || !info) return HV_ERR_MISSING;
  HV_ADAPTER_MANAGEMENT* reg = hv::acquire();
  uint8_t n = reg ? reg->getCount(reg) : 0;
  HV_STATUS st = HV_OK;
  uint8_t* out = reinterpret_cast<uint8_t*>(info);
  // A rescan that begins during this call clears the ready flag, and the
  // adapters counted before it then answer as the null adapter. Such a call
  // answers as one made while the rescan is pending (no adapters), never with
  // the null adapter's zeroed record in place of a counted adapter's.
  HV_ADAPTER* nul = AdapterDefaultDataClass();
  if (adapter == 255) {
    uint8_t copied = 0;
    for (; copied < n; ++copied) {
      HV_ADAPTER* a = reg->getAdapter(reg, copied);
      if (a == nul) break;
      std::memcpy(out + size_t(copied) * HV_ADAPTER_INFO_SIZE, a->info, HV_ADAPTER_INFO_SIZE);
    }
    *count = copied == n ? n : 0;
  } else if (HV_ADAPTER* a = adapter < n ? reg->getAdapter(reg, adapter) : nul; a != nul) {
    std::memcpy(out, a->info, HV_ADAPTER_INFO_SIZE);
    *count = 1;
  } else {
    st = HV_ERR_NO_ADAPTER;
  }
  if (reg) hv::release();
  return st;
}

// ---------------- null rescan notifier ----------------

static void notifyNoop(HV_RESCAN_NOTIFY*) {}
static void notifySendNoop(HV_RESCAN_NOTIFY*, uint8_t) {}

HV_RESCAN_NOTIFY* CreateDefaultReScanNotify(void) {
  static HV_RESCAN_NOTIFY nullNotifier = {0,          1,          0,          nullptr, notifyNoop, notifySendNoop,
                                          notifyNoop, notifyNoop, notifyNoop, 0,       0};
  return &nullNotifier;
}

// ---------------- lifecycle ----------------

static HV_RESCAN_NOTIFY* notifierOf(HV_ADAPTER_MANAGEMENT* reg) { return reg ? reg->getScaner(reg) : nullptr; }

void init_rescan(void) {
  HV_ADAPTER_MANAGEMENT* reg = hv::registryObject();
  if (!reg || (reg->notifier && reg->notifier != CreateDefaultReScanNotify())) return;
  if (HV_RESCAN_NOTIFY* n = CreateReScanNotify("HotPlugAda")) reg->notifier = n;
}

void inter_HV_API_Initialize(void) {
  HV_ADAPTER_MANAGEMENT* reg = hv::registryObject();
  if (!reg) return;
  reg->scan(reg);
  // The first scan of a registry publishes it: the per-adapter steps below
  // make adapter requests like any host call.
  if (loadGlobal() != reg) storeGlobal(reg);
  uint8_t n = reg->getCount(reg);
  for (uint8_t i = 0; i < n; ++i) {
    HV_ADAPTER* a = reg->getAdapter(reg, i);
    DeviceListMNT_addAdapter(a);
    FlashFunctionMNT_addAdapter(a);
    TimeSyncFunctionModuleClass(a);
  }
  OSCheckManagement_init();
}

void inter_HV_API_Finalize(void) {
  HV_ADAPTER_MANAGEMENT* reg = hv::registryObject();
  if (!reg) return;
  OSCheckManagement_finally();
  EventManagement_destructor();
  FlashFunctionMNT_destructor();
  DeviceListMNT_destructor();
  reg->removeAllAdapter(reg);
}

// The rescan itself; the caller holds the registry lock.
static HV_STATUS rescanLocked(HV_ADAPTER_MANAGEMENT* reg) {
  HV_RESCAN_NOTIFY* n = notifierOf(reg);
  if (n) n->disable(n);
  HV_STATUS result;
  if (reg->WaitRef(reg)) {
    inter_HV_API_Finalize();
    inter_HV_API_Initialize();
    reg->addRescanCount(reg);
    reg->removeWaitForRescanFlag(reg);
    result = HV_OK;
  } else {
    result = HV_ERR_EXCHANGE;
  }
  if (n) n->enable(n);
  return result;
}

HV_STATUS inter_HV_API_RescanAdapter(void) {
  HV_ADAPTER_MANAGEMENT* reg = loadGlobal();
  if (!live(reg)) return HV_OK;
  bool locked = reg->lock->lock(reg->lock) == 0;
  HV_STATUS result = rescanLocked(reg);
  if (locked) reg->lock->unlock(reg->lock);
  return result;
}

HV_STATUS HV_API_Initialize(void) {
  std::lock_guard<std::mutex> guard(g_lifecycle);
  if (live(loadGlobal())) {
    init_rescan();
    return HV_OK;
  }
  FlashFunction_Init();
  EventManagement_Init();
  HV_ADAPTER_MANAGEMENT* reg = AdapterManagementClass();
  if (!reg) return HV_OK;  // no registry: calls keep answering 187
  // The initial scan runs under the registry lock like every rescan; the
  // registry is published only once its scan is complete.
  bool locked = reg->lock->lock(reg->lock) == 0;
  inter_HV_API_Initialize();
  if (locked) reg->lock->unlock(reg->lock);
  init_rescan();
  return HV_OK;
}

HV_STATUS HV_API_Finalize(void) {
  std::lock_guard<std::mutex> guard(g_lifecycle);
  HV_ADAPTER_MANAGEMENT* reg = loadGlobal();
  if (!live(reg)) return HV_OK;
  bool locked = reg->lock->lock(reg->lock) == 0;
  if (HV_RESCAN_NOTIFY* n = notifierOf(reg)) n->disable(n);
  // New calls now see the null registry; calls in flight are waited out
  // before anything is freed.
  storeGlobal(DefaultAdapterManagementClass());
  hv::registryMarkNotReady();
  hv::registryWaitIdle(0);
  inter_HV_API_Finalize();
  if (locked) reg->lock->unlock(reg->lock);
  reg->destructor(reg);
  return HV_OK;
}

HV_STATUS HV_API_RescanAdapter(void) {
  std::lock_guard<std::mutex> guard(g_lifecycle);
  HV_STATUS result = inter_HV_API_RescanAdapter();
  HV_ADAPTER_MANAGEMENT* reg = loadGlobal();
  if (result == HV_OK && live(reg))
    if (HV_RESCAN_NOTIFY* n = notifierOf(reg)) n->send(n, 1);
  return result;
}

uint16_t HV_API_GetRescanCount(uint8_t clear) {
  std::lock_guard<std::mutex> guard(g_lifecycle);
  HV_ADAPTER_MANAGEMENT* reg = loadGlobal();
  if (!reg) return 0;
  if (clear) {
    // under the registry lock: never ready in the middle of a watcher's rescan
    bool locked = reg->lock->lock(reg->lock) == 0;
    reg->removeWaitForRescanFlag(reg);
    if (locked) reg->lock->unlock(reg->lock);
  }
  return reg->getRescanCount(reg);
}

}  // extern "C"

namespace hv {

HV_STATUS readAdapterInfo(uint8_t adapter, AdapterFacts* f) {
  _Adapter_Info info;
  HV_STATUS st = HV_Adapter_GetInfo(adapter, &f->count, &info);
  if (st == HV_OK) std::memcpy(f->info, &info, sizeof info);
  return st;
}

void rescanFromWatcher(HV_RESCAN_NOTIFY* n) {
  HV_ADAPTER_MANAGEMENT* reg = registryObject();
  if (!reg || !live(loadGlobal())) return;
  bool locked = reg->lock->lock(reg->lock) == 0;
  if (__atomic_load_n(&n->running, __ATOMIC_SEQ_CST) && __atomic_load_n(&n->enabled, __ATOMIC_SEQ_CST) &&
      notifierOf(reg) == n)
    rescanLocked(reg);
  if (locked) reg->lock->unlock(reg->lock);
}

}  // namespace hv

extern "C" {}  // extern "C"

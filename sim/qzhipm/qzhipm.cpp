// Stand-in for the host IPMI library libqzhipm.so.9 over the simulated
// controller. Every entry point takes the controller's state file under its
// lock for the length of the call (kivadm session, flasher requests and the
// control program share one controller). Returned blocks come from this
// library and go back through QZHIPMIFreeGeneric; at unload the number of
// blocks never given back is written to the journal.
#include "sim/controller/controller.h"

#include "common/kiv_iana.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using kivsim::Bytes;
using kivsim::Request;
using kivsim::Session;

namespace {

// The constant last argument of the typed entry points.
const uint32_t kTypedFlag = 320;
// Blocks are at least this long: callers never learn a block's length.
const size_t kMinBlock = 256;

std::mutex g_blocksMu;
std::set<void*>& liveBlocks() {
  static std::set<void*>* s = new std::set<void*>;
  return *s;
}

std::string stateFile() {
  static const std::string fallback =
      kivsim::folderOf(reinterpret_cast<const void*>(&stateFile)) + "/../controller.state";
  return kivsim::statePath(fallback);
}

uint8_t* allocBlock(const Bytes& data) {
  size_t n = data.size() < kMinBlock ? kMinBlock : data.size();
  uint8_t* p = static_cast<uint8_t*>(std::calloc(1, n));
  if (!p) return nullptr;
  if (!data.empty()) std::memcpy(p, data.data(), data.size());
  std::lock_guard<std::mutex> g(g_blocksMu);
  liveBlocks().insert(p);
  return p;
}

// A typed read refused for a wrong argument: status CCh (invalid data field).
uint8_t* refuseRead(const char* entry, uint32_t* status, const std::string& why) {
  Session session(stateFile());
  uint32_t st = kivsim::statusOfCc(0xCC);
  if (status) *status = st;
  kivsim::journalTypedRefusal(session, entry, st, status ? why : "null status pointer");
  return nullptr;
}

// One typed read: checks the constant argument, runs the request, hands the
// data out as a block.
uint8_t* typedRead(const char* entry, const Request& req, uint32_t flag, uint32_t* status) {
  if (!status) return refuseRead(entry, status, "");
  if (flag != kTypedFlag) return refuseRead(entry, status, "last argument " + std::to_string(flag));
  Session session(stateFile());
  kivsim::TypedAnswer a = kivsim::runTyped(session, entry, req);
  *status = a.status;
  return a.status == 0 ? allocBlock(a.data) : nullptr;
}

// An entry point whose area this simulator does not carry yet: C1h.
uint32_t notSimulated(const char* entry) {
  Session session(stateFile());
  uint32_t st = kivsim::statusOfCc(0xC1);
  kivsim::journalTypedRefusal(session, entry, st, "not simulated");
  return st;
}

void journalLine(const std::string& line) { kivsim::journalAppend(stateFile(), line); }

__attribute__((constructor)) void onLoad() { journalLine("load libqzhipm.so.9"); }

__attribute__((destructor)) void onUnload() {
  size_t n;
  {
    std::lock_guard<std::mutex> g(g_blocksMu);
    n = liveBlocks().size();
    // The record of live blocks goes with the library (it is on the heap so
    // that no static destructor takes it away before this one runs); blocks
    // never given back stay the caller's leak.
    delete &liveBlocks();
  }
  journalLine("unload unreleased=" + std::to_string(n));
}

}  // namespace

extern "C" {

// ---- entry points with a simulated area ----

void QZHIPMIFreeGeneric(void* block) {
  if (!block) return;
  bool known;
  {
    std::lock_guard<std::mutex> g(g_blocksMu);
    known = liveBlocks().erase(block) != 0;
  }
  if (known) {
    std::free(block);
  } else {
    journalLine("free refused: not a block of this library");
  }
}

int16_t QZHIPMCommand(KordiCmdBuffer* request, KordiCmdBuffer* response) {
  Session session(stateFile());
  return int16_t(kivsim::runRaw(session, request, response));
}

uint8_t QZHIPMGetBMCSlaveAddress(void) {
  Session session(stateFile());
  return uint8_t(session.state().getU("id.bmc_address", 0x20));
}

uint8_t* QZHIPMGetSensorReading(uint8_t rsSA, uint8_t channel, uint8_t sensor, uint32_t* status, uint32_t flag) {
  if (rsSA != 0x20 || channel != 0) return refuseRead("QZHIPMGetSensorReading", status, "address or channel");
  return typedRead("QZHIPMGetSensorReading", Request{0x04, 0x2D, {sensor}}, flag, status);
}

uint8_t* QZHIPMGetChannelInfo(uint8_t zero, uint8_t channel, uint32_t* status, uint32_t flag) {
  if (zero != 0) return refuseRead("QZHIPMGetChannelInfo", status, "first argument");
  return typedRead("QZHIPMGetChannelInfo", Request{0x06, 0x42, {channel}}, flag, status);
}

uint8_t* QZHIPMGetDeviceID(uint8_t rsSA, uint8_t channel, uint32_t* status, uint32_t flag) {
  if (rsSA != 0x20 || channel != 0) return refuseRead("QZHIPMGetDeviceID", status, "address or channel");
  return typedRead("QZHIPMGetDeviceID", Request{0x06, 0x01, {}}, flag, status);
}

// The library's SEL and SDR caches. Attaching one loads the whole store from
// the controller (one Get SEL Entry or Get SDR request per record, journaled
// like every request) into this process; counts and reads by index are then
// answered from the cache. Without a cache they go to the controller.
struct StoreCache {
  bool attached = false;
  std::vector<Bytes> items;
};
StoreCache g_selCache, g_sdrCache;
std::mutex g_cacheMu;

// Reads every record of a store: Get SEL Entry (43h) or Get SDR (23h) from
// record ID 0 on, following the next IDs.
static std::vector<Bytes> loadStore(Session& session, const char* entry, uint8_t cmd) {
  std::vector<Bytes> out;
  uint32_t id = 0;
  for (size_t guard = 0; guard < 0x10000; ++guard) {
    kivsim::TypedAnswer a =
        kivsim::runTyped(session, entry, Request{0x0A, cmd, {0x00, 0x00, uint8_t(id), uint8_t(id >> 8), 0x00, 0xFF}});
    if (a.status || a.data.size() < 2) break;
    out.push_back(Bytes(a.data.begin() + 2, a.data.end()));
    id = uint32_t(a.data[0] | (a.data[1] << 8));
    if (id == 0xFFFF) break;
  }
  return out;
}

static uint32_t cacheSwitch(const char* what, StoreCache& cache, uint8_t cmd, bool on) {
  Session session(stateFile());
  std::string prefix = what;
  session.state().setU(prefix + ".cache_attached", on ? 1 : 0);
  if (on) session.state().setU(prefix + ".cache_attaches", session.state().getU(prefix + ".cache_attaches") + 1);
  session.journal("cache " + prefix + (on ? " attach" : " detach"));
  std::lock_guard<std::mutex> g(g_cacheMu);
  cache.attached = on;
  const char* entry = prefix == "sel" ? "QZHIPMSELCacheAttach" : "QZHIPMSDRCacheAttach";
  cache.items = on ? loadStore(session, entry, cmd) : std::vector<Bytes>();
  return 0;
}
uint32_t QZHIPMSELCacheAttach(void) { return cacheSwitch("sel", g_selCache, 0x43, true); }
uint32_t QZHIPMSELCacheDetach(void) { return cacheSwitch("sel", g_selCache, 0x43, false); }
uint32_t QZHIPMSDRCacheAttach(void) { return cacheSwitch("sdr", g_sdrCache, 0x23, true); }
uint32_t QZHIPMSDRCacheDetach(void) { return cacheSwitch("sdr", g_sdrCache, 0x23, false); }

// Runs `use` over the records of a store: the cache's (not copied; under the
// cache's lock), else the records read from the controller now.
extern "C++" {
template <class Use>
static auto withItems(StoreCache& cache, const char* entry, uint8_t cmd, Use use) {
  {
    std::lock_guard<std::mutex> g(g_cacheMu);
    if (cache.attached) return use(cache.items);
  }
  Session session(stateFile());
  const std::vector<Bytes> items = loadStore(session, entry, cmd);
  return use(items);
}
}

static size_t countOf(const std::vector<Bytes>& items) { return items.size(); }

uint32_t QZHIPMGetNumSELEntries(void) {
  return uint32_t(withItems(g_selCache, "QZHIPMGetNumSELEntries", 0x43, countOf));
}
uint32_t QZHIPMGetNumSDREntries(void) {
  return uint32_t(withItems(g_sdrCache, "QZHIPMGetNumSDREntries", 0x23, countOf));
}

// Indexed from 0; no entry past the end.
void* QZHIPMGetSELEntryByIndex(uint32_t index) {
  return withItems(g_selCache, "QZHIPMGetSELEntryByIndex", 0x43, [&](const std::vector<Bytes>& items) -> void* {
    return index < items.size() ? allocBlock(items[index]) : nullptr;
  });
}
void* QZHIPMGetSDRByIndex(uint32_t index) {
  return withItems(g_sdrCache, "QZHIPMGetSDRByIndex", 0x23, [&](const std::vector<Bytes>& items) -> void* {
    return index < items.size() ? allocBlock(items[index]) : nullptr;
  });
}

// The handle list: a 4-byte header (the handle count, 16 bits little-endian,
// then 2 zero bytes) and the 16-bit record IDs in repository order.
void* QZHIPMGetSDRHandleList(void) {
  return withItems(g_sdrCache, "QZHIPMGetSDRHandleList", 0x23, [](const std::vector<Bytes>& items) -> void* {
    Bytes list = {uint8_t(items.size()), uint8_t(items.size() >> 8), 0x00, 0x00};
    for (const auto& r : items) {
      list.push_back(r.size() > 0 ? r[0] : 0);
      list.push_back(r.size() > 1 ? r[1] : 0);
    }
    return allocBlock(list);
  });
}

void* QZHIPMGetSDR(uint32_t handle) {
  return withItems(g_sdrCache, "QZHIPMGetSDR", 0x23, [&](const std::vector<Bytes>& items) -> void* {
    for (const auto& r : items)
      if (r.size() >= 2 && uint32_t(r[0] | (r[1] << 8)) == handle) return allocBlock(r);
    return nullptr;
  });
}

uint8_t* QZHIPMGetSELTime(uint8_t zero, uint32_t* status, uint32_t flag) {
  if (zero != 0) return refuseRead("QZHIPMGetSELTime", status, "first argument");
  return typedRead("QZHIPMGetSELTime", Request{0x0A, 0x48, {}}, flag, status);
}

// The completion byte is this library's own: 0 when the erase completed, 1
// while it is in progress.
uint32_t QZHIPMClearSEL(uint8_t action, uint8_t* completion) {
  Session session(stateFile());
  if (!completion) {
    kivsim::journalTypedRefusal(session, "QZHIPMClearSEL", kivsim::statusOfCc(0xCC), "null completion");
    return kivsim::statusOfCc(0xCC);
  }
  kivsim::TypedAnswer a =
      kivsim::runTyped(session, "QZHIPMClearSEL", Request{0x0A, 0x47, {0, 0, 'C', 'L', 'R', action}});
  if (a.status == 0) *completion = (!a.data.empty() && (a.data[0] & 0x0F) == 0x01) ? 0 : 1;
  return a.status;
}

// ---- the standard IPMI areas ----
//
// Argument lists as the host library documents them (status out argument and
// constant last argument included); every constant argument is checked and a
// wrong one answers CCh. Channel access reads must ask for the non-volatile
// setting (40h), system information reads for the parameter data (0).

// A typed write: checks the constant, runs the request, returns its status.
static uint32_t typedWrite(const char* entry, const Request& req, uint32_t flag, const std::string& why = "",
                           size_t secretFrom = SIZE_MAX) {
  Session session(stateFile());
  std::string refusal = !why.empty() ? why : (flag != kTypedFlag ? "last argument " + std::to_string(flag) : "");
  if (!refusal.empty()) {
    kivsim::journalTypedRefusal(session, entry, kivsim::statusOfCc(0xCC), refusal);
    return kivsim::statusOfCc(0xCC);
  }
  return kivsim::runTyped(session, entry, req, secretFrom).status;
}

static Bytes bytesOf(const uint8_t* p, size_t n) { return p ? Bytes(p, p + n) : Bytes(); }

// Parameter reads of the transport netfn: LAN 02h, serial 11h, SOL 22h.
static uint8_t* paramRead(const char* entry, uint8_t cmd, uint8_t zero, uint8_t channel, uint8_t parameter, uint8_t set,
                          uint8_t block, uint32_t* status, uint32_t length, uint32_t flag) {
  if (zero != 0) return refuseRead(entry, status, "first argument");
  if (length == 0) return refuseRead(entry, status, "response length 0");
  return typedRead(entry, Request{0x0C, cmd, {channel, parameter, set, block}}, flag, status);
}

static uint32_t paramWrite(const char* entry, uint8_t cmd, uint8_t zero, uint8_t channel, uint8_t parameter,
                           const uint8_t* data, uint32_t length, uint32_t flag) {
  Request req{0x0C, cmd, {channel, parameter}};
  Bytes d = bytesOf(data, length);
  req.data.insert(req.data.end(), d.begin(), d.end());
  std::string why = zero != 0 ? "first argument" : (!data && length ? "null data" : "");
  return typedWrite(entry, req, flag, why);
}

uint8_t* QZHIPMGetLANConfigurationParameter(uint8_t zero, uint8_t channel, uint8_t parameter, uint8_t set,
                                            uint8_t block, uint32_t* status, uint32_t length, uint32_t flag) {
  return paramRead("QZHIPMGetLANConfigurationParameter", 0x02, zero, channel, parameter, set, block, status, length,
                   flag);
}
uint32_t QZHIPMSetLANConfigurationParameter(uint8_t zero, uint8_t channel, uint8_t parameter, const uint8_t* data,
                                            uint32_t length, uint32_t flag) {
  return paramWrite("QZHIPMSetLANConfigurationParameter", 0x01, zero, channel, parameter, data, length, flag);
}
uint8_t* QZHIPMGetSerialConfigurationParameter(uint8_t zero, uint8_t channel, uint8_t parameter, uint8_t set,
                                               uint8_t block, uint32_t* status, uint32_t length, uint32_t flag) {
  return paramRead("QZHIPMGetSerialConfigurationParameter", 0x11, zero, channel, parameter, set, block, status, length,
                   flag);
}
uint32_t QZHIPMSetSerialConfigurationParameter(uint8_t zero, uint8_t channel, uint8_t parameter, const uint8_t* data,
                                               uint32_t length, uint32_t flag) {
  return paramWrite("QZHIPMSetSerialConfigurationParameter", 0x10, zero, channel, parameter, data, length, flag);
}
uint8_t* QZHIPMGetSOLConfigurationParameter(uint8_t zero, uint8_t channel, uint8_t parameter, uint8_t set,
                                            uint8_t block, uint32_t* status, uint32_t length, uint32_t flag) {
  return paramRead("QZHIPMGetSOLConfigurationParameter", 0x22, zero, channel, parameter, set, block, status, length,
                   flag);
}
uint32_t QZHIPMSetSOLConfigurationParameter(uint8_t zero, uint8_t channel, uint8_t parameter, const uint8_t* data,
                                            uint32_t length, uint32_t flag) {
  return paramWrite("QZHIPMSetSOLConfigurationParameter", 0x21, zero, channel, parameter, data, length, flag);
}

// Channel access: (0, channel, 40h, status, T) and (0, channel, access, limits, T).
uint8_t* QZHIPMGetChannelAccessInfo(uint8_t zero, uint8_t channel, uint8_t selector, uint32_t* status, uint32_t flag) {
  if (zero != 0) return refuseRead("QZHIPMGetChannelAccessInfo", status, "first argument");
  if (selector != 0x40) return refuseRead("QZHIPMGetChannelAccessInfo", status, "selector not 40h");
  return typedRead("QZHIPMGetChannelAccessInfo", Request{0x06, 0x41, {channel, selector}}, flag, status);
}
uint32_t QZHIPMSetChannelAccessInfo(uint8_t zero, uint8_t channel, uint8_t access, uint8_t limits, uint32_t flag) {
  return typedWrite("QZHIPMSetChannelAccessInfo", Request{0x06, 0x40, {channel, access, limits}}, flag,
                    zero != 0 ? "first argument" : "");
}

// The key write: (channel, operation, key id, key, length, status, T); the
// block it hands back holds the lock status byte. The key is never journaled.
uint8_t* QZHIPMSetChannelSecurityKeys(uint8_t channel, uint8_t operation, uint8_t keyId, const uint8_t* key,
                                      uint32_t length, uint32_t* status, uint32_t flag) {
  const char* entry = "QZHIPMSetChannelSecurityKeys";
  if (length > 20 || (length && !key)) return refuseRead(entry, status, "key length");
  Request req{0x06, 0x56, {channel, operation, keyId}};
  Bytes k = bytesOf(key, length);
  req.data.insert(req.data.end(), k.begin(), k.end());
  if (!status) return refuseRead(entry, status, "");
  if (flag != kTypedFlag) return refuseRead(entry, status, "last argument " + std::to_string(flag));
  Session session(stateFile());
  kivsim::TypedAnswer a = kivsim::runTyped(session, entry, req, 3);
  *status = a.status;
  return a.status == 0 ? allocBlock(a.data) : nullptr;
}

// ---- users ----

uint8_t* QZHIPMGetUserAccessInfo(uint8_t zero, uint8_t channel, uint8_t user, uint32_t* status, uint32_t flag) {
  if (zero != 0) return refuseRead("QZHIPMGetUserAccessInfo", status, "first argument");
  return typedRead("QZHIPMGetUserAccessInfo", Request{0x06, 0x44, {channel, user}}, flag, status);
}
uint32_t QZHIPMSetUserAccessInfo(uint8_t zero, uint8_t request1, uint8_t user, uint8_t limits, uint32_t flag) {
  return typedWrite("QZHIPMSetUserAccessInfo", Request{0x06, 0x43, {request1, user, limits}}, flag,
                    zero != 0 ? "first argument" : "");
}
uint8_t* QZHIPMGetUserName(uint8_t zero, uint8_t user, uint32_t* status, uint32_t flag) {
  if (zero != 0) return refuseRead("QZHIPMGetUserName", status, "first argument");
  return typedRead("QZHIPMGetUserName", Request{0x06, 0x46, {user}}, flag, status);
}
uint32_t QZHIPMSetUserName(uint8_t zero, uint8_t user, const uint8_t* name16, uint32_t flag) {
  Request req{0x06, 0x45, {user}};
  Bytes n = bytesOf(name16, 16);
  req.data.insert(req.data.end(), n.begin(), n.end());
  return typedWrite("QZHIPMSetUserName", req, flag, zero != 0 ? "first argument" : (!name16 ? "null name" : ""));
}
// (0, user byte, operation, length, password, T): the password is never journaled.
uint32_t QZHIPMSetUserPassword(uint8_t zero, uint8_t user, uint8_t operation, uint8_t length, const uint8_t* password,
                               uint32_t flag) {
  Request req{0x06, 0x47, {user, operation}};
  Bytes p = bytesOf(password, length);
  req.data.insert(req.data.end(), p.begin(), p.end());
  std::string why = zero != 0 ? "first argument" : "";
  if (why.empty() && length != 0 && length != 16 && length != 20) why = "password length " + std::to_string(length);
  if (why.empty() && length && !password) why = "null password";
  return typedWrite("QZHIPMSetUserPassword", req, flag, why, 2);
}
uint8_t* QZHIPMGetUserPayloadAccessData(uint8_t channel, uint8_t user, uint32_t* status, uint32_t flag) {
  return typedRead("QZHIPMGetUserPayloadAccessData", Request{0x06, 0x4D, {channel, user}}, flag, status);
}
uint32_t QZHIPMSetUserPayloadAccessData(uint8_t channel, uint8_t operationAndUser, const uint8_t* data4,
                                        uint32_t flag) {
  Request req{0x06, 0x4C, {channel, operationAndUser}};
  Bytes d = bytesOf(data4, 4);
  req.data.insert(req.data.end(), d.begin(), d.end());
  return typedWrite("QZHIPMSetUserPayloadAccessData", req, flag, !data4 ? "null payload data" : "");
}
// (0, session index, additional data, additional length, status, information length, T).
uint8_t* QZHIPMGetSessionInfo(uint8_t zero, uint8_t index, const uint8_t* additional, uint32_t additionalLength,
                              uint32_t* status, uint32_t infoLength, uint32_t flag) {
  const char* entry = "QZHIPMGetSessionInfo";
  if (zero != 0) return refuseRead(entry, status, "first argument");
  if (additionalLength > 4 || (additionalLength && !additional)) return refuseRead(entry, status, "additional data");
  if (infoLength == 0) return refuseRead(entry, status, "information length 0");
  Request req{0x06, 0x3D, {index}};
  Bytes a = bytesOf(additional, additionalLength);
  req.data.insert(req.data.end(), a.begin(), a.end());
  return typedRead(entry, req, flag, status);
}

// ---- system interface ----

// (0, 0 = parameter data, parameter, set, block, response length, status, T).
uint8_t* QZHIPMGetSystemInfoParameter(uint8_t zero, uint8_t getRevision, uint8_t parameter, uint8_t set, uint8_t block,
                                      uint32_t length, uint32_t* status, uint32_t flag) {
  const char* entry = "QZHIPMGetSystemInfoParameter";
  if (zero != 0) return refuseRead(entry, status, "first argument");
  if (getRevision != 0) return refuseRead(entry, status, "get-revision byte");
  if (length == 0) return refuseRead(entry, status, "response length 0");
  return typedRead(entry, Request{0x06, 0x59, {getRevision, parameter, set, block}}, flag, status);
}
// (0, parameter, length, block, T): the block starts with the set selector.
uint32_t QZHIPMSetSystemInfoParameter(uint8_t zero, uint8_t parameter, uint32_t length, const uint8_t* block,
                                      uint32_t flag) {
  Request req{0x06, 0x58, {parameter}};
  Bytes b = bytesOf(block, length);
  req.data.insert(req.data.end(), b.begin(), b.end());
  std::string why = zero != 0 ? "first argument" : (!block && length ? "null block" : "");
  return typedWrite("QZHIPMSetSystemInfoParameter", req, flag, why);
}

uint8_t* QZHIPMGetWatchdogTimer(uint8_t zero, uint32_t* status, uint32_t flag) {
  if (zero != 0) return refuseRead("QZHIPMGetWatchdogTimer", status, "first argument");
  return typedRead("QZHIPMGetWatchdogTimer", Request{0x06, 0x25, {}}, flag, status);
}
uint8_t* QZHIPMGetChassisStatus(uint8_t zero, uint32_t* status, uint32_t flag) {
  if (zero != 0) return refuseRead("QZHIPMGetChassisStatus", status, "first argument");
  return typedRead("QZHIPMGetChassisStatus", Request{0x00, 0x01, {}}, flag, status);
}
uint32_t QZHIPMChassisControl(uint8_t zero, uint8_t control, uint32_t flag) {
  return typedWrite("QZHIPMChassisControl", Request{0x00, 0x02, {control}}, flag, zero != 0 ? "first argument" : "");
}

// (responder address, channel, logical device, area type, record id, status, T):
// walks the FRU's common header to the product info area (type 4) and hands
// that area back whole; a FRU without one answers success and no block.
uint8_t* QZHIPMReadFRUData(uint8_t rsSA, uint8_t channel, uint8_t device, uint8_t areaType, uint8_t recordId,
                           uint32_t* status, uint32_t flag) {
  const char* entry = "QZHIPMReadFRUData";
  if (!status) return refuseRead(entry, status, "");
  if (flag != kTypedFlag) return refuseRead(entry, status, "last argument " + std::to_string(flag));
  if (rsSA != 0x20 || channel != 0) return refuseRead(entry, status, "address or channel");
  if (areaType != 4 || recordId != 0) return refuseRead(entry, status, "area type or record id");
  Session session(stateFile());
  auto read = [&](size_t offset, size_t count, Bytes& out) {
    out.clear();
    while (count) {
      uint8_t n = uint8_t(count > 32 ? 32 : count);
      kivsim::TypedAnswer a =
          kivsim::runTyped(session, entry, Request{0x0A, 0x11, {device, uint8_t(offset), uint8_t(offset >> 8), n}});
      if (a.status) return a.status;
      if (a.data.empty() || a.data[0] == 0 || a.data.size() < size_t(1) + a.data[0]) return kivsim::statusOfCc(0xCA);
      out.insert(out.end(), a.data.begin() + 1, a.data.begin() + 1 + a.data[0]);
      offset += a.data[0];
      count -= a.data[0] > count ? count : a.data[0];
    }
    return 0u;
  };
  Bytes header, area;
  uint32_t st = read(0, 8, header);
  if (st == 0 && header[4] != 0) {
    size_t at = size_t(header[4]) * 8;
    st = read(at, 2, area);
    if (st == 0) st = read(at, size_t(area[1]) * 8, area);
  }
  *status = st;
  if (st != 0) return nullptr;
  return header[4] ? allocBlock(area) : nullptr;
}

// ---- platform event filtering ----

// (0, parameter, set selector, block selector, status, requested length, T).
uint8_t* QZHIPMGetPEFConfiguration(uint8_t zero, uint8_t parameter, uint8_t set, uint8_t block, uint32_t* status,
                                   uint32_t length, uint32_t flag) {
  const char* entry = "QZHIPMGetPEFConfiguration";
  if (zero != 0) return refuseRead(entry, status, "first argument");
  if (length == 0) return refuseRead(entry, status, "requested length 0");
  return typedRead(entry, Request{0x04, 0x13, {parameter, set, block}}, flag, status);
}
// (0, parameter, data starting with the set selector, length, T).
uint32_t QZHIPMSetPEFConfiguration(uint8_t zero, uint8_t parameter, uint8_t* data, uint32_t length, uint32_t flag) {
  Request req{0x04, 0x12, {parameter}};
  Bytes d = bytesOf(data, length);
  req.data.insert(req.data.end(), d.begin(), d.end());
  std::string why = zero != 0 ? "first argument" : (!data && length ? "null data" : "");
  return typedWrite("QZHIPMSetPEFConfiguration", req, flag, why);
}
// (channel, destination selector, alert string selector, one-byte out, T).
uint32_t QZHIPMAlertImmediate(uint8_t channel, uint8_t destination, uint8_t alertString, uint8_t* out, uint32_t flag) {
  const char* entry = "QZHIPMAlertImmediate";
  Session session(stateFile());
  std::string why = flag != kTypedFlag ? "last argument " + std::to_string(flag) : (!out ? "null out" : "");
  if (!why.empty()) {
    kivsim::journalTypedRefusal(session, entry, kivsim::statusOfCc(0xCC), why);
    return kivsim::statusOfCc(0xCC);
  }
  kivsim::TypedAnswer a = kivsim::runTyped(session, entry, Request{0x04, 0x16, {channel, destination, alertString}});
  if (a.status == 0 && !a.data.empty()) *out = a.data[0];
  return a.status;
}

// ---- extended configuration tokens ----
//
// The fixed values of every token request are checked here (CCh for a wrong
// one); the request then goes to the controller's token handler, netfn 2Eh
// with the library's own command numbers below (C1h until an area serves them).
static const uint8_t kExtCfgNetFn = 0x2E, kExtCfgRead = 0x02, kExtCfgWrite = 0x03;

static std::string extCfgRefusal(uint8_t zero, uint8_t rsSA, uint8_t channel, uint8_t netfnByte, const uint8_t* iana,
                                 uint16_t reservation, uint32_t flag) {
  if (zero != 0) return "first argument";
  if (rsSA != 0x20) return "responder address";
  if (channel != 0) return "channel";
  if (netfnByte != 0xB8) return "netfn byte";
  if (!iana || iana[0] != kivIanaByte(0) || iana[1] != kivIanaByte(1) || iana[2] != kivIanaByte(2)) return "IANA";
  if (reservation != 0) return "reservation";
  if (flag != kTypedFlag) return "last argument " + std::to_string(flag);
  return "";
}

uint8_t* QZHIPMGetKIVExtendedConfigParameter(uint8_t zero, uint8_t rsSA, uint8_t channel, uint8_t netfnByte,
                                             const uint8_t* iana, uint16_t reservation, uint8_t token, uint8_t index,
                                             uint16_t offset, uint8_t count, uint32_t* status, uint32_t flag) {
  const char* entry = "QZHIPMGetKIVExtendedConfigParameter";
  std::string why = extCfgRefusal(zero, rsSA, channel, netfnByte, iana, reservation, flag);
  if (!status || !why.empty()) return refuseRead(entry, status, why);
  return typedRead(entry,
                   Request{kExtCfgNetFn, kExtCfgRead, {token, index, uint8_t(offset), uint8_t(offset >> 8), count}},
                   flag, status);
}

uint32_t QZHIPMSetKIVExtendedConfigParameter(uint8_t zero, uint8_t channel, uint8_t netfnByte, uint8_t rsSA,
                                             const uint8_t* iana, uint16_t reservation, uint8_t token, uint8_t index,
                                             uint16_t offset, uint16_t length, uint16_t* unused, uint32_t zero2,
                                             const uint8_t* image, uint32_t flag) {
  (void)unused;
  const char* entry = "QZHIPMSetKIVExtendedConfigParameter";
  Session session(stateFile());
  std::string why = extCfgRefusal(zero, rsSA, channel, netfnByte, iana, reservation, flag);
  if (why.empty() && zero2 != 0) why = "twelfth argument";
  if (why.empty() && offset != 0) why = "offset";
  if (why.empty() && length && !image) why = "null image";
  if (!why.empty()) {
    kivsim::journalTypedRefusal(session, entry, kivsim::statusOfCc(0xCC), why);
    return kivsim::statusOfCc(0xCC);
  }
  Request req{kExtCfgNetFn, kExtCfgWrite, Bytes(size_t(4) + length)};
  req.data[0] = token;
  req.data[1] = index;
  req.data[2] = uint8_t(length);
  req.data[3] = uint8_t(length >> 8);
  if (length) std::memcpy(req.data.data() + 4, image, length);
  // Tokens that carry passwords or keys are journaled without their data.
  const uint8_t secretTokens[] = {0x16, 0x1C, 0x27, 0x29, 0x2B};
  bool secret = std::memchr(secretTokens, token, sizeof secretTokens) != nullptr;
  return kivsim::runTyped(session, entry, req, secret ? 4 + 5 : SIZE_MAX).status;
}

// ---- entry points no caller uses: they answer C1h ----
//
// Each is declared without its argument list. Reads give no block, writes
// the C1h status, the two counts an empty repository.
#define KIVSIM_UNUSED_READ(name) \
  void* name(void) {             \
    notSimulated(#name);         \
    return nullptr;              \
  }
#define KIVSIM_UNUSED_WRITE(name) \
  uint32_t name(void) { return notSimulated(#name); }

KIVSIM_UNUSED_READ(QZHIPMGetIPMIVersion)
KIVSIM_UNUSED_READ(QZHIPMGetSystemGUID)
KIVSIM_UNUSED_READ(QZHIPMGetPEFCapabilities)
KIVSIM_UNUSED_READ(QZHIPMGetOEMSOLConfigurationParameter)
KIVSIM_UNUSED_WRITE(QZHIPMSetOEMSOLConfigurationParameter)
KIVSIM_UNUSED_WRITE(QZHIPMResetToDefaultConfig)
KIVSIM_UNUSED_WRITE(QZHIPMSetSELTime)
KIVSIM_UNUSED_WRITE(QZHIPMCommandRetry)

}  // extern "C"

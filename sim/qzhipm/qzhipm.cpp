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
  static const std::string fallback = kivsim::folderOf(reinterpret_cast<const void*>(&stateFile)) + "/../controller.state";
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

void journalLine(const std::string& line) {
  kivsim::journalAppend(stateFile(), line);
}

__attribute__((constructor)) void onLoad() { journalLine("load libqzhipm.so.9"); }

__attribute__((destructor)) void onUnload() {
  size_t n;
  {
    std::lock_guard<std::mutex> g(g_blocksMu);
    n = liveBlocks().size();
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

// The library's SEL and SDR caches: attach and detach are recorded in the
// state (the SEL and SDR area gives them contents).
static uint32_t cacheSwitch(const char* what, const char* key, uint32_t on) {
  Session session(stateFile());
  session.state().setU(key, on);
  session.journal(std::string("cache ") + what + (on ? " attach" : " detach"));
  return 0;
}
uint32_t QZHIPMSELCacheAttach(void) { return cacheSwitch("sel", "sel.cache_attached", 1); }
uint32_t QZHIPMSELCacheDetach(void) { return cacheSwitch("sel", "sel.cache_attached", 0); }
uint32_t QZHIPMSDRCacheAttach(void) { return cacheSwitch("sdr", "sdr.cache_attached", 1); }
uint32_t QZHIPMSDRCacheDetach(void) { return cacheSwitch("sdr", "sdr.cache_attached", 0); }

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
  return typedRead(entry, Request{kExtCfgNetFn, kExtCfgRead, {token, index, uint8_t(offset), uint8_t(offset >> 8), count}},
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
  return kivsim::runTyped(session, entry, req).status;
}

// ---- entry points whose areas come later: they answer C1h ----
//
// Each is declared without its argument list until its area is simulated: no
// caller uses them yet. Reads give no block, writes the C1h status, the two
// counts an empty repository.
#define KIVSIM_PENDING_READ(name) \
  void* name(void) { notSimulated(#name); return nullptr; }
#define KIVSIM_PENDING_WRITE(name) \
  uint32_t name(void) { return notSimulated(#name); }

KIVSIM_PENDING_WRITE(QZHIPMSetChannelSecurityKeys)
KIVSIM_PENDING_WRITE(QZHIPMAlertImmediate)
KIVSIM_PENDING_WRITE(QZHIPMSetUserPayloadAccessData)
KIVSIM_PENDING_READ(QZHIPMReadFRUData)
KIVSIM_PENDING_READ(QZHIPMGetWatchdogTimer)
KIVSIM_PENDING_READ(QZHIPMGetUserPayloadAccessData)
KIVSIM_PENDING_READ(QZHIPMGetSystemInfoParameter)
KIVSIM_PENDING_WRITE(QZHIPMSetSystemInfoParameter)
KIVSIM_PENDING_READ(QZHIPMGetSELTime)
KIVSIM_PENDING_READ(QZHIPMGetSELEntryByIndex)
KIVSIM_PENDING_READ(QZHIPMGetSDRByIndex)
KIVSIM_PENDING_READ(QZHIPMGetSDRHandleList)
KIVSIM_PENDING_READ(QZHIPMGetSDR)
uint32_t QZHIPMGetNumSDREntries(void) { notSimulated("QZHIPMGetNumSDREntries"); return 0; }
KIVSIM_PENDING_READ(QZHIPMGetChassisStatus)
KIVSIM_PENDING_WRITE(QZHIPMChassisControl)
KIVSIM_PENDING_READ(QZHIPMGetIPMIVersion)
KIVSIM_PENDING_READ(QZHIPMGetSessionInfo)
KIVSIM_PENDING_READ(QZHIPMGetSystemGUID)
KIVSIM_PENDING_READ(QZHIPMGetChannelAccessInfo)
KIVSIM_PENDING_WRITE(QZHIPMSetChannelAccessInfo)
KIVSIM_PENDING_READ(QZHIPMGetUserName)
KIVSIM_PENDING_WRITE(QZHIPMSetUserName)
KIVSIM_PENDING_WRITE(QZHIPMSetUserPassword)
KIVSIM_PENDING_READ(QZHIPMGetUserAccessInfo)
KIVSIM_PENDING_WRITE(QZHIPMSetUserAccessInfo)
KIVSIM_PENDING_READ(QZHIPMGetSerialConfigurationParameter)
KIVSIM_PENDING_WRITE(QZHIPMSetSerialConfigurationParameter)
KIVSIM_PENDING_READ(QZHIPMGetLANConfigurationParameter)
KIVSIM_PENDING_WRITE(QZHIPMSetLANConfigurationParameter)
KIVSIM_PENDING_READ(QZHIPMGetPEFCapabilities)
KIVSIM_PENDING_READ(QZHIPMGetPEFConfiguration)
KIVSIM_PENDING_WRITE(QZHIPMSetPEFConfiguration)
KIVSIM_PENDING_READ(QZHIPMGetSOLConfigurationParameter)
KIVSIM_PENDING_WRITE(QZHIPMSetSOLConfigurationParameter)
KIVSIM_PENDING_READ(QZHIPMGetOEMSOLConfigurationParameter)
KIVSIM_PENDING_WRITE(QZHIPMSetOEMSOLConfigurationParameter)
KIVSIM_PENDING_WRITE(QZHIPMResetToDefaultConfig)
KIVSIM_PENDING_WRITE(QZHIPMClearSEL)
KIVSIM_PENDING_WRITE(QZHIPMSetSELTime)
uint32_t QZHIPMGetNumSELEntries(void) { notSimulated("QZHIPMGetNumSELEntries"); return 0; }
KIVSIM_PENDING_WRITE(QZHIPMCommandRetry)

}  // extern "C"

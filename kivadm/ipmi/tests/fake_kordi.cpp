/*
 * Answers the library's calls from queues that a test fills beforehand, and counts what was called
 * and handed out. A typed call takes the front reply, writes its status and returns a fresh block;
 * freeGeneric takes the block back, so blocksOut is 0 when the caller released everything. Raw
 * calls also record their request. All of it lives in one shared Script, which a test must reset
 * before it queues replies.
 */
#include "fake_kordi.h"

#include <cstdlib>
#include <cstring>

namespace fake {

Script& script() {
  static Script s;
  return s;
}

void reset() { script() = Script(); }

namespace {

uint8_t* block(const std::vector<uint8_t>& d) {
  // At least 256 zeroed bytes, so code reading beyond a short scripted reply finds zeros instead
  // of foreign memory.
  uint8_t* p = static_cast<uint8_t*>(std::calloc(1, d.size() < 256 ? 256 : d.size()));
  if (!d.empty()) std::memcpy(p, d.data(), d.size());
  ++script().blocksOut;
  return p;
}

uint8_t* typed(std::deque<TypedReply>& q, uint32_t* status) {
  if (q.empty()) {
    *status = 0x10C1;
    return nullptr;
  }
  TypedReply r = q.front();
  q.pop_front();
  *status = r.status;
  return r.withData ? block(r.data) : nullptr;
}

void freeGeneric(void* p) {
  if (!p) return;
  --script().blocksOut;
  std::free(p);
}

int16_t command(KordiCmdBuffer* req, KordiCmdBuffer* rsp) {
  Script& s = script();
  s.requests.push_back(*req);
  // Any return other than 1 leaves the response untouched; an empty queue thus acts as a failed
  // call.
  if (s.raw.empty()) return 0;
  RawReply r = s.raw.front();
  s.raw.pop_front();
  if (r.ret != 1) return r.ret;
  rsp->Status = r.status;
  rsp->IoctlDataStatus = r.ioctl;
  rsp->RspDataLen = r.length;
  if (!r.bytes.empty()) std::memcpy(rsp->ReqRspBuffer, r.bytes.data(), r.bytes.size() < 40 ? r.bytes.size() : 40);
  return r.ret;
}

uint8_t slaveAddress() { return 0x20; }

uint8_t* sensorReading(uint8_t, uint8_t, uint8_t, uint32_t* status, uint32_t) {
  ++script().sensorCalls;
  return typed(script().sensor, status);
}

uint8_t* channelInfo(uint8_t, uint8_t, uint32_t* status, uint32_t) {
  ++script().channelCalls;
  return typed(script().channel, status);
}

uint32_t selAttach() { return ++script().selAttach, 0; }
uint32_t selDetach() { return ++script().selDetach, 0; }
uint32_t sdrAttach() { return ++script().sdrAttach, 0; }
uint32_t sdrDetach() { return ++script().sdrDetach, 0; }

}  // namespace

Table::Table() {
  kordi.QZHIPMIFreeGeneric = freeGeneric;
  kordi.QZHIPMCommand = command;
  kordi.QZHIPMGetBMCSlaveAddress = slaveAddress;
  kordi.QZHIPMGetSensorReading = sensorReading;
  kordi.QZHIPMGetChannelInfo = channelInfo;
  kordi.QZHIPMSELCacheAttach = selAttach;
  kordi.QZHIPMSELCacheDetach = selDetach;
  kordi.QZHIPMSDRCacheAttach = sdrAttach;
  kordi.QZHIPMSDRCacheDetach = sdrDetach;
  // The table points into this object, so it must stay where it was built.
  priv.kordi = &kordi;
  priv.lanChannel = 1;
  priv.presentChannel = 0x0E;
  priv.systemChannel = 0x0F;
  table.pPrivateData = &priv;
}

}  // namespace fake

/*
 * Lets tests run the layer against scripted answers instead of a controller. A test queues replies
 * in the shared script and calls through a Table, whose entry points for reads all end in next();
 * replies are therefore used in call order, whichever entry asks. Writes and the slave address use
 * up no reply. The script is one per process and outlives each Table, so leftover replies and
 * counts carry over unless the test resets them.
 */
#include "reply_fake.h"

#include <cstdlib>
#include <cstring>

namespace replyfake {

Script& script() {
  static Script s;
  return s;
}

namespace {

uint8_t* next(uint32_t* status) {
  Script& s = script();
  ++s.calls;
  // Running out of replies gives an error status and no block, and the call is still counted.
  if (s.replies.empty()) {
    *status = 0x10C1;
    return nullptr;
  }
  Reply r = s.replies.front();
  s.replies.pop_front();
  *status = r.status;
  // Lets a script pair any status, even success, with a null block.
  if (!r.block) return nullptr;
  uint8_t* p = static_cast<uint8_t*>(std::calloc(1, 256));
  // Longer replies are cut to the block: 300 bytes become 256. The empty case skips memcpy, since
  // an empty vector may have a null data().
  if (!r.bytes.empty()) std::memcpy(p, r.bytes.data(), r.bytes.size() < 256 ? r.bytes.size() : 256);
  ++s.blocksOut;
  return p;
}

// Null returns before the count drops, so blocksOut tracks only real blocks.
void freeGeneric(void* p) {
  if (!p) return;
  --script().blocksOut;
  std::free(p);
}

uint8_t slaveAddress() { return 0x20; }

uint8_t* sysInfo(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t* st, uint32_t) { return next(st); }
uint8_t* fru(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t* st, uint32_t) { return next(st); }
uint8_t* param(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t* st, uint32_t, uint32_t) { return next(st); }
uint32_t write(uint8_t, uint8_t, uint8_t, const uint8_t*, uint32_t, uint32_t) { return 0; }
uint8_t* record(uint8_t, uint32_t* st, uint32_t) { return next(st); }

}  // namespace

// Entries not assigned here stay null from the kordi{} initialiser.
Table::Table() {
  kordi.QZHIPMIFreeGeneric = freeGeneric;
  kordi.QZHIPMGetBMCSlaveAddress = slaveAddress;
  kordi.QZHIPMGetSystemInfoParameter = sysInfo;
  kordi.QZHIPMReadFRUData = fru;
  kordi.QZHIPMGetWatchdogTimer = record;
  kordi.QZHIPMGetChassisStatus = record;
  kordi.QZHIPMGetLANConfigurationParameter = param;
  kordi.QZHIPMGetSerialConfigurationParameter = param;
  kordi.QZHIPMGetSOLConfigurationParameter = param;
  kordi.QZHIPMSetLANConfigurationParameter = write;
  kordi.QZHIPMSetSerialConfigurationParameter = write;
  kordi.QZHIPMSetSOLConfigurationParameter = write;
  priv.kordi = &kordi;
  priv.chanNumbersLoaded = 1;
  priv.lanChannel = 1;
  priv.serialChannel = 3;
  table.pPrivateData = &priv;
}

}  // namespace replyfake

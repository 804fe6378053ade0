// Pass-through of SCSI and ATA commands, the common pass-through, the SSD
// diagnostic dialogue in SMART log pages and the SSD SMART data read.
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {

using hv::RoadOptions;

// These requests have their adapter number checked but name no capability. kScsi below is the
// reverse: a capability and no number check.
const RoadOptions kCountCheck{true, {}, HV_ERR_NOT_READY, true};
const RoadOptions kAta{true, hv::Capability{80, 1u << 27, true}, HV_ERR_NOT_READY, true};
const RoadOptions kScsi{false, hv::Capability{116, 1u << 2, false}, HV_ERR_NOT_READY, true};

// One 512-byte sector and 20 bytes more, the same sum dataPhase makes for a count of 1.
constexpr size_t kSsdBuffer = 532;

// ATA PASS-THROUGH (12) blocks of the SSD dialogue.
void smartBlock(uint8_t* b, uint8_t protocol, uint8_t transfer, uint8_t feature, uint8_t count, uint8_t log) {
  // The block covers the first 12 bytes of the caller's buffer, so anything kept there is lost. Of
  // its fields only protocol, transfer, feature, count and log vary between the commands.
  const uint8_t block[12] = {0xA1, protocol, transfer, feature, count, log, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00};
  std::memcpy(b, block, sizeof block);
}

struct SsdRequest {
  uint8_t cdb[16] = {0};
  SsdRequest(uint8_t sub, uint16_t disk) {
    cdb[0] = HV_CLASS_SSD;
    cdb[1] = sub;
    // The disk number is little-endian here but big-endian in the pass-through commands below; the
    // two forms must not be mixed.
    wire::putLe16(cdb + 2, disk);
  }
};

HV_STATUS ssdSend(uint8_t adapter, uint8_t sub, uint16_t disk, void* buf, uint64_t len) {
  // All SSD requests go out with direction 1; the sub-code is what separates 0x01 from 0x02.
  SsdRequest r(sub, disk);
  return hv::request(adapter, r.cdb, buf, len, 1, kCountCheck);
}

}  // namespace

extern "C" {

HV_STATUS HV_PassThrough_Common(uint8_t adapter, void* record) {
  // A missing registry is reported ahead of a missing record, an order the other entry points here
  // follow as well.
  if (!record) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  uint8_t cdb[16] = {HV_CLASS_COMMON_PT, 0x00};
  // The record tells its own length: the word at 16 counts the data after 20 leading bytes, so 512
  // gives 532. The host's buffer must really be that large.
  uint64_t len = uint64_t(wire::getLe16(static_cast<uint8_t*>(record) + 16)) + 20;
  return hv::request(adapter, cdb, record, len, 0, kCountCheck);
}

HV_STATUS HV_PassThrough_ATA(uint8_t adapter, void* regs, uint16_t disk) {
  if (!regs) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  uint8_t cdb[16] = {HV_CLASS_PASSTHRU, 0x00};
  wire::putBe16(cdb + 2, disk);
  // Here the data length is the word at 8 and 16 bytes precede the data: 512 gives 528.
  uint64_t len = uint64_t(wire::getLe16(static_cast<uint8_t*>(regs) + 8)) + 16;
  return hv::request(adapter, cdb, regs, len, 1, kAta);
}

HV_STATUS HV_PassThrough_SCSI(uint8_t adapter, uint16_t disk, void* record) {
  if (!record) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  uint8_t cdb[16] = {HV_CLASS_PASSTHRU, 0x01};
  wire::putBe16(cdb + 2, disk);
  // The SCSI record has 56 bytes besides its data, so a length word of 512 gives 568.
  uint64_t len = uint64_t(wire::getLe16(static_cast<uint8_t*>(record) + 16)) + 56;
  return hv::request(adapter, cdb, record, len, 1, kScsi);
}

HV_STATUS HV_SSD_SmartReadData(uint8_t adapter, uint16_t disk, void* buffer) {
  if (!buffer) return hv::globalRegistry() ? HV_ERR_MISSING : HV_ERR_NOT_READY;
  if (adapter >= HV_Adapter_GetCount()) return hv::globalRegistry() ? HV_ERR_NO_ADAPTER : HV_ERR_NOT_READY;
  // The command block is built in the host's own buffer, which must hold kSsdBuffer bytes. The
  // adapter test comes first so that a refused call leaves the buffer untouched.
  smartBlock(static_cast<uint8_t*>(buffer), 0x09, 0x0E, 0xD0, 0x01, 0x00);
  return ssdSend(adapter, 0x01, disk, buffer, kSsdBuffer);
}

HV_STATUS HV_Download_SSD_Microcode(uint8_t adapter, uint16_t /*disk*/) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (adapter >= HV_Adapter_GetCount()) return HV_ERR_NO_ADAPTER;
  return 165;  // no microcode image source
}

// The three phases of the SSD dialogue; HV_SSD_Diagnostic runs them under
// its lock, a host may run them itself.

HV_STATUS commandPhase(uint8_t adapter, uint16_t disk, uint8_t command, uint32_t argument, uint16_t count) {
  uint8_t* buf = static_cast<uint8_t*>(std::calloc(1, kSsdBuffer));
  if (!buf) return HV_ERR_MISSING;
  smartBlock(buf, 0x0B, 0x06, 0xD6, 0x01, 0xA0);
  // The parameters begin at byte 16, behind the command block, each widened to 32 bits: command at
  // 16, argument at 20, count at 24.
  wire::putLe32(buf + 16, command);
  wire::putLe32(buf + 20, argument);
  wire::putLe32(buf + 24, count);
  // The cause of a failure is folded into one code per phase, 23 here, 24 for the data and 25 for
  // the status, so the caller learns where the dialogue stopped.
  HV_STATUS st = ssdSend(adapter, 0x02, disk, buf, kSsdBuffer) == HV_OK ? HV_OK : 23;
  hv::wipeFree(buf, kSsdBuffer);
  return st;
}

HV_STATUS dataPhase(uint8_t adapter, uint16_t disk, uint8_t protocol, uint16_t count, void* data) {
  if (protocol == 7) return HV_OK;  // no data
  if (!data) return HV_ERR_MISSING;
  uint8_t* d = static_cast<uint8_t*>(data);
  // Protocol 11 uses the feature and sub-code of the command phase, any other the pair that
  // statusPhase reads with. Both go through log 0xA2.
  if (protocol == 11)
    smartBlock(d, 0x0B, 0x06, 0xD6, uint8_t(count), 0xA2);
  else
    smartBlock(d, protocol, 0x0E, 0xD5, uint8_t(count), 0xA2);
  // data must hold the 20 extra bytes as well as the sectors: a count of 8 needs 4116 bytes.
  uint64_t len = uint64_t(count) * 512 + 20;
  return ssdSend(adapter, protocol == 11 ? 0x02 : 0x01, disk, d, len) == HV_OK ? HV_OK : 24;
}

HV_STATUS statusPhase(uint8_t adapter, uint16_t disk, uint8_t* done) {
  if (!done) return HV_ERR_MISSING;
  *done = 0;
  uint8_t* buf = static_cast<uint8_t*>(std::calloc(1, kSsdBuffer));
  if (!buf) return HV_ERR_MISSING;
  smartBlock(buf, 0x09, 0x0E, 0xD5, 0x01, 0xA1);
  HV_STATUS st = HV_OK;
  if (ssdSend(adapter, 0x01, disk, buf, kSsdBuffer) != HV_OK) {
    st = 25;
  } else {
    uint32_t state = wire::getLe32(buf + 16 + 32);
    uint32_t second = wire::getLe32(buf + 16 + 36);
    // State 1 becomes 26, the one code HV_SSD_Diagnostic retries, and state 2 becomes 27. Done
    // needs both words to be 0; any other pair answers HV_OK with done still 0.
    if (state == 1)
      st = 26;
    else if (state == 2)
      st = 27;
    else if (state == 0 && second == 0)
      *done = 1;
  }
  hv::wipeFree(buf, kSsdBuffer);
  return st;
}

HV_STATUS HV_SSD_Diagnostic(uint8_t adapter, uint16_t disk, uint8_t command, uint8_t protocol, uint32_t argument,
                            uint16_t count, void* data, uint8_t* done) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  // Cleared before the remaining checks, so a refused call never leaves an old 1 behind.
  if (done) *done = 0;
  if (adapter >= HV_Adapter_GetCount()) return HV_ERR_NO_ADAPTER;
  if (!done || (protocol != 7 && !data)) return HV_ERR_MISSING;
  // The three phases share the drive's log pages, so dialogues from other threads or processes
  // using this lock must not come between them.
  HV_LOCK* lock = HV_LOCK_Class();
  if (!lock) return HV_ERR_MISSING;
  if (lock->initLock(lock, "HV_SSD_Diagnostic") != 0 || lock->lock(lock) != 0) {
    // Without the lock the dialogue cannot run alone: nothing is sent.
    lock->destructor(&lock);
    return HV_ERR_EXCHANGE;
  }
  HV_STATUS st = HV_OK;
  // Each attempt starts again from the command phase. After a third 26 the loop ends and the
  // caller receives 26.
  for (int attempt = 0; attempt < 3; ++attempt) {
    st = commandPhase(adapter, disk, command, argument, count);
    if (st == HV_OK) st = dataPhase(adapter, disk, protocol, count, data);
    if (st == HV_OK) st = statusPhase(adapter, disk, done);
    if (st != 26) break;  // busy: a new attempt
  }
  // The loop is left only by break or by running out, so this unlock is reached on each outcome.
  lock->unlock(lock);
  lock->destructor(&lock);
  return st;
}

}  // extern "C"

// Platform event filtering and traps (slots 21-29, 48-52): PEF configuration
// parameters 6 (event filter table) and 9 (alert policy table), the LAN
// channel's PET alerting bit, LAN parameters 16 (community) and 19 (trap
// destinations), Alert Immediate; and the filter display names.
#include "ipmi/areas/ipmi_pet_pef.h"

#include "ipmi/transport/kordi/ipmi_kordi_call.h"
#include "ipmi/areas/ipmi_lan.h"
#include "ipmi/texts/ipmi_selcatalog.h"
#include "ipmi/texts/ipmi_selstring.h"

#include <cstdio>
#include <cstring>

namespace {

enum : uint8_t { PEF_FILTER = 6, PEF_POLICY = 9, LAN_COMMUNITY = 16, LAN_DESTINATION = 19 };
// The PEF read lengths count the revision byte and the set selector ahead of the entry: 22 is 2 +
// 20 for a filter, 5 is 2 + 3 for a policy. The community is 18 plain bytes. A destination is 13:
// its number, two bytes of type and format data, four of IP address and six of MAC address.
const uint8_t kFilterReadLength = 22, kPolicyReadLength = 5, kCommunityLength = 18, kDestinationLength = 13;

// Every slot first looks the LAN channel up; its failure is the result.
KivIpmiStatus lanChannel(KivIpmi* t, uint8_t* channel) { return getLanChanNumb(t->pPrivateData, channel); }

// One PEF configuration parameter block (revision, set selector, data).
KivIpmiStatus readPef(KordiEntryTable* k, uint8_t parameter, uint8_t set, uint32_t length, KordiBlock& block) {
  return kordiRead(
      KORDI_SITE, "QZHIPMGetPEFConfiguration", block, length,
      [&](uint32_t* st) { return k->QZHIPMGetPEFConfiguration(0, parameter, set, 0, st, length, KORDI_TYPED_FLAG); },
      [&] {
        TRACE_DEBUG("QZHIPMGetPEFConfiguration(0, parameter %u, set %u, 0, length %u)\n", parameter, set, length);
      });
}

KivIpmiStatus writePef(KordiEntryTable* k, uint8_t parameter, uint8_t* data, uint32_t length) {
  return kordiWrite(
      KORDI_SITE, "QZHIPMSetPEFConfiguration",
      [&] { return k->QZHIPMSetPEFConfiguration(0, parameter, data, length, KORDI_TYPED_FLAG); },
      [&] {
        TRACE_DEBUG("QZHIPMSetPEFConfiguration(0, parameter %u, length %u)\n", parameter, length);
        // The whole parameter is dumped at debug level, so anything sent through here becomes
        // readable in the trace.
        TraceHexDump(TRACE_LEVEL_DEBUG, "ParameterData:\n", data, length);
      });
}

// Reads one PEF table entry (parameter 6 or 9, the entry number as set
// selector) and hands `use` the block: data byte 1 is the set selector, the
// entry follows.
template <typename Use>
KivIpmiStatus withPefEntry(KivIpmi* t, const char* op, uint8_t parameter, uint8_t entry, uint32_t length, bool outOk,
                           Use use) {
  TRACE_DEBUG("KivIpmi::%s\n", op);
  KordiEntryTable* k = kordiOf(t);
  // outOk carries the caller's null test of its output pointer, so that every slot rejects bad
  // input at this one place; setters without an output pass true.
  if (!k || !outOk) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t channel = 0;
  // PEF parameters are not addressed by channel, so the number itself goes unused; only a failed
  // lookup matters, as it stops the read.
  KivIpmiStatus rc = lanChannel(t, &channel);
  KordiBlock block(k);
  if (rc == KIV_IPMI_SUCCESS) rc = readPef(k, parameter, entry, length, block);
  // use runs only on a block that was read successfully, and its result becomes the slot's result.
  // The pointer belongs to block and must not be kept after use returns.
  if (rc == KIV_IPMI_SUCCESS) rc = use(k, block.get());
  return kivIpmiDone(op, rc, KORDI_SITE);
}

template <typename Use>
KivIpmiStatus withFilter(KivIpmi* t, const char* op, uint8_t filter, bool outOk, Use use) {
  return withPefEntry(t, op, PEF_FILTER, filter, kFilterReadLength, outOk, use);
}

template <typename Use>
KivIpmiStatus withPolicy(KivIpmi* t, const char* op, uint8_t entry, bool outOk, Use use) {
  return withPefEntry(t, op, PEF_POLICY, entry, kPolicyReadLength, outOk, use);
}

// Writes the filter back: data byte 1 := the filter number, 21 bytes from there.
KivIpmiStatus writeFilter(KordiEntryTable* k, uint8_t filter, uint8_t* data) {
  // Byte 0 is the revision, which exists only in replies, so the write starts at byte 1. The 21
  // bytes are the filter number and the 20 entry bytes, which lets a setter change one byte in
  // place and send the rest back as read.
  data[1] = filter;
  return writePef(k, PEF_FILTER, data + 1, 21);
}

// Destination 0 is refused along with everything above 4, before any controller access.
bool validDestination(uint8_t d) { return d >= 1 && d <= 4; }

// One channel access write of the PET alerting bit.
KivIpmiStatus writeAccess(KordiEntryTable* k, uint8_t channel, uint8_t access, uint8_t limits) {
  return kordiWrite(
      KORDI_SITE, "QZHIPMSetChannelAccessInfo KORDI",
      [&] { return k->QZHIPMSetChannelAccessInfo(0, channel, access, limits, KORDI_TYPED_FLAG); },
      [&] {
        TRACE_DEBUG("QZHIPMSetChannelAccessInfo(0, channel %u, access 0x%02X, limits 0x%02X)\n", channel, access,
                    limits);
      });
}

}  // namespace

// ---------------------------------------------------------------- event filters

KivIpmiStatus getPefTblEntry(KivIpmi* t, uint8_t filter, uint8_t* entry20) {
  return withFilter(t, "getPefTblEntry", filter, entry20 != nullptr, [&](KordiEntryTable*, uint8_t* d) {
    // Skips the revision and the set selector. entry20 must have room for 20 bytes.
    std::memcpy(entry20, d + 2, 20);
    return KivIpmiStatus(KIV_IPMI_SUCCESS);
  });
}

KivIpmiStatus getPefTblEntryAction(KivIpmi* t, uint8_t filter, uint32_t* action) {
  // d[3] is the action byte, the second byte of the entry. Its top bit is not part of the reported
  // action.
  return withFilter(t, "getPefTblEntryAction", filter, action != nullptr, [&](KordiEntryTable*, uint8_t* d) {
    *action = d[3] & 0x7F;
    return KivIpmiStatus(KIV_IPMI_SUCCESS);
  });
}

KivIpmiStatus getPefTblEntryState(KivIpmi* t, uint8_t filter, uint32_t* state) {
  // The state of a filter is bit 0 of its action byte, the alert action. The entry's first byte,
  // d[2], is not consulted.
  return withFilter(t, "getPefTblEntryState", filter, state != nullptr, [&](KordiEntryTable*, uint8_t* d) {
    *state = d[3] & 0x01;
    return KivIpmiStatus(KIV_IPMI_SUCCESS);
  });
}

// The whole action byte is written, the alert bit included.
KivIpmiStatus setPefTblEntryAction(KivIpmi* t, uint8_t filter, uint8_t action) {
  return withFilter(t, "setPefTblEntryAction", filter, true, [&](KordiEntryTable* k, uint8_t* d) {
    // Unlike the state setter, this replaces all eight bits and writes even if nothing changes; to
    // keep an action, the caller must include its bit.
    d[3] = action;
    return writeFilter(k, filter, d);
  });
}

// No write when the alert bit already holds the state.
KivIpmiStatus setPefTblEntryState(KivIpmi* t, uint8_t filter, uint32_t state) {
  return withFilter(t, "setPefTblEntryState", filter, true, [&](KordiEntryTable* k, uint8_t* d) {
    // Only state 1 means on; 2 or more switches the alert off.
    uint8_t want = state == 1 ? 1 : 0;
    if ((d[3] & 0x01) == want) return KivIpmiStatus(KIV_IPMI_SUCCESS);
    // The other actions stay: action 0x03 with state 0 becomes 0x02.
    d[3] = uint8_t((d[3] & 0xFE) | want);
    return writeFilter(k, filter, d);
  });
}

// ---------------------------------------------------------------- alert policies

KivIpmiStatus getPefAlertPolicyTblEntryState(KivIpmi* t, uint8_t entry, uint32_t* state) {
  // Bit 3 of the first policy byte is its enable bit; the policy number sits above it in bits 7-4.
  // A byte of 0x18 is policy 1, enabled.
  return withPolicy(t, "getPefAlertPolicyTblEntryState", entry, state != nullptr, [&](KordiEntryTable*, uint8_t* d) {
    *state = (d[2] >> 3) & 1;
    return KivIpmiStatus(KIV_IPMI_SUCCESS);
  });
}

// Always written, even when the bit is already in place.
KivIpmiStatus setPefAlertPolicyTblEntryState(KivIpmi* t, uint8_t entry, uint32_t state) {
  return withPolicy(t, "setPefAlertPolicyTblEntryState", entry, true, [&](KordiEntryTable* k, uint8_t* d) {
    d[1] = entry;
    // Only the enable bit moves, so 0x18 with state 0 becomes 0x10 and still belongs to policy 1.
    // Four bytes are then sent from d[1]: the entry number and the three policy bytes, without the
    // revision.
    d[2] = uint8_t(state == 1 ? (d[2] | 0x08) : (d[2] & 0xF7));
    return writePef(k, PEF_POLICY, d + 1, 4);
  });
}

// ---------------------------------------------------------------- PET alerting

KivIpmiStatus getPetState(KivIpmi* t, uint32_t* state) {
  TRACE_DEBUG("KivIpmi::getPetState\n");
  if (!kordiOf(t) || !state) return KIV_IPMI_DONE("getPetState", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0, cur[2] = {};
  KivIpmiStatus rc = lanChannel(t, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = getChanAccess(t->pPrivateData, channel, cur);
  // Bit 5 of the access byte disables alerting, so the sense is inverted: 0x22 reports 0 and 0x02
  // reports 1.
  if (rc == KIV_IPMI_SUCCESS) *state = (cur[0] & 0x20) ? 0 : 1;
  return KIV_IPMI_DONE("getPetState", rc);
}

KivIpmiStatus setPetState(KivIpmi* t, uint32_t state) {
  TRACE_DEBUG("KivIpmi::setPetState\n");
  if (!kordiOf(t)) return KIV_IPMI_DONE("setPetState", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0, cur[2] = {};
  KivIpmiStatus rc = lanChannel(t, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = getChanAccess(t->pPrivateData, channel, cur);
  if (rc == KIV_IPMI_SUCCESS) {
    // Keeps the access mode and authentication bits, and sets bit 5 to turn alerting off. With
    // 0x02 read and state 0, access is 0x22, written as 0x62 (non-volatile) and then 0xA2
    // (volatile). Any non-zero state turns alerting on.
    uint8_t access = uint8_t((cur[0] & 0x1F) | (state ? 0 : 0x20));
    // Bits 7-6 stay clear so that the privilege limit is not touched by either write.
    uint8_t limits = cur[1] & 0x0F;
    KordiEntryTable* k = kordiOf(t);
    rc = writeAccess(k, channel, uint8_t(access | 0x40), limits);
    if (rc == KIV_IPMI_SUCCESS) rc = writeAccess(k, channel, uint8_t(access | 0x80), limits);
  }
  return KIV_IPMI_DONE("setPetState", rc);
}

// ---------------------------------------------------------------- test alert

KivIpmiStatus initiatePetAlertImmed(KivIpmi* t, uint8_t destination, uint8_t alertString) {
  TRACE_DEBUG("KivIpmi::initiatePetAlertImmed\n");
  KordiEntryTable* k = kordiOf(t);
  if (!k) return KIV_IPMI_DONE("initiatePetAlertImmed", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0;
  KivIpmiStatus rc = lanChannel(t, &channel);
  if (rc == KIV_IPMI_SUCCESS) {
    uint8_t out = 0;
    uint32_t status = kordiCallWithRetry(
        [&] { return k->QZHIPMAlertImmediate(channel, destination, alertString, &out, KORDI_TYPED_FLAG); },
        [&] {
          TRACE_DEBUG("QZHIPMAlertImmediate(channel %u, destination %u, alert string %u)\n", channel, destination,
                      alertString);
        });
    // Success means that the controller took the command; whether the trap arrived is not queried
    // here.
    if (status != 0) {
      TRACE_ERROR("KORDI Return Status: 0x%02X\n\n", status);
      rc = KIV_IPMI_COMMAND_FAILED;
    }
  }
  return KIV_IPMI_DONE("initiatePetAlertImmed", rc);
}

// ---------------------------------------------------------------- community and destinations

KivIpmiStatus setLanPetCommunityName(KivIpmi* t, const char* community) {
  TRACE_DEBUG("KivIpmi::setLanPetCommunityName\n");
  if (!kordiOf(t) || !community) return KIV_IPMI_DONE("setLanPetCommunityName", KIV_IPMI_INVALID_INPUT);
  uint8_t field[kCommunityLength] = {};
  // A short name is padded with zeros, so "public" is sent as six letters and twelve zeros. A name
  // of 18 characters or more fills the field without a terminator, and what exceeds 18 is dropped.
  for (size_t i = 0; i < sizeof field && community[i]; ++i) field[i] = uint8_t(community[i]);
  uint8_t channel = 0;
  KivIpmiStatus rc = lanChannel(t, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = setLanCfgParam(t->pPrivateData, LAN_COMMUNITY, sizeof field, field);
  return KIV_IPMI_DONE("setLanPetCommunityName", rc);
}

KivIpmiStatus getLanPetCommunityName(KivIpmi* t, char* community19) {
  TRACE_DEBUG("KivIpmi::getLanPetCommunityName\n");
  if (!kordiOf(t) || !community19) return KIV_IPMI_DONE("getLanPetCommunityName", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0;
  KivIpmiStatus rc = lanChannel(t, &channel);
  if (rc == KIV_IPMI_SUCCESS)
    rc =
        getLanCfgParam(t->pPrivateData, LAN_COMMUNITY, 0, 0, kCommunityLength, reinterpret_cast<uint8_t*>(community19));
  // A full-length name comes back unterminated, so the buffer needs 19 bytes, one more than is
  // read. After a failure no terminator is added, and the caller must not treat the buffer as a
  // string.
  if (rc == KIV_IPMI_SUCCESS) community19[kCommunityLength] = 0;
  return KIV_IPMI_DONE("getLanPetCommunityName", rc);
}

KivIpmiStatus getPetAlertDest(KivIpmi* t, uint8_t destination, uint8_t* address4) {
  TRACE_DEBUG("KivIpmi::getPetAlertDest\n");
  if (!kordiOf(t) || !address4 || !validDestination(destination))
    return KIV_IPMI_DONE("getPetAlertDest", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0, d[kDestinationLength] = {};
  KivIpmiStatus rc = lanChannel(t, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = getLanCfgParam(t->pPrivateData, LAN_DESTINATION, destination, 0, sizeof d, d);
  // The IP address occupies bytes 3 to 6, behind the destination number and the two type and
  // format bytes.
  if (rc == KIV_IPMI_SUCCESS) std::memcpy(address4, d + 3, 4);
  return KIV_IPMI_DONE("getPetAlertDest", rc);
}

// Address format, gateway selector and MAC address are written back as read.
KivIpmiStatus setPetAlertDest(KivIpmi* t, uint8_t destination, const uint8_t* address4) {
  TRACE_DEBUG("KivIpmi::setPetAlertDest\n");
  if (!kordiOf(t) || !address4 || !validDestination(destination))
    return KIV_IPMI_DONE("setPetAlertDest", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0, d[kDestinationLength] = {};
  KivIpmiStatus rc = lanChannel(t, &channel);
  // The write covers the whole 13-byte record, so the current one is fetched first; if that fails,
  // nothing is written.
  if (rc == KIV_IPMI_SUCCESS) rc = getLanCfgParam(t->pPrivateData, LAN_DESTINATION, destination, 0, sizeof d, d);
  if (rc == KIV_IPMI_SUCCESS) {
    // The first byte tells the controller which destination the record is for, so it is set
    // explicitly before the write.
    d[0] = destination;
    std::memcpy(d + 3, address4, 4);
    rc = setLanCfgParam(t->pPrivateData, LAN_DESTINATION, sizeof d, d);
  }
  return KIV_IPMI_DONE("setPetAlertDest", rc);
}

// ---------------------------------------------------------------- filter names

const char* CPDCGetPEFName(const PefFilterRecord* record) {
  // The result lives in one static buffer that the next call overwrites. Callers must copy it
  // before asking for another name, and must not call this from several threads at once. A null
  // record gives an empty string.
  static char name[128];
  name[0] = 0;
  if (!record) return name;
  const uint8_t* b = record->bytes;
  // The low seven bits of byte 9 are the trigger; its top bit is taken off here and tested
  // separately below.
  uint8_t severity = b[4], type = b[7], sensor = b[8], trigger = b[9] & 0x7F;
  if (sensor == 0) {
    std::snprintf(name, sizeof name, "Unknown");
    return name;
  }
  const char* word = type == 0x03 ? "System Power" : CSSGetSensorTypeStr(type, trigger);
  size_t level = 0;
  // Severity is a single set bit, mapped to a table index: 0x02 gives 1, and so on up to 0x20,
  // which gives 5. Anything else, combined bits such as 0x06 included, falls back to entry 0.
  switch (severity) {
    case 0x02:
      level = 1;
      break;
    case 0x04:
      level = 2;
      break;
    case 0x08:
      level = 3;
      break;
    case 0x10:
      level = 4;
      break;
    case 0x20:
      level = 5;
      break;
    default:
      level = 0;
      break;
  }
  const char* status = g_StatusTable[level];
  // A byte 9 of 0xEF is trigger 0x6F with the top bit set and yields an "Absent" name; 0x6F alone
  // goes on to the last branch.
  if ((trigger == 0x01 || trigger == 0x6F || trigger == 0x70) && (b[9] & 0x80)) {
    std::snprintf(name, sizeof name, "%s Absent %s Assert Filter", word, status);
  } else if (trigger == 0x0B) {
    // Redundancy names ignore both the sensor word and the severity; bit 1 of byte 10 alone
    // chooses between lost and degraded.
    std::snprintf(name, sizeof name, "%s", (b[10] & 0x02) ? "Redundancy Lost Filter" : "Redundancy Degraded Filter");
  } else {
    // For this sensor type, severity 0x02 also reads as absent, even without the top bit of byte
    // 9.
    bool absent = type == 0x15 && severity == 0x02;
    std::snprintf(name, sizeof name, "%s%s %s Assert Filter", word, absent ? " Absent" : "", status);
  }
  return name;
}

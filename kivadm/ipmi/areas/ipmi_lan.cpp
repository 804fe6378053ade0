// The IPMI LAN channel: channel access (slots 17-20), LAN configuration
// parameters 3, 4, 5, 6, 12, 20 and 21 (slots 53-67) and the channel key (68).
#include "ipmi/areas/ipmi_lan.h"

#include "common/byteorder.h"
#include "ipmi/transport/kordi/ipmi_kordi_call.h"

namespace {

enum : uint8_t {
  LAN_IP = 3,
  LAN_IP_SOURCE = 4,
  LAN_MAC = 5,
  LAN_MASK = 6,
  LAN_GATEWAY = 12,
  LAN_VLAN = 20,
  LAN_VLAN_PRIORITY = 21,
};

// A null table and a table without private data both come out as null, so a single test in the
// callers covers both before t->pPrivateData is used.
KivIpmiPrivateData* privOf(KivIpmi* t) { return t ? t->pPrivateData : nullptr; }

// Reads `length` bytes of a parameter into `out` for a getter slot.
KivIpmiStatus readParam(KivIpmi* t, const char* op, uint8_t parameter, uint8_t length, uint8_t* out) {
  TRACE_DEBUG("KivIpmi::%s\n", op);
  // The output pointer is tested here, ahead of any controller access. Getters with a local buffer
  // rely on this by passing null when their own caller's pointer is null.
  if (!privOf(t) || !out) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  return kivIpmiDone(op, getLanCfgParam(t->pPrivateData, parameter, 0, 0, length, out), KORDI_SITE);
}

// Writes `length` bytes of a parameter for a setter slot.
KivIpmiStatus writeParam(KivIpmi* t, const char* op, uint8_t parameter, uint8_t length, const uint8_t* data) {
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!privOf(t) || !data) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  return kivIpmiDone(op, setLanCfgParam(t->pPrivateData, parameter, length, data), KORDI_SITE);
}

// Reads the VLAN word (parameter 20, little-endian), changes it, writes it back.
template <typename Edit>
KivIpmiStatus modifyVlan(KivIpmi* t, const char* op, Edit edit) {
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!privOf(t)) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  // The enable bit and the VLAN id share one 16-bit word, so changing one means reading the word
  // and putting the other bits back. If the read fails, edit is not run and nothing is written;
  // the zeroed buffer must never reach the controller, as it would clear both.
  uint8_t b[2] = {};
  KivIpmiStatus rc = getLanCfgParam(t->pPrivateData, LAN_VLAN, 0, 0, 2, b);
  if (rc == KIV_IPMI_SUCCESS) {
    wire::putLe16(b, edit(wire::getLe16(b)));
    rc = setLanCfgParam(t->pPrivateData, LAN_VLAN, 2, b);
  }
  return kivIpmiDone(op, rc, KORDI_SITE);
}

}  // namespace

// ---------------------------------------------------------------- helpers

KivIpmiStatus getLanCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t set, uint8_t block, uint8_t length,
                             uint8_t* out) {
  return kordiGetParam(kKordiLanParams, priv, parameter, set, block, length, out);
}

KivIpmiStatus setLanCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t length, const uint8_t* data) {
  return kordiSetParam(kKordiLanParams, priv, parameter, length, data);
}

KivIpmiStatus getChanAccess(KivIpmiPrivateData* priv, uint8_t channel, uint8_t* out2) {
  KordiEntryTable* k = kordiOf(priv);
  // out2 must have room for two bytes. It is filled only after a successful read, so on failure
  // the caller keeps whatever it had there.
  if (!k || !out2) return KIV_IPMI_INVALID_INPUT;
  KordiBlock data(k);
  KivIpmiStatus rc = kordiRead(
      KORDI_SITE, "QZHIPMGetChannelAccessInfo", data, 2,
      [&](uint32_t* st) { return k->QZHIPMGetChannelAccessInfo(0, channel, 0x40, st, KORDI_TYPED_FLAG); },
      [&] { TRACE_DEBUG("QZHIPMGetChannelAccessInfo(0, channel %u, 0x40)\n", channel); });
  if (rc == KIV_IPMI_SUCCESS) {
    out2[0] = data.get()[0];
    out2[1] = data.get()[1];
  }
  return rc;
}

KivIpmiStatus setChanAccess(KivIpmiPrivateData* priv, uint8_t channel, uint8_t access, uint8_t limits) {
  KordiEntryTable* k = kordiOf(priv);
  if (!k) return KIV_IPMI_INVALID_INPUT;
  // Access and limits go out exactly as given. Bits 7-6 of each byte select what is written: 0
  // leaves that setting alone, 0x40 addresses the non-volatile copy and 0x80 the volatile one.
  // Callers must therefore clear these bits from values they have read before adding their own.
  return kordiWrite(
      KORDI_SITE, "QZHIPMSetChannelAccessInfo",
      [&] { return k->QZHIPMSetChannelAccessInfo(0, channel, access, limits, KORDI_TYPED_FLAG); },
      [&] {
        TRACE_DEBUG("QZHIPMSetChannelAccessInfo(0, channel %u, access 0x%02X, limits 0x%02X)\n", channel, access,
                    limits);
      });
}

KivIpmiStatus setChanPrivLimitBoth(KivIpmiPrivateData* priv, uint8_t channel, uint8_t privilege) {
  uint8_t cur[2] = {};
  KivIpmiStatus rc = getChanAccess(priv, channel, cur);
  // This is computed even after a failed read, from the zeroed buffer, but then neither write
  // runs.
  uint8_t access = cur[0] & 0x3F;
  // The privilege is expected in the low four bits, since the upper two carry the selector:
  // privilege 4 is sent as 0x44 and then as 0x84.
  if (rc == KIV_IPMI_SUCCESS) rc = setChanAccess(priv, channel, access, uint8_t(privilege | 0x40));
  if (rc == KIV_IPMI_SUCCESS) rc = setChanAccess(priv, channel, access, uint8_t(privilege | 0x80));
  return rc;
}

// ---------------------------------------------------------------- channel access

KivIpmiStatus setLanChanState(KivIpmi* t, uint32_t state) {
  TRACE_DEBUG("KivIpmi::setLanChanState\n");
  if (!privOf(t)) return KIV_IPMI_DONE("setLanChanState", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0, cur[2] = {};
  KivIpmiStatus rc = getLanChanNumb(t->pPrivateData, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = getChanAccess(t->pPrivateData, channel, cur);
  if (rc == KIV_IPMI_SUCCESS) {
    // The low three bits are the channel's access mode: 2 is always available, 0 is disabled. Bits
    // 5-3 are kept, among them the PET alerting bit that setPetState changes, and bits 7-6 are
    // cleared for the selector. With 0x24 read and a non-zero state, access becomes 0x22 and is
    // written as 0x62, then 0xA2; with state 0 it is 0x20, written as 0x60 and 0xA0.
    uint8_t access = uint8_t(((cur[0] & 0xF8) | (state ? 2 : 0)) & 0x3F);
    // With bits 7-6 clear the limits byte leaves the privilege limit as it is.
    uint8_t limits = cur[1] & 0x0F;
    rc = setChanAccess(t->pPrivateData, channel, uint8_t(access | 0x40), limits);
    // The volatile setting follows only once the non-volatile one is stored. If this second write
    // fails, the first is not rolled back and the two settings may differ until the next
    // successful call.
    if (rc == KIV_IPMI_SUCCESS) rc = setChanAccess(t->pPrivateData, channel, uint8_t(access | 0x80), limits);
  }
  return KIV_IPMI_DONE("setLanChanState", rc);
}

KivIpmiStatus getLanChanState(KivIpmi* t, uint32_t* state) {
  TRACE_DEBUG("KivIpmi::getLanChanState\n");
  if (!privOf(t) || !state) return KIV_IPMI_DONE("getLanChanState", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0, cur[2] = {};
  KivIpmiStatus rc = getLanChanNumb(t->pPrivateData, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = getChanAccess(t->pPrivateData, channel, cur);
  // Every access mode other than 0 counts as on, including modes that setLanChanState itself does
  // not write.
  if (rc == KIV_IPMI_SUCCESS) *state = (cur[0] & 0x07) ? 1 : 0;
  return KIV_IPMI_DONE("getLanChanState", rc);
}

KivIpmiStatus setLanChanPrivLimit(KivIpmi* t, uint32_t privilege) {
  TRACE_DEBUG("KivIpmi::setLanChanPrivLimit\n");
  // Privilege 0 is refused before the controller is asked anything.
  if (!privOf(t) || privilege == 0) return KIV_IPMI_DONE("setLanChanPrivLimit", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0;
  KivIpmiStatus rc = getLanChanNumb(t->pPrivateData, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = setChanPrivLimitBoth(t->pPrivateData, channel, uint8_t(privilege));
  return KIV_IPMI_DONE("setLanChanPrivLimit", rc);
}

KivIpmiStatus getLanChanPrivLimit(KivIpmi* t, uint32_t* privilege) {
  TRACE_DEBUG("KivIpmi::getLanChanPrivLimit\n");
  if (!privOf(t) || !privilege) return KIV_IPMI_DONE("getLanChanPrivLimit", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0, cur[2] = {};
  KivIpmiStatus rc = getLanChanNumb(t->pPrivateData, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = getChanAccess(t->pPrivateData, channel, cur);
  // Only the low four bits hold the limit; the upper part of the byte is dropped.
  if (rc == KIV_IPMI_SUCCESS) *privilege = cur[1] & 0x0F;
  return KIV_IPMI_DONE("getLanChanPrivLimit", rc);
}

// ---------------------------------------------------------------- addresses

KivIpmiStatus setNicGateway(KivIpmi* t, const uint8_t* a) { return writeParam(t, "setNicGateway", LAN_GATEWAY, 4, a); }
// The address getters and setters pass bytes through in the order the controller uses, first octet
// first, with no byte swapping. The caller's buffer must hold four bytes, or six for the MAC
// address.
KivIpmiStatus getNicGateway(KivIpmi* t, uint8_t* a) { return readParam(t, "getNicGateway", LAN_GATEWAY, 4, a); }
KivIpmiStatus setNicIpAddr(KivIpmi* t, const uint8_t* a) { return writeParam(t, "setNicIpAddr", LAN_IP, 4, a); }
KivIpmiStatus getNicIpAddr(KivIpmi* t, uint8_t* a) { return readParam(t, "getNicIpAddr", LAN_IP, 4, a); }
KivIpmiStatus getNicMacAddr(KivIpmi* t, uint8_t* m) { return readParam(t, "getNicMacAddr", LAN_MAC, 6, m); }
KivIpmiStatus setNicSubnetMask(KivIpmi* t, const uint8_t* m) {
  return writeParam(t, "setNicSubnetMask", LAN_MASK, 4, m);
}
KivIpmiStatus getNicSubnetMask(KivIpmi* t, uint8_t* m) { return readParam(t, "getNicSubnetMask", LAN_MASK, 4, m); }

KivIpmiStatus setNicUseDhcpState(KivIpmi* t, uint32_t state) {
  // Source 2 is DHCP and 1 is a static address. Only state 1 selects DHCP; any other value, 2
  // included, selects static, unlike setLanChanState, where every non-zero state means on.
  uint8_t source = state == 1 ? 2 : 1;
  return writeParam(t, "setNicUseDhcpState", LAN_IP_SOURCE, 1, &source);
}

KivIpmiStatus getNicUseDhcpState(KivIpmi* t, uint32_t* state) {
  TRACE_DEBUG("KivIpmi::getNicUseDhcpState\n");
  if (!privOf(t) || !state) return KIV_IPMI_DONE("getNicUseDhcpState", KIV_IPMI_INVALID_INPUT);
  uint8_t source = 0;
  KivIpmiStatus rc = getLanCfgParam(t->pPrivateData, LAN_IP_SOURCE, 0, 0, 1, &source);
  if (rc == KIV_IPMI_SUCCESS) {
    // The source is in the low four bits, so the upper ones are masked off before the comparison.
    switch (source & 0x0F) {
      case 1:
        *state = 0;
        break;
      case 2:
        *state = 1;
        break;
      default:
        // Sources other than static and DHCP have no on/off equivalent. They are reported as an
        // error, and *state stays untouched.
        rc = KIV_IPMI_UNKNOWN_VALUE;
        break;
    }
  }
  return KIV_IPMI_DONE("getNicUseDhcpState", rc);
}

// ---------------------------------------------------------------- VLAN

KivIpmiStatus setNicVlanState(KivIpmi* t, uint32_t state) {
  // Only bit 15 changes, so the id survives switching the VLAN off and on: 0x0064 becomes 0x8064
  // with state 1, and 0x8064 becomes 0x0064 with any other state.
  return modifyVlan(t, "setNicVlanState",
                    [&](uint16_t w) { return uint16_t(state == 1 ? (w | 0x8000) : (w & 0x7FFF)); });
}

KivIpmiStatus getNicVlanState(KivIpmi* t, uint32_t* state) {
  uint8_t b[2] = {};
  // A null state is turned into a null buffer so that readParam rejects it. Success therefore
  // implies that state can be written through below.
  KivIpmiStatus rc = readParam(t, "getNicVlanState", LAN_VLAN, 2, state ? b : nullptr);
  if (rc == KIV_IPMI_SUCCESS) *state = (wire::getLe16(b) >> 15) & 1;
  return rc;
}

// Only the low 12 bits of the id are used: the enable bit and bits 14-12 stay.
KivIpmiStatus setNicVlanID(KivIpmi* t, uint16_t id) {
  // With 0x8064 read, id 200 (0x0C8) gives 0x80C8: still enabled, with the new id. An id of 0x1234
  // is stored as 0x234.
  return modifyVlan(t, "setNicVlanID", [&](uint16_t w) { return uint16_t((w & 0xF000) | (id & 0x0FFF)); });
}

KivIpmiStatus getNicVlanID(KivIpmi* t, uint16_t* id) {
  uint8_t b[2] = {};
  KivIpmiStatus rc = readParam(t, "getNicVlanID", LAN_VLAN, 2, id ? b : nullptr);
  // The enable bit and bits 14-12 are removed, so the id is the same whether the VLAN is on or
  // off.
  if (rc == KIV_IPMI_SUCCESS) *id = wire::getLe16(b) & 0x0FFF;
  return rc;
}

KivIpmiStatus setNicVlanPriority(KivIpmi* t, uint32_t priority) {
  // The priority has a parameter of its own, apart from the VLAN word, so it is written without
  // reading anything first.
  uint8_t b = uint8_t(priority);
  return writeParam(t, "setNicVlanPriority", LAN_VLAN_PRIORITY, 1, &b);
}

KivIpmiStatus getNicVlanPriority(KivIpmi* t, uint8_t* priority) {
  return readParam(t, "getNicVlanPriority", LAN_VLAN_PRIORITY, 1, priority);
}

// ---------------------------------------------------------------- channel key

// The key is write-only: its bytes are never traced, and the block the write
// hands back is released unread.
KivIpmiStatus setChanSecurityKey(KivIpmi* t, uint8_t keyId, const uint8_t* key20) {
  TRACE_DEBUG("KivIpmi::setChanSecurityKey\n");
  KordiEntryTable* k = kordiOf(t);
  // key20 must point to 20 bytes; the length is fixed in the call below and a shorter key is not
  // detected.
  if (!k || !key20) {
    TRACE_ERROR("\nKivIpmi::setChanSecurityKey: Invalid Input Parameter\n\n");
    return KIV_IPMI_INVALID_INPUT;
  }
  uint8_t channel = 0;
  KivIpmiStatus rc = getLanChanNumb(t->pPrivateData, &channel);
  if (rc) {
    TRACE_ERROR("\nKivIpmi::setChanSecurityKey getLanChanNumb Return Code: %u -- %s\n\n", rc, KivIpmiGetStatusStr(rc));
    return rc;
  }
  KordiBlock reply(k);
  uint32_t status = kordiCallWithRetry(
      [&] {
        // The status starts at 0 for each attempt, so a code left by an earlier try cannot decide
        // the outcome of a later one.
        uint32_t st = 0;
        reply.reset(k->QZHIPMSetChannelSecurityKeys(channel, 1, keyId, key20, 20, &st, KORDI_TYPED_FLAG));
        return st;
      },
      [&] { TRACE_DEBUG("QZHIPMSetChannelSecurityKeys(channel %u, 1, key id %u, key length 20)\n", channel, keyId); });
  reply.release();
  // The completion code appears only in the trace; callers see the same KIV_IPMI_COMMAND_FAILED
  // for every refusal.
  if (status != 0) {
    TRACE_ERROR("\nQZHIPMSetChannelSecurityKeys IPMI Completion Code: 0x%02X -- %s\n\n", status,
                getIpmiCompletionCodeStr(uint8_t(status)));
    return KIV_IPMI_COMMAND_FAILED;
  }
  return KIV_IPMI_SUCCESS;
}

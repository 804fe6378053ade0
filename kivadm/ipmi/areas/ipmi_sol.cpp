// Serial over LAN: SOL configuration parameters 1 (enable), 2 (minimum
// privilege), 3 (accumulate interval and send threshold), 5 and 6 (bit rates),
// addressed to the LAN channel.
#include "ipmi/areas/ipmi_sol.h"

#include "ipmi/transport/kordi/ipmi_kordi_call.h"

namespace {

// The first row makes rate 0 and code 0 valid in both directions, so a request for 0 is accepted
// here and not treated as an unknown rate.
const struct {
  uint8_t code;
  uint32_t rate;
} kRates[] = {{0, 0}, {6, 9600}, {7, 19200}, {8, 38400}, {9, 57600}, {10, 115200}};

// The bit rate has two parameters, 5 for the non-volatile value and 6 for the volatile one.
enum : uint8_t { SOL_ENABLE = 1, SOL_AUTH = 2, SOL_CHAR = 3, SOL_RATE_NV = 5, SOL_RATE_V = 6 };

KivIpmiPrivateData* privOf(KivIpmi* t) { return t ? t->pPrivateData : nullptr; }

// A one-byte parameter's bits under `mask`, for a getter slot.
KivIpmiStatus getMasked(KivIpmi* t, const char* op, uint8_t parameter, uint8_t mask, uint32_t* out) {
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!privOf(t) || !out) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t b = 0;
  KivIpmiStatus rc = getSolCfgParam(t->pPrivateData, parameter, 0, 0, 1, &b);
  // The bits are not shifted, so the mask has to start at bit 0 for the result to be a plain
  // number. On failure the output keeps its value.
  if (rc == KIV_IPMI_SUCCESS) *out = b & mask;
  return kivIpmiDone(op, rc, KORDI_SITE);
}

}  // namespace

// Works on exact matches only, with no rounding to a near rate; `code` is written only when true
// is returned.
bool solRateToCode(uint32_t rate, uint8_t* code) {
  for (const auto& r : kRates)
    if (r.rate == rate) return *code = r.code, true;
  return false;
}

// The whole code byte must match a row: 7 gives 19200, 11 gives false and leaves `rate` unwritten.
bool solCodeToRate(uint8_t code, uint32_t* rate) {
  for (const auto& r : kRates)
    if (r.code == code) return *rate = r.rate, true;
  return false;
}

KivIpmiStatus getSolCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t set, uint8_t block, uint8_t length,
                             uint8_t* out) {
  return kordiGetParam(kKordiSolParams, priv, parameter, set, block, length, out);
}

KivIpmiStatus setSolCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t length, const uint8_t* data) {
  return kordiSetParam(kKordiSolParams, priv, parameter, length, data);
}

KivIpmiStatus setSolState(KivIpmi* t, uint32_t state) {
  TRACE_DEBUG("KivIpmi::setSolState\n");
  if (!privOf(t)) return KIV_IPMI_DONE("setSolState", KIV_IPMI_INVALID_INPUT);
  uint8_t b = 0;
  // The byte is read first because only bit 0 is the switch; the other seven bits have to go back
  // as they were.
  KivIpmiStatus rc = getSolCfgParam(t->pPrivateData, SOL_ENABLE, 0, 0, 1, &b);
  if (rc == KIV_IPMI_SUCCESS) {
    // Only a state of exactly 1 enables SOL, any other value disables it: 0x81 with state 0
    // becomes 0x80.
    b = uint8_t((b & 0xFE) | (state == 1 ? 1 : 0));
    rc = setSolCfgParam(t->pPrivateData, SOL_ENABLE, 1, &b);
  }
  return KIV_IPMI_DONE("setSolState", rc);
}

KivIpmiStatus getSolState(KivIpmi* t, uint32_t* state) { return getMasked(t, "getSolState", SOL_ENABLE, 0x01, state); }

namespace {

// Replaces one byte of parameter 3 (0: accumulate interval, 1: send threshold).
KivIpmiStatus setCharByte(KivIpmi* t, const char* op, int which, uint32_t value) {
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!privOf(t)) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t v = uint8_t(value);
  // The test is made on the value cut to one byte, so 256 is refused just like 0, before anything
  // is read or written.
  if (v == 0) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t b[2] = {};
  // Interval and threshold share one parameter that is written whole, so the current pair is read
  // to keep the byte that is not being changed. With 0C 60 (hex) and `which` 1, a value of 0x20
  // writes 0C 20.
  KivIpmiStatus rc = getSolCfgParam(t->pPrivateData, SOL_CHAR, 0, 0, 2, b);
  if (rc == KIV_IPMI_SUCCESS) {
    b[which] = v;
    rc = setSolCfgParam(t->pPrivateData, SOL_CHAR, 2, b);
  }
  return kivIpmiDone(op, rc, KORDI_SITE);
}

// Reads the same pair as setCharByte and picks one byte by the same index, so a getter and its
// setter must pass the same `which`.
KivIpmiStatus getCharByte(KivIpmi* t, const char* op, int which, uint8_t* out) {
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!privOf(t) || !out) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t b[2] = {};
  KivIpmiStatus rc = getSolCfgParam(t->pPrivateData, SOL_CHAR, 0, 0, 2, b);
  if (rc == KIV_IPMI_SUCCESS) *out = b[which];
  return kivIpmiDone(op, rc, KORDI_SITE);
}

}  // namespace

// An interval of 0 is refused (4); the send threshold is kept as read.
KivIpmiStatus setSolAccumInterval(KivIpmi* t, uint32_t interval) {
  return setCharByte(t, "setSolAccumInterval", 0, interval);
}
KivIpmiStatus getSolAccumInterval(KivIpmi* t, uint8_t* interval) {
  return getCharByte(t, "getSolAccumInterval", 0, interval);
}
// Shares the zero check of setCharByte, so a threshold of 0 is refused too; the interval is kept
// as read.
KivIpmiStatus setSolSendThld(KivIpmi* t, uint32_t threshold) { return setCharByte(t, "setSolSendThld", 1, threshold); }
KivIpmiStatus getSolSendThld(KivIpmi* t, uint8_t* threshold) { return getCharByte(t, "getSolSendThld", 1, threshold); }

// Non-volatile rate first; the volatile one only when that write succeeded.
KivIpmiStatus setSolBaudRate(KivIpmi* t, uint32_t rate) {
  TRACE_DEBUG("KivIpmi::setSolBaudRate\n");
  uint8_t code = 0;
  // The rate is translated before any write, so an unknown rate changes neither parameter.
  if (!privOf(t) || !solRateToCode(rate, &code)) return KIV_IPMI_DONE("setSolBaudRate", KIV_IPMI_INVALID_INPUT);
  KivIpmiStatus rc = setSolCfgParam(t->pPrivateData, SOL_RATE_NV, 1, &code);
  // The two writes are separate: if this one fails, the error is returned with the non-volatile
  // rate already changed.
  if (rc == KIV_IPMI_SUCCESS) rc = setSolCfgParam(t->pPrivateData, SOL_RATE_V, 1, &code);
  return KIV_IPMI_DONE("setSolBaudRate", rc);
}

KivIpmiStatus getSolBaudRate(KivIpmi* t, uint32_t* rate) {
  TRACE_DEBUG("KivIpmi::getSolBaudRate\n");
  if (!privOf(t) || !rate) return KIV_IPMI_DONE("getSolBaudRate", KIV_IPMI_INVALID_INPUT);
  uint8_t code = 0;
  // Only the non-volatile rate is read, so the result is the stored setting even where the
  // volatile one differs.
  KivIpmiStatus rc = getSolCfgParam(t->pPrivateData, SOL_RATE_NV, 0, 0, 1, &code);
  uint32_t r = 0;
  // A code without a row in the table is a format error, and the caller's rate is then left alone.
  if (rc == KIV_IPMI_SUCCESS && !solCodeToRate(code, &r)) rc = KIV_IPMI_INVALID_FORMAT;
  if (rc == KIV_IPMI_SUCCESS) *rate = r;
  return KIV_IPMI_DONE("getSolBaudRate", rc);
}

// The privilege replaces bits 3-0 only: bits 7-4 (force encryption, force
// authentication) are written back as read, so changing the level never
// switches them off.
KivIpmiStatus setSolMinReqPriv(KivIpmi* t, uint32_t privilege) {
  TRACE_DEBUG("KivIpmi::setSolMinReqPriv\n");
  if (!privOf(t)) return KIV_IPMI_DONE("setSolMinReqPriv", KIV_IPMI_INVALID_INPUT);
  uint8_t b = 0;
  KivIpmiStatus rc = getSolCfgParam(t->pPrivateData, SOL_AUTH, 0, 0, 1, &b);
  // Levels 2 to 4 are accepted. The check follows the read, so when the read fails its status is
  // returned even for a bad level.
  if (rc == KIV_IPMI_SUCCESS && (privilege < 2 || privilege > 4)) rc = KIV_IPMI_INVALID_INPUT;
  if (rc == KIV_IPMI_SUCCESS) {
    // The range check keeps the level within the low half: 0xC2 with level 4 becomes 0xC4.
    b = uint8_t((b & 0xF0) | privilege);
    rc = setSolCfgParam(t->pPrivateData, SOL_AUTH, 1, &b);
  }
  return KIV_IPMI_DONE("setSolMinReqPriv", rc);
}

KivIpmiStatus getSolMinReqPriv(KivIpmi* t, uint32_t* privilege) {
  // The mask drops bits 7-4, so 0xC4 is reported as level 4, the same form setSolMinReqPriv takes.
  return getMasked(t, "getSolMinReqPriv", SOL_AUTH, 0x0F, privilege);
}

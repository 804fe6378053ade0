// The IPMI serial channel: serial/modem parameters 3 (connection mode), 7
// (flow control and bit rate) and 29 (terminal mode), and the channel's
// privilege limit.
#include "ipmi/areas/ipmi_serial.h"

#include "ipmi/transport/kordi/ipmi_kordi_call.h"
#include "ipmi/areas/ipmi_lan.h"

namespace {

enum : uint8_t { SER_MODE = 3, SER_COMM = 7, SER_TERM = 29 };

// Used in both directions by the bit rate setter and getter. A rate or code without a row here is
// refused, so supporting another rate takes only a new row.
const struct {
  uint8_t code;
  uint32_t rate;
} kRates[] = {{6, 9600}, {7, 19200}, {8, 38400}, {9, 57600}, {10, 115200}};

// Lets one test cover both a null table and a table without a private block.
KivIpmiPrivateData* privOf(KivIpmi* t) { return t ? t->pPrivateData : nullptr; }

// Reads a parameter, changes it with `edit(bytes)` and writes it back; a
// failed read is returned without a write. `edit` may refuse with a status.
template <typename Edit>
KivIpmiStatus modify(KivIpmi* t, const char* op, uint8_t parameter, uint8_t length, Edit edit) {
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!privOf(t)) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  // Two bytes are enough for the parameters handled here, which are one or two bytes long. A
  // longer parameter needs a larger buffer here and in `read`.
  uint8_t b[2] = {};
  KivIpmiStatus rc = getSerialCfgParam(t->pPrivateData, parameter, 0, 0, length, b);
  // Each step runs only if the one before succeeded, so a refusal by `edit` leaves the
  // controller's setting as it was. The read comes first, so a failed read is reported even when
  // the value would have been refused.
  if (rc == KIV_IPMI_SUCCESS) rc = edit(b);
  if (rc == KIV_IPMI_SUCCESS) rc = setSerialCfgParam(t->pPrivateData, parameter, length, b);
  return kivIpmiDone(op, rc, KORDI_SITE);
}

// Reads a parameter and extracts the value with `take(bytes, out)`.
template <typename Take>
KivIpmiStatus read(KivIpmi* t, const char* op, uint8_t parameter, uint8_t length, uint32_t* out, Take take) {
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!privOf(t) || !out) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t b[2] = {};
  KivIpmiStatus rc = getSerialCfgParam(t->pPrivateData, parameter, 0, 0, length, b);
  // The value is collected in a local, so the caller's variable changes only when both the read
  // and `take` succeed.
  uint32_t v = 0;
  if (rc == KIV_IPMI_SUCCESS) rc = take(b, &v);
  if (rc == KIV_IPMI_SUCCESS) *out = v;
  return kivIpmiDone(op, rc, KORDI_SITE);
}

// A bit field of one parameter byte: the value stands at `shift` under `mask`.
struct BitField {
  // `byte` counts from 0, while the section comments count parameter bytes from 1: `byte` 1 is
  // "byte 2" there. `length` is the whole parameter, since all of it is read and written back.
  uint8_t parameter, length, byte, mask, shift;
};
const BitField kInputNewLine{SER_TERM, 2, 1, 0x0F, 0};
const BitField kNewLine{SER_TERM, 2, 1, 0xF0, 4};
const BitField kFlow{SER_COMM, 2, 0, 0xC0, 0};  // the value as the field's own bits
const BitField kMode{SER_MODE, 1, 0, 0x07, 0};

// The value replaces the field's bits; the byte's other bits stay.
KivIpmiStatus setBits(KivIpmi* t, const char* op, const BitField& f, uint32_t value) {
  return modify(t, op, f.parameter, f.length, [&](uint8_t* b) -> KivIpmiStatus {
    // Setting kNewLine to 2 on a byte of 0x01 gives (0x01 & 0x0F) | 0x20 = 0x21, so the input
    // new-line code in the low half survives.
    b[f.byte] = uint8_t((b[f.byte] & ~f.mask) | (value << f.shift));
    return KIV_IPMI_SUCCESS;
  });
}

KivIpmiStatus getBits(KivIpmi* t, const char* op, const BitField& f, uint32_t* out) {
  // The reverse of setBits: 0x21 under kNewLine gives 0x20 >> 4 = 2. For kFlow the shift is 0, so
  // a byte of 0x86 gives 0x80, not 2.
  return read(t, op, f.parameter, f.length, out, [&](const uint8_t* b, uint32_t* v) -> KivIpmiStatus {
    *v = uint32_t(b[f.byte] & f.mask) >> f.shift;
    return KIV_IPMI_SUCCESS;
  });
}

// A terminal switch of parameter 29 byte 1: cleared by `clear`, `set` ORed in
// when the state is exactly 1. Written twice: with bit 6 set, then clear.
KivIpmiStatus setTermSwitch(KivIpmi* t, const char* op, uint8_t clear, uint8_t set, uint32_t state) {
  // Does its own read and writes instead of using `modify`, because one change needs two writes.
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!privOf(t)) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t b[2] = {};
  KivIpmiStatus rc = getSerialCfgParam(t->pPrivateData, SER_TERM, 0, 0, 2, b);
  if (rc == KIV_IPMI_SUCCESS) {
    // Clearing first gives the off state, and also removes old bits of a field wider than one bit
    // before `set` goes in.
    b[0] = uint8_t(b[0] & ~clear);
    // Any state other than 1 switches off, including values such as 2.
    if (state == 1) b[0] |= set;
    b[0] |= 0x40;
    rc = setSerialCfgParam(t->pPrivateData, SER_TERM, 2, b);
  }
  if (rc == KIV_IPMI_SUCCESS) {
    // 0xBF is every bit except bit 6, so the second write repeats the first with only that bit
    // dropped. With clear 0x0C, set 0x04 and a byte of 0x08, the two writes carry 0x44 and then
    // 0x04. If the first write fails, the second is not tried.
    b[0] &= 0xBF;
    rc = setSerialCfgParam(t->pPrivateData, SER_TERM, 2, b);
  }
  return kivIpmiDone(op, rc, KORDI_SITE);
}

// Reduces the bit to 0 or 1, so a mask of 0x20 still reads back as 1 and matches the state the
// setter takes.
KivIpmiStatus getTermBit(KivIpmi* t, const char* op, uint8_t mask, uint32_t* out) {
  return read(t, op, SER_TERM, 2, out, [&](const uint8_t* b, uint32_t* v) -> KivIpmiStatus {
    *v = (b[0] & mask) ? 1 : 0;
    return KIV_IPMI_SUCCESS;
  });
}

}  // namespace

// `set` and `block` are passed through as selectors; the calls in this area use 0 for both.
KivIpmiStatus getSerialCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t set, uint8_t block, uint8_t length,
                                uint8_t* out) {
  return kordiGetParam(kKordiSerialParams, priv, parameter, set, block, length, out);
}

KivIpmiStatus setSerialCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t length, const uint8_t* data) {
  return kordiSetParam(kKordiSerialParams, priv, parameter, length, data);
}

// ---- privilege limit (channel access, non-volatile then volatile) ----

KivIpmiStatus setSerialChanPrivLimit(KivIpmi* t, uint8_t privilege) {
  TRACE_DEBUG("KivIpmi::setSerialChanPrivLimit\n");
  // A privilege of 0 is refused before the channel is looked up, so nothing is sent for it.
  if (!privOf(t) || privilege == 0) return KIV_IPMI_DONE("setSerialChanPrivLimit", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0;
  // The channel number is asked for on each call and not assumed, and a failed lookup ends the
  // operation before any access setting is touched.
  KivIpmiStatus rc = getSerialChanNumb(t->pPrivateData, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = setChanPrivLimitBoth(t->pPrivateData, channel, privilege);
  return KIV_IPMI_DONE("setSerialChanPrivLimit", rc);
}

KivIpmiStatus getSerialChanPrivLimit(KivIpmi* t, uint32_t* privilege) {
  TRACE_DEBUG("KivIpmi::getSerialChanPrivLimit\n");
  if (!privOf(t) || !privilege) return KIV_IPMI_DONE("getSerialChanPrivLimit", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0, access[2] = {};
  KivIpmiStatus rc = getSerialChanNumb(t->pPrivateData, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = getChanAccess(t->pPrivateData, channel, access);
  // The limit is the low half of the second access byte: 0x14 gives 4.
  if (rc == KIV_IPMI_SUCCESS) *privilege = access[1] & 0x0F;
  return KIV_IPMI_DONE("getSerialChanPrivLimit", rc);
}

// ---- terminal mode switches (parameter 29 byte 1) ----

KivIpmiStatus setSerialEchoCtrlState(KivIpmi* t, uint32_t s) {
  return setTermSwitch(t, "setSerialEchoCtrlState", 0x02, 0x02, s);
}
KivIpmiStatus getSerialEchoCtrlState(KivIpmi* t, uint32_t* s) {
  return getTermBit(t, "getSerialEchoCtrlState", 0x02, s);
}
KivIpmiStatus setSerialHandshakeState(KivIpmi* t, uint32_t s) {
  return setTermSwitch(t, "setSerialHandshakeState", 0x01, 0x01, s);
}
KivIpmiStatus getSerialHandshakeState(KivIpmi* t, uint32_t* s) {
  return getTermBit(t, "getSerialHandshakeState", 0x01, s);
}
KivIpmiStatus setSerialLineEditState(KivIpmi* t, uint32_t s) {
  return setTermSwitch(t, "setSerialLineEditState", 0x20, 0x20, s);
}
KivIpmiStatus getSerialLineEditState(KivIpmi* t, uint32_t* s) {
  return getTermBit(t, "getSerialLineEditState", 0x20, s);
}
KivIpmiStatus setSerialDelBkspState(KivIpmi* t, uint32_t s) {
  // This switch is a two-bit field, so the clear mask is wider than the set mask: on writes 01
  // into bits 3-2 and off writes 00.
  return setTermSwitch(t, "setSerialDelBkspState", 0x0C, 0x04, s);
}
KivIpmiStatus getSerialDelBkspState(KivIpmi* t, uint32_t* s) {
  // The whole field is compared instead of testing one bit, so 0x08 and 0x0C both read as 0. That
  // is why getTermBit is not used here.
  return read(t, "getSerialDelBkspState", SER_TERM, 2, s, [](const uint8_t* b, uint32_t* v) -> KivIpmiStatus {
    *v = (b[0] & 0x0C) == 0x04 ? 1 : 0;
    return KIV_IPMI_SUCCESS;
  });
}

// ---- new-line sequences (parameter 29 byte 2) and flow control (parameter 7 byte 1) ----

KivIpmiStatus setSerialInputNewLineSeq(KivIpmi* t, uint32_t code) {
  return setBits(t, "setSerialInputNewLineSeq", kInputNewLine, code);
}
KivIpmiStatus getSerialInputNewLineSeq(KivIpmi* t, uint32_t* code) {
  return getBits(t, "getSerialInputNewLineSeq", kInputNewLine, code);
}
KivIpmiStatus setSerialNewLineSeq(KivIpmi* t, uint32_t code) {
  return setBits(t, "setSerialNewLineSeq", kNewLine, code);
}
KivIpmiStatus getSerialNewLineSeq(KivIpmi* t, uint32_t* code) {
  return getBits(t, "getSerialNewLineSeq", kNewLine, code);
}

// The flow value is given and returned in place, in bits 7-6: 0x40 is passed as 0x40, not as 1.
// Bits 5-0 of that byte are kept.
KivIpmiStatus setSerialFlowCtrl(KivIpmi* t, uint32_t flow) { return setBits(t, "setSerialFlowCtrl", kFlow, flow); }
KivIpmiStatus getSerialFlowCtrl(KivIpmi* t, uint32_t* flow) { return getBits(t, "getSerialFlowCtrl", kFlow, flow); }

// ---- bit rate (parameter 7 byte 2) ----

KivIpmiStatus setSerialBaudRate(KivIpmi* t, uint32_t rate) {
  // The first byte, which holds flow control, is written back as read. A rate missing from the
  // table is refused inside the edit, so it costs a read but no write.
  return modify(t, "setSerialBaudRate", SER_COMM, 2, [&](uint8_t* b) -> KivIpmiStatus {
    for (const auto& r : kRates)
      if (r.rate == rate) return b[1] = r.code, KIV_IPMI_SUCCESS;
    return KivIpmiStatus(KIV_IPMI_INVALID_INPUT);
  });
}
KivIpmiStatus getSerialBaudRate(KivIpmi* t, uint32_t* rate) {
  return read(t, "getSerialBaudRate", SER_COMM, 2, rate, [](const uint8_t* b, uint32_t* v) -> KivIpmiStatus {
    // Only the low four bits are compared, so 0x17 is still found as code 7, 19200. An unlisted
    // code gives a format error and leaves the caller's rate alone.
    for (const auto& r : kRates)
      if (r.code == (b[1] & 0x0F)) return *v = r.rate, KIV_IPMI_SUCCESS;
    return KivIpmiStatus(KIV_IPMI_INVALID_FORMAT);
  });
}

// ---- connection mode (parameter 3) ----

KivIpmiStatus setSerialConnectMode(KivIpmi* t, uint32_t mode) {
  return setBits(t, "setSerialConnectMode", kMode, mode);
}
KivIpmiStatus getSerialConnectMode(KivIpmi* t, uint32_t* mode) {
  return read(t, "getSerialConnectMode", SER_MODE, 1, mode, [](const uint8_t* b, uint32_t* v) -> KivIpmiStatus {
    uint8_t m = b[0] & 0x07;
    // Only modes 1 and 4 are reported. The other values of the three-bit field return the
    // unknown-value status without touching the output.
    if (m != 1 && m != 4) return KivIpmiStatus(KIV_IPMI_UNKNOWN_VALUE);
    *v = m;
    return KIV_IPMI_SUCCESS;
  });
}

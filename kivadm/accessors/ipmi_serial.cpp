// IPMI serial channel accessors: one table row per property (its slots, the
// getter's minimum length, the text form); one getter and one setter serve
// them all.
#include "accessors/ipmi_serial.h"

#include "accessors/field_engine.h"
#include "accessors/output.h"
#include "accessors/util.h"
#include "kivcommon/strlib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs ten serial channel settings through one shared getter and one shared setter, each driven by
// a constant row. The setter turns the text into a number with convert and only then calls the
// write slot; the getter calls the read slot first and then formats the number by the row's kind.
// The texts below are the rows' references: just their length matters here, as the getter wants a
// buffer longer than the reference. SERIAL_ENTRIES at the end binds each row to its public pair of
// functions.
const char szIpmiSerialConnectionMode[64] = "1";
const char szIpmiSerialBaudRate[64] = "115200";
const char szIpmiSerialFlowControl[64] = "1";
const char szIpmiSerialChannelPrivLimit[64] = "4";
const char szIpmiSerialLineEdit[64] = "0";
const char szIpmiSerialDeleteControl[64] = "1";
const char szIpmiSerialEchoControl[64] = "1";
const char szIpmiSerialHandshakeControl[64] = "1";
const char szIpmiSerialNewLineSequence[64] = "CRLF";
const char szIpmiSerialInputNLSequence[64] = "CR";

namespace {

typedef KivIpmiStatus (*SerialRead)(KivIpmi*, uint32_t*);
typedef KivIpmiStatus (*SerialWrite)(KivIpmi*, uint32_t);

// The kind selects the branch in both convert and getSerial, so a new kind needs a look at both
// switches; the default branches take whatever has no case of its own.
enum SerialKind : uint8_t {
  SERIAL_MODE,       // "1" basic (1), "0" terminal (4)
  SERIAL_RATE,       // the bit rate, any number (the slot checks it)
  SERIAL_FLOW,       // "0", "1", "2": flow bits 00h, 40h, 80h
  SERIAL_PRIVILEGE,  // a privilege code up to 4 (slot 30 takes a byte)
  SERIAL_FLAG,       // "1" / "0"
  SERIAL_NUMBER,     // a code from min to max
};

struct SerialRow {
  // Points to a member of KivIpmi that itself holds a function pointer. The row can therefore be
  // constant while the function is looked up in g_pKivIpmi on each call.
  SerialRead KivIpmi::*read;
  SerialWrite KivIpmi::*write;  // null: slot 30
  SerialKind kind;
  // "115200" has 6 characters, so the rate getter needs at least 7 bytes, even when the stored
  // rate is shorter.
  const char* reference;  // the getter's length must be above its length
  // Inclusive bounds, read only by convert's default branch (privilege and number kinds); the 0, 0
  // in other rows has no effect.
  uint32_t min, max;
};

const SerialRow kMode = {
    &KivIpmi::getSerialConnectMode, &KivIpmi::setSerialConnectMode, SERIAL_MODE, szIpmiSerialConnectionMode, 0, 0};
const SerialRow kRate = {
    &KivIpmi::getSerialBaudRate, &KivIpmi::setSerialBaudRate, SERIAL_RATE, szIpmiSerialBaudRate, 0, 0};
const SerialRow kFlow = {
    &KivIpmi::getSerialFlowCtrl, &KivIpmi::setSerialFlowCtrl, SERIAL_FLOW, szIpmiSerialFlowControl, 0, 0};
// The write slot takes a uint8_t and so does not fit SerialWrite; the null sends setSerial to its
// direct call.
const SerialRow kPrivilege = {&KivIpmi::getSerialChanPrivLimit, nullptr, SERIAL_PRIVILEGE,
                              szIpmiSerialChannelPrivLimit,     0,       4};
const SerialRow kLineEdit = {
    &KivIpmi::getSerialLineEditState, &KivIpmi::setSerialLineEditState, SERIAL_FLAG, szIpmiSerialLineEdit, 0, 0};
const SerialRow kDelete = {
    &KivIpmi::getSerialDelBkspState, &KivIpmi::setSerialDelBkspState, SERIAL_FLAG, szIpmiSerialDeleteControl, 0, 0};
const SerialRow kEcho = {
    &KivIpmi::getSerialEchoCtrlState, &KivIpmi::setSerialEchoCtrlState, SERIAL_FLAG, szIpmiSerialEchoControl, 0, 0};
const SerialRow kHandshake = {&KivIpmi::getSerialHandshakeState,
                              &KivIpmi::setSerialHandshakeState,
                              SERIAL_FLAG,
                              szIpmiSerialHandshakeControl,
                              0,
                              0};
// The value is a single digit, yet the reference "CRLF" makes the getter ask for 5 bytes.
const SerialRow kNewline = {
    &KivIpmi::getSerialNewLineSeq, &KivIpmi::setSerialNewLineSeq, SERIAL_NUMBER, szIpmiSerialNewLineSequence, 0, 5};
const SerialRow kInputNewline = {&KivIpmi::getSerialInputNewLineSeq,
                                 &KivIpmi::setSerialInputNewLineSeq,
                                 SERIAL_NUMBER,
                                 szIpmiSerialInputNLSequence,
                                 1,
                                 2};

// The flow control texts and their bits.
const uint32_t kFlowBits[] = {0x00, 0x40, 0x80};

// The text into the value the slot takes: 0, or the status of the refusal.
AccessorStatus convert(const SerialRow& r, const char* text, uint32_t* value, AccSite site) {
  if (!text) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  size_t n = std::strlen(text);
  // Privilege and flag texts skip the 64-character limit; their own branches judge them by range
  // and by ValidateBooleanValue.
  bool limited = r.kind != SERIAL_PRIVILEGE && r.kind != SERIAL_FLAG;
  if (limited && n >= 64) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  switch (r.kind) {
    case SERIAL_MODE:
      // Affects only the trace: "7" or "1000" logs the text itself, while "2" or "abc" gets past
      // here and is refused by the comparison below with the same status.
      if (n > 3 || std::strtol(text, nullptr, 10) > 2) {
        TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Invalid connection mode specified: %s\n", site.file,
                        site.line, text);
        return ACCESSOR_BAD_ARGUMENT;
      }
      if (std::strcmp(text, "1") && std::strcmp(text, "0")) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
      *value = text[0] == '1' ? 1 : 4;
      return ACCESSOR_SUCCESS;
    // No range is applied here, so a refusal of the rate by the slot reaches the caller as
    // ACCESSOR_INTERFACE_FAILED.
    case SERIAL_RATE:
      *value = StrToUINT32(text);
      return ACCESSOR_SUCCESS;
    case SERIAL_FLOW:
      // Keeps the table index within 0 to 2; "1" picks entry 1, which is 40h.
      if (n != 1 || text[0] < '0' || text[0] > '2') return AccFail(ACCESSOR_BAD_ARGUMENT, site);
      *value = kFlowBits[text[0] - '0'];
      return ACCESSOR_SUCCESS;
    case SERIAL_FLAG:
      if (!ValidateBooleanValue(text)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
      *value = text[0] == '1' ? 1 : 0;
      return ACCESSOR_SUCCESS;
    // Privilege and number kinds: for the input newline row (1 to 2) both "0" and "3" are refused.
    default:
      *value = StrToUINT32(text);
      if (*value < r.min || *value > r.max) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
      return ACCESSOR_SUCCESS;
  }
}

AccessorStatus setSerial(const SerialRow& r, const char* text, AccSite site) {
  uint32_t value = 0;
  // A refused text returns here, before the controller is touched; convert has already traced it.
  AccessorStatus rc = convert(r, text, &value, site);
  if (rc) return rc;
  // Starting from "not ready" lets a null interface share the failure path of a failing slot.
  KivIpmiStatus sent = KIV_IPMI_INTERFACE_NOT_READY;
  if (g_pKivIpmi)
    sent = r.write ? (g_pKivIpmi->*r.write)(g_pKivIpmi, value)
                   : g_pKivIpmi->setSerialChanPrivLimit(g_pKivIpmi, uint8_t(value));
  return sent == KIV_IPMI_SUCCESS ? ACCESSOR_SUCCESS : AccFail(ACCESSOR_INTERFACE_FAILED, site);
}

AccessorStatus getSerial(const SerialRow& r, char* buffer, uint16_t length, AccSite site) {
  // The length is checked before the read, so a short buffer costs no call to the controller.
  if (!buffer || length <= std::strlen(r.reference)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  uint32_t value = 0;
  if (!g_pKivIpmi || (g_pKivIpmi->*r.read)(g_pKivIpmi, &value) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  // The longest text is a 32-bit number, 10 digits and the terminator.
  char text[16];
  int n;
  switch (r.kind) {
    case SERIAL_MODE:
      // A mode other than 1 or 4 has no text form and is reported as unknown, where flow control
      // falls back to "0".
      if (value != 1 && value != 4) return AccFail(ACCESSOR_UNKNOWN_VALUE, site);
      n = std::snprintf(text, sizeof text, "%s", value == 1 ? "1" : "0");
      break;
    case SERIAL_FLOW: {
      int code = value == 0x40 ? 1 : value == 0x80 ? 2 : 0;
      // An unexpected value such as 20h is traced but still reads as "0" with success.
      if (value != 0x40 && value != 0x80 && value != 0) AccTraceAssert(site);
      n = std::snprintf(text, sizeof text, "%d", code);
      break;
    }
    case SERIAL_FLAG:
      // Only exactly 1 reads as "1"; a stored 2 gives "0".
      n = std::snprintf(text, sizeof text, "%s", value == 1 ? "1" : "0");
      break;
    default:
      n = std::snprintf(text, sizeof text, "%u", value);
      break;
  }
  // Must come before the cast to size_t below, which would turn a negative count into a huge
  // length.
  if (n < 0) return AccFail(ACCESSOR_FORMAT_FAILED, site);
  AccessorStatus rc = AccPutText(buffer, length, text, size_t(n), ACCESSOR_BAD_ARGUMENT);
  return rc ? AccFail(rc, site) : ACCESSOR_SUCCESS;
}

}  // namespace

// ACC_SITE is taken in the generated function and handed down, so the shared code traces the
// accessor that was called.
#define SERIAL_ENTRIES(get, set, row)                                                                    \
  AccessorStatus get(char* buffer, uint16_t length) { return getSerial(row, buffer, length, ACC_SITE); } \
  AccessorStatus set(const char* value) { return setSerial(row, value, ACC_SITE); }

// These pairs must match the list KIV_IPMI_SERIAL_ACCESSORS in the header: a name listed there
// without an entry here is declared but fails to link when used.
SERIAL_ENTRIES(IpmiSerialGetConnectionMode, IpmiSerialSetConnectionMode, kMode)
SERIAL_ENTRIES(IpmiSerialGetBaudRate, IpmiSerialSetBaudRate, kRate)
SERIAL_ENTRIES(IpmiSerialGetFlowControl, IpmiSerialSetFlowControl, kFlow)
SERIAL_ENTRIES(IpmiSerialGetChannelPrivilegeLimit, IpmiSerialSetChannelPrivilegeLimit, kPrivilege)
SERIAL_ENTRIES(IpmiSerialGetLineEditing, IpmiSerialSetLineEditing, kLineEdit)
SERIAL_ENTRIES(IpmiSerialGetDeleteControl, IpmiSerialSetDeleteControl, kDelete)
SERIAL_ENTRIES(IpmiSerialGetEchoControl, IpmiSerialSetEchoControl, kEcho)
SERIAL_ENTRIES(IpmiSerialGetHandshakeControl, IpmiSerialSetHandshakeControl, kHandshake)
SERIAL_ENTRIES(IpmiSerialGetNewlineSequence, IpmiSerialSetNewlineSequence, kNewline)
SERIAL_ENTRIES(IpmiSerialGetInputNLSequence, IpmiSerialSetInputNLSequence, kInputNewline)

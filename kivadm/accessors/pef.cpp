// Platform event filter accessors: the filter action byte, the enabled state,
// the display name and the display rule of the filter list.
#include "accessors/pef.h"

#include "accessors/field_engine.h"
#include "accessors/output.h"
#include "accessors/util.h"
#include "kivcommon/strlib.h"
#include "ipmi/areas/ipmi_pet_pef.h"

#include <cstdio>
#include <cstring>

// The filter names of the controller layer, referenced weakly: they come with
// the controller interface whenever that is linked (see the MAC list reader).
extern const char* CPDCGetPEFName(const PefFilterRecord* record) __attribute__((weak));

namespace {

// The highest filter number; numbering starts at 1.
const uint8_t kMaxFilter = 39;

// Judges the low byte of the index, which is also the part the callers pass to the controller. The
// site is the caller's, so the trace line points to the accessor.
bool validFilter(uint32_t index, AccSite site) {
  uint8_t f = uint8_t(index);
  if (f >= 1 && f <= kMaxFilter) return true;
  TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Invalid PEF index specified: %d\n", site.file, site.line, int(f));
  return false;
}

// The filter's entry into bytes 1 to 20 of a record: 0 or the slot's status.
KivIpmiStatus readEntry(uint8_t filter, PefFilterRecord* record) {
  // Clears the whole record first, because the slot is given the area from byte 1 on and byte 0
  // would otherwise stay undefined. The offset makes the array index equal to the entry's own byte
  // number.
  std::memset(record, 0, sizeof *record);
  if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
  return g_pKivIpmi->getPefTblEntry(g_pKivIpmi, filter, record->bytes + 1);
}

}  // namespace

// The order of the tests decides. Severity 0x02 with sensor type 0x15 and trigger 0xF0 is shown;
// since 0xF0 also has bit 0x80 set, the later trigger test would hide it. With severity 0x08 the
// same sensor and trigger give 0, while sensor type 0x07 gives 1.
int PefDisplayable(uint8_t severity, uint8_t sensorType, uint8_t trigger) {
  if (severity == 0x04) return 0;
  if (severity == 0x02) return trigger == 0xF0 && sensorType == 0x15;
  if (trigger & 0x80) return sensorType == 0x07 || sensorType == 0x08;
  return 1;
}

AccessorStatus PefGetEventFilterAction(uint32_t index, char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!validFilter(index, ACC_SITE)) return ACCESSOR_BAD_ARGUMENT;
  // Room for three digits and the NUL, as the masked action is at most 127.
  if (length < 4) {
    TRACE_ERROR("Invalid PEF Action buffer length\n");
    return ACCESSOR_BAD_ARGUMENT;
  }
  uint32_t action = 0;
  if (!g_pKivIpmi || g_pKivIpmi->getPefTblEntryAction(g_pKivIpmi, uint8_t(index), &action) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  char text[8];
  // Bit 7 is left out of the reported action: 0x81 is delivered as "1".
  if (std::snprintf(text, sizeof text, "%u", action & 0x7F) < 0) return AccFail(ACCESSOR_FORMAT_FAILED, ACC_SITE);
  return AccDeliver(buffer, length, text, ACC_SITE);
}

AccessorStatus PefSetEventFilterAction(uint32_t index, const char* value) {
  if (!value) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!validFilter(index, ACC_SITE)) return ACCESSOR_BAD_ARGUMENT;
  uint8_t action = uint8_t(StrToUINT32(value));
  if (!g_pKivIpmi || g_pKivIpmi->setPefTblEntryAction(g_pKivIpmi, uint8_t(index), action) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

AccessorStatus PefGetFilterEnabled(uint32_t index, char* buffer, uint16_t length) {
  if (!buffer || length < 2) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!validFilter(index, ACC_SITE)) return ACCESSOR_BAD_ARGUMENT;
  uint32_t state = 0;
  if (!g_pKivIpmi || g_pKivIpmi->getPefTblEntryState(g_pKivIpmi, uint8_t(index), &state) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  // Only a state of exactly 1 counts as enabled; other values read as "0".
  return AccDeliver(buffer, length, state == 1 ? "1" : "0", ACC_SITE);
}

AccessorStatus PefSetFilterEnable(uint32_t index, const char* value) {
  // The null test must come first. After the validation the first character alone decides between
  // 1 and 0.
  if (!value || !ValidateBooleanValue(value)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!g_pKivIpmi ||
      g_pKivIpmi->setPefTblEntryState(g_pKivIpmi, uint8_t(index), value[0] == '1' ? 1 : 0) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

// Reads the filter's entry and has the controller layer name it. The buffer must have 64 bytes
// however short the name is, which matches the local text, so the result fits.
AccessorStatus PefGetFilterName(uint32_t index, char* buffer, uint16_t length) {
  if (!buffer || length < 64) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint8_t f = uint8_t(index);
  if (f < 1 || f > kMaxFilter) return ACCESSOR_BAD_ARGUMENT;
  PefFilterRecord record;
  // A failed read and an absent name function give the same status. The weak function has to be
  // tested before the call below, as its address is null when nothing defines it.
  if (readEntry(f, &record) != KIV_IPMI_SUCCESS || !CPDCGetPEFName) return AccFail(ACCESSOR_PEF_NAME_FAILED, ACC_SITE);
  const char* name = CPDCGetPEFName(&record);
  char text[64];
  // A null name is delivered as an empty text, and a long one is cut to 63 characters.
  std::snprintf(text, sizeof text, "%s", name ? name : "");
  return AccDeliver(buffer, length, text, ACC_SITE);
}

// Ignores its arguments and leaves the buffer untouched.
AccessorStatus PefGetFilterKeyValue(uint32_t, char*, uint16_t) { return ACCESSOR_NOT_SUPPORTED; }

// Reads the entry and delivers the verdict of PefDisplayable as "1" or "0". The outcomes are
// collected in rc and leave through the one return at the end, so that each ENTER trace line gets
// its EXIT line; an early return would break the pair.
AccessorStatus PefGetFilterDisplayable(uint32_t index, char* buffer, uint16_t length) {
  static const char kName[] = "PefGetFilterDisplayable";
  TraceLogMessage(1, "ENTER: [%s]\n", kName);
  AccessorStatus rc = ACCESSOR_SUCCESS;
  uint8_t f = uint8_t(index);
  PefFilterRecord record;
  KivIpmiStatus read = KIV_IPMI_SUCCESS;
  // The record is read only after these checks pass, and its bytes are used only after the read
  // succeeded.
  if (!buffer || length < 2 || f > kMaxFilter) {
    rc = AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  } else if ((read = readEntry(f, &record)) != KIV_IPMI_SUCCESS) {
    TRACE_ERROR("IPMIGetEventFilterEntry() failed, rc = 0x%08x, index = %u\n", unsigned(read), unsigned(f));
    rc = ACCESSOR_PEF_NAME_FAILED;
  } else {
    const uint8_t* b = record.bytes;
    // Entry bytes 4, 7 and 9 are the severity, the sensor type and the trigger.
    int shown = PefDisplayable(b[4], b[7], b[9]);
    if (shown && b[4] == 0x02)
      TRACE_DEBUG("SD card filter %d is displayable\n", int(f));
    else if (shown)
      TRACE_DEBUG("Filter %d is displayable\n", int(f));
    rc = AccDeliver(buffer, length, shown ? "1" : "0", ACC_SITE);
  }
  TraceLogMessage(1, "EXIT:  [%s]\n", kName);
  return rc;
}

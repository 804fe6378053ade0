// Managed system accessors. The texts of the system information record and
// of the three encoded text slots are table rows over two readers; the MAC
// getters are rows of one list walk.
#include "accessors/system.h"

#include "accessors/field_engine.h"
#include "accessors/output.h"
#include "kivcommon/strlib.h"
#include "ipmi/areas/ipmi_system.h"
#include "ipmi/raw/ipmi_raw_requests.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

const char szSystemPowerStatus[64] = "ON";
// Filled by SystemGetSystemTag or, when still empty, by SystemGetNumTagCode, which forms its
// number from this copy and not from a new read.
char szGlobalSystemTag[256] = "";

// The MAC list reader of the controller layer, referenced weakly: it comes with
// the controller interface whenever that is linked, and a program or test
// that links the accessors without it gets 11 instead of the whole layer.
extern KivIpmiStatus getMacAddress(KivIpmi* table, uint8_t* count, uint8_t* list256) __attribute__((weak));

namespace {

// The memory comes from calloc, so it has to go back through free; the default deleter of
// unique_ptr would use delete.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
// Gives zeroed memory, or an empty pointer when calloc fails, which callers must test. The size
// argument serves buffers, as in allocate<char>(SYSINFO_TEXT_SIZE); without it one T is allocated.
template <typename T>
std::unique_ptr<T, FreeDeleter> allocate(size_t size = sizeof(T)) {
  return std::unique_ptr<T, FreeDeleter>(static_cast<T*>(std::calloc(1, size)));
}

// A text field of the system information record.
struct SysInfoText {
  size_t offset, capacity;
  // For example 6 for the system tag means that a length of 7 is the smallest accepted.
  uint16_t lengthAbove;  // the first check: the caller's length must be above this
  bool needsLatin;       // the description: encoding 0 only
};
// getSysInfoText recognises the tag row by its address, so the rows must stay single objects that
// are passed by reference.
const SysInfoText kDescription = {offsetof(SysInfoRecord, description), SYSINFO_TEXT_SIZE, 256, true};
const SysInfoText kReseller = {offsetof(SysInfoRecord, productManufacturer), FRU_FIELD_SIZE, 64, false};
const SysInfoText kSystemTag = {offsetof(SysInfoRecord, systemTag), sizeof(SysInfoRecord::systemTag), 6, false};

// Reads the record and the field's text (at most its capacity) into text.
AccessorStatus readSysInfoText(const SysInfoText& f, char* text, AccSite site) {
  auto record = allocate<SysInfoRecord>();
  if (!record) return AccFail(ACCESSOR_NO_MEMORY, site);
  // A missing interface and a failed read give the same status, and text is not touched in either
  // case.
  if (!g_pKivIpmi || g_pKivIpmi->getSysInfo(g_pKivIpmi, record.get()) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  if (f.needsLatin && record->descriptionEncoding != 0) return AccFail(ACCESSOR_UNKNOWN_VALUE, site);
  const char* field = reinterpret_cast<const char*>(record.get()) + f.offset;
  // strnlen stops at the capacity, so a field that is filled without a NUL does not run on into
  // the next one.
  size_t n = strnlen(field, f.capacity);
  // A full area of more than 7 bytes loses its last character here, while a full 7-byte one keeps
  // all 7 and gets its NUL at text[7].
  if (n == f.capacity && f.capacity > 7) --n;  // terminated areas keep their last byte for the NUL
  std::memcpy(text, field, n);
  text[n] = '\0';
  return ACCESSOR_SUCCESS;
}

AccessorStatus getSysInfoText(const SysInfoText& f, char* buffer, uint16_t length, AccSite site) {
  // Checked before the record is read, so a bad buffer costs no controller request.
  if (!buffer || length <= f.lengthAbove) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  char text[SYSINFO_TEXT_SIZE + 1];
  AccessorStatus rc = readSysInfoText(f, text, site);
  if (rc) return rc;
  rc = AccDeliver(buffer, length, text, site);
  // The tag is remembered only once it has been delivered; a failed read or delivery leaves the
  // earlier copy in place.
  if (rc == ACCESSOR_SUCCESS && &f == &kSystemTag)
    std::snprintf(szGlobalSystemTag, sizeof szGlobalSystemTag, "%s", text);
  return rc;
}

// The texts of slots 1 to 3: a 256-byte text and its encoding.
typedef KivIpmiStatus (*EncodedTextSlot)(KivIpmi*, uint32_t*, char*);
// The slot is a pointer to a table member, so one body serves BIOS version, host name and
// operating system name. The buffer needs at least 257 bytes, whatever the length of the actual
// text.
AccessorStatus getEncodedText(EncodedTextSlot KivIpmi::*slot, char* buffer, uint16_t length, AccSite site) {
  if (!buffer || length <= 256) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  auto text = allocate<char>(SYSINFO_TEXT_SIZE);
  if (!text) return AccFail(ACCESSOR_NO_MEMORY, site);
  uint32_t encoding = 0;
  if (!g_pKivIpmi || (g_pKivIpmi->*slot)(g_pKivIpmi, &encoding, text.get()) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  if (encoding != 0) return AccFail(ACCESSOR_UNKNOWN_VALUE, site);
  // Forces an end on a text that fills the whole buffer, at the cost of its last character.
  text.get()[SYSINFO_TEXT_SIZE - 1] = '\0';
  return AccDeliver(buffer, length, text.get(), site);
}

// Shared body of the eight MAC getters: iscsi and port choose the list entry, and name appears
// only in the trace.
AccessorStatus getMac(bool iscsi, uint8_t port, const char* name, char* buffer, uint16_t length, AccSite site) {
  TraceLogMessage(1, "ENTER: [%s]\n", name);
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  uint8_t list[256] = {};
  uint8_t count = 0;
  // The address of a weak function that is not linked is null, so it is tested before the call.
  // That case and a missing table both become KIV_IPMI_INTERFACE_NOT_READY and leave as
  // ACCESSOR_INTERFACE_FAILED.
  KivIpmiStatus rc =
      g_pKivIpmi && getMacAddress ? getMacAddress(g_pKivIpmi, &count, list) : KIV_IPMI_INTERFACE_NOT_READY;
  if (rc != KIV_IPMI_SUCCESS) {
    // Traced here and not through AccFail, so that the controller status itself reaches the log.
    TraceLogMessage(TRACE_LEVEL_DEBUG, "DEBUG: %s [%d]: getMacAddress failed with Status: %d\n", site.file, site.line,
                    int(rc));
    return ACCESSOR_INTERFACE_FAILED;
  }
  // Six pairs of digits and five colons make 17 characters, plus the NUL.
  char text[18];
  SystemMacText(list, count, iscsi, port, text);
  return AccDeliver(buffer, length, text, site);
}

// The codes are those of the IPMI Chassis Control command: 0 power down, 1 power up, 2 power
// cycle, 3 hard reset.
AccessorStatus chassisControl(uint8_t control, AccSite site) {
  if (!g_pKivIpmi || g_pKivIpmi->executeChassisCtrl(g_pKivIpmi, control) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  return ACCESSOR_SUCCESS;
}

}  // namespace

long double pwr(long double base, uint32_t exponent) {
  long double r = 1;
  for (uint32_t i = 0; i < exponent; ++i) r *= base;
  return r;
}

// Sums the digits from the right, so "1A" gives 10 * 1 + 1 * 36 = 46 and an empty tag gives 0.
// Seven characters of digits and capitals stay below 36^7 = 78364164096, which a double holds
// exactly.
double SystemTagCode(const char* tag) {
  double sum = 0;
  size_t n = std::strlen(tag);
  for (size_t k = 0; k < n; ++k) {
    unsigned char c = static_cast<unsigned char>(tag[n - 1 - k]);
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Subtracting 55 turns 'A' (65) into 10 and 'Z' (90) into 35; subtracting 48 turns '0' to '9'
    // into 0 to 9.
    int digit = int(c) - (letter ? 55 : 48);
    sum += double(digit * pwr(36, uint32_t(k)));
  }
  return sum;
}

void SystemMacText(const uint8_t* list, uint8_t count, bool iscsi, uint8_t port, char* text) {
  const uint8_t* match = nullptr;
  // count is in bytes: 16 means entries at offsets 0 and 8. An entry that is only begun is still
  // read whole, with count 12 up to byte 15, so the list must be the full 256-byte buffer.
  for (unsigned offset = 0; offset < count && offset + 8 <= 256; offset += 8) {
    const uint8_t* e = list + offset;
    // Bit 0x10 of the first byte marks an iSCSI entry and the second byte is the port. The loop
    // does not stop at a match, which is why the last one wins.
    if (bool(e[0] & 0x10) == iscsi && e[1] == port) match = e;
  }
  bool zero = true;
  // The match test in the loop condition keeps a null match from being read; bytes 2 to 7 are the
  // address.
  for (int i = 2; match && i < 8; ++i) zero = zero && match[i] == 0;
  if (!match || zero) {
    std::strcpy(text, "N/A");
    return;
  }
  std::snprintf(text, 18, "%02x:%02x:%02x:%02x:%02x:%02x", match[2], match[3], match[4], match[5], match[6], match[7]);
  StrToUpper(text);
}

AccessorStatus SystemGetDescription(char* buffer, uint16_t length) {
  return getSysInfoText(kDescription, buffer, length, ACC_SITE);
}
AccessorStatus SystemGetResellerName(char* buffer, uint16_t length) {
  return getSysInfoText(kReseller, buffer, length, ACC_SITE);
}
AccessorStatus SystemGetSystemTag(char* buffer, uint16_t length) {
  return getSysInfoText(kSystemTag, buffer, length, ACC_SITE);
}
AccessorStatus SystemGetBiosVersion(char* buffer, uint16_t length) {
  return getEncodedText(&KivIpmi::getBiosVersion, buffer, length, ACC_SITE);
}
AccessorStatus SystemGetHostName(char* buffer, uint16_t length) {
  return getEncodedText(&KivIpmi::getHostname, buffer, length, ACC_SITE);
}
AccessorStatus SystemGetOsName(char* buffer, uint16_t length) {
  return getEncodedText(&KivIpmi::getOsName, buffer, length, ACC_SITE);
}

// The code is formed from the system tag; when none has been read in this
// process yet, the tag is read first, so the result never depends on the
// order in which properties are read.
AccessorStatus SystemGetNumTagCode(char* buffer, uint16_t length) {
  // The length is left to AccDeliver, except for an empty tag, where it is checked below.
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (szGlobalSystemTag[0] == '\0') {
    // Room for a 7-character tag and its NUL, which is what readSysInfoText can write for that
    // row.
    char tag[8];
    AccessorStatus rc = readSysInfoText(kSystemTag, tag, ACC_SITE);
    if (rc) return rc;
    std::snprintf(szGlobalSystemTag, sizeof szGlobalSystemTag, "%s", tag);
  }
  // The read succeeded but the tag is blank. The answer is then an empty text in a fully zeroed
  // buffer, not "0".
  if (szGlobalSystemTag[0] == '\0') {
    if (length == 0) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
    std::memset(buffer, 0, length);
    return ACCESSOR_SUCCESS;
  }
  char text[64];
  // The format prints no decimals and no exponent, so the tag "1A" comes out as "46".
  if (std::snprintf(text, sizeof text, "%.0f", SystemTagCode(szGlobalSystemTag)) < 0)
    return AccFail(ACCESSOR_FORMAT_FAILED, ACC_SITE);
  return AccDeliver(buffer, length, text, ACC_SITE);
}

// Each branch only sets rc, so the exit trace is written on every path.
AccessorStatus SystemGetPowerStatus(char* buffer, uint16_t length) {
  TraceLogMessage(1, "ENTER: [%s]\n", "SystemGetPowerStatus()");
  AccessorStatus rc = ACCESSOR_SUCCESS;
  ChassisStatusRecord record{};
  if (!buffer || length <= 2) {
    rc = AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  } else if (!g_pKivIpmi || g_pKivIpmi->getChassisStatus(g_pKivIpmi, &record) != KIV_IPMI_SUCCESS) {
    rc = AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  } else {
    // Bit 0 alone decides; the other bits of powerState are masked off.
    rc = AccDeliver(buffer, length, (record.powerState & 1) ? "ON" : "OFF", ACC_SITE);
  }
  TraceLogMessage(1, "EXIT:  [%s] retcode: %d\n", "SystemGetPowerStatus()", int(rc));
  return rc;
}

// Fixed answers: the parameters are unnamed because the buffer is not touched.
AccessorStatus SystemGetNumNics(char*, uint16_t) { return ACCESSOR_NOT_SUPPORTED; }
AccessorStatus SystemGetOemStatus(char*, uint16_t) { return ACCESSOR_NOT_SUPPORTED; }

AccessorStatus SystemGetSysRevision(char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  auto record = allocate<SysInfoRecord>();
  if (!record) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  if (!g_pKivIpmi || g_pKivIpmi->getSysInfo(g_pKivIpmi, record.get()) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  uint8_t revision = record->systemRevision;
  TRACE_DEBUG("Revision Number is %d\n\n", int(revision));
  static const char* const kNames[] = {"I", "II", "III"};
  // Stored 0, 1 and 2 become "I", "II" and "III", 0xFF becomes "[N/A]", and 3 to 254 become
  // "UNKNOWN". The range test comes first, so the array is not read past its end.
  const char* text = revision < 3 ? kNames[revision] : revision == 0xFF ? "[N/A]" : "UNKNOWN";
  return AccDeliver(buffer, length, text, ACC_SITE);
}

// Ports count from 0 in the list, so the first interface is port 0 and the fourth is port 3.
AccessorStatus SystemGetEth1Mac(char* b, uint16_t n) {
  return getMac(false, 0, "ENTERED SystemGetEth1Mac ()", b, n, ACC_SITE);
}
AccessorStatus SystemGetEth2Mac(char* b, uint16_t n) {
  return getMac(false, 1, "ENTERED SystemGetEth2Mac ()", b, n, ACC_SITE);
}
AccessorStatus SystemGetEth3Mac(char* b, uint16_t n) {
  return getMac(false, 2, "ENTERED SystemGetEth3Mac ()", b, n, ACC_SITE);
}
AccessorStatus SystemGetEth4Mac(char* b, uint16_t n) {
  return getMac(false, 3, "ENTERED SystemGetEth4Mac ()", b, n, ACC_SITE);
}
// The iSCSI functions use the same port numbers 0 to 3; only the flag sets them apart from the
// Ethernet entries.
AccessorStatus SystemGetiSCSI1(char* b, uint16_t n) {
  return getMac(true, 0, "ENTERED SystemGetiSCSI1 ()", b, n, ACC_SITE);
}
AccessorStatus SystemGetiSCSI2(char* b, uint16_t n) {
  return getMac(true, 1, "ENTERED SystemGetiSCSI2 ()", b, n, ACC_SITE);
}
AccessorStatus SystemGetiSCSI3(char* b, uint16_t n) {
  return getMac(true, 2, "ENTERED SystemGetiSCSI3 ()", b, n, ACC_SITE);
}
AccessorStatus SystemGetiSCSI4(char* b, uint16_t n) {
  return getMac(true, 3, "ENTERED SystemGetiSCSI4 ()", b, n, ACC_SITE);
}

AccessorStatus SystemReboot(uint32_t powerCycle) {
  TraceLogMessage(1, "ENTER: [%s]\n", "ENTERED SystemReboot()");
  // Any value but 0 asks for a power cycle, 0 for a hard reset.
  AccessorStatus rc = chassisControl(powerCycle ? 2 : 3, ACC_SITE);
  TraceLogMessage(1, "EXIT:  [%s] retcode: %d\n", "SystemReboot()", int(rc));
  return rc;
}
AccessorStatus SystemStart() { return chassisControl(1, ACC_SITE); }
AccessorStatus SystemShutdown() { return chassisControl(0, ACC_SITE); }

// A null count is refused (the lookup always passes one).
AccessorStatus SensorGetNumSensors(uint16_t* count) {
  // The count is cleared although the call is refused, so a caller that looks at it finds no
  // sensors.
  if (count) *count = 0;
  return ACCESSOR_BAD_ARGUMENT;
}
AccessorStatus SensorGetInfo(uint16_t index, SensorInfoRecord* record) {
  // The record is cleared only for an index of 1 to 255; with any other index it stays as it was.
  if (record && index >= 1 && index <= 255) std::memset(record, 0, sizeof *record);
  return ACCESSOR_BAD_ARGUMENT;
}

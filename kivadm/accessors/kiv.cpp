// Controller properties and operations: the controller's texts and settings
// (TFTP update, time zone, crash screen capture), the firmware update state
// (with the rollback phase that waits for the controller to come back after
// a reset), resets, tests, the core dump and the session list and close.
// Records are byte strings read with the byte helpers.
#include "accessors/kiv.h"

#include "accessors/field_engine.h"
#include "accessors/field_lists.h"
#include "accessors/groups.h"
#include "accessors/output.h"
#include "accessors/util.h"
#include "common/byteorder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <vector>

// Reads controller properties and runs its operations, with each failure turned into an accessor
// status. These two globals link the firmware calls: the status call remembers the last
// percentage, and the rollback call uses it to decide whether a failed request means the
// controller is resetting. If so, it sets the phase, and later status calls only wait for the
// controller to answer. Property getters copy bounded texts out of a freshly read record, settings
// go through field descriptors, and plain operations call one slot each.
uint32_t fwUpdatePhase = FW_UNKNOWN_STATE;
uint32_t fwUpdatePercent = 0;

namespace {

// Only the success of the call counts; the status word it fetches is dropped.
bool controllerReady() {
  uint32_t word = 0;
  return g_pKivIpmi && g_pKivIpmi->getKivStatus(g_pKivIpmi, &word) == KIV_IPMI_SUCCESS;
}

// Both ends of the range are inclusive, and the ranges do not overlap, so the order of the rows
// does not matter.
struct StateRow {
  uint32_t first, last;  // controller state codes
  uint32_t status;       // FwUpdateStatus
  AccessorStatus result;
};
// 40060003h-40060006h carry a percentage (handled by the caller).
const StateRow kStates[] = {
    {0x40060001, 0x40060002, 0, 1},  {0x40060003, 0x40060005, 4, 1},  {0x40060006, 0x40060006, 5, 1},
    {0x40060007, 0x40060007, 6, 1},  {0x40060008, 0x40060008, 10, 1}, {0x40060009, 0x40060009, 7, 1},
    {0x4006000A, 0x4006000A, 11, 1}, {0x4006000B, 0x4006000B, 12, 1}, {0x4006000C, 0x4006000C, 13, 1},
};

// Mode 1's session id: a whole decimal number from 1 to 65534 (FFFFh would
// close every session).
bool sessionId(const char* text, uint16_t* id) {
  if (!text || !*text) return false;
  uint32_t v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + uint32_t(*p - '0');
    // Checking after every digit keeps v small enough that the next multiplication cannot
    // overflow: "65535" is refused at its last digit, and a longer text never gets further.
    if (v > 65534) return false;
  }
  // Catches "0" and "000"; leading zeros are otherwise accepted, so "007" is 7.
  if (v < 1) return false;
  *id = uint16_t(v);
  return true;
}

}  // namespace

// Has two modes. During a reset it only probes whether the controller answers; otherwise it reads
// the update record and translates its state code through kStates. The return value and *status
// must be read together, since a listed state returns the row's result and not ACCESSOR_SUCCESS.
AccessorStatus KivGetFirmwareUpdateStatus(uint32_t* status, uint32_t* percent) {
  if (!status || !percent) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (fwUpdatePhase == FW_RESET_IN_PROGRESS) {
    // The phase is kept, so the next poll probes again; *percent is not written in this phase.
    if (!controllerReady()) {
      *status = 9;
      return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
    }
    // The first answer ends the waiting: this call reports status 5, and the next one reads the
    // update record again.
    fwUpdatePhase = FW_UNKNOWN_STATE;
    *status = 5;
    return ACCESSOR_SUCCESS;
  }
  uint8_t record[16] = {};
  // When the read fails, *status and *percent keep what the caller put there.
  if (!g_pKivIpmi || g_pKivIpmi->getKivFwUpdateStatus(g_pKivIpmi, reinterpret_cast<FwUpdateStatusRecord*>(record)) !=
                         KIV_IPMI_SUCCESS) {
    controllerReady();
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  }
  // Three little-endian words: the state code, the amount done and the total.
  uint32_t code = wire::getLe32(record), done = wire::getLe32(record + 4), total = wire::getLe32(record + 8);
  *percent = 0;
  for (const StateRow& row : kStates) {
    if (code < row.first || code > row.last) continue;
    *status = row.status;
    // With a total of 0 the percentage stays 0 and the remembered one is left alone. Otherwise 50
    // of 200 gives 25; the 64-bit product is needed because done * 100 passes 32 bits from
    // 42949673 on.
    if (row.status == 4 && total != 0) {
      *percent = uint32_t(uint64_t(done) * 100 / total);
      fwUpdatePercent = *percent;
    } else if (row.status == 5) {
      *percent = 100;
      fwUpdatePercent = 100;
    }
    // The result is 1 in every row, while a code outside the table falls through to status 8 with
    // ACCESSOR_SUCCESS.
    return row.result;
  }
  *status = 8;
  return ACCESSOR_SUCCESS;
}

// Asks the controller for a rollback. If that succeeds, neither output is written; if it fails,
// the percentage remembered by KivGetFirmwareUpdateStatus is returned and decides how the failure
// is read.
AccessorStatus KivGetFirmwareUpdateRollback(uint32_t* status, uint32_t* percent) {
  if (!status || !percent) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // The request byte: 1 asks for the rollback.
  if (g_pKivIpmi && g_pKivIpmi->getKivFwUpdateRollback(g_pKivIpmi, 1) == KIV_IPMI_SUCCESS) return ACCESSOR_SUCCESS;
  *percent = fwUpdatePercent;
  // From 98 percent on, with the controller still answering, the failure is taken as the start of
  // a reset: the phase is set, and the caller gets status 9 with ACCESSOR_NOT_SUPPORTED. At 97 or
  // below it is status 4 and an interface failure.
  if (controllerReady() && fwUpdatePercent > 97) {
    fwUpdatePhase = FW_RESET_IN_PROGRESS;
    *status = 9;
    return ACCESSOR_NOT_SUPPORTED;
  }
  *status = 4;
  return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
}

// Without an update path of their own these report "not supported" rather
// than a success that did nothing.
AccessorStatus KivInitFirmwareUpdate() { return ACCESSOR_NOT_SUPPORTED; }
AccessorStatus KivUpdateFirmware() { return ACCESSOR_NOT_SUPPORTED; }
AccessorStatus KivUninitFirmwareUpdate() { return ACCESSOR_NOT_SUPPORTED; }
AccessorStatus KivCancelFirmwareUpdate() { return ACCESSOR_NOT_SUPPORTED; }
AccessorStatus KivUpdateEdid() { return ACCESSOR_NOT_SUPPORTED; }

// Returns a pointer to a static text, which the caller must not free. The table has 13 entries, so
// 12 is the last valid index and anything above reads as "Unknown".
const char* KivSessionTypeText(uint32_t type) {
  static const char* const kTypes[] = {"Unknown",       "Serial",          "Telnet", "SSH",    "GUI",
                                       "KIVADM",        "Local",           "SM-SP",  "SM-CLP", "Serial (No Auth)",
                                       "Virtual Media", "Virtual Console", "SOL"};
  return type <= 12 ? kTypes[type] : kTypes[0];
}

const char* KivSessionMediaText(uint8_t flags) {
  if (flags == 0) return "None";
  // Only the two low bits name a medium; flags of 04h are not 0 but have neither bit, which gives
  // an empty text.
  switch (flags & 3) {
    case 3:
      return "Virtual Media/Virtual Console";
    case 1:
      return "Virtual Media";
    case 2:
      return "Virtual Console";
    default:
      return "";
  }
}

// The caller's buffer must hold 41 bytes, as no length is passed. The time is formatted in UTC,
// month first: 86400 gives "01/02/1970 00:00:00".
AccessorStatus KivSessionTimeText(uint32_t seconds, char* text) {
  time_t t = time_t(seconds);
  struct tm tm;
  if (!gmtime_r(&t, &tm)) return ACCESSOR_FORMAT_FAILED;
  int n = std::snprintf(text, 41, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                        tm.tm_hour, tm.tm_min, tm.tm_sec);
  return n < 0 || n >= 41 ? ACCESSOR_FORMAT_FAILED : ACCESSOR_SUCCESS;
}

// Reads the session table once and copies the matching entries into the caller's rows. On entry
// *count is the capacity of rows; on success it becomes the number of rows filled, and on failure
// it is unchanged.
AccessorStatus KivGetSessionInfo(const char* filter, SessionRow* rows, uint16_t* count) {
  // Demanding room for SESSION_MAX rows up front means the loop needs no capacity check of its
  // own.
  if (!rows || !count || *count < SESSION_MAX) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // The record holds the entries from its first byte; their count comes back apart.
  std::unique_ptr<uint8_t, decltype(&std::free)> record(static_cast<uint8_t*>(std::calloc(1, SESSION_INFO_SIZE)),
                                                        &std::free);
  if (!record) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  uint8_t* r = record.get();
  uint16_t entries = 0;
  if (!g_pKivIpmi ||
      g_pKivIpmi->getKivSessionInfo(g_pKivIpmi, &entries, reinterpret_cast<SessionInfoRecord*>(r)) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  // The count comes from the controller, so it is cut before it steers reads from the record and
  // writes to rows.
  if (entries > SESSION_MAX) entries = SESSION_MAX;
  uint16_t written = 0;
  for (uint16_t i = 0; i < entries; ++i) {
    // Entry layout as used below: type at 0, login time at 4, IPv4 address at 8, media flags at
    // 12, user length at 13, user at 14, host length at 271, host at 272 and session number at
    // 312.
    const uint8_t* e = r + size_t(i) * SESSION_ENTRY_SIZE;
    char user[258] = {};
    size_t userLength = e[13];  // at most 255 of the 257-byte area
    // The length is one byte, so at most 255 bytes are copied and the zeroed 258-byte buffer still
    // ends in a terminator.
    std::memcpy(user, e + 14, userLength);
    user[strnlen(user, 257)] = '\0';
    // A null filter or "*" takes every session; otherwise the user name must match exactly,
    // including case.
    if (filter && std::strcmp(filter, "*") != 0 && std::strcmp(filter, user) != 0) continue;
    SessionRow& row = rows[written];
    std::memset(&row, 0, sizeof row);
    std::snprintf(row.userName, sizeof row.userName, "%s", user);
    std::snprintf(row.type, sizeof row.type, "%s", KivSessionTypeText(wire::getLe32(e)));
    std::snprintf(row.media, sizeof row.media, "%s", KivSessionMediaText(e[12]));
    // A host text, if present, wins over the binary IPv4 address.
    if (e[271] != 0) {
      char host[41] = {};
      // The length byte may say up to 255, so the copy stops at the 40-byte area; byte 41 of host
      // stays 0.
      std::memcpy(host, e + 272, e[271] < 40 ? e[271] : 40);
      std::snprintf(row.address, sizeof row.address, "%s", host);
    } else {
      char ip[16];
      // Ends the whole listing and not just this entry: the rows before it are kept and counted,
      // and the call still succeeds. A failing login time below does the same.
      if (SprintfIPaddress(ip, e + 8) != ACCESSOR_SUCCESS) break;
      std::snprintf(row.address, sizeof row.address, "%s", ip);
    }
    std::snprintf(row.id, sizeof row.id, "%d", int(wire::getLe16(e + 312)));
    if (KivSessionTimeText(wire::getLe32(e + 4), row.loginTime) != ACCESSOR_SUCCESS) break;
    // Advances only once the row is complete, so a row left half filled is overwritten or not
    // counted.
    ++written;
  }
  *count = written;
  return ACCESSOR_SUCCESS;
}

// Closes by session number (mode 1), by user name (mode 2) or all sessions at once (mode 3). On
// success *code receives the value the slot handed back; when an argument is refused or the slot
// fails, it is not written.
AccessorStatus KivCloseSession(uint8_t mode, const char* text, uint32_t* code) {
  if (!code) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint8_t record[260] = {};
  // Tells the slot which part of the record to use: 1 for the number at offset 0, 2 for the length
  // and name at offset 2. Mode 3 keeps 1 because it sends FFFFh as the number.
  uint8_t selector = 1;
  switch (mode) {
    case 1: {
      uint16_t id = 0;
      if (!sessionId(text, &id)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
      wire::putLe16(record, id);
      break;
    }
    case 2: {
      // The length must fit the single byte at offset 2; with 255 characters the name ends at byte
      // 257 of the 260.
      if (!text || std::strlen(text) > 255) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
      record[2] = uint8_t(std::strlen(text));
      std::memcpy(record + 3, text, record[2]);
      selector = 2;
      break;
    }
    case 3:
      wire::putLe16(record, 0xFFFF);
      break;
    // An unknown mode sends nothing and succeeds with code 0.
    default:
      *code = 0;
      return ACCESSOR_SUCCESS;
  }
  uint32_t cc = 0;
  if (!g_pKivIpmi || g_pKivIpmi->setKivSessionClose(g_pKivIpmi, selector, reinterpret_cast<SessionCloseRecord*>(record),
                                                    &cc) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  *code = cc;
  return ACCESSOR_SUCCESS;
}

// ---------------------------------------------------------------- properties

namespace {

// There is no write slot, so these fields are read-only. The areas follow each other: 0 + 1 + 32 =
// 33 for the description, then 290, 301 and 366, and 366 + 1 + 10 = 377 is the record size.
const AccGroup kInfoGroup = accGroup("controller information", 377, accSlot<&KivIpmi::getKivInfo>, nullptr);
const AccGroup kFwUpdateGroup =
    accGroup("firmware update", 387, accSlot<&KivIpmi::getKivFwUpdate>, accSlot<&KivIpmi::setKivFwUpdate>);
const AccGroup kTimeZoneGroup =
    accGroup("time zone", 5, accSlot<&KivIpmi::getKivTimeZoneGroup>, accSlot<&KivIpmi::setKivTimeZoneGroup>);

// The texts the getters read: the length byte, the area behind it, and the
// caller's length below which they refuse with 2.
constexpr AccField text(const AccGroup& g, uint16_t lengthOffset, uint16_t width, uint16_t minLength) {
  // The mask is 0 because these descriptors serve getText only; settings that are also written
  // have a second descriptor below.
  return accText(g, lengthOffset, 1, width, 0, ACCESSOR_BAD_ARGUMENT, minLength);
}
const AccField kName = text(kInfoGroup, 0, 32, 32);
const AccField kDescription = text(kInfoGroup, 33, 256, 256);
const AccField kType = text(kInfoGroup, 290, 10, 10);
const AccField kProduct = text(kInfoGroup, 301, 64, 64);
const AccField kHardware = text(kInfoGroup, 366, 10, 10);
const AccField kFirmware = text(kFwUpdateGroup, 0, 17, 17);
const AccField kBuild = text(kFwUpdateGroup, 18, 32, 32);
const AccField kTftpPath = text(kFwUpdateGroup, 56, 256, 256);
const AccField kLastUpdate = text(kFwUpdateGroup, 313, 32, 32);
const AccField kTftpAddress = text(kFwUpdateGroup, 346, 40, 41);

// The settings: one field and its mask each.
const AccField kTftpEnable = accFlag(kFwUpdateGroup, 51, 0x4);
// Covers the same bytes as kTftpPath, but with a capacity of 255 instead of 256; the address below
// likewise has 39 instead of 40.
const AccField kTftpPathField = accText(kFwUpdateGroup, 56, 1, 255, 0x10, ACCESSOR_BAD_ARGUMENT, 0);
const AccField kTftpAddressField = accText(kFwUpdateGroup, 346, 1, 39, 0x40, ACCESSOR_BAD_ARGUMENT, 0);
// A time zone offset out of the signed 32-bit range gives 14; the class
// checks the minutes' range.
const AccField kTimezoneOffset =
    accNumber(kTimeZoneGroup, 0, 4, 0x1, ACC_CONV_I32, nullptr).textLimit(0).overflow().bufferAtLeast(9);
// One byte in the record, with 0 to 60 accepted.
const AccField kDaylightOffset =
    accNumber(kTimeZoneGroup, 4, 1, 0x2, ACC_CONV_U32, nullptr).textLimit(0).range(0, 60).bufferAtLeast(9);
// Lies in accCrGroup, a group shared with other code, so it is missing from the lists of this
// file.
const AccField kAsrEnable = accFlag(accCrGroup, 6, 0x20);

// Reads the field's record into bytes: 0, `failed` or 12.
AccessorStatus readRecord(const AccField& f, std::vector<uint8_t>& bytes, AccessorStatus failed, AccSite site) {
  try {
    // Sized from the field's group, so the read slot always gets room for its whole record; a
    // failed allocation is turned into a status here and does not leave as an exception.
    bytes.assign(f.group->recordSize, 0);
  } catch (...) {
    return AccFail(ACCESSOR_NO_MEMORY, site);
  }
  if (f.group->read(0, 0, bytes.data()) != KIV_IPMI_SUCCESS) return AccFail(failed, site);
  return ACCESSOR_SUCCESS;
}

// The stored text (at most its area), cut so that it and its NUL fit the caller's length.
AccessorStatus getText(const AccField& f, char* buffer, uint16_t length, AccSite site,
                       AccessorStatus failed = ACCESSOR_INTERFACE_FAILED) {
  // The minimum length is above 0 in every text field used here, which keeps length - 1 below from
  // wrapping around.
  if (!buffer || length < f.minLength) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  std::vector<uint8_t> bytes;
  if (AccessorStatus rc = readRecord(f, bytes, failed, site)) return rc;
  size_t n = bytes[f.offset];
  // Two cuts follow, first to the area, then to the buffer: a stored length of 200 for the name
  // becomes 32, and a 32-byte buffer then takes 31 characters and the terminator.
  if (n > f.capacity) n = f.capacity;
  if (n > size_t(length) - 1) n = size_t(length) - 1;
  std::memcpy(buffer, bytes.data() + f.areaOffset, n);
  buffer[n] = '\0';
  return ACCESSOR_SUCCESS;
}

// "1" for any byte but 0.
AccessorStatus getFlag(const AccField& f, uint16_t minLength, char* buffer, uint16_t length, AccSite site) {
  if (!buffer || length < minLength) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  std::vector<uint8_t> bytes;
  if (AccessorStatus rc = readRecord(f, bytes, ACCESSOR_INTERFACE_FAILED, site)) return rc;
  // Two bytes are copied, the digit and its terminator, so minLength must be at least 2.
  std::memcpy(buffer, bytes[f.offset] ? "1" : "0", 2);
  return ACCESSOR_SUCCESS;
}

// One action slot: 0, or 11 when it fails.
AccessorStatus action(KivIpmiStatus (*KivIpmi::*slot)(KivIpmi*), AccSite site) {
  if (!g_pKivIpmi || (g_pKivIpmi->*slot)(g_pKivIpmi) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  return ACCESSOR_SUCCESS;
}

const AccField* const kInfoList[] = {&kName, &kDescription, &kType, &kProduct, &kHardware};
// The TFTP path and address are listed twice, with their read form and their write form.
const AccField* const kFwUpdateList[] = {&kFirmware,    &kBuild,      &kTftpPath,      &kLastUpdate,
                                         &kTftpAddress, &kTftpEnable, &kTftpPathField, &kTftpAddressField};
const AccField* const kTimeZoneList[] = {&kTimezoneOffset, &kDaylightOffset};

}  // namespace

// Other code reaches the descriptors through these lists; the counts come from the arrays and
// follow any change to them.
const AccFieldList accKivInfoFields = {0x0F, kInfoList, std::size(kInfoList)};
const AccFieldList accKivFwUpdateFields = {0x10, kFwUpdateList, std::size(kFwUpdateList)};
const AccFieldList accKivTimeZoneFields = {0x19, kTimeZoneList, std::size(kTimeZoneList)};

// The buffer must be as large as the descriptor's minimum even for a short text: 32 bytes for the
// name, 256 for the description.
AccessorStatus KivGetName(char* b, uint16_t n) { return getText(kName, b, n, ACC_SITE); }
AccessorStatus KivGetDescription(char* b, uint16_t n) { return getText(kDescription, b, n, ACC_SITE); }
AccessorStatus KivGetProductInfo(char* b, uint16_t n) { return getText(kProduct, b, n, ACC_SITE); }
AccessorStatus KivGetHardwareVersion(char* b, uint16_t n) { return getText(kHardware, b, n, ACC_SITE); }
// A failing read gives 12 here.
AccessorStatus KivGetType(char* b, uint16_t n) { return getText(kType, b, n, ACC_SITE, ACCESSOR_NO_MEMORY); }
AccessorStatus KivGetFirmwareVersion(char* b, uint16_t n) { return getText(kFirmware, b, n, ACC_SITE); }
AccessorStatus KivGetFirmwareBuildVersion(char* b, uint16_t n) { return getText(kBuild, b, n, ACC_SITE); }
AccessorStatus KivGetFirmwareLastUpdate(char* b, uint16_t n) { return getText(kLastUpdate, b, n, ACC_SITE); }
AccessorStatus KivGetFwUpdateTftpIpAddress(char* b, uint16_t n) { return getText(kTftpAddress, b, n, ACC_SITE); }
AccessorStatus KivGetFwUpdateTftpPath(char* b, uint16_t n) { return getText(kTftpPath, b, n, ACC_SITE); }
// This getter demands 3 bytes and the one below 2, although both write two.
AccessorStatus KivFwUpdateTftpEnabled(char* b, uint16_t n) { return getFlag(kTftpEnable, 3, b, n, ACC_SITE); }
AccessorStatus KivAsrEnabled(char* b, uint16_t n) { return getFlag(kAsrEnable, 2, b, n, ACC_SITE); }

// ---------------------------------------------------------------- settings

ACC_GETTER(KivGetTimezoneOffset, kTimezoneOffset)
ACC_SETTER(KivSetTimezoneOffset, kTimezoneOffset)
ACC_GETTER(KivGetDaylightSavingsOffset, kDaylightOffset)
ACC_SETTER(KivSetDaylightSavingsOffset, kDaylightOffset)
ACC_SETTER(KivFwUpdateTftpEnable, kTftpEnable)
ACC_SETTER(KivSetFwUpdateTftpPath, kTftpPathField)
ACC_SETTER(KivSetFwUpdateTftpIpAddress, kTftpAddressField)
ACC_SETTER(KivAsrEnable, kAsrEnable)

AccessorStatus KivUpdateFirmwareFromTftp(const char* address, const char* path) {
  // Both pointers are checked before anything is stored, so a null path does not leave a new
  // address behind.
  if (!address || !path) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // The start slot takes no arguments, so address and path must be stored first. If the path is
  // refused, the new address stays in place and no update is started.
  if (AccessorStatus rc = KivSetFwUpdateTftpIpAddress(address)) return rc;
  if (AccessorStatus rc = KivSetFwUpdateTftpPath(path)) return rc;
  return action(&KivIpmi::kivStartTftpFwUpdate, ACC_SITE);
}

// ---------------------------------------------------------------- operations

AccessorStatus KivReset() { return action(&KivIpmi::kivHardReset, ACC_SITE); }
AccessorStatus KivResetConfiguration() { return action(&KivIpmi::kivResetCfgToDefault, ACC_SITE); }
AccessorStatus KivDeleteCoredump() { return action(&KivIpmi::kivClearCoredump, ACC_SITE); }
AccessorStatus KivClearAsrScreen() { return action(&KivIpmi::kivClrAsrScreen, ACC_SITE); }

// The index travels as one byte, so callers must keep it below 256; KivTestEmail has the same
// limit.
AccessorStatus KivTestTrap(uint32_t index) {
  if (!g_pKivIpmi || g_pKivIpmi->initiatePetAlertImmed(g_pKivIpmi, uint8_t(index), 0) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

AccessorStatus KivTestEmail(uint32_t index) {
  if (!g_pKivIpmi || g_pKivIpmi->kivTestEmailAlert(g_pKivIpmi, uint8_t(index)) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

// Fetches the dump into a zeroed work buffer and copies it out only on success, so a failed read
// leaves the caller's buffer alone.
AccessorStatus KivGetCoredump(char* buffer, uint32_t length) {
  if (!buffer || length < KIV_COREDUMP_MAX) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // The slot's buffer: a two-byte length, the text and its terminator.
  const size_t workSize = 2 + size_t(KIV_COREDUMP_MAX) + 1;
  std::unique_ptr<uint8_t, decltype(&std::free)> work(static_cast<uint8_t*>(std::calloc(1, workSize)), &std::free);
  if (!work) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  if (!g_pKivIpmi ||
      g_pKivIpmi->getKivCoredump(g_pKivIpmi, reinterpret_cast<FileTransferBuffer*>(work.get())) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  const char* text = reinterpret_cast<const char*>(work.get() + 2);
  // The size comes from the terminator and not from the two-byte length in front; the limit stops
  // the search inside the work buffer.
  size_t n = strnlen(text, KIV_COREDUMP_MAX);
  // With a buffer of exactly KIV_COREDUMP_MAX bytes, a text of full size loses its last character
  // to the terminator.
  if (n > length - 1) n = length - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return ACCESSOR_SUCCESS;
}

// This and the next accessor refuse every call, whatever buffer they are given.
AccessorStatus KivGetBuildLog(char*, uint32_t) { return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE); }
AccessorStatus KivGetProcessInfo(char*, uint32_t) { return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE); }

// Gives the event log clock as a decimal number of seconds, not as a formatted date.
AccessorStatus KivGetTime(char* buffer, uint16_t length) {
  if (!buffer || length < 9) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // Clearing first means a failed read leaves an empty text in the buffer.
  std::memset(buffer, 0, length);
  uint32_t seconds = 0;
  // A failed read is reported as ACCESSOR_NO_MEMORY here, unlike the interface failure most
  // accessors return.
  if (!g_pKivIpmi || g_pKivIpmi->getSelTime(g_pKivIpmi, &seconds) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  char text[16];
  int n = std::snprintf(text, sizeof text, "%u", seconds);
  // The 9 bytes checked above hold 8 digits; a time such as 1700000000 has 10 and needs 11 bytes.
  AccessorStatus rc = AccPutText(buffer, length, text, size_t(n), ACCESSOR_BAD_ARGUMENT);
  return rc ? AccFail(rc, ACC_SITE) : ACCESSOR_SUCCESS;
}

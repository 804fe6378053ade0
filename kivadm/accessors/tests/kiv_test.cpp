// Controller operations against the in-process interface table double: the
// firmware update state table and rollback phase machine, session rows in
// UTC and the close modes with their id boundaries.
#include "accessors/kiv.h"
#include "common/byteorder.h"
#include "system_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using sysdouble::state;

// Installs the table double around each test. The fw helper prepares what the firmware status
// operation will answer.
class Kiv : public ::testing::Test {
 protected:
  void SetUp() override {
    sysdouble::install();
    // The phase and percentage are globals that the firmware calls carry from one call to the
    // next; without this reset a test would depend on the one run before it.
    fwUpdatePhase = FW_UNKNOWN_STATE;
    fwUpdatePercent = 0;
  }
  void TearDown() override { sysdouble::uninstall(); }
  // The status record is three little-endian 32-bit numbers: the code at 0, the amount done at 4
  // and the total at 8.
  void fw(uint32_t code, uint32_t done, uint32_t total) {
    wire::putLe32(state().fwStatus.data(), code);
    wire::putLe32(state().fwStatus.data() + 4, done);
    wire::putLe32(state().fwStatus.data() + 8, total);
  }
};

TEST_F(Kiv, FirmwareUpdateStateTable) {
  // Each row gives the controller's code and counts, then the status, percentage and return value
  // expected. The percentage is done * 100 / total, rounded down: 50 of 200 gives 25 and 1 of 3
  // gives 33. In the last row the product no longer fits 32 bits, yet the result must be 100.
  struct {
    uint32_t code, done, total, status, percent;
    AccessorStatus rc;
  } cases[] = {
      {0x40060001, 0, 0, 0, 0, 1},
      {0x40060002, 0, 0, 0, 0, 1},
      {0x40060004, 50, 200, 4, 25, 1},
      {0x40060003, 1, 3, 4, 33, 1},
      {0x40060005, 0, 0, 4, 0, 1},
      {0x40060006, 0, 0, 5, 100, 1},
      {0x40060007, 0, 0, 6, 0, 1},
      {0x40060008, 0, 0, 10, 0, 1},
      {0x40060009, 0, 0, 7, 0, 1},
      {0x4006000A, 0, 0, 11, 0, 1},
      {0x4006000B, 0, 0, 12, 0, 1},
      {0x4006000C, 0, 0, 13, 0, 1},
      {0x4006000D, 0, 0, 8, 0, 0},
      {0, 0, 0, 8, 0, 0},
      {0x40060004, 0xFFFFFFFFu, 0xFFFFFFFFu, 4, 100, 1},  // no overflow
  };
  for (auto& c : cases) {
    fw(c.code, c.done, c.total);
    // 99 is no expected value in the table, so an output left unwritten fails the comparison.
    uint32_t status = 99, percent = 99;
    EXPECT_EQ(KivGetFirmwareUpdateStatus(&status, &percent), c.rc) << std::hex << c.code;
    EXPECT_EQ(status, c.status) << std::hex << c.code;
    EXPECT_EQ(percent, c.percent) << std::hex << c.code;
  }
  // A total of 0 keeps the last percentage seen.
  fw(0x40060004, 50, 200);
  uint32_t status, percent;
  KivGetFirmwareUpdateStatus(&status, &percent);
  fw(0x40060004, 50, 0);
  KivGetFirmwareUpdateStatus(&status, &percent);
  // The caller sees 0 because no percentage can be computed, while the global keeps 25 from the
  // first call. The rollback request later judges by that global.
  EXPECT_EQ(percent, 0u);
  EXPECT_EQ(fwUpdatePercent, 25u);

  EXPECT_EQ(KivGetFirmwareUpdateStatus(nullptr, &percent), 2u);
  state().fail[199] = true;
  status = percent = 77;
  EXPECT_EQ(KivGetFirmwareUpdateStatus(&status, &percent), 11u);
  EXPECT_EQ(status, 77u);
  EXPECT_EQ(percent, 77u);
  // Slot 199 failed first, and slot 150 was then asked whether the controller still answers. It
  // did, and no reset was under way, so the call ends with 11 and leaves both outputs alone.
  EXPECT_EQ(state().calls.back().slot, 150);
}

// A refused rollback request is read in the light of fwUpdatePercent: at 50 it is a plain failure,
// at 98 with the controller answering it starts the reset phase, which later status calls then
// resolve.
TEST_F(Kiv, RollbackPhaseMachine) {
  uint32_t status = 55, percent = 55;
  ASSERT_EQ(KivGetFirmwareUpdateRollback(&status, &percent), 0u);  // accepted: outputs untouched
  EXPECT_EQ(status, 55u);
  // Slot 200 keeps refusing the request for the rest of this test; only the percentage and slot
  // 150 vary.
  state().fail[200] = true;
  fwUpdatePercent = 50;
  EXPECT_EQ(KivGetFirmwareUpdateRollback(&status, &percent), 11u);
  EXPECT_EQ(status, 4u);
  EXPECT_EQ(percent, 50u);
  EXPECT_EQ(fwUpdatePhase, FW_UNKNOWN_STATE);

  fwUpdatePercent = 98;
  // Returns 1, not 11: with progress at 98 and slot 150 answering, the refusal is taken as the
  // controller restarting.
  ASSERT_EQ(KivGetFirmwareUpdateRollback(&status, &percent), 1u);
  EXPECT_EQ(status, 9u);
  EXPECT_EQ(percent, 98u);
  EXPECT_EQ(fwUpdatePhase, FW_RESET_IN_PROGRESS);
  // While the controller resets: 9 and 11; once it answers: 5, phase 0.
  state().fail[150] = true;
  percent = 1;
  EXPECT_EQ(KivGetFirmwareUpdateStatus(&status, &percent), 11u);
  EXPECT_EQ(status, 9u);
  EXPECT_EQ(percent, 1u);
  state().fail[150] = false;
  // The first answer from slot 150 ends the reset phase: status 5, return value 0, and the phase
  // is cleared so that the next call reads the ordinary state table again.
  EXPECT_EQ(KivGetFirmwareUpdateStatus(&status, &percent), 0u);
  EXPECT_EQ(status, 5u);
  EXPECT_EQ(fwUpdatePhase, FW_UNKNOWN_STATE);

  // A failed request with the controller gone: 4 and 11.
  fwUpdatePercent = 99;
  // High progress alone is not enough for the reset phase; slot 150 has to answer as well, and
  // here it does not.
  state().fail[150] = true;
  EXPECT_EQ(KivGetFirmwareUpdateRollback(&status, &percent), 11u);
  EXPECT_EQ(status, 4u);
  EXPECT_EQ(fwUpdatePhase, FW_UNKNOWN_STATE);
}

TEST_F(Kiv, UpdateEntryPointsAreNotSupported) {
  EXPECT_EQ(KivInitFirmwareUpdate(), 1u);
  EXPECT_EQ(KivUpdateFirmware(), 1u);
  EXPECT_EQ(KivUninitFirmwareUpdate(), 1u);
  EXPECT_EQ(KivCancelFirmwareUpdate(), 1u);
  EXPECT_EQ(KivUpdateEdid(), 1u);
  // The return value 1 is decided without touching the interface table.
  EXPECT_TRUE(state().calls.empty());
}

// Fills row n of the session record, 314 bytes per row: type at 0, login time at 4, four address
// bytes at 8, media at 12, user length and text from 13, host length and text from 271, id at 312.
// Texts have no terminator, and ip must hold at least four bytes.
void addSession(uint16_t n, uint32_t type, uint32_t login, const std::vector<uint8_t>& ip, uint8_t media,
                const std::string& user, const std::string& host, uint16_t id) {
  std::vector<uint8_t>& s = state().sessions;
  uint8_t* e = s.data() + size_t(n) * 314;
  wire::putLe32(e, type);
  wire::putLe32(e + 4, login);
  std::memcpy(e + 8, ip.data(), 4);
  e[12] = media;
  e[13] = uint8_t(user.size());
  std::memcpy(e + 14, user.data(), user.size());
  e[271] = uint8_t(host.size());
  std::memcpy(e + 272, host.data(), host.size());
  wire::putLe16(e + 312, id);
  // The count follows the row written last, so rows have to be added in ascending order.
  state().sessionCount = uint16_t(n + 1);
}

TEST_F(Kiv, SessionRowsInUtc) {
  setenv("TZ", "America/New_York", 1);  // rows are UTC whatever the local zone
  // The C library picks up the changed TZ only here. If local time were used, login time 0 would
  // show as 12/31/1969 19:00:00.
  tzset();
  // 86400 + 3661 seconds is one day, one hour, one minute and one second after the epoch, hence
  // 01/02/1970 01:01:01.
  addSession(0, 3, 86400 + 3661, {192, 168, 0, 5}, 3, "root", "", 7);
  // Type 13 has no name and shows as "Unknown". A stored host name takes the place of the numeric
  // address.
  addSession(1, 13, 0, {10, 0, 0, 1}, 0, "alice", "admin-host", 65534);
  addSession(2, 10, 1767225599, {1, 2, 3, 4}, 4, "root", "", 1);
  std::vector<SessionRow> rows(32);
  // The count goes in as the number of rows the caller has room for and comes out as the number
  // filled. Room for 31 is refused, and the count is set to 32 again before each later call.
  uint16_t count = 31;
  EXPECT_EQ(KivGetSessionInfo(nullptr, rows.data(), &count), 2u);
  count = 32;
  ASSERT_EQ(KivGetSessionInfo("*", rows.data(), &count), 0u);
  ASSERT_EQ(count, 3u);
  EXPECT_STREQ(rows[0].userName, "root");
  EXPECT_STREQ(rows[0].type, "SSH");
  EXPECT_STREQ(rows[0].address, "192.168.0.5");
  EXPECT_STREQ(rows[0].loginTime, "01/02/1970 01:01:01");
  EXPECT_STREQ(rows[0].media, "Virtual Media/Virtual Console");
  EXPECT_STREQ(rows[0].id, "7");
  EXPECT_STREQ(rows[1].type, "Unknown");
  EXPECT_STREQ(rows[1].address, "admin-host");
  EXPECT_STREQ(rows[1].media, "None");
  EXPECT_STREQ(rows[1].loginTime, "01/01/1970 00:00:00");
  EXPECT_STREQ(rows[1].id, "65534");
  EXPECT_STREQ(rows[2].loginTime, "12/31/2025 23:59:59");
  EXPECT_STREQ(rows[2].media, "");
  EXPECT_STREQ(rows[2].type, "Virtual Media");
  count = 32;
  ASSERT_EQ(KivGetSessionInfo("root", rows.data(), &count), 0u);
  // The name filters the rows: "root" matches the first and the third. A name without sessions is
  // still a success, with count 0.
  EXPECT_EQ(count, 2u);
  count = 32;
  ASSERT_EQ(KivGetSessionInfo("nobody", rows.data(), &count), 0u);
  EXPECT_EQ(count, 0u);
  unsetenv("TZ");
  tzset();
  state().fail[166] = true;
  count = 32;
  // With enough room, a null name passes the argument check, so the failing slot is what gives 11.
  EXPECT_EQ(KivGetSessionInfo(nullptr, rows.data(), &count), 11u);
}

// The entries start at the record's first byte and their count is the one the
// operation hands back: names keep their first characters, entries past the
// count are not read, and a count above 32 reads 32.
TEST_F(Kiv, SessionCountComesFromTheOperation) {
  // Each row gets its own name and id, user0 with id 1 up to user31 with id 32, so a shifted or
  // repeated row shows.
  for (uint16_t n = 0; n < 32; ++n)
    addSession(n, 3, 0, {10, 0, 0, uint8_t(n)}, 0, "user" + std::to_string(n), "", n + 1);
  std::vector<SessionRow> rows(32);
  struct {
    uint16_t given, rows;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {32, 32}, {33, 32}, {0xFFFF, 32}};
  for (auto& c : cases) {
    // Overrides the 32 left by addSession. All rows stay filled, so with a count of 2 the other 30
    // hold plausible sessions that must not be returned.
    state().sessionCount = c.given;
    uint16_t count = 32;
    ASSERT_EQ(KivGetSessionInfo("*", rows.data(), &count), 0u) << c.given;
    ASSERT_EQ(count, c.rows) << c.given;
    for (uint16_t i = 0; i < count; ++i) {
      EXPECT_EQ(std::string(rows[i].userName), "user" + std::to_string(i)) << c.given;
      EXPECT_EQ(std::string(rows[i].id), std::to_string(i + 1)) << c.given;
    }
  }
}

TEST_F(Kiv, CloseModesAndIdBoundaries) {
  // Ids must be plain decimal from 1 to 65534: a sign, blank, hex prefix or trailing letter is
  // refused. 131071 is 0x1FFFF and would become 65535 if cut to 16 bits.
  struct {
    const char* text;
    AccessorStatus rc;
    uint16_t id;
  } ids[] = {
      {"1", 0, 1},      {"65534", 0, 65534}, {"42", 0, 42}, {"0", 2, 0},  {"65535", 2, 0}, {"-1", 2, 0},
      {"131071", 2, 0}, {"", 2, 0},          {"12a", 2, 0}, {" 5", 2, 0}, {"0x10", 2, 0},  {"99999999999", 2, 0},
  };
  for (auto& c : ids) {
    state().calls.clear();
    uint32_t code = 9;
    EXPECT_EQ(KivCloseSession(1, c.text, &code), c.rc) << c.text;
    if (c.rc == 0) {
      ASSERT_EQ(state().calls.size(), 1u);
      EXPECT_EQ(state().closeSelector, 1u);
      EXPECT_EQ(wire::getLe16(state().closeRecord.data()), c.id) << c.text;
      EXPECT_EQ(code, 0u);
    } else {
      EXPECT_TRUE(state().calls.empty()) << c.text;
    }
  }
  uint32_t code = 9;
  EXPECT_EQ(KivCloseSession(1, nullptr, &code), 2u);
  // Mode 3 needs no text and sends id 0xFFFF under selector 1, the same selector as a single id.
  // That is why "65535" must be refused in mode 1: it would send this very request.
  ASSERT_EQ(KivCloseSession(3, nullptr, &code), 0u);
  EXPECT_EQ(wire::getLe16(state().closeRecord.data()), 0xFFFFu);
  EXPECT_EQ(state().closeSelector, 1u);
  // The controller's own completion code comes back through the last argument, while the return
  // value stays 0 because the operation itself went through.
  state().closeCode = 0xCC;
  ASSERT_EQ(KivCloseSession(2, "alice", &code), 0u);
  EXPECT_EQ(code, 0xCCu);
  EXPECT_EQ(state().closeSelector, 2u);
  // For mode 2 the user name follows the two id bytes, as a length byte and its characters. A name
  // of 256 characters cannot be expressed in that byte and is refused.
  EXPECT_EQ(state().closeRecord[2], 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(state().closeRecord.data()) + 3, 5), "alice");
  EXPECT_EQ(KivCloseSession(2, std::string(256, 'u').c_str(), &code), 2u);
  state().calls.clear();
  code = 9;
  // Mode 4 reports success and sets the code to 0 without calling the controller.
  ASSERT_EQ(KivCloseSession(4, "1", &code), 0u);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(state().calls.empty());
  state().fail[296] = true;
  EXPECT_EQ(KivCloseSession(3, nullptr, &code), 11u);
}

// Puts a length byte and the text into any of the double's records, with no terminator. The record
// must have room for both, and the text may have at most 255 characters.
void putText(std::vector<uint8_t>& r, size_t lengthAt, const std::string& text) {
  r[lengthAt] = uint8_t(text.size());
  std::memcpy(r.data() + lengthAt + 1, text.data(), text.size());
}

TEST_F(Kiv, PropertyTexts) {
  putText(state().kivInfo, 0, "KIV-1");
  putText(state().kivInfo, 33, "Remote access controller");
  putText(state().kivInfo, 290, "KIV8");
  putText(state().kivInfo, 301, "Integrated controller");
  putText(state().kivInfo, 366, "0.01");
  putText(state().fwUpdate, 0, "1.20.00");
  putText(state().fwUpdate, 18, "12");
  putText(state().fwUpdate, 56, std::string(255, 'p'));
  putText(state().fwUpdate, 313, "Sun Dec 27 10:00:00 2026");
  putText(state().fwUpdate, 346, "192.168.0.9");
  struct {
    AccessorStatus (*get)(char*, uint16_t);
    // The smallest buffer each getter accepts. It is fixed per property and does not depend on the
    // stored text: "KIV-1" needs 6 bytes, but KivGetName wants 32.
    uint16_t minLength;
    std::string text;
    int slot;
  } rows[] = {
      {KivGetName, 32, "KIV-1", 152},
      {KivGetDescription, 256, "Remote access controller", 152},
      {KivGetType, 10, "KIV8", 152},
      {KivGetProductInfo, 64, "Integrated controller", 152},
      {KivGetHardwareVersion, 10, "0.01", 152},
      {KivGetFirmwareVersion, 17, "1.20.00", 155},
      {KivGetFirmwareBuildVersion, 32, "12", 155},
      {KivGetFwUpdateTftpPath, 256, std::string(255, 'p'), 155},
      {KivGetFirmwareLastUpdate, 32, "Sun Dec 27 10:00:00 2026", 155},
      {KivGetFwUpdateTftpIpAddress, 41, "192.168.0.9", 155},
  };
  for (auto& r : rows) {
    // The fill holds no zero byte, so the text can only compare equal if the getter wrote its own
    // terminator.
    std::vector<char> buffer(300, 'Q');
    EXPECT_EQ(r.get(buffer.data(), uint16_t(r.minLength - 1)), 2u) << r.text;
    ASSERT_EQ(r.get(buffer.data(), r.minLength), 0u) << r.text;
    EXPECT_EQ(std::string(buffer.data()), r.text);
    state().fail[r.slot] = true;
    // KivGetType reports a failed read as 12, where the other getters here report 11.
    EXPECT_EQ(r.get(buffer.data(), 300), r.get == KivGetType ? 12u : 11u) << r.text;
    // Several rows read through the same slot, so the failure has to be lifted before the next
    // one.
    state().fail[r.slot] = false;
  }
  char b[16];
  // A stored 2 reads back as "1": the getter gives a yes or no, not the byte itself. It wants 3
  // bytes, while KivAsrEnabled accepts 2.
  state().fwUpdate[51] = 2;
  EXPECT_EQ(KivFwUpdateTftpEnabled(b, 2), 2u);
  ASSERT_EQ(KivFwUpdateTftpEnabled(b, 3), 0u);
  EXPECT_STREQ(b, "1");
  ASSERT_EQ(KivAsrEnabled(b, 2), 0u);
  EXPECT_STREQ(b, "0");
  // Minutes are stored as a signed 32-bit little-endian number, followed by one byte for the
  // daylight offset. Both getters read this record, and the offset getter wants 9 bytes even for
  // "-300".
  wire::putLe32(state().timeZone.data(), uint32_t(-300));
  state().timeZone[4] = 60;
  EXPECT_EQ(KivGetTimezoneOffset(b, 8), 2u);
  ASSERT_EQ(KivGetTimezoneOffset(b, 9), 0u);
  EXPECT_STREQ(b, "-300");
  ASSERT_EQ(KivGetDaylightSavingsOffset(b, 9), 0u);
  EXPECT_STREQ(b, "60");
  state().selTime = 1767225599;
  // Ten digits and the terminator take exactly 11 bytes.
  ASSERT_EQ(KivGetTime(b, 11), 0u);
  EXPECT_STREQ(b, "1767225599");
  EXPECT_EQ(KivGetTime(b, 10), 2u);
  state().fail[9] = true;
  EXPECT_EQ(KivGetTime(b, 16), 12u);
}

// The one record write of a setter: slot, mask, and the record zero but for `bytes` at `offset`.
void expectWrite(int slot, uint16_t mask, size_t size, size_t offset, const std::vector<uint8_t>& bytes,
                 const std::string& what) {
  // A fatal failure returns only from this helper and protects the access to the first write
  // below; the caller's loop goes on with the next case.
  ASSERT_EQ(state().recordWrites.size(), 1u) << what;
  const auto& w = state().recordWrites[0];
  EXPECT_EQ(w.slot, slot) << what;
  EXPECT_EQ(w.mask, mask) << what;
  std::vector<uint8_t> expected(size, 0);
  std::copy(bytes.begin(), bytes.end(), expected.begin() + long(offset));
  EXPECT_EQ(w.bytes, expected) << what;
}

// The encoding the text setters must produce: "ab" becomes 2, 'a', 'b', and an empty text a single
// 0.
std::vector<uint8_t> lengthAndText(const std::string& t) {
  std::vector<uint8_t> b(t.size() + 1, uint8_t(t.size()));
  std::copy(t.begin(), t.end(), b.begin() + 1);
  return b;
}

TEST_F(Kiv, SettingsSettersWriteOneFieldWithItsMask) {
  const std::string path255(255, 'p'), address39(39, 'a');
  // In the offset rows -300 is 0xFFFFFED4, stored low byte first as D4 FE FF FF. Decimal text must
  // fit a signed 32-bit number, while hex may use all 32 bits, so "0xFFFFFFFF" is stored but
  // "2147483648" gives 14. The oversized daylight value 4294967356 is 2^32 + 60 and would pass as
  // 60 if it were cut to 32 bits.
  struct {
    AccessorStatus (*set)(const char*);
    std::string text;
    AccessorStatus rc;
    int slot;
    uint16_t mask;
    size_t size, offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {KivFwUpdateTftpEnable, "1", 0, 154, 0x4, 387, 51, {1}},
      {KivFwUpdateTftpEnable, "0", 0, 154, 0x4, 387, 51, {0}},
      {KivFwUpdateTftpEnable, "2", 2, 0, 0, 0, 0, {}},
      {KivFwUpdateTftpEnable, "", 2, 0, 0, 0, 0, {}},
      {KivSetFwUpdateTftpPath, path255, 0, 154, 0x10, 387, 56, lengthAndText(path255)},
      {KivSetFwUpdateTftpPath, "", 0, 154, 0x10, 387, 56, {0}},
      {KivSetFwUpdateTftpPath, std::string(256, 'p'), 2, 0, 0, 0, 0, {}},
      {KivSetFwUpdateTftpIpAddress, address39, 0, 154, 0x40, 387, 346, lengthAndText(address39)},
      {KivSetFwUpdateTftpIpAddress, std::string(40, 'a'), 2, 0, 0, 0, 0, {}},
      {KivSetTimezoneOffset, "-300", 0, 162, 0x1, 5, 0, {0xD4, 0xFE, 0xFF, 0xFF}},
      {KivSetTimezoneOffset, "780", 0, 162, 0x1, 5, 0, {0x0C, 0x03, 0, 0}},
      {KivSetTimezoneOffset, "-2147483648", 0, 162, 0x1, 5, 0, {0, 0, 0, 0x80}},
      {KivSetTimezoneOffset, "2147483647", 0, 162, 0x1, 5, 0, {0xFF, 0xFF, 0xFF, 0x7F}},
      {KivSetTimezoneOffset, "0xFFFFFFFF", 0, 162, 0x1, 5, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {KivSetTimezoneOffset, "2147483648", 14, 0, 0, 0, 0, {}},
      {KivSetTimezoneOffset, "-2147483649", 14, 0, 0, 0, 0, {}},
      {KivSetTimezoneOffset, "4294967296", 14, 0, 0, 0, 0, {}},
      {KivSetTimezoneOffset, "0x100000000", 14, 0, 0, 0, 0, {}},
      {KivSetTimezoneOffset, "12345678901234567890", 14, 0, 0, 0, 0, {}},
      {KivSetTimezoneOffset, "-12345678901234567890", 14, 0, 0, 0, 0, {}},
      {KivSetDaylightSavingsOffset, "60", 0, 162, 0x2, 5, 4, {60}},
      {KivSetDaylightSavingsOffset, "0", 0, 162, 0x2, 5, 4, {0}},
      {KivSetDaylightSavingsOffset, "61", 2, 0, 0, 0, 0, {}},
      {KivSetDaylightSavingsOffset, "300", 2, 0, 0, 0, 0, {}},
      {KivSetDaylightSavingsOffset, "4294967356", 2, 0, 0, 0, 0, {}},  // saturates, not 60
      {KivAsrEnable, "1", 0, 142, 0x20, 12, 6, {1}},
      {KivAsrEnable, "0", 0, 142, 0x20, 12, 6, {0}},
      {KivAsrEnable, "yes", 2, 0, 0, 0, 0, {}},
  };
  for (auto& c : cases) {
    // Both logs are emptied so that the single write, or the absence of calls, belongs to this
    // case alone.
    state().recordWrites.clear();
    state().calls.clear();
    EXPECT_EQ(c.set(c.text.c_str()), c.rc) << c.text;
    if (c.rc == 0) {
      expectWrite(c.slot, c.mask, c.size, c.offset, c.bytes, c.text);
    } else {
      EXPECT_TRUE(state().calls.empty()) << c.text << ": nothing sent";
    }
  }
  for (auto set : {KivFwUpdateTftpEnable, KivSetFwUpdateTftpPath, KivSetFwUpdateTftpIpAddress, KivSetTimezoneOffset,
                   KivSetDaylightSavingsOffset, KivAsrEnable})
    EXPECT_EQ(set(nullptr), 2u);
  // The values below are valid, so the 11 comes from the slots: 154 for the TFTP settings, 162 for
  // the time zone and 142 for the ASR switch.
  for (int slot : {154, 162, 142}) state().fail[slot] = true;
  EXPECT_EQ(KivSetFwUpdateTftpPath("/fw.img"), 11u);
  EXPECT_EQ(KivSetTimezoneOffset("60"), 11u);
  EXPECT_EQ(KivAsrEnable("1"), 11u);
}

TEST_F(Kiv, UpdateFromTftpStoresBothSettingsThenStarts) {
  ASSERT_EQ(KivUpdateFirmwareFromTftp("192.168.0.9", "/images/fw.d7"), 0u);
  ASSERT_EQ(state().recordWrites.size(), 2u);
  // The order is address, path, start. Each setting goes out as its own record write, recognised
  // by its mask, and 11 and 13 are the lengths of the two texts.
  EXPECT_EQ(state().recordWrites[0].mask, 0x40);
  EXPECT_EQ(state().recordWrites[0].bytes[346], 11u);
  EXPECT_EQ(state().recordWrites[1].mask, 0x10);
  EXPECT_EQ(state().recordWrites[1].bytes[56], 13u);
  EXPECT_EQ(state().calls.back().slot, 156);

  state().calls.clear();
  EXPECT_EQ(KivUpdateFirmwareFromTftp(nullptr, "/x"), 2u);
  EXPECT_EQ(KivUpdateFirmwareFromTftp("1.2.3.4", nullptr), 2u);
  EXPECT_EQ(KivUpdateFirmwareFromTftp(std::string(40, '1').c_str(), "/x"), 2u);
  EXPECT_TRUE(state().calls.empty());
  EXPECT_EQ(KivUpdateFirmwareFromTftp("1.2.3.4", std::string(256, 'p').c_str()), 2u);
  // The path is checked only by its own setter, after the address has already been written, so the
  // call log is not empty here; the refusal must still keep slot 156 from being called.
  EXPECT_NE(state().calls.back().slot, 156) << "not started";
  state().fail[156] = true;
  EXPECT_EQ(KivUpdateFirmwareFromTftp("1.2.3.4", "/x"), 11u);
  state().fail[154] = true;
  // Cleared so that the count below shows the failed address write alone, with neither the path
  // write nor the start after it.
  state().calls.clear();
  EXPECT_EQ(KivUpdateFirmwareFromTftp("1.2.3.4", "/x"), 11u);
  EXPECT_EQ(state().calls.size(), 1u) << "the address write failed: nothing more";
}

TEST_F(Kiv, ActionsAndTests) {
  struct {
    AccessorStatus (*op)();
    int slot;
  } actions[] = {{KivReset, 191}, {KivResetConfiguration, 194}, {KivDeleteCoredump, 196}, {KivClearAsrScreen, 202}};
  for (auto& a : actions) {
    state().calls.clear();
    ASSERT_EQ(a.op(), 0u) << a.slot;
    ASSERT_EQ(state().calls.size(), 1u);
    EXPECT_EQ(state().calls[0].slot, a.slot);
    state().fail[a.slot] = true;
    EXPECT_EQ(a.op(), 11u) << a.slot;
  }
  state().calls.clear();
  // 0x103 is 259; only its low byte, 3, reaches the controller.
  ASSERT_EQ(KivTestTrap(0x103), 0u);  // the low 8 bits
  EXPECT_EQ(state().calls[0].slot, 48);
  EXPECT_EQ(state().calls[0].user, 3u);
  EXPECT_EQ(state().calls[0].value, 0u) << "string selector 0";
  ASSERT_EQ(KivTestEmail(4), 0u);
  EXPECT_EQ(state().calls[1].slot, 201);
  EXPECT_EQ(state().calls[1].user, 4u);
  state().fail[48] = state().fail[201] = true;
  EXPECT_EQ(KivTestTrap(1), 11u);
  EXPECT_EQ(KivTestEmail(1), 11u);

  char b[8] = "keep";
  // These two return 2 even with a usable buffer and leave its content as it was.
  EXPECT_EQ(KivGetBuildLog(b, sizeof b), 2u);
  EXPECT_EQ(KivGetProcessInfo(b, sizeof b), 2u);
  EXPECT_STREQ(b, "keep");
}

TEST_F(Kiv, CoredumpIsCopiedCutToTheBuffer) {
  state().coredump = "Controller core dump\nframe 0\n";
  std::vector<char> out(70000, 'X');
  // The buffer must have at least 65535 bytes, however short the stored dump is, and this is
  // checked before the controller is asked.
  EXPECT_EQ(KivGetCoredump(out.data(), 65534), 2u);
  EXPECT_EQ(KivGetCoredump(nullptr, 70000), 2u);
  EXPECT_TRUE(state().calls.empty());
  ASSERT_EQ(KivGetCoredump(out.data(), 70000), 0u);
  EXPECT_EQ(std::string(out.data()), state().coredump);
  state().coredump = std::string(65535, 'd');
  // 65535 characters and a terminator need 65536 bytes. With one byte less the last character is
  // dropped and the call still succeeds; the 70000-byte buffer then takes the whole text.
  ASSERT_EQ(KivGetCoredump(out.data(), 65535), 0u);
  EXPECT_EQ(std::strlen(out.data()), 65534u) << "cut so that the terminator fits";
  ASSERT_EQ(KivGetCoredump(out.data(), 70000), 0u);
  EXPECT_EQ(std::strlen(out.data()), 65535u);
  state().fail[167] = true;
  EXPECT_EQ(KivGetCoredump(out.data(), 70000), 11u);
}

TEST_F(Kiv, TimeZoneReadBackAsSignedMinutes) {
  struct {
    // The raw 32 bits in the record. 0x80000000 is the lowest signed value and gives the longest
    // text, 11 characters.
    uint32_t stored;
    std::string text;
  } cases[] = {{uint32_t(-720), "-720"}, {780, "780"}, {0, "0"}, {0x80000000u, "-2147483648"}};
  for (auto& c : cases) {
    wire::putLe32(state().timeZone.data(), c.stored);
    char b[16];
    ASSERT_EQ(KivGetTimezoneOffset(b, 16), 0u);
    EXPECT_EQ(std::string(b), c.text);
  }
  char b[9];
  // The lowest value from the last case is still stored. A 9-byte buffer passes the minimum size,
  // so it is the length of the actual text that refuses it.
  EXPECT_EQ(KivGetTimezoneOffset(b, 9), 2u) << "-2147483648 and its NUL do not fit 9 bytes";
  // The daylight offset is read through slot 163 too, so a failure there reaches its getter as 11.
  state().fail[163] = true;
  EXPECT_EQ(KivGetDaylightSavingsOffset(b, 9), 11u);
}

}  // namespace

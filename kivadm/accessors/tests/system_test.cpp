// The managed system, watchdog and BMC accessors against the in-process
// interface table double: record texts and encodings, the output rule, the
// system tag and its numeric code, the MAC list walk, the version formats,
// the watchdog countdowns and actions, the server actions and the stubs.
#include "accessors/bmc.h"
#include "accessors/system.h"
#include "accessors/watchdog.h"
#include "system_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using sysdouble::state;

// Record places, written from the record layouts.
const size_t kManufacturer = 0, kEncoding = 64, kDescription = 65, kTag = 321, kRevision = 328;

// Copies the characters without a terminator and leaves the bytes behind them alone, so writing a
// shorter text over a longer one needs the field cleared first. The text must fit its field: a
// seven-character tag at 321 ends at 327, right before the revision byte.
void putText(std::vector<uint8_t>& b, size_t at, const std::string& s) {
  std::memcpy(b.data() + at, s.data(), s.size());
}

class System : public ::testing::Test {
 protected:
  void SetUp() override {
    sysdouble::install();
    // The tag cache is a global that the table double doesn't own, so it is emptied here to keep
    // one test's tag out of the next.
    szGlobalSystemTag[0] = '\0';
  }
  void TearDown() override { sysdouble::uninstall(); }
};

TEST_F(System, RecordTextsAndTheirEncodings) {
  putText(state().sysInfo, kManufacturer, "Nokiv");
  putText(state().sysInfo, kDescription, "Rack server");
  char buffer[300];
  // The size asked for is that of the whole field, not of the text: the description takes bytes 65
  // to 320, so 256 bytes and a NUL are needed even for "Rack server". The reseller name comes from
  // the 64-byte manufacturer field and needs 65 in the same way.
  EXPECT_EQ(SystemGetDescription(buffer, 256), 2u);
  ASSERT_EQ(SystemGetDescription(buffer, 257), 0u);
  EXPECT_STREQ(buffer, "Rack server");
  EXPECT_EQ(SystemGetResellerName(buffer, 64), 2u);
  ASSERT_EQ(SystemGetResellerName(buffer, 65), 0u);
  EXPECT_STREQ(buffer, "Nokiv");
  // An encoding other than 0 is refused before anything is copied, which the "kept" text shows.
  state().sysInfo[kEncoding] = 1;
  std::strcpy(buffer, "kept");
  EXPECT_EQ(SystemGetDescription(buffer, sizeof buffer), 15u);
  EXPECT_STREQ(buffer, "kept");
  EXPECT_EQ(SystemGetResellerName(buffer, sizeof buffer), 0u);  // the encoding is the description's

  // Slots 1 to 3: an empty text is a text; encoding other than 0 gives 15.
  struct {
    AccessorStatus (*get)(char*, uint16_t);
    int slot;
  } texts[] = {{SystemGetBiosVersion, 1}, {SystemGetHostName, 2}, {SystemGetOsName, 3}};
  // The steps build on each other for each slot: size, empty text, real text, encoding, failure.
  // The encoding is still 2 when the slot is made to fail, so the answer 11 shows that the slot's
  // own status is looked at first.
  for (auto& t : texts) {
    EXPECT_EQ(t.get(buffer, 256), 2u);
    ASSERT_EQ(t.get(buffer, 257), 0u) << t.slot;
    EXPECT_STREQ(buffer, "");
    state().text[t.slot] = "text " + std::to_string(t.slot);
    ASSERT_EQ(t.get(buffer, 257), 0u);
    EXPECT_EQ(std::string(buffer), "text " + std::to_string(t.slot));
    state().encoding[t.slot] = 2;
    EXPECT_EQ(t.get(buffer, 257), 15u);
    state().fail[t.slot] = true;
    EXPECT_EQ(t.get(buffer, 257), 11u);
  }
  state().fail[0] = true;
  EXPECT_EQ(SystemGetResellerName(buffer, sizeof buffer), 11u);
  // These two answer 1 although slot 0 is failing, so they don't pass on its status.
  EXPECT_EQ(SystemGetNumNics(buffer, sizeof buffer), 1u);
  EXPECT_EQ(SystemGetOemStatus(buffer, sizeof buffer), 1u);
}

TEST_F(System, SystemTagAndNumericTagCode) {
  // The tag is read as a base 36 number with A as 10 and Z as 35. The first value is past the
  // signed 32-bit range, and seven characters can reach 36 to the power 7 minus 1, about 78
  // billion, which needs more than 32 bits but is exact in a double.
  EXPECT_DOUBLE_EQ(SystemTagCode("1A2B3C7"), 2785320871.0);
  EXPECT_DOUBLE_EQ(SystemTagCode("Z"), 35.0);
  EXPECT_DOUBLE_EQ(SystemTagCode("10"), 36.0);
  EXPECT_DOUBLE_EQ(SystemTagCode(""), 0.0);
  EXPECT_EQ(double(pwr(36, 0)), 1.0);

  putText(state().sysInfo, kTag, "1A2B3C7");
  char buffer[32];
  // Read before the tag: the tag is read first, the code does not depend on order.
  ASSERT_EQ(SystemGetNumTagCode(buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "2785320871");
  // Asking for the number alone has also filled the tag cache.
  EXPECT_STREQ(szGlobalSystemTag, "1A2B3C7");
  // The number has ten digits, so with its NUL it needs 11 bytes.
  EXPECT_EQ(SystemGetNumTagCode(buffer, 10), 2u);

  // Seven characters and no room for the NUL; a shorter tag fits.
  EXPECT_EQ(SystemGetSystemTag(buffer, 6), 2u);
  EXPECT_EQ(SystemGetSystemTag(buffer, 7), 2u);
  ASSERT_EQ(SystemGetSystemTag(buffer, 8), 0u);
  EXPECT_STREQ(buffer, "1A2B3C7");
  // Without the clearing, "ABC" over the old tag would read as "ABCB3C7".
  std::memset(state().sysInfo.data() + kTag, 0, 7);
  putText(state().sysInfo, kTag, "ABC");
  // Unlike the description, the tag is measured by its actual length, so three characters fit
  // where seven did not.
  ASSERT_EQ(SystemGetSystemTag(buffer, 7), 0u);
  EXPECT_STREQ(buffer, "ABC");
  EXPECT_STREQ(szGlobalSystemTag, "ABC");
  ASSERT_EQ(SystemGetNumTagCode(buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "13368");  // 10*1296 + 11*36 + 12
  // A failed read keeps the cache.
  state().fail[0] = true;
  EXPECT_EQ(SystemGetSystemTag(buffer, sizeof buffer), 11u);
  EXPECT_STREQ(szGlobalSystemTag, "ABC");
}

TEST_F(System, NumericTagCodeOfAnEmptyTag) {
  // The buffer is filled beforehand so that the empty result must have been written by the call.
  // An empty tag gives an empty text and not "0", although its code is 0.
  char buffer[8] = "QQQQQQQ";
  ASSERT_EQ(SystemGetNumTagCode(buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  state().fail[0] = true;
  EXPECT_EQ(SystemGetNumTagCode(buffer, sizeof buffer), 11u);
}

TEST_F(System, PowerStatusAndRevision) {
  char buffer[8];
  state().chassis[0] = 1;
  EXPECT_EQ(SystemGetPowerStatus(buffer, 2), 2u);
  ASSERT_EQ(SystemGetPowerStatus(buffer, 3), 0u);
  EXPECT_STREQ(buffer, "ON");
  // 0xFE has every bit set except the lowest, so this shows that bit 0 alone decides. The size
  // needed follows the word: three bytes for "ON", four for "OFF".
  state().chassis[0] = 0xFE;
  EXPECT_EQ(SystemGetPowerStatus(buffer, 3), 2u);
  ASSERT_EQ(SystemGetPowerStatus(buffer, 4), 0u);
  EXPECT_STREQ(buffer, "OFF");
  state().fail[15] = true;
  EXPECT_EQ(SystemGetPowerStatus(buffer, 4), 11u);

  // Values 0 to 2 have Roman numerals and 0xFF has a text of its own, apart from the other
  // unlisted values. It comes last because the size check after the loop relies on the revision
  // still being 0xFF.
  const std::pair<uint8_t, const char*> revisions[] = {{0, "I"},       {1, "II"},         {2, "III"},
                                                       {3, "UNKNOWN"}, {0x7F, "UNKNOWN"}, {0xFF, "[N/A]"}};
  for (auto& r : revisions) {
    state().sysInfo[kRevision] = r.first;
    ASSERT_EQ(SystemGetSysRevision(buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, r.second);
  }
  EXPECT_EQ(SystemGetSysRevision(buffer, 5), 2u);  // "[N/A]" and its NUL
}

// One walk over a MAC list: the entries, how many bytes of them count, which kind and port to look
// for, and the text expected.
struct MacCase {
  const char* name;
  std::vector<std::vector<uint8_t>> entries;
  uint8_t count;  // 0xFF: all entries
  bool iscsi;
  uint8_t port;
  const char* text;
};

TEST(SystemMac, ListWalk) {
  // An entry is eight bytes: a type byte, a port counted from 0, and the six address bytes. In
  // these samples 0x10 marks iSCSI, while 0x01 still counts as Ethernet.
  const std::vector<uint8_t> a = {0x00, 0, 0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
  const std::vector<uint8_t> zero0 = {0x00, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> i1 = {0x10, 1, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  const std::vector<uint8_t> e3 = {0x01, 3, 1, 2, 3, 4, 5, 6};
  // The count is in bytes, not entries. With two entries a count of 8 stops after the first, while
  // 9 already takes in the second as a whole. An all-zero address gives "N/A" and, as a later
  // match, replaces a real one found before it.
  const MacCase cases[] = {
      {"capitals", {a}, 0xFF, false, 0, "00:1A:2B:3C:4D:5E"},
      {"last match decides", {a, zero0}, 0xFF, false, 0, "N/A"},
      {"zero then real", {zero0, a}, 0xFF, false, 0, "00:1A:2B:3C:4D:5E"},
      {"iSCSI is apart", {a, i1}, 0xFF, true, 0, "N/A"},
      {"iSCSI port 2", {a, i1}, 0xFF, true, 1, "AA:BB:CC:DD:EE:FF"},
      {"Ethernet port 2 not iSCSI", {a, i1}, 0xFF, false, 1, "N/A"},
      {"other flag bits", {e3}, 0xFF, false, 3, "01:02:03:04:05:06"},
      {"count 0", {a}, 0, false, 0, "N/A"},
      {"beyond the count", {zero0, a}, 8, false, 0, "N/A"},
      {"partial entry counts", {zero0, a}, 9, false, 0, "00:1A:2B:3C:4D:5E"},
  };
  for (const auto& c : cases) {
    uint8_t list[256] = {};
    size_t at = 0;
    for (const auto& e : c.entries) {
      std::memcpy(list + at, e.data(), 8);
      at += 8;
    }
    char text[18];
    SystemMacText(list, c.count == 0xFF ? uint8_t(at) : c.count, c.iscsi, c.port, text);
    EXPECT_STREQ(text, c.text) << c.name;
  }
  // A full list of 256 bytes (count 255) stays within the list.
  uint8_t full[256];
  // With a count of 255 the last entry starts at byte 248 and ends at 255, the final byte of the
  // array. The fill value 0x11 serves as type, port and address at once, so each entry matches the
  // search.
  std::memset(full, 0x11, sizeof full);
  char text[18];
  SystemMacText(full, 255, true, 0x11, text);
  EXPECT_STREQ(text, "11:11:11:11:11:11");
}

TEST_F(System, MacWithoutAControllerFails) {
  char buffer[32] = "kept";
  EXPECT_EQ(SystemGetEth1Mac(buffer, sizeof buffer), 11u);  // the double carries no controller link
  EXPECT_EQ(SystemGetiSCSI4(buffer, sizeof buffer), 11u);
  EXPECT_STREQ(buffer, "kept");
}

TEST_F(System, Watchdog) {
  char buffer[80];
  // These getters want 65 bytes however short the answer is.
  EXPECT_EQ(WatchdogGetInitialCountdown(buffer, 64), 2u);
  // The countdown is a 16-bit number, low byte first, divided by ten with the remainder dropped:
  // 0x012C is 300 and gives 30, 15 gives 1, and 9 gives 0.
  const std::pair<std::vector<uint8_t>, const char*> countdowns[] = {
      {{0x2C, 0x01}, "30"}, {{0x0F, 0x00}, "1"}, {{0x09, 0x00}, "0"}, {{0xFF, 0xFF}, "6553"}};
  for (auto& c : countdowns) {
    state().watchdog[4] = c.first[0];
    state().watchdog[5] = c.first[1];
    state().watchdog[6] = c.first[0];
    state().watchdog[7] = c.first[1];
    ASSERT_EQ(WatchdogGetInitialCountdown(buffer, 65), 0u);
    EXPECT_STREQ(buffer, c.second);
    ASSERT_EQ(WatchdogGetPresentCountdown(buffer, 65), 0u);
    EXPECT_STREQ(buffer, c.second);
  }
  // The loop gave both countdowns the same bytes. Here they differ, so a present countdown read
  // from the initial one's place would show "0".
  state().watchdog[6] = 0x2C;
  state().watchdog[7] = 0x01;
  state().watchdog[4] = 0;
  state().watchdog[5] = 0;
  ASSERT_EQ(WatchdogGetPresentCountdown(buffer, 65), 0u);
  EXPECT_STREQ(buffer, "30");
  const char* actions[] = {"None", "Reboot", "Power Off", "Power Cycle"};
  for (uint8_t a = 0; a < 4; ++a) {
    state().watchdog[1] = a;
    ASSERT_EQ(WatchdogGetRecoveryAction(buffer, 65), 0u);
    EXPECT_STREQ(buffer, actions[a]);
  }
  // The low bits of 0x21 would mean "Reboot", but the byte is compared as a whole. An unlisted
  // action reports success and leaves the buffer as it was.
  state().watchdog[1] = 0x21;
  std::strcpy(buffer, "kept");
  EXPECT_EQ(WatchdogGetRecoveryAction(buffer, 65), 0u);
  EXPECT_STREQ(buffer, "kept");
  state().fail[5] = true;
  EXPECT_EQ(WatchdogGetRecoveryAction(buffer, 65), 11u);
}

TEST(BmcVersions, Formats) {
  // The low half of the byte is the major number and the high half the minor, each printed in
  // decimal: 0x51 is 1.5, and 0xF0 is 0.15.
  const std::pair<uint8_t, const char*> ipmi[] = {{0x02, "2.0"}, {0x51, "1.5"}, {0x00, "0.0"}, {0xF0, "0.15"}};
  char text[16];
  for (auto& v : ipmi) {
    ASSERT_EQ(BmcIpmiVersionText(v.first, text), 0u);
    EXPECT_STREQ(text, v.second) << int(v.first);
  }
  // The top bit of the first byte is dropped, so 0x81 reads as 01. Each half byte is then printed
  // as a decimal number of its own, which turns 0x7F into "7" and "15". A byte of zero gives a
  // single 0.
  struct {
    uint8_t a, b;
    const char* text;
  } fw[] = {{0x01, 0x05, "01.05"}, {0x02, 0x00, "02.0"}, {0x81, 0x05, "01.05"},
            {0x80, 0x00, "0.0"},   {0x00, 0x12, "0.12"}, {0x7F, 0xFF, "715.1515"}};
  for (auto& v : fw) {
    ASSERT_EQ(BmcFirmwareVersionText(v.a, v.b, text), 0u);
    EXPECT_STREQ(text, v.text);
  }
}

TEST_F(System, BmcAccessors) {
  char buffer[64];
  EXPECT_EQ(BmcGetName(buffer, 31), 2u);
  ASSERT_EQ(BmcGetName(buffer, 32), 0u);
  EXPECT_STREQ(buffer, "Baseboard Management Controller");
  // Bytes 2 and 3 of the record are the firmware version and byte 4 is the IPMI version.
  state().bmcInfo[2] = 0x01;
  state().bmcInfo[3] = 0x05;
  state().bmcInfo[4] = 0x02;
  EXPECT_EQ(BmcGetIpmiVersion(buffer, 3), 2u);
  ASSERT_EQ(BmcGetIpmiVersion(buffer, 4), 0u);
  EXPECT_STREQ(buffer, "2.0");
  EXPECT_EQ(BmcGetFirmwareVersion(buffer, 5), 2u);  // "01.05" and its NUL need 6
  ASSERT_EQ(BmcGetFirmwareVersion(buffer, 6), 0u);
  EXPECT_STREQ(buffer, "01.05");
  state().number[46] = 4;
  state().number[47] = 12;
  EXPECT_EQ(BmcGetMaxActiveSessions(buffer, 1), 2u);
  ASSERT_EQ(BmcGetMaxActiveSessions(buffer, 2), 0u);
  EXPECT_STREQ(buffer, "4");
  EXPECT_EQ(BmcGetNumActiveSessions(buffer, 2), 2u);
  ASSERT_EQ(BmcGetNumActiveSessions(buffer, 3), 0u);
  EXPECT_STREQ(buffer, "12");
  // The whole text has to be "0" or "1"; "10" shows that a valid first character isn't enough.
  for (const char* bad : {"", "2", "on", "10"}) EXPECT_EQ(BmcEnableLan(bad), 2u) << bad;
  ASSERT_EQ(BmcEnableLan("1"), 0u);
  ASSERT_EQ(BmcIsLanEnabled(buffer, 2), 0u);
  EXPECT_STREQ(buffer, "1");
  // A non-zero number isn't enough for "1": 2 reads as not enabled.
  state().number[18] = 2;
  ASSERT_EQ(BmcIsLanEnabled(buffer, 2), 0u);
  EXPECT_STREQ(buffer, "0");
  state().fail[4] = state().fail[17] = state().fail[46] = true;
  EXPECT_EQ(BmcGetIpmiVersion(buffer, sizeof buffer), 11u);
  EXPECT_EQ(BmcEnableLan("0"), 11u);
  EXPECT_EQ(BmcGetMaxActiveSessions(buffer, sizeof buffer), 11u);
}

TEST_F(System, ServerActions) {
  EXPECT_EQ(SystemReboot(5), 0u);
  EXPECT_EQ(SystemReboot(0), 0u);
  EXPECT_EQ(SystemStart(), 0u);
  EXPECT_EQ(SystemShutdown(), 0u);
  std::vector<uint32_t> sent;
  // The double logs calls in order, so the numbers line up with the four actions above: the
  // argument 5 sends 2, the argument 0 sends 3, then start sends 1 and shutdown 0.
  for (auto& c : state().calls) sent.push_back(c.value);
  EXPECT_EQ(sent, (std::vector<uint32_t>{2, 3, 1, 0}));
  state().fail[16] = true;
  EXPECT_EQ(SystemShutdown(), 11u);
}

TEST(Sensors, StubsListNothing) {
  uint16_t count = 7;
  // The count is set to 0 even though the call reports 2, and a null pointer gets the same answer.
  EXPECT_EQ(SensorGetNumSensors(&count), 2u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(SensorGetNumSensors(nullptr), 2u);
  SensorInfoRecord record;
  // 1 and 255 are the ends of the accepted index range: the record is cleared, up to the last
  // value checked, although the status is still 2. The 0x5A fill makes the clearing visible.
  for (uint16_t index : {1, 255}) {
    std::memset(&record, 0x5A, sizeof record);
    EXPECT_EQ(SensorGetInfo(index, &record), 2u);
    EXPECT_EQ(record.format, 0u);
    EXPECT_EQ(record.value[511], 0u);
  }
  // Just outside the range, at 0 and 256, the record is left alone, so the fill is still there.
  for (uint16_t index : {0, 256}) {
    std::memset(&record, 0x5A, sizeof record);
    EXPECT_EQ(SensorGetInfo(index, &record), 2u);
    EXPECT_EQ(record.status, 0x5Au);
  }
  EXPECT_EQ(SensorGetInfo(1, nullptr), 2u);
}

}  // namespace

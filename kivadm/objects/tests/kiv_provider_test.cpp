// The controller, server power, NIC, log and sensor providers over doubles of
// their accessors (entries of the provider call table).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "accessors/kiv.h"
#include "accessors/logs.h"
#include "ipmi/areas/ipmi_sdr_sel.h"
#include "objects/instance.h"
#include "objects/provider/kiv_providers.h"
#include "objects/provider/method_buffers.h"
#include "objects/provider/provider_calls.h"

namespace {

// Checks the provider entry points with doubles in place of the accessors. SetUp puts the doubles
// into the global table g_meCalls and TearDown resets it. A test sets the answers in g_k, calls a
// provider with the fixture's record, and compares the returned status, the result word and
// g_k.calls. An empty call log shows that a request was refused before a logging double was
// reached; doubles for counts, time and stored TFTP settings leave no entry. Since g_k lasts for a
// whole test, loops clear the log or set the answers again for each row.
struct KivDouble {
  // One text per logged accessor call, with its arguments, oldest first.
  std::vector<std::string> calls;
  // Shared return value of many doubles. When it is not 0, sessionInfo and count return before
  // they write their outputs.
  AccessorStatus result = 0;
  // Seconds since 1970 as decimal text, the form in which the time accessor gives them.
  std::string time = "0";
  uint16_t sessions = 2;
  // Also the highest record number that a SEL request may name.
  uint16_t selCount = 3;
  uint16_t logCount = 2;
  std::string selDate = "20260314092653.000000";
  std::string tftpAddress = "192.0.2.7";
  std::string tftpPath = "/fw/image.d7";
  // Kept apart from result so that reading a stored setting can fail while the update itself would
  // succeed.
  AccessorStatus tftpReadResult = 0;
  uint32_t fwState = 4;
  uint32_t fwPercent = 40;
  // 1 is the normal answer with a defined state, not a failure.
  AccessorStatus fwResult = 1;
  bool fwStateWritten = true;
  // Makes logRecords succeed with a count of zero, as for a line that gave no record.
  bool logSkipped = false;
};
// The doubles are free functions and lambdas without captures, so they reach their settings
// through this global and not through the fixture.
KivDouble g_k;

void log(const std::string& s) { g_k.calls.push_back(s); }

// For accessors without arguments: the name alone is the log entry.
AccessorStatus named(const char* name) {
  log(name);
  return g_k.result;
}
// Logs the row limit before *count is overwritten, as in "KivGetSessionInfo (all) 32". It fills no
// more rows than that limit but reports the full number of sessions.
AccessorStatus sessionInfo(const char* user, SessionRow* rows, uint16_t* count) {
  log(std::string("KivGetSessionInfo ") + (user ? user : "(all)") + " " + std::to_string(*count));
  if (g_k.result != 0) return g_k.result;
  for (uint16_t i = 0; i < g_k.sessions && i < *count; ++i) {
    memset(&rows[i], 0, sizeof rows[i]);
    snprintf(rows[i].userName, sizeof rows[i].userName, "user%u", i + 1);
  }
  *count = g_k.sessions;
  return 0;
}
// The code 77 is written even when the call fails, so a test can follow the return value and the
// controller's code separately.
AccessorStatus closeSession(uint8_t mode, const char* text, uint32_t* code) {
  log("KivCloseSession " + std::to_string(mode) + " " + text);
  *code = 77;
  return g_k.result;
}
AccessorStatus coredump(char* buffer, uint32_t length) {
  log("KivGetCoredump " + std::to_string(length));
  snprintf(buffer, length, "%s", "core");
  return g_k.result;
}
// Answers 2 and leaves the buffer alone. Tests look for this 2 in the result word, beside a status
// of 0.
AccessorStatus textRead(char*, uint32_t size) {
  log("text " + std::to_string(size));
  return 2;
}
// The parameter has 8 bits, so the log shows the index after narrowing: 260 arrives as 4.
AccessorStatus alertTest(uint8_t index) {
  log("test " + std::to_string(index));
  return g_k.result;
}
AccessorStatus initUpdate(uint32_t type, uint32_t sid) {
  log("init " + std::to_string(type) + " " + std::to_string(sid));
  return g_k.result;
}
AccessorStatus updateFirmware(const char* path) {
  log(std::string("update ") + path);
  return g_k.result;
}
AccessorStatus cancelUpdate(uint32_t reason) {
  log("cancel " + std::to_string(reason));
  return g_k.result;
}
AccessorStatus fromTftp(const char* address, const char* path) {
  log(std::string("tftp ") + address + " " + path);
  return g_k.result;
}
// Not logged, so a TFTP update that falls back on stored settings still shows a single call.
AccessorStatus tftpAddress(char* buffer, uint16_t size) {
  snprintf(buffer, size, "%s", g_k.tftpAddress.c_str());
  return g_k.tftpReadResult;
}
AccessorStatus tftpPath(char* buffer, uint16_t size) {
  snprintf(buffer, size, "%s", g_k.tftpPath.c_str());
  return g_k.tftpReadResult;
}
// As the real accessor: 1 with a defined state, 0 with an unknown one, 11
// with state 9 while the controller resets, or 11 with nothing written when
// it cannot be read.
AccessorStatus updateStatus(uint32_t* state, uint32_t* percent) {
  if (g_k.fwStateWritten) {
    *state = g_k.fwState;
    *percent = g_k.fwPercent;
  }
  return g_k.fwResult;
}
// Writes the time even when it returns a failure, so a provider has to go by the return value and
// not by the text.
AccessorStatus getTime(char* buffer, uint16_t size) {
  snprintf(buffer, size, "%s", g_k.time.c_str());
  return g_k.result;
}
AccessorStatus reboot(uint32_t cycle) {
  log("SystemReboot " + std::to_string(cycle));
  return g_k.result;
}
AccessorStatus ping(const char* address, char*, uint32_t) {
  log(std::string("ping ") + address);
  return 2;
}
// Serves all the count accessors and logs nothing. A refused record number can therefore be
// checked with an empty log although the count was read.
AccessorStatus count(uint16_t* n, uint16_t value) {
  if (g_k.result != 0) return g_k.result;
  *n = value;
  return 0;
}
// Gives the same event for any record number and does not look at g_k.result; the date is the one
// part that tests change.
AccessorStatus selText(uint32_t record, char* description, uint16_t dsize, char* date, uint16_t tsize,
                       uint8_t* severity, SELEntry* entry) {
  log("SelGetTextByIndex " + std::to_string(record));
  snprintf(description, dsize, "%s", "Drive Slot sensor, drive fault was asserted");
  snprintf(date, tsize, "%s", g_k.selDate.c_str());
  *severity = 3;
  // Multiples of 17 give 0x00, 0x11 and so on up to 15 * 17 = 0xff. All 16 bytes differ, so a
  // swapped or dropped byte shows in LogData.
  for (int i = 0; i < 16; ++i) entry->bytes[i] = static_cast<uint8_t>(i * 17);
  return 0;
}
// Logs the first record and the requested count. It fills one record and leaves *n alone, unless
// logSkipped asks for a count of zero.
AccessorStatus logRecords(uint16_t first, uint16_t* n, LogLineRecord* records) {
  log("records " + std::to_string(first) + " " + std::to_string(*n));
  if (g_k.logSkipped) {
    *n = 0;
    return 0;
  }
  snprintf(records->date, sizeof records->date, "%s", "Sat Mar 14 2026 09:26:53");
  snprintf(records->source, sizeof records->source, "%s", "login");
  snprintf(records->severity, sizeof records->severity, "%s", "255");
  snprintf(records->message, sizeof records->message, "%s", "Session opened for root from 192.0.2.5");
  return 0;
}

KivAuthContext g_all{0xFFFFFFFFu, 1, 0};
// The tests write a mask here before they point record.rights at it. The starting mask of 0 grants
// nothing.
KivAuthContext g_mask{0, 1, 0};

// Holds the provider record and the result word that the tests share. A test that changes the
// rights must set record.rights back before later requests that need them.
class KivTest : public testing::Test {
 protected:
  void SetUp() override {
    // First of all, so that answers and log entries from an earlier test do not carry over.
    g_k = KivDouble();
    g_meCalls.kivReset = [] { return named("KivReset"); };
    g_meCalls.kivResetConfiguration = [] { return named("KivResetConfiguration"); };
    g_meCalls.kivGetSessionInfo = sessionInfo;
    g_meCalls.kivCloseSession = closeSession;
    g_meCalls.kivGetCoredump = coredump;
    g_meCalls.kivDeleteCoredump = [] { return named("KivDeleteCoredump"); };
    g_meCalls.kivClearAsrScreen = [] { return named("KivClearAsrScreen"); };
    g_meCalls.kivGetProcessInfo = textRead;
    g_meCalls.kivGetBuildLog = textRead;
    g_meCalls.kivTestEmail = alertTest;
    g_meCalls.kivTestTrap = alertTest;
    g_meCalls.kivInitFirmwareUpdate = initUpdate;
    g_meCalls.kivUpdateFirmware = updateFirmware;
    g_meCalls.kivCancelFirmwareUpdate = cancelUpdate;
    g_meCalls.kivUpdateFirmwareFromTftp = fromTftp;
    g_meCalls.kivGetFwUpdateTftpIpAddress = tftpAddress;
    g_meCalls.kivGetFwUpdateTftpPath = tftpPath;
    g_meCalls.kivGetFirmwareUpdateStatus = updateStatus;
    // The same double as for the update status, so any difference between the two replies comes
    // from the provider.
    g_meCalls.kivGetFirmwareUpdateRollback = updateStatus;
    g_meCalls.kivUninitFirmwareUpdate = [] { return named("KivUninitFirmwareUpdate"); };
    g_meCalls.kivUpdateEdid = [] { return named("KivUpdateEdid"); };
    g_meCalls.kivGetTime = getTime;
    g_meCalls.systemReboot = reboot;
    g_meCalls.systemStart = [] { return named("SystemStart"); };
    g_meCalls.systemShutdown = [] { return named("SystemShutdown"); };
    g_meCalls.nicSendPing = ping;
    g_meCalls.nicGetInterfaceInfo = textRead;
    g_meCalls.nicGetArpInfo = textRead;
    g_meCalls.nicGetNetStat = textRead;
    g_meCalls.nicGetTeamInfo = textRead;
    g_meCalls.selClear = [] { return named("SelClear"); };
    g_meCalls.kivlogClear = [] { return named("KivlogClear"); };
    // Fixed answer 2 without a log entry: a clear that the accessor turns down.
    g_meCalls.tracelogClear = [] { return static_cast<AccessorStatus>(2); };
    g_meCalls.selGetNumberOfEntries = [](uint16_t* n) { return count(n, g_k.selCount); };
    g_meCalls.kivlogGetNumRecords = [](uint16_t* n) { return count(n, g_k.logCount); };
    g_meCalls.tracelogGetNumRecords = [](uint16_t* n) { return count(n, g_k.logCount); };
    g_meCalls.selGetTextByIndex = selText;
    g_meCalls.kivlogGetRecords = logRecords;
    g_meCalls.tracelogGetRecords = logRecords;
    // With four sensors, index 5 is the first one out of range.
    g_meCalls.sensorGetNumSensors = [](uint16_t* n) { return count(n, 4); };
    // Zeroing leaves the property table null, which KivTimeProperty relies on for its first
    // request.
    memset(&record, 0, sizeof record);
    record.rights = &g_all;
  }
  // The table is global, so the doubles have to be taken out before other tests use it.
  void TearDown() override { MeProviderCallsReset(); }

  // The word is set to 0xdead before each request, so a value left from the one before cannot pass
  // for a new answer.
  CIM_STATUS kiv(const char* method, const char* args = nullptr, uint32_t size = 0, char* out = nullptr) {
    word = 0xdead;
    return MeKivInvokeMethod(&record, "OEM_ORVO_KIV", method, args, size, out, &word);
  }

  ProviderRecord record;
  uint32_t word = 0;
};

// Runs each method with a mask that must be refused, then without rights, then with a mask that
// must pass. Reset, for instance, passes with 0x2 alone and is refused with 0x1FD, which is 0x1FF
// less that bit.
TEST_F(KivTest, RightBitPerMethod) {
  struct Case {
    const char* method;
    uint32_t needed;   // a mask that passes
    uint32_t refused;  // a mask that is refused (0 when none is)
  };
  const Case cases[] = {
      {"Reset", 0x2, 0x1FD},
      {"ResetConfiguration", 0x4, 0x1F9},
      {"GetSessionInfo", 0x1, 0x1FE},
      {"CloseSsn", 0x1FF, 0x1FE},
      {"GetCoredump", 0x100, 0xFF},
      {"DeleteCoredump", 0x100, 0xFF},
      {"ClearAsrScreen", 0x8, 0x1F7},
      {"GetProcessInfo", 0x100, 0xFF},
      {"GetBuildLog", 0x100, 0xFF},
      {"TestEmail", 0x80, 0x17F},
      {"TestTrap", 0x80, 0x17F},
      {"InitFirmwareUpdate", 0x2, 0x1FD},
      {"UpdateFirmware", 0x2, 0x1FD},
      {"CancelFirmwareUpdate", 0, 0},
      {"UpdateFirmwareFromTFTP", 0x2, 0x1FD},
      {"GetFirmwareUpdateStatus", 0x2, 0x1FD},
      {"GetFirmwareUpdateRollback", 0x2, 0x1FD},
      {"UninitFirmwareUpdate", 0, 0},
      {"UpdateEDID", 0x40, 0x200},
      {"GetKivTime", 0, 0},
  };
  for (const Case& c : cases) {
    // Both masks are 0 for methods that need no right; they have no refusal to check.
    if (c.refused != 0 || c.needed != 0) {
      g_mask.privilegeMask = c.refused;
      record.rights = &g_mask;
      g_k.calls.clear();
      EXPECT_EQ(kiv(c.method), CIM_STATUS_ACCESS_DENIED) << c.method;
      // The refusal has to come before the accessor: a denied Reset must not reach the controller.
      EXPECT_TRUE(g_k.calls.empty()) << c.method;
      record.rights = nullptr;
      EXPECT_EQ(kiv(c.method), CIM_STATUS_ACCESS_DENIED) << c.method << " without rights";
    }
    g_mask.privilegeMask = c.needed;
    // Methods that need no right run with null rights here, so they must not depend on the
    // pointer.
    record.rights = c.needed != 0 ? &g_mask : nullptr;
    // Only denial is ruled out. With no arguments, several methods that pass the rights check
    // still answer another error, such as 7 from InitFirmwareUpdate.
    EXPECT_NE(kiv(c.method), CIM_STATUS_ACCESS_DENIED) << c.method;
  }
  record.rights = &g_all;
  // Method names are matched with case: "Reset" is known, "reset" is not.
  EXPECT_EQ(kiv("reset"), CIM_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(MeKivInvokeMethod(&record, "", "Reset", nullptr, 0, nullptr, nullptr), 4u);
}

TEST_F(KivTest, ArgumentRulesPerMethod) {
  char out[256] = {};
  struct Case {
    const char* method;
    const char* args;
    // Whether the 256-byte output buffer is passed. Some methods refuse a request that brings one.
    bool output;
    CIM_STATUS status;
    // The one log entry expected, or empty when no logging accessor may be reached.
    const char* call;
  };
  // In CloseSsn, SessionID wins over User and User over All, giving modes 1, 2 and 3. Type is
  // required while SID falls back to 0 and ReasonCode to 1. ReasonCode=4294967296 is one above the
  // 32-bit range and is refused rather than wrapped to 0. For TFTP, a missing key takes the stored
  // setting, but a key with an empty value is refused.
  const Case cases[] = {
      {"Reset", nullptr, false, 0, "KivReset"},
      {"ResetConfiguration", nullptr, false, 0, "KivResetConfiguration"},
      {"CloseSsn", nullptr, false, 4, ""},
      {"CloseSsn", "Other=1", false, 4, ""},
      {"CloseSsn", "User=root,SessionID=12", false, 3, "KivCloseSession 1 12"},
      {"CloseSsn", "User=root", false, 3, "KivCloseSession 2 root"},
      {"CloseSsn", "All=1,User=root", false, 3, "KivCloseSession 2 root"},
      {"CloseSsn", "All=1", false, 3, "KivCloseSession 3 1"},
      {"CloseSsn", "All=TRUE", false, 4, ""},  // the value field holds 3 characters
      {"DeleteCoredump", "x=1", false, 4, ""},
      {"DeleteCoredump", nullptr, true, 4, ""},
      {"DeleteCoredump", nullptr, false, 0, "KivDeleteCoredump"},
      {"ClearAsrScreen", nullptr, true, 4, ""},
      {"ClearAsrScreen", nullptr, false, 0, "KivClearAsrScreen"},
      {"GetProcessInfo", "x=1", true, 4, ""},
      {"GetBuildLog", nullptr, true, 0, "text 256"},
      {"TestEmail", nullptr, false, 7, ""},
      {"TestEmail", "Index=3", false, 0, "test 3"},
      {"TestTrap", "Index=260", false, 0, "test 4"},
      {"InitFirmwareUpdate", nullptr, false, 7, ""},
      {"InitFirmwareUpdate", "SID=5", false, 7, ""},
      {"InitFirmwareUpdate", "Type=2", false, 0, "init 2 0"},
      {"InitFirmwareUpdate", "Type=2,SID=5", false, 0, "init 2 5"},
      {"UpdateFirmware", nullptr, false, 7, ""},
      {"UpdateFirmware", "FileName=/tmp/fw.d7", false, 0, "update /tmp/fw.d7"},
      {"CancelFirmwareUpdate", nullptr, false, 0, "cancel 1"},
      {"CancelFirmwareUpdate", "ReasonCode=9", false, 0, "cancel 9"},
      {"CancelFirmwareUpdate", "ReasonCode=x9", false, 4, ""},
      {"CancelFirmwareUpdate", "ReasonCode=4294967296", false, 4, ""},
      {"UpdateFirmwareFromTFTP", nullptr, false, 0, "tftp 192.0.2.7 /fw/image.d7"},
      {"UpdateFirmwareFromTFTP", "IpAddress=198.51.100.1,SourcePath=/a", false, 0, "tftp 198.51.100.1 /a"},
      {"UpdateFirmwareFromTFTP", "IpAddress=0.0.0.0", false, 4, ""},
      {"UpdateFirmwareFromTFTP", "IpAddress=,SourcePath=/a", false, 4, ""},
      {"UpdateFirmwareFromTFTP", "SourcePath=", false, 4, ""},
      {"GetFirmwareUpdateStatus", nullptr, false, 7, ""},
      {"GetFirmwareUpdateRollback", nullptr, false, 7, ""},
      {"UninitFirmwareUpdate", nullptr, false, 0, "KivUninitFirmwareUpdate"},
      {"UpdateEDID", nullptr, false, 0, "KivUpdateEdid"},
      {"GetKivTime", nullptr, false, 7, ""},
  };
  for (const Case& c : cases) {
    g_k.calls.clear();
    const CIM_STATUS status = kiv(c.method, c.args, c.output ? sizeof out : 0, c.output ? out : nullptr);
    // CloseSsn answers the accessor's own return value (3 here).
    g_k.result = 0;
    // 3 in the table marks requests that pass on the accessor's return value. The doubles return 0
    // during this loop, so 0 is expected for them.
    EXPECT_EQ(status, c.status == 3 ? 0u : c.status) << c.method << " " << (c.args ? c.args : "");
    if (c.call[0] != '\0') {
      // The whole log is compared, so a second accessor call would fail the test as well.
      EXPECT_EQ(g_k.calls, std::vector<std::string>{c.call}) << c.method;
    } else {
      EXPECT_TRUE(g_k.calls.empty()) << c.method << " " << (c.args ? c.args : "");
    }
  }
  // A stored TFTP setting that cannot be read: 1.
  g_k.tftpReadResult = 11;
  // SourcePath is missing, so the stored path is needed, and its failed read ends the request.
  EXPECT_EQ(kiv("UpdateFirmwareFromTFTP", "IpAddress=192.0.2.1"), CIM_STATUS_FAILED);
  // The close answers the accessor's return value, the controller's code in the word.
  g_k.result = 11;
  EXPECT_EQ(kiv("CloseSsn", "SessionID=4"), 11u);
  EXPECT_EQ(word, 77u);
}

TEST_F(KivTest, FirmwareUpdateStatusText) {
  // The reply carries the state whatever the accessor answers; only a
  // controller that gave no state leaves it empty.
  struct {
    uint32_t state, percent;
    AccessorStatus result;
    bool written;
    const char* reply;
  } cases[] = {
      {4, 40, 1, true, "Status=4,PercentComplete=40"},    // updating
      {7, 0, 1, true, "Status=7,PercentComplete=0"},      // idle
      {5, 100, 1, true, "Status=5,PercentComplete=100"},  // completed
      {8, 0, 0, true, "Status=8,PercentComplete=0"},      // unknown code
      {9, 0, 11, true, "Status=9,PercentComplete=0"},     // the controller resets
      {5, 0, 0, true, "Status=5,PercentComplete=0"},      // back after the reset
      {0, 0, 11, false, ""},                              // no answer at all
  };
  char out[256];
  for (const auto& c : cases) {
    g_k.fwState = c.state;
    g_k.fwPercent = c.percent;
    g_k.fwResult = c.result;
    g_k.fwStateWritten = c.written;
    // Filled with 'x' so that an empty reply must really be written: a buffer left alone would not
    // compare equal to "".
    memset(out, 'x', sizeof out);
    EXPECT_EQ(kiv("GetFirmwareUpdateStatus", nullptr, sizeof out, out), 0u) << c.reply;
    // The accessor's answer goes into the word, while the returned status stays 0 even for 11.
    EXPECT_EQ(word, c.result) << c.reply;
    EXPECT_STREQ(out, c.reply);
  }
  g_k.fwStateWritten = true;
  g_k.fwResult = 1;
  memset(out, 'x', sizeof out);
  EXPECT_EQ(kiv("GetFirmwareUpdateRollback", nullptr, sizeof out, out), 0u);
  EXPECT_EQ(word, 1u);
  // The double did write a state and a percentage, but the rollback request passes on only the
  // result word and an empty text.
  EXPECT_STREQ(out, "");
  // One byte below the 256 that the requests above passed.
  EXPECT_EQ(kiv("GetFirmwareUpdateStatus", nullptr, 255, out), 7u);
}

TEST_F(KivTest, TimeFormats) {
  struct Case {
    const char* seconds;
    const char* args;
    CIM_STATUS status;
    const char* text;
  };
  // 4294967295 is the largest 32-bit value and must give a date in 2106, so the seconds are not
  // taken as signed. An unknown format, or a second key beside Format, answers 7 but still leaves
  // the default text in the buffer. The names are matched with case, so "utc" counts as unknown.
  const Case cases[] = {
      {"0", nullptr, 0, "Thu Jan  1 00:00:00 1970"},
      {"0", "Format=UTC", 0, "Thu Jan  1 00:00:00 1970"},
      {"0", "Format=YYYYMMDDHHMMSS", 0, "19700101000000.000000"},
      {"1773480413", "Format=YYYYMMDDHHMMSS", 0, "20260314092653.000000"},
      {"4294967295", nullptr, 0, "Sun Feb  7 06:28:15 2106"},
      {"1773480413", "Format=utc", 7, "Sat Mar 14 09:26:53 2026"},
      {"1773480413", "Format=UTC,x=1", 7, "Sat Mar 14 09:26:53 2026"},
  };
  for (const Case& c : cases) {
    g_k.time = c.seconds;
    // 255 bytes is the smallest size accepted, as the 254-byte buffer after the loop shows.
    char out[255];
    memset(out, 0, sizeof out);
    EXPECT_EQ(kiv("GetKivTime", c.args, sizeof out, out), c.status) << c.seconds;
    EXPECT_STREQ(out, c.text) << c.seconds << " " << (c.args ? c.args : "");
  }
  char small[254] = {};
  EXPECT_EQ(kiv("GetKivTime", nullptr, sizeof small, small), 7u);
  g_k.result = 12;
  char out[255] = {};
  // The accessor's failure becomes status 1, and its own code 12 is kept in the word.
  EXPECT_EQ(kiv("GetKivTime", nullptr, sizeof out, out), 1u);
  EXPECT_EQ(word, 12u);
}

TEST_F(KivTest, SessionListThroughMethodBuffers) {
  // 40 rows set the upper limit for NumSessions in this test.
  SessionRow rows[40];
  char reply[16];
  MeMethodBuffers buffers;
  MeMethodBuffersInit(&buffers, reply, sizeof reply, rows, sizeof rows);
  char* out = reinterpret_cast<char*>(&buffers);
  EXPECT_EQ(kiv("GetSessionInfo", "NumSessions=32", sizeof buffers, out), 0u);
  EXPECT_STREQ(reply, "NumSessions=2");
  EXPECT_STREQ(rows[1].userName, "user2");
  EXPECT_EQ(g_k.calls, std::vector<std::string>{"KivGetSessionInfo (all) 32"});
  g_k.calls.clear();
  g_k.sessions = 0;
  EXPECT_EQ(kiv("GetSessionInfo", "NumSessions=40,UserName=root", sizeof buffers, out), 0u);
  // No sessions is a normal answer: the reply is still written, with a count of 0.
  EXPECT_STREQ(reply, "NumSessions=0");
  EXPECT_EQ(g_k.calls, std::vector<std::string>{"KivGetSessionInfo root 40"});
  // More rows than the array holds, or no rows at all: refused before the accessor.
  g_k.calls.clear();
  EXPECT_EQ(kiv("GetSessionInfo", "NumSessions=41", sizeof buffers, out), 4u);
  // 65576 is 65536 + 40. Cut to 16 bits it would become 40 and fit the array, so the limit must be
  // checked on the full number.
  EXPECT_EQ(kiv("GetSessionInfo", "NumSessions=65576", sizeof buffers, out), 4u);
  EXPECT_EQ(kiv("GetSessionInfo", "NumSessions=-1", sizeof buffers, out), 4u);
  EXPECT_EQ(kiv("GetSessionInfo", "UserName=root", sizeof buffers, out), 4u);
  EXPECT_EQ(kiv("GetSessionInfo", nullptr, sizeof buffers, out), 4u);
  // Has the size of the record but was not set up by MeMethodBuffersInit, so the right length
  // alone is not enough.
  char plain[sizeof buffers] = {};
  EXPECT_EQ(kiv("GetSessionInfo", "NumSessions=32", sizeof plain, plain), 4u);  // no record
  EXPECT_EQ(kiv("GetSessionInfo", "NumSessions=32", sizeof buffers - 1, out), 4u);
  MeMethodBuffers shortReply;
  // 15 bytes are refused although "NumSessions=2" needs only 14 with its end. The check goes by a
  // fixed minimum and not by the actual text; 16 bytes passed above.
  MeMethodBuffersInit(&shortReply, reply, 15, rows, sizeof rows);
  EXPECT_EQ(kiv("GetSessionInfo", "NumSessions=32", sizeof shortReply, reinterpret_cast<char*>(&shortReply)), 4u);
  // None of the refused requests above may have reached the accessor.
  EXPECT_TRUE(g_k.calls.empty());
  // An accessor failure leaves the reply as it was.
  g_k.result = 11;
  strcpy(reply, "untouched");
  EXPECT_EQ(kiv("GetSessionInfo", "NumSessions=32", sizeof buffers, out), 0u);
  // The request itself counts as carried out, with status 0; the failure shows only in the word.
  EXPECT_EQ(word, 11u);
  EXPECT_STREQ(reply, "untouched");
}

TEST_F(KivTest, CoredumpLengthBoundByTheBuffer) {
  // The last 16 bytes lie beyond the size given to the record and serve as a guard area.
  std::vector<char> dump(65535 + 16, '#');
  MeMethodBuffers buffers;
  MeMethodBuffersInit(&buffers, nullptr, 0, dump.data(), 65535);
  char* out = reinterpret_cast<char*>(&buffers);
  EXPECT_EQ(kiv("GetCoredump", "Length=65535", sizeof buffers, out), 0u);
  EXPECT_STREQ(dump.data(), "core");
  // One more than the buffer holds. The request before it, with a length equal to the size, is
  // accepted.
  EXPECT_EQ(kiv("GetCoredump", "Length=65536", sizeof buffers, out), 4u);
  // A Buffer number in the arguments does not stand in for the output record; without one the
  // request is refused.
  EXPECT_EQ(kiv("GetCoredump", "Buffer=140737488355328,Length=100", 0, nullptr), 4u);
  EXPECT_EQ(kiv("GetCoredump", nullptr, sizeof buffers, out), 4u);
  // Of the four requests, only the first reached the accessor.
  EXPECT_EQ(g_k.calls, std::vector<std::string>{"KivGetCoredump 65535"});
  // The guard bytes must be unchanged.
  for (size_t i = 65535; i < dump.size(); ++i) ASSERT_EQ(dump[i], '#');
}

TEST_F(KivTest, KivTimeProperty) {
  // The base read goes through the property table; the record here has none,
  // so the shared operation refuses before any conversion.
  char buffer[64] = {};
  EXPECT_EQ(MeKivGetProperty(&record, "OEM_ORVO_KIV", "KivTime", sizeof buffer, buffer), 1u);
  // Both table rows use this getter, so the test can show that the provider converts KivTime and
  // passes Name through as it is. 86400 seconds is one day, hence 2 January 1970.
  static uint32_t (*const getter)(char*, uint16_t) = [](char* b, uint16_t s) -> uint32_t {
    snprintf(b, s, "%s", "86400");
    return 0;
  };
  // The row of null pointers ends the table.
  const ProviderPropertyRow table[] = {
      {"KivTime", getter, nullptr}, {"Name", getter, nullptr}, {nullptr, nullptr, nullptr}};
  record.propertyTable = table;
  EXPECT_EQ(MeKivGetProperty(&record, "OEM_ORVO_KIV", "KivTime", sizeof buffer, buffer), 0u);
  EXPECT_STREQ(buffer, "Fri Jan  2 00:00:00 1970");
  EXPECT_EQ(MeKivGetProperty(&record, "OEM_ORVO_KIV", "Name", sizeof buffer, buffer), 0u);
  EXPECT_STREQ(buffer, "86400");
  // The date text has 24 characters and needs 25 bytes with its end, yet 26 is the least accepted.
  // That is the size of the standard ctime form, which adds a line break.
  char tight[26] = {};
  EXPECT_EQ(MeKivGetProperty(&record, "OEM_ORVO_KIV", "KivTime", sizeof tight, tight), 0u);
  char small[25] = {};
  EXPECT_EQ(MeKivGetProperty(&record, "OEM_ORVO_KIV", "KivTime", sizeof small, small), 4u);
}

TEST_F(KivTest, ServerPower) {
  struct Case {
    const char* method;
    const char* args;
    AccessorStatus accessor;
    CIM_STATUS status;
    const char* call;
  };
  // Null and empty arguments both mean a plain reboot, 0; "PowerCycle", with or without "Mode=",
  // gives 1, and other text is refused. Stop does not look at its arguments. An accessor failure
  // such as 11 is reduced to status 1.
  const Case cases[] = {
      {"Reset", nullptr, 0, 0, "SystemReboot 0"},
      {"Reset", "", 0, 0, "SystemReboot 0"},
      {"Reset", "Mode=PowerCycle", 0, 0, "SystemReboot 1"},
      {"Reset", "PowerCycle", 11, 1, "SystemReboot 1"},
      {"Reset", nullptr, 11, 1, "SystemReboot 0"},
      {"Reset", "Graceful", 0, 4, ""},
      {"Stop", "ignored", 0, 0, "SystemShutdown"},
      {"Stop", nullptr, 11, 1, "SystemShutdown"},
      {"Start", nullptr, 0, 0, "SystemStart"},
      {"Start", nullptr, 11, 1, "SystemStart"},
      {"PowerOn", nullptr, 0, 7, ""},
  };
  for (const Case& c : cases) {
    g_k.calls.clear();
    g_k.result = c.accessor;
    // Set to a value other than 0 so that the check below shows the word being cleared on refusals
    // and failures too.
    word = 5;
    EXPECT_EQ(MeSystemInvokeMethod(&record, "", c.method, c.args, 0, nullptr, &word), c.status)
        << c.method << " " << (c.args ? c.args : "(none)");
    EXPECT_EQ(word, 0u);
    if (c.call[0] != '\0') {
      EXPECT_EQ(g_k.calls, std::vector<std::string>{c.call});
    } else {
      EXPECT_TRUE(g_k.calls.empty());
    }
  }
  // 0x1EF is 0x1FF without 0x10, the bit that Start needs.
  g_mask.privilegeMask = 0x1EF;
  record.rights = &g_mask;
  EXPECT_EQ(MeSystemInvokeMethod(&record, "", "Start", nullptr, 0, nullptr, &word), 2u);
  record.rights = nullptr;
  EXPECT_EQ(MeSystemInvokeMethod(&record, "", "Start", nullptr, 0, nullptr, &word), 2u);
  // The rights are still null here, but the answer is 4 and not 2, so the missing result word is
  // noticed before the rights are checked.
  EXPECT_EQ(MeSystemInvokeMethod(&record, "", "Start", nullptr, 0, nullptr, nullptr), 4u);
}

TEST_F(KivTest, NicDiagnostics) {
  struct Case {
    const char* method;
    const char* args;
    uint32_t mask;
    CIM_STATUS status;
    uint32_t word;
  };
  // SendPing and GetInterfaceInfo accept 0x2, and SendPing accepts 0x100 as well, whereas
  // GetArpInfo is refused with 0x2. A word of 2 is the doubles' own answer, so it shows that the
  // accessor was reached; refused requests give 0.
  const Case cases[] = {
      {"SendPing", "192.0.2.1", 0x100, 0, 2},
      {"SendPing", "192.0.2.1", 0x2, 0, 2},
      {"SendPing", "192.0.2.1", 0x1, 2, 0},
      {"SendPing", nullptr, 0x2, 7, 0},
      {"Reset", nullptr, 0x1, 7, 0},  // no reset is performed
      {"Reset", nullptr, 0x2, 2, 0},
      {"GetInterfaceInfo", nullptr, 0x2, 0, 2},
      {"GetInterfaceInfo", nullptr, 0x1, 2, 0},
      {"GetArpInfo", nullptr, 0x100, 0, 2},
      {"GetArpInfo", nullptr, 0x2, 2, 0},
      {"GetNetworkInfo", nullptr, 0x100, 0, 2},
      {"GetTeamingInfo", nullptr, 0x1, 0, 2},
      {"GetTeamingInfo", nullptr, 0x100, 2, 0},
      {"Other", nullptr, 0x1FF, 7, 0},
  };
  char out[64];
  for (const Case& c : cases) {
    g_mask.privilegeMask = c.mask;
    record.rights = &g_mask;
    // Neither 0 nor 2, so a word that was never written fails the check.
    word = 9;
    EXPECT_EQ(MeNicInvokeMethod(&record, "", c.method, c.args, sizeof out, out, &word), c.status)
        << c.method << " mask " << c.mask;
    EXPECT_EQ(word, c.word) << c.method;
  }
}

TEST_F(KivTest, MessageLogs) {
  struct Case {
    const char* path;
    const char* method;
    CIM_STATUS status;
    uint32_t word;
  };
  // The path must hold the key Name and nothing else; another key, a second key or no key gives 4.
  // For TRACELOG the accessor's 2 goes into the word and the status stays 0.
  const Case cases[] = {
      {"OEM_ORVO_MessageLog.Name=SEL", "Clear", 0, 0},      {"OEM_ORVO_MessageLog.Name=KIVLOG", "Clear", 0, 0},
      {"OEM_ORVO_MessageLog.Name=TRACELOG", "Clear", 0, 2}, {"OEM_ORVO_MessageLog.Name=OTHER", "Clear", 4, 0},
      {"OEM_ORVO_MessageLog.Name=SEL", "Erase", 4, 0},      {"OEM_ORVO_MessageLog.Log=SEL", "Clear", 4, 0},
      {"OEM_ORVO_MessageLog.Name=SEL,X=1", "Clear", 4, 0},  {"OEM_ORVO_MessageLog", "Clear", 4, 0},
  };
  for (const Case& c : cases) {
    word = 9;
    EXPECT_EQ(MeMessageLogInvokeMethod(&record, c.path, c.method, nullptr, 0, nullptr, &word), c.status) << c.path;
    EXPECT_EQ(word, c.word) << c.path;
  }
  // One entry for each successful clear: the refused SEL requests add none, and the trace log
  // double does not log. The extra parentheses keep the comma in the list from splitting the
  // macro's arguments.
  EXPECT_EQ(g_k.calls, (std::vector<std::string>{"SelClear", "KivlogClear"}));
  // 0x1FF without 0x8, the bit that Clear needs.
  g_mask.privilegeMask = 0x1F7;
  record.rights = &g_mask;
  EXPECT_EQ(MeMessageLogInvokeMethod(&record, "OEM_ORVO_MessageLog.Name=SEL", "Clear", nullptr, 0, nullptr, &word), 2u);
  record.rights = nullptr;
  // Null rights give 4 here, unlike the controller and power methods, which answer 2.
  EXPECT_EQ(MeMessageLogInvokeMethod(&record, "OEM_ORVO_MessageLog.Name=SEL", "Clear", nullptr, 0, nullptr, &word), 4u);
  record.rights = &g_all;

  char value[16];
  g_k.selCount = 15;
  EXPECT_EQ(MeMessageLogGetProperty(&record, "OEM_ORVO_MessageLog.Name=SEL", "NumRecords", sizeof value, value), 0u);
  EXPECT_STREQ(value, "15");
  // "15" needs three bytes with its end, so a size of 2 is too small.
  EXPECT_EQ(MeMessageLogGetProperty(&record, "OEM_ORVO_MessageLog.Name=SEL", "NumRecords", 2, value), 504u);
  EXPECT_EQ(MeMessageLogGetProperty(&record, "OEM_ORVO_MessageLog.Name=TRACELOG", "Name", sizeof value, value), 0u);
  EXPECT_STREQ(value, "TRACELOG");
  EXPECT_EQ(MeMessageLogGetProperty(&record, "OEM_ORVO_MessageLog.Name=SEL", "Size", sizeof value, value), 6u);
  // An unknown log gives 1 when a property is read, but 4 when it is to be cleared.
  EXPECT_EQ(MeMessageLogGetProperty(&record, "OEM_ORVO_MessageLog.Name=BOOT", "Name", sizeof value, value), 1u);
  g_k.result = 11;
  EXPECT_EQ(MeMessageLogGetProperty(&record, "OEM_ORVO_MessageLog.Name=KIVLOG", "NumRecords", sizeof value, value), 1u);
  g_mask.privilegeMask = 0x2;
  record.rights = &g_mask;
  // The count double still fails with 11, which would give 1. The answer 2 shows that the rights
  // are checked before the count is read.
  EXPECT_EQ(MeMessageLogGetProperty(&record, "OEM_ORVO_MessageLog.Name=SEL", "NumRecords", sizeof value, value), 2u);
}

// Collects the known properties in a fixed order and leaves out those that are not set. One
// comparison then covers both the values and the absence of a property, such as LogData for
// KIVLOG.
std::vector<std::pair<std::string, std::string>> properties(Instance* instance) {
  std::vector<std::pair<std::string, std::string>> all;
  for (const char* name : {"LogName", "RecordNum", "Timestamp", "Source", "Severity", "Description", "LogData"}) {
    const char* v = InstanceGetPropertyValue(instance, name);
    if (v != nullptr) all.emplace_back(name, v);
  }
  return all;
}

TEST_F(KivTest, LogRecordGolden) {
  alignas(void*) char storage[2048];
  Instance* instance = ObjMgrInitInstance(storage, sizeof storage);
  ASSERT_NE(instance, nullptr);
  // The keys stand in the other order than in the later paths; both orders are accepted.
  ASSERT_EQ(MeLogRecordGetInstance(&record, "OEM_ORVO_LogRecord.RecordNum=2,LogName=SEL", nullptr, instance), 0u);
  using P = std::vector<std::pair<std::string, std::string>>;
  // The double gives no source for a SEL event, so "system" comes from the provider. The
  // accessor's 20260314092653.000000 is turned into month/day/year.
  EXPECT_EQ(properties(instance),
            (P{{"LogName", "SEL"},
               {"RecordNum", "2"},
               {"Timestamp", "03/14/2026 09:26:53"},
               {"Source", "system"},
               {"Severity", "3"},
               {"Description", "Drive Slot sensor, drive fault was asserted"},
               {"LogData", "0x00 0x11 0x22 0x33 0x44 0x55 0x66 0x77 0x88 0x99 0xaa 0xbb 0xcc 0xdd 0xee 0xff"}}));

  instance = ObjMgrInitInstance(storage, sizeof storage);
  // A third key is allowed when it is TimestampFormat; with this format the accessor's date is
  // passed on unchanged.
  ASSERT_EQ(MeLogRecordGetInstance(&record, "OEM_ORVO_LogRecord.LogName=SEL,RecordNum=3,TimestampFormat=YYYYMMDDHHMMSS",
                                   nullptr, instance),
            0u);
  EXPECT_STREQ(InstanceGetPropertyValue(instance, "Timestamp"), "20260314092653.000000");

  // Times that are no date: before the clock was set, and a record that has no time stamp.
  const struct {
    const char *date, *shown;
  } texts[] = {{"System Boot", "<System Boot>"}, {"Not Applicable", "Not Applicable"}};
  // These texts must not go through the date conversion. "System Boot" gains angle brackets, "Not
  // Applicable" stays as it is.
  for (const auto& t : texts) {
    g_k.selDate = t.date;
    instance = ObjMgrInitInstance(storage, sizeof storage);
    ASSERT_EQ(MeLogRecordGetInstance(&record, "OEM_ORVO_LogRecord.LogName=SEL,RecordNum=1", nullptr, instance), 0u)
        << t.date;
    EXPECT_STREQ(InstanceGetPropertyValue(instance, "Timestamp"), t.shown);
  }

  instance = ObjMgrInitInstance(storage, sizeof storage);
  // RecordNum=02 is read as the number 2, as the log entry "records 2 1" shows, but the property
  // repeats the path's own text "02".
  ASSERT_EQ(MeLogRecordGetInstance(&record, "OEM_ORVO_LogRecord.LogName=KIVLOG,RecordNum=02", nullptr, instance), 0u);
  EXPECT_EQ(properties(instance), (P{{"LogName", "KIVLOG"},
                                     {"RecordNum", "02"},
                                     {"Timestamp", "Sat Mar 14 2026 09:26:53"},
                                     {"Source", "login"},
                                     {"Severity", "255"},
                                     {"Description", "Session opened for root from 192.0.2.5"}}));
  EXPECT_EQ(g_k.calls.back(), "records 2 1");

  // A line the reader skipped (no record filled): no such record, nothing added.
  for (const char* log : {"KIVLOG", "TRACELOG"}) {
    g_k.logSkipped = true;
    // Set up again so that properties of the record before do not hide one added by mistake.
    instance = ObjMgrInitInstance(storage, sizeof storage);
    const std::string path = std::string("OEM_ORVO_LogRecord.LogName=") + log + ",RecordNum=1";
    EXPECT_EQ(MeLogRecordGetInstance(&record, path.c_str(), nullptr, instance), CIM_STATUS_NOT_FOUND) << log;
    EXPECT_TRUE(properties(instance).empty()) << log;
  }
}

TEST_F(KivTest, LogRecordRefusals) {
  struct Case {
    const char* path;
    CIM_STATUS status;
  };
  // The limits come from the default counts, 3 for SEL and 2 for KIVLOG, and numbering starts at
  // 1. Four keys are one too many. An unknown log name gives 1, while a wrong number or key gives
  // 4.
  const Case cases[] = {
      {"OEM_ORVO_LogRecord.LogName=SEL,RecordNum=4", 4},  // one above the count
      {"OEM_ORVO_LogRecord.LogName=SEL,RecordNum=0", 4},
      {"OEM_ORVO_LogRecord.LogName=KIVLOG,RecordNum=3", 4},
      {"OEM_ORVO_LogRecord.LogName=SEL", 4},
      {"OEM_ORVO_LogRecord.LogName=SEL,Number=1", 4},
      {"OEM_ORVO_LogRecord.LogName=SEL,RecordNum=1,A=1,B=2", 4},
      {"OEM_ORVO_LogRecord.LogName=BOOT,RecordNum=1", 1},
      {"OEM_ORVO_LogRecord", 4},
  };
  for (const Case& c : cases) {
    alignas(void*) char storage[2048];
    Instance* instance = ObjMgrInitInstance(storage, sizeof storage);
    g_k.calls.clear();
    EXPECT_EQ(MeLogRecordGetInstance(&record, c.path, nullptr, instance), c.status) << c.path;
    EXPECT_TRUE(g_k.calls.empty()) << c.path;  // no record was read
  }
  // Unlike the two fixed texts in LogRecordGolden, a date of only four characters ends the request
  // with 1.
  g_k.selDate = "2026";  // cannot be shown as a date
  alignas(void*) char storage[2048];
  Instance* instance = ObjMgrInitInstance(storage, sizeof storage);
  EXPECT_EQ(MeLogRecordGetInstance(&record, "OEM_ORVO_LogRecord.LogName=SEL,RecordNum=1", nullptr, instance), 1u);
  // A full Instance: the add's status.
  alignas(void*) char tiny[160];
  instance = ObjMgrInitInstance(tiny, sizeof tiny);
  ASSERT_NE(instance, nullptr);
  // A valid date again, so that the request gets past the conversion and fails for lack of room.
  g_k.selDate = "20260314092653.000000";
  EXPECT_EQ(MeLogRecordGetInstance(&record, "OEM_ORVO_LogRecord.LogName=SEL,RecordNum=1", nullptr, instance), 504u);
  // Bit 0x2 alone does not allow a log record to be read.
  g_mask.privilegeMask = 0x2;
  record.rights = &g_mask;
  EXPECT_EQ(MeLogRecordGetInstance(&record, "OEM_ORVO_LogRecord.LogName=SEL,RecordNum=1", nullptr, instance), 2u);
}

TEST_F(KivTest, Sensors) {
  struct Case {
    const char* path;
    CIM_STATUS status;
  };
  // Valid indexes run from 1 to 4, the count given by the double; 0 and 5 give 6. Index 2 exists,
  // but reading it as a whole Instance is answered with 7. A path without any key gives 503, one
  // with a wrong or extra key gives 4.
  const Case cases[] = {
      {"OEM_ORVO_Sensor.Index=0", 6}, {"OEM_ORVO_Sensor.Index=5", 6}, {"OEM_ORVO_Sensor.Index=2", 7},
      {"OEM_ORVO_Sensor.Index=x", 4}, {"OEM_ORVO_Sensor.Id=1", 4},    {"OEM_ORVO_Sensor.Index=1,A=2", 4},
      {"OEM_ORVO_Sensor", 503},
  };
  for (const Case& c : cases) {
    alignas(void*) char storage[1024];
    Instance* instance = ObjMgrInitInstance(storage, sizeof storage);
    EXPECT_EQ(MeSensorGetInstance(&record, c.path, nullptr, instance), c.status) << c.path;
  }
  // The sensor count accessor of this controller interface fails: 6.
  MeProviderCallsReset();
  char value[16];
  EXPECT_EQ(MeSensorGetProperty(&record, "OEM_ORVO_Sensor.Index=1", "Name", sizeof value, value), 6u);
}

}  // namespace

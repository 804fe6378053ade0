// The interface table, start and stop counting, transport selection, the
// session record, the retry wrapper and both status-text tables.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "legacy/libkiv.h"
#include "legacy/message/spcmp.h"
#include "legacy/os/okivos.h"
#include "legacy/os/oscommon.h"
#include "legacy/transports.h"

using namespace kivlegacy;

namespace {

// The start count belongs to the process and each stop lowers it by one, so a test that started
// twice or ended early needs repeated stops to reach zero.
void stopFully() {
  while (libkivInitializeCount() > 0) libkivUninit();
}

// Library state is global: the start count, the selected transport and its function table. Both
// ends of a test therefore bring the library back to stopped and transport 0, whatever the test
// before it left behind.
class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    stopFully();
    libkivSetTransport(0);
  }
  void TearDown() override {
    stopFully();
    libkivSetTransport(0);
  }
};

// Returns the text for a code, up to its terminator. The buffer is filled with 'Z' first, so a
// text left unterminated or unwritten shows up as stray letters instead of looking right by luck.
std::string message(int code, uint32_t size = 256) {
  std::vector<char> out(size, 'Z');
  EXPECT_EQ(0, okivGetErrorMessage(code, out.data(), size));
  return std::string(out.data());
}

}  // namespace

TEST_F(Library, InterfaceOnlyForItsSignature) {
  EXPECT_EQ(nullptr, libkivGetInterface(0));
  // This value differs from the accepted signature in its last digit only, so a near miss has to
  // be refused too.
  EXPECT_EQ(nullptr, libkivGetInterface(0x39864902));
  const LIBKIV_INTERFACE* t = libkivGetInterface(0x39864901);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(4u, t->version);
  EXPECT_EQ(0u, t->reserved);
  EXPECT_EQ(104u, t->size);
  // Comparing addresses shows that the functions sit in their proper slots; the loop below could
  // only tell that a slot is not null.
  EXPECT_EQ(&libkivInit, t->libkivInit);
  EXPECT_EQ(&spcmpObjectIdGet, t->spcmpObjectIdGet);
  EXPECT_EQ(&okivGetErrorMessage, t->okivGetErrorMessage);
  EXPECT_EQ(&spcmpTcpGetSupportedTransport, t->spcmpTcpGetSupportedTransport);
  EXPECT_EQ(&libkivSetOutputEnable, t->libkivSetOutputEnable);
  // Every slot is filled.
  const void* const* slots = reinterpret_cast<const void* const*>(&t->libkivInit);
  // Walks the table as an array of 23 pointers starting at the libkivInit member, so it relies on
  // these members lying next to each other. A failure names the slot counted from 1.
  for (int i = 0; i < 23; ++i) EXPECT_NE(nullptr, slots[i]) << "slot " << i + 1;
}

TEST_F(Library, OperationsBeforeStartRefuse) {
  char out[16];
  // A value no call would produce by chance: finding it unchanged proves that a refused call
  // leaves the firmware status alone.
  int fw = 1234;
  EXPECT_EQ(513, spcmpObjectIdGet(3, 1, 2, 0, out, sizeof out, &fw));
  EXPECT_EQ(1234, fw);
  EXPECT_EQ(513, spcmpObjectIdSet(3, 1, 2, 0, "v", &fw));
  EXPECT_EQ(513, spcmpObjectName(3, "getniccfg", out, sizeof out, &fw));
  EXPECT_EQ(1234, fw);
  EXPECT_EQ(513, okivSetHostnameOnKiv(3, "h"));
  EXPECT_EQ(513, okivGetInBandIpAddress(3, out));
  // The firmware update has its own answer before a start, 512, where the other calls here return
  // 513.
  EXPECT_EQ(512, okivFwUpdate(3, "a", "b", "c"));
}

// Two starts need two stops: the count goes 2, 1, 0, and calls are refused with 513 only once it
// reaches 0.
TEST_F(Library, StartStopCounting) {
  ASSERT_EQ(0, libkivInit());
  ASSERT_EQ(0, libkivInit());
  EXPECT_EQ(2u, libkivInitializeCount());
  libkivUninit();
  EXPECT_EQ(1u, libkivInitializeCount());
  char out[16];
  int fw = 0;
  // Still running: the call reaches the transport (no service here: 520).
  OSCommonPipeSetSocketFolder("/nonexistent-kl39");
  // Only 513 is ruled out, since the point is that the call got past the start check. The folder
  // that does not exist keeps a service on the test machine from answering.
  EXPECT_NE(513, spcmpObjectName(3, "x", out, sizeof out, &fw));
  libkivUninit();
  EXPECT_EQ(0u, libkivInitializeCount());
  EXPECT_EQ(513, spcmpObjectName(3, "x", out, sizeof out, &fw));
  libkivUninit();  // a stop without a start does nothing
  EXPECT_EQ(0u, libkivInitializeCount());
  // The socket folder is global and the fixture does not reset it, so the default is put back here
  // for later tests.
  OSCommonPipeSetSocketFolder(nullptr);
}

// Setting the record succeeds, and the missing host name is noticed only when the library starts.
TEST_F(Library, FailedStartLeavesCountAtZero) {
  // The XML transport refuses a record without a usable host name.
  OKIV_TRANSPORT_INFO info = libkivDefaultSessionInfo();
  info.transportType = 4;
  ASSERT_EQ(0, okivSetTransportSessionInfo(&info));
  EXPECT_EQ(514, libkivInit());
  // Had the failed start been counted, the next one could pass for a nested start instead of
  // reporting the error again.
  EXPECT_EQ(0u, libkivInitializeCount());
  EXPECT_EQ(514, libkivInit());  // tried again in full
  EXPECT_EQ(0u, libkivInitializeCount());
}

// Record types and transport indexes are different numbers: type 3 selects index 1 and type 4
// index 2. Types 1 and 5 are refused with 517, and a refusal leaves the earlier selection in
// place.
TEST_F(Library, SessionRecordSelectsAndCopies) {
  EXPECT_EQ(514, okivSetTransportSessionInfo(nullptr));

  OKIV_TRANSPORT_INFO info = libkivDefaultSessionInfo();
  info.transportType = 1;
  EXPECT_EQ(517, okivSetTransportSessionInfo(&info));
  EXPECT_EQ(0u, libkivSelectedTransport());

  info.transportType = 3;
  info.qelType = 3;
  info.loginKind = 3;
  std::strcpy(info.hostName, "127.0.39.1");
  std::strcpy(info.userName, "admin");
  std::strcpy(info.password, "secret");
  ASSERT_EQ(0, okivSetTransportSessionInfo(&info));
  EXPECT_EQ(1u, libkivSelectedTransport());
  // The whole record is compared byte by byte, including what lies behind the string terminators,
  // so no field can be dropped from the copy unnoticed.
  EXPECT_EQ(0, std::memcmp(&info, &spcmpTcpSessionInfo(), sizeof info));
  EXPECT_EQ(&spcmpTcpObjectIdGet, libkivTransport.transportObjectIdGet);
  EXPECT_EQ(&spcmpTcpGetFile, libkivTransport.transportGetFile);

  info.transportType = 4;
  info.port = 8443;
  ASSERT_EQ(0, okivSetTransportSessionInfo(&info));
  EXPECT_EQ(2u, libkivSelectedTransport());
  EXPECT_EQ(0, std::memcmp(&info, &xmlTcpSessionInfo(), sizeof info));
  // The TCP transport's copy is its own.
  EXPECT_EQ(3u, spcmpTcpSessionInfo().transportType);

  info.transportType = 5;
  EXPECT_EQ(517, okivSetTransportSessionInfo(&info));
  EXPECT_EQ(2u, libkivSelectedTransport());
  // Here the argument is a transport index, not a record type: 3 is out of range although a record
  // of type 3 is accepted.
  EXPECT_EQ(517, libkivSetTransport(3));
  EXPECT_EQ(2u, libkivSelectedTransport());
}

// Every byte of the record is 'A', so none of its strings has an end. The stored copy must supply
// one, which leaves 21 characters of host name and 255 each of user name and password.
TEST_F(Library, SessionCopyIsAlwaysTerminated) {
  OKIV_TRANSPORT_INFO info;
  std::memset(&info, 'A', sizeof info);
  info.transportType = 3;
  ASSERT_EQ(0, okivSetTransportSessionInfo(&info));
  EXPECT_EQ(21u, std::strlen(spcmpTcpSessionInfo().hostName));
  EXPECT_EQ(255u, std::strlen(spcmpTcpSessionInfo().userName));
  EXPECT_EQ(255u, std::strlen(spcmpTcpSessionInfo().password));
  // The default record still has its own login kind, so storing a session did not write into it.
  EXPECT_EQ(1u, libkivDefaultSessionInfo().loginKind);
}

// The library is never started here, so the argument checks seen below also answer while it is
// stopped.
TEST_F(Library, FileSlotsFollowTheTransport) {
  // Each transport's own transfers (their runs are in the transfer tests).
  libkivSetTransport(0);
  EXPECT_EQ(&okivSpcmpGetFile, libkivTransport.transportGetFile);
  EXPECT_EQ(514, okivGetFile(3, nullptr, "f"));
  libkivSetTransport(1);
  EXPECT_EQ(&spcmpTcpPutFile, libkivTransport.transportPutFile);
  // The same null name gives 514 on transport 0 but 553 on this one, so the code depends on the
  // transport selected.
  EXPECT_EQ(553, okivGetFile(3, nullptr, "f"));
  libkivSetTransport(2);
  EXPECT_EQ(&xmlTcpGetFile, libkivTransport.transportGetFile);
  EXPECT_EQ(514, okivPutFile(3, "x", nullptr));
  libkivSetTransport(0);
}

TEST_F(Library, ArgumentChecks) {
  // A stopped library refuses calls with 513, so it has to run before the argument errors can be
  // told apart. Each call below then spoils a single argument.
  ASSERT_EQ(0, libkivInit());
  char out[8];
  int fw = 0;
  EXPECT_EQ(514, spcmpObjectName(3, nullptr, out, 8, &fw));
  EXPECT_EQ(514, spcmpObjectName(3, "x", nullptr, 8, &fw));
  EXPECT_EQ(514, spcmpObjectName(3, "x", out, 0, &fw));
  EXPECT_EQ(514, spcmpObjectName(3, "x", out, 8, nullptr));
  EXPECT_EQ(514, spcmpObjectIdGet(3, 1, 1, 0, nullptr, 8, &fw));
  EXPECT_EQ(514, spcmpObjectIdGet(3, 1, 1, 0, out, 0, &fw));
  EXPECT_EQ(514, spcmpObjectIdSet(3, 1, 1, 0, nullptr, &fw));
  EXPECT_EQ(514, spcmpObjectIdSet(3, 1, 1, 0, "v", nullptr));
  // Local object writes take indexes 0 to 16 only.
  EXPECT_EQ(514, spcmpObjectIdSet(3, 8, 3, 17, "v", &fw));
  // A negative index is refused just like 17, so the range is checked at both ends.
  EXPECT_EQ(514, spcmpObjectIdSet(3, 8, 3, -1, "v", &fw));
}

// ---------------------------------------------------------------- retry wrapper

namespace {

// A scripted transport: each call takes the next step.
struct Step {
  // The transport's own result, where 0 means that the exchange worked.
  int status;
  bool wrote;  // a byte of the request went out before the failure
  // The firmware status handed out through the pointer. It is separate from the transport result:
  // a step can succeed with 0 and still carry 49.
  int fw;
};
// Shared by the three scripted functions. It must hold at least one step, since the last index is
// computed as size minus 1.
std::vector<Step> g_script;
size_t g_calls = 0;

// Takes the next step, and repeats the last one once the script has run out. A script with the
// single step 527 therefore fails on every attempt, which lets the wrapper's own limit end the
// loop.
int scripted() {
  Step s = g_script[g_calls < g_script.size() ? g_calls : g_script.size() - 1];
  ++g_calls;
  // Tells the library that part of the request went out, as the wrapper needs this to decide
  // whether a second try could carry out a write or command twice.
  if (s.wrote) libkivNoteRequestWritten();
  return s.status;
}
// scripted() has already moved the counter on, so the step just taken is at g_calls - 1, held to
// the last index in the same way.
int scriptName(int, const char*, char*, int, int* fw) {
  int st = scripted();
  *fw = g_script[g_calls - 1 < g_script.size() ? g_calls - 1 : g_script.size() - 1].fw;
  return st;
}
// Reads and writes share the script and the counter; only the parameter lists differ, to fit their
// slots.
int scriptGet(int, int, int, int, char*, int, int* fw) { return scriptName(0, nullptr, nullptr, 0, fw); }
int scriptSet(int, int, int, int, const char*, int* fw) { return scriptName(0, nullptr, nullptr, 0, fw); }

}  // namespace

// Reads are tried up to three times even after the request went out, because repeating them
// changes nothing. Writes and commands are tried again only while no byte has left. The status
// returned is that of the last attempt, and a firmware status is an answer, so it is not retried.
TEST_F(Library, RetryPolicy) {
  enum Op { Get, Set, Cmd };
  struct Case {
    const char* name;
    Op op;
    std::vector<Step> script;
    // How many attempts the wrapper must make, which also shows that later script steps were left
    // untouched.
    size_t calls;
    int status;
    int fw;
  };
  std::vector<Case> cases = {
      {"read retried after a sent request", Get, {{521, true, 0}, {521, true, 0}, {0, true, 7}}, 3, 0, 7},
      {"read fails three times", Get, {{520, false, 0}, {530, true, 0}, {523, true, 0}}, 3, 523, 0},
      {"read succeeds at once", Get, {{0, true, 0}}, 1, 0, 0},
      {"firmware status is not retried", Get, {{0, true, 49}}, 1, 0, 49},
      {"write before the frame is retried", Set, {{520, false, 0}, {527, false, 0}, {0, true, 0}}, 3, 0, 0},
      {"write after the frame is not resent", Set, {{521, true, 0}, {0, true, 0}}, 1, 521, 0},
      {"write fails before the frame thrice", Set, {{527, false, 0}}, 3, 527, 0},
      {"command after the frame is not resent", Cmd, {{530, true, 0}, {0, true, 0}}, 1, 530, 0},
      {"command before the frame is retried", Cmd, {{520, false, 0}, {0, true, 3}}, 2, 0, 3},
      {"command: retried, then sent and lost", Cmd, {{520, false, 0}, {522, true, 0}, {0, true, 0}}, 2, 522, 0},
  };
  ASSERT_EQ(0, libkivInit());
  // Only these three slots are replaced, after the start, so the library itself starts on the real
  // transport 0.
  libkivTransport.transportObjectName = scriptName;
  libkivTransport.transportObjectIdGet = scriptGet;
  libkivTransport.transportObjectIdSet = scriptSet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_script = c.script;
    // The counter goes back together with the script, otherwise a case would begin in the middle
    // of its steps.
    g_calls = 0;
    char out[16];
    int fw = -1;
    // Takes the path the case asks for. In the last case 520 comes before any byte and is retried,
    // then 522 comes after sending and ends it: two calls, and the third step is never reached.
    int st = c.op == Get   ? spcmpObjectIdGet(3, 1, 2, 0, out, sizeof out, &fw)
             : c.op == Set ? spcmpObjectIdSet(3, 1, 2, 0, "v", &fw)
                           : spcmpObjectName(3, "racreset", out, sizeof out, &fw);
    EXPECT_EQ(c.status, st);
    EXPECT_EQ(c.calls, g_calls);
    EXPECT_EQ(c.fw, fw);
  }
  // Fills the table with the real functions again before TearDown stops the library.
  libkivSetTransport(0);
}

// ---------------------------------------------------------------- status texts

TEST(StatusText, FormatsAndLimits) {
  // One byte below the 128 that the function insists on. The size is refused even though this text
  // would fit.
  char small[127];
  EXPECT_EQ(514, okivGetErrorMessage(520, small, sizeof small));
  EXPECT_EQ(514, okivGetErrorMessage(520, nullptr, 128));
  EXPECT_EQ("A connection to the KIV controller could not be established", message(520, 128));
  // Codes 512 to 767 are treated as transport errors. 519, which is 0x207, and 767 lie inside that
  // range without a text of their own, so they get the unknown-code line.
  EXPECT_EQ("Unknown transport error code [0x00000207]", message(519));
  EXPECT_EQ("Unknown transport error code [0x000002ff]", message(767));
  EXPECT_EQ("Firmware: [0x00140008] Session has not yet been marked valid.", message(0x140008));
  EXPECT_EQ("Firmware: [0x00001234] UNTRANSLATED ERROR\n", message(0x1234));
  // 768 is the first code above the transport range and 511, further down, the last below it; both
  // go to the firmware table.
  EXPECT_EQ("Firmware: [0x00000300] UNTRANSLATED ERROR\n", message(768));
  EXPECT_EQ("Firmware: [0x00000000] \rOK\n", message(0));
  EXPECT_EQ("Firmware: [0x000001ff] UNTRANSLATED ERROR\n", message(511));
  // As an unsigned number -1 equals the code that ends the firmware table, and it must come out as
  // untranslated rather than match that closing row.
  EXPECT_EQ("Firmware: [0xffffffff] UNTRANSLATED ERROR\n", message(-1));
  EXPECT_EQ("Firmware: [0x00000031] READ ONLY\n", message(49));
  EXPECT_EQ("Firmware: [0x40090002] Login fails. Make sure your networking setting and connection is good.",
            message(static_cast<int>(0x40090002)));
  EXPECT_EQ("Firmware: [0x000000f1] SPCMP: message too large", message(241));
  EXPECT_EQ("Firmware: [0x000000e7] SPCMP: device id not found", message(231));
}

// Walks the table to its closing row, code -1, and asks for each text through the public function.
TEST(StatusText, LibraryTableRows) {
  std::set<int> codes;
  int n = 0;
  for (const LibkivErrorRow* r = libkivErrorTable; r->code != -1; ++r, ++n) {
    EXPECT_TRUE(codes.insert(r->code).second) << r->code;
    ASSERT_NE(nullptr, r->text);
    // Code 0 has a row here, but the public function answers it from the firmware table, so its
    // text would not match.
    if (r->code != 0) {
      // Each text comes back whole, within the smallest allowed buffer.
      EXPECT_EQ(r->text, message(r->code, 128));
    }
  }
  // 512 to 569 are 58 codes; without 519 that leaves 57, and the row for 0 brings it back to 58.
  EXPECT_EQ(58, n);
  EXPECT_EQ(0u, codes.count(519));
  EXPECT_EQ(1u, codes.count(0));
  for (int c = 512; c <= 569; ++c) EXPECT_EQ(c == 519 ? 0u : 1u, codes.count(c)) << c;
  struct {
    int code;
    const char* text;
  } spot[] = {
      {512, "An unknown failure ocurred"},
      {527, "Authentication failed - Invalid user name or password"},
      {564, "LAN Proxy error - please make sure your proxy settings are configured correctly"},
      {569, "KIV controller is currently resetting"},
  };
  for (auto s : spot) EXPECT_EQ(s.text, message(s.code));
}

// The closing row has the code 0xFFFFFFFF. A duplicate code would hide one of its two texts, so
// each insertion must be new.
TEST(StatusText, FirmwareTableRows) {
  std::set<uint32_t> codes;
  int n = 0;
  for (const FirmwareErrorRow* r = err_list; r->code != 0xFFFFFFFFu; ++r, ++n) {
    EXPECT_TRUE(codes.insert(r->code).second) << r->code;
    ASSERT_NE(nullptr, r->text);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "Firmware: [0x%08x] ", r->code);
    // The prefix takes 23 characters, so in a buffer of 128 a text may have at most 104 before it
    // is cut. This comparison fails for any longer row.
    EXPECT_EQ(std::string(prefix) + r->text, message(static_cast<int>(r->code), 128));
  }
  // The three runs checked below make 101, 42 and 9 rows, 152 together; the other 7 lie outside
  // them.
  EXPECT_EQ(159, n);
  for (uint32_t c = 0; c <= 100; ++c) EXPECT_EQ(1u, codes.count(c)) << c;
  for (uint32_t c = 224; c <= 265; ++c) EXPECT_EQ(1u, codes.count(c)) << c;
  for (uint32_t c = 0x40090001; c <= 0x40090009; ++c) EXPECT_EQ(1u, codes.count(c)) << c;
  struct {
    uint32_t code;
    const char* text;
  } spot[] = {
      {0, "\rOK\n"},
      {1, "UNKNOWN COMMAND\n"},
      {52, "Module not loaded"},
      {66, "input string to long for buffer"},
      {86, "OKIV3 is powered by a non-battery power source, cannot shutdown"},
      {89, "ERROR..cannot get the hwmon senaphore to read global table"},
      {98, "UNSUPPORTED COMMAND\n"},
      {100, "command class has been disabled"},
      {224, "SPCMP: generice error"},
      {230, "SPCMP: device id not found"},
      {253, "SPCMP: allocation error"},
      {257, "SPCMP: memory overrun"},
      {258, "SPCMP: memory overrrun"},
      {265, "SPCMP: cannot delete last user"},
      {0x40090009, "Login fails. Make sure your user name, domain, KIV configuration, and password are correct."},
      {0x40090003, "Login fails. Make sure Active Directory Authentication feature is enabled in your KIV."},
      {0x140000, "Session cache full."},
      {0x140004, "Invalid password (LOCALKIV)"},
      {0x140005, "Invalid username (LOCALKIV)"},
  };
  // This function returns the bare table text, without the prefix that okivGetErrorMessage puts in
  // front.
  for (auto s : spot) EXPECT_STREQ(s.text, GetFirmwareErrorString(s.code)) << s.code;
  EXPECT_STREQ("UNTRANSLATED ERROR\n", GetFirmwareErrorString(0x140006));
  // 101 is the first code after the unbroken run from 0 to 100.
  EXPECT_STREQ("UNTRANSLATED ERROR\n", GetFirmwareErrorString(101));
}

// ---------------------------------------------------------------- switches

TEST(Switches, TraceAndOutput) {
  // One switch sets level, component mask and target together: all bits on when enabled, all zero
  // when disabled.
  EXPECT_EQ(0, libkivEnableTracelogDebugMessages(1));
  EXPECT_EQ(0xFFFFFFFFu, tracelog.TraceLevel());
  EXPECT_EQ(0xFFFFFFFFu, tracelog.Component());
  EXPECT_EQ(1u, tracelog.LogTarget());
  EXPECT_EQ(0, libkivEnableTracelogDebugMessages(0));
  EXPECT_EQ(0u, tracelog.TraceLevel());
  EXPECT_EQ(0u, tracelog.Component());
  EXPECT_EQ(0u, tracelog.LogTarget());
  EXPECT_EQ(1, libkivOutputEnabled());
  libkivSetOutputEnable(0);
  EXPECT_EQ(0, libkivOutputEnabled());
  // Output is on by default and the setting is global, so it is switched on again for the tests
  // that follow.
  libkivSetOutputEnable(1);
}

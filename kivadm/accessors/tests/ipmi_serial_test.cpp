// The IPMI serial accessors against the in-process interface table double:
// the setter text tables (mode, flow, privilege, flags, new-line codes), the
// getters' value texts and minimum lengths, slot failures.
#include "accessors/ipmi_serial.h"
#include "kivcommon/tracelog.h"
#include "system_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sysdouble::state;

// Checks the serial accessors by table: each row names an accessor, its input and the expected
// outcome, and one loop per table runs them. The double behind state() logs slot calls with slot
// number and value, answers reads from number[slot] and refuses a slot whose fail flag is set. In
// these tables a getter's slot is one above its setter's, as 80 and 81 for the mode. The double is
// installed before each test and removed after it.
class IpmiSerial : public ::testing::Test {
 protected:
  void SetUp() override { sysdouble::install(); }
  void TearDown() override { sysdouble::uninstall(); }
};

typedef AccessorStatus (*Getter)(char*, uint16_t);
typedef AccessorStatus (*Setter)(const char*);

// For a refused text slot and sent are not looked at; those rows carry 0, and the loop checks that
// no slot was called.
struct SetCase {
  const char* name;
  Setter set;
  const char* text;  // null: a null text
  AccessorStatus status;
  int slot;  // written slot when accepted
  uint32_t sent;
};

TEST_F(IpmiSerial, SetterTexts) {
  // Declared ahead of the table because rows keep its c_str() pointer.
  const std::string long64(64, '1');
  // Mode and number texts are parsed differently: mode "01" is refused, while the rate takes
  // "0x4B00" as 19200 and also 4800. Some texts map to other values: mode "0" is sent as 4, and
  // flow "1" as 0x40.
  const SetCase cases[] = {
      {"mode 1", IpmiSerialSetConnectionMode, "1", 0, 80, 1},
      {"mode 0", IpmiSerialSetConnectionMode, "0", 0, 80, 4},
      {"mode 2", IpmiSerialSetConnectionMode, "2", 2, 0, 0},
      {"mode 01", IpmiSerialSetConnectionMode, "01", 2, 0, 0},
      {"mode 3", IpmiSerialSetConnectionMode, "3", 2, 0, 0},
      {"mode 1234", IpmiSerialSetConnectionMode, "1234", 2, 0, 0},
      {"mode null", IpmiSerialSetConnectionMode, nullptr, 2, 0, 0},
      {"mode long", IpmiSerialSetConnectionMode, long64.c_str(), 2, 0, 0},
      {"rate", IpmiSerialSetBaudRate, "19200", 0, 78, 19200},
      {"rate hex", IpmiSerialSetBaudRate, "0x4B00", 0, 78, 19200},
      {"rate other", IpmiSerialSetBaudRate, "4800", 0, 78, 4800},
      {"rate long", IpmiSerialSetBaudRate, long64.c_str(), 2, 0, 0},
      {"flow 0", IpmiSerialSetFlowControl, "0", 0, 84, 0x00},
      {"flow 1", IpmiSerialSetFlowControl, "1", 0, 84, 0x40},
      {"flow 2", IpmiSerialSetFlowControl, "2", 0, 84, 0x80},
      {"flow 3", IpmiSerialSetFlowControl, "3", 2, 0, 0},
      {"flow 10", IpmiSerialSetFlowControl, "10", 2, 0, 0},
      {"flow empty", IpmiSerialSetFlowControl, "", 2, 0, 0},
      {"privilege 4", IpmiSerialSetChannelPrivilegeLimit, "4", 0, 30, 4},
      {"privilege 0", IpmiSerialSetChannelPrivilegeLimit, "0", 0, 30, 0},
      {"privilege 5", IpmiSerialSetChannelPrivilegeLimit, "5", 2, 0, 0},
      {"privilege null", IpmiSerialSetChannelPrivilegeLimit, nullptr, 2, 0, 0},
      {"echo 1", IpmiSerialSetEchoControl, "1", 0, 70, 1},
      {"echo true", IpmiSerialSetEchoControl, "true", 2, 0, 0},
      {"handshake 0", IpmiSerialSetHandshakeControl, "0", 0, 72, 0},
      {"line edit 1", IpmiSerialSetLineEditing, "1", 0, 74, 1},
      {"delete 0", IpmiSerialSetDeleteControl, "0", 0, 82, 0},
      {"delete null", IpmiSerialSetDeleteControl, nullptr, 2, 0, 0},
      {"newline 5", IpmiSerialSetNewlineSequence, "5", 0, 88, 5},
      {"newline 0", IpmiSerialSetNewlineSequence, "0", 0, 88, 0},
      {"newline 6", IpmiSerialSetNewlineSequence, "6", 2, 0, 0},
      {"input 1", IpmiSerialSetInputNLSequence, "1", 0, 86, 1},
      {"input 0x2", IpmiSerialSetInputNLSequence, "0x2", 0, 86, 2},
      {"input 0", IpmiSerialSetInputNLSequence, "0", 2, 0, 0},
      {"input 3", IpmiSerialSetInputNLSequence, "3", 2, 0, 0},
  };
  for (const auto& c : cases) {
    // The log grows with each call, so it is emptied to let the size check count this row's calls
    // alone.
    state().calls.clear();
    EXPECT_EQ(c.set(c.text), c.status) << c.name;
    if (c.status == 0) {
      // Exactly one call means the setter writes without reading first. ASSERT ends the test here,
      // since calls[0] would not exist on an empty log.
      ASSERT_EQ(state().calls.size(), 1u) << c.name;
      EXPECT_EQ(state().calls[0].slot, c.slot) << c.name;
      EXPECT_EQ(state().calls[0].value, c.sent) << c.name;
    } else {
      EXPECT_TRUE(state().calls.empty()) << c.name;
    }
  }
}

// Both texts give status 2 in the table above; only the trace tells the two refusals apart. Each
// call has its own capture, so the message of one cannot satisfy the check of the other.
TEST_F(IpmiSerial, ConnectionModeTraces) {
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  TraceLogSetComponent(TRACE_LEVEL_ALL);
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  testing::internal::CaptureStdout();
  IpmiSerialSetConnectionMode("1234");
  std::string invalid = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  IpmiSerialSetConnectionMode("01");
  std::string assertion = testing::internal::GetCapturedStdout();
  // Back to 0 before the checks, so tracing does not stay on for later tests.
  TraceLogSetLevel(0);
  TraceLogSetTarget(0);
  EXPECT_NE(invalid.find("Invalid connection mode specified: 1234"), std::string::npos) << invalid;
  EXPECT_NE(assertion.find("ASSERT FAILED"), std::string::npos) << assertion;
}

// status is the result at minLength with a working slot. text counts only when that status is 0;
// otherwise the buffer must keep its old content.
struct GetCase {
  const char* name;
  Getter get;
  int slot;
  uint32_t stored;
  uint16_t minLength;  // the shortest length accepted
  AccessorStatus status;
  const char* text;
};

TEST_F(IpmiSerial, GetterTexts) {
  // The minimum length belongs to the accessor and may exceed the text: the new-line code "1"
  // needs 5 bytes offered, not 2. Stored values without a text of their own differ too: mode 5
  // gives status 15, whereas flow 0xC0 and echo 2 read as "0".
  const GetCase cases[] = {
      {"mode basic", IpmiSerialGetConnectionMode, 81, 1, 2, 0, "1"},
      {"mode terminal", IpmiSerialGetConnectionMode, 81, 4, 2, 0, "0"},
      {"mode both", IpmiSerialGetConnectionMode, 81, 5, 2, 15, ""},
      {"rate", IpmiSerialGetBaudRate, 79, 115200, 7, 0, "115200"},
      {"flow none", IpmiSerialGetFlowControl, 85, 0x00, 2, 0, "0"},
      {"flow rts", IpmiSerialGetFlowControl, 85, 0x40, 2, 0, "1"},
      {"flow xon", IpmiSerialGetFlowControl, 85, 0x80, 2, 0, "2"},
      {"flow both", IpmiSerialGetFlowControl, 85, 0xC0, 2, 0, "0"},
      {"privilege", IpmiSerialGetChannelPrivilegeLimit, 31, 4, 2, 0, "4"},
      {"echo", IpmiSerialGetEchoControl, 71, 1, 2, 0, "1"},
      {"echo 2", IpmiSerialGetEchoControl, 71, 2, 2, 0, "0"},
      {"handshake", IpmiSerialGetHandshakeControl, 73, 1, 2, 0, "1"},
      {"line edit", IpmiSerialGetLineEditing, 75, 0, 2, 0, "0"},
      {"delete", IpmiSerialGetDeleteControl, 83, 1, 2, 0, "1"},
      {"newline", IpmiSerialGetNewlineSequence, 89, 1, 5, 0, "1"},
      {"input newline", IpmiSerialGetInputNLSequence, 87, 2, 3, 0, "2"},
  };
  for (const auto& c : cases) {
    state().number[c.slot] = c.stored;
    char buffer[16] = "kept";
    // One byte below the minimum is refused, and the minimum itself is accepted two lines on,
    // which pins the limit from both sides.
    EXPECT_EQ(c.get(buffer, uint16_t(c.minLength - 1)), 2u) << c.name;
    EXPECT_EQ(c.get(nullptr, 16), 2u) << c.name;
    EXPECT_EQ(c.get(buffer, c.minLength), c.status) << c.name;
    EXPECT_STREQ(buffer, c.status ? "kept" : c.text) << c.name;
    // With ample length, 11 can only come from the slot. The flag is cleared again because later
    // rows reuse slots, such as 81 for the three mode rows.
    state().fail[c.slot] = true;
    EXPECT_EQ(c.get(buffer, 16), 11u) << c.name;
    state().fail[c.slot] = false;
  }
  // A rate that does not fit with its NUL is refused whole.
  state().number[79] = 1234567;
  // Length 7 meets the minimum that "115200" needed, but 1234567 has seven digits and takes 8
  // bytes with its NUL.
  char buffer[8] = "kept";
  EXPECT_EQ(IpmiSerialGetBaudRate(buffer, 7), 2u);
  EXPECT_STREQ(buffer, "kept");
}

// Both texts are accepted in the setter table, so 11 comes from the slot and not from the text
// check.
TEST_F(IpmiSerial, SlotRefusalsGive11) {
  state().fail[78] = state().fail[30] = true;
  EXPECT_EQ(IpmiSerialSetBaudRate("4800"), 11u);
  EXPECT_EQ(IpmiSerialSetChannelPrivilegeLimit("0"), 11u);
}

}  // namespace

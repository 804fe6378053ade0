// IPMI user slots against the simulated user table (LAN channel 1, serial
// channel 3).
#include "areas_fixture.h"
#include "kivcommon/tracelog.h"
#include "ipmi/areas/ipmi_user.h"

#include <cstring>

namespace areas {
namespace {

// Exercises the user slots against a simulated user table and checks result codes, stored values
// and exact request bytes. Cases write the table through set, setBytes or edit, call a slot and
// read the journal filtered by call name; armed faults cover the failing paths. Results are 0 for
// success, 4 for a null argument, 11 for a failed transfer and 15 for a name or password that does
// not match. Tests that count requests depend on where the journal was last cleared.
const char kPassword[] = "QZHIPMSetUserPassword";
const char kAccessSet[] = "QZHIPMSetUserAccessInfo";
const char kAccessGet[] = "QZHIPMGetUserAccessInfo";
using Strs = std::vector<std::string>;

// Drops the terminator, so a 16-character name compares as exactly 16 bytes.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(Areas, PasswordFormsAndValidation) {
  const struct {
    const char* password;
    // First byte is the user, with bit 7 set for the 20-byte form: 3 becomes 83h. The second is
    // the operation, 02 to set and 03 to test. The journal shows the size of the secret in place
    // of its bytes.
    std::string request;
    size_t storedLength;
  } forms[] = {
      {"abc", "0302+secret16", 16},
      {"sixteen-chars-16", "0302+secret16", 16},
      {"seventeen-chars17", "8302+secret20", 20},
      {"twenty-characters-20", "8302+secret20", 20},
      {"twenty-five-characters-x", "8302+secret20", 20},
  };
  for (const auto& f : forms) {
    clearJournal();
    EXPECT_EQ(t()->setPassword(t(), 3, f.password), 0u) << f.password;
    EXPECT_EQ(requests(kPassword), Strs{f.request}) << f.password;
    Bytes want = text(f.password);
    want.resize(f.storedLength);  // zero-padded, cut after the twentieth character
    EXPECT_EQ(stored("user.3.password"), want) << f.password;
  }
  set("user.3.name", hex(kivsim::textField("operator", 16)));
  // Matrix: (set form, test password) -> result, password tests made.
  const struct {
    const char* set;
    // One name is longer and one shorter than the stored "operator", so a match on a common prefix
    // alone would be caught.
    const char* name;
    const char* test;
    KivIpmiStatus rc;
    // The 16-byte form is tried first and the 20-byte form only if that fails, hence one test for
    // a short match and two otherwise. A wrong name ends the check before any password is sent.
    Strs tests;
  } cases[] = {
      {"short1", "operator", "short1", 0, {"0303+secret16"}},
      {"a-long-password-20ch", "operator", "a-long-password-20ch", 0, {"0303+secret16", "8303+secret20"}},
      {"short1", "operator", "short2", 15, {"0303+secret16", "8303+secret20"}},
      {"a-long-password-20ch", "operator", "a-long-password-20", 15, {"0303+secret16", "8303+secret20"}},
      {"short1", "operatorX", "short1", 15, {}},
      {"short1", "oper", "short1", 15, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t()->setPassword(t(), 3, c.set), 0u);
    clearJournal();
    EXPECT_EQ(t()->validateUser(t(), 3, c.name, c.test), c.rc) << c.set << " " << c.name << " " << c.test;
    EXPECT_EQ(requests(kPassword), c.tests) << c.set << " " << c.test;
    expectNoBlockLeft(c.test);
  }
  // The name cannot be read: 11, no password test.
  fault("typed 06 46 - cc C1 1");
  // Name and password both match what is stored, so 11 can only come from the failed name read.
  EXPECT_EQ(t()->validateUser(t(), 3, "operator", "short1"), 11u);
  // Zero holds because the last table case cleared the journal and made no password test itself.
  EXPECT_EQ(requests(kPassword).size(), 0u);
  EXPECT_EQ(t()->validateUser(t(), 3, nullptr, "x"), 4u);
  EXPECT_EQ(t()->setPassword(t(), 3, nullptr), 4u);
}

TEST_F(Areas, NoPasswordByteInTheTrace) {
  const char secret[] = "Zq7-Secret-Pw#19xyz";  // 19 characters: the 20-byte form
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  TraceLogSetComponent(0xFFFFFFFFu);
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  testing::internal::CaptureStdout();
  EXPECT_EQ(t()->setPassword(t(), 2, secret), 0u);
  EXPECT_EQ(t()->validateUser(t(), 2, "root", secret), 0u);
  EXPECT_EQ(t()->validateUser(t(), 2, "root", "Zq7-wrong"), 15u);
  std::string trace = testing::internal::GetCapturedStdout();
  TraceLogSetLevel(0);
  // Proves that tracing was active; on an empty trace the searches below would pass without
  // showing anything. User 82h is 2 with bit 7 set for the 20-byte form.
  EXPECT_NE(trace.find("QZHIPMSetUserPassword(0, user 0x82, operation 2, length 20)"), std::string::npos) << trace;
  // Looks for the secret as text and as hex: 5A 71 37 are the bytes of "Zq7".
  for (const char* part : {"Zq7", "Secret", "5A 71 37", "5A7137"})
    EXPECT_EQ(trace.find(part), std::string::npos) << part;
  EXPECT_EQ(journal().find("5A7137"), std::string::npos);
}

TEST_F(Areas, UserStateDecisionTable) {
  // Per case: LAN enable state and access, serial enable state and access.
  const struct {
    const char* name;
    const char* lanState;
    // Bit 4 is messaging, bit 5 link authentication and the low four bits the privilege limit. Bit
    // 6 does not enable by itself: 44h counts as off.
    uint8_t lanAccess;
    const char* serialState;
    uint8_t serialAccess;
    uint32_t enabled;
    // One read when the LAN channel already settles the answer, two when the serial channel has to
    // be asked.
    size_t reads;
  } cases[] = {
      {"LAN enabled", "enabled", 0x04, "disabled", 0x04, 1, 1},
      {"LAN disabled, serial enabled", "disabled", 0x14, "enabled", 0x04, 1, 2},
      {"not stated, LAN messaging", "not stated", 0x14, "disabled", 0x04, 1, 1},
      {"not stated, LAN link authentication", "not stated", 0x24, "disabled", 0x04, 1, 1},
      {"not stated, serial messaging", "not stated", 0x44, "not stated", 0x10, 1, 2},
      {"LAN disabled with messaging, serial disabled", "disabled", 0x14, "disabled", 0x14, 0, 2},
      {"nothing stated, no bits", "not stated", 0x44, "not stated", 0x0F, 0, 2},
  };
  for (const auto& c : cases) {
    edit([&](kivsim::State& s) {
      s.set("user.4.enable.1", c.lanState);
      s.set("user.4.enable.3", c.serialState);
      s.setBytes("user.4.access.1", {c.lanAccess});
      s.setBytes("user.4.access.3", {c.serialAccess});
    });
    clearJournal();
    uint32_t v = 77;
    EXPECT_EQ(t()->getUserState(t(), 4, &v), 0u) << c.name;
    EXPECT_EQ(v, c.enabled) << c.name;
    // Channel first, then user: "0104" is LAN channel 1 for user 4, "0304" the serial channel.
    Strs want = {"0104"};
    if (c.reads == 2) want.push_back("0304");
    EXPECT_EQ(requests(kAccessGet), want) << c.name;
    expectNoBlockLeft(c.name);
  }
  // The serial read fails: 11, the out value holds the 0 of the LAN decision.
  edit([](kivsim::State& s) { s.set("user.4.enable.1", "disabled"); });
  // Limits the fault to channel 3. The LAN state was set to disabled just before, because
  // otherwise the serial channel would not be read.
  fault("typed 06 44 03 cc C1 1");
  uint32_t v = 77;
  EXPECT_EQ(t()->getUserState(t(), 4, &v), 11u);
  EXPECT_EQ(v, 0u);
  // The LAN read fails: nothing written.
  fault("typed 06 44 01 cc C1 1");
  v = 77;
  EXPECT_EQ(t()->getUserState(t(), 4, &v), 11u);
  EXPECT_EQ(v, 77u);
  // Enable and disable go through the password operation, on every channel.
  clearJournal();
  EXPECT_EQ(t()->setUserState(t(), 4, 1), 0u);
  // Byte 2 is the operation, 01 for enable, and no secret follows. The request names no channel,
  // so both stored states change.
  EXPECT_EQ(requests(kPassword), Strs{"0401"});
  EXPECT_EQ(storedText("user.4.enable.1"), "enabled");
  EXPECT_EQ(storedText("user.4.enable.3"), "enabled");
  EXPECT_EQ(t()->setUserState(t(), 4, 0), 0u);
  EXPECT_EQ(storedText("user.4.enable.3"), "disabled");
}

TEST_F(Areas, UserAccessReadModifyWrite) {
  // The write starts with the channel in its low bits, messaging in bit 4 and the change flag in
  // bit 7, then user and limit. From 23h, switching messaging on sends 91 05 03. The serial case
  // sends 03 without the flag, so the upper bits stay and 34h becomes 33h.
  std::vector<RmwCase> cases = {
      {"LAN messaging on keeps the limit",
       {{"user.5.access.1", {0x23}}},
       [](KivIpmi* t) { return t->setUserIpmiLanState(t, 5, 1); },
       0,
       {"910503"},
       1},
      {"LAN messaging 2 switches off",
       {{"user.5.access.1", {0x14}}},
       [](KivIpmi* t) { return t->setUserIpmiLanState(t, 5, 2); },
       0,
       {"810504"},
       1},
      {"LAN privilege also switches messaging on",
       {{"user.5.access.1", {0x02}}},
       [](KivIpmi* t) { return t->setUserIpmiLanPriv(t, 5, 4); },
       0,
       {"910504"},
       0},
      {"LAN privilege 0 (user removed)",
       {},
       [](KivIpmi* t) { return t->setUserIpmiLanPriv(t, 5, 0x100); },
       0,
       {"910500"},
       0},
      {"serial privilege leaves messaging alone",
       {{"user.5.access.3", {0x34}}},
       [](KivIpmi* t) { return t->setUserIpmiSerialPriv(t, 5, 3); },
       0,
       {"030503"},
       0},
  };
  runCases(cases, kAccessSet, kAccessGet);
  // Left by the last LAN case: 100h has a low byte of 0, so the limit is 0 with messaging on, 10h.
  EXPECT_EQ(stored("user.5.access.1"), Bytes{0x10});
  EXPECT_EQ(stored("user.5.access.3"), Bytes{0x33});
  uint32_t v = 0;
  setBytes("user.5.access.1", {0x1F});
  setBytes("user.5.access.3", {0x2C});
  EXPECT_EQ(t()->getUserIpmiLanPriv(t(), 5, &v), 0u);
  EXPECT_EQ(v, 15u);  // any code passes through
  EXPECT_EQ(t()->getUserIpmiLanState(t(), 5, &v), 0u);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(t()->getUserIpmiSerialPriv(t(), 5, &v), 0u);
  EXPECT_EQ(v, 12u);
  // A time-out on every attempt of a set: 11.
  g_sleeps = 0;
  fault("typed 06 43 - timeout 3 4");
  EXPECT_EQ(t()->setUserIpmiSerialPriv(t(), 5, 2), 11u);
  EXPECT_EQ(g_sleeps, 4u);
}

TEST_F(Areas, UserNamesPayloadAndSessions) {
  EXPECT_EQ(t()->setUsername(t(), 6, "exactly16charsXY"), 0u);
  EXPECT_EQ(stored("user.6.name"), text("exactly16charsXY"));
  // One byte more than the longest name, zeroed first, since 16 characters fill the stored field
  // without a terminator.
  char name[17] = {};
  EXPECT_EQ(t()->getUsername(t(), 6, name), 0u);
  EXPECT_EQ(std::string(name, 16), "exactly16charsXY");
  EXPECT_EQ(t()->setUsername(t(), 6, "bob"), 0u);
  EXPECT_EQ(stored("user.6.name"), kivsim::textField("bob", 16));
  EXPECT_EQ(t()->setUsername(t(), 6, "a-name-longer-than-sixteen"), 0u);
  EXPECT_EQ(stored("user.6.name"), text("a-name-longer-th"));
  EXPECT_EQ(requests("QZHIPMSetUserName").back(), "06" + hex(text("a-name-longer-th")));
  EXPECT_EQ(t()->setUsername(t(), 6, nullptr), 4u);
  EXPECT_EQ(t()->getUsername(t(), 6, nullptr), 4u);

  clearJournal();
  uint32_t v = 0;
  EXPECT_EQ(t()->setUserIpmiSolState(t(), 6, 1), 0u);
  EXPECT_EQ(t()->getUserIpmiSolState(t(), 6, &v), 0u);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(t()->setUserIpmiSolState(t(), 6, 0), 0u);
  EXPECT_EQ(t()->getUserIpmiSolState(t(), 6, &v), 0u);
  EXPECT_EQ(v, 0u);
  // The top two bits of byte 2 choose the action: 06h enables user 6, 46h disables it. The 02h
  // after it is the bit of payload type 1, serial over LAN.
  EXPECT_EQ(requests("QZHIPMSetUserPayloadAccessData"), (Strs{"010602000000", "014602000000"}));
  EXPECT_EQ(requests("QZHIPMGetUserPayloadAccessData"), (Strs{"0106", "0106"}));
  EXPECT_EQ(t()->setUserIpmiSolState(nullptr, 6, 1), 4u);

  // Both counts sit in the low six bits: C5h gives 5 possible sessions, 42h gives 2 active ones.
  setBytes("session.info", {0x00, 0xC5, 0x42});
  EXPECT_EQ(t()->getMaxActiveSessions(t(), &v), 0u);
  EXPECT_EQ(v, 5u);
  EXPECT_EQ(t()->getNumbActiveSessions(t(), &v), 0u);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(requests("QZHIPMGetSessionInfo"), (Strs{"00", "00"}));
  fault("typed 06 3D - cc D4 1");
  v = 77;
  EXPECT_EQ(t()->getNumbActiveSessions(t(), &v), 11u);
  EXPECT_EQ(v, 77u);
  EXPECT_EQ(t()->getMaxActiveSessions(t(), nullptr), 4u);
}

}  // namespace
}  // namespace areas

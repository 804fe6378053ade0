// Directory service and alerting accessors over in-process slots: the edge
// cases of the indexed groups (alerts, role groups, user domains), the long
// LDAP texts, the role-group privilege round trip, the event log flags as
// command texts, and the bind password kept out of the trace.
#include "accessors/alerting.h"
#include "accessors/directory.h"
#include "kivcommon/tracelog.h"
#include "record_slots.h"
#include "services_double.h"

#include <functional>

namespace {

using namespace svcdouble;
using Alert = IndexedSlots<EmailAlertCfgRecord, 99>;
using Ssad = IndexedSlots<SsadCfgRecord, 518>;
using Role = IndexedSlots<LDAPRoleGroupCfgRecord, 1031>;
using Ud = IndexedSlots<UdCfgRecord, 257>;
using Ldap = accdouble::RecordSlots<LDAPCfgRecord, 3344>;
using Ad = accdouble::RecordSlots<AdCfgRecord, 2324>;
using LookUp = accdouble::RecordSlots<AdSrvLookUpRecord, 517>;

// Connects the directory, alerting and logging accessors to in-memory records, so that tests can
// check the exact bytes, masks and indexes written and choose the bytes read back. A setter's
// result appears in the writes log of its group. A getter reads the stored record, which a test
// fills by hand or copies from an earlier write. The slot types keep this state in static members,
// so SetUp resets them before it installs their functions in the table.
class Services : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    Alert::reset();
    Ssad::reset();
    Role::reset();
    Ud::reset();
    Ldap::reset();
    Ad::reset();
    LookUp::reset();
    table_.getKivEmailAlertCfg = Alert::get;
    table_.setKivEmailAlertCfg = Alert::set;
    table_.getKivSsadCfg = Ssad::get;
    table_.setKivSsadCfg = Ssad::set;
    table_.getKivLDAPRoleGroupCfg = Role::get;
    table_.setKivLDAPRoleGroupCfg = Role::set;
    table_.getKivUdCfg = Ud::get;
    table_.setKivUdCfg = Ud::set;
    table_.getKivLDAPCfg = Ldap::get;
    table_.setKivLDAPCfg = Ldap::set;
    table_.getKivAdCfg = Ad::get;
    table_.setKivAdCfg = Ad::set;
    table_.getKivAdSrvLookUp = LookUp::get;
    table_.setKivAdSrvLookUp = LookUp::set;
  }
};

using IndexedGetter = AccessorStatus (*)(uint32_t, char*, uint16_t);
// Binds the index of an indexed getter, which leaves the buffer and length form that run expects.
std::function<uint32_t(char*, uint16_t)> at(IndexedGetter g, uint32_t index) {
  return [=](char* b, uint16_t n) { return g(index, b, n); };
}

}  // namespace

// Alerts run from 1 to 4. The 99-byte record holds the enable byte, a length byte with 64 address
// characters from offset 1, and a length byte with 32 message characters from offset 66.
TEST_F(Services, AlertNumbersTextsAndTheirLimits) {
  EXPECT_EQ(AlertEnable(5, "1"), 2u);
  EXPECT_EQ(AlertEnable(1, "yes"), 2u);
  EXPECT_TRUE(Alert::writes.empty());
  ASSERT_EQ(AlertEnable(257, "1"), 0u);  // only the low 8 bits count: alert 1
  ASSERT_EQ(Alert::writes.size(), 1u);
  EXPECT_EQ(Alert::writes[0].index, 1);
  EXPECT_EQ(Alert::writes[0].mask, 1);
  EXPECT_EQ(Alert::writes[0].record, with(99, 0, {1}));

  std::string address = chars(64, 'm');
  ASSERT_EQ(AlertSetEmailAddress(2, address.c_str()), 0u);
  EXPECT_EQ(Alert::writes.back().mask, 2);
  // The length byte is 64 and no terminator is stored, so the text fills its area to the last
  // byte.
  EXPECT_EQ(Alert::writes.back().record, with(99, 1, textBytes(char(64) + address)));
  EXPECT_EQ(AlertSetEmailAddress(2, chars(65).c_str()), 9u);
  EXPECT_EQ(AlertSetCustomMessage(9, chars(33).c_str()), 9u) << "the length before the alert number";
  EXPECT_EQ(AlertSetCustomMessage(9, "hi"), 2u);
  ASSERT_EQ(AlertSetCustomMessage(4, "disk failed"), 0u);
  EXPECT_EQ(Alert::writes.back().record, with(99, 66, textBytes(std::string(1, char(11)) + "disk failed")));

  // Feeds the written record back as the stored one, so the getter is tested on what the setter
  // produced.
  Alert::at(2) = Alert::writes[1].record;
  // Starts as true, so the check below fails unless run reports that the buffer was left alone.
  bool touched = true;
  EXPECT_EQ(run(at(AlertGetEmailAddress, 2), 64, &touched), "status 2");
  EXPECT_FALSE(touched);
  EXPECT_EQ(run(at(AlertGetEmailAddress, 2), 65), address);
  EXPECT_EQ(run(at(AlertGetEmailAddress, 2), 63), "status 2");
  Alert::at(4) = with(99, 66, textBytes(std::string(1, char(3)) + "abc"));
  // The buffer must hold the longest message, 32 characters and a zero, even when the stored one
  // is only three characters long.
  EXPECT_EQ(run(at(AlertGetCustomMessage, 4), 32), "status 2");
  EXPECT_EQ(run(at(AlertGetCustomMessage, 4), 33), "abc");
  // A length beyond the area is never copied.
  Alert::at(3) = with(99, 66, {200});
  EXPECT_EQ(run(at(AlertGetCustomMessage, 3), 300), "status 15");
  // One more than the 64 characters the address area holds. The 300-byte buffer rules out a size
  // refusal.
  Alert::at(3) = with(99, 1, {65});
  EXPECT_EQ(run(at(AlertGetEmailAddress, 3), 300), "status 15");

  size_t reads = Alert::readIndexes.size();
  EXPECT_EQ(run(at(AlertGetAlertID, 3), 2), "3");
  EXPECT_EQ(run(at(AlertGetAlertID, 0), 8), "status 2");
  EXPECT_EQ(run(at(AlertGetAlertID, 3), 1), "status 2");
  EXPECT_EQ(Alert::readIndexes.size(), reads) << "the id needs no controller call";
  Alert::at(1) = with(99, 0, {1});
  EXPECT_EQ(run(at(AlertEnabled, 1), 2), "1");
  Alert::fail = true;
  EXPECT_EQ(run(at(AlertEnabled, 1), 2), "status 11");
}

// Both privilege setters take decimal or 0x text that fits 32 bits, for groups 1 to 5. Refused
// texts must not reach the slot, and an empty text has its own status, 14.
TEST_F(Services, RoleGroupPrivilegesRoundTripInBothForms) {
  const struct {
    const char* text;
    AccessorStatus rc;
    uint32_t stored;
  } cases[] = {
      {"511", 0, 511},
      {"0x000001ff", 0, 0x1FF},  // the form the getter shows
      {"0x1FF", 0, 0x1FF},
      {"0", 0, 0},
      {"", 14, 0},
      {"abc", 2, 0},
      {"12abc", 2, 0},
      {"0x", 2, 0},
      {"-5", 2, 0},
      {"4294967296", 2, 0},
      {"0x00000001ff", 2, 0},  // 11 characters
  };
  for (auto set : {LDAPSetRoleGroupPrivilege, SsadSetRoleGroupPrivilege}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      Role::writes.clear();
      Ssad::writes.clear();
      EXPECT_EQ(set(3, c.text), c.rc);
      const auto& writes = set == LDAPSetRoleGroupPrivilege ? Role::writes : Ssad::writes;
      if (c.rc) {
        EXPECT_TRUE(writes.empty());
        continue;
      }
      ASSERT_EQ(writes.size(), 1u);
      EXPECT_EQ(writes[0].index, 3);
      // The privilege is the last 4 bytes of either record: 1027 + 4 = 1031 for LDAP and 514 + 4 =
      // 518 for the other.
      size_t offset = set == LDAPSetRoleGroupPrivilege ? 1027 : 514;
      uint32_t v = c.stored;
      EXPECT_EQ(writes[0].mask, set == LDAPSetRoleGroupPrivilege ? 2 : 4);
      // The number is stored low byte first, so 511 becomes FF 01 00 00, and the other bytes of
      // the record stay zero.
      EXPECT_EQ(writes[0].record, with(writes[0].record.size(), offset,
                                       {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}));
    }
    EXPECT_EQ(set(6, "1"), 2u);
    EXPECT_EQ(set(0, "1"), 2u);
    EXPECT_EQ(set(1, nullptr), 2u);
  }
  // Written, read back, written again as read: the same word.
  ASSERT_EQ(LDAPSetRoleGroupPrivilege(5, "511"), 0u);
  // The text the getter shows must be accepted by the setter, so that a saved value can be applied
  // again.
  Role::at(5) = Role::writes.back().record;
  std::string shown = run(at(LDAPGetRoleGroupPrivilege, 5), 11);
  EXPECT_EQ(shown, "0x000001ff");
  ASSERT_EQ(LDAPSetRoleGroupPrivilege(5, shown.c_str()), 0u);
  EXPECT_EQ(Role::writes.back().record, Role::at(5));
  // The shown form has ten characters, so with the terminator it needs 11 bytes.
  EXPECT_EQ(run(at(LDAPGetRoleGroupPrivilege, 5), 10), "status 2");
  EXPECT_EQ(run(at(SsadGetRoleGroupPrivilege, 6), 11), "status 2");
  // The privilege getter clears the caller's whole buffer, also when the read fails.
  Role::fail = true;
  std::vector<char> b(40, '#');
  EXPECT_EQ(LDAPGetRoleGroupPrivilege(1, b.data(), 40), 11u);
  // Compares all 40 bytes, since checking only the first zero would miss leftovers after it.
  EXPECT_EQ(std::string(b.data(), 40), std::string(40, '\0'));
}

// The buffer rules differ between getters: group names, domains and ids ask for a fixed size,
// while a user domain needs only its own length plus one.
TEST_F(Services, RoleGroupAndUserDomainTexts) {
  EXPECT_EQ(SsadSetRoleGroupName(1, chars(256).c_str()), 2u);
  ASSERT_EQ(SsadSetRoleGroupName(1, chars(255).c_str()), 0u);
  EXPECT_EQ(Ssad::writes.back().mask, 1);
  ASSERT_EQ(SsadSetRoleGroupDomain(2, "corp"), 0u);
  // The literal is split after the length byte because a hex escape takes in following hex digits:
  // joined, \x04c would be the single character 0x4C.
  EXPECT_EQ(Ssad::writes.back().record, with(518, 257,
                                             textBytes("\x04"
                                                       "corp")));
  Ssad::at(2) = Ssad::writes.back().record;
  EXPECT_EQ(run(at(SsadGetRoleGroupDomain, 2), 256), "status 2");
  EXPECT_EQ(run(at(SsadGetRoleGroupDomain, 2), 257), "corp");
  // The id getters ask for 4 bytes even for one digit, unlike AlertGetAlertID, which manages with
  // 2.
  EXPECT_EQ(run(at(SsadGetRoleGroupID, 4), 4), "4");
  EXPECT_EQ(run(at(SsadGetRoleGroupID, 4), 3), "status 2");
  EXPECT_EQ(run(at(LDAPGetRoleGroupID, 6), 4), "status 2");

  std::string dn = chars(1025, 'd');
  ASSERT_EQ(LDAPSetRoleGroupDN(1, dn.c_str()), 0u);
  // Refers into the write log, so it must be used before another successful write, which could
  // move the entries. The refused call below adds none.
  const Bytes& r = Role::writes.back().record;
  // This text has a 16-bit length, low byte first: 1025 is 01 04.
  EXPECT_EQ(r[0] | (r[1] << 8), 1025);
  EXPECT_EQ(LDAPSetRoleGroupDN(1, chars(1026).c_str()), 2u);
  Role::at(1) = r;
  EXPECT_EQ(run(at(LDAPGetRoleGroupDN, 1), 1025), "status 2");
  EXPECT_EQ(run(at(LDAPGetRoleGroupDN, 1), 1026), dn);
  // The low byte stays 1, so the length becomes 0x1001, or 4097, against an area of 1025.
  Role::at(1)[1] = 0x10;  // a stored length beyond the area
  EXPECT_EQ(run(at(LDAPGetRoleGroupDN, 1), 5000), "status 15");

  EXPECT_EQ(UdSetDomainName(41, "x"), 2u);
  EXPECT_EQ(UdSetDomainName(0, "x"), 2u);
  EXPECT_TRUE(Ud::writes.empty()) << "no slot is called for an index outside 1 to 40";
  ASSERT_EQ(UdSetDomainName(40, "EMEA"), 0u);
  EXPECT_EQ(Ud::writes.back().index, 40);
  EXPECT_EQ(UdSetDomainName(40, chars(256).c_str()), 2u);
  // Split for the same reason as above, as A is a hex digit too.
  Ud::at(7) = with(257, 0,
                   textBytes("\x03"
                             "APJ"));
  EXPECT_EQ(run(at(UdGetDomainName, 7), 4), "APJ");
  EXPECT_EQ(run(at(UdGetDomainName, 7), 3), "status 2");
  EXPECT_EQ(run(at(UdGetDomainID, 12), 4), "12");
  EXPECT_EQ(run(at(UdGetDomainID, 12), 3), "status 2");
}

// The same kind of error has different codes here: too long a text gives 2 or 9 depending on the
// field, and a number that does not parse gives 14. Each row holds the code and, for a success,
// the mask, offset and bytes expected.
TEST_F(Services, DirectoryFieldsAndTheirCodes) {
  const struct {
    AccessorStatus (*set)(const char*);
    std::string text;
    AccessorStatus rc;
    uint16_t mask;
    size_t offset;
    Bytes bytes;
  } cases[] = {
      {AdSetDcFilter1, chars(255), 0, 512, 781, textBytes(std::string(1, char(255)) + chars(255))},
      {AdSetDcFilter1, chars(256), 2, 0, 0, {}},
      {AdSetKivDomain, chars(256), 9, 0, 0, {}},
      {AdSetRootDomainName, chars(256), 9, 0, 0, {}},
      {AdSetLookUpDomainName, chars(256), 9, 0, 0, {}},
      {AdSetKivName, chars(256), 2, 0, 0, {}},
      {AdSetType, "2", 0, 32, 776, {2}},
      {AdSetType, "258", 0, 32, 776, {2}},
      {AdSetType, "x", 14, 0, 0, {}},
      {AdSetTimeout, "abc", 14, 0, 0, {}},
      {AdSetTimeout, "1000", 0, 2, 1, {0xE8, 0x03, 0, 0}},
      {AdSetTimeout, chars(256, '1'), 2, 0, 0, {}},
      {LDAPSetPort, "70000", 0, 4, 1028, {0x70, 0x11}},  // 4464: the low 16 bits
      {LDAPSetPort, "port", 14, 0, 0, {}},
      {LDAPSetPort, chars(64, '1'), 2, 0, 0, {}},
      {LDAPSetServerName, chars(1025), 2, 0, 0, {}},
      {LDAPSetFilter, chars(1025), 2, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 16));
    Ad::writes.clear();
    Ldap::writes.clear();
    LookUp::writes.clear();
    EXPECT_EQ(c.set(c.text.c_str()), c.rc);
    // The sum covers the three groups, so a write that went to the wrong one is counted as well.
    size_t n = Ad::writes.size() + Ldap::writes.size() + LookUp::writes.size();
    EXPECT_EQ(n, c.rc ? 0u : 1u);
    if (!c.rc && !Ad::writes.empty()) {
      EXPECT_EQ(Ad::writes[0].first, c.mask);
      // The whole record is compared. AdSetType with 258 must leave only its low byte, 2, at
      // offset 776.
      EXPECT_EQ(Ad::writes[0].second, Ad::with(c.offset, c.bytes));
    }
    if (!c.rc && !Ldap::writes.empty()) {
      EXPECT_EQ(Ldap::writes[0].first, c.mask);
      EXPECT_EQ(Ldap::writes[0].second, Ldap::with(c.offset, c.bytes));
    }
  }
  // The look-up domain keeps its length in the header and its text at the end.
  ASSERT_EQ(AdSetLookUpDomainName("corp.example"), 0u);
  // The length sits at offset 2 and the text starts at 261, where its 256-byte area ends the
  // 517-byte record.
  EXPECT_EQ(LookUp::writes.back().second[2], 12);
  EXPECT_EQ(std::string(LookUp::writes.back().second.begin() + 261, LookUp::writes.back().second.begin() + 273),
            "corp.example");
  LookUp::stored = LookUp::writes.back().second;
  EXPECT_EQ(run(AdGetLookUpDomainName, 257), "corp.example");

  // The 16-bit texts take 1024 characters and need 1026 bytes.
  std::string server = chars(1024, 's');
  ASSERT_EQ(LDAPSetServerName(server.c_str()), 0u);
  EXPECT_EQ(Ldap::writes.back().first, 2);
  // The 16-bit length is at offsets 1 and 2, low byte first.
  EXPECT_EQ(Ldap::writes.back().second[1] | (Ldap::writes.back().second[2] << 8), 1024);
  Ldap::stored = Ldap::writes.back().second;
  EXPECT_EQ(run(LDAPGetServerName, 1025), "status 2");
  EXPECT_EQ(run(LDAPGetServerName, 1026), server);
  ASSERT_EQ(LDAPSetFilter("(objectClass=person)"), 0u);
  EXPECT_EQ(Ldap::writes.back().first, 0x200);
  Ldap::stored = Ldap::writes.back().second;
  EXPECT_EQ(run(LDAPGetFilter, 1026), "(objectClass=person)");
  Ldap::stored[1] = 0x02;
  Ldap::stored[2] = 0x04;  // server length 1026 in a 1025-byte area
  EXPECT_EQ(run(LDAPGetServerName, 4000), "status 15");

  // E8 03 00 00 is 1000. Its four digits and the terminator need 5 bytes, so 3 and 4 are refused.
  Ad::stored = Ad::with(1, {0xE8, 0x03, 0, 0});
  EXPECT_EQ(run(AdGetTimeout, 3), "status 2");
  bool touched = true;
  EXPECT_EQ(run(AdGetTimeout, 4, &touched), "status 2");
  EXPECT_FALSE(touched);
  EXPECT_EQ(run(AdGetTimeout, 5), "1000");
}

// Covers the three ways through the setter: written, failed in the slot, and refused for its
// length of 315 characters. Each value contains Bq9, the text searched for in the trace.
TEST_F(Services, TheBindPasswordNeverReachesTheTrace) {
  const char* secret = "Bq9-bind-secret";
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  TraceLogSetComponent(TRACE_LEVEL_ALL);
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  testing::internal::CaptureStdout();
  TraceLogMessage(TRACE_LEVEL_ERROR, "trace is on\n");
  EXPECT_EQ(LDAPSetBindPassword(secret), 0u);
  Ldap::fail = true;
  EXPECT_EQ(LDAPSetBindPassword(secret), 11u);
  EXPECT_EQ(LDAPSetBindPassword((std::string(secret) + chars(300)).c_str()), 2u);
  std::string out = testing::internal::GetCapturedStdout();
  // The trace settings are global, so they are switched off again for the tests that follow.
  TraceLogSetLevel(0);
  TraceLogSetTarget(0);
  // Proves that tracing was active, without which the search for the password would pass on empty
  // output.
  EXPECT_NE(out.find("ASSERT FAILED"), std::string::npos);
  EXPECT_EQ(out.find("Bq9"), std::string::npos) << out;
  // The failing slot still logged its write, while the overlong password was refused before the
  // slot.
  ASSERT_EQ(Ldap::writes.size(), 2u);
  EXPECT_EQ(Ldap::writes[0].first, 0x100);
}

// These two flags have no record slot: the accessors send a command line and read its answer. The
// texts are compared whole, as the controller would receive them.
TEST_F(Services, EventLogFlagsAreCommandTexts) {
  ASSERT_EQ(LoggingSELSLEnable("1"), 0u);
  ASSERT_EQ(LoggingSELOEFEnable("0"), 0u);
  ASSERT_EQ(Commands::sent.size(), 2u);
  EXPECT_EQ(Commands::sent[0], "kivadm config -g cfgLogging -o cfgLoggingSELCircularLogging 1");
  EXPECT_EQ(Commands::sent[1], "kivadm config -g cfgLogging -o cfgLoggingSELOEMEventFilterEnable 0");
  // Only the exact texts 0 and 1 are accepted, so even a trailing space is refused.
  for (const char* refused : {"1 ", "2", "", "on"}) EXPECT_EQ(LoggingSELSLEnable(refused), 2u) << refused;
  EXPECT_EQ(LoggingSELSLEnable(nullptr), 2u);
  EXPECT_EQ(Commands::sent.size(), 2u) << "nothing sent for a refused value";
  // The command itself reports 0 here and the error is only in its text, so the setter has to read
  // the answer to return 2.
  Commands::answers.push_back({0, "ERROR: Invalid object value specified.\r\n"});
  EXPECT_EQ(LoggingSELOEFEnable("1"), 2u);
  Commands::answers.push_back({11, ""});
  EXPECT_EQ(LoggingSELOEFEnable("1"), 11u);

  Commands::answers.push_back({0, "1\r\n"});
  // The line ending of the answer is not part of the value.
  EXPECT_EQ(run(LoggingSELOEFEnabled, 16), "1");
  EXPECT_EQ(Commands::sent.back(), "kivadm getconfig -g cfgLogging -o cfgLoggingSELOEMEventFilterEnable");
  Commands::answers.push_back({0, "0\r\n"});
  EXPECT_EQ(run(LoggingSELSLEnabled, 16), "0");
  EXPECT_EQ(Commands::sent.back(), "kivadm getconfig -g cfgLogging -o cfgLoggingSELCircularLogging");
  Commands::answers.push_back({11, ""});
  bool touched = true;
  EXPECT_EQ(run(LoggingSELSLEnabled, 16, &touched), "status 11");
  EXPECT_FALSE(touched);
}

// Three server texts follow the enable byte and the port, each with a 16-bit length and 512
// characters. They start at 3, 517 and 1031, which makes 1545 bytes.
TEST_F(Services, RemoteSyslogPortAndServers) {
  using Syslog = accdouble::RecordSlots<RemoteSysLogGroupRecord, 1545>;
  // The fixture does not handle this group, so the test resets and installs it itself.
  Syslog::reset();
  table_.getKivRemoteSysLogGroup = Syslog::get;
  table_.setKivRemoteSysLogGroup = Syslog::set;
  const struct {
    const char* text;
    AccessorStatus rc;
  } ports[] = {{"514", 0}, {"65535", 0}, {"65536", 2}, {"-1", 2}, {"abc", 14}, {"123456", 2}, {"0", 0}};
  // A port above 65535 is refused here, whereas LDAPSetPort keeps the low 16 bits.
  for (const auto& p : ports) EXPECT_EQ(RemoteSysLogSetPortNumber(p.text), p.rc) << p.text;
  // The first entry belongs to port 514, which is 0x0202, so both bytes are 2.
  EXPECT_EQ(Syslog::writes[0].second, Syslog::with(1, {0x02, 0x02}));
  std::string server = chars(512, 'h');
  ASSERT_EQ(RemoteSysLogSetServer2(server.c_str()), 0u);
  EXPECT_EQ(Syslog::writes.back().first, 8);
  EXPECT_EQ(Syslog::writes.back().second[517] | (Syslog::writes.back().second[518] << 8), 512);
  EXPECT_EQ(RemoteSysLogSetServer2(chars(513).c_str()), 2u);
  // A text of at most one character other than 1 is accepted and stored as 0, and the
  // two-character text below is refused.
  for (const char* t : {"", "0", "x"}) {
    ASSERT_EQ(RemoteSysLogSetEnable(t), 0u) << t;
    EXPECT_EQ(Syslog::writes.back().second[0], 0);
  }
  EXPECT_EQ(RemoteSysLogSetEnable("10"), 2u);
  Syslog::stored = Syslog::with(1031, {0x03, 0x02});  // server 3 length 515 > 512
  EXPECT_EQ(run(RemoteSysLogGetServer3, 2000), "status 15");
}

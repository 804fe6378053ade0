// The services accessors against the extended-configuration layouts of their
// groups: the record a setter hands to its write slot, packed with the
// setter's mask by the group's layout and unpacked again, comes back
// unchanged, so the field an accessor fills is the field the token carries.
#include "accessors/alerting.h"
#include "accessors/directory.h"
#include "indexed_slots.h"
#include "oem/kivextgroups.h"
#include "table_double.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using svcdouble::Bytes;

// Takes the record a setter produced through its group's packed form and back, and requires the
// result to be identical. The two tests supply the records: one walks the property table of the
// plain groups, the other calls the indexed setters one by one. Each runs a single setter, takes
// the only logged write and passes its mask and record here with the token expected for the group.
void roundTrip(uint8_t token, uint16_t mask, const Bytes& record, const std::string& name) {
  SCOPED_TRACE(name);
  const KivExtGroup* g = kivExtGroupByToken(token);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->recordSize, record.size());
  std::vector<uint8_t> payload(size_t(g->recordSize) + 64);
  uint16_t length = 0;
  ASSERT_EQ(kivExtPack(*g->layout, record.data(), mask, payload.data(), payload.size(), &length), 0u);
  // Starting from zero makes the comparison strict: a byte the setter filled outside the fields in
  // its mask would not come back, and the records would differ.
  Bytes back(g->recordSize, 0);
  ASSERT_EQ(kivExtUnpack(*g->layout, payload.data(), length, back.data()), 0u);
  EXPECT_EQ(back, record);
}

TEST(ExtendedConfigurationCrossCheck, PlainGroupFieldsTravelInTheirTokens) {
  const std::map<size_t, uint8_t> tokenOfWriteSlot = {
      {116, 0x05}, {120, 0x07}, {122, 0x29}, {126, 0x25}, {134, 0x09}, {282, 0x28}, {290, 0x2D},
  };
  accdouble::install();
  size_t checked = 0;
  for (const auto& p : accdouble::properties()) {
    auto t = tokenOfWriteSlot.find(p.writeSlot);
    // Skips properties of other groups and those without a setter.
    if (t == tokenOfWriteSlot.end() || !p.set) continue;
    // The log is cleared for each property, so the single entry checked below belongs to this
    // setter.
    accdouble::clearLog();
    ASSERT_EQ(p.set(p.sample), 0u) << p.name;
    ASSERT_EQ(accdouble::writes().size(), 1u);
    roundTrip(t->second, accdouble::writes()[0].mask, accdouble::writes()[0].record, p.name);
    ++checked;
  }
  accdouble::uninstall();
  // Guards against a loop that matches little or nothing and would otherwise pass without testing.
  EXPECT_GE(checked, 40u);
}

TEST(ExtendedConfigurationCrossCheck, IndexedGroupFieldsTravelInTheirTokens) {
  using Alert = svcdouble::IndexedSlots<EmailAlertCfgRecord, 99>;
  using Ssad = svcdouble::IndexedSlots<SsadCfgRecord, 518>;
  using Role = svcdouble::IndexedSlots<LDAPRoleGroupCfgRecord, 1031>;
  using Ud = svcdouble::IndexedSlots<UdCfgRecord, 257>;
  KivIpmi table{};
  table.setKivEmailAlertCfg = Alert::set;
  table.setKivSsadCfg = Ssad::set;
  table.setKivLDAPRoleGroupCfg = Role::set;
  table.setKivUdCfg = Ud::set;
  // The previous table pointer is put back at the end, since the one installed here is local.
  KivIpmi* saved = g_pKivIpmi;
  g_pKivIpmi = &table;
  const struct {
    const char* name;
    AccessorStatus (*set)(uint32_t, const char*);
    const char* value;
    uint8_t token;
    // Points to the log of the group the setter belongs to, as each indexed group keeps its own.
    const std::vector<svcdouble::IndexedWrite>* writes;
  } cases[] = {
      {"AlertEnable", AlertEnable, "1", 0x08, &Alert::writes},
      {"AlertSetEmailAddress", AlertSetEmailAddress, "ops@example.com", 0x08, &Alert::writes},
      {"AlertSetCustomMessage", AlertSetCustomMessage, "disk", 0x08, &Alert::writes},
      {"SsadSetRoleGroupName", SsadSetRoleGroupName, "admins", 0x1B, &Ssad::writes},
      {"SsadSetRoleGroupDomain", SsadSetRoleGroupDomain, "corp", 0x1B, &Ssad::writes},
      {"SsadSetRoleGroupPrivilege", SsadSetRoleGroupPrivilege, "0x000001ff", 0x1B, &Ssad::writes},
      {"LDAPSetRoleGroupDN", LDAPSetRoleGroupDN, "cn=admins,dc=example", 0x2A, &Role::writes},
      {"LDAPSetRoleGroupPrivilege", LDAPSetRoleGroupPrivilege, "511", 0x2A, &Role::writes},
      {"UdSetDomainName", UdSetDomainName, "EMEA", 0x24, &Ud::writes},
  };
  for (const auto& c : cases) {
    Alert::reset();
    Ssad::reset();
    Role::reset();
    Ud::reset();
    // Index 1 is valid in all four groups, so one call shape serves the table.
    ASSERT_EQ(c.set(1, c.value), 0u) << c.name;
    ASSERT_EQ(c.writes->size(), 1u) << c.name;
    roundTrip(c.token, (*c.writes)[0].mask, (*c.writes)[0].record, c.name);
  }
  g_pKivIpmi = saved;
}

}  // namespace

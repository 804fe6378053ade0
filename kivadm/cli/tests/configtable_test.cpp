// The group and mapping tables, their lookups and the support rules.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cli/configinternal.h"
#include "cli/configviews.h"
#include "cli/kivadmconfig.h"
#include "cli/secrets.h"

// Both tables end with a row whose groupName is null, and every walk over them relies on that. The
// counts are fixed on purpose: adding or dropping a row means updating the number here.
TEST(ConfigTable, RowCountsAndTerminators) {
  size_t groups = 0;
  while (kivadmConfigGroupTable[groups].groupName != nullptr) ++groups;
  EXPECT_EQ(groups, 34u);
  size_t rows = 0;
  while (kivadmConfigMappingTable[rows].groupName != nullptr) ++rows;
  EXPECT_EQ(rows, 280u);
}

// Walks the mapping rows once and notes each change of group name. Since a name may enter the set
// only once, a group whose rows are interrupted by another group fails on its second appearance.
TEST(ConfigTable, GroupsStandTogetherAndAllAreKnown) {
  std::set<std::string> seen;
  std::string last;
  std::string order;
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    ASSERT_NE(row->objectName, nullptr);
    ASSERT_NE(row->className, nullptr);
    ASSERT_NE(row->propertyName, nullptr);
    if (last != row->groupName) {
      EXPECT_TRUE(seen.insert(row->groupName).second) << row->groupName << " is split";
      last = row->groupName;
      order += last + " ";
    }
    EXPECT_NE(KivadmConfigFindGroup(row->groupName), nullptr) << row->groupName;
    uint32_t m = row->supportMask;
    // The four masks in use. A row with any other value fails here, so a new mask has to be added
    // to this check.
    EXPECT_TRUE(m == 4095 || m == 1 || m == 2 || m == 4096) << row->objectName;
  }
  // Equal to the number of rows in the group table, so together with the lookup above no group is
  // left without objects.
  EXPECT_EQ(seen.size(), 34u);
  // cfgLogging follows cfgLdapRoleGroup in the mapping order.
  EXPECT_NE(order.find("cfgLdapRoleGroup cfgLogging cfgNetTuning"), std::string::npos);
  for (const KivadmConfigGroupEntry* g = kivadmConfigGroupTable; g->groupName != nullptr; ++g) {
    // indexProperty, keyProperty and maxIndex belong together: an indexed group has all three, a
    // plain group has neither property and a maxIndex of 0.
    EXPECT_EQ(g->indexProperty == nullptr, g->keyProperty == nullptr) << g->groupName;
    EXPECT_EQ(g->keyProperty == nullptr, g->maxIndex == 0) << g->groupName;
    if (g->keyProperty != nullptr) {
      // The key property is mapped by the group's index object.
      EXPECT_NE(KivadmObjTableGetObjectNameFromPropertyName(g->groupName, g->keyProperty), nullptr) << g->groupName;
    }
  }
}

// The prefix length is found by position, as the row right after its address. For n = 2,
// cfgIPv6Address2 maps to ExtendedAddress2 and the next row must be cfgIPv6PrefixLength2 with
// ExtAddr2PrefixLength. Inserting a row between the two breaks the pair.
TEST(ConfigTable, IPv6PrefixRowsFollowTheirAddresses) {
  for (int n = 2; n <= 15; ++n) {
    std::string addr = "cfgIPv6Address" + std::to_string(n);
    const KivadmConfigMappingEntry* row = KivadmConfigFindObject("cfgIPv6LanNetworking", addr.c_str());
    ASSERT_NE(row, nullptr) << addr;
    EXPECT_EQ(std::string(row->propertyName), "ExtendedAddress" + std::to_string(n));
    // Reading row[1] stays inside the table, because a found row is not the terminator and so has
    // at least one row after it.
    EXPECT_EQ(std::string(row[1].objectName), "cfgIPv6PrefixLength" + std::to_string(n));
    EXPECT_EQ(std::string(row[1].propertyName), "ExtAddr" + std::to_string(n) + "PrefixLength");
  }
  const KivadmConfigMappingEntry* ll = KivadmConfigFindObject("cfgIPv6LanNetworking", "cfgIPv6LinkLocalAddress");
  ASSERT_NE(ll, nullptr);
  // This object is spelled "LinkLocation" while its address is spelled "LinkLocal", so its name
  // cannot be built from the address's name.
  EXPECT_STREQ(ll[1].objectName, "cfgIPv6LinkLocationPrefixLength");
}

TEST(ConfigTable, Lookups) {
  // This lookup ignores case, whereas the KivadmObjTable lookups below compare exactly and return
  // null for "CFGSERIAL" or "userid".
  EXPECT_STREQ(KivadmGetConfigGetClassName("CFGSERIAL", "cfgserialbaudrate"), "OEM_ORVO_Serial");
  EXPECT_STREQ(KivadmGetConfigGetClassName("cfgSerial", "cfgSerialBaudRate"), "OEM_ORVO_Serial");
  EXPECT_STREQ(KivadmObjTableGetClassNameFromGroupName("cfgSerial"), "OEM_ORVO_Serial");
  EXPECT_EQ(KivadmObjTableGetClassNameFromGroupName("CFGSERIAL"), nullptr);
  EXPECT_STREQ(KivadmObjTableGetObjectNameFromPropertyName("cfgUserAdmin", "UserID"), "cfgUserAdminIndex");
  EXPECT_EQ(KivadmObjTableGetObjectNameFromPropertyName("cfguseradmin", "UserID"), nullptr);
  EXPECT_EQ(KivadmObjTableGetObjectNameFromPropertyName("cfgUserAdmin", "userid"), nullptr);
  EXPECT_EQ(KivadmObjTableGetMaxGroupIndex("cfgUserAdmin"), 16);
  EXPECT_EQ(KivadmObjTableGetMaxGroupIndex("cfgSerial"), 0);
  // An unknown group and a group without an index both give 0, so a caller cannot tell them apart
  // by this value.
  EXPECT_EQ(KivadmObjTableGetMaxGroupIndex("nosuch"), 0);
  // An unknown group or object gives 0xFFFF, which has every bit set. A caller that only tests
  // single bits would take it for supported and has to compare with 0xFFFF first.
  EXPECT_EQ(KivadmGetGroupSupportMask("nosuch"), 0xFFFF);
  EXPECT_EQ(KivadmGetConfigGetSupportMask("cfgSerial", "nosuch"), 0xFFFF);
  EXPECT_EQ(KivadmGetConfigGetSupportMask("cfgSerial", "cfgSerialTelnetEnable"), 4095);
  EXPECT_EQ(KivadmGetConfigGetSupportMask("cfgSerial", "cfgSerialBaudRate"), 1);
  EXPECT_STREQ(KivadmGetConfigGetKeyName("cfgIpmiPet"), "EventIndex");
  EXPECT_STREQ(KivadmGetConfigGetEmptyValue("cfgIpmiPet"), "0.0.0.0");
  // A group without an index gives null for the key, the index and the empty value alike, so
  // callers check for null before using them as strings.
  EXPECT_EQ(KivadmGetConfigGetKeyName("cfgLanNetworking"), nullptr);
  EXPECT_EQ(KivadmGetConfigGetIndexName("cfgLanNetworking"), nullptr);
  EXPECT_EQ(KivadmGetConfigGetEmptyValue("cfgLanNetworking"), nullptr);
  EXPECT_STREQ(KivadmGetConfigGetPropertyName("cfgRemoteHosts", "cfgRhostsSyslogServer2"), "Server 2");
  EXPECT_EQ(KivadmGetConfigGetClassName(nullptr, "cfgSerialBaudRate"), nullptr);
  EXPECT_EQ(KivadmGetGroupSupportMask("cfgLogging"), 0x8003);
}

// Group kind x object tests on both controller kinds.
TEST(ConfigTable, SupportRules) {
  // Each row is one group or object on one controller kind, with the results expected from three
  // separate tests. They can disagree: cfgVirMediaKeyEnable is accessible but not listed on both
  // kinds.
  struct Case {
    const char* group;
    const char* object;  // null: group test only
    int modular;
    int kind;    // group kind test
    int listed;  // object listing test
    int access;  // object access test (read)
  } cases[] = {
      {"cfgIpmiSerial", nullptr, 1, 0, 0, 0},
      {"cfgNetTuning", nullptr, 1, 0, 0, 0},
      {"cfgSensorRedundancy", nullptr, 1, 0, 0, 0},
      {"cfgServerPowerSupply", nullptr, 1, 0, 0, 0},
      {"cfgIpmiSerial", nullptr, 0, 1, 0, 0},
      {"cfgLogging", nullptr, 1, 1, 0, 0},
      {"cfgKivTuning", "cfgKivTuneCtrlEConfigDisable", 1, 1, 0, 0},
      {"cfgKivTuning", "cfgKivTuneVirtualConsoleAuthorizeMultipleSessions", 1, 1, 0, 0},
      {"cfgKivTuning", "cfgKivTuneCtrlEConfigDisable", 0, 1, 1, 1},
      {"cfgKivTuning", "cfgKivTuneConRedirVideoPort", 0, 1, 0, 0},
      {"cfgKivTuning", "cfgKivTuneConRedirVideoPort", 1, 1, 1, 1},
      {"cfgServerPower", "cfgServerPowerPCIeAllocation", 0, 1, 0, 0},
      {"cfgKivVirtual", "cfgVirMediaKeyEnable", 0, 1, 0, 1},
      {"cfgKivVirtual", "cfgVirMediaKeyEnable", 1, 1, 0, 1},
      {"cfgSerial", "cfgSerialTelnetEnable", 1, 1, 1, 1},
      {"cfgSerial", "cfgSerialBaudRate", 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // The masks come from the real tables, so a case fails both when a rule changes and when a
    // table row gets another mask.
    uint16_t gm = KivadmGetGroupSupportMask(c.group);
    EXPECT_EQ(KivadmConfigGroupKindPasses(gm, c.modular, 1), c.kind) << c.group << " " << c.modular;
    // With 2 as the last argument the group test passes for each of these groups, including those
    // refused with 1 on the modular kind.
    EXPECT_EQ(KivadmConfigGroupKindPasses(gm, c.modular, 2), 1) << c.group;
    if (c.object == nullptr) continue;
    uint16_t om = KivadmGetConfigGetSupportMask(c.group, c.object);
    EXPECT_EQ(KivadmConfigObjectListed(om, c.modular, 1), c.listed) << c.object << " " << c.modular;
    EXPECT_EQ(KivadmConfigObjectAccessible(om, gm, 0, c.modular, 1), c.access) << c.object << " " << c.modular;
  }
  // Mask-4096 rows are never listed, whatever the interface word.
  EXPECT_EQ(KivadmConfigObjectListed(4096, 0, 2), 0);
  // Middleware: only bit 15 groups need it; a write on a middleware group passes on the modular kind.
  EXPECT_EQ(KivadmConfigGroupMiddlewarePasses(0x8003, 0), 0);
  // 0x8003 has bit 15 set and needs the middleware flag; 0x0FFF does not have it and passes
  // without.
  EXPECT_EQ(KivadmConfigGroupMiddlewarePasses(0x8003, 1), 1);
  EXPECT_EQ(KivadmConfigGroupMiddlewarePasses(0x0FFF, 0), 1);
  // The two calls differ only in the third argument, which marks a write: the write passes where
  // the read is refused.
  EXPECT_EQ(KivadmConfigObjectAccessible(1, 0x8003, 1, 1, 1), 1);
  EXPECT_EQ(KivadmConfigObjectAccessible(1, 0x8003, 0, 1, 1), 0);
}

TEST(ConfigTable, ObjectPaths) {
  char buf[64];
  // The path is the class, a dot, the key property, '=' and the index. With a null key property it
  // is the class name alone, and the index is not used.
  EXPECT_EQ(KivadmConfigObjectPath(buf, sizeof buf, "OEM_ORVO_User", "UserID", 3), 0);
  EXPECT_STREQ(buf, "OEM_ORVO_User.UserID=3");
  EXPECT_EQ(KivadmConfigObjectPath(buf, sizeof buf, "OEM_ORVO_Serial", nullptr, 0), 0);
  EXPECT_STREQ(buf, "OEM_ORVO_Serial");
  // The path needs 22 characters and a terminator, so 8 bytes cannot hold it. The result must be
  // 1, so that a shortened path is not used for another object.
  char small[8];
  EXPECT_EQ(KivadmConfigObjectPath(small, sizeof small, "OEM_ORVO_User", "UserID", 3), 1);
}

namespace {

// Why a name a rule table gives is none of the group model ("" when it is).
std::string unknownName(const KivadmConfigNamedKey& name) {
  const KivadmConfigGroupEntry* group = nullptr;
  if (name.group != nullptr) {
    group = KivadmConfigFindGroup(name.group);
    // The second comparison is exact, so a name that differs from the table only in case counts as
    // unknown even if the lookup accepts it.
    if (group == nullptr || std::string(group->groupName) != name.group) return "no group is named so";
  }
  // Each flag starts as true when there is nothing to check, that is when the name is null or, for
  // a property, when it is marked as not mapped. The walk below can only turn flags to true.
  bool object = name.object == nullptr;
  bool classFound = name.className == nullptr;
  bool property = name.property == nullptr || !name.propertyMapped;
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    // When no group is given, an object may be found in any group.
    const bool inGroup = group == nullptr || std::string(row->groupName) == group->groupName;
    if (name.object != nullptr && inGroup && std::string(row->objectName) == name.object) object = true;
    // The property has to stand on a row of the named class. Class and property are not tied to
    // the group, so a row of another group can supply them.
    if (name.className != nullptr && std::string(row->className) == name.className) {
      classFound = true;
      if (name.property != nullptr && std::string(row->propertyName) == name.property) property = true;
    }
  }
  // Only the first failing part is reported: the object, then the class, then the property.
  if (!object) return "no object of the group is named so";
  if (!classFound) return "no row has this class";
  if (!property) return "no row of the class has this property";
  return "";
}

std::string describe(const KivadmConfigNamedKey& name) {
  std::string text = name.table;
  for (const char* part : {name.group, name.object, name.className, name.property}) {
    // A dash stands for a part that is not given, which keeps the four positions readable in a
    // failure message.
    text += std::string(" ") + (part != nullptr ? part : "-");
  }
  return text;
}

}  // namespace

// Every group, object, class and property a rule table or a group's traits
// name is one of the model: a typo would otherwise match nothing, silently.
TEST(ConfigTable, EveryNameTheTablesGiveExists) {
  std::vector<KivadmConfigNamedKey> names = KivadmConfigRuleNames();
  ASSERT_FALSE(names.empty());
  size_t traitNames = 0;
  for (const KivadmConfigGroupEntry* g = kivadmConfigGroupTable; g->groupName != nullptr; ++g) {
    const KivadmConfigGroupTraits* t = g->traits;
    // Traits are optional; a group without them adds no names.
    if (t == nullptr) continue;
    const char* keyClass = t->keyClass;
    const char* presence = t->presenceClass;
    for (const char* property : {t->keyIndexProperty, t->keyProperty}) {
      // The property goes in as mapped and together with its class. A property given without a
      // class would be reported too, since it can only be matched on a row of a named class.
      if (property != nullptr) names.push_back({"group traits", nullptr, nullptr, keyClass, property, true});
    }
    for (const char* property : {t->presenceIndexProperty, t->savePresenceProperty, t->displayPresenceProperty}) {
      if (property != nullptr) names.push_back({"group traits", nullptr, nullptr, presence, property, true});
    }
    if (keyClass != nullptr || presence != nullptr) ++traitNames;
  }
  // Guards against an empty pass: if no group had traits with a class, the loop above would have
  // checked nothing from them.
  EXPECT_GT(traitNames, 0u);
  for (const KivadmConfigNamedKey& name : names) {
    EXPECT_EQ(unknownName(name), "") << describe(name);
  }
}

// Each role a command looks for is held by a row, and the rows the commands
// find by role are the ones they mean.
TEST(ConfigTable, EveryKeyRoleIsHeld) {
  // Steps through the roles one bit at a time, so the role constants have to be single bits
  // between these two. A role added above KIVADM_KEY_LOCAL_LOCK is not covered until this bound is
  // moved.
  for (uint32_t bit = KIVADM_KEY_SECRET; bit <= KIVADM_KEY_LOCAL_LOCK; bit <<= 1) {
    EXPECT_NE(KivadmConfigFindRole(bit), nullptr) << "role bit " << bit;
  }
  EXPECT_STREQ(KivadmConfigCapWattsObject(), "cfgServerPowerCapWatts");
  // The second argument limits the search to one group, so a role held elsewhere gives null.
  EXPECT_EQ(KivadmConfigFindRole(KIVADM_KEY_CAP_WATTS, "cfgServerInfo"), nullptr);
  EXPECT_STREQ(KivadmConfigFindRole(KIVADM_KEY_PARTITION_LABEL)->groupName, "cfgTapvolPartition");
  size_t secrets = 0;
  // The list of write-only names ends with a null pointer, and its length is fixed at six, so a
  // new secret has to be counted here.
  for (const char* const* name = kivadmWriteOnlyObjects; *name != nullptr; ++name) ++secrets;
  EXPECT_EQ(secrets, 6u);
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    // A row with this role relies on the next row being its prefix length. It therefore must not
    // be the last of its group, and it needs a label.
    if ((row->roles & KIVADM_KEY_PREFIX_FOLLOWS) == 0) continue;
    EXPECT_STREQ(row[1].groupName, row->groupName) << row->objectName;
    EXPECT_NE(row->label, nullptr) << row->objectName;
  }
}

// The indexed-instance providers over an accessor double with a call log: each
// class's own data (key, range, differences) with its table's rows pointed at
// the double.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "objects/instance.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/indexed_provider.h"

namespace {

// Must not exceed the number of positions listed in AllSlots, because a row's position indexes its
// accessor arrays.
constexpr int kMaxRows = 16;

// State behind the doubled accessors. It is global because an accessor is a plain function pointer
// that receives only an index and a value or buffer, with no context to carry a test's data.
struct AccessorDouble {
  const IndexedPropertyRow* realTable = nullptr;  // row names by position
  std::map<std::string, std::string> values;      // "index/name" -> value
  std::map<std::string, uint32_t> faults;         // name -> accessor result
  std::vector<std::string> log;                   // "get 3 Name", "set 3 Name=value"
};
AccessorDouble g_acc;

std::string slot(uint32_t index, const char* name) { return std::to_string(index) + "/" + name; }

// An accessor is not told which property it serves, so N, the row's position, is compiled in and
// the name is looked up through realTable. The call is logged before the fault check, so failing
// reads show in the log too. A value never set reads as an empty string with success.
template <int N>
uint32_t doubleGet(uint32_t index, char* buffer, uint16_t size) {
  const char* name = g_acc.realTable[N].name;
  g_acc.log.push_back("get " + std::to_string(index) + " " + name);
  auto fault = g_acc.faults.find(name);
  if (fault != g_acc.faults.end()) return fault->second;
  snprintf(buffer, size, "%s", g_acc.values[slot(index, name)].c_str());
  return 0;
}

// Mirrors doubleGet: the call is logged first, then a fault for the name is returned for whatever
// index was given. On a fault the value is not stored.
template <int N>
uint32_t doubleSet(uint32_t index, const char* value) {
  const char* name = g_acc.realTable[N].name;
  g_acc.log.push_back("set " + std::to_string(index) + " " + name + "=" + value);
  auto fault = g_acc.faults.find(name);
  if (fault != g_acc.faults.end()) return fault->second;
  g_acc.values[slot(index, name)] = value;
  return 0;
}

// Expands the positions into arrays of distinct functions, so that getters[3] is doubleGet<3> and
// a run-time row number can pick a compile-time instance.
template <int... N>
struct Slots {
  static constexpr IndexedPropertyGetter getters[] = {doubleGet<N>...};
  static constexpr IndexedPropertySetter setters[] = {doubleSet<N>...};
};
using AllSlots = Slots<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15>;

// A copy of a class whose rows keep their names and their read/write shape
// but call the double.
struct DoubledClass {
  // The copied class points into this object's own rows, so a plain copy of a DoubledClass would
  // still refer to the first object's rows. The fixture therefore holds it by pointer.
  IndexedClass cls;
  IndexedPropertyRow rows[kMaxRows + 1];

  explicit DoubledClass(const IndexedClass& real) : cls(real) {
    // Zeroing supplies the end marker: the row after the last one copied keeps a null name. The
    // extra array element leaves space for it.
    memset(rows, 0, sizeof rows);
    int n = 0;
    for (; real.table[n].name != nullptr; ++n) {
      EXPECT_LT(n, kMaxRows) << real.className;
      rows[n].name = real.table[n].name;
      rows[n].getter = real.table[n].getter != nullptr ? AllSlots::getters[n] : nullptr;
      // A null accessor stays null, so the engine still sees which rows cannot be written.
      rows[n].setter = real.table[n].setter != nullptr ? AllSlots::setters[n] : nullptr;
    }
    cls.table = rows;
  }
};

const IndexedClass* const kClasses[] = {&meAlertClass,       &meSsadClass,      &mePetClass,   &mePetIpv6Class,
                                        &meUdClass,          &meLdapRoleClass,  &meIpSecClass, &meIkeClass,
                                        &mePowerSupplyClass, &meKmsProfileClass};

// Pairs a provider's lookup function with the class whose key name and range it must apply.
struct ClassOps {
  CIM_STATUS (*lookup)(const char*, uint8_t*);
  const IndexedClass* cls;
};
const ClassOps kLookups[] = {
    {MeAlertGetAlertId, &meAlertClass},
    {MeSsadGetRoleGroupId, &meSsadClass},
    {MePetGetIndexFromObjectPath, &mePetClass},
    {MePetIpv6GetIndexFromObjectPath, &mePetIpv6Class},
    {MeUdGetRoleGroupId, &meUdClass},
    {MeLDAPGetRoleGroupId, &meLdapRoleClass},
    {MeIpSecGetInstanceId, &meIpSecClass},
    {MeIkeGetInstanceId, &meIkeClass},
    {MePowerSupplyGroupId, &mePowerSupplyClass},
    {MeKmsProfileGetId, &meKmsProfileClass},
};

// Builds "Class.Key=index". The index is text so that tests can pass malformed numbers such as
// "1x" or an empty string.
std::string path(const IndexedClass& cls, const std::string& index) {
  return std::string(cls.className) + "." + cls.keyProperty + "=" + index;
}

class IndexedProviderTest : public testing::Test {
 protected:
  // The double outlives each test, so its values, faults and log are cleared here. Tests start
  // with full rights and lower them when needed.
  void SetUp() override {
    g_acc = AccessorDouble();
    memset(&record, 0, sizeof record);
    record.rights = &all;
    record.capability = PROVIDER_CAPABILITY;
  }
  // Points the double and the record at a class.
  DoubledClass& use(const IndexedClass& real) {
    // This destroys the DoubledClass of an earlier use(), so references to it end here. realTable
    // and current are moved to the new one before any accessor can run.
    doubled.reset(new DoubledClass(real));
    g_acc.realTable = doubled->rows;
    strcpy(record.className, real.className);
    current = &doubled->cls;
    // Only a lambda without captures converts to a function pointer, so these entries reach the
    // class through the static current.
    record.GetProperty = [](ProviderRecord* r, const char* p, const char* n, uint16_t s, char* b) {
      return MeIndexedGetProperty(current, r, p, n, s, b);
    };
    record.SetProperty = [](ProviderRecord* r, const char* p, const char* n, const char* v) {
      return MeIndexedSetProperty(current, r, p, n, v);
    };
    return *doubled;
  }
  CIM_STATUS get(const std::string& p, const char* name, std::string* value = nullptr) {
    char buffer[ME_INDEXED_VALUE_SIZE] = {};
    const CIM_STATUS status = MeIndexedGetProperty(current, &record, p.c_str(), name, sizeof buffer, buffer);
    // The text is handed back whatever the status. The buffer starts zeroed, so it is empty if
    // nothing was written.
    if (value != nullptr) *value = buffer;
    return status;
  }
  CIM_STATUS set(const std::string& p, const char* name, const char* value) {
    return MeIndexedSetProperty(current, &record, p.c_str(), name, value);
  }
  // Appends to pairs without clearing it, and does so even on failure, so a test that calls it
  // twice must clear the vector if it wants only the new pairs.
  CIM_STATUS instance(const std::string& p, const char* filter, std::vector<std::string>* pairs) {
    alignas(Instance) static uint8_t buffer[8192];
    Instance* inst = ObjMgrInitInstance(buffer, sizeof buffer);
    const CIM_STATUS status = MeIndexedGetInstance(current, &record, p.c_str(), filter, inst);
    for (uint32_t i = 0; i < inst->propertyCount; ++i) {
      pairs->push_back(std::string(inst->table[i]->name) + "=" + inst->table[i]->value);
    }
    return status;
  }

  static const IndexedClass* current;
  std::unique_ptr<DoubledClass> doubled;
  KivAuthContext all = {0xFFFFFFFFu, 0, 1};
  // Bit 0x1 allows reading and 0x2 writing, as the tests below show, so this caller can read but
  // not write.
  KivAuthContext readOnly = {0x1, 0, 1};
  KivAuthContext none = {0x0, 0, 1};
  ProviderRecord record;
};
const IndexedClass* IndexedProviderTest::current = nullptr;

// Calls the real lookup functions, not the double, with the same cases for each class, the limits
// being taken from the class's own maxIndex.
TEST_F(IndexedProviderTest, IndexLookupAcrossClasses) {
  for (const ClassOps& ops : kLookups) {
    const IndexedClass& cls = *ops.cls;
    SCOPED_TRACE(cls.className);
    const std::string max = std::to_string(cls.maxIndex);
    const std::string over = std::to_string(cls.maxIndex + 1);
    // The two failures mean different things. A well-formed path whose number is out of range or
    // not a number is not found, while a wrong, extra or absent key is an invalid parameter.
    // Leading blanks before the number are accepted.
    struct Case {
      std::string path;
      CIM_STATUS status;
      uint8_t index;
    } cases[] = {
        {path(cls, "1"), CIM_STATUS_SUCCESS, 1},
        {path(cls, max), CIM_STATUS_SUCCESS, cls.maxIndex},
        {path(cls, " " + max), CIM_STATUS_SUCCESS, cls.maxIndex},
        {path(cls, over), CIM_STATUS_NOT_FOUND, 0},
        {path(cls, "0"), CIM_STATUS_NOT_FOUND, 0},
        {path(cls, "1x"), CIM_STATUS_NOT_FOUND, 0},  // whole numbers only
        {path(cls, "abc"), CIM_STATUS_NOT_FOUND, 0},
        {path(cls, ""), CIM_STATUS_NOT_FOUND, 0},
        {path(cls, "4294967297"), CIM_STATUS_NOT_FOUND, 0},  // no wrap to 1
        {std::string(cls.className) + "." + cls.keyProperty + "X=1", CIM_STATUS_INVALID_PARAMETER, 0},
        {path(cls, "1") + ",Other=2", CIM_STATUS_INVALID_PARAMETER, 0},
        {cls.className, CIM_STATUS_INVALID_PARAMETER, 0},
    };
    for (const Case& c : cases) {
      // The index starts at 0 and must still be 0 after a failure, so a rejected number such as
      // maxIndex + 1 cannot leak out.
      uint8_t index = 0;
      EXPECT_EQ(ops.lookup(c.path.c_str(), &index), c.status) << c.path;
      EXPECT_EQ(index, c.index) << c.path;
    }
    // The key name's case matters.
    std::string lower = cls.keyProperty;
    // This relies on key names containing a capital letter, as otherwise the lowered name would be
    // the valid key.
    for (char& ch : lower) ch = static_cast<char>(tolower(ch));
    uint8_t index = 0;
    EXPECT_EQ(ops.lookup((std::string(cls.className) + "." + lower + "=1").c_str(), &index),
              CIM_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(ops.lookup(nullptr, &index), CIM_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(ops.lookup(path(cls, "1").c_str(), nullptr), CIM_STATUS_INVALID_PARAMETER);
  }
}

TEST_F(IndexedProviderTest, LongPathsOnlyForLdapRoleGroups) {
  // With this padding the role group path is 442 characters and the alert path 430. Only the first
  // class has a path buffer large enough, so the second answers that the buffer is too small.
  const std::string padding(400, 'a');
  uint8_t index = 0;
  // A namespace prefix makes the path long without changing its key.
  EXPECT_EQ(MeLDAPGetRoleGroupId(("root/" + padding + ":OEM_ORVO_LDAP_ROLE.LDAPRoleGroupId=2").c_str(), &index),
            CIM_STATUS_SUCCESS);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(MeAlertGetAlertId(("root/" + padding + ":OEM_ORVO_Alert.AlertID=2").c_str(), &index),
            CIM_STATUS_BUFFER_TOO_SMALL);
}

TEST_F(IndexedProviderTest, ReadsAreFailuresWhenTheAccessorFails) {
  use(meAlertClass);
  g_acc.values["4/EmailAddress"] = "ops@example.org";
  std::string value;
  EXPECT_EQ(get(path(meAlertClass, "4"), "EmailAddress", &value), CIM_STATUS_SUCCESS);
  EXPECT_EQ(value, "ops@example.org");
  // Comparing the whole log proves that one read makes exactly one accessor call, with the index
  // taken from the path.
  EXPECT_EQ(g_acc.log, std::vector<std::string>{"get 4 EmailAddress"});
  g_acc.log.clear();
  // The class has four instances, so 5 is just past the end. The empty log below shows that both
  // bad indexes are refused before an accessor is called.
  EXPECT_EQ(get(path(meAlertClass, "5"), "EmailAddress"), CIM_STATUS_NOT_FOUND);
  EXPECT_EQ(get(path(meAlertClass, "0"), "EmailAddress"), CIM_STATUS_NOT_FOUND);
  EXPECT_TRUE(g_acc.log.empty());
  EXPECT_EQ(get(path(meAlertClass, "4"), "Nope"), CIM_STATUS_NOT_FOUND);
  // The accessor's own code 9 is not passed up; the reader sees the general failure.
  g_acc.faults["EmailAddress"] = 9;
  EXPECT_EQ(get(path(meAlertClass, "4"), "EmailAddress"), CIM_STATUS_FAILED);
  // The fault is still set, so getting access denied and not a failure shows that rights are
  // checked before the accessor runs.
  record.rights = &none;
  EXPECT_EQ(get(path(meAlertClass, "4"), "EmailAddress"), CIM_STATUS_ACCESS_DENIED);
  record.rights = nullptr;
  EXPECT_EQ(get(path(meAlertClass, "4"), "EmailAddress"), CIM_STATUS_INVALID_PARAMETER);
}

TEST_F(IndexedProviderTest, WritesNeedTheWriteBitAndPassTheIndex) {
  use(mePetClass);
  record.rights = &readOnly;
  EXPECT_EQ(set(path(mePetClass, "2"), "Enabled", "1"), CIM_STATUS_ACCESS_DENIED);
  EXPECT_TRUE(g_acc.log.empty());
  // 0x3 is the read and write bits together, the least that the tests here show a write succeeding
  // with.
  KivAuthContext readWrite = {0x3, 0, 1};
  record.rights = &readWrite;
  EXPECT_EQ(set(path(mePetClass, "2"), "Enabled", "1"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(g_acc.log, std::vector<std::string>{"set 2 Enabled=1"});
  // An unknown name is a failure on a write, whereas the same mistake on a read is not found.
  EXPECT_EQ(set(path(mePetClass, "2"), "Nope", "1"), CIM_STATUS_FAILED);
  EXPECT_EQ(set(path(mePetClass, "2"), "EventIndex", "1"), CIM_STATUS_FAILED);  // key row has no setter
  g_acc.faults["Enabled"] = 11;
  // Code 11 is flattened to a general failure here, unlike in the key management class, which
  // passes it up.
  EXPECT_EQ(set(path(mePetClass, "2"), "Enabled", "1"), CIM_STATUS_FAILED);
  // The fault on Enabled is still set, so this also shows that the index is resolved before the
  // setter is called.
  EXPECT_EQ(set(path(mePetClass, "9"), "Enabled", "1"), CIM_STATUS_NOT_FOUND);
}

TEST_F(IndexedProviderTest, PetDestinationNormalisation) {
  use(mePetClass);
  const struct {
    const char* value;
    CIM_STATUS status;
    const char* written;  // null: no write
  } cases[] = {
      {"192.168.001.010", CIM_STATUS_SUCCESS, "192.168.1.10"},
      {"010.000.001.002", CIM_STATUS_SUCCESS, "10.0.1.2"},
      {"0.0.0.0", CIM_STATUS_SUCCESS, "0.0.0.0"},
      {"255.255.255.255", CIM_STATUS_SUCCESS, "255.255.255.255"},
      {"300.1.1.1", CIM_STATUS_INVALID_PARAMETER, nullptr},
      {"10.20.30", CIM_STATUS_INVALID_PARAMETER, nullptr},
      {"1.2.3.4.5", CIM_STATUS_INVALID_PARAMETER, nullptr},
      {"1..3.4", CIM_STATUS_INVALID_PARAMETER, nullptr},
      {"0001.2.3.4", CIM_STATUS_INVALID_PARAMETER, nullptr},
      {"12345", CIM_STATUS_INVALID_PARAMETER, nullptr},
      {"trap.example.org", CIM_STATUS_SUCCESS, "trap.example.org"},  // host names unchanged
      {"10.1.1.1a", CIM_STATUS_SUCCESS, "10.1.1.1a"},
  };
  for (const auto& c : cases) {
    g_acc.log.clear();
    EXPECT_EQ(set(path(mePetClass, "1"), "DestinationAddress", c.value), c.status) << c.value;
    if (c.written != nullptr) {
      EXPECT_EQ(g_acc.log, std::vector<std::string>{std::string("set 1 DestinationAddress=") + c.written});
    } else {
      EXPECT_TRUE(g_acc.log.empty()) << c.value;
    }
  }
  // Other properties are not rewritten.
  g_acc.log.clear();
  // "01" would lose its zero if the rule covered every property, so this ties it to
  // DestinationAddress.
  ASSERT_EQ(set(path(mePetClass, "1"), "Enabled", "01"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(g_acc.log, std::vector<std::string>{"set 1 Enabled=01"});
}

TEST_F(IndexedProviderTest, KmsWriteStatusMapping) {
  DoubledClass& kms = use(meKmsProfileClass);
  const char* writable = nullptr;
  for (const IndexedPropertyRow* row = kms.rows; row->name != nullptr; ++row) {
    // There is no break, so the last row with a setter is the one used.
    if (row->setter != nullptr) writable = row->name;
  }
  ASSERT_NE(writable, nullptr);
  // This class hands the setter's status to the caller, with one exception: 2 comes back as 4. The
  // value 1 cannot show the difference, since it is also the general failure.
  const struct {
    uint32_t accessor;
    CIM_STATUS answer;
  } cases[] = {{0, 0}, {1, 1}, {2, 4}, {11, 11}, {26, 26}};
  for (const auto& c : cases) {
    g_acc.faults.clear();
    // An entry of 0 stands for a setter that succeeds, so no fault is planted.
    if (c.accessor != 0) g_acc.faults[writable] = c.accessor;
    EXPECT_EQ(set(path(meKmsProfileClass, "2"), writable, "x"), c.answer) << c.accessor;
  }
  EXPECT_EQ(set(path(meKmsProfileClass, "3"), writable, "x"), CIM_STATUS_NOT_FOUND);
  EXPECT_EQ(set(path(meKmsProfileClass, "1"), "Nope", "x"), CIM_STATUS_FAILED);
}

TEST_F(IndexedProviderTest, KmsMethodsAreNotSupported) {
  // Starting at 99 proves that the call writes 0 even though it refuses the method.
  uint32_t methodStatus = 99;
  EXPECT_EQ(MeKmsProfileInvokeMethod(&record, "x", "TestConnectivity", "", 0, nullptr, &methodStatus),
            CIM_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(methodStatus, 0u);
  // Read rights alone are denied before the method is judged unsupported.
  record.rights = &readOnly;
  EXPECT_EQ(MeKmsProfileInvokeMethod(&record, "x", "Anything", "", 0, nullptr, &methodStatus),
            CIM_STATUS_ACCESS_DENIED);
  // The caller is still read-only here, so an invalid parameter shows that null arguments are
  // checked before rights.
  EXPECT_EQ(MeKmsProfileInvokeMethod(&record, "x", nullptr, "", 0, nullptr, &methodStatus),
            CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(MeKmsProfileInvokeMethod(&record, "x", "m", "", 0, nullptr, nullptr), CIM_STATUS_INVALID_PARAMETER);
}

TEST_F(IndexedProviderTest, PowerSupplyInstanceInTableOrder) {
  DoubledClass& psu = use(mePowerSupplyClass);
  // The instance begins with the key taken from the path, and the table's own key row then adds it
  // again, so the key is expected twice.
  std::vector<std::string> expected = {"PowerSupplyIndex=3"};
  for (const IndexedPropertyRow* row = psu.rows; row->name != nullptr; ++row) {
    EXPECT_EQ(row->setter, nullptr) << row->name;  // a read-only class
    g_acc.values[slot(3, row->name)] = std::string("v-") + row->name;
    expected.push_back(std::string(row->name) + "=v-" + row->name);
  }
  g_acc.values["3/PowerSupplyIndex"] = "3";
  // The loop expected "v-PowerSupplyIndex" for the key row. It is replaced by the real index, at
  // position 1 because the key row is the first in the table.
  expected[1] = "PowerSupplyIndex=3";
  std::vector<std::string> pairs;
  ASSERT_EQ(instance(path(mePowerSupplyClass, "3"), nullptr, &pairs), CIM_STATUS_SUCCESS);
  EXPECT_EQ(pairs, expected);
  // The first failing row fails the instance.
  g_acc.faults[psu.rows[2].name] = 1;
  // The helper appends, so the pairs of the good read are dropped first.
  pairs.clear();
  EXPECT_EQ(instance(path(mePowerSupplyClass, "3"), nullptr, &pairs), CIM_STATUS_FAILED);
  pairs.clear();
  EXPECT_EQ(instance(path(mePowerSupplyClass, "9"), nullptr, &pairs), CIM_STATUS_NOT_FOUND);
  // An index out of range stops the call before even the key pair is added.
  EXPECT_TRUE(pairs.empty());
}

TEST_F(IndexedProviderTest, InstanceFilterIsASubstringOfTheRowName) {
  use(meAlertClass);
  g_acc.values["2/EmailAddress"] = "a@b.c";
  std::vector<std::string> pairs;
  // The filter is looked for inside each row name. "Address" is found in EmailAddress but not in
  // AlertID, so the key appears once, from the path.
  ASSERT_EQ(instance(path(meAlertClass, "2"), "Address", &pairs), CIM_STATUS_SUCCESS);
  EXPECT_EQ(pairs, (std::vector<std::string>{"AlertID=2", "EmailAddress=a@b.c"}));
  pairs.clear();
  // The filter is not split at commas. The whole text "Enabled,EmailAddress" occurs in no row
  // name, which leaves only the key from the path.
  ASSERT_EQ(instance(path(meAlertClass, "2"), "Enabled,EmailAddress", &pairs), CIM_STATUS_SUCCESS);
  EXPECT_EQ(pairs, (std::vector<std::string>{"AlertID=2"}));
  record.rights = &none;
  EXPECT_EQ(instance(path(meAlertClass, "2"), nullptr, &pairs), CIM_STATUS_ACCESS_DENIED);
}

TEST_F(IndexedProviderTest, ModifySelectsWholeNamesInTableOrder) {
  DoubledClass& ipsec = use(meIpSecClass);
  // Two rows where one name is the start of the other, when the table has them.
  const char* shorter = nullptr;
  const char* longer = nullptr;
  for (const IndexedPropertyRow* a = ipsec.rows; a->name != nullptr; ++a) {
    for (const IndexedPropertyRow* b = ipsec.rows; b->name != nullptr; ++b) {
      // Both rows need a setter, otherwise a wrong match on the shorter name would not show as a
      // write in the log. If several pairs exist, the last one found is used.
      if (a != b && a->setter && b->setter && strncmp(a->name, b->name, strlen(a->name)) == 0) {
        shorter = a->name;
        longer = b->name;
      }
    }
  }
  if (longer != nullptr) {
    // Only the longer name is listed. Matching by prefix would also write the shorter property,
    // and the log would then hold two entries.
    const std::string pairs = std::string(longer) + "=7";
    ASSERT_EQ(MeIndexedModifyInstance(current, &record, path(meIpSecClass, "5").c_str(), pairs.c_str()),
              CIM_STATUS_SUCCESS);
    EXPECT_EQ(g_acc.log, std::vector<std::string>{std::string("set 5 ") + longer + "=7"}) << shorter;
  }
  use(meAlertClass);
  g_acc.log.clear();
  EXPECT_EQ(MeIndexedModifyInstance(current, &record, path(meAlertClass, "1").c_str(), "CustomMessage=hi,Enabled=1"),
            CIM_STATUS_SUCCESS);
  // The list names CustomMessage first, yet Enabled is written first: the engine walks the table
  // and looks each row up in the list.
  EXPECT_EQ(g_acc.log, (std::vector<std::string>{"set 1 Enabled=1", "set 1 CustomMessage=hi"}));
  // A list that names no property of the class is a failure, not an empty success.
  EXPECT_EQ(MeIndexedModifyInstance(current, &record, path(meAlertClass, "1").c_str(), "Other=1"), CIM_STATUS_FAILED);
  // A failing write stops the walk; earlier writes stay done.
  g_acc.log.clear();
  g_acc.faults["CustomMessage"] = 1;
  EXPECT_EQ(MeIndexedModifyInstance(current, &record, path(meAlertClass, "1").c_str(),
                                    "CustomMessage=x,EmailAddress=a@b.c,Enabled=0"),
            CIM_STATUS_FAILED);
  // The last entry is the write that failed, as the double logs before it returns a fault. Nothing
  // is written afterwards to undo the first two.
  EXPECT_EQ(g_acc.log,
            (std::vector<std::string>{"set 1 Enabled=0", "set 1 EmailAddress=a@b.c", "set 1 CustomMessage=x"}));
  EXPECT_EQ(MeIndexedModifyInstance(current, &record, path(meAlertClass, "9").c_str(), "Enabled=0"),
            CIM_STATUS_NOT_FOUND);
  EXPECT_EQ(MeIndexedModifyInstance(current, &record, path(meAlertClass, "1").c_str(), nullptr),
            CIM_STATUS_INVALID_PARAMETER);
  // Missing rights are a general failure here, while MeIndexedGetProperty answers invalid
  // parameter for the same record.
  record.rights = nullptr;
  EXPECT_EQ(MeIndexedModifyInstance(current, &record, path(meAlertClass, "1").c_str(), "Enabled=0"), CIM_STATUS_FAILED);
}

// Checks the longest value accepted from a modification list on both sides of the limit: 1023
// characters for role groups and 254 for alerts. One more is refused as an invalid parameter.
TEST_F(IndexedProviderTest, ListValueLengths) {
  DoubledClass& ldap = use(meLdapRoleClass);
  const char* writable = nullptr;
  // The walk stops at the first row with a setter, so the test does not depend on a property name.
  for (const IndexedPropertyRow* row = ldap.rows; row->name != nullptr && writable == nullptr; ++row) {
    if (row->setter != nullptr) writable = row->name;
  }
  ASSERT_NE(writable, nullptr);
  const std::string p = path(meLdapRoleClass, "1");
  EXPECT_EQ(MeIndexedModifyInstance(current, &record, p.c_str(),
                                    (std::string(writable) + "=" + std::string(1023, 'd')).c_str()),
            CIM_STATUS_SUCCESS);
  // The stored length shows that the value arrived whole, since success alone would not reveal a
  // cut.
  EXPECT_EQ(g_acc.values[slot(1, writable)].size(), 1023u);
  EXPECT_EQ(MeIndexedModifyInstance(current, &record, p.c_str(),
                                    (std::string(writable) + "=" + std::string(1024, 'd')).c_str()),
            CIM_STATUS_INVALID_PARAMETER);
  use(meAlertClass);
  const std::string a = path(meAlertClass, "1");
  EXPECT_EQ(MeIndexedModifyInstance(current, &record, a.c_str(), ("CustomMessage=" + std::string(254, 'm')).c_str()),
            CIM_STATUS_SUCCESS);
  EXPECT_EQ(MeIndexedModifyInstance(current, &record, a.c_str(), ("CustomMessage=" + std::string(255, 'm')).c_str()),
            CIM_STATUS_INVALID_PARAMETER);
}

// Checks the real tables, not doubled ones. The key must be readable but have no setter, so a
// write cannot change which instance a path names. The power supply test also depends on its place
// at the front.
TEST_F(IndexedProviderTest, EveryClassKeyRowComesFirst) {
  for (const IndexedClass* cls : kClasses) {
    SCOPED_TRACE(cls->className);
    ASSERT_NE(cls->table[0].name, nullptr);
    EXPECT_STREQ(cls->table[0].name, cls->keyProperty);
    EXPECT_NE(cls->table[0].getter, nullptr);
    EXPECT_EQ(cls->table[0].setter, nullptr);
  }
}

}  // namespace

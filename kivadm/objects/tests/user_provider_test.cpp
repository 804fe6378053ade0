// The user account provider over a double of the sixteen user slots with a
// call log: the account rules, the order of the controller calls of deletion
// and creation, and that no password reaches the trace.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kivcommon/tracelog.h"
#include "objects/instance.h"
#include "objects/provider/user_provider.h"

namespace {

// Runs the MeUser functions against fake accessors that keep the accounts in one global, g_s, and
// log each call before answering it. The fixture puts these accessors into g_meUserAccess before a
// test and restores the previous ones after it. A test seeds slots directly, may arm a fault in
// g_s, calls the provider with a path that names the slot, then compares the status, the stored
// values and the logged writes. Faulted calls are logged too, so the log shows how far a sequence
// got. Slots count from 1, which is why the arrays have one element more than there are slots.
struct Slots {
  std::string name[ME_USER_SLOTS + 1];
  std::string password[ME_USER_SLOTS + 1];
  std::map<std::string, std::string> values;  // "index/property" -> value
  std::set<uint32_t> nameReadFails;           // slots whose name cannot be read
  // A status armed here makes the setter return before it stores anything, so the slot keeps its
  // old value.
  std::map<std::string, uint32_t> setFails;   // property -> accessor status
  // Fails the named property in every slot, whereas nameReadFails picks out single slots and
  // concerns the name alone.
  std::set<std::string> getFails;
  std::vector<std::string> log;  // "set 3 UserName=x", "get 3 UserName", "validate 3"
};
Slots g_s;

// The position in this list is the template argument of get and set, so get<4> reads KivPrivilege.
// A row inserted here shifts the numbers used in kTable.
const char* const kRows[] = {"UserID",       "Enabled",      "UserName",        "Password",
                             "KivPrivilege", "LanPrivilege", "SerialPrivilege", "SOLEnabled"};

// An accessor receives a slot number but no property name. Making it a template gives each
// property its own function, with the name fixed by N.
template <int N>
uint32_t get(uint32_t index, char* buffer, uint16_t size) {
  const std::string property = kRows[N];
  // Logged ahead of the fault checks, so a read that fails still leaves its line.
  g_s.log.push_back("get " + std::to_string(index) + " " + property);
  if (g_s.getFails.count(property) != 0) return 11;
  std::string value;
  if (property == "UserName") {
    if (g_s.nameReadFails.count(index) != 0) return 11;
    value = g_s.name[index];
  } else if (property == "UserID") {
    value = std::to_string(index);
  } else {
    // A property that was never seeded reads as an empty string with status 0, not as an error.
    // That is where "Enabled=" in the whole-instance test comes from.
    value = g_s.values[std::to_string(index) + "/" + property];
  }
  snprintf(buffer, size, "%s", value.c_str());
  return 0;
}

// Logs first, then applies an armed fault, then stores. A failing write is therefore the last line
// of a sequence that stops at it, and the removal test counts on this.
template <int N>
uint32_t set(uint32_t index, const char* value) {
  const std::string property = kRows[N];
  // The log shows whether a password was written, never its text.
  g_s.log.push_back("set " + std::to_string(index) + " " + property + "=" +
                    (property == "Password" && value[0] != '\0' ? "***" : value));
  auto fault = g_s.setFails.find(property);
  if (fault != g_s.setFails.end()) return fault->second;
  if (property == "UserName") {
    g_s.name[index] = value;
  } else if (property == "Password") {
    g_s.password[index] = value;
  } else {
    g_s.values[std::to_string(index) + "/" + property] = value;
  }
  return 0;
}

// Answers 0 when both name and password match the slot and 11 when they do not. An account without
// a password thus accepts the empty one: for "ann" with "" the answer is 0, for "ann" with
// "secret" stored and "" offered it is 11.
uint32_t validate(uint32_t index, const char* name, const char* password) {
  g_s.log.push_back("validate " + std::to_string(index));
  return g_s.name[index] == name && g_s.password[index] == password ? 0 : 11;
}

// A null getter makes a property write-only (Password), a null setter makes it read-only (UserID),
// and the row of nulls ends the table. Row order matters: instances list the properties in this
// order, and a modification writes them in it, so Enabled is handled before UserName.
const IndexedPropertyRow kTable[] = {
    {"UserID", get<0>, nullptr},         {"Enabled", get<1>, set<1>},      {"UserName", get<2>, set<2>},
    {"Password", nullptr, set<3>},       {"KivPrivilege", get<4>, set<4>}, {"LanPrivilege", get<5>, set<5>},
    {"SerialPrivilege", get<6>, set<6>}, {"SOLEnabled", get<7>, set<7>},   {nullptr, nullptr, nullptr},
};

std::string userPath(const std::string& id) { return "OEM_ORVO_User.UserID=" + id; }

class UserProviderTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fresh Slots drops accounts, log and armed faults together, so nothing carries over from
    // the test before.
    g_s = Slots();
    saved = g_meUserAccess;
    g_meUserAccess = {kTable, validate};
    memset(&record, 0, sizeof record);
    strcpy(record.className, "OEM_ORVO_User");
    // Points at the fixture's own context with all right bits set. Tests narrow the rights by
    // pointing the record at a local context, or at null.
    record.rights = &all;
    record.GetProperty = MeUserGetProperty;
    record.SetProperty = MeUserSetProperty;
    // Slot 1 and slot 2 are accounts with passwords.
    named(1, "root", "pw1");
    named(2, "admin", "pw2");
  }
  void TearDown() override { g_meUserAccess = saved; }

  // Fills a slot without going through the accessors, so seeding adds nothing to the log and runs
  // into no armed fault.
  void named(uint32_t index, const char* name, const char* password) {
    g_s.name[index] = name;
    g_s.password[index] = password;
  }
  CIM_STATUS setp(uint32_t index, const char* property, const char* value) {
    return MeUserSetProperty(&record, userPath(std::to_string(index)).c_str(), property, value);
  }
  CIM_STATUS getp(const std::string& id, const char* property, std::string* value = nullptr) {
    // Zeroed beforehand, so the caller gets an empty string when a read fails without writing to
    // the buffer.
    char buffer[ME_USER_VALUE_SIZE] = {};
    const CIM_STATUS status = MeUserGetProperty(&record, userPath(id).c_str(), property, sizeof buffer, buffer);
    if (value != nullptr) *value = buffer;
    return status;
  }
  // The writes of the log (reads and tests left out).
  static std::vector<std::string> writes() {
    std::vector<std::string> out;
    for (const std::string& line : g_s.log) {
      if (line.compare(0, 4, "set ") == 0) out.push_back(line);
    }
    return out;
  }
  // Copies the collected name and value pairs whatever the status was. Pairs are appended, so a
  // caller clears its vector between calls.
  CIM_STATUS instance(uint32_t index, const char* filter, std::vector<std::string>* pairs) {
    // Raw bytes have no alignment of their own, but an Instance is built at their start, hence the
    // alignas. The buffer is shared by all calls and set up anew by each.
    alignas(Instance) static uint8_t buffer[8192];
    Instance* inst = ObjMgrInitInstance(buffer, sizeof buffer);
    const CIM_STATUS status = MeUserGetInstance(&record, userPath(std::to_string(index)).c_str(), filter, inst);
    for (uint32_t i = 0; i < inst->propertyCount; ++i) {
      pairs->push_back(std::string(inst->table[i]->name) + "=" + inst->table[i]->value);
    }
    return status;
  }

  UserAccess saved{};
  KivAuthContext all = {0xFFFFFFFFu, 0, 1};
  ProviderRecord record;
};

// The full write sequence for removing the account in slot 2. The name is blanked only after the
// privileges and SOLEnabled are reset, so a failure in one of those steps leaves a slot that still
// carries its name.
const std::vector<std::string> kWithdraw2 = {
    "set 2 KivPrivilege=0", "set 2 LanPrivilege=15", "set 2 SerialPrivilege=15",
    "set 2 SOLEnabled=0",   "set 2 UserName=",       "set 2 Password=",
};

// The key must be spelled exactly UserID, hold a whole number from 1 to 16 and stand alone in the
// path. 4294967299 is 2^32 + 3, which would become slot 3 if it were cut to 32 bits. An overlong
// path has a status of its own, and a refused path leaves the index at 0.
TEST_F(UserProviderTest, IndexFromPath) {
  struct Case {
    std::string path;
    CIM_STATUS status;
    uint8_t index;
  } cases[] = {
      {userPath("1"), CIM_STATUS_SUCCESS, 1},
      {userPath("16"), CIM_STATUS_SUCCESS, 16},
      {userPath("17"), CIM_STATUS_INVALID_PARAMETER, 0},
      {userPath("0"), CIM_STATUS_INVALID_PARAMETER, 0},
      {userPath("3x"), CIM_STATUS_INVALID_PARAMETER, 0},  // whole numbers only
      {userPath("abc"), CIM_STATUS_INVALID_PARAMETER, 0},
      {userPath(""), CIM_STATUS_INVALID_PARAMETER, 0},
      {userPath("4294967299"), CIM_STATUS_INVALID_PARAMETER, 0},  // no wrap to 3
      {"OEM_ORVO_User.userid=3", CIM_STATUS_INVALID_PARAMETER, 0},
      {userPath("3") + ",UserName=x", CIM_STATUS_INVALID_PARAMETER, 0},
      {"OEM_ORVO_User", CIM_STATUS_INVALID_PARAMETER, 0},
      {"OEM_ORVO_User.UserID=" + std::string(300, '1'), CIM_STATUS_BUFFER_TOO_SMALL, 0},
  };
  for (const Case& c : cases) {
    uint8_t index = 0;
    EXPECT_EQ(MeUserGetUserId(c.path.c_str(), &index), c.status) << c.path;
    EXPECT_EQ(index, c.index) << c.path;
  }
  uint8_t index = 0;
  EXPECT_EQ(MeUserGetUserId(nullptr, &index), CIM_STATUS_INVALID_PARAMETER);
}

// Unlike the index lookup, this one accepts several keys in a path. "bob" needs four bytes with
// its terminator, so a size of 3 is refused and 4 is enough. A value too long for the caller's
// buffer gives CIM_STATUS_INVALID_PARAMETER, while a path that is itself too long gives
// CIM_STATUS_BUFFER_TOO_SMALL.
TEST_F(UserProviderTest, KeyValuesOfCreationPaths) {
  char value[8] = {};
  const std::string p = "OEM_ORVO_User.UserID=7,UserName=bob";
  EXPECT_EQ(MeUserGetKeyValue(p.c_str(), "UserName", value, sizeof value), CIM_STATUS_SUCCESS);
  EXPECT_STREQ(value, "bob");
  EXPECT_EQ(MeUserGetKeyValue(p.c_str(), "username", value, sizeof value), CIM_STATUS_NOT_FOUND);
  EXPECT_EQ(MeUserGetKeyValue(p.c_str(), "UserName", value, 3), CIM_STATUS_INVALID_PARAMETER);  // no room for '\0'
  EXPECT_EQ(MeUserGetKeyValue(p.c_str(), "UserName", value, 4), CIM_STATUS_SUCCESS);
  EXPECT_EQ(MeUserGetKeyValue("OEM_ORVO_User.", "UserID", value, sizeof value), CIM_STATUS_NOT_FOUND);
  EXPECT_EQ(MeUserGetKeyValue(("OEM_ORVO_User.UserID=" + std::string(600, '7')).c_str(), "UserID", value, sizeof value),
            CIM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(MeUserGetKeyValue(p.c_str(), nullptr, value, sizeof value), CIM_STATUS_INVALID_PARAMETER);
}

TEST_F(UserProviderTest, ReadsNeedTheReadRightAndNeverThePassword) {
  std::string value;
  // Slot 3 has no name here, yet the read succeeds: reading does not require an account, only
  // changing does.
  g_s.values["3/KivPrivilege"] = "511";
  EXPECT_EQ(getp("3", "KivPrivilege", &value), CIM_STATUS_SUCCESS);
  EXPECT_EQ(value, "511");
  EXPECT_EQ(getp("3", "Password"), CIM_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(getp("17", "UserName"), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(getp("3", "NoSuch"), CIM_STATUS_INVALID_PARAMETER);
  g_s.getFails.insert("KivPrivilege");
  EXPECT_EQ(getp("3", "KivPrivilege"), CIM_STATUS_INVALID_PARAMETER);  // a failed read is no value
  // The administration bit does not include the right to read. Missing bits mean access denied,
  // whereas a null rights pointer counts as a bad parameter.
  KivAuthContext adminOnly = {ME_USER_RIGHT_ADMIN, 0, 1};
  record.rights = &adminOnly;
  EXPECT_EQ(getp("3", "UserName"), CIM_STATUS_ACCESS_DENIED);
  record.rights = nullptr;
  EXPECT_EQ(getp("3", "UserName"), CIM_STATUS_INVALID_PARAMETER);
  char buffer[8];
  EXPECT_EQ(MeUserGetProperty(nullptr, userPath("3").c_str(), "UserName", sizeof buffer, buffer),
            CIM_STATUS_INVALID_PARAMETER);
}

TEST_F(UserProviderTest, EveryChangeNeedsTheUserAdministrationRight) {
  // With "admin" in slot 2 and "eve" in slot 5, removing slot 5 would be allowed, and slot 7 is
  // free for "bob". The refusals below can therefore come only from the rights.
  named(5, "eve", "pw5");
  KivAuthContext readWrite = {0x3, 0, 1};  // read and write, without the administration bit
  record.rights = &readWrite;
  EXPECT_EQ(setp(5, "KivPrivilege", "1"), CIM_STATUS_ACCESS_DENIED);
  EXPECT_EQ(setp(5, "UserName", ""), CIM_STATUS_ACCESS_DENIED);
  EXPECT_EQ(MeUserModifyInstance(&record, userPath("5").c_str(), "KivPrivilege=1"), CIM_STATUS_ACCESS_DENIED);
  EXPECT_EQ(MeUserCreateInstance(&record, "OEM_ORVO_User.UserID=7,UserName=bob"), CIM_STATUS_ACCESS_DENIED);
  EXPECT_EQ(MeUserDeleteInstance(&record, "OEM_ORVO_User.UserID=5"), CIM_STATUS_ACCESS_DENIED);
  EXPECT_TRUE(writes().empty());
  record.rights = nullptr;
  EXPECT_EQ(setp(5, "KivPrivilege", "1"), CIM_STATUS_INVALID_PARAMETER);
  // Without any rights context, modification answers CIM_STATUS_FAILED where the other entry
  // points answer CIM_STATUS_INVALID_PARAMETER.
  EXPECT_EQ(MeUserModifyInstance(&record, userPath("5").c_str(), "KivPrivilege=1"), CIM_STATUS_FAILED);
  EXPECT_EQ(MeUserCreateInstance(&record, "OEM_ORVO_User.UserID=7,UserName=bob"), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(MeUserDeleteInstance(&record, "OEM_ORVO_User.UserID=5"), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(MeUserSetProperty(nullptr, userPath("5").c_str(), "KivPrivilege", "1"), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_TRUE(writes().empty());
}

TEST_F(UserProviderTest, NamesAreUnique) {
  named(3, "carol", "pw3");
  named(5, "dave", "pw5");
  EXPECT_EQ(setp(3, "UserName", "dave"), CIM_STATUS_ALREADY_EXISTS);
  EXPECT_EQ(setp(3, "UserName", "Dave"), CIM_STATUS_SUCCESS);  // names compare case-sensitively
  EXPECT_EQ(g_s.name[3], "Dave");
  // The slot's own name again is no duplicate, and nothing is written.
  g_s.log.clear();
  EXPECT_EQ(setp(3, "UserName", "Dave"), CIM_STATUS_SUCCESS);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(MeUserDoesUserExist("Dave"), CIM_STATUS_ALREADY_EXISTS);
  EXPECT_EQ(MeUserDoesUserExist("nobody"), CIM_STATUS_NOT_FOUND);
  // One unreadable slot might hold the wanted name, so the search reports failure instead of "not
  // found", and a rename that relies on it is refused before it writes.
  g_s.nameReadFails.insert(9);
  EXPECT_EQ(MeUserDoesUserExist("nobody"), CIM_STATUS_FAILED);
  EXPECT_EQ(setp(3, "UserName", "frank"), CIM_STATUS_FAILED);
  EXPECT_EQ(g_s.name[3], "Dave");
  // A name given to a free slot is the creation of an account.
  g_s.nameReadFails.clear();
  EXPECT_EQ(setp(4, "UserName", "frank"), CIM_STATUS_SUCCESS);
  // A failing controller write surfaces as an invalid parameter here, not as the accessor's own
  // 11.
  g_s.setFails["UserName"] = 11;
  EXPECT_EQ(setp(4, "UserName", "grace"), CIM_STATUS_INVALID_PARAMETER);
}

// The provider has no way to read a password, so it learns of a missing one by offering the empty
// password to the controller. For "ann" with "" the double answers 0, which proves there is none,
// and enabling is refused. With "secret" stored the double answers 11 and Enabled=1 is written.
TEST_F(UserProviderTest, EnablingNeedsANameAndAPassword) {
  struct Case {
    const char* name;
    const char* password;
    const char* value;
    CIM_STATUS status;
    bool written;
  } cases[] = {
      {"", "", "1", CIM_STATUS_NOT_SUPPORTED, false},     // no account
      {"ann", "", "1", CIM_STATUS_NOT_SUPPORTED, false},  // the controller takes the empty password
      {"ann", "secret", "1", CIM_STATUS_SUCCESS, true},
      {"ann", "", "0", CIM_STATUS_SUCCESS, true},      // disabling is never refused for it
      {"", "", "0", CIM_STATUS_NOT_SUPPORTED, false},  // but a nameless slot takes no change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.value);
    g_s.log.clear();
    named(6, c.name, c.password);
    EXPECT_EQ(setp(6, "Enabled", c.value), c.status);
    EXPECT_EQ(!writes().empty(), c.written);
  }
  // Slot 6 is nameless after the last case and would give CIM_STATUS_NOT_SUPPORTED. An unreadable
  // name is kept apart from an empty one and gives CIM_STATUS_FAILED.
  g_s.nameReadFails.insert(6);
  EXPECT_EQ(setp(6, "Enabled", "1"), CIM_STATUS_FAILED);
}

TEST_F(UserProviderTest, NamelessSlotTakesNoOtherChange) {
  for (const char* property : {"LanPrivilege", "SerialPrivilege", "KivPrivilege", "SOLEnabled", "Password"}) {
    EXPECT_EQ(setp(4, property, "2"), CIM_STATUS_NOT_SUPPORTED) << property;
  }
  EXPECT_TRUE(writes().empty());
  named(4, "hal", "pw4");
  EXPECT_EQ(setp(4, "LanPrivilege", "4"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(g_s.values["4/LanPrivilege"], "4");
  EXPECT_EQ(setp(4, "UserID", "5"), CIM_STATUS_INVALID_PARAMETER);  // the key is read-only
  EXPECT_EQ(setp(4, "NoSuch", "5"), CIM_STATUS_INVALID_PARAMETER);
  // Status 2 leads to the same result as the 11 used elsewhere, so accessor codes are not handed
  // through.
  g_s.setFails["LanPrivilege"] = 2;
  EXPECT_EQ(setp(4, "LanPrivilege", "4"), CIM_STATUS_INVALID_PARAMETER);
}

TEST_F(UserProviderTest, EmptyNameRemovesAnAccountButNeverTheLast) {
  // User 2 is the only account among slots 2..16: refused, nothing written.
  EXPECT_EQ(setp(2, "UserName", ""), CIM_STATUS_NOT_SUPPORTED);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(g_s.name[2], "admin");

  named(3, "ivy", "pw3");
  g_s.log.clear();
  EXPECT_EQ(setp(2, "UserName", ""), CIM_STATUS_SUCCESS);
  EXPECT_EQ(writes(), kWithdraw2);
  EXPECT_EQ(g_s.name[2], "");
  EXPECT_EQ(g_s.password[2], "");

  // Already blank: done at once.
  g_s.log.clear();
  EXPECT_EQ(setp(2, "UserName", ""), CIM_STATUS_SUCCESS);
  // The single read shows that an empty slot ends the call before accounts are counted or anything
  // is reset.
  EXPECT_EQ(g_s.log, std::vector<std::string>({"get 2 UserName"}));
}

// Each round arms a fault on one step of kWithdraw2 and expects the writes to end exactly there,
// with no later step tried.
TEST_F(UserProviderTest, RemovalStopsAtTheFirstFailingStep) {
  named(3, "ivy", "pw3");
  for (size_t failing = 0; failing < kWithdraw2.size(); ++failing) {
    const std::string step = kWithdraw2[failing];
    // "set 2 " is six characters long. In "set 2 KivPrivilege=0" the equals sign is at 18, so 12
    // characters from position 6 give "KivPrivilege". This holds only for a slot number of one
    // digit.
    const std::string property = step.substr(6, step.find('=') - 6);
    SCOPED_TRACE(property);
    // The round that fails at Password has already blanked the name, and a blank slot would return
    // early, so the account is seeded anew each time.
    named(2, "admin", "pw2");
    g_s.log.clear();
    g_s.setFails.clear();
    g_s.setFails[property] = 11;
    EXPECT_EQ(setp(2, "UserName", ""), CIM_STATUS_FAILED);
    // The failing write is logged as well, hence one more than the index: a fault at step 0 leaves
    // one line.
    EXPECT_EQ(writes(), std::vector<std::string>(kWithdraw2.begin(), kWithdraw2.begin() + failing + 1));
  }
  // A count that cannot be completed cannot tell the last account: nothing is removed.
  g_s.setFails.clear();
  named(2, "admin", "pw2");
  // "ivy" in slot 3 would be enough to allow the removal, yet the unreadable slot 16 still stops
  // it, so the count runs through to the last slot.
  g_s.nameReadFails.insert(16);
  g_s.log.clear();
  EXPECT_EQ(setp(2, "UserName", ""), CIM_STATUS_FAILED);
  EXPECT_TRUE(writes().empty());
  g_s.nameReadFails = {2};
  EXPECT_EQ(setp(2, "UserName", ""), CIM_STATUS_FAILED);
  EXPECT_TRUE(writes().empty());
}

TEST_F(UserProviderTest, InstanceReadsEveryReadableRow) {
  named(3, "jo", "pw3");
  g_s.values["3/KivPrivilege"] = "1";
  g_s.values["3/LanPrivilege"] = "2";
  std::vector<std::string> pairs;
  EXPECT_EQ(instance(3, nullptr, &pairs), CIM_STATUS_SUCCESS);
  // UserID appears twice, first as the key that heads every instance and then as an ordinary row.
  // Password is absent because it has no getter.
  const std::vector<std::string> whole = {"UserID=3",       "UserID=3",       "Enabled=",         "UserName=jo",
                                          "KivPrivilege=1", "LanPrivilege=2", "SerialPrivilege=", "SOLEnabled="};
  EXPECT_EQ(pairs, whole);
  pairs.clear();
  // The filter matches a part of the property name, so "Privilege" selects three rows. The key
  // entry comes along although it does not match.
  EXPECT_EQ(instance(3, "Privilege", &pairs), CIM_STATUS_SUCCESS);
  EXPECT_EQ(pairs, std::vector<std::string>({"UserID=3", "KivPrivilege=1", "LanPrivilege=2", "SerialPrivilege="}));
  pairs.clear();
  EXPECT_EQ(instance(3, "Password", &pairs), CIM_STATUS_INVALID_PARAMETER);  // no row read
  pairs.clear();
  g_s.getFails.insert("LanPrivilege");
  EXPECT_EQ(instance(3, nullptr, &pairs), CIM_STATUS_INVALID_PARAMETER);  // the first failing row
  KivAuthContext adminOnly = {ME_USER_RIGHT_ADMIN, 0, 1};
  record.rights = &adminOnly;
  pairs.clear();
  EXPECT_EQ(instance(3, nullptr, &pairs), CIM_STATUS_ACCESS_DENIED);
  pairs.clear();
  // Rights are checked before the slot number: slot 17 is denied without the read right and is an
  // invalid parameter only with it.
  EXPECT_EQ(instance(17, nullptr, &pairs), CIM_STATUS_ACCESS_DENIED);
  record.rights = &all;
  EXPECT_EQ(instance(17, nullptr, &pairs), CIM_STATUS_INVALID_PARAMETER);
}

TEST_F(UserProviderTest, ModifyWritesInTableOrderWithEveryRule) {
  named(3, "kim", "pw3");
  // The pairs are given in reverse on purpose, since the log must follow the table and not the
  // text.
  EXPECT_EQ(MeUserModifyInstance(&record, userPath("3").c_str(), "SOLEnabled=1,KivPrivilege=7"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(writes(), std::vector<std::string>({"set 3 KivPrivilege=7", "set 3 SOLEnabled=1"}));
  EXPECT_EQ(MeUserModifyInstance(&record, userPath("3").c_str(), "Other=1"), CIM_STATUS_FAILED);
  EXPECT_EQ(MeUserModifyInstance(&record, userPath("3").c_str(), nullptr), CIM_STATUS_INVALID_PARAMETER);
  // A name that another slot holds stops the change before later rows.
  g_s.log.clear();
  EXPECT_EQ(MeUserModifyInstance(&record, userPath("3").c_str(), "UserName=admin,LanPrivilege=4"),
            CIM_STATUS_ALREADY_EXISTS);
  EXPECT_TRUE(writes().empty());
  // The nameless slot: Enabled comes before UserName and is refused.
  EXPECT_EQ(MeUserModifyInstance(&record, userPath("8").c_str(), "UserName=lee,Enabled=1"), CIM_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(g_s.name[8], "");
}

TEST_F(UserProviderTest, CreationFromPathKeys) {
  // A free slot may still hold the password of an earlier account. Creation writes Password even
  // when the path names none, otherwise "old" would open the new account.
  named(7, "", "old");
  g_s.log.clear();
  EXPECT_EQ(MeUserCreateInstance(&record, "OEM_ORVO_User.UserID=7,UserName=bob,LanPrivilege=4"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(writes(), std::vector<std::string>({"set 7 UserName=bob", "set 7 Password=", "set 7 LanPrivilege=4"}));
  EXPECT_EQ(g_s.password[7], "");  // the slot's old password does not become the account's
  EXPECT_EQ(setp(7, "Enabled", "1"), CIM_STATUS_NOT_SUPPORTED);

  // The slot is taken now.
  EXPECT_EQ(MeUserCreateInstance(&record, "OEM_ORVO_User.UserID=7,UserName=bea"), CIM_STATUS_INVALID_PARAMETER);

  struct Case {
    std::string path;
    CIM_STATUS status;
  } cases[] = {
      {"OEM_ORVO_User.UserID=8,UserName=admin", CIM_STATUS_ALREADY_EXISTS},
      {"OEM_ORVO_User.UserName=cy", CIM_STATUS_NOT_FOUND},
      {"OEM_ORVO_User.UserID=8", CIM_STATUS_NOT_FOUND},
      {"OEM_ORVO_User.UserID=17,UserName=cy", CIM_STATUS_INVALID_PARAMETER},
      {"OEM_ORVO_User.UserID=0008,UserName=cy", CIM_STATUS_INVALID_PARAMETER},  // more than three characters
      {"OEM_ORVO_User.UserID=8x,UserName=cy", CIM_STATUS_INVALID_PARAMETER},
      {"OEM_ORVO_User.UserID=8,UserName=" + std::string(32, 'n'), CIM_STATUS_INVALID_PARAMETER},
      {"OEM_ORVO_User.UserID=8,UserName=", CIM_STATUS_INVALID_PARAMETER},  // no account would exist
      {"OEM_ORVO_User.UserID=8,UserName=cy,Password=" + std::string(300, 'p'), CIM_STATUS_INVALID_PARAMETER},
      {"OEM_ORVO_User.UserID=8,UserName=cy,Password=" + std::string(600, 'p'), CIM_STATUS_BUFFER_TOO_SMALL},
  };
  for (const Case& c : cases) {
    g_s.log.clear();
    EXPECT_EQ(MeUserCreateInstance(&record, c.path.c_str()), c.status) << c.path;
    EXPECT_TRUE(writes().empty()) << c.path;
  }
  g_s.nameReadFails.insert(12);
  EXPECT_EQ(MeUserCreateInstance(&record, "OEM_ORVO_User.UserID=8,UserName=cy"), CIM_STATUS_FAILED);
  EXPECT_TRUE(writes().empty());
  // The target slot must be known to be free. If its own name cannot be read, the status is the
  // one for a taken slot, not the CIM_STATUS_FAILED that unreadable slot 12 causes in the search
  // for duplicates.
  g_s.nameReadFails = {8};
  EXPECT_EQ(MeUserCreateInstance(&record, "OEM_ORVO_User.UserID=8,UserName=cy"), CIM_STATUS_INVALID_PARAMETER);
}

// Creation writes the name first, then the password and the privileges. If one of the later steps
// fails, the last write blanks the name again, which makes the slot count as free.
TEST_F(UserProviderTest, FailedCreationStepUndoesTheName) {
  const std::string p =
      "OEM_ORVO_User.UserID=9,UserName=dee,Password=Secret1,KivPrivilege=511,LanPrivilege=4,SerialPrivilege=3";
  EXPECT_EQ(MeUserCreateInstance(&record, p.c_str()), CIM_STATUS_SUCCESS);
  EXPECT_EQ(writes(), std::vector<std::string>({"set 9 UserName=dee", "set 9 Password=***", "set 9 KivPrivilege=511",
                                                "set 9 LanPrivilege=4", "set 9 SerialPrivilege=3"}));
  EXPECT_EQ(g_s.password[9], "Secret1");
  for (const char* failing : {"Password", "KivPrivilege", "LanPrivilege", "SerialPrivilege"}) {
    SCOPED_TRACE(failing);
    // The slot must be free before each round, or creation would be refused as taken and never
    // reach the armed step.
    named(9, "", "");
    g_s.setFails.clear();
    g_s.setFails[failing] = 11;
    g_s.log.clear();
    EXPECT_EQ(MeUserCreateInstance(&record, p.c_str()), CIM_STATUS_FAILED);
    EXPECT_EQ(writes().back(), "set 9 UserName=");
    EXPECT_EQ(g_s.name[9], "");
  }
  named(9, "", "");
  g_s.setFails = {{"UserName", 11}};
  g_s.log.clear();
  EXPECT_EQ(MeUserCreateInstance(&record, p.c_str()), CIM_STATUS_FAILED);
  // When the name itself cannot be written there is nothing to undo, so no blanking write follows.
  EXPECT_EQ(writes(), std::vector<std::string>({"set 9 UserName=dee"}));
}

TEST_F(UserProviderTest, DeletionFollowsTheEmptyNameRules) {
  named(7, "gus", "pw7");
  named(2, "", "");
  // The only account among slots 2..16 stays.
  EXPECT_EQ(MeUserDeleteInstance(&record, "OEM_ORVO_User.UserID=7"), CIM_STATUS_NOT_SUPPORTED);
  EXPECT_TRUE(writes().empty());
  named(2, "admin", "pw2");
  named(7, "gus", "pw7");
  g_s.log.clear();
  EXPECT_EQ(MeUserDeleteInstance(&record, "OEM_ORVO_User.UserID=2"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(writes(), kWithdraw2);
  // No account there, no key, a bad key.
  EXPECT_EQ(MeUserDeleteInstance(&record, "OEM_ORVO_User.UserID=2"), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(MeUserDeleteInstance(&record, "OEM_ORVO_User.UserName=gus"), CIM_STATUS_NOT_FOUND);
  EXPECT_EQ(MeUserDeleteInstance(&record, "OEM_ORVO_User.UserID=1234"), CIM_STATUS_INVALID_PARAMETER);
  g_s.nameReadFails.insert(7);
  EXPECT_EQ(MeUserDeleteInstance(&record, "OEM_ORVO_User.UserID=7"), CIM_STATUS_INVALID_PARAMETER);
}

TEST_F(UserProviderTest, NoPasswordInTheTrace) {
  testing::internal::CaptureStdout();
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  named(3, "mo", "Hidden7pw");
  EXPECT_EQ(setp(3, "Password", "Fresh8pw"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(setp(3, "Enabled", "1"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(MeUserCreateInstance(&record, "OEM_ORVO_User.UserID=4,UserName=ned,Password=Create9pw"),
            CIM_STATUS_SUCCESS);
  // Drives the failure paths, which trace more than the successful ones: the creation fails after
  // its password was written, and the removal of slot 3 fails at its first step.
  g_s.setFails["KivPrivilege"] = 11;
  EXPECT_EQ(MeUserCreateInstance(&record, "OEM_ORVO_User.UserID=5,UserName=ola,Password=Undone1pw,KivPrivilege=1"),
            CIM_STATUS_FAILED);
  EXPECT_EQ(setp(3, "UserName", ""), CIM_STATUS_FAILED);
  EXPECT_EQ(getp("3", "Password"), CIM_STATUS_NOT_SUPPORTED);
  const std::string trace = testing::internal::GetCapturedStdout();
  TraceLogSetLevel(0);
  // 0x0b is the armed 11. Finding this line proves that tracing was on and captured; without it
  // the searches for passwords below would pass on an empty trace.
  EXPECT_NE(trace.find("UserSetKivPrivilege() failed, rc = 0x0000000b"), std::string::npos) << trace;
  for (const char* secret : {"Hidden7pw", "Fresh8pw", "Create9pw", "Undone1pw"}) {
    EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
  }
}

}  // namespace

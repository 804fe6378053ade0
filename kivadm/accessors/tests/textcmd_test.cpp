// Controller text commands over a recording stand-in for slot 300: the
// command lines built, the values refused, and how replies are judged.
#include "accessors/csrdata.h"
#include "accessors/kmsprofile.h"
#include "accessors/syscore.h"
#include "accessors/textcmd.h"
#include "ipmi/table/ipmi_table.h"
#include "objects/omprovider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// One scripted exchange: the slot's own return code and the reply text, which the accessors judge
// separately.
struct Answer {
  KivIpmiStatus rc;
  std::string reply;
};

std::vector<std::string> g_sent;
// Answers are used up in the order they were queued, one for each command. With none left the fake
// reports success with "ok\r\n", so a test queues only the replies that matter to it.
std::deque<Answer> g_answers;
uint32_t g_capacity = 0;

// Records the command before it answers, so commands that are made to fail are counted too. The
// reply is cut to capacity - 1 characters to leave room for the terminator, which requires a
// capacity of at least 1.
KivIpmiStatus fakeProcessCmd(KivIpmi*, const char* command, char* reply, uint32_t capacity) {
  g_sent.push_back(command);
  g_capacity = capacity;
  Answer a = g_answers.empty() ? Answer{0, "ok\r\n"} : g_answers.front();
  if (!g_answers.empty()) g_answers.pop_front();
  size_t n = std::min(a.reply.size(), size_t(capacity) - 1);
  std::memcpy(reply, a.reply.data(), n);
  reply[n] = '\0';
  return a.rc;
}

// Installs a table in which the text command slot is the only one set; the rest are null. An
// accessor under test can therefore reach the controller by no other slot.
class TextCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&table_, 0, sizeof table_);
    table_.KcsPtKivProcessCmd = fakeProcessCmd;
    g_pKivIpmi = &table_;
    g_sent.clear();
    g_answers.clear();
    // The type code is a global that the device group test changes, so it is put back to 0 before
    // each test.
    g_kivTypeCode = 0;
  }
  // The table is a member of the fixture and dies with it, so the global pointer must not outlast
  // the test.
  void TearDown() override { g_pKivIpmi = nullptr; }
  KivIpmi table_;
};

// The accessors fit the object layer's indexed property rows.
using Setter = IndexedPropertySetter;
using Getter = IndexedPropertyGetter;

}  // namespace

TEST_F(TextCommand, EveryPropertyNamesItsGroupIndexAndObject) {
  const struct {
    Getter get;
    Setter set;
    const char* group;
    const char* object;
  } rows[] = {
      {KMSProfileGetIPAddress, KMSProfileSetIPAddress, "cfgKMSProfile", "cfgKMSProfileIPAddress"},
      {KMSProfileGetPortNumber, KMSProfileSetPortNumber, "cfgKMSProfile", "cfgKMSProfilePortNumber"},
      {KMSProfileGetTimeout, KMSProfileSetTimeout, "cfgKMSProfile", "cfgKMSProfileTimeout"},
      {KMSProfileGetDevGroup, KMSProfileSetDevGroup, "cfgKMSProfile", "cfgKMSProfileDeviceGroup"},
      {CsrDataGetKeySize, CsrDataSetKeySize, "cfgKivSecurityData", "cfgKivSecCsrKeySize"},
      {CsrDataGetCommonName, CsrDataSetCommonName, "cfgKivSecurityData", "cfgKivSecCsrCommonName"},
      {CsrDataGetOrgName, CsrDataSetOrgName, "cfgKivSecurityData", "cfgKivSecCsrOrganizationName"},
      {CsrDataGetOrgUnit, CsrDataSetOrgUnit, "cfgKivSecurityData", "cfgKivSecCsrOrganizationUnit"},
      {CsrDataGetLocality, CsrDataSetLocality, "cfgKivSecurityData", "cfgKivSecCsrLocalityName"},
      {CsrDataGetStateName, CsrDataSetStateName, "cfgKivSecurityData", "cfgKivSecCsrStateName"},
      {CsrDataGetCountryCode, CsrDataSetCountryCode, "cfgKivSecurityData", "cfgKivSecCsrCountryCode"},
      {CsrDataGetEmailAddress, CsrDataSetEmailAddress, "cfgKivSecurityData", "cfgKivSecCsrEmailAddr"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.object);
    g_sent.clear();
    // The address is the one property whose text is checked for form. The others take "a value"
    // unchanged, even the key size, and its blank is allowed because the value is sent in quotes.
    const char* value = std::strcmp(r.object, "cfgKMSProfileIPAddress") == 0 ? "10.1.2.3" : "a value";
    EXPECT_EQ(r.set(2, value), 0u);
    // Queued after the write on purpose: the write would otherwise consume this answer and the
    // read would get "ok". The read must also remove the line end.
    g_answers.push_back({0, "x-value\r\n"});
    char out[64] = "";
    EXPECT_EQ(r.get(1, out, sizeof out), 0u);
    EXPECT_STREQ(out, "x-value");
    ASSERT_EQ(g_sent.size(), 2u);
    // Writing to index 2 and reading from index 1 exposes a fixed or swapped index.
    EXPECT_EQ(g_sent[0], std::string("kivadm config -g ") + r.group + " -i 2 -o " + r.object + " \"" + value + "\"");
    EXPECT_EQ(g_sent[1], std::string("kivadm getconfig -g ") + r.group + " -i 1 -o " + r.object);
    // The reply goes into a 512-byte buffer of the accessor, not straight into the caller's 64
    // bytes.
    EXPECT_EQ(g_capacity, 512u);
  }
  // The controller's index is 8 bits: a larger one is refused.
  g_sent.clear();
  char none[8] = "";
  // Cut to eight bits, 256 would become 0 and 300 would become 44, so the command would name an
  // entry the caller did not ask for.
  EXPECT_EQ(KMSProfileSetTimeout(256, "30"), 2u);
  EXPECT_EQ(CsrDataGetCommonName(300, none, sizeof none), 2u);
  EXPECT_TRUE(g_sent.empty());
  // The index getters send nothing.
  g_sent.clear();
  char out[8] = "";
  EXPECT_EQ(KMSProfileGetIndex(2, out, sizeof out), 0u);
  EXPECT_STREQ(out, "2");
  EXPECT_EQ(CsrDataGetIndex(1, out, sizeof out), 0u);
  EXPECT_STREQ(out, "1");
  EXPECT_TRUE(g_sent.empty());
  // Bare values for the families that use them.
  TextCommandTarget partition = {"cfgTapvolPartition", "cfgTapvolPartitionEmulationType", true, 3, false};
  // With the last field false the value stands without quotes. The logging target below also has
  // its index flag off, so its line has no "-i" at all.
  EXPECT_EQ(TextCommandWrite(partition, "hdd"), 0u);
  TextCommandTarget logging = {"cfgLogging", "cfgLoggingSELCircularLogging", false, 0, false};
  EXPECT_EQ(TextCommandWrite(logging, "1"), 0u);
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[0], "kivadm config -g cfgTapvolPartition -i 3 -o cfgTapvolPartitionEmulationType hdd");
  EXPECT_EQ(g_sent[1], "kivadm config -g cfgLogging -o cfgLoggingSELCircularLogging 1");
}

TEST_F(TextCommand, HostileValuesAreRefusedAndNothingIsSent) {
  // Quotes and backslashes could change where the quoted value ends, and control characters could
  // break up the line, so a value holding one is refused whole and not escaped.
  const char* hostile[] = {
      "a\"b",                                     // ends the quoted value
      "x\" -o cfgKMSProfileIPAddress \"1.1.1.1",  // smuggles a second object
      "line\nkivadm kivreset",                    // a second command line
      "cr\r",
      "tab\tvalue",
      "\x01",
      "\x1f",
      "back\\slash",
      "\\\"",
  };
  // The same rule has to hold for every setter, so properties from both families are tried. For
  // the address, the check of its form would refuse these texts as well.
  for (const char* v : hostile) {
    SCOPED_TRACE(v);
    EXPECT_EQ(KMSProfileSetDevGroup(1, v), 2u);
    EXPECT_EQ(KMSProfileSetTimeout(2, v), 2u);
    EXPECT_EQ(CsrDataSetCommonName(1, v), 2u);
    EXPECT_EQ(CsrDataSetEmailAddress(2, v), 2u);
    EXPECT_EQ(KMSProfileSetIPAddress(1, v), 2u);
  }
  // A blank is only refused in a bare value.
  TextCommandTarget bare = {"cfgServerPower", "cfgServerPowerPCIeAllocation", false, 0, false};
  EXPECT_EQ(TextCommandWrite(bare, "10 -o cfgOther"), 2u);
  EXPECT_EQ(TextCommandWrite(bare, nullptr), 2u);
  // The message calls front() on the vector, which is valid only when it has an element. The macro
  // evaluates the message just on failure, and then there is one.
  EXPECT_TRUE(g_sent.empty()) << g_sent.front();
  EXPECT_EQ(CsrDataSetCommonName(1, "host name.example"), 0u);
  ASSERT_EQ(g_sent.size(), 1u);

  // The whole line may have 511 characters, not 512.
  g_sent.clear();
  const std::string head = "kivadm config -g cfgKivSecurityData -i 1 -o cfgKivSecCsrCommonName \"\"";
  // The head already counts both quotes and is 69 characters long, so 511 - 69 = 442 characters
  // are left for the value. One more makes 512 and is refused before sending.
  std::string fits(511 - head.size(), 'n');
  EXPECT_EQ(CsrDataSetCommonName(1, fits.c_str()), 0u);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].size(), 511u);
  std::string over = fits + "n";
  EXPECT_EQ(CsrDataSetCommonName(1, over.c_str()), 2u);
  // The count is still 1, so the longer line was neither sent nor shortened to fit.
  EXPECT_EQ(g_sent.size(), 1u);
}

TEST_F(TextCommand, KmsAddressNeedsFourDottedGroupsOrIPv6) {
  // A dotted address needs exactly four groups of one to three digits, each at most 255.
  // "1.2.3.0004" fails on its digit count although the group is worth 4, and "1.22.333" fails
  // because it has three groups.
  const struct {
    const char* value;
    bool ok;
  } cases[] = {
      {"10.0.0.1", true},   {"255.255.255.255", true}, {"0.0.0.0", true},   {"::1", true},
      {"fe80::1:2", true},  {"1.2.3", false},          {"1.22.333", false}, {"1.2.3.4.5", false},
      {"1.2.3.256", false}, {"1.2.3.0004", false},     {"1..3.4", false},   {".1.2.3", false},
      {"1.2.3.4.", false},  {"kms.example", false},    {"1.2.3.4 ", false}, {"", false},
      {"-1.2.3.4", false},  {"1.2.3.4\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    g_sent.clear();
    EXPECT_EQ(KMSProfileSetIPAddress(1, c.value), c.ok ? 0u : 2u);
    EXPECT_EQ(g_sent.size(), c.ok ? 1u : 0u);
  }
}

TEST_F(TextCommand, RepliesAreJudgedByTheirText) {
  // A reply that holds "ERROR: " refuses a write and fails a read: the error
  // text is never a value.
  g_answers.push_back({0, "ERROR: Invalid object value\r\n"});
  // The slot itself returned 0 here; the text alone turns the write into a refusal. The same text
  // gives 2 for a write but 11 for a read.
  EXPECT_EQ(KMSProfileSetPortNumber(1, "99999"), 2u);
  char out[64] = "";
  // The marker is found anywhere in the reply, but it needs its colon and blank: "ERRORS: 0" does
  // not contain "ERROR: " and is passed on as a value.
  const struct {
    const char* reply;
    AccessorStatus status;
    const char* value;
  } reads[] = {
      {"ERROR: Invalid object value\r\n", 11u, ""},
      {"Note: ERROR: in the middle\r\n", 11u, ""},
      {"5607\r\n", 0u, "5607"},
      {"ERRORS: 0\r\n", 0u, "ERRORS: 0"},
  };
  for (const auto& r : reads) {
    g_answers.push_back({0, r.reply});
    // The old text makes it visible that an error reply empties the caller's buffer and does not
    // merely leave it alone.
    std::strcpy(out, "old");
    EXPECT_EQ(KMSProfileGetPortNumber(1, out, sizeof out), r.status) << r.reply;
    EXPECT_STREQ(out, r.value) << r.reply;
  }
  // The channel's empty reply and one-character replies read as empty.
  for (const char* r : {" ", "x", ""}) {
    // These replies are shorter than the two characters of a line end, so nothing remains as a
    // value. The read still succeeds and replaces the old text.
    g_answers.push_back({0, r});
    std::strcpy(out, "old");
    EXPECT_EQ(CsrDataGetLocality(2, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
  }
  // A short buffer takes what fits.
  g_answers.push_back({0, std::string(100, 'v')});
  // Three characters and the terminator fill the buffer, and the status stays 0, so a caller
  // cannot tell from it that the value was cut.
  char four[4] = "abc";
  EXPECT_EQ(KMSProfileGetTimeout(1, four, sizeof four), 0u);
  EXPECT_STREQ(four, "vvv");
  // A failing slot: 11 both ways; the caller's buffer is left alone.
  for (KivIpmiStatus rc : {11u, 192u, 255u}) {
    // One answer is queued for each call because each call uses one up. Whatever code the slot
    // returns, the accessor reports 11, and unlike an error reply this leaves the buffer as it
    // was.
    g_answers.push_back({rc, "ignored\r\n"});
    EXPECT_EQ(CsrDataSetStateName(1, "Bavaria"), 11u);
    g_answers.push_back({rc, "ignored\r\n"});
    std::strcpy(out, "kept");
    EXPECT_EQ(CsrDataGetStateName(1, out, sizeof out), 11u);
    EXPECT_STREQ(out, "kept");
  }
  // A missing buffer sends nothing.
  g_sent.clear();
  EXPECT_EQ(CsrDataGetStateName(1, nullptr, 10), 2u);
  EXPECT_EQ(CsrDataGetStateName(1, out, 0), 2u);
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(TextCommand, EmptyValues) {
  // CSR data: nothing to change, nothing sent.
  EXPECT_EQ(CsrDataSetCommonName(1, ""), 0u);
  EXPECT_TRUE(g_sent.empty());
  // KMS: an empty quoted value is sent, and the reply decides.
  g_answers.push_back({0, "ERROR: Invalid object value\r\n"});
  // Status 2 comes from the queued reply; the accessor itself let the empty value through.
  EXPECT_EQ(KMSProfileSetTimeout(2, ""), 2u);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0], "kivadm config -g cfgKMSProfile -i 2 -o cfgKMSProfileTimeout \"\"");
}

TEST_F(TextCommand, DeviceGroupIsAskedAgainByTheNameOfTheControllerKind) {
  const struct {
    uint16_t typeCode;
    const char* second;
  } kinds[] = {{0x81, "cfgDevGroup"}, {0x01, "cfgKMSProfileDevGroup"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.second);
    g_sent.clear();
    g_kivTypeCode = k.typeCode;
    // This reply asks for the second try. The next one repeats the phrase but lacks "ERROR: ", so
    // it counts as a value, and the two commands in g_sent prove that the phrase does not start a
    // third try.
    g_answers.push_back({0, "ERROR: Invalid object name cfgKMSProfileDeviceGroup\r\n"});
    g_answers.push_back({0, "Invalid object name again\r\n"});
    char out[64] = "";
    EXPECT_EQ(KMSProfileGetDevGroup(2, out, sizeof out), 0u);
    EXPECT_STREQ(out, "Invalid object name again") << "the second reply is used, no third try";
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[1], std::string("kivadm getconfig -g cfgKMSProfile -i 2 -o ") + k.second);
  }
  // The second exchange failing is 11.
  g_answers.push_back({0, "Invalid object name\r\n"});
  // The first reply has no "ERROR: " in front, yet the second name is still tried: the retry
  // depends on the phrase "Invalid object name" alone.
  g_answers.push_back({11, ""});
  char out[8] = "";
  EXPECT_EQ(KMSProfileGetDevGroup(1, out, sizeof out), 11u);
  // Other getters never retry.
  g_sent.clear();
  g_answers.push_back({0, "ERROR: Invalid object name\r\n"});
  // The reply would make the device group getter ask again; for the timeout it is simply a failed
  // read after one command.
  EXPECT_EQ(KMSProfileGetTimeout(1, out, sizeof out), 11u);
  EXPECT_EQ(g_sent.size(), 1u);
  // The second name refused too: a failure, never the error text.
  g_sent.clear();
  g_answers.push_back({0, "ERROR: Invalid object name cfgKMSProfileDeviceGroup\r\n"});
  g_answers.push_back({0, "ERROR: Invalid object name again\r\n"});
  EXPECT_EQ(KMSProfileGetDevGroup(1, out, sizeof out), 11u);
  // The buffer must end up empty so that a caller who ignores the status does not take the error
  // text for a group name.
  EXPECT_STREQ(out, "");
  EXPECT_EQ(g_sent.size(), 2u);
}

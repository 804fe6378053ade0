// The configuration file: reader rules, application in two passes, section
// indexes, the list of keys not applied, and password removal.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli/configinternal.h"
#include "common/testing/temp_dir.h"
#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "cli/tests/fake_objmgr.h"

namespace {

// Gives each test a freshly reset object manager fake and its own temporary directory. Tests seed
// g_fake, put a file at path with write(), then either parse it with dump() or apply it with
// run(), and check the exit status, the captured output and the fake's values and call counts.
class ConfigFile : public testing::Test {
 protected:
  void SetUp() override {
    g_fake.reset();
    // DHCP is off by default, so a static address is not passed over. KeysNotAppliedAreListedOnce
    // turns it on to get that case.
    g_fake.values["OEM_ORVO_NIC|DhcpEnabled"] = "0";
    for (int i = 1; i <= 16; ++i) {
      std::string path = "OEM_ORVO_User.UserID=" + std::to_string(i) + "|";
      // Entries 1 to 3 hold their own number and 4 to 16 are empty, which means unused. A request
      // for index 3 therefore finds entry 3, while index 9 matches nothing and gets entry 4.
      g_fake.values[path + "UserID"] = i <= 3 ? std::to_string(i) : "";
    }
    // Qualifiers are keyed by the bare class, without the ".UserID=n" that the values above carry.
    g_fake.qualifiers["OEM_ORVO_User|UserID|Read"] = "";
    g_fake.qualifiers["OEM_ORVO_User|Password|Write"] = "";
    kivtest::removeTree(dir);  // a case that starts over calls SetUp again
    dir = kivtest::makeTempDir("kivadm_configfile_");
    ASSERT_FALSE(dir.empty());
    // Only the name is set here; the file does not exist until write() is called.
    path = dir + "/config.txt";
  }
  void TearDown() override { kivtest::removeTree(dir); }
  void write(const std::string& text) {
    // Binary mode keeps CR, NUL and line ends exactly as a case spells them, and truncation drops
    // the text of the case before.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
  }
  std::string read() {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  HandlerRun run(const std::vector<std::string>& args) {
    // The handler gets its own subcommand name as the first argument, as it would from the command
    // line.
    std::vector<std::string> all = {"config"};
    all.insert(all.end(), args.begin(), args.end());
    return RunHandler(KivadmConfig, all);
  }
  // "section:key=value@line" for every key read.
  std::string dump() {
    IniFile* ini = nullptr;
    int bad = 0;
    int rc = KivadmConfigFileRead(path.c_str(), &ini, &bad);
    if (rc != 0) return "error " + std::to_string(rc) + " line " + std::to_string(bad);
    std::string out;
    for (IniSection* s = ini->firstSection; s != nullptr; s = s->next) {
      // The section header is printed even when no key follows. "[a]\nk=1" gives "[a@1]k=1@2;".
      out += "[" + s->name + "@" + std::to_string(s->lineNumber) + "]";
      for (IniKey* k = s->firstKey; k != nullptr; k = k->next) {
        out += k->name + "=" + k->value + "@" + std::to_string(k->lineNumber) + ";";
      }
    }
    inifileClose(ini);
    return out;
  }
  std::string dir;
  std::string path;
};

TEST_F(ConfigFile, ReaderRules) {
  std::string longValue(KIVADM_CONFIG_VALUE_MAX, 'v');
  // The cases show that a '#' before a key or section name is dropped and the line still applies,
  // that TABs vanish even inside a name or value ("1\t2" reads as "12"), and that a "********
  // (Write-Only)" placeholder gives no key. A line starting with ';' is skipped, and text after a
  // section's ']' is accepted when it stands before or behind a ';' remark as shown.
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"[cfgSerial]\ncfgSerialBaudRate=115200 ; the speed\n", "[cfgSerial@1]cfgSerialBaudRate=115200@2;"},
      {"[cfgSerial]\n  # cfgSerialBaudRate  =  115200\r\n", "[cfgSerial@1]cfgSerialBaudRate=115200@2;"},
      {"[ #cfgSerial ]\n; remark\n\n  #\n\tcfgSerial\tBaudRate=1\t2\n", "[cfgSerial@1]cfgSerialBaudRate=12@5;"},
      {"[cfgUserAdmin]\n# cfgUserAdminPassword=******** (Write-Only)\ncfgUserAdminEnable=1\n",
       "[cfgUserAdmin@1]cfgUserAdminEnable=1@3;"},
      {"[a]\nk=" + longValue + "\n", "[a@1]k=" + longValue + "@2;"},
      {"[a]\nk=1\n\n[b]\nk=" + longValue + "v\n", "error 9 line 5"},
      {"[a]\n" + std::string(300, 'n') + "=1\n", "error 9 line 2"},
      {"[a]\nk=" + std::string(5000, 'x') + "\n[b]\n", "error 9 line 2"},
      {"", ""},
      {"[a]\nk=1", "[a@1]k=1@2;"},
      {"[a]\n; k was not saved: the value holds ';'\nj=2\n", "[a@1]j=2@3;"},
      {"[a] section a ; b=1\nk=1\n", "[a@1]k=1@2;"},
  };
  for (const Case& c : cases) {
    write(c.text);
    // The text is shortened to 80 characters so that a failing case with thousands of filler
    // characters stays readable.
    EXPECT_EQ(dump(), c.expected) << c.text.substr(0, 80);
  }
  // Starts as a non-null pointer, so the null check after the failed open proves that the function
  // itself clears its output.
  IniFile* ini = reinterpret_cast<IniFile*>(1);
  EXPECT_EQ(KivadmIniFileOpen((dir + "/missing").c_str(), &ini), 1);
  EXPECT_EQ(ini, nullptr);
  // A path of 257 characters and a null path give the same 1 as a missing file.
  EXPECT_EQ(KivadmIniFileOpen(std::string(257, 'p').c_str(), &ini), 1);
  EXPECT_EQ(KivadmIniFileOpen(nullptr, &ini), 1);
  // A writable array, because the trimming changes the text in place. Spaces and '#' are removed
  // in any mix up to the first other character; the spaces around '=' stay.
  char text[] = " ## #x = 1";
  KivIniFileTrimLeft(text);
  EXPECT_STREQ(text, "x = 1");
}

// Lines the reader cannot take end the reading with the number of the line,
// before anything is applied (13 when no section came before them).
TEST_F(ConfigFile, ReaderRefusesLinesItCannotTake) {
  const struct {
    const char* what;
    // A std::string rather than a char pointer, so that the case with a NUL in its value keeps the
    // bytes after the NUL.
    std::string text;
    std::string expected;
  } cases[] = {
      {"lone CR line ends", "[cfgSerial]\rcfgSerialBaudRate=9600\r", "error 13 line 1"},
      {"CR inside a line", "[cfgSerial]\ncfgSerialBaudRate=96\r00\n", "error 12 line 2"},
      {"NUL in a value", std::string("[cfgSerial]\ncfgSerialBaudRate=96") + '\0' + "00\n", "error 12 line 2"},
      {"key line without '='", "[cfgSerial]\ncfgSerialBaudRate 9600\n", "error 12 line 2"},
      {"junk line", "[cfgSerial]\ncfgSerialBaudRate=9600\n}}junk{{\n", "error 12 line 3"},
      {"'#' remark is no comment", "[cfgSerial]\n# saved by hand\n", "error 12 line 2"},
      {"key before the first section", "\ncfgSerialBaudRate=9600\n[cfgSerial]\n", "error 13 line 2"},
      {"cut section line", "[cfgSer", "error 13 line 1"},
      {"key on a section line", "[cfgSerial]\nk=1\n[cfgSerial] cfgSerialBaudRate=57600\n", "error 12 line 3"},
      {"key on the first section line", "[cfgSerial]cfgSerialBaudRate=57600\n", "error 13 line 1"},
  };
  for (const auto& c : cases) {
    write(c.text);
    EXPECT_EQ(dump(), c.expected) << c.what;
  }
}

// What the line rules do to a value, from a key line's name on.
TEST(ConfigValueChange, CutRemovedOrKept) {
  // These sentences are compared word for word with what the function returns, so a change of
  // wording there has to be made here too.
  const std::string cut = "the ';' right after it starts a remark, which cuts the value there";
  const std::string tab = "the reader removes the TAB in it";
  const std::string hash = "the reader removes the '#' it begins with";
  const struct {
    const char* text;
    // Tells the function whether a '#' at the start of the value is dropped. "k=#v" gives a reason
    // with true and none with false, while "k=v#" gives none because the '#' is not at the start.
    bool hashRemoved;
    std::string why;
  } cases[] = {
      {"k=Semi;Colon9", true, cut}, {"k=v;", false, cut}, {"k=Semi ;remark", true, ""}, {"k = v ; remark", true, ""},
      {"k=;remark", true, ""},      {"k;x=v", true, ""},  {"k=a\tb", false, tab},       {"k=v\t; remark", false, tab},
      {"k\t=v", true, ""},          {"k=#v", true, hash}, {"k=  #v", true, hash},       {"k=#v", false, ""},
      {"k=v#", true, ""},           {"k=v\r", true, ""},  {"no key", true, ""},
  };
  for (const auto& c : cases) {
    // An empty reason means the value arrives as written. A ';' counts as a cut only when it
    // directly follows a value character: "k=Semi;Colon9" is reported, "k=Semi ;remark" and
    // "k=;remark" are not.
    EXPECT_EQ(c.why, KivadmConfigValueChange(c.text, c.hashRemoved)) << c.text << " " << c.hashRemoved;
  }
}

// The local reader lists the key lines whose value it changes, the lines it
// reads from '#' remarks among them.
TEST_F(ConfigFile, ChangedValuesAreListed) {
  write(
      "[cfgUserAdmin]\n# cfgUserAdminIndex=2\ncfgUserAdminPassword=Semi;Colon9\ncfgA = v ; remark\n"
      "cfgB=a\tb\ncfgC=#x\n# cfgD=a;b\n; cfgE=a;b\n");
  IniFile* ini = nullptr;
  int bad = -1;
  const char* fault = nullptr;
  KivadmChangedValues changed;
  // Changed values do not fail the reading: the status stays 0 and the caller learns of them only
  // through the list.
  ASSERT_EQ(0, KivadmConfigFileReadChecked(path.c_str(), &ini, &bad, &fault, &changed));
  inifileClose(ini);
  std::string lines;
  for (const KivadmChangedValue& c : changed) lines += std::to_string(c.line) + " ";
  EXPECT_EQ("3 5 6 7 ", lines);
}

TEST_F(ConfigFile, ValidatesThenWrites) {
  write(
      "[cfgSerial]\ncfgSerialBaudRate=57600\ncfgSerialConsoleEnable=1\n\n"
      "[cfgUserAdmin]\n# cfgUserAdminIndex=1\ncfgUserAdminUserName=root\n\n"
      "[cfgUserAdmin]\n# cfgUserAdminIndex=3\ncfgUserAdminUserName=carol\n"
      "# cfgUserAdminPassword=******** (Write-Only)\n");
  // With -c the run stops after the validation pass, so nothing may be set.
  HandlerRun r = run({"-f", path, "-c"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_NE(r.out.find("KIV configuration file is valid"), std::string::npos);
  EXPECT_EQ(g_fake.count("set "), 0);
  // Three matches the two serial keys and the user name for index 3. The section for user 1 and
  // the password placeholder add no validation.
  EXPECT_EQ(g_fake.count("validate "), 3);

  r = run({"-f", path});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_NE(r.out.find("KIV configuration from file completed successfully"), std::string::npos);
  EXPECT_EQ(g_fake.value("OEM_ORVO_Serial", "BaudRate"), "57600");
  EXPECT_EQ(g_fake.value("OEM_ORVO_User.UserID=3", "UserName"), "carol");
  EXPECT_EQ(g_fake.count("set OEM_ORVO_User.UserID=1"), 0);  // user 1 never changes from a file
  // file_flag is a global that outlives the call, so a value left over from file mode would carry
  // into the next command in the same process.
  EXPECT_EQ(file_flag, 0);
}

TEST_F(ConfigFile, SectionIndexes) {
  // Index 3 goes to the entry whose key reads 3; index 9 to the lowest unused from 2 on.
  EXPECT_EQ(KivadmConfigGetIndex(FakeContext(), "cfgUserAdmin", "cfgUserAdminIndex", "3"), 3);
  EXPECT_EQ(KivadmConfigGetIndex(FakeContext(), "cfgUserAdmin", "cfgUserAdminIndex", "9"), 4);
  // Entry 1 is now empty and would be the lowest unused one, yet the answer stays 4 because the
  // search for a free entry starts at 2.
  g_fake.values["OEM_ORVO_User.UserID=1|UserID"] = "";
  EXPECT_EQ(KivadmConfigGetIndex(FakeContext(), "cfgUserAdmin", "cfgUserAdminIndex", "9"), 4);
  // Entries 4 to 16 are filled with a value that does not match "9", so there is neither a match
  // nor a free entry. Entry 1 is still empty and still does not count.
  for (int i = 4; i <= 16; ++i) g_fake.values["OEM_ORVO_User.UserID=" + std::to_string(i) + "|UserID"] = "x";
  EXPECT_EQ(KivadmConfigGetIndex(FakeContext(), "cfgUserAdmin", "cfgUserAdminIndex", "9"), 0xFFFF);
  // A group without an index gives 0, and so does a null index value.
  EXPECT_EQ(KivadmConfigGetIndex(FakeContext(), "cfgSerial", "cfgSerialBaudRate", "9"), 0);
  EXPECT_EQ(KivadmConfigGetIndex(FakeContext(), "cfgUserAdmin", "cfgUserAdminIndex", nullptr), 0);

  // No index free: 13 in the validation pass, nothing written.
  write("[cfgSerial]\ncfgSerialBaudRate=57600\n[cfgUserAdmin]\ncfgUserAdminIndex=9\ncfgUserAdminEnable=1\n");
  // The serial section comes first and is valid by itself. It must still not be written, because
  // the validation pass covers the whole file before the first set.
  HandlerRun r = run({"-f", path});
  EXPECT_EQ(r.status, 13u);
  EXPECT_NE(r.err.find("No indexes are available to configure additional groups."), std::string::npos);
  EXPECT_EQ(g_fake.count("set "), 0);

  // A failed read of an entry is neither free nor a match.
  SetUp();
  // Entry 4 is free and comes before the failing entry 5, but it must not be handed out: entry 5
  // might be the one that holds "9", and taking 4 would then create a duplicate.
  g_fake.getStatus["OEM_ORVO_User.UserID=5|UserID"] = 1;
  r = Capture([] {
    return static_cast<uint32_t>(KivadmConfigGetIndex(FakeContext(), "cfgUserAdmin", "cfgUserAdminIndex", "9"));
  });
  EXPECT_EQ(r.status, KIVADM_INDEX_PROBE_FAILED);
  EXPECT_NE(r.err.find("index 5 of group cfgUserAdmin"), std::string::npos);
  write("[cfgUserAdmin]\ncfgUserAdminIndex=9\ncfgUserAdminEnable=1\n");
  r = run({"-f", path});
  // A failed probe ends the file run with 1, which keeps it apart from the 13 for a full table.
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(g_fake.count("set "), 0);
}

TEST_F(ConfigFile, SectionFailures) {
  write("[cfgSerial]\ncfgSerialBaudRate=1\n\n[cfgUserAdmin]\ncfgUserAdminEnable=1\n");
  HandlerRun r = run({"-f", path});
  EXPECT_EQ(r.status, 1u);
  // The message gives the line of the section header, here 4, since there is no key line to point
  // at. It names the property UserID, not the object cfgUserAdminIndex.
  EXPECT_NE(r.out.find("Object UserID in cfgUserAdmin group must be specified. Line: [4]"), std::string::npos) << r.out;
  EXPECT_EQ(g_fake.count("set "), 0);

  SetUp();
  // A validation status of 4 from the object manager becomes exit status 5. The reported line is 3
  // because the blank line is counted.
  g_fake.validateStatus["OEM_ORVO_Serial|BaudRate"] = 4;
  // Validation is keyed by class alone, so this covers the password of user 3 below.
  g_fake.validateStatus["OEM_ORVO_User|Password"] = 4;
  write("[cfgSerial]\n\ncfgSerialBaudRate=fast\n");
  r = run({"-f", path});
  EXPECT_EQ(r.status, 5u);
  EXPECT_NE(r.err.find("Group: cfgSerial, Object: cfgSerialBaudRate, Value: \"fast\", Line [3]"), std::string::npos)
      << r.err;
  write("[cfgUserAdmin]\ncfgUserAdminIndex=3\ncfgUserAdminPassword=hunter2\n");
  r = run({"-f", path});
  EXPECT_EQ(r.status, 5u);
  EXPECT_NE(r.err.find("Value: \"********\""), std::string::npos);
  // The refused password must not appear anywhere in the error text; the message shows eight
  // asterisks in its place.
  EXPECT_EQ(r.err.find("hunter2"), std::string::npos);

  SetUp();
  r = run({"-f", dir + "/missing"});
  // A file that cannot be opened, one that cannot be parsed and an empty one all end with 17. Only
  // the message tells them apart.
  EXPECT_EQ(r.status, 17u);
  EXPECT_NE(r.err.find("Unable to open file."), std::string::npos);
  write("[a]\nk=" + std::string(3000, 'x') + "\n");
  r = run({"-f", path});
  EXPECT_EQ(r.status, 17u);
  EXPECT_NE(r.err.find("Line [2]"), std::string::npos) << r.err;

  // Nothing to apply is a failure that says so.
  write("");
  r = run({"-f", path});
  EXPECT_EQ(r.status, 17u);
  EXPECT_NE(r.err.find("does not seem to contain valid data"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("successfully"), std::string::npos) << r.out;
}

TEST_F(ConfigFile, KeysNotAppliedAreListedOnce) {
  // A rule passes the address over (listed, not a failure).
  g_fake.values["OEM_ORVO_NIC|DhcpEnabled"] = "1";
  // The address depends on DHCP being off and is skipped, while the VLAN id in the same section is
  // still written. The status is 0, but the success message is withheld because a key was left
  // out.
  write("[cfgLanNetworking]\ncfgNicIpAddress=10.0.0.5\ncfgNicVLanID=7\n");
  HandlerRun r = run({"-f", path});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(g_fake.value("OEM_ORVO_NIC", "VLanId"), "7");
  EXPECT_EQ(r.out.find("completed successfully"), std::string::npos);
  size_t first = r.err.find("Group: cfgLanNetworking, Object: cfgNicIpAddress, Line [2]");
  EXPECT_NE(first, std::string::npos) << r.err;
  // The list entry found above is 58 characters long, so starting 60 further on skips it, and
  // another hit would mean the key was listed twice.
  EXPECT_EQ(r.err.find("cfgNicIpAddress", first + 60), std::string::npos);

  // A refused right fails the run; so does a write file mode turned into 0.
  SetUp();
  // A set status of 2 becomes exit status 9, and the key is still listed with its line.
  g_fake.setStatus["OEM_ORVO_Serial|BaudRate"] = 2;
  write("[cfgSerial]\ncfgSerialBaudRate=1\n");
  r = run({"-f", path});
  EXPECT_EQ(r.status, 9u);
  EXPECT_NE(r.err.find("Object: cfgSerialBaudRate, Line [2]"), std::string::npos);

  SetUp();
  // Set results are keyed by the full path with the index, unlike the validation results, which
  // use the class alone.
  g_fake.setStatus["OEM_ORVO_User.UserID=3|Enabled"] = 7;
  write("[cfgUserAdmin]\ncfgUserAdminIndex=3\ncfgUserAdminEnable=1\n");
  r = run({"-f", path});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("Object: cfgUserAdminEnable, Line [3]"), std::string::npos) << r.err;

  // The sensor policy is passed over silently in a file.
  SetUp();
  // Entry 1 must exist and match its index; otherwise the run would fail on the index before it
  // reached the policy key.
  g_fake.values["OEM_ORVO_SensorRedundancy.RedundancyIndex=1|RedundancyIndex"] = "1";
  g_fake.qualifiers["OEM_ORVO_SensorRedundancy|RedundancyIndex|Read"] = "";
  write("[cfgSensorRedundancy]\ncfgSensorRedundancyIndex=1\ncfgSensorRedundancyPolicy=2\n");
  r = run({"-f", path});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_NE(r.out.find("completed successfully"), std::string::npos);
  // The success message appears although nothing was written, because this key is left out without
  // being listed.
  EXPECT_EQ(g_fake.count("set "), 0);
}

TEST_F(ConfigFile, PasswordRemoval) {
  write(
      "[cfgUserAdmin]\ncfgUserAdminIndex=3\ncfgUserAdminPassword=secret ; my password\n"
      "# cfgUserAdminPassword=******** (Write-Only)\ncfgLdapBindpassword=x\nkey=1 ; password note\n"
      "cfgUserAdminEnable=1\n");
  // An explicit mode, so that the check below shows that the rewritten file keeps its permissions.
  chmod(path.c_str(), 0640);
  EXPECT_EQ(KivadmConfigRemovePasswordsFromFile(path.c_str()), 0u);
  // Both real password lines go, including the one spelled "Bindpassword". The placeholder stays
  // since it holds no secret, and "key=1 ; password note" stays since the word is only in its
  // remark.
  EXPECT_EQ(read(),
            "[cfgUserAdmin]\ncfgUserAdminIndex=3\n# cfgUserAdminPassword=******** (Write-Only)\n"
            "key=1 ; password note\ncfgUserAdminEnable=1\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing to remove: the file stays; no temporary file is left behind.
  EXPECT_EQ(KivadmConfigRemovePasswordsFromFile(path.c_str()), 0u);
  int entries = 0;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
  closedir(d);
  // The one entry is config.txt. Names starting with a dot are passed over, which leaves out "."
  // and "..".
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(KivadmConfigRemovePasswordsFromFile((dir + "/missing").c_str()), 17u);
  EXPECT_EQ(KivadmConfigRemovePasswordsFromFile(nullptr), 2u);

  // -p runs after the application, also after a failure.
  write("[cfgSerial]\ncfgSerialBaudRate=1\n[cfgLDAP]\ncfgLdapBindPassword=pw\n");
  // Makes the application fail in validation with status 5. The password line must be gone all the
  // same, and the serial line must be untouched.
  g_fake.validateStatus["OEM_ORVO_Serial|BaudRate"] = 4;
  HandlerRun r = run({"-f", path, "-p"});
  EXPECT_EQ(r.status, 5u);
  EXPECT_EQ(read(), "[cfgSerial]\ncfgSerialBaudRate=1\n[cfgLDAP]\n");
}

// The removal rule line by line: every spelling of a password key, every
// write-only object, also commented out (the reader applies those), but no
// placeholder, remark or mere mention after a ';'.
TEST_F(ConfigFile, PasswordRemovalRuleTable) {
  // Names are compared without regard to case. cfgServerPeakPowerClear goes although it does not
  // mention a password, because it is write-only, and cfgIpmiEncryptionKeyX stays because a
  // write-only name must match as a whole.
  const struct {
    const char* line;
    bool removed;
  } cases[] = {
      {"cfgUserAdminPASSWORD=CaseSecret99", true},
      {"CFGUSERADMINpassword = x", true},
      {"cfgIpmiEncryptionKey=0123456789abcdef0123456789abcdef01234567", true},
      {"cfgipmiencryptionkey=00", true},
      {"  #\tcfgIpmiEncryptionKey = 00 ; note", true},
      {"#cfgUserAdminPassword=Hidden1", true},
      {"cfgServerPeakPowerClear=1", true},
      {"# cfgIpmiEncryptionKey=******** (Write-Only)", false},
      {"# cfgUserAdminPassword=******** (Write-Only)", false},
      {"# a note on the password", false},
      {"cfgSerialBaudRate=9600 ; no password here", false},
      {"; cfgIpmiEncryptionKey=00", false},
      {"cfgIpmiLanEnable=1", false},
      {"cfgIpmiEncryptionKeyX=1", false},
  };
  for (const auto& c : cases) {
    // Each line stands between a section and another key, which shows that its neighbours survive
    // the removal.
    write(std::string("[g]\n") + c.line + "\nk=1\n");
    EXPECT_EQ(KivadmConfigRemovePasswordsFromFile(path.c_str()), 0u) << c.line;
    EXPECT_EQ(read(), c.removed ? "[g]\nk=1\n" : std::string("[g]\n") + c.line + "\nk=1\n") << c.line;
  }
}

TEST_F(ConfigFile, RoundTripThroughGetconfig) {
  // getconfig reads every property of the group, and most are not seeded here, so the fake has to
  // answer for those as well.
  g_fake.missingReadsDefault = true;
  g_fake.defaultValue = "";
  g_fake.values["OEM_ORVO_Serial|BaudRate"] = "19200";
  g_fake.values["OEM_ORVO_Serial|LoginCommand"] = std::string(1000, 'c');
  // The Telnet class differs from the serial one, but its property is saved under cfgSerial, so
  // the round trip has to cross classes within a group.
  g_fake.values["OEM_ORVO_Telnet|Enabled"] = "1";
  HandlerRun r = RunHandler(KivadmGetconfig, {"getconfig", "-f", path, "-g", "cfgSerial"});
  ASSERT_EQ(r.status, 0u) << r.err;
  // All three values are changed after the save; otherwise the checks below would pass even if the
  // file were not applied.
  g_fake.values["OEM_ORVO_Serial|BaudRate"] = "1";
  g_fake.values["OEM_ORVO_Serial|LoginCommand"] = "";
  g_fake.values["OEM_ORVO_Telnet|Enabled"] = "0";
  r = run({"-f", path});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(g_fake.value("OEM_ORVO_Serial", "BaudRate"), "19200");
  EXPECT_EQ(g_fake.value("OEM_ORVO_Serial", "LoginCommand"), std::string(1000, 'c'));
  EXPECT_EQ(g_fake.value("OEM_ORVO_Telnet", "Enabled"), "1");
}

}  // namespace

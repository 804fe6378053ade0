// getconfig and config over a stand-in of the library's table: value
// classes, quoting, password hashing, option combinations, and the values
// a configuration file cannot hold.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/testing/temp_dir.h"
#include "fake_libkiv.h"
#include "legacy/shell/spadm.h"

using namespace kivlegacy;

namespace {

// Fixture shared by the tests here, directly or through SecretLines. The commands work on
// process-wide globals (the library table, the card type, the message header), so SetUp gives each
// test the same starting values. A test that changes card_type or the fake's state need not
// restore it.
class Config : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake's state is global: recorded calls, stored answers and armed failures would carry
    // over into the next test without this.
    fakelib::reset();
    pLibkiv = fakelib::table();
    g_verbo = 3;
    card_type = CARD_OKIV3;
    g_spadmTransportType = 0;
    // The two cases with status 33 in ObjectModeResults expect this text at the start of their
    // message.
    std::snprintf(g_hdr, sizeof g_hdr, "kivadm config:");
  }
  void TearDown() override {
    pLibkiv = nullptr;
    card_type = 0;
  }
  // Runs one command line in process and returns its status. words[0] selects the command:
  // "config" goes to config, and any other word goes to getconfig, so the list must not be empty.
  // Stdout is captured here, and googletest allows one capture at a time, so don't call this
  // between CaptureStdout and GetCapturedStdout.
  int run(std::vector<std::string> words, std::string* text = nullptr) {
    std::vector<char*> argv;
    // argv points into the strings of words, which is why words is taken by value: the commands
    // get writable memory that lives until run returns.
    for (auto& w : words) argv.push_back(&w[0]);
    // The closing null mirrors the argv of main. It is not counted, because argc comes from
    // words.size().
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    int st = words[0] == "config" ? spadm_cmd_config(static_cast<int>(words.size()), argv.data())
                                  : spadm_cmd_getconfig(static_cast<int>(words.size()), argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    if (text) *text = out;
    return st;
  }
  // Picks the recorded calls that change the controller: "set " from the older generation and "cmd
  // setoid" from the XML one. Reads such as "get 8.0.1" are left out, so a test can demand that
  // nothing was written even though the command had to read first.
  std::vector<std::string> writes() {
    std::vector<std::string> w;
    for (const auto& c : fakelib::state().calls)
      if (c.rfind("set ", 0) == 0 || c.rfind("cmd setoid", 0) == 0) w.push_back(c);
    return w;
  }
};

// Checks each value class at its edges. Class 3 takes 255 in decimal, hex (0xff) and octal (0377)
// and refuses 256; class 7 refuses 20 characters and names 19 as its limit. A line break is
// refused even in class 0, which accepts free text, and in class 11, where the length would fit.
TEST_F(Config, ValueClasses) {
  struct {
    int cls;
    std::string value;
    int rc;
    const char* reason;
  } cases[] = {
      {0, "anything at all", 0, ""},
      {1, "0.0.0.0", 0, ""},
      {1, "255.255.255.255", 0, ""},
      {1, "1.2.3", 1, "invalid IP field, expecting dotted decimal, a.b.c.d format\n"},
      {1, "1.2.3.256", 1, "invalid IP field, expecting dotted decimal format range of 0-255\n"},
      {1, "1..3.4", 1, "invalid IP field, expecting dotted decimal format range of 0-255\n"},
      {1, "1.2.3.4x", 1, "invalid IP field, expecting dotted decimal format range of 0-255\n"},
      {1, "1.2.3.4.5", 1, "invalid IP field, expecting dotted decimal format range of 0-255\n"},
      {2, "TRUE", 0, ""},
      {2, "0", 0, ""},
      {2, "true", 1, "invalid entry, expecting <0 | 1 | TRUE | FALSE>\n"},
      {3, "255", 0, ""},
      {3, "0xff", 0, ""},
      {3, "0377", 0, ""},
      {3, "256", 1, "invalid integer \"256\", only 8 bit, 0-255 is allowed\n"},
      {3, "", 1, "invalid integer \"\"\n"},
      {3, "12a", 1, "invalid integer \"12a\"\n"},
      {4, "4294967295", 0, ""},
      {4, "x", 1, "invalid integer \"x\"\n"},
      {5, "abc", 0, ""},
      {5, "abcd", 1, "invalid string length of 4, expected up to 3 characters\n"},
      {6, std::string(15, 'a'), 0, ""},
      {7, std::string(20, 'a'), 1, "invalid string length of 20, expected up to 19 characters\n"},
      {8, std::string(31, 'a'), 0, ""},
      {9, std::string(64, 'a'), 1, "invalid string length of 64, expected up to 63 characters\n"},
      {10, std::string(95, 'a'), 0, ""},
      {11, std::string(255, 'a'), 1, "invalid string length of 255, expected up to 254 characters\n"},
      {0, "two\rlines", 1, "invalid value, a line break is not allowed\n"},
      {11, "two\nlines", 1, "invalid value, a line break is not allowed\n"},
  };
  for (const auto& c : cases) {
    // Deliberately left unset: an accepted value expects an empty reason, so this also proves that
    // verifyDataSize writes the buffer on success.
    char reason[256];
    EXPECT_EQ(c.rc, verifyDataSize(c.cls, c.value.c_str(), reason)) << c.cls << " " << c.value;
    EXPECT_STREQ(c.reason, reason) << c.cls << " " << c.value;
  }
}

TEST_F(Config, PasswordDigest) {
  uint8_t d[16];
  md5_encrypt("password", d);
  // 16 bytes give 32 hex digits, plus the terminator. The upper-case form matters, as
  // ObjectModeResults expects this same text in the write.
  char hex[33];
  bin2hex(d, 16, hex);
  EXPECT_STREQ("5F4DCC3B5AA765D61D8327DEB882CF99", hex);
}

// Sends the same values through both generations and expects the same escaping: a backslash before
// each quote, apostrophe and backslash. For example, a" -o x " must arrive as a\" -o x \", so that
// its quotes cannot end the argument and turn the rest into options.
TEST_F(Config, QuotingOnBothPaths) {
  struct {
    const char* value;
    int rc;
    // The value as it must appear in the recorded write; null means that no write may happen.
    const char* sent;
  } cases[] = {
      {"plain", 0, "plain"},
      {"say \"hi\"", 0, "say \\\"hi\\\""},
      {"it's", 0, "it\\'s"},
      {"c:\\dir\\", 0, "c:\\\\dir\\\\"},
      {"a\" -o x \"", 0, "a\\\" -o x \\\""},
      {"two\rlines", 39, nullptr},
      {"two\nlines", 39, nullptr},
  };
  for (bool xml : {false, true}) {
    card_type = xml ? CARD_OKIV4 : CARD_OKIV3;
    for (const auto& c : cases) {
      // Forget the previous case's write, or the count of one below would fail.
      fakelib::state().calls.clear();
      testing::internal::CaptureStdout();
      EXPECT_EQ(c.rc, configSetObjectValue("cfgSerial", "cfgSerialConsoleCommand", 0, c.value)) << c.value;
      testing::internal::GetCapturedStdout();
      auto w = writes();
      if (!c.sent) {
        EXPECT_TRUE(w.empty()) << c.value;
        continue;
      }
      ASSERT_EQ(1u, w.size());
      // The XML generation sends names and puts the value in quotes; the older one sends numbers
      // as group.object.index and the bare value. 14.8.0 is cfgSerial, its eighth object, with
      // index 0 for a group without entries.
      EXPECT_EQ(xml ? std::string("cmd setoid -g cfgSerial -o cfgSerialConsoleCommand \"") + c.sent + "\""
                    : std::string("set 14.8.0 ") + c.sent,
                w[0]);
    }
  }
  card_type = CARD_OKIV4;
  fakelib::state().calls.clear();
  // A non-zero index adds -i to the XML command; with index 0, as in the loop above, the option is
  // left out.
  EXPECT_EQ(0, configSetObjectValue("cfgUserAdmin", "cfgUserAdminEmailAddress", 4, "a@b"));
  EXPECT_EQ("cmd setoid -g cfgUserAdmin -i 4 -o cfgUserAdminEmailAddress \"a@b\"", writes()[0]);
  // On the XML generation an index of 17 and a value of 257 characters give 39, the same status as
  // a line break.
  EXPECT_EQ(39, configSetObjectValue("cfgSerial", "x", 17, "v"));
  EXPECT_EQ(39, configSetObjectValue("cfgSerial", "x", 0, std::string(257, 'v').c_str()));
  card_type = CARD_OKIV3;
  // The older generation has to turn names into numbers, so an unknown group (11), an unknown
  // object (21) and a missing index on an indexed group (13) each have their own status. The
  // config command reports the unknown object as 14 instead, as ObjectModeResults shows.
  EXPECT_EQ(11, configSetObjectValue("cfgNope", "x", 0, "v"));
  EXPECT_EQ(21, configSetObjectValue("cfgSerial", "x", 0, "v"));
  EXPECT_EQ(13, configSetObjectValue("cfgTraps", "cfgTrapsEnable", 0, "TRUE"));
}

// Drives config -g -o from the command line: status, exact output, and no write after a refusal.
// The second half checks that a password leaves as its digest, whether or not the entry can be
// read.
TEST_F(Config, ObjectModeResults) {
  auto& s = fakelib::state();
  // cfgUserAdmin entry 2 as the controller answers it (31 values).
  std::string values;
  // An object's number is its place in the reply, so the third value is the user name: two empty
  // values, then "operator", then 28 more empty ones, each ended by a carriage return.
  for (int i = 1; i <= 31; ++i) values += (i == 3 ? "operator" : "") + std::string("\r");
  // The key is group and object, with object 0 for the whole group. It holds no entry index, so
  // one answer serves all the entries.
  s.objects[{8, 0}] = values;
  s.objects[{14, 0}] = "c\r57600\rTRUE\r";
  struct {
    std::vector<std::string> words;
    int rc;
    // Expected output, compared in full unless it ends in "...", which means that only the text
    // before the dots must match, at the start.
    std::string out;
  } cases[] = {
      {{"config", "-g", "cfgSerial", "-o", "cfgSerialConsoleEnable", "TRUE"},
       0,
       "Object value successfully modified\n"},
      {{"config", "-g", "cfgSerial", "-o", "cfgSerialConsoleEnable", "yes"},
       33,
       "kivadm config: ERROR: invalid entry, expecting <0 | 1 | TRUE | FALSE>\n\n"},
      {{"config", "-g", "cfgSerial", "-o", "cfgSerialConsoleEnable", "TRUE\r"},
       33,
       "kivadm config: ERROR: invalid value, a line break is not allowed\n\n"},
      {{"config", "-g", "cfgSerial", "-o", "cfgSerialCapabilities", "1"},
       36,
       "ERROR: cannot write to a read only object\n"},
      {{"config", "-g", "cfgSerial", "-o", "cfgSerialNope", "1"},
       14,
       "ERROR: specified object name \"cfgSerialNope\" is not valid\n"},
      {{"config", "-g", "cfgNope", "-o", "x", "1"}, 11, "ERROR: group \"cfgNope\" is not found\n"},
      {{"config", "-g", "cfgUserAdmin", "-o", "cfgUserAdminPassword", "x"},
       13,
       "ERROR: -i <index> required for indexed group set\n"},
      {{"config", "-g", "cfgUserAdmin", "-i", "2", "-o", "cfgUserAdminPassword", std::string(21, 'p')},
       6,
       "ERROR: password length exceeds max length allowed [20]\n"},
      {{"config", "-g", "cfgUserAdmin", "-i", "17", "-o", "x", "v"}, 7, "ERROR: index must be between 1-16\n"},
      {{"config", "-g", "cfgSerial", "-o", "cfgSerialConsoleEnable"}, 9, "\nUsage:..."},
      {{"config", "-g", "cfgSerial", "TRUE"}, 9, "\nUsage:..."},
      {{"config", "-c", "-g", "cfgSerial", "-o", "x", "v"}, 9, "\nUsage:..."},
      {{"config", "-f", "f.ini", "-g", "cfgSerial", "-o", "x"}, 9, "\nUsage:..."},
      {{"config", "-i", "2", "v"}, 9, "\nUsage:..."},
      {{"config", "-q", "v"}, 8, "config: illegal option -- q\nERROR: unknown option, or argument\n"},
      {{"config", "-f", std::string(161, 'f')}, 2, "ERROR: filename too long\n"},
      {{"config", "-f", "/nonexistent/x.ini"},
       1000,
       "Unable to open specified file: /nonexistent/x.ini: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    s.calls.clear();
    std::string out;
    // words[1] needs at least two words in each case. The table in GetconfigOptions has a case
    // with one word, so its loop prints only the last.
    EXPECT_EQ(c.rc, run(c.words, &out)) << c.words[1] << " " << c.words.back();
    // The size test comes first because size() - 3 is unsigned and would wrap for a shorter text,
    // making compare throw. "\nUsage:..." thus asks for output that begins with "\nUsage:".
    if (c.out.size() > 3 && c.out.compare(c.out.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(0u, out.find(c.out.substr(0, c.out.size() - 3))) << out;
    } else {
      EXPECT_EQ(c.out, out) << c.words.back();
    }
    if (c.rc != 0) {
      EXPECT_TRUE(writes().empty()) << c.words.back();
    }
  }
  // A password is sent as its digest, also when the entry cannot be read:
  // the static dictionary's record still says what it is.
  for (int fw : {0, 7}) {
    s.calls.clear();
    // The first pass lets the group read succeed; the second makes it answer firmware status 7.
    // The write must be the same in both.
    s.objectFw[{8, 0}] = fw;
    EXPECT_EQ(0, run({"config", "-g", "cfgUserAdmin", "-i", "2", "-o", "cfgUserAdminPassword", "password"}));
    ASSERT_EQ(1u, writes().size());
    // Group 8, object 4, entry 2, with the digest that PasswordDigest checks for the same
    // password.
    EXPECT_EQ("set 8.4.2 5F4DCC3B5AA765D61D8327DEB882CF99", writes()[0]);
  }
  // The XML generation stops when the record cannot be fetched.
  card_type = CARD_OKIV4;
  s.calls.clear();
  s.replies["getoid -t"] = "8 10 3 cfgUserAdmin\n";
  s.commandFw["getoid -g cfgUserAdmin -i 2"] = 7;
  // Only failure is demanded here, not a particular status; the check that matters is that no
  // password was sent in any form.
  EXPECT_NE(0, run({"config", "-g", "cfgUserAdmin", "-i", "2", "-o", "cfgUserAdminPassword", "password"}));
  EXPECT_TRUE(writes().empty());
}

// Covers what getconfig prints for a group, its option errors and the lookup by user name. The
// stored answers stay the same for the whole table, since these cases only read.
TEST_F(Config, GetconfigOptions) {
  auto& s = fakelib::state();
  s.objects[{14, 0}] = "c\r57600\rTRUE\r";
  // The six carriage returns after the one that ends "name" are six empty values. Each is still
  // printed, as its object name with nothing after the equals sign.
  s.objects[{18, 0}] = "c\r1024\rname\r\r\r\r\r\r\rTRUE\rTRUE\rFALSE\rTRUE\r";
  s.objects[{8, 3}] = "root";
  struct {
    std::vector<std::string> words;
    int rc;
    std::string out;
  } cases[] = {
      {{"getconfig", "-g", "cfgSerial"}, 0, "cfgSerialBaudRate=57600\ncfgSerialConsoleEnable=TRUE\n"},
      {{"getconfig", "-g", "cfgKivSecurity"},
       0,
       "cfgKivSecCsrKeySize=1024\ncfgKivSecCsrCommonName=name\ncfgKivSecCsrOrganizationName=\n"
       "cfgKivSecCsrOrganizationUnit=\ncfgKivSecCsrLocalityName=\ncfgKivSecCsrStateName=\ncfgKivSecCsrCountryCode=\n"
       "cfgKivSecCsrEmailAddr=\ncfgKivSecSslEnable=TRUE\ncfgKivSecVncInEncryptEnable=TRUE\n"
       "# cfgKivSecAuthLocalKivEnable=FALSE\ncfgKivSecAuthLocalOsEnable=TRUE\n"},
      {{"getconfig", "-g", "mngKivControl"}, 0, "Specified group has no viewable objects\n"},
      {{"getconfig", "-g", "cfgUserAdmin"}, 12, "ERROR: -i <index> required for indexed group set\n"},
      {{"getconfig", "-g", "cfgNope"}, 40, "ERROR: group \"cfgNope\" is not found\n"},
      {{"getconfig", "-i", "3"}, 9, "\nUsage:..."},
      {{"getconfig"}, 9, "\nUsage:..."},
      {{"getconfig", "-f", "x", "-g", "cfgSerial"}, 9, "\nUsage:..."},
      {{"getconfig", "-g", "cfgSerial", "-u", "root"}, 9, "\nUsage:..."},
      {{"getconfig", "-g", "cfgSerial", "-i", "0"}, 7, "ERROR: index must be between 1-16\n"},
      {{"getconfig", "-q"}, 8, "getconfig: illegal option -- q\nERROR: unknown option, or argument\n"},
      {{"getconfig", "-f", std::string(161, 'f')}, 2, "ERROR: filename too long\n"},
      {{"getconfig", "-g", std::string(256, 'g')}, 6, "ERROR: excessive length for group name\n"},
      {{"getconfig", "-u", "nobody"}, 23, "ERROR: username \"nobody\" is not found\n"},
      {{"getconfig", "-u", "ROOT"}, 23, "ERROR: username \"ROOT\" is not found\n"},
      {{"getconfig", "-h", "-g", "cfgSerial"}, 0, "idKivInfo\nmngKivControl\n..."},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(c.rc, run(c.words, &out)) << c.words.back();
    if (c.out.size() > 3 && c.out.compare(c.out.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(0u, out.find(c.out.substr(0, c.out.size() - 3))) << out;
    } else {
      EXPECT_EQ(c.out, out) << c.words.back();
    }
  }
  // -h with -g lists only: no group read.
  s.calls.clear();
  run({"getconfig", "-h", "-g", "cfgSerial"});
  // Looks at all calls, not at writes(), because a read would be wrong here too.
  EXPECT_TRUE(s.calls.empty());
  // -u shows the first entry that holds the name exactly.
  s.calls.clear();
  EXPECT_EQ(0, run({"getconfig", "-u", "root"}));
  // Each entry answers "root", so the search ends at entry 1, and the last call is the read of
  // that whole entry: group 8, object 0, index 1.
  EXPECT_EQ("get 8.0.1", s.calls.back());
}

TEST_F(Config, FileNeverHoldsAValueItCannotGiveBack) {
  auto& s = fakelib::state();
  s.objects[{8, 3}] = "";  // every entry free
  // Nine values by position: the fourth holds ';', the eighth is 250 characters long and the ninth
  // begins with a blank. The fourth and ninth are the two that the summary counts as not saved.
  s.objects[{14, 0}] = "c\r57600\rTRUE\rab;cd\r5\r1\r0\r" + std::string(250, 'v') + "\r TRUE\r";
  kivtest::TempTemplate tmpl("kl41cfgXXXXXX");
  // mkdtemp replaces the X characters in place, so tmpl holds the real folder name only from here
  // on.
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  const std::string path = std::string(tmpl) + "/cfg.ini";
  std::string out;
  // The file is written with every other value; the values it cannot carry
  // are lines of their own that every reader skips, and the status says so.
  EXPECT_EQ(SPADM_VALUES_NOT_SAVED, run({"getconfig", "-f", path}, &out));
  // The summary comes last, and says what the file lacks.
  const std::string summary = "Configuration file created; 2 values were not saved.\n";
  // Fatal on purpose: with a shorter output the subtraction below would wrap and substr would
  // throw.
  ASSERT_LE(summary.size(), out.size()) << out;
  EXPECT_EQ(summary, out.substr(out.size() - summary.size())) << out;
  EXPECT_EQ(std::string::npos, out.find("created successfully")) << out;
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_NE(std::string::npos, text.str().find("[cfgSerial]\ncfgSerialBaudRate=57600\ncfgSerialConsoleEnable=TRUE\n"
                                               "; cfgSerialConsoleQuitKey was not saved: the value holds ';'\n"));
  EXPECT_NE(std::string::npos,
            text.str().find("; cfgSerialTelnetEnable was not saved: the value begins with a blank\n"));
  // A line longer than the old 255-character pieces is read whole now: saved.
  EXPECT_NE(std::string::npos, text.str().find("\ncfgSerialConsoleCommand=" + std::string(250, 'v') + "\n"));
  EXPECT_EQ(std::string::npos, text.str().find("[cfgUserAdmin]"));  // free entries are skipped
  // A library failure stops the generation: no file, 14.
  unlink(path.c_str());
  // The library's own status is 521, but the command is expected to answer with 14.
  s.lib = 521;
  EXPECT_EQ(14, run({"getconfig", "-f", path}, &out));
  // The first run's file was unlinked above, so a file found here could only come from the failing
  // run.
  EXPECT_NE(0, access(path.c_str(), F_OK));
  (void)!system((std::string("rm -rf ") + tmpl.str()).c_str());
}

}  // namespace

namespace {

class SecretLines : public Config {
 protected:
  void SetUp() override {
    Config::SetUp();
    kivtest::TempTemplate tmpl("kl41pwXXXXXX");
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    path_ = dir_ + "/cfg.ini";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // mode is set and the test starts.
    std::ofstream(path_) << "[cfgUserAdmin]\n#cfgUserAdminIndex=2\ncfgUserAdminPassword=s1\ncfgUserAdminType=0\n"
                            "cfgUserAdminPageAlphaPassword=s2\n";
    // Set explicitly because the umask shapes the mode of a newly created file; the first test
    // checks that exactly 0640 survives the rewrite.
    chmod(path_.c_str(), 0640);
  }
  void TearDown() override {
    (void)!system(("chattr -i " + dir_ + " 2>/dev/null; rm -rf " + dir_).c_str());
    Config::TearDown();
  }
  // Returns the whole file. One that cannot be opened reads as an empty string, so compare with
  // non-empty text when the file must exist.
  std::string read(const std::string& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string dir_, path_;
};

TEST_F(SecretLines, RemovedInPlaceBesideTheFile) {
  // Line numbers count from 1: 3 is cfgUserAdminPassword and 5 is cfgUserAdminPageAlphaPassword.
  const int lines[] = {3, 5};
  testing::internal::CaptureStdout();
  EXPECT_EQ(0, configRemovePasswordsFromFile(path_.c_str(), lines, 2));
  // Captured output is no terminal: no line clearing.
  EXPECT_EQ("Configuration file validated successfully", testing::internal::GetCapturedStdout());
  EXPECT_STREQ("2 lines removed from config file\n", cfgMsg);
  EXPECT_EQ("[cfgUserAdmin]\n#cfgUserAdminIndex=2\ncfgUserAdminType=0\n", read(path_));
  struct stat st;
  ASSERT_EQ(0, stat(path_.c_str(), &st));
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(0640u, st.st_mode & 0777);  // the file's own permission bits
  EXPECT_NE(0, access((dir_ + "/spadmpw.tmp").c_str(), F_OK));
  EXPECT_NE(0, access("spadmpw.tmp", F_OK));  // nothing in the current folder
}

// Puts a symbolic link at the name spadmpw.tmp before the rewrite, then checks that the link, its
// target and the target's text are unchanged while the configuration file still loses its line.
TEST_F(SecretLines, AnExistingTemporaryNameIsNeverFollowed) {
  const std::string victim = dir_ + "/victim";
  std::ofstream(victim) << "keep\n";
  const std::string link = dir_ + "/spadmpw.tmp";
  ASSERT_EQ(0, symlink(victim.c_str(), link.c_str()));
  const int lines[] = {3};
  // The new text is written unnamed beside the file: no name of the folder
  // is opened, followed or replaced.
  testing::internal::CaptureStdout();
  EXPECT_EQ(0, configRemovePasswordsFromFile(path_.c_str(), lines, 1));
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ("1 lines removed from config file\n", cfgMsg);
  EXPECT_EQ("keep\n", read(victim));
  char target[256] = {0};
  // readlink writes no terminator. The zeroed buffer and the size reduced by one supply it, which
  // the comparison below relies on.
  EXPECT_EQ(static_cast<ssize_t>(victim.size()), readlink(link.c_str(), target, sizeof target - 1));
  EXPECT_EQ(victim, target);
  EXPECT_EQ("[cfgUserAdmin]\n#cfgUserAdminIndex=2\ncfgUserAdminType=0\ncfgUserAdminPageAlphaPassword=s2\n",
            read(path_));
  // An empty line list and a missing file both give 255.
  EXPECT_EQ(255, configRemovePasswordsFromFile(path_.c_str(), lines, 0));
  EXPECT_EQ(255, configRemovePasswordsFromFile((dir_ + "/none.ini").c_str(), lines, 1));
}

// Contrasts the two generations when the firmware refuses one group: the older one leaves that
// group out and still returns 0, while the XML one gives up with the firmware's status.
TEST_F(Config, FirmwareStatusSkipsOnlyThatEntry) {
  auto& s = fakelib::state();
  s.objects[{8, 3}] = "";
  s.objects[{14, 0}] = "c\r57600\r";
  s.objectFw[{12, 0}] = 254;  // this card lacks cfgOobSnmp
  kivtest::TempTemplate tmpl("kl41skXXXXXX");
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  const std::string path = std::string(tmpl) + "/cfg.ini";
  EXPECT_EQ(0, run({"getconfig", "-f", path}));
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_NE(std::string::npos, text.str().find("[cfgSerial]\ncfgSerialBaudRate=57600\n"));
  EXPECT_EQ(std::string::npos, text.str().find("[cfgOobSnmp]"));
  // The XML generation stops on it: no file.
  unlink(path.c_str());
  card_type = CARD_OKIV4;
  // The first field is the group number in hex: e is 14 (cfgSerial) and c is 12 (cfgOobSnmp), the
  // same groups as in the first half.
  s.replies["getoid -t"] = "e 0 0 cfgSerial\nc 0 0 cfgOobSnmp\n";
  s.replies["getoid -g cfgSerial"] = "e 0 2 1 61 3 cfgSerialBaudRate 57600\n";
  s.commandFw["getoid -g cfgOobSnmp"] = 254;
  EXPECT_EQ(254, run({"getconfig", "-f", path}));
  // The older generation's file was unlinked before this run, so its absence shows that the XML
  // run left none behind.
  EXPECT_NE(0, access(path.c_str(), F_OK));
  (void)!system((std::string("rm -rf ") + tmpl.str()).c_str());
}

}  // namespace

namespace {

TEST_F(Config, LineBreakInAFileValueIsRefusedWithItsLine) {
  fakelib::state().objects[{14, 0}] = "c\r57600\rTRUE\rq\r5\r1\r0\rcmd\r";
  kivtest::TempTemplate tmpl("kl41crXXXXXX");
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  const std::string path = std::string(tmpl) + "/cfg.ini";
  std::ofstream(path) << "[cfgSerial]\ncfgSerialConsoleEnable=TRUE\ncfgSerialConsoleCommand=a\rb\n";
  // First the check mode (-c), then the real run: both must refuse the file with the same status
  // and message.
  for (bool check : {true, false}) {
    fakelib::state().calls.clear();
    std::string out;
    // The reader refuses the line before anything is judged or written.
    EXPECT_EQ(1000, run(check ? std::vector<std::string>{"config", "-c", "-f", path}
                              : std::vector<std::string>{"config", "-f", path},
                        &out));
    EXPECT_NE(std::string::npos, out.find(": line 3 cannot be read: a carriage return stands inside it; nothing was "
                                          "applied\n"))
        << out;
    EXPECT_TRUE(writes().empty());
  }
  (void)!system((std::string("rm -rf ") + tmpl.str()).c_str());
}

}  // namespace

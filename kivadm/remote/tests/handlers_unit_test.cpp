// The remote handlers' parsers of controller text, the configuration file
// reader of newer controllers, the --more pager, and the file size count.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli/configinternal.h"
#include "common/testing/temp_dir.h"
#include "remote/subcommands/remotehandlers.h"
#include "remote/subcommands/remotekivadmconfig.h"
#include "remote/subcommands/remotekivadmgetlog.h"

namespace {

// Feeds literal controller replies and small configuration files to the remote handlers' parsers
// and compares the status and the parsed values with tables. Tests that need files run on this
// fixture under the names IniReader and Files, each test in a temporary directory of its own that
// is removed afterwards. In most tables a parsed value is compared only when the call is expected
// to succeed, so a refusal is judged by its status. The pager test captures standard output and
// takes its key presses from a string that nextKey walks through, so g_keys has to hold the keys
// before a page can stop.
class TempDir : public testing::Test {
 protected:
  // mkdtemp replaces the X characters inside name itself, which is why the same buffer is then
  // copied to dir_. When it fails, the assertion returns before the copy and the test body does
  // not run.
  void SetUp() override {
    kivtest::TempTemplate name("remhand_unit.XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(name));
    dir_ = name;
  }
  void TearDown() override { system(("rm -rf '" + dir_ + "'").c_str()); }
  // Binary mode keeps CR, LF and NUL bytes as the case wrote them, and a std::string is written by
  // its size, so a NUL does not end the text. The temporary stream closes at the end of its
  // statement, so the file is complete when the path is returned. A second write under the same
  // name replaces the first.
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string dir_;
};

// The heading line is dropped when present, and a list without it loses nothing. Empty lines give
// no group and no error. The length bound lies between the last two cases: a name of 254
// characters is taken, one of 255 fails the whole list.
TEST(GroupList, LinesAndMalformedLists) {
  struct {
    std::string list;
    int rc;
    std::vector<std::string> groups;
  } cases[] = {
      {"Available Configuration Groups:\r\ncfgSerial\r\ncfgLanNetworking\r\n", 0, {"cfgSerial", "cfgLanNetworking"}},
      {"cfgSerial\ncfgLan\n", 0, {"cfgSerial", "cfgLan"}},  // bare line feeds keep every character
      {"cfgSerial\r", 0, {"cfgSerial"}},                    // a lone CR at the very end
      {"cfgSerial\r\ntrailing", 0, {"cfgSerial"}},          // text after the last line end is not a group
      {"\r\n\r\n", 0, {}},
      {"", 0, {}},
      {std::string(254, 'g') + "\r\n", 0, {std::string(254, 'g')}},
      {std::string(255, 'g') + "\r\n", 1, {}},
  };
  for (const auto& c : cases) {
    // A fresh vector for each case keeps groups of an earlier list out of the comparison.
    std::vector<std::string> groups;
    EXPECT_EQ(c.rc, RemoteParseGroupList(c.list.c_str(), &groups)) << c.list;
    if (c.rc == 0) {
      EXPECT_EQ(c.groups, groups) << c.list;
    }
  }
}

// A group's reply is the controller's error only when a line of it is one; a
// value that holds the text stays a setting of the saved file.
TEST(GroupReply, ErrorLinesAndValuesThatHoldTheText) {
  // Empty lines, blanks or a TAB before the word do not hide an error, and one error line after
  // good settings is enough. The match needs capitals and the colon: "\tERROR:" is an error,
  // "ERROR" alone is not.
  struct {
    std::string reply;
    int error;
  } cases[] = {
      {"ERROR: Invalid group name: cfgNone", 1},
      {"[cfgSerial]\ncfgSerialBaudRate=115200\n", 0},
      {"[cfgEmailAlert]\ncfgEmailAlertCustomMsg=ERROR: disk full\n", 0},
      {"[cfgEmailAlert]\n# cfgEmailAlertIndex=1\ncfgEmailAlertCustomMsg=see ERROR: x\n", 0},
      {"[cfgSerial]\ncfgSerialBaudRate=115200\nERROR: Object cfgSerialBaud not readable\n", 1},
      {"\r\n  ERROR: not readable", 1},
      {"\tERROR:", 1},
      {"ERROR", 0},
      {"error: lower case is a value", 0},
      {"", 0},
      {"\n\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, RemoteGroupReplyIsError(c.reply.c_str())) << c.reply;
}

// The four parsers differ in what they make of text without a number: the record count takes it as
// a count of 0 with status 0, while version, endpoint type and server refuse it with 1.
TEST(ReplyParsers, MalformedInput) {
  // A number that is too large is an error, not a cut value, and 4294967295, the largest uint32_t,
  // is already refused. In "a:b:7" the 7 after the second colon is not picked up, so the count is
  // 0.
  struct {
    const char* text;
    int rc;
    uint32_t total;
  } counts[] = {
      {"Records: 12", 0, 12},
      {"25", 0, 25},
      {"Records: none", 0, 0},
      {"", 0, 0},
      {"Records: 99999999999999", 1, 0},
      {"Records: 4294967295", 1, 0},
      {"a:b:7", 0, 0},
  };
  for (const auto& c : counts) {
    // 77 is no total of the table, so a parser that returns 0 for "Records: none" without storing
    // the 0 fails here.
    uint32_t total = 77;
    EXPECT_EQ(c.rc, RemoteParseRecordCount(c.text, &total)) << c.text;
    if (c.rc == 0) {
      EXPECT_EQ(c.total, total) << c.text;
    }
  }
  // The value counts only when a carriage return ends it and all of it is a number: "1.45\r" gives
  // 1.45, "1.5x\r" is refused. "nan" is refused as well, although strtod would convert it, and so
  // is an overlong run of digits.
  struct {
    const char* text;
    int rc;
    double version;
  } versions[] = {
      {"# nokivVersionInfo=1.45\r\n", 0, 1.45},
      {"nokivVersionInfo=3.00\r", 0, 3.0},
      {"nokivVersionInfo=1.50", 1, 0},  // no carriage return follows
      {"nokivVersionInfo=abc\r\n", 1, 0},
      {"nokivVersionInfo=1.5x\r\n", 1, 0},
      {"nokivVersionInfo=\r\n", 1, 0},
      {"nokivVersionInfo=nan\r\n", 1, 0},
      {"nokivVersionInfo=1111111111111111111111111111111111\r\n", 1, 0},
      {"nothing here", 1, 0},
  };
  for (const auto& c : versions) {
    double version = -1;
    EXPECT_EQ(c.rc, RemoteParseVersion(c.text, &version)) << c.text;
    if (c.rc == 0) {
      EXPECT_DOUBLE_EQ(c.version, version) << c.text;
    }
  }
  // Unlike the version, the type may end with the text, as in "Type=8", and blanks may stand
  // around the '='. Two digits pass; five digits, or a letter after the digits, do not.
  struct {
    const char* text;
    int rc;
    uint32_t type;
  } types[] = {
      {"# nokivType=10\r\n", 0, 10}, {"Type=8", 0, 8},  {"Type: none", 1, 0},    {"Type=", 1, 0},
      {"Type=12345", 1, 0},          {"Type=1a", 1, 0}, {"no such thing", 1, 0}, {"Type = 7\n", 0, 7},
  };
  for (const auto& c : types) {
    uint32_t type = 99;
    EXPECT_EQ(c.rc, RemoteParseEndpointType(c.text, &type)) << c.text;
    // A refused text has to leave the caller's variable alone, so 99 must still be there after a
    // failure.
    EXPECT_EQ(c.rc == 0 ? c.type : 99u, type) << c.text;
  }
  // Digits have to follow the hyphen at once and run to the end of the word. "server- 1" guards
  // against a conversion that skips blanks, and the last case holds a number that does not fit 32
  // bits.
  struct {
    const char* word;
    int rc;
    uint32_t server;
  } servers[] = {
      {"server-2", 0, 2},  {"server-", 1, 0},   {"blade-1", 1, 0},
      {"server-1x", 1, 0}, {"server- 1", 1, 0}, {"server-99999999999", 1, 0},
  };
  for (const auto& c : servers) {
    uint32_t server = 0;
    EXPECT_EQ(c.rc, RemoteParseServer(c.word, &server)) << c.word;
    if (c.rc == 0) {
      EXPECT_EQ(c.server, server);
    }
  }
}

using IniReader = TempDir;

// Lines the newer reader cannot take fail the reading with their number
// (13 when no section came before them), and the comment lines a save writes
// for values it left out are skipped.
TEST_F(IniReader, LinesItCannotTakeAreNamed) {
  const struct {
    const char* what;
    std::string text;
    int status;
    int line;
  } cases[] = {
      {"lone CR line ends", "[cfgSerial]\rcfgSerialBaudRate=9600\r", REMOTE_CONFIG_NO_DATA_LINE, 1},
      {"NUL in a value", std::string("[cfgSerial]\ncfgSerialBaudRate=96") + '\0' + "00\n", REMOTE_CONFIG_BAD_LINE, 2},
      {"key line without '='", "[cfgSerial]\ncfgSerialBaudRate 9600\n", REMOTE_CONFIG_BAD_LINE, 2},
      {"junk line", "[cfgSerial]\n" + std::string(300, 'a') + "\n", REMOTE_CONFIG_BAD_LINE, 2},
      {"key before the first section", "cfgBefore=1\n[cfgSerial]\n", REMOTE_CONFIG_NO_DATA_LINE, 1},
      {"key on a section line", "[cfgSerial]\nk=1\n[cfgLanNetworking] cfgNicEnable=1\n", REMOTE_CONFIG_BAD_LINE, 3},
      {"value longer than the local reader takes",
       "[cfgSerial]\ncfgSerialConsoleCommand=" + std::string(KIVADM_CONFIG_VALUE_MAX + 1, 'a') + "\n",
       INIFILE_ERR_TOO_LONG, 2},
      {"not saved line", "[cfgSerial]\n; cfgSerialConsoleCommand was not saved: the value holds ';'\n", 0, 0},
  };
  for (const auto& c : cases) {
    std::string path = write("bad.cfg", c.text);
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    // None of these start values is a valid result of a finished read: a line left at -1 shows
    // that the reader did not set it.
    IniFile* ini = nullptr;
    int line = -1;
    const char* fault = nullptr;
    EXPECT_EQ(c.status, RemoteKivadmIniFileReadChecked(file, path.c_str(), &ini, &line, &fault)) << c.what;
    fclose(file);
    EXPECT_EQ(c.line, line) << c.what;
    // The reader hands out an IniFile exactly when it returns 0, so only then is there something
    // to close.
    EXPECT_EQ(c.status == 0, ini != nullptr) << c.what;
    if (ini != nullptr) {
      // The section has no first key, which proves that the "was not saved" line was skipped and
      // not read as a setting.
      EXPECT_EQ(nullptr, inifileGetKey(inifileGetSection(ini, 0), 0)) << c.what;
      inifileClose(ini);
    }
  }
}

// The key lines whose value the newer reader takes otherwise than written
// are listed with their line: a ';' right after the value, a TAB in it; not
// a remark after a blank, a value's '#' (kept by this reader) or a '#' line
// the reader skips.
TEST_F(IniReader, ChangedValuesAreListed) {
  std::string path = write("x.cfg",
                           "[cfgUserAdmin]\n"
                           "# cfgUserAdminIndex=2\n"
                           "cfgUserAdminPassword=Semi;Colon9\n"
                           "cfgA = v ; remark\n"
                           "cfgB=a\tb\n"
                           "cfgC=#x\n"
                           "# cfgD=a;b\n"
                           "[cfgSerial] serial port\n"
                           "cfgE=;remark\n"
                           "cfgF=v;\r\n");
  FILE* file = fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  IniFile* ini = nullptr;
  int line = -1;
  const char* fault = nullptr;
  KivadmChangedValues changed;
  // Changed values do not fail the reading: the status stays 0 and the list alone reports them.
  EXPECT_EQ(0, RemoteKivadmIniFileReadChecked(file, path.c_str(), &ini, &line, &fault, &changed));
  fclose(file);
  ASSERT_NE(nullptr, ini);
  inifileClose(ini);
  std::string lines;
  // The list is read after inifileClose, so its entries have to outlive the IniFile.
  for (const KivadmChangedValue& c : changed) lines += std::to_string(c.line) + ":" + c.why + "\n";
  EXPECT_EQ(
      "3:the ';' right after it starts a remark, which cuts the value there\n"
      "5:the reader removes the TAB in it\n"
      "10:the ';' right after it starts a remark, which cuts the value there\n",
      lines);
}

// Blanks inside the brackets, around names and around values are dropped, and so is a remark after
// a blank. Of the '#' lines only the one with the group's index becomes a key, because an indexed
// group needs it; the write-only and read-only ones stay comments.
TEST_F(IniReader, LineRules) {
  std::string path = write("x.cfg",
                           "[ cfgUserAdmin ]\n"
                           "  # cfgUserAdminIndex=2\n"
                           "# cfgUserAdminPassword=******** (Write-Only)\n"
                           "# cfgUserAdminReadOnly=5\n"
                           "; a comment\n"
                           "cfgSerialBaudRate = 115200 ; comment\n"
                           "\tcfgTab\t=\tv\r\n"
                           "[cfgSerial]\n"
                           "cfgSerialConsoleCommand=" +
                               std::string(KIVADM_CONFIG_VALUE_MAX, 'a') + "\n");
  IniFile* ini = nullptr;
  ASSERT_EQ(0, RemoteKivadmIniFileOpen(path.c_str(), &ini));
  IniSection* first = inifileGetSection(ini, 0);
  ASSERT_NE(nullptr, first);
  EXPECT_STREQ("cfgUserAdmin", inifileGetSectionName(first));
  std::vector<std::string> keys;
  // inifileGetKey returns null past the last key, which ends the loop. Each key is packed as
  // name=value@line, so one comparison covers order, values and line numbers.
  for (int i = 0; IniKey* k = inifileGetKey(first, i); ++i) {
    keys.push_back(std::string(inifileGetKeyName(k)) + "=" + inifileGetKeyValue(k) + "@" +
                   std::to_string(inifileGetKeyLineNumber(k)));
  }
  EXPECT_EQ((std::vector<std::string>{"cfgUserAdminIndex=2@2", "cfgSerialBaudRate=115200@6", "cfgTab=v@7"}), keys);
  ASSERT_NE(nullptr, inifileGetSection(ini, 1));
  // A value as long as the local reader takes is read whole, not in pieces.
  EXPECT_EQ(std::string(KIVADM_CONFIG_VALUE_MAX, 'a'), inifileGetKeyValue(inifileGetKey(inifileGetSection(ini, 1), 0)));
  EXPECT_EQ(nullptr, inifileGetSection(ini, 2));
  inifileClose(ini);

  // The value 1 is a marker that is never followed as a pointer: a failed open has to overwrite it
  // with null, so that a caller does not close a stale pointer.
  IniFile* none = reinterpret_cast<IniFile*>(1);
  EXPECT_EQ(1, RemoteKivadmIniFileOpen((dir_ + "/missing").c_str(), &none));
  EXPECT_EQ(nullptr, none);
  // A path of 258 characters and a null path end with the same status 1 as a missing file.
  EXPECT_EQ(1, RemoteKivadmIniFileOpen(("/" + std::string(257, 'p')).c_str(), &none));
  EXPECT_EQ(1, RemoteKivadmIniFileOpen(nullptr, &none));

  // The trimming works in place, so it needs writable arrays and not string literals. Blanks at
  // the end stay.
  char text[] = "   abc ";
  RemoteinifileTrimLeft(text);
  EXPECT_STREQ("abc ", text);
  char empty[] = "";
  RemoteinifileTrimLeft(empty);
  EXPECT_STREQ("", empty);
}

const char* g_keys = "";
// Hands the pager one key per call and EOF once the string is used up, so a prompt too many cannot
// block the test.
int nextKey(void) { return *g_keys != '\0' ? *g_keys++ : EOF; }

TEST(Pager, ScreenLineCount) {
  std::string page;
  for (int i = 1; i <= 30; ++i) page += "line " + std::to_string(i) + "\n";
  testing::internal::CaptureStdout();
  uint32_t count = 0;
  g_keys = "Q";
  EXPECT_EQ(1, RemotePageLines(page.c_str(), &count, nextKey));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, out.find("line 23\n[more]"));
  EXPECT_EQ(std::string::npos, out.find("line 24"));

  // Long lines count twice; text after the last line end is not shown; the
  // count runs on across pages.
  std::string longPage = std::string(80, 'x') + "\n" + std::string(79, 'y') + "\nrest";
  testing::internal::CaptureStdout();
  // Starting at 20, the line of 80 characters adds 2 and the one of 79 adds 1, which gives 23. The
  // screen is full then, but no prompt appears because no further complete line follows.
  count = 20;
  g_keys = " ";
  EXPECT_EQ(0, RemotePageLines(longPage.c_str(), &count, nextKey));
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string::npos, out.find("rest"));
  EXPECT_EQ(std::string::npos, out.find("[more]"));
  EXPECT_EQ(23u, count);
  testing::internal::CaptureStdout();
  // The 23 carried over from the call above brings the prompt before anything of this page. Going
  // on starts a new screen, and the count ends at 0.
  EXPECT_EQ(0, RemotePageLines("z\n", &count, nextKey));
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(0u, out.find("[more]"));
  EXPECT_EQ(0u, count);
}

using Files = TempDir;

// A file exactly as long as the limit is counted in full.
TEST_F(Files, SizeCountStopsPastTheLimit) {
  uint64_t size = 0;
  EXPECT_EQ(0, RemoteFileSize(write("a", std::string(1024, 'a')).c_str(), 1024, &size));
  EXPECT_EQ(1024u, size);
  // Passing the limit is not an error: the status is 0, and the caller has to compare size with
  // its limit. /dev/zero never ends, so the call returns only because counting stops, at most 512
  // bytes past the 1024.
  EXPECT_EQ(0, RemoteFileSize("/dev/zero", 1024, &size));
  EXPECT_GT(size, 1024u);
  EXPECT_LE(size, 1536u);
  EXPECT_EQ(1, RemoteFileSize((dir_ + "/missing").c_str(), 1024, &size));
}

}  // namespace

// The configuration files of the local mode under trouble: a save killed or
// failing half-way, targets reached through links, secrets spelled in any
// case, and files the reader must refuse or read from a pipe. The delivered
// kivadm against the simulated controller (stand-in libqzhipm.so.9).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/testing/require.h"
#include "cli/tests/run_program.h"

namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef01234567";

class LocalFiles : public testing::Test {
 protected:
  void SetUp() override {
    KIV_REQUIRE_ROOT("the local mode needs root");
    char dir[] = "/tmp/kivadm_lfiles_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    files_ = dir_ + "/files";
    ASSERT_EQ(0, mkdir(files_.c_str(), 0700));
    // The object-model command table: the command middleware is off.
    ASSERT_EQ(0, ctl("middleware off"));
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  int ctl(const std::string& words) {
    std::string command =
        "KIV_SIM_STATE='" + state() + "' '" + std::string(KIV_SIM_DIR) + "/kivsimctl' " + words + " >/dev/null";
    return std::system(command.c_str());
  }
  std::string ctlGet(const std::string& key) {
    return RunProgram({std::string(KIV_SIM_DIR) + "/kivsimctl", "get", key}, {{"KIV_SIM_STATE", state()}}).out;
  }
  std::string state() const { return dir_ + "/controller.state"; }
  std::map<std::string, std::string> env() const {
    return {{"LD_LIBRARY_PATH", std::string(KIV_SIM_DIR) + "/qzhipm"}, {"KIV_SIM_STATE", state()}, {"LD_PRELOAD", ""}};
  }
  ProgramResult run(const std::vector<std::string>& args) { return RunLocalKivadm(state(), args); }
  // kivadm run by the shell: "$K" is the program.
  // program: the kivadm build to run (the fast build waits 1/50 of the time).
  ProgramResult shell(const std::string& script, const std::string& program = std::string(KIV_BIN_DIR) + "/kivadm") {
    std::map<std::string, std::string> e = env();
    e["K"] = program;
    e["F"] = files_;
    return RunLocalInstance({"/bin/bash", "-c", script}, e);
  }
  // The same, then the pid file's content in brackets on standard output,
  // and the script's status kept.
  ProgramResult shellShowingPidFile(const std::string& script,
                                    const std::string& program = std::string(KIV_BIN_DIR) + "/kivadm") {
    return shell(script + "; s=$?; printf '[%s]' \"$(cat /run/local_kivadm.pid)\"; exit $s", program);
  }
  // The save of one group into plain.cfg: what every other target must hold.
  std::string plainSave(const std::string& group) {
    ProgramResult r = run({"getconfig", "-f", file("plain.cfg"), "-g", group});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    std::string saved = ReadWholeFile(file("plain.cfg"));
    EXPECT_EQ(0u, saved.find("[" + group + "]\n"));
    unlink(file("plain.cfg").c_str());
    return saved;
  }
  std::string file(const std::string& name) const { return files_ + "/" + name; }
  // link.cfg names real.cfg, of mode 0640 and another owner.
  bool linkToForeignFile() const {
    return chmod(file("real.cfg").c_str(), 0640) == 0 && chown(file("real.cfg").c_str(), 1234, 4321) == 0 &&
           symlink("real.cfg", file("link.cfg").c_str()) == 0;
  }
  std::string baudRate() {
    ProgramResult r = run({"getconfig", "-g", "cfgSerial", "-o", "cfgSerialBaudRate"});
    EXPECT_EQ(0, r.status) << r.err;
    return r.out;
  }

  std::string dir_;
  std::string files_;
};

// The save stops itself at the first user name it reads (the simulated
// controller's stop fault) and is killed there, like an interrupted run.
TEST_F(LocalFiles, KilledSaveLeavesTheOldFileAndNoTemporaryFile) {
  const std::string old = "[cfgSerial]\ncfgSerialBaudRate=9600\n";
  WriteWholeFile(file("backup.cfg"), old);
  ASSERT_EQ(0, ctl("fault typed 06 46 - stop 0 1"));
  // A local instance of its own: no other run's pid file ends it early.
  std::vector<std::string> argv = LocalInstanceCommand(
      {std::string(KIV_BIN_DIR) + "/kivadm", "getconfig", "-f", file("backup.cfg"), "-g", "cfgUserAdmin"});
  pid_t pid = StartProgram(argv, env(), dir_ + "/kivadm.out");
  ASSERT_GT(pid, 0);
  int raw = 0;
  ASSERT_EQ(pid, waitpid(pid, &raw, WUNTRACED));
  bool stopped = WIFSTOPPED(raw);
  kill(pid, SIGKILL);
  if (stopped) WaitProgram(pid);
  ASSERT_TRUE(stopped) << "the save ended before the fault: " << ReadWholeFile(dir_ + "/kivadm.out");
  EXPECT_EQ(old, ReadWholeFile(file("backup.cfg")));
  EXPECT_EQ(std::vector<std::string>{"backup.cfg"}, FolderEntries(files_));
}

// A save that fails half-way (a user entry cannot be read) keeps the old
// file as it was.
TEST_F(LocalFiles, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  const std::string old = "[cfgSerial]\ncfgSerialBaudRate=9600\n";
  WriteWholeFile(file("backup.cfg"), old);
  ASSERT_EQ(0, ctl("fault typed 06 46 - cc C0 -1"));
  ProgramResult r = run({"getconfig", "-f", file("backup.cfg"), "-g", "cfgUserAdmin"});
  EXPECT_EQ(1, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Unable to read the entry at index")) << r.err;
  EXPECT_EQ(std::string::npos, r.out.find("saved to file successfully"));
  EXPECT_EQ(old, ReadWholeFile(file("backup.cfg")));
  EXPECT_EQ(std::vector<std::string>{"backup.cfg"}, FolderEntries(files_));
}

TEST_F(LocalFiles, SaveThroughALinkReplacesTheFileItNamesWhole) {
  WriteWholeFile(file("real.cfg"), "[old]\nx=1\n");
  ASSERT_TRUE(linkToForeignFile());
  ProgramResult r = run({"getconfig", "-f", file("link.cfg"), "-g", "cfgSerial"});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("KIV configuration saved to file successfully"));
  EXPECT_EQ("link, 0640 1234:4321", LinkedFileState(file("link.cfg"), file("real.cfg")));
  std::string saved = ReadWholeFile(file("real.cfg"));
  EXPECT_EQ(0u, saved.find("[cfgSerial]\n")) << saved;
  EXPECT_NE(std::string::npos, saved.find("\ncfgSerialBaudRate=")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("[old]")) << saved;
  EXPECT_EQ((std::vector<std::string>{"link.cfg", "real.cfg"}), FolderEntries(files_));

  // A new file is private.
  r = run({"getconfig", "-f", file("new.cfg"), "-g", "cfgSerial"});
  ASSERT_EQ(0, r.status) << r.err;
  struct stat st;
  ASSERT_EQ(0, stat(file("new.cfg").c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);
}

// Secrets spelled in another case and the write-only IPMI key are applied,
// never traced, and removed by -p from the file the link names, whose owner
// and mode stay.
TEST_F(LocalFiles, SecretsAreAppliedNeverTracedAndRemoved) {
  WriteWholeFile(file("real.cfg"),
                 "[cfgUserAdmin]\n# cfgUserAdminIndex=2\ncfgUserAdminPASSWORD=CaseSecret99\n"
                 "# cfgUserAdminPassword=******** (Write-Only)\n\n[cfgIpmiLan]\n"
                 "cfgIpmiEncryptionKey=" +
                     kKey + "\n");
  ASSERT_TRUE(linkToForeignFile());
  ProgramResult r = run({"-d", "config", "-f", file("link.cfg"), "-p"});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("KIV configuration from file completed successfully"));
  EXPECT_NE(std::string::npos, r.out.find("DEBUG:")) << "no trace was written";
  // Applied: the controller holds the password and the key.
  EXPECT_EQ("43617365536563726574393900000000\n", ctlGet("user.2.password"));
  std::string upper = kKey;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  EXPECT_EQ(upper + "\n", ctlGet("key.1.1"));
  for (const std::string& secret : {std::string("CaseSecret99"), kKey}) {
    EXPECT_EQ(std::string::npos, (r.out + r.err).find(secret)) << secret << " traced";
  }
  EXPECT_EQ(
      "[cfgUserAdmin]\n# cfgUserAdminIndex=2\n# cfgUserAdminPassword=******** (Write-Only)\n\n"
      "[cfgIpmiLan]\n",
      ReadWholeFile(file("real.cfg")));
  EXPECT_EQ("link, 0640 1234:4321", LinkedFileState(file("link.cfg"), file("real.cfg")));
  EXPECT_EQ((std::vector<std::string>{"link.cfg", "real.cfg"}), FolderEntries(files_));
}

// Files with nothing to apply, or that cannot be read whole, are failures
// with a message, in bounded time; nothing is applied.
TEST_F(LocalFiles, FilesWithoutValidDataAreRefused) {
  const std::string before = baudRate();
  std::vector<std::pair<std::string, std::string>> cases = MakeFilesWithoutSections(files_);
  cases.push_back({"zero device", "/dev/zero"});
  for (const auto& c : cases) {
    ProgramResult r = run({"config", "-f", c.second});
    const char* message = c.first == "folder"        ? "Unable to open file."
                          : c.first == "zero device" ? "is too long"
                                                     : "does not seem to contain valid data";
    EXPECT_EQ(17, r.status) << c.first << "\n" << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(message)) << c.first << "\n" << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("successfully")) << c.first;
  }
  // An endless stream of short lines ends at the file limit.
  ProgramResult r = shell("yes '' | \"$K\" config -f /dev/stdin");
  EXPECT_EQ(17, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.err.find("larger than")) << r.err;
  EXPECT_EQ(before, baudRate());
}

// A pipe with a writer is read like a file: its values are applied.
TEST_F(LocalFiles, PipesWithAWriterAreApplied) {
  const struct {
    const char* name;
    const char* script;
    const char* rate;
  } cases[] = {
      {"standard input", "printf '[cfgSerial]\\ncfgSerialBaudRate=19200\\n' | \"$K\" config -f /dev/stdin", "19200"},
      {"process substitution", "\"$K\" config -f <(printf '[cfgSerial]\\ncfgSerialBaudRate=57600\\n')", "57600"},
      {"named FIFO",
       "mkfifo \"$F/pipe.cfg\" && { printf '[cfgSerial]\\ncfgSerialBaudRate=115200\\n' >\"$F/pipe.cfg\" & } && "
       "\"$K\" config -f \"$F/pipe.cfg\"; s=$?; rm -f \"$F/pipe.cfg\"; exit $s",
       "115200"},
  };
  for (const auto& c : cases) {
    ProgramResult r = shell(c.script);
    EXPECT_EQ(0, r.status) << c.name << "\n" << r.out << r.err;
    EXPECT_NE(std::string::npos, r.out.find("KIV configuration from file completed successfully")) << c.name;
    EXPECT_EQ(std::string(c.rate) + "\n", baudRate()) << c.name;
  }
}

// Values the file cannot carry unchanged: each object's place holds its
// "not saved" line, every other value is saved and the file is written whole,
// the run ends 1; config -f of that file skips the line and leaves the value.
TEST_F(LocalFiles, ValuesTheFileCannotCarryAreNamedAndTheRestIsSaved) {
  const struct {
    const char* group;
    const char* index;  // "" for a group without index
    const char* object;
    const char* value;
    const char* reason;
  } cases[] = {
      {"cfgSerial", "", "cfgSerialConsoleCommand", "disk full; call admin", "the value holds ';'"},
      {"cfgSerial", "", "cfgSerialConsoleCommand", " padded", "the value begins with a blank"},
      {"cfgSerial", "", "cfgSerialConsoleCommand", "#tag", "the value begins with '#'"},
      {"cfgSerial", "", "cfgSerialConsoleCommand", "trailing ", "the value ends with a blank"},
      {"cfgSerial", "", "cfgSerialConsoleCommand", "a\tb", "the value holds a TAB"},
      {"cfgEmailAlert", "1", "cfgEmailAlertCustomMsg", "disk full; call admin", "the value holds ';'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " = [" + c.value + "]");
    ASSERT_EQ(0, ctl("reset"));
    ASSERT_EQ(0, ctl("middleware off"));
    std::vector<std::string> set = {"config", "-g", c.group, "-o", c.object, c.value};
    if (c.index[0] != '\0') set.insert(set.begin() + 3, {"-i", c.index});
    ProgramResult r = run(set);
    ASSERT_EQ(0, r.status) << r.out << r.err;
    r = run({"getconfig", "-f", file("backup.cfg")});
    EXPECT_EQ(1, r.status) << r.out << r.err;
    std::string named = std::string("The value of object ") + c.object + " in group " + c.group +
                        (c.index[0] != '\0' ? std::string(" at index ") + c.index : std::string()) +
                        " was not saved: " + c.reason + ".\n";
    EXPECT_NE(std::string::npos, r.err.find(named)) << r.err;
    const std::string last = "KIV configuration saved to file; 1 values were not saved.\n";
    ASSERT_LE(last.size(), r.err.size()) << r.err;
    EXPECT_EQ(last, r.err.substr(r.err.size() - last.size()));
    const std::string saved = ReadWholeFile(file("backup.cfg"));
    const std::string line = std::string("; ") + c.object + " was not saved: " + c.reason + "\n";
    EXPECT_NE(std::string::npos, saved.find(line)) << saved.substr(0, 400);
    EXPECT_EQ(std::string::npos, saved.find(std::string(c.object) + "=" + std::string(c.value).substr(0, 4)));
    // Every other group is in the file.
    for (const char* section : {"[cfgLanNetworking]\n", "[cfgSerial]\n", "[cfgUserAdmin]\n", "[cfgIpmiLan]\n"}) {
      EXPECT_NE(std::string::npos, saved.find(section)) << section;
    }
    r = run({"config", "-f", file("backup.cfg")});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    std::vector<std::string> get = {"getconfig", "-g", c.group, "-o", c.object};
    if (c.index[0] != '\0') get.insert(get.begin() + 3, {"-i", c.index});
    EXPECT_EQ(std::string(c.value) + "\n", run(get).out);
  }
}

// Values as long as the local reader takes (cfgLdapSearchFilter allows 1,024
// characters) are saved and restored whole.
TEST_F(LocalFiles, LongestValuesRoundTrip) {
  const std::string filter = "(" + std::string(1022, 'f') + ")";
  ProgramResult r = run({"config", "-g", "cfgLDAP", "-o", "cfgLdapSearchFilter", filter});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  r = run({"getconfig", "-f", file("backup.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, ReadWholeFile(file("backup.cfg")).find("cfgLdapSearchFilter=" + filter + "\n"));
  ASSERT_EQ(0, run({"config", "-g", "cfgLDAP", "-o", "cfgLdapSearchFilter", "(x)"}).status);
  r = run({"config", "-f", file("backup.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_EQ(filter + "\n", run({"getconfig", "-g", "cfgLDAP", "-o", "cfgLdapSearchFilter"}).out);
}

// A save taken while an address was unset gives it back unset: the empty
// value the save writes passes validation and is written.
TEST_F(LocalFiles, OlderSavesGiveBackUnsetAddresses) {
  const struct {
    const char* group;
    const char* object;
    const char* value;   // set after the save
    const char* key;     // the simulator's record that holds the address
    const char* before;  // the object set before the save ("" for none), to "0"
  } cases[] = {
      // A static address is taken only with autoconfiguration off.
      {"cfgIPv6LanNetworking", "cfgIPv6Address1", "2001:db8::5", "tok.20.00", "cfgIPv6AutoConfig"},
      {"cfgRemoteHosts", "cfgRhostsFwUpdateIpAddr", "192.0.2.10", "tok.10.00", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    ASSERT_EQ(0, ctl("reset"));
    ASSERT_EQ(0, ctl("middleware off"));
    if (c.before[0] != '\0') {
      ASSERT_EQ(0, run({"config", "-g", c.group, "-o", c.before, "0"}).status);
    }
    ProgramResult r = run({"getconfig", "-f", file("old.cfg"), "-g", c.group});
    ASSERT_EQ(0, r.status) << r.out << r.err;
    const std::string unset = ctlGet(c.key);
    ASSERT_NE("", unset);
    const std::string saved = ReadWholeFile(file("old.cfg"));
    ASSERT_NE(std::string::npos, saved.find("\n" + std::string(c.object) + "=\n")) << saved;
    r = run({"config", "-g", c.group, "-o", c.object, c.value});
    ASSERT_EQ(0, r.status) << r.out << r.err;
    ASSERT_NE(unset, ctlGet(c.key));
    r = run({"config", "-f", file("old.cfg")});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_NE(std::string::npos, r.out.find("KIV configuration from file completed successfully")) << r.out;
    EXPECT_EQ(unset, ctlGet(c.key));
    EXPECT_EQ(saved, ReadWholeFile(file("old.cfg")));
  }
}

// Targets that name a descriptor, a pipe or a device get the whole save as
// it is written; a named file is replaced whole, and what a killed save left
// beside it goes at the next save.
TEST_F(LocalFiles, EveryOutputTargetGetsTheSave) {
  ProgramResult r = run({"getconfig", "-f", file("plain.cfg"), "-g", "cfgSerial"});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  const std::string expected = ReadWholeFile(file("plain.cfg"));
  ASSERT_EQ(0u, expected.find("[cfgSerial]\n"));
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"/dev/stdout into a pipe",
       "\"$K\" getconfig -f /dev/stdout -g cfgSerial | grep -v successfully >\"$F/out.cfg\""},
      {"process substitution",
       "\"$K\" getconfig -f >(cat >\"$F/out.cfg\") -g cfgSerial; s=$?; wait; sleep 0.2; exit $s"},
      {"/dev/fd/N", "\"$K\" getconfig -f /dev/fd/3 -g cfgSerial 3>\"$F/out.cfg\""},
      {"/proc/self/fd/N", "\"$K\" getconfig -f /proc/self/fd/4 -g cfgSerial 4>\"$F/out.cfg\""},
      {"/dev/stderr", "\"$K\" getconfig -f /dev/stderr -g cfgSerial 2>\"$F/out.cfg\""},
  };
  for (const auto& c : cases) {
    unlink(file("out.cfg").c_str());
    r = shell(c.script);
    EXPECT_EQ(0, r.status) << c.name << "\n" << r.out << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Unable to open file")) << c.name << "\n" << r.err;
    EXPECT_EQ(expected, ReadWholeFile(file("out.cfg"))) << c.name;
  }
  WriteWholeFile(file("plain.cfg.kivadm-new"), "[cfgSerial]\ncfgSerialBaudRate=1200\n");
  r = run({"getconfig", "-f", file("plain.cfg"), "-g", "cfgSerial"});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_EQ(expected, ReadWholeFile(file("plain.cfg")));
  EXPECT_EQ((std::vector<std::string>{"out.cfg", "plain.cfg"}), FolderEntries(files_));
}

// Lines the reader cannot take and groups the controller does not have fail
// the file in the validation pass, naming the line; nothing is written.
TEST_F(LocalFiles, MalformedFilesAreRefusedBeforeAnyWrite) {
  const std::string before = baudRate();
  const std::string apply = "[cfgSerial]\ncfgSerialBaudRate=19200\n";
  const struct {
    const char* what;
    std::string text;
    int status;
    const char* message;
  } cases[] = {
      {"lone CR line ends", "[cfgSerial]\rcfgSerialBaudRate=19200\r", 17, "line [1] cannot be read"},
      {"NUL in a value", apply + "cfgSerialConsoleCommand=ab" + std::string(1, '\0') + "cd\n", 17,
       "Line [3] of the configuration file cannot be read: it holds a NUL character"},
      {"key line without '='", apply + "cfgSerialConsoleEnable 1\n", 17, "Line [3] of the configuration file"},
      {"junk line", apply + "}}}\n", 17, "Line [3] of the configuration file"},
      {"key before the first section", "cfgSerialBaudRate=19200\n" + apply, 17,
       "line [1] cannot be read: a key stands before the first section"},
      {"unknown group", apply + "[cfgNoSuchGroup]\ncfgX=1\n", 4,
       "Invalid group name in config file. \nGroup: cfgNoSuchGroup, Line [3]"},
      {"only unknown groups", "[x]\n[y]\n", 4, "Group: x, Line [1]"},
      {"a key on a section line", apply + "[cfgSerial] cfgSerialBaudRate=57600\n", 17,
       "Line [3] of the configuration file cannot be read: a key stands on a section line"},
      {"a key on the first section line", "[cfgSerial] cfgSerialBaudRate=57600\n", 17,
       "line [1] cannot be read: a key stands on a section line"},
  };
  for (const auto& c : cases) {
    WriteWholeFile(file("bad.cfg"), c.text);
    ProgramResult r = run({"config", "-f", file("bad.cfg")});
    EXPECT_EQ(c.status, r.status) << c.what << "\n" << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.what << "\n" << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("successfully")) << c.what;
    EXPECT_EQ(before, baudRate()) << c.what;
    EXPECT_EQ(c.text, ReadWholeFile(file("bad.cfg"))) << c.what;
  }
}

// A password as the simulated controller keeps it: the text's bytes in hex,
// zero-padded to 16 bytes.
std::string HeldPassword(const std::string& text) {
  std::string hex;
  char digits[3];
  for (size_t i = 0; i < 16; ++i) {
    snprintf(digits, sizeof digits, "%02X", i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    hex += digits;
  }
  return hex + "\n";
}

// Values the reader takes otherwise than written: a ';' right after the
// value (the rest is a remark), a TAB in it, a '#' it begins with. A
// write-only object's refuses the file before any write, naming group,
// object and line, never the value; any other object's is applied as read
// with one warning line. Blanks around '=' and before a ';' remark are
// silent, and so is text without '=' after a section's ']'.
TEST_F(LocalFiles, ValuesTheReaderWouldChangeAreNamed) {
  const std::string user = "[cfgUserAdmin]\n# cfgUserAdminIndex=2\n";
  const std::string refused = "ERROR: The value of the write-only object ";
  const std::string cut = "the ';' right after it starts a remark, which cuts the value there";
  const struct {
    const char* what;
    std::string text;
    int status;
    std::string err;     // standard error, whole
    const char* key;     // the simulator's key afterwards ("" for the baud rate as read back)
    std::string value;   // its value
    const char* secret;  // text found nowhere in the output or the trace
  } cases[] = {
      {"a ';' right after a password", user + "cfgUserAdminPassword=Semi;Colon9\n", 17,
       refused + "cfgUserAdminPassword in group cfgUserAdmin, Line [3], is not the text written: " + cut +
           "; nothing was applied.\n",
       "user.2.password", HeldPassword("Kiv2Pass"), "Semi"},
      {"a TAB in a password", user + "cfgUserAdminPassword=Tab\tbed99\n", 17,
       refused + "cfgUserAdminPassword in group cfgUserAdmin, Line [3], is not the text written: the reader "
                 "removes the TAB in it; nothing was applied.\n",
       "user.2.password", HeldPassword("Kiv2Pass"), "bed99"},
      {"a '#' beginning a password", user + "cfgUserAdminPassword=#Hash99\n", 17,
       refused + "cfgUserAdminPassword in group cfgUserAdmin, Line [3], is not the text written: the reader "
                 "removes the '#' it begins with; nothing was applied.\n",
       "user.2.password", HeldPassword("Kiv2Pass"), "Hash99"},
      {"a ';' right after the IPMI key", "[cfgIpmiLan]\ncfgIpmiEncryptionKey=" + kKey + ";old key\n", 17,
       refused + "cfgIpmiEncryptionKey in group cfgIpmiLan, Line [2], is not the text written: " + cut +
           "; nothing was applied.\n",
       "key.1.1", "", kKey.c_str()},
      {"a ';' right after a baud rate", "[cfgSerial]\ncfgSerialBaudRate=57600;was 9600\n", 0,
       "Warning: the value of object cfgSerialBaudRate, Line [2], is applied as read: " + cut + ".\n", "", "57600\n",
       nullptr},
      {"a '#' beginning a baud rate", "[cfgSerial]\ncfgSerialBaudRate=#19200\n", 0,
       "Warning: the value of object cfgSerialBaudRate, Line [2], is applied as read: the reader removes the "
       "'#' it begins with.\n",
       "", "19200\n", nullptr},
      {"blanks around '=' and before a remark", user + "cfgUserAdminPassword = Good9999 ; set today\n", 0, "",
       "user.2.password", HeldPassword("Good9999"), "Good9999"},
      {"text after a section's ']'", "[cfgSerial] serial port\ncfgSerialBaudRate = 9600 ; was 115200\n", 0, "", "",
       "9600\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, ctl("reset"));
    ASSERT_EQ(0, ctl("middleware off"));
    const std::string keyBefore = ctlGet("key.1.1");
    WriteWholeFile(file("a.cfg"), c.text);
    ProgramResult r = run({"-d", "config", "-f", file("a.cfg")});
    EXPECT_EQ("", ConfigFileRunDiffers(r, c.status, c.err, c.secret));
    const std::string expected = std::string(c.key) == "key.1.1" ? keyBefore : c.value;
    EXPECT_EQ(expected, c.key[0] != '\0' ? ctlGet(c.key) : baudRate());
    if (c.status != 0) {
      EXPECT_EQ("115200\n", baudRate());
    }
    EXPECT_EQ(c.text, ReadWholeFile(file("a.cfg")));
  }
}

// -p: a file that cannot be rewritten keeps its password and fails the run;
// a file with a second hard link is rewritten with a warning that the link
// still holds the password.
TEST_F(LocalFiles, PasswordRemovalFailuresAreReported) {
  const std::string text = "[cfgUserAdmin]\n# cfgUserAdminIndex=2\ncfgUserAdminPassword=Linked99\n";
  WriteWholeFile(file("a.cfg"), text);
  ASSERT_EQ(0, link(file("a.cfg").c_str(), file("b.cfg").c_str()));
  ProgramResult r = run({"config", "-f", file("a.cfg"), "-p"});
  EXPECT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.err.find("has 1 other hard links")) << r.err;
  EXPECT_EQ(std::string::npos, ReadWholeFile(file("a.cfg")).find("Linked99"));
  EXPECT_EQ(text, ReadWholeFile(file("b.cfg")));
  // A read-only file system: the rewrite fails, the run says so.
  if (access("/usr/bin/unshare", X_OK) != 0) KIV_SKIP_UNLESS_REQUIRED("no unshare to mount a read-only file system");
  r = shell(
      "unshare -m sh -c 'mkdir -p \"$F/ro\" && mount -t tmpfs tmpfs \"$F/ro\" && "
      "cp \"$F/b.cfg\" \"$F/ro/c.cfg\" && mount -o remount,ro \"$F/ro\" && "
      "\"$K\" config -f \"$F/ro/c.cfg\" -p; s=$?; cat \"$F/ro/c.cfg\"; exit $s'");
  EXPECT_EQ(17, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Unable to open config file for writing")) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("cfgUserAdminPassword=Linked99")) << r.out;
}

// A save whose target takes no more bytes fails: a full file system keeps
// the old file byte for byte with nothing beside it, and a device or a
// descriptor that refuses every write is no saved file either. The small
// file system is mounted in the run's own mount namespace.
TEST_F(LocalFiles, SavesTheTargetCannotTakeFail) {
  if (!LocalInstancesArePrivate()) KIV_SKIP_UNLESS_REQUIRED("needs a mount namespace of the run's own (unshare)");
  ASSERT_EQ(0, mkdir(file("full").c_str(), 0700));
  const std::string old = "[cfgSerial]\ncfgSerialBaudRate=9600\n";
  const struct {
    const char* what;
    std::string script;
    std::string shown;  // in standard output after the run
  } cases[] = {
      {"a full file system",
       FullFileSystemScript(file("full"), "backup.cfg", old, "\"$K\" getconfig -f \"$F/full/backup.cfg\" -g cfgSerial"),
       "entries=backup.cfg \n" + old},
      {"/dev/full", "\"$K\" getconfig -f /dev/full -g cfgSerial", ""},
      {"a descriptor on /dev/full", "\"$K\" getconfig -f /dev/fd/3 -g cfgSerial 3>/dev/full", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramResult r = shell(c.script);
    EXPECT_EQ(1, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find("Unable to ")) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("successfully")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.shown)) << r.out;
  }
  EXPECT_TRUE(FolderEntries(file("full")).empty());
}

// A controller whose reads of one group keep failing: the walk stops at the
// first failed index, the old file stays.
TEST_F(LocalFiles, SaveStopsAtTheFirstFailedIndex) {
  const std::string old = "[cfgSerial]\ncfgSerialBaudRate=9600\n";
  WriteWholeFile(file("backup.cfg"), old);
  ASSERT_EQ(0, ctl("fault typed 2E 02 - timeout 0 -1"));
  ProgramResult r = run({"getconfig", "-f", file("backup.cfg"), "-g", "cfgEmailAlert"});
  EXPECT_EQ(1, r.status) << r.out << r.err;
  size_t first = r.err.find("Failed to get object value.");
  ASSERT_NE(std::string::npos, first) << r.err;
  EXPECT_EQ(std::string::npos, r.err.find("Failed to get object value.", first + 1)) << r.err;
  EXPECT_EQ(old, ReadWholeFile(file("backup.cfg")));
}

// A target that leads to a descriptor is written through only when the
// caller handed that descriptor over; one the program opened itself (the
// pid file, which a later open would get as 3 or even as a closed standard
// output) is never written. A standard descriptor closed at start takes
// /dev/null, so that no printed line reaches a file kivadm opened.
TEST_F(LocalFiles, DescriptorTargetsMustBeHandedOver) {
  if (!LocalInstancesArePrivate()) KIV_SKIP_UNLESS_REQUIRED("no mount namespace for a private pid file");
  const std::string expected = plainSave("cfgSerial");
  const std::string before = baudRate();
  const std::string notOpen = "the descriptor it names was not open when the program started";
  const struct {
    const char* name;
    const char* script;
    int status;
    std::string err;                   // a part of standard error
    const char* saved;                 // the file that must hold the save, or ""
    std::vector<std::string> entries;  // the files folder afterwards
  } cases[] = {
      {"/dev/fd/3 not handed over", "\"$K\" getconfig -f /dev/fd/3 -g cfgSerial", 1, notOpen, "", {}},
      {"/proc/self/fd/5 not handed over", "\"$K\" getconfig -f /proc/self/fd/5 -g cfgSerial", 1, notOpen, "", {}},
      {"a link to /dev/fd/3",
       "ln -s /dev/fd/3 \"$F/l.cfg\" && \"$K\" getconfig -f \"$F/l.cfg\" -g cfgSerial",
       1,
       notOpen,
       "",
       {"l.cfg"}},
      {"/dev/stdout closed at start", "\"$K\" getconfig -f /dev/stdout -g cfgSerial >&-", 1, notOpen, "", {}},
      {"restore from /dev/fd/3 not handed over",
       "\"$K\" config -f /dev/fd/3",
       17,
       "Unable to open file.\nThe file /dev/fd/3 cannot be read: " + notOpen,
       "",
       {}},
      {"a file target with standard output closed",
       "\"$K\" getconfig -f \"$F/x.cfg\" -g cfgSerial >&-",
       0,
       "",
       "x.cfg",
       {"x.cfg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, std::system(("rm -f '" + files_ + "'/*").c_str()));
    // The test's own runner may have left descriptors open: none is handed over.
    ProgramResult r = shellShowingPidFile(std::string("exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ") + c.script);
    EXPECT_EQ(c.status, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    // The pid file holds the pid alone.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("\\[[0-9]+\\]"))) << r.out;
    if (c.saved[0] != '\0') {
      EXPECT_EQ(expected, ReadWholeFile(file(c.saved)));
    }
    EXPECT_EQ(c.entries, FolderEntries(files_));
    EXPECT_EQ(before, baudRate());
  }
}

// Whatever name leads to the file standard output goes to, the status lines
// go to standard error: the file holds the configuration alone, and restores.
TEST_F(LocalFiles, SaveIntoStandardOutputHoldsTheConfigurationAlone) {
  ASSERT_EQ(0, run({"config", "-g", "cfgSerial", "-o", "cfgSerialBaudRate", "19200"}).status);
  const std::string expected = plainSave("cfgSerial");
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"/dev/stdout into a file", "\"$K\" getconfig -f /dev/stdout -g cfgSerial >\"$F/b.cfg\""},
      {"/dev/stdout into a pipe", "\"$K\" getconfig -f /dev/stdout -g cfgSerial | gzip -c | gunzip -c >\"$F/b.cfg\""},
      {"/proc/self/fd/1 into a file", "\"$K\" getconfig -f /proc/self/fd/1 -g cfgSerial >\"$F/b.cfg\""},
      {"the file's own name", "\"$K\" getconfig -f \"$F/b.cfg\" -g cfgSerial >>\"$F/b.cfg\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(file("b.cfg"), "");
    ProgramResult r = shell(c.script);
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find("KIV configuration saved to file successfully")) << r.err;
    EXPECT_EQ(expected, ReadWholeFile(file("b.cfg")));
    ASSERT_EQ(0, run({"config", "-g", "cfgSerial", "-o", "cfgSerialBaudRate", "57600"}).status);
    r = run({"config", "-f", file("b.cfg")});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ("19200\n", baudRate());
    EXPECT_EQ(std::vector<std::string>{"b.cfg"}, FolderEntries(files_));
  }
}

// A FIFO nobody reads is refused after a short wait; the input of a FIFO or
// pipe whose writer never writes is waited for within the run's bound, ended
// with a message and 17, and the lock goes with the run. A SIGTERM during the
// wait does not end kivadm. The build with the file waits shortened (a FIFO
// target 0.2 s, an input 0.12 s) waits them out; the SIGTERM case keeps the
// fast build's 1.2 s input bound, so that the signal lands in the wait.
TEST_F(LocalFiles, FifosAndPipesWithoutAPeerAreBounded) {
  if (!LocalInstancesArePrivate()) KIV_SKIP_UNLESS_REQUIRED("no mount namespace for a private pid file");
  const std::string fast = std::string(KIV_TEST_DIR) + "/kivadm_remote_fast";
  const std::string shortFile = std::string(KIV_TEST_DIR) + "/kivadm_remote_shortfile";
  const std::string before = baudRate();
  const std::string noInput = "cannot be read: no input came within 2 seconds";
  const std::string noShortInput = "cannot be read: no input came within 1 seconds";
  const struct {
    const char* name;
    const char* script;
    const std::string& program;
    int waitMs;  // the bound the run waits out
    int status;
    std::string err;
  } cases[] = {
      {"save into a FIFO nobody reads", "\"$K\" getconfig -f \"$F/p\" -g cfgSerial", shortFile, 200, 1,
       "Unable to open file " + files_ + "/p for writing\nThe target was refused: a FIFO that no process reads."},
      {"restore from a FIFO whose writer never writes", "exec 3<>\"$F/p\"; \"$K\" config -f \"$F/p\"", shortFile, 120,
       17, "Unable to open file.\nThe file " + files_ + "/p " + noShortInput},
      {"restore from a pipe whose writer never writes",
       "exec 3< <(exec sleep 30 2>/dev/null); w=$!; \"$K\" config -f /dev/stdin <&3; s=$?; kill $w; (exit $s)",
       shortFile, 120, 17, "Unable to open file.\nThe file /dev/stdin " + noShortInput},
      {"SIGTERM during the wait",
       "exec 3<>\"$F/p\"; \"$K\" config -f \"$F/p\" & k=$!; "
       "while [ ! -s /run/local_kivadm.pid ]; do sleep 0.05; done; kill -TERM $k; wait $k",
       fast, 1200, 17, noInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, std::system(("rm -f '" + files_ + "'/*").c_str()));
    ASSERT_EQ(0, mkfifo(file("p").c_str(), 0600));
    // A second run after the bounded one finds the lock free.
    const auto start = std::chrono::steady_clock::now();
    ProgramResult r =
        shellShowingPidFile(std::string(c.script) +
                                "; s=$?; \"$K\" getconfig -g cfgSerial -o cfgSerialBaudRate >/dev/null || s=99; "
                                "(exit $s)",
                            c.program);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.waitMs));
    EXPECT_EQ(c.status, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("\\[[0-9]+\\]"))) << r.out;
    struct stat st;
    ASSERT_EQ(0, lstat(file("p").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(std::vector<std::string>{"p"}, FolderEntries(files_));
    EXPECT_EQ(before, baudRate());
  }
}

// -p after the file was applied: every removal that fails says so and names
// the file, and fails the run; a second hard link is a warning only.
TEST_F(LocalFiles, EveryFailedPasswordRemovalIsNamed) {
  const std::string text = "[cfgSerial]\ncfgSerialBaudRate=57600\n";
  const struct {
    const char* name;
    const char* script;
    std::string err;
    const char* rate;  // the baud rate afterwards: the file was applied before the removal
  } cases[] = {
      {"standard input", "printf '%s' \"$T\" | \"$K\" config -f /dev/stdin -p",
       "ERROR: Unable to open config file for writing.\nThe password lines of /dev/stdin were not removed: it "
       "names a pipe or socket, not a file.\n",
       "57600\n"},
      {"a missing file", "\"$K\" config -f \"$F/none.cfg\" -p",
       "ERROR: Unable to open config file for writing.\nThe password lines of " + files_ +
           "/none.cfg were not removed: No such file or directory.\n",
       "9600\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, run({"config", "-g", "cfgSerial", "-o", "cfgSerialBaudRate", "9600"}).status);
    std::map<std::string, std::string> e = env();
    e["K"] = std::string(KIV_BIN_DIR) + "/kivadm";
    e["F"] = files_;
    e["T"] = text;
    ProgramResult r = RunLocalInstance({"/bin/bash", "-c", c.script}, e);
    EXPECT_EQ(17, r.status) << r.out << r.err;
    const size_t at = r.err.find(c.err);
    EXPECT_NE(std::string::npos, at) << r.err;
    EXPECT_EQ(r.err.size(), at + c.err.size()) << "the removal's message is the last: " << r.err;
    EXPECT_EQ(c.rate, baudRate());
  }
  // A second hard link: the file is cleaned, a plain warning names the link.
  WriteWholeFile(file("a.cfg"), "[cfgUserAdmin]\n# cfgUserAdminIndex=2\ncfgUserAdminPassword=Linked99\n");
  ASSERT_EQ(0, link(file("a.cfg").c_str(), file("b.cfg").c_str()));
  ProgramResult r = run({"config", "-f", file("a.cfg"), "-p"});
  EXPECT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Warning: " + file("a.cfg") + " has 1 other hard links")) << r.err;
  EXPECT_EQ(std::string::npos, r.err.find("ERROR")) << r.err;
}

// Targets whose names take 245 to 255 of the 255 characters a file name may
// have are saved like any other: the temporary name is short.
TEST_F(LocalFiles, LongestTargetNamesAreSaved) {
  const std::string expected = plainSave("cfgSerial");
  for (size_t length : {245u, 248u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".cfg";
    WriteWholeFile(file(name), "old\n");
    ProgramResult r = run({"getconfig", "-f", file(name), "-g", "cfgSerial"});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ(expected, ReadWholeFile(file(name)));
    EXPECT_EQ(std::vector<std::string>{name}, FolderEntries(files_));
    unlink(file(name).c_str());
  }
}

// Texts that mislead alone keep their first line and get the reason on a
// second: an index no entry holds, a pid file that is a link. Nothing is
// applied, the link's file keeps its bytes.
TEST_F(LocalFiles, MisleadingTextsGetTheirReason) {
  if (!LocalInstancesArePrivate()) KIV_SKIP_UNLESS_REQUIRED("no mount namespace for a private pid file");
  const std::string before = baudRate();
  WriteWholeFile(file("victim"), "keep me");
  const std::string noIndex =
      "ERROR: No indexes are available to configure additional groups.\nThe section "
      "[cfgUserAdmin] at line [3] names index ";
  const struct {
    const char* name;
    std::string script;
    int status;
    std::string err;
  } cases[] = {
      {"index 17",
       "printf '[cfgSerial]\\ncfgSerialBaudRate=57600\\n[cfgUserAdmin]\\ncfgUserAdminIndex=17\\n' "
       ">\"$F/u.cfg\" && \"$K\" config -f \"$F/u.cfg\"",
       13, noIndex + "17, which no entry of the group (1-16) holds"},
      {"index 0",
       "printf '[cfgSerial]\\ncfgSerialBaudRate=57600\\n[cfgUserAdmin]\\ncfgUserAdminIndex=0\\n' "
       ">\"$F/u.cfg\" && \"$K\" config -f \"$F/u.cfg\"",
       13, noIndex + "0, which"},
      {"index -1",
       "printf '[cfgSerial]\\ncfgSerialBaudRate=57600\\n[cfgUserAdmin]\\ncfgUserAdminIndex=-1\\n' "
       ">\"$F/u.cfg\" && \"$K\" config -f \"$F/u.cfg\"",
       13, noIndex + "-1, which"},
      {"pid file a link", "ln -s \"$F/victim\" /run/local_kivadm.pid && \"$K\" getconfig -g cfgSerial", 2,
       "ERROR: Unable to perform the requested operation\nThe pid file /var/run/local_kivadm.pid cannot be used: "
       "it is a symbolic link, which is never written through.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult r = shell(c.script);
    EXPECT_EQ(c.status, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    EXPECT_EQ(before, baudRate());
    EXPECT_EQ("keep me", ReadWholeFile(file("victim")));
  }
}

}  // namespace

// Remote getconfig -f against group replies that do not come back whole or
// hold values a configuration file cannot carry: the built kivadm against
// the simulated controller web service, the backup and the store checked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../cli/tests/run_program.h"
#include "websim.h"
#include "common/testing/require.h"

namespace {

const std::string kKivadm = std::string(KIV_BIN_DIR) + "/kivadm";
const std::string kOld = "[cfgSerial]\ncfgSerialBaudRate=9600\n";

class RemoteSave : public testing::Test {
 protected:
  bool start(const std::string& script) {
    sim_ = std::make_unique<WebSim>();
    if (!sim_->start(script)) return false;
    return makeFiles();
  }
  // Starts a service of its own per script, all at the same time (a start
  // waits mostly for the interpreter); useNext() takes them in order.
  bool startEach(const std::vector<std::string>& scripts) {
    started_.clear();
    next_ = 0;
    std::vector<std::function<bool()>> starts;
    for (const std::string& script : scripts) {
      started_.push_back(std::make_unique<WebSim>());
      WebSim* sim = started_.back().get();
      starts.push_back([sim, script] { return sim->start(script); });
    }
    return StartTogether(starts);
  }
  // The next service startEach started becomes the one of the runs (the one
  // before it is stopped).
  bool useNext() {
    if (next_ >= started_.size()) return false;
    sim_ = std::move(started_[next_++]);
    return makeFiles();
  }
  bool makeFiles() {
    files_ = sim_->dir() + "/files";
    return mkdir(files_.c_str(), 0700) == 0;
  }
  ProgramResult run(const std::vector<std::string>& command) {
    std::vector<std::string> a = {kKivadm, "-r", sim_->remote(), "-u", "admin", "-p", "kiv-test-pw"};
    a.insert(a.end(), command.begin(), command.end());
    return RunProgram(a, {{"SSL_CERT_FILE", sim_->caFile()}}, 120);
  }
  std::string file(const std::string& name) const { return files_ + "/" + name; }
  std::string store() const { return ReadWholeFile(sim_->dir() + "/store.json"); }

  std::unique_ptr<WebSim> sim_;
  std::string files_;
  std::vector<std::unique_ptr<WebSim>> started_;
  size_t next_ = 0;
};

// A group reply that is cut (also one of an indexed group, which may answer
// nothing), holds a NUL, is empty, carries a section of another group (a
// password among it) or keys before its section, one that config -f could
// not read back (lone CR line ends, a text line that is no key) or send back
// (12,000 keys, far beyond one command), and a group list without groups:
// the save fails naming the group and the old backup and the store stay as
// they were.
TEST_F(RemoteSave, GroupRepliesThatAreNotWholeFailTheSave) {
  const std::string head = "<?xml version='1.0'?><EXEC><RESP><RC>0x0</RC><CMDRC>0x0</CMDRC><CMDOUTPUT>";
  std::string manyKeys = "[cfgSerial]\\n";
  for (int i = 0; i < 12000; ++i) manyKeys += std::string{char('a' + i % 26), char('a' + i / 26 % 26)} + "=1\\n";
  const struct {
    const char* what;
    std::string reply;                // JSON members of the scripted reply
    const char* group = "cfgSerial";  // the group it answers
    const char* match = nullptr;      // the command it answers, when not that group's
    const char* named = nullptr;      // the message's text, when not the group
  } cases[] = {
      {"cut before the end tag", "\"body\": \"" + head + "[cfgSerial]\\ncfgSerialBaudRate=1\""},
      {"cut reply of an indexed group",
       "\"body\": \"" + head + "[cfgUserAdmin]\\n# cfgUserAdminIndex=2\\ncfgUserAdminUserName=root\"", "cfgUserAdmin"},
      {"NUL inside", "\"cmdoutput\": \"[cfgSerial]\\ncfgSerialBaudRate=1\\u0000\\ncfgSerialConsoleEnable=1\\n\""},
      {"empty reply", "\"cmdoutput\": \"\""},
      {"section of another group",
       "\"cmdoutput\": \"[cfgSerial]\\ncfgSerialBaudRate=9600\\n\\n[cfgUserAdmin]\\n# cfgUserAdminIndex=2\\n"
       "cfgUserAdminPassword=Stolen99\\n\""},
      {"keys before the section", "\"cmdoutput\": \"cfgUserAdminPassword=Stolen99\\n[cfgSerial]\\n\""},
      {"lone CR line ends", "\"cmdoutput\": \"[cfgSerial]\\rcfgSerialBaudRate=9600\\rcfgSerialConsoleEnable=1\\r\""},
      {"a text line that is no key",
       "\"cmdoutput\": \"[cfgSerial]\\r\\ncfgSerialBaudRate=9600\\r\\nSerial settings follow\\r\\n\""},
      {"12,000 keys", "\"cmdoutput\": \"" + manyKeys + "\""},
      {"no group listed", "\"cmdoutput\": \"Available Configuration Groups:\\r\\n\"", "cfgSerial", "getconfig -h$",
       "The KIV listed no configuration groups; nothing was saved."},
  };
  std::vector<std::string> scripts;
  for (const auto& c : cases) {
    const std::string match = c.match != nullptr ? c.match : "getconfig -f config -g " + std::string(c.group) + "$";
    scripts.push_back("{\"commands\": [{\"match\": \"" + match + "\", " + c.reply + "}]}");
  }
  ASSERT_TRUE(startEach(scripts));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(useNext());
    const std::string held = store();
    WriteWholeFile(file("backup.cfg"), kOld);
    ProgramResult r = run({"getconfig", "-f", file("backup.cfg")});
    EXPECT_EQ(1, r.status) << r.out << r.err.substr(0, 2000);
    EXPECT_NE(std::string::npos, r.err.find(c.named != nullptr ? c.named : c.group)) << r.err.substr(0, 2000);
    EXPECT_EQ(std::string::npos, r.out.find("successfully")) << r.out;
    EXPECT_EQ(kOld, ReadWholeFile(file("backup.cfg")));
    EXPECT_EQ(std::vector<std::string>{"backup.cfg"}, FolderEntries(files_));
    EXPECT_EQ(held, store());
  }
}

// A group reply larger than the protocol carries fails in the transport
// (the group list's is TooManyGroups): the save names the group and the old
// backup stays as it was.
TEST_F(RemoteSave, AGroupReplyBeyondTheProtocolsLimitFailsTheSave) {
  const std::string big = "[cfgSerial]\\n# " + std::string(66000, 'x') + "\\ncfgSerialBaudRate=1\\n";
  ASSERT_TRUE(
      start("{\"commands\": [{\"match\": \"getconfig -f config -g cfgSerial$\", \"cmdoutput\": \"" + big + "\"}]}"));
  WriteWholeFile(file("backup.cfg"), kOld);
  ProgramResult r = run({"getconfig", "-f", file("backup.cfg")});
  EXPECT_EQ(1, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.err.find("The group cfgSerial could not be read; nothing was saved.")) << r.err;
  EXPECT_EQ(std::string::npos, r.out.find("successfully")) << r.out;
  EXPECT_EQ(kOld, ReadWholeFile(file("backup.cfg")));
  EXPECT_EQ(std::vector<std::string>{"backup.cfg"}, FolderEntries(files_));
}

// An indexed group without entries in use may answer nothing: no section.
TEST_F(RemoteSave, AnIndexedGroupWithoutEntriesIsNoFailure) {
  ASSERT_TRUE(start("{\"commands\": [{\"match\": \"getconfig -f config -g cfgUserAdmin$\", \"cmdoutput\": \"\"}]}"));
  ProgramResult r = run({"getconfig", "-f", file("backup.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  const std::string saved = ReadWholeFile(file("backup.cfg"));
  EXPECT_EQ(std::string::npos, saved.find("[cfgUserAdmin]"));
  EXPECT_NE(std::string::npos, saved.find("[cfgSerial]"));
}

// Values the readers would give back differently are saved as their "not
// saved" lines, everything else is in the file, the run ends 1; config -f
// of the file skips those lines and leaves the controller's values.
TEST_F(RemoteSave, ValuesTheFileCannotCarryAreNamedAndTheRestIsSaved) {
  const std::string longValue(1100, 'a');
  const struct {
    std::string object;
    std::string value;
    const char* reason;
    const char* kind = "rw";
  } cases[] = {
      {"cfgSerialConsoleCommand", "disk full; call admin", "the value holds ';'"},
      {"cfgSerialConsoleQuitKey", " padded ", "the value begins with a blank"},
      {"cfgSerialHistoryName", "trailing ", "the value ends with a blank"},
      {"cfgSerialLongText", longValue, "the value is longer than 1025 characters"},
      {"cfgSerialLongName" + std::string(300, 'n'), "long-name-value", "the name is longer than 255 characters"},
      // Read-only: its "#" line is skipped by the reader, but one longer than it takes refuses the file.
      {"cfgSerialBanner", std::string(2100, 'r'), "the line is longer than 2048 characters", "ro"},
  };
  std::string records;
  for (const auto& c : cases) records += ", [\"" + c.object + "\", \"" + c.value + "\", \"" + c.kind + "\"]";
  const std::string fits(1025, 'b');
  ASSERT_TRUE(
      start("{\"groups\": [{\"name\": \"cfgSerial\", \"records\": [[[\"cfgSerialBaudRate\", \"115200\", "
            "\"rw\"], [\"cfgSerialFits\", \"" +
            fits + "\", \"rw\"]" + records + "]]}]}"));
  ProgramResult r = run({"getconfig", "-f", file("backup.cfg")});
  EXPECT_EQ(1, r.status) << r.out << r.err;
  const std::string saved = ReadWholeFile(file("backup.cfg"));
  for (const auto& c : cases) {
    EXPECT_NE(std::string::npos, r.err.find(std::string("The value of object ") + c.object +
                                            " in group cfgSerial was not saved: " + c.reason + ".\n"))
        << r.err;
    EXPECT_NE(std::string::npos, saved.find(std::string("; ") + c.object + " was not saved: " + c.reason + "\n"))
        << saved;
    EXPECT_EQ(std::string::npos, saved.find(std::string(c.object) + "=")) << c.object;
  }
  const std::string last = "KIV configuration saved to file; 6 values were not saved.\n";
  ASSERT_LE(last.size(), r.err.size()) << r.err;
  EXPECT_EQ(last, r.err.substr(r.err.size() - last.size()));
  EXPECT_NE(std::string::npos, saved.find("cfgSerialBaudRate=115200\n"));
  EXPECT_NE(std::string::npos, saved.find("cfgSerialFits=" + fits + "\n"));
  // The restore sends the saved values and none of the others.
  r = run({"config", "-f", file("backup.cfg")});
  EXPECT_EQ(0, r.status) << r.out << r.err;
  const std::string held = store();
  for (const auto& c : cases) EXPECT_NE(std::string::npos, held.find("\"" + c.value + "\"")) << c.object;
  EXPECT_NE(std::string::npos, held.find("\"" + fits + "\""));
}

// Targets that name a descriptor or a pipe get the whole save as a named
// file does.
TEST_F(RemoteSave, EveryOutputTargetGetsTheSave) {
  ASSERT_TRUE(start("{\"groups\": " + SmallStoreGroups() + "}"));
  ProgramResult r = run({"getconfig", "-f", file("plain.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  const std::string expected = ReadWholeFile(file("plain.cfg"));
  ASSERT_NE(std::string::npos, expected.find("[cfgUserAdmin]"));
  const std::string k = "\"" + kKivadm + "\" -r " + sim_->remote() + " -u admin -p kiv-test-pw getconfig -f ";
  const std::string out = "\"" + file("out.cfg") + "\"";
  const struct {
    const char* name;
    std::string script;
  } cases[] = {
      {"/dev/stdout into a pipe", k + "/dev/stdout | grep -v successfully >" + out},
      {"process substitution", k + ">(cat >" + out + "); s=$?; wait; sleep 0.2; exit $s"},
      {"/dev/fd/N", k + "/dev/fd/3 3>" + out},
  };
  for (const auto& c : cases) {
    unlink(file("out.cfg").c_str());
    r = RunProgram({"/bin/bash", "-c", c.script}, {{"SSL_CERT_FILE", sim_->caFile()}}, 120);
    EXPECT_EQ(0, r.status) << c.name << "\n" << r.out << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Unable to open file")) << c.name << "\n" << r.err;
    EXPECT_EQ(expected, ReadWholeFile(file("out.cfg"))) << c.name;
  }
}

// A save whose target takes no more bytes fails: a full file system keeps
// the old backup byte for byte with nothing beside it, and a device or a
// descriptor that refuses every write is no saved file either. The small
// file system is mounted in a mount namespace of the run's own.
TEST_F(RemoteSave, SavesTheTargetCannotTakeFail) {
  ASSERT_TRUE(start("{\"groups\": " + SmallStoreGroups() + "}"));
  if (access("/usr/bin/unshare", X_OK) != 0) KIV_SKIP_UNLESS_REQUIRED("no unshare to mount a small file system");
  ASSERT_EQ(0, mkdir(file("full").c_str(), 0700));
  const std::string k = "\"" + kKivadm + "\" -r " + sim_->remote() + " -u admin -p kiv-test-pw getconfig -f ";
  const std::string full = "\"" + file("full") + "\"";
  const struct {
    const char* what;
    std::string script;
    std::string shown;  // in standard output after the run
  } cases[] = {
      {"a full file system", FullFileSystemScript(file("full"), "backup.cfg", kOld, k + full + "/backup.cfg"),
       "entries=backup.cfg \n" + kOld},
      {"/dev/full", k + "/dev/full", ""},
      {"a descriptor on /dev/full", k + "/dev/fd/3 3>/dev/full", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramResult r =
        RunProgram({"/usr/bin/unshare", "-m", "/bin/sh", "-c", c.script}, {{"SSL_CERT_FILE", sim_->caFile()}}, 120);
    EXPECT_EQ(1, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find("Unable to ")) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("successfully")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.shown)) << r.out;
  }
  EXPECT_TRUE(FolderEntries(file("full")).empty());
}

// config -f of files the reader cannot take: the line is named, status 17,
// and no section reaches the controller.
TEST_F(RemoteSave, MalformedFilesAreRefusedBeforeAnySectionIsSent) {
  ASSERT_TRUE(start(""));
  const std::string apply = "[cfgSerial]\ncfgSerialBaudRate=19200\n";
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"lone CR line ends", "[cfgSerial]\rcfgSerialBaudRate=19200\r", "line [1] cannot be read"},
      {"NUL in a value", apply + "cfgSerialConsoleCommand=ab" + std::string(1, '\0') + "cd\n",
       "Line [3] of the configuration file cannot be read: it holds a NUL character"},
      {"key line without '='", apply + "cfgSerialConsoleEnable 1\n", "Line [3] of the configuration file"},
      {"junk line", apply + "}}}\n", "Line [3] of the configuration file"},
      {"key before the first section", "cfgSerialBaudRate=19200\n" + apply,
       "line [1] cannot be read: a key stands before the first section"},
      {"line longer than the reader takes", apply + "cfgSerialConsoleCommand=" + std::string(2100, 'c') + "\n",
       "Line [3] of the configuration file is longer than 2048 characters"},
      {"a key on a section line", apply + "[cfgSerial] cfgSerialBaudRate=57600\n",
       "Line [3] of the configuration file cannot be read: a key stands on a section line"},
      {"a key on the first section line", "[cfgSerial] cfgSerialBaudRate=57600\n",
       "line [1] cannot be read: a key stands on a section line"},
  };
  const std::string held = store();
  for (const auto& c : cases) {
    WriteWholeFile(file("bad.cfg"), c.text);
    ProgramResult r = run({"config", "-f", file("bad.cfg")});
    EXPECT_EQ(17, r.status) << c.what << "\n" << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.what << "\n" << r.err;
    for (const std::string& line : sim_->requests("exec")) {
      EXPECT_EQ(std::string::npos, JournalField(line, "command").find("config -f")) << c.what;
    }
    EXPECT_EQ(c.text, ReadWholeFile(file("bad.cfg"))) << c.what;
    EXPECT_EQ(held, store()) << c.what;
  }
}

// The value an object holds in the store: the last change line that names
// it, else its value at start ("" when it holds none).
std::string StoredValue(const std::string& store, const std::string& object) {
  const std::string changed = "\"object\": \"" + object + "\", \"value\": \"";
  size_t last = store.rfind(changed);
  if (last != std::string::npos) {
    size_t open = last + changed.size();
    size_t close = store.find('"', open);
    return close == std::string::npos ? "" : store.substr(open, close - open);
  }
  size_t at = store.find("\"" + object + "\",");
  if (at == std::string::npos) return "";
  size_t open = store.find('"', store.find(',', at) + 1);
  size_t close = store.find('"', open + 1);
  return open == std::string::npos || close == std::string::npos ? "" : store.substr(open + 1, close - open - 1);
}

// Values the reader takes otherwise than written: a ';' right after the
// value (the rest is a remark) or a TAB in it. A write-only object's refuses
// the file before anything is sent, naming group, object and line, never
// the value; any other object's is applied as read with one warning line.
// Blanks around '=' and before a ';' remark are silent, and so is text
// without '=' after a section's ']'.
TEST_F(RemoteSave, ValuesTheReaderWouldChangeAreNamed) {
  const std::string user = "[cfgUserAdmin]\n# cfgUserAdminIndex=2\n";
  const struct {
    const char* what;
    std::string text;
    int status;
    std::string err;     // standard error, whole
    const char* object;  // the object whose stored value is checked
    const char* value;   // its value afterwards
    const char* secret;  // text found nowhere in the output
  } cases[] = {
      {"a ';' right after a password", user + "cfgUserAdminPassword=Semi;Colon9\n", 17,
       "ERROR: The value of the write-only object cfgUserAdminPassword in group cfgUserAdmin, Line [3], is not "
       "the text written: the ';' right after it starts a remark, which cuts the value there; nothing was "
       "applied.\n",
       "cfgUserAdminPassword", "", "Semi"},
      {"a TAB in a password", user + "cfgUserAdminPassword=Tab\tbed99\n", 17,
       "ERROR: The value of the write-only object cfgUserAdminPassword in group cfgUserAdmin, Line [3], is not "
       "the text written: the reader removes the TAB in it; nothing was applied.\n",
       "cfgUserAdminPassword", "", "bed99"},
      {"a ';' right after a baud rate", "[cfgSerial]\ncfgSerialBaudRate=57600;was 9600\n", 0,
       "Warning: the value of object cfgSerialBaudRate, Line [2], is applied as read: the ';' right after it "
       "starts a remark, which cuts the value there.\n",
       "cfgSerialBaudRate", "57600", nullptr},
      {"a TAB in a baud rate", "[cfgSerial]\ncfgSerialBaudRate=19\t200\n", 0,
       "Warning: the value of object cfgSerialBaudRate, Line [2], is applied as read: the reader removes the TAB "
       "in it.\n",
       "cfgSerialBaudRate", "19200", nullptr},
      {"blanks around '=' and before a remark", user + "cfgUserAdminPassword = Good99 ; set today\n", 0, "",
       "cfgUserAdminPassword", "Good99", "Good99"},
      {"text after a section's ']'", "[cfgSerial] serial port\ncfgSerialBaudRate = 9600 ; was 115200\n", 0, "",
       "cfgSerialBaudRate", "9600", nullptr},
  };
  ASSERT_TRUE(startEach(std::vector<std::string>(std::size(cases), "{\"groups\": " + SmallStoreGroups() + "}")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(useNext());
    const std::string before = store();
    WriteWholeFile(file("a.cfg"), c.text);
    ProgramResult r = run({"config", "-f", file("a.cfg")});
    EXPECT_EQ("", ConfigFileRunDiffers(r, c.status, c.err, c.secret));
    EXPECT_EQ(c.value, StoredValue(store(), c.object));
    if (c.status != 0) {
      EXPECT_EQ(before, store());
    }
    EXPECT_EQ(c.text, ReadWholeFile(file("a.cfg")));
  }
}

// config -f -p of a file on a read-only file system: the passwords stay and
// the run ends 17.
TEST_F(RemoteSave, PasswordRemovalThatFailsFailsTheRun) {
  ASSERT_TRUE(start("{\"groups\": " + SmallStoreGroups() + "}"));
  if (access("/usr/bin/unshare", X_OK) != 0) KIV_SKIP_UNLESS_REQUIRED("no unshare to mount a read-only file system");
  WriteWholeFile(file("a.cfg"), "[cfgUserAdmin]\n# cfgUserAdminIndex=2\ncfgUserAdminPassword=Kept99\n");
  const std::string f = "\"" + files_ + "\"";
  const std::string script = "mkdir -p " + f + "/ro && mount -t tmpfs tmpfs " + f + "/ro && cp " + f + "/a.cfg " + f +
                             "/ro/a.cfg && mount -o remount,ro " + f + "/ro && \"" + kKivadm + "\" -r " +
                             sim_->remote() + " -u admin -p kiv-test-pw config -f " + f + "/ro/a.cfg -p; s=$?; cat " +
                             f + "/ro/a.cfg; exit $s";
  ProgramResult r =
      RunProgram({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script}, {{"SSL_CERT_FILE", sim_->caFile()}}, 120);
  EXPECT_EQ(17, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Unable to open config file for writing")) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("cfgUserAdminPassword=Kept99")) << r.out;
}

}  // namespace

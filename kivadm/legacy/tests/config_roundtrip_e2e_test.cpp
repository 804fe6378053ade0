// The whole configuration of an older controller saved and put back with
// the real kivadm program: getconfig -f, config -f of the same file, a
// second getconfig -f, against the simulated controller in its fresh state,
// over the message protocol (TCP) and over the XML generation's HTTPS; and
// the shell's progress texts, shown on a terminal only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../cli/tests/run_program.h"
#include "common/testing/temp_dir.h"
#include "sim_peer.h"

using simpeer::digestOf;
using simpeer::field;
using simpeer::SimController;

namespace {

const std::string kKivadm = std::string(KIV_BIN_DIR) + "/kivadm";
const std::string kSleeprec = std::string(KIV_SIM_DIR) + "/sleeprec/libkivsleeprec.so";
const std::string kClear = "\r" + std::string(79, ' ') + "\r";

struct Road {
  const char* name;
  const char* mode;  // the simulator's front: "spcmp" or "xml"
  const char* card;
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

class RoundTrip : public ::testing::TestWithParam<Road> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(files_.path().empty());
    xml_ = std::string(GetParam().mode) == "xml";
    std::vector<std::string> extra = {"--user", "root", "--password", "pw"};
    if (xml_) extra.insert(extra.end(), {"--tls-dir", tls_.path()});
    sim_ = std::make_unique<SimController>(GetParam().mode, "", extra);
    ASSERT_TRUE(sim_->ok());
    sim_->card(GetParam().card);
    host_ = sim_->addr();
    if (xml_) {
      const std::string port = sim_->control("XMLPORT");
      host_ += ":" + port.substr(0, port.find('\n'));
    }
  }
  ProgramResult kivadm(const std::vector<std::string>& words) { return run(words, false); }
  // The same with standard output on a terminal.
  ProgramResult kivadmOnTerminal(const std::vector<std::string>& words) { return run(words, true); }
  // kivadm started by the shell after the given words ("exec" ends them), so
  // that a limit or a redirection applies to it alone.
  ProgramResult kivadmThroughShell(const std::string& shell, const std::vector<std::string>& words) {
    std::vector<std::string> argv = {"/bin/sh", "-c", shell + " \"$0\" \"$@\""};
    return run(words, false, argv);
  }
  ProgramResult run(const std::vector<std::string>& words, bool onTerminal, std::vector<std::string> argv = {}) {
    argv.insert(argv.end(), {kKivadm, "-r", host_, "-u", "root", "-p", "pw"});
    argv.insert(argv.end(), words.begin(), words.end());
    std::map<std::string, std::string> env = {{"LD_PRELOAD", kSleeprec}, {"KIV_SIM_STATE", files_.path() + "/sleeps"}};
    if (xml_) {
      env["SSL_CERT_FILE"] = tls_.path() + "/ca.pem";
      env["SSL_CERT_DIR"] = tls_.path();
    }
    return onTerminal ? RunProgramOnTerminal(argv, env) : RunProgram(argv, env);
  }
  // Every object the controller holds, one "group object index value" a line.
  std::string dump() { return sim_->control("DUMP"); }
  std::string file(const std::string& name) const { return files_.path() + "/" + name; }
  // The files of the test's folder but the sleep journal.
  std::vector<std::string> filesLeft() const {
    std::vector<std::string> left;
    for (const std::string& name : FolderEntries(files_.path()))
      if (name != "sleeps") left.push_back(name);
    return left;
  }

  kivtest::TempDir files_{"kl53"};
  simpeer::TempFolder tls_;
  std::unique_ptr<SimController> sim_;
  std::string host_;
  bool xml_ = false;
};

// The objects whose write makes the firmware act (and the constants): none
// of them may be written by a restore.
const std::set<std::string> kUnnamed = {"2.1",  "2.2",  "2.3",  "2.4",  "2.5",  "2.6",  "2.7",
                                        "2.8",  "1.8",  "1.9",  "1.10", "1.11", "1.12", "1.13",
                                        "8.28", "8.29", "8.30", "9.10", "17.5", "17.6", "17.7"};

TEST_P(RoundTrip, SaveRestoreSaveLeavesTheControllerAsItWas) {
  const std::string fresh = dump();
  ASSERT_NE(std::string::npos, fresh.find("\nEND\n")) << fresh;

  ProgramResult r = kivadm({"getconfig", "-f", file("a.cfg")});
  ASSERT_EQ(0, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("Configuration file created successfully\n")) << r.out;
  const std::string saved = ReadWholeFile(file("a.cfg"));
  // The objects after the unnamed ones of their groups are saved too.
  EXPECT_NE(std::string::npos, saved.find("\nidKivMisc=\n")) << saved;
  EXPECT_NE(std::string::npos, saved.find("cfgUserAdminPageModemPort=0\ncfgUserAdminType=0\n\n")) << saved;

  // The controller drifts from the saved state; the restore puts it back.
  sim_->setObject(1, 14, 0, "misc text");
  sim_->setObject(8, 31, 2, "1");
  sim_->setObject(14, 3, 0, "TRUE");
  sim_->setObject(14, 4, 0, "~.");
  sim_->clear();
  r = kivadm({"config", "-f", file("a.cfg")});
  ASSERT_EQ(0, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("Configuration completed\n")) << r.out;
  EXPECT_EQ(fresh, dump());
  // Writes by number (message protocol) or by name (XML generation).
  // Either form's journal line names the group and object written.
  auto writes = sim_->journal({xml_ ? "\"command\": \"setoid -g " : "\"op\": \"write\""});
  EXPECT_LT(100u, writes.size());
  if (xml_) {
    const auto byNumber = sim_->journal({"\"command\": \"setoid -G"});
    writes.insert(writes.end(), byNumber.begin(), byNumber.end());
  }
  for (const auto& w : writes) {
    EXPECT_NE("", field(w, "object")) << w;
    EXPECT_EQ(0u, kUnnamed.count(field(w, "group") + "." + field(w, "object"))) << w;
    EXPECT_EQ("0", field(w, "status")) << w;
  }

  r = kivadm({"getconfig", "-f", file("b.cfg")});
  ASSERT_EQ(0, r.status) << r.out;
  EXPECT_EQ(saved, ReadWholeFile(file("b.cfg")));
  EXPECT_EQ(fresh, dump());
}

// A group display goes on past the unnamed objects to the group's end.
TEST_P(RoundTrip, GroupDisplayShowsTheObjectsAfterUnnamedOnes) {
  sim_->setObject(1, 14, 0, "misc text");
  sim_->setObject(8, 31, 2, "1");
  const struct {
    std::vector<std::string> words;
    std::string tail;  // the display's last lines
  } cases[] = {
      {{"getconfig", "-g", "idKivInfo"}, "# idPcmciaInfo=\nidKivMisc=misc text\n"},
      {{"getconfig", "-g", "cfgUserAdmin", "-i", "2"}, "cfgUserAdminPageModemPort=0\ncfgUserAdminType=1\n"},
      {{"getconfig", "-u", "operator"}, "cfgUserAdminPageModemPort=0\ncfgUserAdminType=1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[2]);
    ProgramResult r = kivadm(c.words);
    EXPECT_EQ(0, r.status) << r.out;
    ASSERT_LE(c.tail.size(), r.out.size()) << r.out;
    EXPECT_EQ(c.tail, r.out.substr(r.out.size() - c.tail.size())) << r.out;
  }
}

// A new user with every user entry taken: nothing of that section is
// written, the exit status stays 238 (1006 in eight bits), and the error
// names the section and its line.
TEST_P(RoundTrip, NewUserWithoutAFreeEntryNamesTheSection) {
  for (int i = 1; i <= 16; ++i)
    if (sim_->object(8, 3, i).empty()) sim_->setObject(8, 3, i, "user" + std::to_string(i));
  const std::string before = dump();
  const std::string cfg = file("new-user.cfg");
  {
    std::ofstream f(cfg);
    f << "[cfgSerial]\ncfgSerialConsoleEnable=FALSE\n\n[cfgUserAdmin]\ncfgUserAdminUserName=late\n"
         "cfgUserAdminEmailEnable=TRUE\n";
  }
  sim_->clear();
  ProgramResult r = kivadm({"config", "-f", cfg});
  EXPECT_EQ(238, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("ERROR: No free entry for section [cfgUserAdmin] at line 4.\n")) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find("Configuration completed")) << r.out;
  EXPECT_EQ(before, dump());
}

// The unnamed objects (actions among them) have no name: an empty key or
// object name never reaches one.
TEST_P(RoundTrip, AnEmptyObjectNameWritesNothing) {
  const std::string cfg = file("empty-key.cfg");
  {
    std::ofstream f(cfg);
    f << "[cfgUserAdmin]\ncfgUserAdminUserName=root\n=1\n";
  }
  const struct {
    std::vector<std::string> words;
    int status;
    std::string message;
  } cases[] = {
      // Refused in the validation pass, with the text of the single-object form.
      {{"config", "-f", cfg}, 14, "ERROR: specified object name \"\" is not valid\n"},
      {{"config", "-g", "cfgUserAdmin", "-i", "1", "-o", "", "1"},
       14,
       "ERROR: specified object name \"\" is not valid\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[1]);
    sim_->clear();
    ProgramResult r = kivadm(c.words);
    EXPECT_EQ(c.status, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.message)) << r.out;
    EXPECT_TRUE(sim_->journal({"\"op\": \"write\""}).empty());
    // The XML generation's checks without change ("setoid -c") are no writes.
    EXPECT_TRUE(sim_->journal({"\"command\": \"setoid -g"}).empty());
    EXPECT_TRUE(sim_->journal({"\"command\": \"setoid -G"}).empty());
  }
}

// Progress texts and line clearing go to a terminal only: a save or restore
// whose output goes into a pipe holds results only.
TEST_P(RoundTrip, ProgressOnATerminalOnly) {
  const std::string fresh = sim_->control("DUMP");
  const std::string login = "User authentication in progress. Please wait...";
  const struct {
    const char* step;
    std::vector<std::string> words;  // "@" stands for the saved file
    bool onTerminal;
    std::vector<std::string> shown;     // in standard output
    std::vector<std::string> notShown;  // nowhere in standard output
    const char* drift;                  // a serial setting changed before the run ("" for none)
    int status;
    bool failRead;  // the firmware fails the serial group's read
  } steps[] = {
      {"save into a pipe",
       {"getconfig", "-f", "@"},
       false,
       {"Configuration file created successfully\n"},
       {"\r", "Generating configuration file", login},
       "",
       0,
       false},
      {"restore into a pipe",
       {"config", "-f", "@"},
       false,
       {"Configuration completed\n"},
       {"\r", "Validating", "Configuring", login},
       "TRUE",
       0,
       false},
      {"check into a pipe",
       {"config", "-f", "@", "-c"},
       false,
       {"Configuration file validated successfully"},
       {"\r", "Validating", login},
       "",
       0,
       false},
      {"a firmware error into a pipe",
       {"getconfig", "-g", "cfgSerial"},
       false,
       {"ERROR - Firmware: [0x00000035]"},
       {"\r", login},
       "",
       53,
       true},
      {"save on a terminal",
       {"getconfig", "-f", "@"},
       true,
       {"Generating configuration file, please wait...\n", kClear + "\r[cfgSerial]",
        kClear + "Configuration file created successfully\n"},
       {},
       "",
       0,
       false},
      {"restore on a terminal",
       {"config", "-f", "@"},
       true,
       {kClear + "Validating: [cfgSerial] ", kClear + "Configuring: [cfgSerial] ", "Configuration completed\n"},
       {},
       "TRUE",
       0,
       false},
  };
  const std::string saved = file("progress.cfg");
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    if (s.drift[0] != '\0') sim_->setObject(14, 3, 0, s.drift);
    if (s.failRead) {
      // The message protocol's group read fails in the firmware (the XML front has no such fault).
      if (xml_) continue;
      sim_->fault("fwfail:14.0", -1);
    }
    std::vector<std::string> words = s.words;
    for (std::string& w : words)
      if (w == "@") w = saved;
    ProgramResult r = s.onTerminal ? kivadmOnTerminal(words) : kivadm(words);
    if (s.failRead) sim_->control("FAULT fwfail:14.0 0");
    EXPECT_EQ(s.status, r.status) << r.out;
    for (const std::string& t : s.shown) EXPECT_NE(std::string::npos, r.out.find(t)) << t << " in:\n" << r.out;
    for (const std::string& t : s.notShown) EXPECT_EQ(std::string::npos, r.out.find(t)) << t << " in:\n" << r.out;
    if (s.onTerminal && xml_) {
      EXPECT_EQ(0u, r.out.find(login)) << r.out;
    }
    // Saved, restored and checked: the controller holds what it held at the start.
    EXPECT_EQ(fresh, sim_->control("DUMP"));
    const std::string text = ReadWholeFile(saved);
    EXPECT_NE(std::string::npos, text.find("[cfgSerial]\n")) << text;
    EXPECT_EQ(std::string::npos, text.find('\r'));
  }
}

// Values a saved file cannot carry unchanged: each is a "not saved" line that
// every reader skips, the rest of the file is written, the run ends with its
// own status; the restore of that file leaves those values as they are.
TEST_P(RoundTrip, ValuesTheFileCannotCarryAreNotSaved) {
  sim_->setObject(14, 4, 0, "a;b");
  sim_->setObject(14, 8, 0, std::string(300, 'c'));
  sim_->setObject(1, 6, 0, "#kiv");
  const std::string before = dump();
  ProgramResult r = kivadm({"getconfig", "-f", file("a.cfg")});
  EXPECT_EQ(101, r.status) << r.out;
  const std::string saved = ReadWholeFile(file("a.cfg"));
  const struct {
    const char* group;
    const char* object;
    const char* reason;
  } cases[] = {
      {"cfgSerial", "cfgSerialConsoleQuitKey", "the value holds ';'"},
      {"cfgSerial", "cfgSerialConsoleCommand", "the value is longer than 255 characters"},
      {"idKivInfo", "idKivName", "the value begins with '#'"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(std::string::npos, saved.find(std::string("\n; ") + c.object + " was not saved: " + c.reason + "\n"))
        << c.object;
    EXPECT_EQ(std::string::npos, saved.find(std::string("\n") + c.object + "=")) << c.object;
    EXPECT_NE(std::string::npos, r.out.find(std::string("The value of object ") + c.object + " in group " + c.group +
                                            " was not saved: " + c.reason + ".\n"))
        << r.out;
  }
  EXPECT_NE(std::string::npos, r.out.find("3 values were not saved.\n")) << r.out;
  EXPECT_NE(std::string::npos, saved.find("cfgUserAdminPageModemPort=0\ncfgUserAdminType=0\n\n")) << saved;
  r = kivadm({"config", "-f", file("a.cfg")});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(before, dump());
}

// The card keeps no value longer than its object class allows (the user's
// e-mail address holds 63 characters; the shell does not check the objects
// of an indexed group): a file that gives one is refused with the card's
// error, one longer than any object holds by the shell, one longer than a
// line the reader takes with the line's number, and the card holds what it
// held, never a cut value.
TEST_P(RoundTrip, TheCardRefusesValuesLongerThanTheirClass) {
  const std::string before = dump();
  // A line longer than the reader takes is refused with its number.
  for (const size_t length : {64u, 300u, 2100u}) {
    SCOPED_TRACE(length);
    const std::string cfg = file("long.cfg");
    {
      std::ofstream f(cfg);
      f << "[cfgUserAdmin]\ncfgUserAdminUserName=operator\ncfgUserAdminEmailAddress=" << std::string(length, 'e')
        << "\n";
    }
    ProgramResult r = kivadm({"config", "-f", cfg});
    EXPECT_NE(0, r.status) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("Configuration completed")) << r.out;
    if (length > 2048) {
      EXPECT_NE(std::string::npos, r.out.find(": line 3 is too long")) << r.out;
    }
    EXPECT_EQ(before, dump());
  }
}

// A configuration message quoting a value given to it (with an escape
// sequence) reaches a terminal in caret notation; a pipe gets the bytes.
TEST_P(RoundTrip, QuotedValuesInMessagesShowVisiblyOnATerminal) {
  const std::vector<std::string> words = {"config",
                                          "-g",
                                          "cfgSerial",
                                          "-o",
                                          "cfgSerialConsoleIdleTimeout",
                                          "9\x1b]0;owned\x07"
                                          "6"};
  ProgramResult piped = kivadm(words);
  EXPECT_NE(0, piped.status) << piped.out;
  EXPECT_NE(std::string::npos, piped.out.find("9\x1b]0;owned\x07"
                                              "6"))
      << piped.out;
  ProgramResult shown = kivadmOnTerminal(words);
  EXPECT_NE(0, shown.status) << shown.out;
  EXPECT_NE(std::string::npos, shown.out.find("9^[]0;owned^G6")) << shown.out;
  EXPECT_EQ(std::string::npos, shown.out.find('\x1b')) << shown.out;
  EXPECT_TRUE(sim_->journal({"\"command\": \"setoid"}).empty());
}

// One object of the controller: group, object, index, value.
struct Obj {
  int group;
  int object;
  int index;
  std::string value;
};

// Where the line of an object starts in a DUMP (npos when it has none).
size_t lineOf(const std::string& dump, const Obj& o) {
  const std::string key =
      std::to_string(o.group) + " " + std::to_string(o.object) + " " + std::to_string(o.index) + " ";
  if (dump.compare(0, key.size(), key) == 0) return 0;
  const size_t at = dump.find("\n" + key);
  return at == std::string::npos ? at : at + 1;
}

// The value an object holds in a DUMP.
std::string valueIn(const std::string& dump, const Obj& o) {
  const size_t start = lineOf(dump, o);
  if (start == std::string::npos) return "";
  const size_t value = dump.find(' ', dump.find(' ', dump.find(' ', start) + 1) + 1) + 1;
  return dump.substr(value, dump.find('\n', value) - value);
}

// The DUMP of the controller once the given objects hold their values.
std::string withObjects(std::string dump, const std::vector<Obj>& objects) {
  for (const Obj& o : objects) {
    const size_t start = lineOf(dump, o);
    if (start == std::string::npos) {
      ADD_FAILURE() << "no object " << o.group << " " << o.object << " " << o.index;
      continue;
    }
    dump.replace(
        start, dump.find('\n', start) - start,
        std::to_string(o.group) + " " + std::to_string(o.object) + " " + std::to_string(o.index) + " " + o.value);
  }
  return dump;
}

// A restore applies a file only when all of it can be applied: lines the
// reader cannot take, files without bounds, unknown groups, read-only
// objects and values the card refuses stop the run before the first write,
// with the line and the shell's status; a refusal the card alone can give
// names what it refused. -p takes out exactly the password lines.
TEST_P(RoundTrip, RestoresApplyWholeFilesOrNothing) {
  const std::string fifo = file("nowriter.fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string serialEdit = "[cfgSerial]\ncfgSerialConsoleEnable=TRUE\n";
  const Obj serialApplied = {14, 3, 0, "TRUE"};
  const std::string longComment = ";" + std::string(300, 'x') + "\n";
  static const char kNulValue[] =
      "cfgSerialConsoleIdleTimeout=576\0"
      "00\n";
  const struct {
    const char* what;
    std::string text;  // the file's bytes
    std::string path;  // read instead of the file ("" for none)
    std::vector<std::string> options;
    int status;
    std::vector<std::string> shown;  // in standard output or error
    std::vector<Obj> applied;        // the objects changed
    std::string protocolShown;       // shown on the message protocol only ("" for none)
    int xmlStatus;                   // the XML generation's status, when it differs (else -1)
    std::vector<Obj> xmlApplied;     // likewise
    std::string fileAfter;           // the file's bytes after ("" for unchanged)
  } cases[] = {
      // Files without bounds.
      {"the zero device", "", "/dev/zero", {}, 232, {"/dev/zero: line 1 is too long"}, {}, "", -1, {}, ""},
      {"a FIFO without a writer", "", fifo, {}, 232, {"a FIFO that no process writes"}, {}, "", -1, {}, ""},
      {"a line too long",
       serialEdit + "[cfgSerial]\ncfgSerialConsoleIdleTimeout=" + std::string(2100, '3') + "\n",
       "",
       {},
       232,
       {"line 4 is too long"},
       {},
       "",
       -1,
       {},
       ""},
      {"a file over 4 MiB",
       serialEdit + std::string(5u << 20, '\n'),
       "",
       {},
       232,
       {"the file is larger than 4 MiB"},
       {},
       "",
       -1,
       {},
       ""},
      // Lines the reader cannot take.
      {"CR-only line ends",
       "[cfgSerial]\rcfgSerialConsoleEnable=TRUE\r",
       "",
       {},
       232,
       {"line 1 cannot be read: a carriage return stands inside it; nothing was applied"},
       {},
       "",
       -1,
       {},
       ""},
      {"a NUL inside a value",
       serialEdit + std::string(kNulValue, sizeof kNulValue - 1),
       "",
       {},
       232,
       {"line 3 cannot be read: it holds a NUL character"},
       {},
       "",
       -1,
       {},
       ""},
      {"a key before the first section",
       "cfgSerialConsoleEnable=TRUE\n" + serialEdit,
       "",
       {},
       232,
       {"line 1 cannot be read: a key stands before the first section"},
       {},
       "",
       -1,
       {},
       ""},
      {"a line without '='",
       serialEdit + "cfgSerialConsoleIdleTimeout 600\n",
       "",
       {},
       232,
       {"line 3 cannot be read: it is no section line"},
       {},
       "",
       -1,
       {},
       ""},
      {"a byte-order mark",
       "\xEF\xBB\xBF" + serialEdit,
       "",
       {},
       232,
       {"line 1 cannot be read: it begins with a byte-order mark"},
       {},
       "",
       -1,
       {},
       ""},
      {"a key on a section's line",
       serialEdit + "[cfgSerial] cfgSerialBaudRate=57600\n",
       "",
       {},
       232,
       {"line 3 cannot be read: a key stands on the section's line"},
       {},
       "",
       -1,
       {},
       ""},
      // What the reader takes: '#' lines are skipped, text after ']' ignored.
      {"comment lines and text after ']'",
       "[cfgSerial] saved\n#cfgSerialCapabilities=9\ncfgSerialConsoleEnable=TRUE\n",
       "",
       {},
       0,
       {"Configuration completed"},
       {serialApplied},
       "",
       -1,
       {serialApplied},
       ""},
      // Every check before the first write.
      {"an empty section of an unknown group",
       serialEdit + "\n[cfgBogus]\n",
       "",
       {},
       40,
       {"Problem exists on line 4 of config file", "Invalid group name specified \"cfgBogus\""},
       {},
       "",
       -1,
       {},
       ""},
      {"a read-only object of a user entry",
       serialEdit + "[cfgUserAdmin]\ncfgUserAdminUserName=root\ncfgUserAdminIndex=1\n",
       "",
       {},
       36,
       {"Problem exists on line 5 of config file: [cfgUserAdmin] entry 1, object cfgUserAdminIndex",
        "ERROR: cannot write to a read only object"},
       {},
       "",
       -1,
       {},
       ""},
      {"a value longer than its class in a user entry",
       "[cfgLanNetworking]\ncfgNicGateway=192.168.0.254\n[cfgUserAdmin]\ncfgUserAdminUserName=operator\n"
       "cfgUserAdminEmailCustomMsg=" +
           std::string(32, 'm') + "\n",
       "",
       {},
       33,
       {
           "Problem exists on line 5 of config file: [cfgUserAdmin] entry 2, object cfgUserAdminEmailCustomMsg",
       },
       {},
       "invalid string length of 32, expected up to 31 characters",
       12,
       {},
       ""},
      {"a read-only object of a plain group",
       serialEdit + "[idKivInfo]\nidKivVersionInfo=9\n",
       "",
       {},
       236,
       {"Problem exists on line 4 of config file", "Cannot set read-only object \"idKivVersionInfo\""},
       {},
       "",
       -1,
       {},
       ""},
      // Only the card knows some values: the XML generation's card is asked
      // before the first write; the message-protocol card refuses the write,
      // and the refusal names what was not set.
      {"a line speed the card does not take",
       "[cfgLanNetworking]\ncfgNicGateway=192.168.0.254\n[cfgSerial]\ncfgSerialBaudRate=12345\n",
       "",
       {},
       12,
       {"INVALID ARGUMENT"},
       {{4, 5, 0, "192.168.0.254"}},
       "object cfgSerialBaudRate of section [cfgSerial] (index 0) at line 4 of config file was not set",
       12,
       {},
       ""},
      // -p removes the password lines only, lines counted as the reader counts them.
      {"-p after a long line",
       longComment + "[cfgUserAdmin]\ncfgUserAdminUserName=root\ncfgUserAdminPassword=newpw1\n",
       "",
       {"-p"},
       0,
       {"Configuration completed"},
       {{8, 4, 1, digestOf("newpw1")}},
       "",
       -1,
       {{8, 4, 1, digestOf("newpw1")}},
       longComment + "[cfgUserAdmin]\ncfgUserAdminUserName=root\n"},
      {"-p in a CR LF file",
       "; saved\r\n[cfgUserAdmin]\r\ncfgUserAdminUserName=root\r\ncfgUserAdminPassword=newpw2\r\n# kept\r\n",
       "",
       {"-p"},
       0,
       {"Configuration completed"},
       {{8, 4, 1, digestOf("newpw2")}},
       "",
       -1,
       {{8, 4, 1, digestOf("newpw2")}},
       "; saved\r\n[cfgUserAdmin]\r\ncfgUserAdminUserName=root\r\n# kept\r\n"},
  };
  const std::string fresh = dump();
  ASSERT_NE(std::string::npos, fresh.find("\nEND\n")) << fresh;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cfg = file("restore.cfg");
    WriteWholeFile(cfg, c.text);
    sim_->setObject(14, 3, 0, "FALSE");
    sim_->setObject(4, 5, 0, "192.168.0.1");
    sim_->setObject(8, 4, 1, "");
    const std::string before = dump();
    std::vector<std::string> words = {"config", "-f", c.path.empty() ? cfg : c.path};
    words.insert(words.end(), c.options.begin(), c.options.end());
    ProgramResult r = kivadm(words);
    EXPECT_EQ(xml_ && c.xmlStatus >= 0 ? c.xmlStatus : c.status, r.status) << r.out << r.err;
    for (const std::string& t : c.shown) EXPECT_NE(std::string::npos, (r.out + r.err).find(t)) << t << " in\n" << r.out;
    if (!xml_ && !c.protocolShown.empty()) {
      EXPECT_NE(std::string::npos, r.out.find(c.protocolShown)) << r.out;
    }
    if (r.status != 0) {
      EXPECT_EQ(std::string::npos, r.out.find("Configuration completed")) << r.out;
    }
    EXPECT_EQ(withObjects(before, xml_ && c.xmlStatus >= 0 ? c.xmlApplied : c.applied), dump());
    EXPECT_EQ(c.fileAfter.empty() ? c.text : c.fileAfter, ReadWholeFile(cfg));
    EXPECT_EQ((std::vector<std::string>{"nowriter.fifo", "restore.cfg"}), filesLeft());
  }
}

// A save writes the whole file or leaves the old one; a value the file
// cannot carry as the controller holds it is named, on both transports
// alike, and a read-only value is kept whole; the summary comes last, with
// a status of its own.
TEST_P(RoundTrip, SavesKeepTheOldFileOrWriteAllOfIt) {
  const std::string old = "[cfgSerial]\ncfgSerialBaudRate=9600\n" + std::string(200, '#') + "\n";
  const std::string longReadOnly(300, 'r');
  const struct {
    const char* what;
    std::vector<Obj> drift;  // set on the controller before the save
    std::string shell;       // the shell's words before kivadm ("" for none)
    int status;
    std::vector<std::string> outHas, errHas, fileHas;  // in standard output, in the error lines, in the file
    std::string outLacks;                              // nowhere in the output
    bool keepsOld;                                     // the old file stays as it was
    std::string errEnd;                                // the output's last line ("" for no check)
    std::string target;                                // the save's target ("" for the old file's path)
  } cases[] = {
      {"a file system that takes 4 KiB",
       {},
       "trap '' XFSZ; exec prlimit --fsize=4096",
       11,
       {"ERROR saving INI file!, status = 11"},
       {},
       {},
       "created successfully",
       true,
       "",
       ""},
      {"a value with a leading blank",
       {{1, 6, 0, " kiv"}},
       "exec",
       101,
       {},
       {"The value of object idKivName in group idKivInfo was not saved: the value begins with a blank.\n"},
       {"\n; idKivName was not saved: the value begins with a blank\n"},
       "created successfully",
       false,
       "Configuration file created; 1 values were not saved.\n",
       ""},
      {"a read-only value of 300 characters",
       {{1, 5, 0, longReadOnly}},
       "exec",
       0,
       {"Configuration file created successfully\n"},
       {},
       {"\n#idKivVersionInfo=" + longReadOnly + "\n"},
       "",
       false,
       "",
       ""},
      {"a value holding ';'",
       {{14, 4, 0, "a;b"}},
       "exec",
       101,
       {},
       {"The value of object cfgSerialConsoleQuitKey in group cfgSerial was not saved: the value holds ';'.\n"},
       {"\n; cfgSerialConsoleQuitKey was not saved: the value holds ';'\n"},
       "created successfully",
       false,
       "Configuration file created; 1 values were not saved.\n",
       ""},
      // Standard output as the target: the file holds the configuration
      // only, the status line goes to standard error.
      {"standard output redirected to a file",
       {},
       "exec >" + file("out.cfg") + "; exec",
       0,
       {},
       {"Configuration file created successfully\n"},
       {},
       "",
       false,
       "",
       "/dev/stdout"},
  };
  const std::string fresh = dump();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Obj& o : c.drift) sim_->setObject(o.group, o.object, o.index, o.value);
    const std::string before = dump();
    EXPECT_EQ(withObjects(fresh, c.drift), before);
    const std::string cfg = file("backup.cfg");
    WriteWholeFile(cfg, old);
    ProgramResult r = kivadmThroughShell(c.shell, {"getconfig", "-f", c.target.empty() ? cfg : c.target});
    EXPECT_EQ(c.status, r.status) << r.out << r.err;
    for (const std::string& t : c.outHas) EXPECT_NE(std::string::npos, r.out.find(t)) << t << " in\n" << r.out;
    // The shell's error lines, wherever they go (for standard output as the
    // target: standard error only).
    const std::string shown = c.target.empty() ? r.out + r.err : r.err;
    for (const std::string& t : c.errHas) EXPECT_NE(std::string::npos, shown.find(t)) << t << " in\n" << shown;
    if (!c.outLacks.empty()) {
      EXPECT_EQ(std::string::npos, shown.find(c.outLacks)) << shown;
    }
    if (!c.errEnd.empty()) {
      ASSERT_LE(c.errEnd.size(), shown.size()) << shown;
      EXPECT_EQ(c.errEnd, shown.substr(shown.size() - c.errEnd.size())) << shown;
    }
    const std::string savedTo = c.target.empty() ? cfg : file("out.cfg");
    const std::string saved = ReadWholeFile(savedTo);
    const std::vector<std::string> left =
        c.target.empty() ? std::vector<std::string>{"backup.cfg"} : std::vector<std::string>{"backup.cfg", "out.cfg"};
    EXPECT_EQ(left, filesLeft());
    if (c.keepsOld) {
      EXPECT_EQ(old, saved);
      EXPECT_EQ(before, dump());
      continue;
    }
    for (const std::string& t : c.fileHas) EXPECT_NE(std::string::npos, saved.find(t)) << t << " in\n" << saved;
    EXPECT_EQ(0u, saved.find("[idKivInfo]\n")) << saved;
    EXPECT_EQ(std::string::npos, saved.find("Configuration file created")) << saved;
    // The restore of the saved file leaves the controller as it was.
    r = kivadm({"config", "-f", savedTo});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ(before, dump());
    unlink(file("out.cfg").c_str());
    // Back to the fresh state for the next case.
    for (const Obj& o : c.drift) sim_->setObject(o.group, o.object, o.index, valueIn(fresh, o));
    EXPECT_EQ(fresh, dump());
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, RoundTrip,
                         ::testing::Values(Road{"MessageProtocolOkiv3", "spcmp", "okiv3"},
                                           Road{"MessageProtocolYeb", "spcmp", "yeb"},
                                           Road{"XmlOverHttps", "xml", "okiv4"}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace

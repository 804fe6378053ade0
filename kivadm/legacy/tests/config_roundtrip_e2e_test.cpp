// The whole configuration of an older controller saved and put back with
// the real kivadm program: getconfig -f, config -f of the same file, a
// second getconfig -f, against the simulated controller in its fresh state,
// over the message protocol (TCP) and over the XML generation's HTTPS; and
// the shell's progress texts, shown on a terminal only.
#include <gtest/gtest.h>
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
  ProgramResult run(const std::vector<std::string>& words, bool onTerminal) {
    std::vector<std::string> argv = {kKivadm, "-r", host_, "-u", "root", "-p", "pw"};
    argv.insert(argv.end(), words.begin(), words.end());
    std::map<std::string, std::string> env = {{"LD_PRELOAD", kSleeprec},
                                              {"KIV_SIM_STATE", files_.path() + "/sleeps"}};
    if (xml_) {
      env["SSL_CERT_FILE"] = tls_.path() + "/ca.pem";
      env["SSL_CERT_DIR"] = tls_.path();
    }
    return onTerminal ? RunProgramOnTerminal(argv, env) : RunProgram(argv, env);
  }
  // Every object the controller holds, one "group object index value" a line.
  std::string dump() { return sim_->control("DUMP"); }
  std::string file(const std::string& name) const { return files_.path() + "/" + name; }

  kivtest::TempDir files_{"kl53"};
  simpeer::TempFolder tls_;
  std::unique_ptr<SimController> sim_;
  std::string host_;
  bool xml_ = false;
};

// The objects whose write makes the firmware act (and the constants): none
// of them may be written by a restore.
const std::set<std::string> kUnnamed = {"2.1",  "2.2",  "2.3",  "2.4",  "2.5",  "2.6",  "2.7",  "2.8",
                                        "1.8",  "1.9",  "1.10", "1.11", "1.12", "1.13", "8.28", "8.29",
                                        "8.30", "9.10", "17.5", "17.6", "17.7"};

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
      {{"config", "-f", cfg}, 14, "ERROR: object name '' not found\n"},
      {{"config", "-g", "cfgUserAdmin", "-i", "1", "-o", "", "1"}, 14,
       "ERROR: specified object name \"\" is not valid\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[1]);
    sim_->clear();
    ProgramResult r = kivadm(c.words);
    EXPECT_EQ(c.status, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.message)) << r.out;
    EXPECT_TRUE(sim_->journal({"\"op\": \"write\""}).empty());
    EXPECT_TRUE(sim_->journal({"\"command\": \"setoid"}).empty());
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
      {"save into a pipe", {"getconfig", "-f", "@"}, false, {"Configuration file created successfully\n"},
       {"\r", "Generating configuration file", login}, "", 0, false},
      {"restore into a pipe", {"config", "-f", "@"}, false, {"Configuration completed\n"},
       {"\r", "Validating", "Configuring", login}, "TRUE", 0, false},
      {"check into a pipe", {"config", "-f", "@", "-c"}, false, {"Configuration file validated successfully"},
       {"\r", "Validating", login}, "", 0, false},
      {"a firmware error into a pipe", {"getconfig", "-g", "cfgSerial"}, false, {"ERROR - Firmware: [0x00000035]"},
       {"\r", login}, "", 53, true},
      {"save on a terminal", {"getconfig", "-f", "@"}, true,
       {"Generating configuration file, please wait...\n", kClear + "\r[cfgSerial]",
        kClear + "Configuration file created successfully\n"},
       {}, "", 0, false},
      {"restore on a terminal", {"config", "-f", "@"}, true,
       {kClear + "Validating: [cfgSerial] ", kClear + "Configuring: [cfgSerial] ", "Configuration completed\n"}, {},
       "TRUE", 0, false},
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
  EXPECT_EQ(24, r.status) << r.out;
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
  const std::vector<std::string> words = {"config", "-g", "cfgSerial", "-o", "cfgSerialConsoleIdleTimeout",
                                          "9\x1b]0;owned\x07" "6"};
  ProgramResult piped = kivadm(words);
  EXPECT_NE(0, piped.status) << piped.out;
  EXPECT_NE(std::string::npos, piped.out.find("9\x1b]0;owned\x07" "6")) << piped.out;
  ProgramResult shown = kivadmOnTerminal(words);
  EXPECT_NE(0, shown.status) << shown.out;
  EXPECT_NE(std::string::npos, shown.out.find("9^[]0;owned^G6")) << shown.out;
  EXPECT_EQ(std::string::npos, shown.out.find('\x1b')) << shown.out;
  EXPECT_TRUE(sim_->journal({"\"command\": \"setoid"}).empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, RoundTrip,
                         ::testing::Values(Road{"MessageProtocolOkiv3", "spcmp", "okiv3"},
                                           Road{"MessageProtocolYeb", "spcmp", "yeb"},
                                           Road{"XmlOverHttps", "xml", "okiv4"}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace

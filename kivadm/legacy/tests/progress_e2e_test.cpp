// The older controller's shell run whole by kivadm against the simulated
// controller, over the message protocol and over the XML generation's HTTPS:
// progress texts and line clearing go to a terminal only, so a save or a
// restore whose output goes into a pipe or a file holds results only. After
// each run the controller's objects are checked in the simulator.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../../cli/tests/run_program.h"
#include "common/testing/temp_dir.h"
#include "sim_peer.h"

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

class LegacyProgress : public ::testing::TestWithParam<Road> {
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
  ProgramResult kivadm(const std::vector<std::string>& words, bool onTerminal) {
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
  std::string file(const std::string& name) const { return files_.path() + "/" + name; }

  kivtest::TempDir files_{"klpg"};
  simpeer::TempFolder tls_;
  std::unique_ptr<SimController> sim_;
  std::string host_;
  bool xml_ = false;
};

TEST_P(LegacyProgress, ProgressOnATerminalOnly) {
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
  const std::string saved = file("saved.cfg");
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
    ProgramResult r = kivadm(words, s.onTerminal);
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

INSTANTIATE_TEST_SUITE_P(Roads, LegacyProgress,
                         ::testing::Values(Road{"MessageProtocol", "spcmp", "okiv3"},
                                           Road{"XmlOverHttps", "xml", "okiv4"}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace

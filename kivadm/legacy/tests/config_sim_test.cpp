// getconfig -f, an edit, config -c -f and config -f -p against the
// simulated older controller, on the message-protocol cards (static
// dictionary) and on the XML generation (getoid and setoid texts).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/testing/temp_dir.h"
#include "legacy/libkiv.h"
#include "legacy/shell/kivadmxt.h"
#include "legacy/shell/spadm.h"
#include "sim_peer.h"

using namespace kivlegacy;
using simpeer::digestOf;
using simpeer::field;
using simpeer::SimController;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class ConfigSim : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<SimController>("spcmp", "", std::vector<std::string>{"--user", "root", "--password", "pw"});
    ASSERT_TRUE(sim_->ok());
    sim_->card(GetParam());
    kivtest::TempTemplate tmpl("kl41simXXXXXX");
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    pLibkiv = nullptr;
  }
  void TearDown() override {
    (void)!system(("rm -rf " + dir_).c_str());
    while (libkivInitializeCount() > 0) libkivUninit();
    g_spadmGeneratingConfigFile = false;
  }
  int run(std::vector<std::string> rest, std::string* out = nullptr) {
    std::vector<std::string> words = {"kivadm", "-r", sim_->addr(), "-u", "root", "-p", "pw"};
    words.insert(words.end(), rest.begin(), rest.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    int st = kivadmxtExecute(static_cast<int>(words.size()), argv.data());
    std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return st;
  }
  // The values the controller was given: object writes and setoid texts.
  std::vector<std::string> written() {
    std::vector<std::string> w;
    for (const auto& line : sim_->journal({"\"event\": \"frame\""})) {
      if (field(line, "op") == "\"write\"")
        w.push_back(field(line, "group") + "." + field(line, "object") + "." + field(line, "index") + "=" +
                    field(line, "value"));
      std::string cmd = field(line, "command");
      if (cmd.rfind("\"setoid", 0) == 0) w.push_back(cmd + (field(line, "check") == "true" ? " check" : ""));
    }
    return w;
  }
  std::unique_ptr<SimController> sim_;
  std::string dir_;
};

TEST_P(ConfigSim, FileRoundTrip) {
  const bool xml = std::string(GetParam()) == "okiv4";
  const std::string cfg = dir_ + "/cfg.ini";
  std::string out;
  ASSERT_EQ(0, run({"getconfig", "-f", cfg}, &out)) << out;
  const std::string original = readFile(cfg);
  EXPECT_NE(std::string::npos, original.find("[cfgUserAdmin]\n#cfgUserAdminIndex=1\n"));
  EXPECT_NE(std::string::npos, original.find("cfgUserAdminUserName=operator\n"));
  EXPECT_NE(std::string::npos, original.find("#cfgUserAdminPassword=\n"));
  // Objects after unnamed ones of their group are saved as well.
  EXPECT_NE(std::string::npos, original.find("#idPcmciaInfo=\nidKivMisc=\n"));
  EXPECT_NE(std::string::npos, original.find("cfgUserAdminPageModemPort=0\ncfgUserAdminType=0\n"));
  EXPECT_NE(std::string::npos,
            original.find("[cfgOobSnmp]\ncfgOobSnmpTrapsEnable=FALSE\ncfgOobSnmpAgentEnable=FALSE\n"));
  EXPECT_EQ(std::string::npos, original.find("Capabilities="));

  // An edit, and a password for the second user.
  std::string edited = replaced(original, "cfgOobSnmpAgentEnable=FALSE", "cfgOobSnmpAgentEnable=TRUE");
  const size_t second = edited.find("cfgUserAdminUserName=operator\n");
  ASSERT_NE(std::string::npos, second);
  edited.replace(edited.find("#cfgUserAdminPassword=\n", second), 23, "cfgUserAdminPassword=secret1\n");
  writeFile(cfg, edited);

  sim_->clear();
  ASSERT_EQ(0, run({"config", "-c", "-f", cfg}, &out)) << out;
  EXPECT_EQ(out.size() - 41, out.rfind("Configuration file validated successfully"));
  // The XML generation judges each key on the controller (setoid -c); the
  // message protocol judges them here and sends nothing.
  const auto checked = written();
  if (xml)
    EXPECT_LT(50u, checked.size());
  else
    EXPECT_EQ(std::vector<std::string>{}, checked);
  for (const auto& w : checked) EXPECT_NE(std::string::npos, w.find(" check")) << w;  // judged only

  sim_->clear();
  ASSERT_EQ(0, run({"config", "-f", cfg, "-p"}, &out)) << out;
  EXPECT_NE(std::string::npos, out.find("Configuration completed\n"));
  // The password went as its digest, never in the clear; the controller's
  // journal shows it masked and the controller holds the digest.
  bool sawPassword = false;
  for (const auto& w : written()) {
    EXPECT_EQ(std::string::npos, w.find("secret1")) << w;
    if (w.find(xml ? "cfgUserAdminPassword" : "8.4.2=") != std::string::npos) {
      sawPassword = true;
      EXPECT_TRUE(std::regex_search(
          w, std::regex(xml ? "-i 2 -o cfgUserAdminPassword \\*{8}\"( check)?$" : "^8\\.4\\.2=\"\\*{8}\"$")))
          << w;
    }
  }
  EXPECT_TRUE(sawPassword);
  EXPECT_EQ(digestOf("secret1"), sim_->object(8, 4, 2));
  // Existing entries keep their key objects: no user name is rewritten.
  for (const auto& w : written()) {
    EXPECT_FALSE(xml ? w.find("-o cfgUserAdminUserName") != std::string::npos : w.rfind("8.3.", 0) == 0) << w;
    EXPECT_FALSE(xml ? w.find("-o cfgTrapsDestIpAddr") != std::string::npos : w.rfind("9.3.", 0) == 0) << w;
  }
  // -p took the secret line out and left every other line.
  EXPECT_EQ(replaced(edited, "cfgUserAdminPassword=secret1\n", ""), readFile(cfg));
  // Read back: the same configuration, with the edit.
  const std::string again = dir_ + "/again.ini";
  ASSERT_EQ(0, run({"getconfig", "-f", again}));
  EXPECT_EQ(replaced(original, "cfgOobSnmpAgentEnable=FALSE", "cfgOobSnmpAgentEnable=TRUE"), readFile(again));
  EXPECT_EQ("TRUE", sim_->object(12, 3, 0));
}

TEST_P(ConfigSim, ObjectModeHashesPasswords) {
  const bool xml = std::string(GetParam()) == "okiv4";
  sim_->clear();
  std::string out;
  ASSERT_EQ(0, run({"config", "-g", "cfgUserAdmin", "-i", "2", "-o", "cfgUserAdminPassword", "password"}, &out)) << out;
  EXPECT_EQ("Object value successfully modified\n", out);
  auto w = written();
  ASSERT_EQ(1u, w.size());
  // The journal masks the digest (in every field); the controller holds it.
  EXPECT_EQ(xml ? "\"setoid -g cfgUserAdmin -i 2 -o cfgUserAdminPassword ********\"" : "8.4.2=\"********\"", w[0]);
  const std::string digest = "5F4DCC3B5AA765D61D8327DEB882CF99";
  std::string digestBytes;  // the digest's text as the request bytes' hexadecimal show it
  for (char c : digest) {
    digestBytes += "0123456789abcdef"[(c >> 4) & 0xF];
    digestBytes += "0123456789abcdef"[c & 0xF];
  }
  for (const auto& line : sim_->journal()) {
    EXPECT_EQ(std::string::npos, line.find(digest)) << line;
    EXPECT_EQ(std::string::npos, line.find(digestBytes)) << line;
  }
  EXPECT_EQ("5F4DCC3B5AA765D61D8327DEB882CF99", sim_->object(8, 4, 2));
  // Quotes, apostrophes and backslashes arrive as typed.
  ASSERT_EQ(0, run({"config", "-g", "cfgSerial", "-o", "cfgSerialConsoleCommand", "say \"hi\" it's c:\\x"}));
  EXPECT_EQ("say \"hi\" it's c:\\x", sim_->object(14, 8, 0));
  EXPECT_EQ(33, run({"config", "-g", "cfgSerial", "-o", "cfgSerialConsoleCommand", "a\rb"}));
}

TEST_P(ConfigSim, ValidationFailureWritesNothing) {
  const std::string cfg = dir_ + "/cfg.ini";
  ASSERT_EQ(0, run({"getconfig", "-f", cfg}));
  std::string text = readFile(cfg);
  text = replaced(text, "cfgOobSnmpAgentEnable=FALSE", "cfgOobSnmpAgentEnable=maybe");
  writeFile(cfg, text);
  int line = 1;
  for (size_t i = 0; i < text.find("cfgOobSnmpAgentEnable=maybe"); ++i) line += text[i] == '\n';
  sim_->clear();
  std::string out;
  // The message-protocol cards judge it here and name the line; the XML
  // generation's controller judges it and answers a firmware status.
  const bool xml = std::string(GetParam()) == "okiv4";
  EXPECT_EQ(xml ? 12 : 1004, run({"config", "-f", cfg}, &out));
  if (xml) {
    EXPECT_NE(std::string::npos, out.find("kivadm config: ERROR - Firmware: [0x0000000c] INVALID ARGUMENT\n"));
  } else {
    EXPECT_NE(std::string::npos, out.find("Problem exists on line " + std::to_string(line) + " of config file\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("invalid entry, expecting <0 | 1 | TRUE | FALSE>\n"));
  }
  for (const auto& w : written()) EXPECT_NE(std::string::npos, w.find(" check")) << w;
  // A new user goes to the first free entry; all 16 taken: 1006.
  writeFile(cfg, "[cfgUserAdmin]\ncfgUserAdminUserName=newbie\ncfgUserAdminEmailEnable=TRUE\n");
  sim_->clear();
  ASSERT_EQ(0, run({"config", "-f", cfg}, &out)) << out;
  EXPECT_EQ("newbie", sim_->object(8, 3, 3));
  EXPECT_EQ("TRUE", sim_->object(8, 23, 3));
  for (int i = 1; i <= 16; ++i)
    if (sim_->object(8, 3, i).empty()) sim_->setObject(8, 3, i, "u" + std::to_string(i));
  writeFile(cfg, "[cfgUserAdmin]\ncfgUserAdminUserName=late\n");
  EXPECT_EQ(1006, run({"config", "-f", cfg}, &out));
  EXPECT_NE(std::string::npos, out.find("ERROR: No free entry for section [cfgUserAdmin] at line 1.\n")) << out;
}

INSTANTIATE_TEST_SUITE_P(Generations, ConfigSim, ::testing::Values("okiv3", "okiv4"));

}  // namespace

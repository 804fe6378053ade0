// The group accessors end to end: the controller interface started with the
// stand-in libqzhipm.so.9 over the simulated controller (a state of its own in
// a temporary folder). Values written are read back after a fresh start (a
// new private block, so nothing comes from a group cache); whole groups read
// the simulator's seeded values.
#include "common/testing/temp_dir.h"
#include "accessors/group_accessors.h"
#include "accessors/syscore.h"
#include "kivcommon/tracelog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

typedef AccessorStatus (*Getter)(char*, uint16_t);

class GroupAccessorsEndToEnd : public ::testing::Test {
 protected:
  // mkdtemp replaces the X characters in place, so dir names the real folder only after the call.
  // The state path has to be in the environment before restart() starts the interface.
  void SetUp() override {
    kivtest::TempTemplate dir("kivaccXXXXXX");
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    setenv("KIV_SIM_STATE", (dir_ + "/controller.state").c_str(), 1);
    restart();
  }
  // This runs even when SetUp stopped early, so the interface may not be up. It is shut down
  // before the folder holding its state is removed.
  void TearDown() override {
    if (g_pKivIpmi) FwcoreUninit();
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE() << rm;
  }
  // Serves as both first start and restart, which is why a missing interface is accepted. A failed
  // ASSERT leaves this helper but not the test that called it.
  void restart() {
    if (g_pKivIpmi) FwcoreUninit();
    ASSERT_EQ(FwcoreInit(), 0u);
  }
  // A failure comes back as "status N", so a mismatch shows the code and an empty value can't be
  // confused with an error. The 600 bytes leave room for a 512-character share name and its
  // terminator.
  static std::string get(Getter g) {
    char buffer[600];
    AccessorStatus rc = g(buffer, sizeof buffer);
    return rc ? "status " + std::to_string(rc) : std::string(buffer);
  }
  std::string dir_;
};

TEST_F(GroupAccessorsEndToEnd, WholeGroupsReadTheControllersValues) {
  // The name is carried along because a function pointer says nothing useful in a failure message.
  // The escape key's expected value is two characters, a caret and one backslash.
  const struct {
    const char* name;
    Getter get;
    const char* value;
  } cases[] = {
      {"SerialEnabled", SerialEnabled, "1"},
      {"SerialGetShellType", SerialGetShellType, "0"},
      {"SerialRedirectEnabled", SerialRedirectEnabled, "0"},
      {"SerialGetIdleTimeout", SerialGetIdleTimeout, "300"},
      {"SerialGetBaudRate", SerialGetBaudRate, "115200"},
      {"SerialAuthDisabled", SerialAuthDisabled, "0"},
      {"SerialGetEscKey", SerialGetEscKey, "^\\"},
      {"SerialGetHistBufferSize", SerialGetHistBufferSize, "8192"},
      {"SerialGetConsoleLoginCommand", SerialGetConsoleLoginCommand, ""},
      {"WebserverEnabled", WebserverEnabled, "1"},
      {"WebserverGetMaxConnections", WebserverGetMaxConnections, "4"},
      {"WebserverGetIdleTimeout", WebserverGetIdleTimeout, "1800"},
      {"WebserverGetHttpPortNumber", WebserverGetHttpPortNumber, "80"},
      {"WebserverGetHttpsPortNumber", WebserverGetHttpsPortNumber, "443"},
      {"TelnetGetIdleTimeout", TelnetGetIdleTimeout, "1800"},
      {"SshGetIdleTimeout", SshGetIdleTimeout, "1800"},
      {"SshGetPortNumber", SshGetPortNumber, "22"},
      {"KivadmGetIdleTimeout", KivadmGetIdleTimeout, "300"},
      {"KivadmGetMaxConnections", KivadmGetMaxConnections, "4"},
      {"SmtpGetServerIpAddress", SmtpGetServerIpAddress, "192.0.2.25"},
      {"ConsredGetKMPortNumber", ConsredGetKMPortNumber, "5900"},
      {"ConsredGetVideoPortNumber", ConsredGetVideoPortNumber, "5901"},
      {"VirtMedGetPortNumber", VirtMedGetPortNumber, "3668"},
      {"VirtMediaGetSslPortNumber", VirtMediaGetSslPortNumber, "3670"},
      {"VMediaSharingGetEnable", VMediaSharingGetEnable, "0"},
      {"LocalConsredDisabled", LocalConsredDisabled, "0"},
      {"LocalCfgDisabled", LocalCfgDisabled, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(get(c.get), c.value) << c.name;
}

TEST_F(GroupAccessorsEndToEnd, WritesReachTheControllerAndOnlyTheirField) {
  // ASSERT is used for the writes because the reads further down mean nothing if one of them
  // failed.
  ASSERT_EQ(WebserverSetHttpsPortNumber("8443"), 0u);
  ASSERT_EQ(SerialSetEscKey("^]"), 0u);
  ASSERT_EQ(VirtMedSetImagePath("/srv/images"), 0u);
  ASSERT_EQ(VMediaSharingSetShareName("//files/share"), 0u);
  ASSERT_EQ(VMediaSharingSetUserName("alice"), 0u);
  ASSERT_EQ(ConsredSetAccessPriv("3"), 0u);
  ASSERT_EQ(LocalCfgDisable("1"), 0u);
  // Without this the values could come from a group cache and would not show that the controller
  // holds them.
  restart();
  EXPECT_EQ(get(WebserverGetHttpsPortNumber), "8443");
  // The HTTP port and, below, the baud rate share a group with a field just written. They must
  // keep their seeded values, which shows that the write's mask protected them.
  EXPECT_EQ(get(WebserverGetHttpPortNumber), "80");
  EXPECT_EQ(get(SerialGetEscKey), "^]");
  EXPECT_EQ(get(SerialGetBaudRate), "115200");
  EXPECT_EQ(get(VirtMedGetImagePath), "/srv/images");
  EXPECT_EQ(get(VMediaSharingGetShareName), "//files/share");
  EXPECT_EQ(get(VMediaSharingGetUserName), "alice");
  EXPECT_EQ(get(ConsredGetAccessPriv), "3");
  EXPECT_EQ(get(LocalCfgDisabled), "1");
}

TEST_F(GroupAccessorsEndToEnd, AFileSharePasswordNeverReachesTheTrace) {
  const std::string secret = "Kp4-share-secret";
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  TraceLogSetComponent(TRACE_LEVEL_ALL);
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  testing::internal::CaptureStdout();
  AccessorStatus rc = VMediaSharingSetPassword(secret.c_str());
  // A second write without a secret, run with the same trace settings.
  AccessorStatus user = VMediaSharingSetUserName("bob");
  std::string out = testing::internal::GetCapturedStdout();
  // Tracing is switched off before the checks so that it doesn't stay on for later tests.
  TraceLogSetLevel(0);
  TraceLogSetTarget(0);
  EXPECT_EQ(rc, 0u);
  EXPECT_EQ(user, 0u);
  // Without this check an empty trace would pass the search below.
  EXPECT_NE(out.find("DEBUG:"), std::string::npos) << "the trace was on";
  // No byte run of the password, as text or as hexadecimal in either case.
  static const char up[] = "0123456789ABCDEF", low[] = "0123456789abcdef";
  // A window of four characters slides over the 16-character password, 13 positions in all, so a
  // partial leak is found too. The first window, "Kp4-", is searched as text, as 4B70342D, as
  // 4b70342d and in both cases with a space after each byte. Windows such as "shar" and "secr"
  // also match ordinary lower-case words, so a trace message containing "share" or "secret" would
  // fail this test.
  for (size_t i = 0; i + 4 <= secret.size(); ++i) {
    std::string part = secret.substr(i, 4), hu, hl, hus, hls;
    for (unsigned char c : part) {
      hu += {up[c >> 4], up[c & 15]};
      hl += {low[c >> 4], low[c & 15]};
      hus += {up[c >> 4], up[c & 15], ' '};
      hls += {low[c >> 4], low[c & 15], ' '};
    }
    for (const std::string& p : {part, hu, hl, hus, hls}) EXPECT_EQ(out.find(p), std::string::npos) << p;
  }
}

}  // namespace

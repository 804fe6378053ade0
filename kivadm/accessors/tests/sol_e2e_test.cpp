// The serial-over-LAN accessors end to end: the stand-in libqzhipm.so.9 over
// the simulated controller (a state of its own in a temporary folder); values
// written are read back after a fresh start of the controller interface.
#include "accessors/sol.h"
#include "accessors/syscore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

typedef AccessorStatus (*Getter)(char*, uint16_t);

class SolEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the trailing X's, so the template has to be a
    // writable array.
    char dir[] = "/tmp/kivsolXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // Set before restart(), so that the interface comes up on this test's state file.
    setenv("KIV_SIM_STATE", (dir_ + "/controller.state").c_str(), 1);
    restart();
  }
  void TearDown() override {
    // The interface is shut down before the folder with its state file is deleted.
    if (g_pKivIpmi) FwcoreUninit();
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE() << rm;
  }
  // A non-null g_pKivIpmi counts as a running interface, which is shut down first so that
  // FwcoreInit starts anew and later reads come from the stored state.
  void restart() {
    if (g_pKivIpmi) FwcoreUninit();
    ASSERT_EQ(FwcoreInit(), 0u);
  }
  // A failure becomes text as well, so one comparison covers both outcomes: a return of 11 reads
  // as "status 11".
  static std::string get(Getter g) {
    char buffer[32];
    AccessorStatus rc = g(buffer, sizeof buffer);
    return rc ? "status " + std::to_string(rc) : std::string(buffer);
  }
  std::string dir_;
};

TEST_F(SolEndToEnd, SeededValuesAreRead) {
  EXPECT_EQ(get(SolEnabled), "1");
  EXPECT_EQ(get(SolGetBaudRate), "115200");
  EXPECT_EQ(get(SolGetChannelPrivilegeLimit), "4");
  EXPECT_EQ(get(SolGetAccumulateInterval), "12");
  EXPECT_EQ(get(SolGetSendThreshold), "96");
}

// The refused values follow accepted ones for the same settings, so reading 57600, 3 and 200 after
// the restart shows that 4800, 5 and 256 replaced nothing.
TEST_F(SolEndToEnd, WritesAreReadBackAndRefusalsChangeNothing) {
  EXPECT_EQ(SolEnable("0"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SolSetBaudRate("57600"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SolSetChannelPrivilegeLimit("3"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SolSetAccumulateInterval("20"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SolSetSendThreshold("200"), ACCESSOR_SUCCESS);
  EXPECT_EQ(SolSetBaudRate("4800"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(SolSetChannelPrivilegeLimit("5"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(SolSetSendThreshold("256"), ACCESSOR_INTERFACE_FAILED);
  restart();
  EXPECT_EQ(get(SolEnabled), "0");
  EXPECT_EQ(get(SolGetBaudRate), "57600");
  EXPECT_EQ(get(SolGetChannelPrivilegeLimit), "3");
  EXPECT_EQ(get(SolGetAccumulateInterval), "20");
  EXPECT_EQ(get(SolGetSendThreshold), "200");
}

}  // namespace

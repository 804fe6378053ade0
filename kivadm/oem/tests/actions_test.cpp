// Controller actions, the firmware rollback and update status and the POST
// result over a scripted library.
#include "token_fixture.h"
#include "oem/kivactions.h"
#include "oem/kivextcfg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using faketok::Answer;
using faketok::Bytes;
using faketok::lib;

namespace {

// Tests prepare lib(), the scripted library, with readiness flags, token contents or failing
// answers, call a slot through t(), and then inspect the requests that lib() recorded.
// faketok::reset() starts a new case inside one test.
class Actions : public faketok::TokenTest {
 protected:
};

// The call takes two handles because a slot is looked up in the first and given the second. A null
// argument can thus be tested while the slot itself still comes from a valid table.
struct ActionCase {
  const char* name;
  std::function<KivIpmiStatus(KivIpmi*, KivIpmi*)> call;  // slots, argument
  uint8_t code, index;
  bool readinessTest;
};

// The last column is false for the two actions that must go out without asking for readiness. The
// alert slot has three rows because its destination travels as the token index, while the other
// actions use index 0.
const ActionCase kActions[] = {
    {"kivHardReset", [](KivIpmi* t, KivIpmi* a) { return t->kivHardReset(a); }, 0x01, 0, true},
    {"kivSoftReset", [](KivIpmi* t, KivIpmi* a) { return t->kivSoftReset(a); }, 0x02, 0, true},
    {"kivGracefulReset", [](KivIpmi* t, KivIpmi* a) { return t->kivGracefulReset(a); }, 0x03, 0, true},
    {"kivResetCfgToDefault", [](KivIpmi* t, KivIpmi* a) { return t->kivResetCfgToDefault(a); }, 0x04, 0, true},
    {"kivClearKivlog", [](KivIpmi* t, KivIpmi* a) { return t->kivClearKivlog(a); }, 0x05, 0, true},
    {"kivClearCoredump", [](KivIpmi* t, KivIpmi* a) { return t->kivClearCoredump(a); }, 0x06, 0, true},
    {"kivStartFwupdatePhase1", [](KivIpmi* t, KivIpmi* a) { return t->kivStartFwupdatePhase1(a); }, 0x07, 0, true},
    {"kivStartFwUpdatePhase2", [](KivIpmi* t, KivIpmi* a) { return t->kivStartFwUpdatePhase2(a); }, 0x08, 0, false},
    {"kivTestEmailAlert 1", [](KivIpmi* t, KivIpmi* a) { return t->kivTestEmailAlert(a, 1); }, 0x09, 1, true},
    {"kivTestEmailAlert 3", [](KivIpmi* t, KivIpmi* a) { return t->kivTestEmailAlert(a, 3); }, 0x09, 3, true},
    {"kivTestEmailAlert 4", [](KivIpmi* t, KivIpmi* a) { return t->kivTestEmailAlert(a, 4); }, 0x09, 4, true},
    {"kivGenerateCsr", [](KivIpmi* t, KivIpmi* a) { return t->kivGenerateCsr(a); }, 0x0A, 0, true},
    {"kivClrAsrScreen", [](KivIpmi* t, KivIpmi* a) { return t->kivClrAsrScreen(a); }, 0x0B, 0, true},
    {"kivVmDisconnect", [](KivIpmi* t, KivIpmi* a) { return t->kivVmDisconnect(a); }, 0x0C, 0, true},
    {"kivStartTftpFwUpdate", [](KivIpmi* t, KivIpmi* a) { return t->kivStartTftpFwUpdate(a); }, 0x0E, 0, true},
    {"kivResetVmkeySize", [](KivIpmi* t, KivIpmi* a) { return t->kivResetVmkeySize(a); }, 0x0F, 0, false},
};

// One token write image: u16 total, header byte 1, u16 mask 1, the byte.
Bytes image(uint8_t byte) { return Bytes{6, 0, 1, 1, 0, byte}; }

// Runs each row with the controller ready and not ready. A ready controller must get exactly one
// write with the row's code and index, and so must one that is not ready if the row is exempt from
// the test.
TEST_F(Actions, EachActionWritesItsCodeWithAndWithoutReadiness) {
  for (const auto& c : kActions) {
    for (bool controllerReady : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (controllerReady ? " ready" : " not ready"));
      faketok::reset();
      // The two values differ in bit 3 only, and clearing it is enough to make the slots report
      // not ready.
      lib().readyFlags = controllerReady ? 0x0F : 0x07;
      KivIpmiStatus rc = c.call(t(), t());
      if (!controllerReady && c.readinessTest) {
        EXPECT_EQ(rc, KIV_IPMI_NOT_READY);
        EXPECT_TRUE(lib().calls.empty()) << "nothing is sent";
        continue;
      }
      EXPECT_EQ(rc, KIV_IPMI_SUCCESS);
      ASSERT_EQ(lib().calls.size(), 1u);
      const auto& w = lib().calls[0];
      EXPECT_TRUE(w.write);
      EXPECT_EQ(w.token, KIV_TOKEN_ACTION);
      EXPECT_EQ(w.index, c.index);
      EXPECT_EQ(w.image, image(c.code));
      // Exempt actions must not even ask, so the count is checked as well as the result.
      EXPECT_EQ(lib().readyCalls, c.readinessTest ? 1 : 0);
    }
  }
}

TEST_F(Actions, RefusalsAndControllerFailures) {
  // 0 and 5 are the nearest values outside the accepted 1 to 4, and 255 is the largest a byte can
  // hold.
  for (uint8_t destination : {0, 5, 255}) {
    faketok::reset();
    EXPECT_EQ(t()->kivTestEmailAlert(t(), destination), KIV_IPMI_INVALID_INPUT) << int(destination);
    EXPECT_TRUE(lib().calls.empty());
  }
  for (const auto& c : kActions) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(t(), nullptr), KIV_IPMI_INVALID_INPUT);
    faketok::reset();
    // Only 10CBh is told apart here: it becomes KIV_IPMI_SD_ABSENT, while 10C1h below becomes the
    // general KIV_IPMI_COMMAND_FAILED.
    lib().script.push_back(Answer{0x10CB, false, {}});  // absent
    EXPECT_EQ(c.call(t(), t()), KIV_IPMI_SD_ABSENT);
    faketok::reset();
    lib().script.push_back(Answer{0x10C1, false, {}});
    EXPECT_EQ(c.call(t(), t()), KIV_IPMI_COMMAND_FAILED);
  }
}

TEST_F(Actions, RollbackWritesTheCallersByteToF1WithoutReadiness) {
  lib().readyFlags = 0x07;
  // 5Ah is neither 0 nor 1, so a slot that turned its argument into a flag would fail the image
  // comparison below.
  EXPECT_EQ(t()->getKivFwUpdateRollback(t(), 0x5A), KIV_IPMI_SUCCESS);
  ASSERT_EQ(lib().calls.size(), 1u);
  EXPECT_EQ(lib().calls[0].token, KIV_TOKEN_FW_UPDATE_STATUS);
  EXPECT_EQ(lib().calls[0].index, 0);
  EXPECT_EQ(lib().calls[0].image, image(0x5A));
  EXPECT_EQ(lib().readyCalls, 0);

  // The action slots turn this same answer into KIV_IPMI_SD_ABSENT, so rollback needs its own
  // mapping.
  lib().script.push_back(Answer{0x10CB, false, {}});
  EXPECT_EQ(t()->getKivFwUpdateRollback(t(), 1), KIV_IPMI_COMMAND_FAILED) << "absent gives 11 here";
  EXPECT_EQ(t()->getKivFwUpdateRollback(nullptr, 1), KIV_IPMI_INVALID_INPUT);
}

TEST_F(Actions, FirmwareUpdateStatusIsReadEveryTimeWithoutReadiness) {
  Bytes status = {0x10, 0x00, 0x06, 0x40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  lib().tokens[{0xF1, 0}] = status;
  lib().readyFlags = 0x07;
  uint8_t out[16];
  for (int round = 0; round < 2; ++round) {
    // Refilled in each round, so the second comparison cannot pass on bytes left by the first.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(t()->getKivFwUpdateStatus(t(), reinterpret_cast<FwUpdateStatusRecord*>(out)), KIV_IPMI_SUCCESS);
    EXPECT_EQ(Bytes(out, out + 16), status);
  }
  // Two rounds of two requests make 4; a cached second round would leave the count at 2.
  EXPECT_EQ(lib().readsOf(0xF1), 4u) << "a header and one chunk per read, not cached";
  EXPECT_EQ(lib().readyCalls, 0);
  EXPECT_EQ(t()->getKivFwUpdateStatus(t(), nullptr), KIV_IPMI_INVALID_INPUT);
}

TEST_F(Actions, PostResultIsZeroedThenRead) {
  // One byte longer than the result, as a guard that shows a write past the end.
  uint8_t out[KIV_POST_RESULT_SIZE + 1];
  std::memset(out, 0xEE, sizeof out);
  // Three bytes are stored for a 251-byte result, so bytes 3 to 250 can be 0 only if the slot
  // cleared them.
  lib().tokens[{0xF0, 0}] = Bytes{1, 2, 3};
  EXPECT_EQ(t()->getKivPostResult(t(), out), KIV_IPMI_SUCCESS);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[KIV_POST_RESULT_SIZE - 1], 0);
  EXPECT_EQ(out[KIV_POST_RESULT_SIZE], 0xEE) << "nothing past the 251 bytes";

  lib().readyFlags = 0x07;
  EXPECT_EQ(t()->getKivPostResult(t(), out), KIV_IPMI_NOT_READY);
  // The controller is still not ready here, so this also shows that the null pointer is refused
  // ahead of the readiness test.
  EXPECT_EQ(t()->getKivPostResult(t(), nullptr), KIV_IPMI_INVALID_INPUT);
}

}  // namespace

// The IPMI-over-LAN accessors against an in-process table: value slots that
// keep one value each (the channel refuses privilege 0), the community slots,
// the directory group read and the channel key slot.
#include "accessors/ipmi_lan.h"
#include "accessors/syscore.h"
#include "kivcommon/tracelog.h"
#include "record_slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs the LAN accessors against a table whose slots are small lambdas. The lambdas capture
// nothing, so what they store or report passes through the one object g: a test sets g, calls an
// accessor, then checks g or the returned text. SetUp restores the defaults before each test.
// failAd fails only the directory group read and fail the other slots, so a test can choose which
// step stops an accessor.
struct State {
  uint32_t chan = 0, priv = 4, pet = 0;
  std::string community = "public";
  int adReads = 0, keyWrites = 0;
  uint8_t keyId = 0;
  uint8_t key[20] = {};
  bool failAd = false, fail = false;
} g;

// Evaluated at each slot call, so a test can flip g.fail midway. Slots store or copy their value
// first, so a failing call still has its effect.
KivIpmiStatus rc() { return KivIpmiStatus(g.fail ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS); }

class IpmiLan : public ::testing::Test {
 protected:
  void SetUp() override {
    g = State{};
    t_.getLanChanState = [](KivIpmi*, uint32_t* v) {
      *v = g.chan;
      return rc();
    };
    t_.setLanChanState = [](KivIpmi*, uint32_t v) {
      g.chan = v;
      return rc();
    };
    t_.getLanChanPrivLimit = [](KivIpmi*, uint32_t* v) {
      *v = g.priv;
      return rc();
    };
    t_.setLanChanPrivLimit = [](KivIpmi*, uint32_t v) {
      // Refused before g.priv is touched. The return type is deduced, so both returns must have
      // the same type, hence the conversion.
      if (v == 0) return KivIpmiStatus(KIV_IPMI_INVALID_INPUT);
      g.priv = v;
      return rc();
    };
    t_.getPetState = [](KivIpmi*, uint32_t* v) {
      *v = g.pet;
      return rc();
    };
    t_.setPetState = [](KivIpmi*, uint32_t v) {
      g.pet = v;
      return rc();
    };
    t_.getLanPetCommunityName = [](KivIpmi*, char* c) {
      std::strcpy(c, g.community.c_str());
      return rc();
    };
    t_.setLanPetCommunityName = [](KivIpmi*, const char* c) {
      g.community = c;
      return rc();
    };
    t_.getKivAdCfg = [](KivIpmi*, AdCfgRecord*) {
      ++g.adReads;
      return KivIpmiStatus(g.failAd ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS);
    };
    t_.setChanSecurityKey = [](KivIpmi*, uint8_t id, const uint8_t* k) {
      ++g.keyWrites;
      g.keyId = id;
      std::memcpy(g.key, k, 20);
      return rc();
    };
  }
  // Declared before scope_, which holds its address: the table is built first and destroyed last.
  KivIpmi t_{};
  accdouble::TableScope scope_{&t_};
};

// Folds status and text into one comparable string. The '#' fill keeps text of an earlier call
// from passing as a fresh result; length may not exceed the 64 bytes of b.
std::string get(AccessorStatus (*f)(char*, uint16_t), uint16_t length = 64) {
  static char b[64];
  std::memset(b, '#', sizeof b);
  AccessorStatus s = f(b, length);
  return s ? "status " + std::to_string(s) : std::string(b);
}

TEST_F(IpmiLan, EnableChecksItsTextBeforeTheDirectoryGroupIsRead) {
  for (const char* t : {"yes", "01", "", "2"}) {
    EXPECT_EQ(IpmiLanEnable(t), ACCESSOR_BAD_ARGUMENT) << t;
  }
  EXPECT_EQ(IpmiLanEnable(nullptr), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(g.adReads, 0);
  EXPECT_EQ(IpmiLanEnable("1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(g.adReads, 1);
  EXPECT_EQ(g.chan, 1u);
  EXPECT_EQ(get(IpmiLanEnabled), "1");
  // Only the directory read fails now, so the unchanged channel state shows that the read comes
  // before the switch.
  g.failAd = true;
  EXPECT_EQ(IpmiLanEnable("0"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(g.chan, 1u);  // not switched
  g.chan = 2;
  EXPECT_EQ(get(IpmiLanEnabled), "0");
  // One byte cannot hold a digit and its NUL.
  EXPECT_EQ(get(IpmiLanEnabled, 1), "status 2");
}

TEST_F(IpmiLan, PrivilegeIsSentEvenAboveFourAndRefusedAtZeroByTheChannel) {
  EXPECT_EQ(IpmiLanSetPrivilege("0x4"), ACCESSOR_SUCCESS);
  EXPECT_EQ(g.priv, 4u);
  EXPECT_EQ(IpmiLanSetPrivilege("5"), ACCESSOR_SUCCESS);
  EXPECT_EQ(g.priv, 5u);
  // The accessor passes 0 on; the slot's refusal comes back as an interface failure, not as a bad
  // argument.
  EXPECT_EQ(IpmiLanSetPrivilege("0"), ACCESSOR_INTERFACE_FAILED);
  EXPECT_EQ(IpmiLanSetPrivilege(nullptr), ACCESSOR_BAD_ARGUMENT);
  g.priv = 3;
  EXPECT_EQ(get(IpmiLanGetPrivilege, 2), "3");
  g.priv = 15;
  // "15" needs three bytes with its NUL, while "3" above fitted in two.
  EXPECT_EQ(get(IpmiLanGetPrivilege, 2), "status 2");
  EXPECT_EQ(get(IpmiLanGetPrivilege, 3), "15");
  EXPECT_EQ(get(IpmiLanGetPrivilege, 1), "status 2");
}

TEST_F(IpmiLan, CommunityNameAndAlerts) {
  std::string c18(18, 'c'), c19(19, 'c');
  EXPECT_EQ(IpmiLanSetPetCommunityName(c19.c_str()), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(IpmiLanSetPetCommunityName(c18.c_str()), ACCESSOR_SUCCESS);
  // 18 characters need 19 bytes with the NUL.
  EXPECT_EQ(get(IpmiLanGetPetCommunityName, 18), "status 2");
  EXPECT_EQ(get(IpmiLanGetPetCommunityName, 19), c18);
  g.fail = true;
  // The slot copies the name out even when it fails, so this text survives only if the accessor
  // reads into a buffer of its own.
  char b[32] = "untouched";
  EXPECT_EQ(IpmiLanGetPetCommunityName(b, sizeof b), ACCESSOR_INTERFACE_FAILED);
  EXPECT_STREQ(b, "untouched");
  g.fail = false;
  EXPECT_EQ(IpmiLanAlertsEnable("1"), ACCESSOR_SUCCESS);
  EXPECT_EQ(get(IpmiLanAlertsEnabled), "1");
  EXPECT_EQ(IpmiLanAlertsEnable("true"), ACCESSOR_BAD_ARGUMENT);
}

TEST_F(IpmiLan, TheKeyIsWrittenWithIdOneAndNeverTraced) {
  uint8_t key[21];
  for (int i = 0; i < 21; ++i) key[i] = uint8_t(0xA0 + i);
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  TraceLogSetComponent(TRACE_LEVEL_ALL);
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  testing::internal::CaptureStdout();
  EXPECT_EQ(IpmiLanSetEncryptionKey(key, 19), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(IpmiLanSetEncryptionKey(nullptr, 20), ACCESSOR_BAD_ARGUMENT);
  // 275 is cut to 19 and so refused like the plain 19 above.
  EXPECT_EQ(IpmiLanSetEncryptionKey(key, 256 + 19), ACCESSOR_BAD_ARGUMENT);  // the low eight bits count
  EXPECT_EQ(g.keyWrites, 0);
  // A longer length is accepted, yet the slot copies just the first 20 bytes.
  EXPECT_EQ(IpmiLanSetEncryptionKey(key, 21), ACCESSOR_SUCCESS);
  g.fail = true;
  EXPECT_EQ(IpmiLanSetEncryptionKey(key, 20), ACCESSOR_INTERFACE_FAILED);
  std::string out = testing::internal::GetCapturedStdout();
  TraceLogSetLevel(0);
  TraceLogSetTarget(0);
  EXPECT_EQ(g.keyId, 1);
  EXPECT_EQ(std::memcmp(g.key, key, 20), 0);
  // Proves that tracing was on; without it the searches below would pass on empty output.
  EXPECT_NE(out.find("ASSERT FAILED"), std::string::npos);
  for (const char* form : {"A0 A1 A2", "a0 a1 a2", "A0A1A2", "a0a1a2"})
    EXPECT_EQ(out.find(form), std::string::npos) << out;
}

}  // namespace

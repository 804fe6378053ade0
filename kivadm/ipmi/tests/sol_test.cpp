// Serial over LAN slots against the simulated SOL parameter store.
#include "areas_fixture.h"
#include "ipmi/areas/ipmi_sol.h"

namespace areas {
namespace {

// Names that select the SOL writes and reads in the journal.
const char kSet[] = "QZHIPMSetSOLConfigurationParameter";
const char kGet[] = "QZHIPMGetSOLConfigurationParameter";

using Strs = std::vector<std::string>;

// Requests start with channel 1 and the parameter number. State is bit 0 of parameter 1, and 7
// does not count as on. Parameter 3 holds interval and threshold, so setting one must carry the
// other: threshold 60 over 0Ch 64h sends 0Ch 3Ch. A rate fills its whole parameter, so it needs no
// read and goes to 5 and then 6. Zero intervals, zero thresholds and unknown rates are refused
// before a read, privilege levels after it.
TEST_F(Areas, SolReadModifyWrite) {
  std::vector<RmwCase> cases = {
      {"state 1 over 02h", {{"sol.1.0", {0x02}}}, [](KivIpmi* t) { return t->setSolState(t, 1); }, 0, {"010103"}, 1},
      {"state 0 over 03h", {{"sol.1.0", {0x03}}}, [](KivIpmi* t) { return t->setSolState(t, 0); }, 0, {"010102"}, 1},
      {"state 7 clears", {{"sol.1.0", {0x03}}}, [](KivIpmi* t) { return t->setSolState(t, 7); }, 0, {"010102"}, 1},
      {"interval 0", {}, [](KivIpmi* t) { return t->setSolAccumInterval(t, 0); }, 4, {}, 0},
      {"interval 0x114 uses the low byte",
       {{"sol.3.0", {0x0C, 0x64}}},
       [](KivIpmi* t) { return t->setSolAccumInterval(t, 0x114); },
       0,
       {"01031464"},
       1},
      {"threshold 60",
       {{"sol.3.0", {0x0C, 0x64}}},
       [](KivIpmi* t) { return t->setSolSendThld(t, 60); },
       0,
       {"01030C3C"},
       1},
      {"threshold 0", {}, [](KivIpmi* t) { return t->setSolSendThld(t, 0); }, 4, {}, 0},
      {"rate 115200: non-volatile then volatile",
       {},
       [](KivIpmi* t) { return t->setSolBaudRate(t, 115200); },
       0,
       {"01050A", "01060A"},
       0},
      {"rate 9600", {}, [](KivIpmi* t) { return t->setSolBaudRate(t, 9600); }, 0, {"010506", "010606"}, 0},
      {"rate 4800", {}, [](KivIpmi* t) { return t->setSolBaudRate(t, 4800); }, 4, {}, 0},
      // The force-encryption and force-authentication bits stay as read.
      {"privilege 3 over C4h keeps bits 7-4",
       {{"sol.2.0", {0xC4}}},
       [](KivIpmi* t) { return t->setSolMinReqPriv(t, 3); },
       0,
       {"0102C3"},
       1},
      {"privilege 2 over 04h",
       {{"sol.2.0", {0x04}}},
       [](KivIpmi* t) { return t->setSolMinReqPriv(t, 2); },
       0,
       {"010202"},
       1},
      {"privilege 5: read, then refused",
       {{"sol.2.0", {0xC4}}},
       [](KivIpmi* t) { return t->setSolMinReqPriv(t, 5); },
       4,
       {},
       1},
      {"privilege 1: read, then refused", {}, [](KivIpmi* t) { return t->setSolMinReqPriv(t, 1); }, 4, {}, 1},
  };
  runCases(cases, kSet, kGet);
  // 9600 is the last accepted rate in the table, and its code 06h must be in both the non-volatile
  // and the volatile parameter.
  EXPECT_EQ(stored("sol.5.0"), Bytes{0x06});
  EXPECT_EQ(stored("sol.6.0"), Bytes{0x06});
  EXPECT_EQ(stored("sol.2.0"), Bytes{0xC4});  // the refused levels wrote nothing
}

TEST_F(Areas, SolReads) {
  KivIpmi* tb = t();
  // With every bit set the state must still read as 1, so the upper bits are masked off.
  setBytes("sol.1.0", {0xFF});
  setBytes("sol.2.0", {0xC4});
  setBytes("sol.3.0", {0x0C, 0x64});
  setBytes("sol.5.0", {0x09});
  uint32_t v = 0;
  uint8_t b = 0;
  EXPECT_EQ(tb->getSolState(tb, &v), 0u);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(tb->getSolMinReqPriv(tb, &v), 0u);
  EXPECT_EQ(v, 4u);  // bits 3-0
  EXPECT_EQ(tb->getSolAccumInterval(tb, &b), 0u);
  EXPECT_EQ(b, 0x0C);
  EXPECT_EQ(tb->getSolSendThld(tb, &b), 0u);
  EXPECT_EQ(b, 0x64);
  EXPECT_EQ(tb->getSolBaudRate(tb, &v), 0u);
  EXPECT_EQ(v, 57600u);
  // Each read asked for its data length plus the revision byte, on the LAN channel.
  EXPECT_EQ(requests(kGet), (Strs{"01010000", "01020000", "01030000", "01030000", "01050000"}));
  // Code 0 is a success with rate 0, unlike the serial channel, where code 0 ends in 13. Codes 4,
  // 11 and FFh lie outside the table and must leave the caller's 77 in place.
  const struct {
    uint8_t code;
    KivIpmiStatus rc;
    uint32_t rate;
  } codes[] = {{0, 0, 0},       {6, 0, 9600}, {7, 0, 19200}, {8, 0, 38400},
               {10, 0, 115200}, {4, 13, 77},  {11, 13, 77},  {0xFF, 13, 77}};
  for (const auto& c : codes) {
    setBytes("sol.5.0", {c.code});
    v = 77;
    EXPECT_EQ(tb->getSolBaudRate(tb, &v), c.rc) << int(c.code);
    EXPECT_EQ(v, c.rate) << int(c.code);
  }
  // Missing arguments: 4 before any call.
  clearJournal();
  EXPECT_EQ(tb->getSolBaudRate(tb, nullptr), 4u);
  EXPECT_EQ(tb->getSolState(nullptr, &v), 4u);
  EXPECT_EQ(tb->getSolAccumInterval(tb, nullptr), 4u);
  EXPECT_EQ(getSolCfgParam(tb->pPrivateData, 1, 0, 0, 1, nullptr), 4u);
  EXPECT_EQ(setSolCfgParam(tb->pPrivateData, 1, 1, nullptr), 4u);
  EXPECT_EQ(count(journal(), "typed "), 0u);
}

TEST_F(Areas, SolFailuresAndTimeOuts) {
  KivIpmi* tb = t();
  // A time-out on every attempt of a write: four calls, four pauses, 11.
  fault("typed 0C 21 - timeout 0 4");
  EXPECT_EQ(tb->setSolBaudRate(tb, 19200), 11u);
  // The four requests are the same non-volatile write; the volatile one, parameter 6, is not tried
  // after it has failed.
  EXPECT_EQ(requests(kSet), (Strs{"010507", "010507", "010507", "010507"}));
  EXPECT_EQ(g_sleeps, 4u);
  // The failed non-volatile write stops before the volatile one.
  clearJournal();
  fault("typed 0C 21 - cc D5 1");
  EXPECT_EQ(tb->setSolBaudRate(tb, 19200), 11u);
  EXPECT_EQ(requests(kSet), (Strs{"010507"}));
  EXPECT_EQ(g_sleeps, 4u);  // a completion code is not retried
  // A failed read writes nothing and leaves the out value alone.
  clearJournal();
  fault("typed 0C 22 - cc C1 1");
  // A valid state still needs the read, as the other bits of the byte must be kept.
  EXPECT_EQ(tb->setSolState(tb, 1), 11u);
  EXPECT_EQ(count(journal(), "cmd=21"), 0u);
  // The first plan was good for one call and is used up, so the getter needs its own.
  fault("typed 0C 22 - cc C1 1");
  uint32_t v = 9;
  EXPECT_EQ(tb->getSolState(tb, &v), 11u);
  EXPECT_EQ(v, 9u);
  // Three time-outs, then the answer.
  g_sleeps = 0;
  // Three time-outs leave the fourth and last attempt to succeed, one fewer than the four that end
  // in 11 above.
  fault("typed 0C 22 - timeout 3 3");
  EXPECT_EQ(tb->getSolState(tb, &v), 0u);
  EXPECT_EQ(g_sleeps, 3u);
}

}  // namespace
}  // namespace areas

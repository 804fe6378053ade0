// Serial channel slots against the simulated serial/modem parameter store and
// channel access of channel 3 (the default state's serial channel).
#include "areas_fixture.h"
#include "ipmi/areas/ipmi_serial.h"

namespace areas {
namespace {

// Call names by which the requests of writes and of reads are picked out of the journal.
const char kSet[] = "QZHIPMSetSerialConfigurationParameter";
const char kGet[] = "QZHIPMGetSerialConfigurationParameter";
using Strs = std::vector<std::string>;

// Each row gives the stored bytes, the call, its status, the expected write requests and the
// number of reads. A request is hex text: "031D6611" is channel 3, parameter 1Dh (29), then the
// data bytes 66h and 11h. The setters must change their own bits and send back the others as they
// were read.
TEST_F(Areas, SerialReadModifyWrite) {
  // 26h is line editing (20h), delete mode 01b in bits 3-2 (04h) and echo (02h), with handshake
  // (01h) off. 11h holds the output new-line sequence in the upper nibble and the input one in the
  // lower.
  const Bytes term = {0x26, 0x11};
  // For the switches 1 means on, while the rows with 0 or 2 turn them off. Echo off takes 26h to
  // 24h, so 64h is sent first and 24h second. Flow control replaces bits 7-6 and keeps bit 5: 80h
  // over 60h gives A0h. Connection mode replaces bits 2-0 and keeps bit 3: mode 1 over 0Ch gives
  // 09h. The bit rate differs in clearing the upper bits, so FAh becomes 09h and not F9h. A rate
  // of 4800 is refused with 4, but after the read.
  std::vector<RmwCase> cases = {
      // The four terminal switches: bit 6 set, then clear, with the same switch bits.
      {"echo on when already on",
       {{"serial.29.0", term}},
       [](KivIpmi* t) { return t->setSerialEchoCtrlState(t, 1); },
       0,
       {"031D6611", "031D2611"},
       1},
      {"echo 2 switches off",
       {{"serial.29.0", term}},
       [](KivIpmi* t) { return t->setSerialEchoCtrlState(t, 2); },
       0,
       {"031D6411", "031D2411"},
       1},
      {"handshake on",
       {{"serial.29.0", term}},
       [](KivIpmi* t) { return t->setSerialHandshakeState(t, 1); },
       0,
       {"031D6711", "031D2711"},
       1},
      {"handshake 2 off",
       {{"serial.29.0", {0x27, 0x11}}},
       [](KivIpmi* t) { return t->setSerialHandshakeState(t, 2); },
       0,
       {"031D6611", "031D2611"},
       1},
      {"line editing off",
       {{"serial.29.0", term}},
       [](KivIpmi* t) { return t->setSerialLineEditState(t, 0); },
       0,
       {"031D4611", "031D0611"},
       1},
      {"line editing 2 off",
       {{"serial.29.0", term}},
       [](KivIpmi* t) { return t->setSerialLineEditState(t, 2); },
       0,
       {"031D4611", "031D0611"},
       1},
      {"delete character",
       {{"serial.29.0", {0x2A, 0x11}}},
       [](KivIpmi* t) { return t->setSerialDelBkspState(t, 1); },
       0,
       {"031D6611", "031D2611"},
       1},
      {"delete 2: backspace-space-backspace",
       {{"serial.29.0", term}},
       [](KivIpmi* t) { return t->setSerialDelBkspState(t, 2); },
       0,
       {"031D6211", "031D2211"},
       1},
      // New-line sequences: one write, the other nibble and bit 6 kept.
      {"output sequence 3",
       {{"serial.29.0", {0x66, 0x12}}},
       [](KivIpmi* t) { return t->setSerialNewLineSeq(t, 3); },
       0,
       {"031D6632"},
       1},
      {"input sequence 2",
       {{"serial.29.0", term}},
       [](KivIpmi* t) { return t->setSerialInputNewLineSeq(t, 2); },
       0,
       {"031D2612"},
       1},
      // Bit rate and flow control (parameter 7).
      {"57600 clears the upper bits",
       {{"serial.7.0", {0x40, 0xFA}}},
       [](KivIpmi* t) { return t->setSerialBaudRate(t, 57600); },
       0,
       {"03074009"},
       1},
      {"4800 after the read",
       {{"serial.7.0", {0x40, 0x0A}}},
       [](KivIpmi* t) { return t->setSerialBaudRate(t, 4800); },
       4,
       {},
       1},
      {"flow XON/XOFF",
       {{"serial.7.0", {0x60, 0x0A}}},
       [](KivIpmi* t) { return t->setSerialFlowCtrl(t, 0x80); },
       0,
       {"0307A00A"},
       1},
      {"flow none",
       {{"serial.7.0", {0xE0, 0x0A}}},
       [](KivIpmi* t) { return t->setSerialFlowCtrl(t, 0x00); },
       0,
       {"0307200A"},
       1},
      // Connection mode keeps the upper bits.
      {"terminal mode over 81h",
       {{"serial.3.0", {0x81}}},
       [](KivIpmi* t) { return t->setSerialConnectMode(t, 4); },
       0,
       {"030384"},
       1},
      {"basic mode over 0Ch",
       {{"serial.3.0", {0x0C}}},
       [](KivIpmi* t) { return t->setSerialConnectMode(t, 1); },
       0,
       {"030309"},
       1},
  };
  runCases(cases, kSet, kGet);
  // Left by the last row for each parameter, basic mode and flow none, which shows that the writes
  // reached the store.
  EXPECT_EQ(stored("serial.3.0"), Bytes{0x09});
  EXPECT_EQ(stored("serial.7.0"), (Bytes{0x20, 0x0A}));
}

// One read serves both writes. The access byte 22h is sent back as read, and the last byte joins a
// selector in bits 7-6 with the level: 44h is non-volatile with level 4, 84h volatile with level
// 4. Level 0 is refused before the read.
TEST_F(Areas, SerialPrivilegeLimitNonVolatileThenVolatile) {
  std::vector<RmwCase> cases = {
      {"limit 4",
       {{"chanacc.3.nv", {0x22, 0x02}}, {"chanacc.3.v", {0x22, 0x02}}},
       [](KivIpmi* t) { return t->setSerialChanPrivLimit(t, 4); },
       0,
       {"032244", "032284"},
       1},
      {"limit 0", {}, [](KivIpmi* t) { return t->setSerialChanPrivLimit(t, 0); }, 4, {}, 0},
  };
  runCases(cases, "QZHIPMSetChannelAccessInfo", "QZHIPMGetChannelAccessInfo");
  // The selector bits are part of the request and are not stored, so both settings end as 04h.
  EXPECT_EQ(stored("chanacc.3.nv"), (Bytes{0x22, 0x04}));
  EXPECT_EQ(stored("chanacc.3.v"), (Bytes{0x22, 0x04}));
  uint32_t v = 0;
  // The upper nibble is filled to show that the reader returns the lower one alone: F3h gives 3.
  setBytes("chanacc.3.nv", {0x22, 0xF3});
  EXPECT_EQ(t()->getSerialChanPrivLimit(t(), &v), 0u);
  EXPECT_EQ(v, 3u);
  EXPECT_EQ(requests("QZHIPMGetChannelAccessInfo"), (Strs{"0340"}));  // the non-volatile setting
  // A failed first write leaves the volatile setting alone.
  clearJournal();
  // Makes the next call of function 06h, command 40h, which is the channel access write, end with
  // completion code D4h.
  fault("typed 06 40 - cc D4 1");
  EXPECT_EQ(t()->setSerialChanPrivLimit(t(), 2), 11u);
  EXPECT_EQ(requests("QZHIPMSetChannelAccessInfo").size(), 1u);
}

TEST_F(Areas, SerialReadsAndMalformedValues) {
  KivIpmi* tb = t();
  // Rows differ in which bits count. The mode is the lower three bits: F4h gives 4, while 000b,
  // 010b and 101b end in 12. The rate code is the lower nibble, so F9h is code 9, or 57600, and an
  // unknown code ends in 13. Flow control comes back in place, not shifted down: C5h gives C0h.
  // Delete mode 11b reads as 0, like the other setting, and does not fail.
  const struct {
    const char* name;
    const char* key;
    Bytes value;
    std::function<KivIpmiStatus(KivIpmi*, uint32_t*)> get;
    KivIpmiStatus rc;
    uint32_t out;
  } cases[] = {
      {"mode basic", "serial.3.0", {0x81}, [](KivIpmi* t, uint32_t* v) { return t->getSerialConnectMode(t, v); }, 0, 1},
      {"mode terminal",
       "serial.3.0",
       {0xF4},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialConnectMode(t, v); },
       0,
       4},
      {"mode 101b",
       "serial.3.0",
       {0x05},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialConnectMode(t, v); },
       12,
       77},
      {"mode 010b",
       "serial.3.0",
       {0x02},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialConnectMode(t, v); },
       12,
       77},
      {"mode 000b",
       "serial.3.0",
       {0x00},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialConnectMode(t, v); },
       12,
       77},
      {"rate code 5",
       "serial.7.0",
       {0x00, 0x05},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialBaudRate(t, v); },
       13,
       77},
      {"rate code 0",
       "serial.7.0",
       {0x00, 0x00},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialBaudRate(t, v); },
       13,
       77},
      {"rate code 9 under upper bits",
       "serial.7.0",
       {0x00, 0xF9},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialBaudRate(t, v); },
       0,
       57600},
      {"flow C0h passed up",
       "serial.7.0",
       {0xC5, 0x0A},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialFlowCtrl(t, v); },
       0,
       0xC0},
      {"flow 40h",
       "serial.7.0",
       {0x7F, 0x0A},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialFlowCtrl(t, v); },
       0,
       0x40},
      {"echo",
       "serial.29.0",
       {0x02, 0x00},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialEchoCtrlState(t, v); },
       0,
       1},
      {"handshake",
       "serial.29.0",
       {0xFE, 0x00},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialHandshakeState(t, v); },
       0,
       0},
      {"line editing",
       "serial.29.0",
       {0x20, 0x00},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialLineEditState(t, v); },
       0,
       1},
      {"delete 01b",
       "serial.29.0",
       {0x04, 0x00},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialDelBkspState(t, v); },
       0,
       1},
      {"delete 11b",
       "serial.29.0",
       {0x0C, 0x00},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialDelBkspState(t, v); },
       0,
       0},
      {"output sequence",
       "serial.29.0",
       {0x00, 0x52},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialNewLineSeq(t, v); },
       0,
       5},
      {"input sequence",
       "serial.29.0",
       {0x00, 0x52},
       [](KivIpmi* t, uint32_t* v) { return t->getSerialInputNewLineSeq(t, v); },
       0,
       2},
  };
  for (const auto& c : cases) {
    setBytes(c.key, c.value);
    // 77 is what the failing rows expect back: a getter must check the stored code before it
    // writes to the caller's value.
    uint32_t v = 77;
    EXPECT_EQ(c.get(tb, &v), c.rc) << c.name;
    EXPECT_EQ(v, c.out) << c.name;
  }
  // Every read asked the serial channel for its parameter, set 0, block 0.
  for (const auto& r : requests(kGet)) EXPECT_TRUE(r == "03030000" || r == "03070000" || r == "031D0000") << r;
  // The reads above have logged their calls. Without this the count of 0 below could not show that
  // missing arguments are refused before the controller is asked.
  clearJournal();
  EXPECT_EQ(tb->getSerialFlowCtrl(tb, nullptr), 4u);
  EXPECT_EQ(tb->setSerialFlowCtrl(nullptr, 0), 4u);
  // The shared parameter reader checks its buffer too, so the rule holds below the slots as well.
  EXPECT_EQ(getSerialCfgParam(tb->pPrivateData, 3, 0, 0, 1, nullptr), 4u);
  EXPECT_EQ(count(journal(), "typed "), 0u);
}

TEST_F(Areas, SerialFailureRoads) {
  KivIpmi* tb = t();
  setBytes("serial.29.0", {0x26, 0x11});
  // The first of the two terminal writes fails: no second write.
  fault("typed 0C 10 - cc D5 1");
  // Off needs the pair 64h, 24h; after the failed first write the stored bytes must be the old
  // ones.
  EXPECT_EQ(tb->setSerialEchoCtrlState(tb, 0), 11u);
  EXPECT_EQ(requests(kSet).size(), 1u);
  EXPECT_EQ(stored("serial.29.0"), (Bytes{0x26, 0x11}));
  // A time-out on every write attempt: 11 after four calls.
  clearJournal();
  // The counter is shared and adds up, so it is cleared before pauses are counted.
  g_sleeps = 0;
  fault("typed 0C 10 - timeout 0 4");
  EXPECT_EQ(tb->setSerialNewLineSeq(tb, 1), 11u);
  EXPECT_EQ(requests(kSet).size(), 4u);
  // One pause per attempt, the last included, although no further attempt follows it.
  EXPECT_EQ(g_sleeps, 4u);
  // A failed read writes nothing.
  clearJournal();
  fault("typed 0C 11 - cc C1 1");
  // 9600 is a valid rate, so the 11 comes from the read. Without the stored flow control byte the
  // setter has nothing to build its write from.
  EXPECT_EQ(tb->setSerialBaudRate(tb, 9600), 11u);
  EXPECT_EQ(requests(kSet).size(), 0u);
}

}  // namespace
}  // namespace areas

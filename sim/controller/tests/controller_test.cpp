// The simulated controller's core: state file, fault plans, dispatch and the
// raw road's checks of the fixed request values.
#include "sim/controller/controller.h"

#include "common/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace kivsim;

namespace {

// A state file in a folder of its own, removed when the test ends.
class TempState {
 public:
  // ASSERT cannot be used in a constructor, so a test goes on after a failure here.
  TempState() : dir_("kivsim") { EXPECT_FALSE(dir_.path().empty()); }
  // The file does not exist yet, so the first Session on this path seeds the default state. Lock
  // and journal land in the same folder and go with it.
  operator std::string() const { return dir_ / "state"; }

 private:
  kivtest::TempDir dir_;
};

KordiCmdBuffer rawRequest(uint8_t netfn, uint8_t cmd, const Bytes& data, uint32_t rspLen) {
  KordiCmdBuffer b;
  // Channel and reserved fields must be 0 to pass the checks, so a test spoils one field of an
  // otherwise valid request.
  std::memset(&b, 0, sizeof b);
  b.ReqType = 11;
  b.RsSA = 0x20;
  // The length counts the function and command bytes too: a request without data has 2.
  b.ReqDataLen = uint32_t(2 + data.size());
  b.RspDataLen = rspLen;
  // The function sits above the two LUN bits, which stay 0: 30h becomes C0h.
  b.ReqRspBuffer[0] = uint8_t(netfn << 2);
  b.ReqRspBuffer[1] = cmd;
  for (size_t i = 0; i < data.size(); ++i) b.ReqRspBuffer[2 + i] = data[i];
  return b;
}

}  // namespace

TEST(SimState, SerializeRoundTripKeepsValuesAndFaults) {
  State s = defaultState();
  Fault f;
  // The fields are road, function, command, first data byte, kind, value and count.
  ASSERT_TRUE(Fault::fromText("typed 04 2D 70 timeout 0 3", f));
  s.faults.push_back(f);
  State back;
  ASSERT_TRUE(State::parse(s.serialize(), back));
  // This compares keys and values only; the version stamps of the two maps may differ.
  EXPECT_EQ(back.kv, s.kv);
  ASSERT_EQ(back.faults.size(), 1u);
  EXPECT_EQ(back.faults[0].toText(), "typed 04 2D 70 timeout 0 3");
}

TEST(SimState, MalformedTextsAreRefused) {
  // Most texts spoil one field of a valid plan: an unknown road or kind, a function above 3Fh, a
  // data byte above FFh, a count of 0, a value that is not hexadecimal, or a word too many.
  const char* faults[] = {"",
                          "typed 04",
                          "road 04 2D - cc 0 1",
                          "raw 40 2D - cc 0 1",
                          "raw 04 2D 100 cc 0 1",
                          "raw 04 2D - nap 0 1",
                          "raw 04 2D - cc 0 0",
                          "raw 04 2D - cc zz 1",
                          "raw 04 2D - cc 0 1 x"};
  for (const char* t : faults) {
    Fault f;
    EXPECT_FALSE(Fault::fromText(t, f)) << t;
  }
  State s;
  EXPECT_FALSE(State::parse("novalue\n", s));
  // One bad fault line makes the whole state text unreadable.
  EXPECT_FALSE(State::parse("fault=raw\n", s));
  Bytes b;
  EXPECT_FALSE(fromHex("ABC", b));
  EXPECT_TRUE(fromHex("0a 1B", b));
  EXPECT_EQ(b, (Bytes{0x0A, 0x1B}));
}

TEST(SimDispatch, UnknownCommandAnswersC1AndFaultsCountDown) {
  State s = defaultState();
  Response r = dispatch(s, Request{0x2C, 0x77, {}});
  EXPECT_EQ(r.cc, 0xC1);
  Fault f;
  ASSERT_TRUE(Fault::fromText("typed 04 2D 70 timeout 0 2", f));
  s.faults.push_back(f);
  Fault fired;
  // Neither a wrong road nor a wrong first data byte may use up a firing, so both firings are left
  // for the matching requests below.
  EXPECT_FALSE(takeFault(s, Road::Raw, Request{0x04, 0x2D, {0x70}}, fired));
  EXPECT_FALSE(takeFault(s, Road::Typed, Request{0x04, 0x2D, {0x74}}, fired));
  EXPECT_TRUE(takeFault(s, Road::Typed, Request{0x04, 0x2D, {0x70}}, fired));
  EXPECT_TRUE(takeFault(s, Road::Typed, Request{0x04, 0x2D, {0x70}}, fired));
  EXPECT_FALSE(takeFault(s, Road::Typed, Request{0x04, 0x2D, {0x70}}, fired));
  // A plan that has fired its last time is removed, not kept with a count of 0.
  EXPECT_TRUE(s.faults.empty());
}

TEST(SimRaw, FixedRequestValuesAreChecked) {
  TempState dir;
  std::string path = dir;
  struct Case {
    const char* what;
    void (*spoil)(KordiCmdBuffer&);
  } cases[] = {
      {"request type", [](KordiCmdBuffer& b) { b.ReqType = 10; }},
      {"responder address", [](KordiCmdBuffer& b) { b.RsSA = 0x26; }},
      {"channel", [](KordiCmdBuffer& b) { b.ChannelNumber = 1; }},
      {"reserved field", [](KordiCmdBuffer& b) { b.Reserved2 = 1; }},
      {"request length", [](KordiCmdBuffer& b) { b.ReqDataLen = 41; }},
      {"LUN", [](KordiCmdBuffer& b) { b.ReqRspBuffer[0] |= 1; }},
  };
  for (const auto& c : cases) {
    KordiCmdBuffer req = rawRequest(0x30, 0x25, {}, 5), rsp;
    std::memset(&rsp, 0, sizeof rsp);
    c.spoil(req);
    // It ends with each pass and so gives up the lock. A second Session on this path while one is
    // alive would wait for ever, even in the same process.
    Session session(path);
    // The call itself succeeds; the refusal is the completion code CCh in the third byte of the
    // answer.
    EXPECT_EQ(runRaw(session, &req, &rsp), 1) << c.what;
    EXPECT_EQ(rsp.ReqRspBuffer[2], 0xCC) << c.what;
  }
  std::string j = journalRead(path);
  EXPECT_NE(j.find("refused=responder address"), std::string::npos) << j;
}

TEST(SimRaw, AnswerFillsTheResponseRecord) {
  TempState dir;
  std::string path = dir;
  KordiCmdBuffer req = rawRequest(0x30, 0x25, {}, 5), rsp;
  // The filler shows which fields were written: a Status of 0 below cannot be left over from
  // before the call.
  std::memset(&rsp, 0xEE, sizeof rsp);
  {
    Session session(path);
    EXPECT_EQ(runRaw(session, &req, &rsp), 1);
  }
  EXPECT_EQ(rsp.Status, 0u);
  EXPECT_EQ(rsp.IoctlDataStatus, 0u);
  // Function, command and completion code take 3 bytes, the data 2.
  EXPECT_EQ(rsp.RspDataLen, 5u);
  EXPECT_EQ(rsp.ReqRspBuffer[1], 0x25);
  EXPECT_EQ(rsp.ReqRspBuffer[2], 0x00);
  EXPECT_EQ(rsp.ReqRspBuffer[3], 0x02);  // default NIC selection
  // The state was saved and is seen by the next session.
  {
    Session session(path);
    // The change gives the map a new stamp, which makes the session save when the block ends.
    session.state().setU("oem.nic_selection", 7);
  }
  {
    // While file and mark still match, this session takes the state the process kept and does not
    // parse the file.
    Session session(path);
    EXPECT_EQ(session.state().getU("oem.nic_selection"), 7u);
  }
}

TEST(SimRaw, RawFaultsShapeTheResponse) {
  TempState dir;
  std::string path = dir;
  // The numbers are what the caller must find afterwards. EE marks a field left alone, a length of
  // 3 an error answer without data, and C8h is the 200 reported in place of 5.
  struct Case {
    const char* plan;
    int ret;
    uint32_t status, ioctl, recv;
    uint8_t cc;
  } cases[] = {
      {"raw 30 25 - transport 0 1", 0, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEE},
      {"raw 30 25 - status 5 1", 1, 5, 0, 5, 0},
      {"raw 30 25 - ioctl 7 1", 1, 0, 7, 5, 0},
      {"raw 30 25 - cc D5 1", 1, 0, 0, 3, 0xD5},
      {"raw 30 25 - timeout 0 1", 1, 0, 0, 3, 0xC3},
      {"raw 30 25 - length C8 1", 1, 0, 0, 200, 0},
  };
  for (const auto& c : cases) {
    Fault f;
    ASSERT_TRUE(Fault::fromText(c.plan, f)) << c.plan;
    KordiCmdBuffer req = rawRequest(0x30, 0x25, {}, 5), rsp;
    std::memset(&rsp, 0xEE, sizeof rsp);
    Session session(path);
    // This replaces the whole list, so just the plan of this case can fire.
    session.state().faults = {f};
    EXPECT_EQ(runRaw(session, &req, &rsp), c.ret) << c.plan;
    EXPECT_EQ(rsp.Status, c.status) << c.plan;
    EXPECT_EQ(rsp.IoctlDataStatus, c.ioctl) << c.plan;
    EXPECT_EQ(rsp.RspDataLen, c.recv) << c.plan;
    EXPECT_EQ(rsp.ReqRspBuffer[2], c.cc) << c.plan;
    EXPECT_TRUE(session.state().faults.empty()) << c.plan;
  }
}

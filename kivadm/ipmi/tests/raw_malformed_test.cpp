// Raw requests judged against malformed and edge-case replies of a test
// double: transport failures, short and over-long lengths, completion codes.
#include "fake_kordi.h"
#include "ipmi/raw/ipmi_raw.h"
#include "ipmi/raw/ipmi_raw_requests.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The tests script replies for the fake library, call a raw request function, and check its
// status, its output and the request that was recorded. Here a length of 0 means the true byte
// count, and another value lets a reply claim more or less than it carries. Replies are used up in
// the order they were pushed. Script and recorded requests are shared, so the tests reset them
// before a new case. The statuses expected are 11 for a failed exchange, 4 for a null argument and
// 10 for a request that is too long.
fake::RawReply reply(std::vector<uint8_t> bytes, uint32_t length = 0) {
  fake::RawReply r;
  r.length = length ? length : uint32_t(bytes.size());
  r.bytes = std::move(bytes);
  return r;
}

fake::RawReply transportFailure() {
  fake::RawReply r;
  // A return of 0 is the library's sign of failure, so the absent bytes never matter.
  r.ret = 0;
  return r;
}

fake::RawReply withStatus(uint32_t status, uint32_t ioctl) {
  // This is a usable NIC selection answer, so only the status fields can cause the rejection.
  fake::RawReply r = reply({0x1C, 0x25, 0x00, 0x02, 0x00});
  r.status = status;
  r.ioctl = ioctl;
  return r;
}

}  // namespace

TEST(RawRequests, RequestRecordCarriesTheFixedValues) {
  fake::reset();
  fake::Table t;
  fake::script().raw.push_back(reply({0x04, 0x08, 0x00}));
  const uint8_t flags[5] = {0x80, 0x04, 0, 0, 0};
  EXPECT_EQ(setBootFlags(&t.table, flags), 0u);
  ASSERT_EQ(fake::script().requests.size(), 1u);
  const KordiCmdBuffer& r = fake::script().requests[0];
  EXPECT_EQ(r.ReqType, 11u);
  EXPECT_EQ(r.RsSA, 0x20);
  EXPECT_EQ(r.ChannelNumber, 0);
  EXPECT_EQ(r.Reserved2, 0);
  // The count covers the whole request: two leading bytes, the 05h and five flag bytes make 8.
  EXPECT_EQ(r.ReqDataLen, 8u);
  EXPECT_EQ(r.RspDataLen, 3u);
  const uint8_t expect[] = {0x00, 0x08, 0x05, 0x80, 0x04, 0, 0, 0};
  EXPECT_EQ(std::memcmp(r.ReqRspBuffer, expect, sizeof expect), 0);
  // The rest of the 40-byte buffer must be zero, so nothing left over travels with the request.
  for (size_t i = sizeof expect; i < 40; ++i) EXPECT_EQ(r.ReqRspBuffer[i], 0) << i;
  for (uint8_t b : r.Reserved) EXPECT_EQ(b, 0);
}

TEST(RawRequests, FailedExchangesGiveElevenAndWriteNothing) {
  const fake::RawReply cases[] = {
      transportFailure(),
      withStatus(1, 0),
      withStatus(0, 1),
      reply({0x1C, 0x25}),                       // no completion code
      reply({0x1C, 0x25, 0x00}),                 // no data byte 1
      reply({0x1C, 0x25, 0xC1, 0x02, 0x00}),     // completion code
      reply({0x1C, 0x25, 0x00, 0x02, 0x00}, 3),  // length says less than sent
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::Table t;
    // The readiness check has to succeed first. Without this reply a result of 11 could come from
    // that check, and the raw reply under test would not be reached.
    fake::script().sensor.push_back({0, true, {0, 0xC0, 0x01, 0}});
    fake::script().raw.push_back(c);
    uint8_t sel = 0x5A;
    EXPECT_EQ(getNicSelection(&t.table, &sel), 11u);
    // 5Ah was planted beforehand; a failed exchange must not touch the caller's byte.
    EXPECT_EQ(sel, 0x5A);
    EXPECT_EQ(fake::script().requests.size(), 1u) << "never retried";
  }
}

TEST(RawRequests, OverlongLengthFieldIsBoundedByTheBuffer) {
  fake::reset();
  fake::Table t;
  std::vector<uint8_t> bytes(40, 0x11);
  bytes[2] = 0x00;
  // The announced length is nearly 4 GB while the buffer holds 40 bytes. The call succeeds on the
  // bytes that really exist, and the completion code at index 2 was set to 0 for that reason.
  fake::script().raw.push_back(reply(bytes, 0xFFFFFFF0u));
  uint8_t flags[5] = {};
  EXPECT_EQ(getBootFlags(&t.table, flags), 0u);
  EXPECT_EQ(flags[0], 0x11);
}

TEST(RawRequests, ShortBootFlagsAndMacRepliesFail) {
  fake::reset();
  fake::Table t;
  fake::script().raw.push_back(reply({0x04, 0x09, 0x00, 0x01, 0x05, 1, 2, 3, 4}));  // 9 < 10 bytes
  uint8_t flags[5] = {9, 9, 9, 9, 9};
  EXPECT_EQ(getBootFlags(&t.table, flags), 11u);
  // Four of the five flag bytes did arrive, but a partial answer must not be copied.
  EXPECT_EQ(flags[0], 9);
  // The first reply has been consumed, so this one serves the next call. Five leading bytes and a
  // six-byte address need 11.
  fake::script().raw.push_back(reply({0xC4, 0xC9, 0x00, 0x01, 0x06, 1, 2, 3, 4, 5}));  // 10 < 11
  uint8_t mac[6] = {};
  EXPECT_EQ(getChassisAssignedMACAddress(&t.table, mac), 11u);
}

TEST(RawRequests, RedundancyStatusDecisions) {
  // CBh gives 80h whether it stands at index 2 or 3, and another completion code gives 0.
  // Otherwise index 4 decides: E0h is itself the result, while with C0h the byte at index 5 is
  // returned.
  const struct {
    std::vector<uint8_t> bytes;
    uint8_t out;
  } cases[] = {
      {{0x14, 0x2D, 0x00, 0xCB, 0xC0, 0x05, 0, 0}, 0x80},  // reading CBh wins over completion code 0
      {{0x14, 0x2D, 0xCB, 0xCB, 0x00, 0x00, 0, 0}, 0x80}, {{0x14, 0x2D, 0xC1}, 0x00},  // completion code: 0
      {{0x14, 0x2D, 0x00, 0x00, 0xE0, 0x05, 0, 0}, 0xE0},                              // reading unavailable
      {{0x14, 0x2D, 0x00, 0x00, 0xC0, 0xF5, 0, 0}, 0xF5},                              // state bits unmasked
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::Table t;
    fake::script().raw.push_back(reply(c.bytes));
    uint8_t out = 0x33;
    // A completion code from the controller still counts as success here; the meaning is carried
    // by the output byte.
    EXPECT_EQ(getKivSensorRedundancyStatus(&t.table, 1, &out), 0u);
    EXPECT_EQ(out, c.out);
  }
  fake::reset();
  fake::Table t;
  fake::script().raw.push_back(transportFailure());
  uint8_t out = 0x33;
  EXPECT_EQ(getKivSensorRedundancyStatus(&t.table, 1, &out), 11u);
  // Unlike getNicSelection, this function sets the output to 0 when the exchange fails, replacing
  // the 33h.
  EXPECT_EQ(out, 0);
}

TEST(RawRequests, RedundancyCapsPolicyAndSet) {
  // Capabilities come from index 5 and the policy from index 7. The high half of both is filled
  // with Fh to prove that it is masked off: F3h gives 03h and F4h gives 04h.
  const std::vector<uint8_t> ok = {0x1C, 0x59, 0x00, 0x11, 0x00, 0xF3, 0x00, 0xF4, 0x00};
  const struct {
    std::vector<uint8_t> bytes;
    uint8_t caps, policy;
    uint32_t rc;
  } cases[] = {
      {ok, 0x03, 0x04, 0},
      {{0x1C, 0x59, 0x80}, 0x80, 0x80, 0},
      {{0x1C, 0x59, 0xC1}, 0x00, 0x00, 0},
      {{0x1C, 0x59, 0x00, 0x11}, 0, 0, 11},  // too short for the byte read
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::Table t;
    // The reply is queued twice because the two getters send a request of their own.
    fake::script().raw.push_back(reply(c.bytes));
    fake::script().raw.push_back(reply(c.bytes));
    uint8_t caps = 0x77, policy = 0x77;
    EXPECT_EQ(getKivSensorRedundancyCap(&t.table, 1, &caps), c.rc);
    EXPECT_EQ(getKivSensorRedundancyPolicy(&t.table, 1, &policy), c.rc);
    EXPECT_EQ(caps, c.caps);
    EXPECT_EQ(policy, c.policy);
  }
  // Setting: only completion code 0 is success (80h and any other code fail).
  const struct {
    uint8_t cc;
    uint32_t rc;
  } sets[] = {{0x00, 0}, {0x80, 11}, {0xC1, 11}, {0xCC, 11}};
  for (const auto& s : sets) {
    fake::reset();
    fake::Table t;
    fake::script().raw.push_back(reply({0x1C, 0x58, s.cc}));
    EXPECT_EQ(setKivSensorRedundancyPolicy(&t.table, 1, 0x02), s.rc) << int(s.cc);
    // The policy passed in, 02h, stands at index 4. The request is compared for failing codes too,
    // as it goes out before the code is known.
    const uint8_t expect[] = {0x18, 0x58, 0xFE, 0x00, 0x02, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(fake::script().requests[0].ReqRspBuffer, expect, sizeof expect), 0);
  }
}

TEST(RawRequests, MacListOfSeventeenBytesTakesTwoBlocks) {
  fake::reset();
  fake::Table t;
  auto& raw = fake::script().raw;
  // The first reply only tells the total, 17 at index 4; the data follows in blocks of up to 16
  // bytes.
  raw.push_back(reply({0x1C, 0x59, 0x00, 0x11, 17}));
  std::vector<uint8_t> b1 = {0x1C, 0x59, 0x00, 0x11};
  for (int i = 0; i < 16; ++i) b1.push_back(uint8_t(0xA0 + i));
  std::vector<uint8_t> b2 = {0x1C, 0x59, 0x00, 0x11, 0xB0};
  // The second block has one real byte, B0h. EEh pads it to 4 leading bytes and 16 data bytes, so
  // copied padding can be recognised.
  b2.resize(20, 0xEE);
  raw.push_back(reply(b1));
  raw.push_back(reply(b2));
  uint8_t count = 0, list[256];
  std::memset(list, 0x55, sizeof list);
  EXPECT_EQ(getMacAddress(&t.table, &count, list), 0u);
  // The count is in bytes, not in addresses.
  EXPECT_EQ(count, 17);
  const auto& req = fake::script().requests;
  ASSERT_EQ(req.size(), 3u);
  // Index 6 holds the offset and index 7 the size: 0 and 16, then 16 and the remaining 1.
  EXPECT_EQ(req[1].ReqRspBuffer[6], 0);
  EXPECT_EQ(req[1].ReqRspBuffer[7], 16);
  EXPECT_EQ(req[2].ReqRspBuffer[6], 16);
  EXPECT_EQ(req[2].ReqRspBuffer[7], 1);
  EXPECT_EQ(list[0], 0xA0);
  EXPECT_EQ(list[15], 0xAF);
  EXPECT_EQ(list[16], 0xB0);
  // The last block is copied whole although one byte was asked for, so a caller's list needs room
  // for the total rounded up to a multiple of 16.
  EXPECT_EQ(list[31], 0xEE);  // 32 bytes written
  EXPECT_EQ(list[32], 0x55);
}

TEST(RawRequests, MacListFailureKeepsEarlierBlocks) {
  fake::reset();
  fake::Table t;
  auto& raw = fake::script().raw;
  // A total of 20 needs two blocks, and the second is the one that fails.
  raw.push_back(reply({0x1C, 0x59, 0x00, 0x11, 20}));
  std::vector<uint8_t> b1 = {0x1C, 0x59, 0x00, 0x11};
  b1.resize(20, 0xA1);
  raw.push_back(reply(b1));
  raw.push_back(reply({0x1C, 0x59, 0x00, 0x11, 0x01}));  // short block
  uint8_t count = 0, list[256] = {};
  EXPECT_EQ(getMacAddress(&t.table, &count, list), 11u);
  // The first block stays in the list despite the 11, so a caller must go by the status and not by
  // the contents.
  EXPECT_EQ(list[15], 0xA1);
  EXPECT_EQ(list[16], 0x00);
}

TEST(RawRequests, LomStatusSelectorChoosesTheByte) {
  // The byte passed in is both selector and result: 0 picks index 3 of the reply, 01h, and 5 picks
  // index 4, 02h.
  const struct { uint8_t selector, out; } cases[] = {{0, 0x01}, {5, 0x02}};
  for (const auto& c : cases) {
    fake::reset();
    fake::Table t;
    fake::script().sensor.push_back({0, true, {0, 0xC0, 0x01, 0}});
    fake::script().raw.push_back(reply({0xC4, 0xC1, 0x00, 0x01, 0x02, 0x00}));
    uint8_t b = c.selector;
    EXPECT_EQ(getLOMStatus(&t.table, &b), 0u);
    EXPECT_EQ(b, c.out);
    EXPECT_EQ(fake::script().requests[0].ReqRspBuffer[2], c.selector);
  }
}

TEST(RawRequests, LomAndNicSelectionStopWhenTheControllerIsNotReady) {
  fake::reset();
  fake::Table t;
  // Two failed readiness replies are queued, one for each of the calls below.
  fake::script().sensor.push_back({0x10C1, false, {}});
  fake::script().sensor.push_back({0x10C1, false, {}});
  uint8_t b = 0;
  EXPECT_EQ(getLOMStatus(&t.table, &b), 11u);
  EXPECT_EQ(getNicSelection(&t.table, &b), 11u);
  // Neither call may send its raw request after a failed readiness check.
  EXPECT_TRUE(fake::script().requests.empty());
  EXPECT_EQ(getNicSelection(&t.table, nullptr), 4u);
  EXPECT_EQ(getNicSelection(nullptr, &b), 4u);
}

// The shared sender takes a request only whole: one that fills the record's
// 38 data bytes goes out unchanged; a longer one is refused with 10, nothing
// reaches the library and no write request is counted.
TEST(RawRequests, OverlongRequestsAreRefusedWholeNeverCut) {
  // Two leading bytes and 38 data bytes fill the 40-byte buffer exactly, so 39 is the first count
  // that doesn't fit.
  const struct {
    uint32_t count;
    KivIpmiStatus rc;
    bool sent;
  } cases[] = {
      {38, KIV_IPMI_SUCCESS, true}, {39, KIV_IPMI_INVALID_LENGTH, false}, {64, KIV_IPMI_INVALID_LENGTH, false}};
  uint8_t data[64];
  // The values 1 to 64 are distinct and nonzero, so shifted or missing bytes can't pass the
  // comparison below.
  for (uint32_t i = 0; i < sizeof data; ++i) data[i] = uint8_t(i + 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    fake::reset();
    fake::Table t;
    fake::script().raw.push_back(reply({0xC4, 0x01, 0x00}));
    // The counter keeps running across requests, so only the difference around the call is
    // meaningful.
    const unsigned long writesBefore = kordiWriteRequestsSent();
    KivRawExchange x;
    EXPECT_EQ(kivRawSend(&t.table, x, 0x30, 0x01, data, c.count, 3, KIV_RAW_WRITE), c.rc);
    EXPECT_EQ(x.delivered(), c.sent);
    EXPECT_EQ(kordiWriteRequestsSent() - writesBefore, c.sent ? 1u : 0u);
    ASSERT_EQ(fake::script().requests.size(), c.sent ? 1u : 0u);
    // A refused request leaves no record to inspect.
    if (!c.sent) continue;
    const KordiCmdBuffer& r = fake::script().requests[0];
    EXPECT_EQ(r.ReqDataLen, 2 + c.count);
    EXPECT_EQ(std::memcmp(r.ReqRspBuffer + 2, data, c.count), 0);
  }
}

// The token protocol and the slot operation frame over a scripted library.
#include "kivcommon/tracelog.h"
#include "token_fixture.h"
#include "oem/kivextcfg.h"
#include "oem/kivextgroups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using faketok::Answer;
using faketok::Bytes;
using faketok::lib;

namespace {

// Values count up from first and wrap past 255, so neighbouring bytes differ and a chunk copied to
// the wrong place shows up in a comparison.
Bytes seq(size_t n, uint8_t first = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + i);
  return b;
}

// An answer holds the library status, whether a block is handed out, and the block's bytes. 0x10C3
// is one of the two statuses these tests treat as a timeout; the other is 3.
Answer timeout() { return Answer{0x10C3, false, {}}; }
Answer failing(uint32_t status) { return Answer{status, false, {}}; }
// Builds the answer to a header request. The first byte is the block's own length, and the header
// after it starts with the total, low byte first. The total includes the 5 header bytes, so
// header(25) announces 20 bytes of payload.
Answer header(uint16_t total, uint8_t n = 5) {
  Answer a{0, true, {n, uint8_t(total), uint8_t(total >> 8), 1, 0, 0}};
  // Cuts or pads the block to n bytes after its length byte, so that header(25, 3) is a consistent
  // 3-byte block and not a 5-byte one with a wrong length.
  a.bytes.resize(size_t(n) + 1);
  return a;
}

// The search resumes one character after each hit, so overlapping matches would be counted too.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs each test with full tracing sent to a captured stdout, so that a test can check what was
// traced as well as what was returned. Tests reach the token protocol through priv() and the slot
// operations, with their readiness check and caches, through table().
class ExtCfg : public faketok::TokenTest {
 protected:
  // The base set-up comes first and capture starts last, so its output stays out of traced_.
  void SetUp() override {
    TokenTest::SetUp();
    TraceLogSetLevel(TRACE_LEVEL_ALL);
    TraceLogSetComponent(0xFFFFFFFFu);
    TraceLogSetTarget(TRACE_TARGET_STDOUT);
    ::testing::internal::CaptureStdout();
  }
  void TearDown() override {
    // GoogleTest allows one stdout capture at a time. One left running here would collide with the
    // capture the next SetUp starts.
    stop();
    TraceLogSetLevel(0);
    TokenTest::TearDown();
  }
  // The trace written since the start (or the last call).
  std::string trace() {
    // Moves the captured text into traced_ and starts a new capture. traced_ is appended to and
    // not cleared, so a second call returns the earlier text again, followed by the new.
    stop();
    ::testing::internal::CaptureStdout();
    capturing_ = true;
    return traced_;
  }
  // May be called twice in a row: the flag keeps GetCapturedStdout from being called with no
  // capture running, as when TearDown follows a stop.
  void stop() {
    if (capturing_) traced_ += ::testing::internal::GetCapturedStdout();
    capturing_ = false;
  }
  KivIpmiPrivateData* priv() { return &t_->priv; }
  KivIpmi* table() { return t(); }
  std::string traced_;
  // Starts as true because SetUp begins a capture without setting the flag.
  bool capturing_ = true;
};

// ---------------------------------------------------------------- reads

TEST_F(ExtCfg, ReadsInChunksOfSixteenFromOffsetFive) {
  // Payload starts at offset 5, behind the header, and is fetched at most 16 bytes at a time. For
  // 40 bytes that gives 16 at 5, 16 at 21 and the last 8 at 37. An empty payload needs no chunk
  // request at all.
  struct Case {
    size_t length;
    std::vector<std::pair<uint16_t, uint8_t>> chunks;  // offset, count
  } cases[] = {
      {0, {}}, {1, {{5, 1}}}, {16, {{5, 16}}}, {17, {{5, 16}, {21, 1}}}, {40, {{5, 16}, {21, 16}, {37, 8}}},
  };
  for (const auto& c : cases) {
    // Calls are counted exactly below, so those of the previous case must be gone.
    faketok::reset();
    lib().tokens[{0x0C, 0}] = seq(c.length);
    uint8_t dst[64] = {0};
    // Preset to a value no case expects, so the empty payload proves that 0 is really stored.
    uint16_t got = 99;
    ASSERT_EQ(getKivExtCfgParam(priv(), 0x0C, 0, sizeof dst, &got, dst), 0u) << c.length;
    EXPECT_EQ(got, c.length);
    EXPECT_EQ(Bytes(dst, dst + got), seq(c.length));
    // One header request plus the chunks; an extra probing read at the end would fail here.
    ASSERT_EQ(lib().calls.size(), 1 + c.chunks.size()) << c.length;
    EXPECT_EQ(lib().calls[0].offset, 0);
    EXPECT_EQ(lib().calls[0].count, 5);
    for (size_t i = 0; i < c.chunks.size(); ++i) {
      EXPECT_EQ(lib().calls[1 + i].offset, c.chunks[i].first) << c.length << " chunk " << i;
      EXPECT_EQ(lib().calls[1 + i].count, c.chunks[i].second) << c.length << " chunk " << i;
    }
  }
}

TEST_F(ExtCfg, PayloadOneByteOverCapacityFailsAfterTheHeaderAlone) {
  lib().tokens[{0x05, 0}] = seq(41);
  uint8_t dst[41 + 4] = {0};
  uint16_t got = 7;
  EXPECT_EQ(getKivExtCfgParam(priv(), 0x05, 0, 40, &got, dst), KIV_IPMI_BUFFER_TOO_SMALL);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(lib().calls.size(), 1u);
  // The payload begins with 1, so a 0 here shows that nothing was copied.
  EXPECT_EQ(dst[0], 0);
  lib().calls.clear();
  // The same payload with a capacity of exactly 41 passes: the limit is inclusive.
  EXPECT_EQ(getKivExtCfgParam(priv(), 0x05, 0, 41, &got, dst), 0u);
  EXPECT_EQ(got, 41);
}

TEST_F(ExtCfg, HeaderTimingOutThreeTimesThenAnsweringReturnsTheData) {
  lib().tokens[{0x0A, 0}] = seq(9);
  // Scripted answers are used up first; once the script is empty, the library answers from its
  // token table. The fourth header request therefore succeeds.
  lib().script = {timeout(), timeout(), timeout()};
  uint8_t dst[9];
  uint16_t got = 0;
  ASSERT_EQ(getKivExtCfgParam(priv(), 0x0A, 0, sizeof dst, &got, dst), 0u);
  EXPECT_EQ(got, 9);
  EXPECT_EQ(lib().sleeps, (std::vector<unsigned>{5, 5, 5}));
  std::string tr = trace();
  // The traced number is the tries left after a timeout. Starting from ten, three timeouts trace
  // 9, 8 and 7, and the successful fourth try traces none.
  EXPECT_NE(tr.find("Command Retry count: 9\n"), std::string::npos);
  EXPECT_NE(tr.find("Command Retry count: 8\n"), std::string::npos);
  EXPECT_NE(tr.find("Command Retry count: 7\n"), std::string::npos);
  EXPECT_EQ(tr.find("Command Retry count: 6\n"), std::string::npos);
  EXPECT_EQ(tr.find("Return Code"), std::string::npos) << "a success is not traced";
  // chunk data is not traced
  EXPECT_EQ(tr.find("01 02 03 04 05 06 07 08 09"), std::string::npos);
}

// After ten timeouts the result depends on the token and the phase: 15 when the header of 09h or
// 16h is never delivered, otherwise 11. A chunk of 09h that times out gives 11 as well, so the
// special code belongs to the header phase.
TEST_F(ExtCfg, TenTimeOutsFailEverySleepIncluded) {
  struct Case {
    uint8_t token;
    bool inChunk;
    KivIpmiStatus rc;
  } cases[] = {{0x0A, false, 11}, {0x09, false, 15}, {0x16, false, 15}, {0x2B, false, 11}, {0x09, true, 11}};
  for (const auto& c : cases) {
    faketok::reset();
    lib().tokens[{c.token, 0}] = seq(20);
    // The header succeeds first, which moves all ten timeouts to the first chunk request. The call
    // count then becomes 11.
    if (c.inChunk) lib().script.push_back(header(25));
    // Alternates 0x10C3 and 3 to show that both statuses count as timeouts and draw on the same
    // ten tries.
    for (int i = 0; i < 10; ++i) lib().script.push_back(Answer{i % 2 ? 3u : 0x10C3u, false, {}});
    lib().script.push_back(header(25));  // never asked for
    uint8_t dst[20];
    uint16_t got = 0;
    EXPECT_EQ(getKivExtCfgParam(priv(), c.token, 0, sizeof dst, &got, dst), c.rc) << int(c.token);
    // The tenth timeout is followed by a sleep too, although no further try comes after it.
    EXPECT_EQ(lib().sleeps.size(), 10u);
    EXPECT_EQ(lib().calls.size(), c.inChunk ? 11u : 10u);
  }
}

// These statuses are not timeouts, so one request ends the read. On 09h and 16h, 0x10CB gives 18
// and the other statuses tried give 15. On 2Bh, the statuses 0x1081, 0x1083 and 0x1085 return 0
// and leave their low byte in pkSshAuthErrorCode, so a caller there must check that field as well
// as the return code.
TEST_F(ExtCfg, HeaderFailuresAreMappedByToken) {
  struct Case {
    uint8_t token;
    uint32_t status;
    KivIpmiStatus rc;
    uint32_t code;  // pkSshAuthErrorCode afterwards
  } cases[] = {
      {0x09, 0x10CB, 18, 0},   {0x16, 0x10CB, 18, 0}, {0x16, 0x10C1, 15, 0},   {0x09, 0x10C9, 15, 0},
      {0x0A, 0x10CB, 11, 0},   {0x24, 0x10C1, 11, 0}, {0x2B, 0x1083, 0, 0x83}, {0x2B, 0x1081, 0, 0x81},
      {0x2B, 0x1085, 0, 0x85}, {0x2B, 0x10C1, 11, 0}, {0x2B, 0x1086, 11, 0},
  };
  for (const auto& c : cases) {
    faketok::reset();
    // A stale code shows both halves of the rule: a request on 2Bh clears it even when the result
    // is 11, while requests on the other tokens leave 0x84 in place.
    priv()->ext.pkSshAuthErrorCode = 0x84;  // of an earlier failure
    lib().script = {failing(c.status)};
    uint8_t dst[8] = {0};
    uint16_t got = 5;
    EXPECT_EQ(getKivExtCfgParam(priv(), c.token, 2, sizeof dst, &got, dst), c.rc) << std::hex << c.status;
    // The length is set back from 5 to 0, even where the call itself returns 0.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(lib().calls.size(), 1u);
    uint32_t expected = c.token == 0x2B ? c.code : 0x84u;  // only requests on 2Bh touch the field
    EXPECT_EQ(priv()->ext.pkSshAuthErrorCode, expected) << std::hex << c.status;
  }
}

TEST_F(ExtCfg, StatusZeroWithoutBlockAndBlocksWithAFailureAreHandled) {
  // For a read, status 0 alone is not enough: without a block there is no header to parse.
  lib().script = {Answer{0, false, {}}};
  uint8_t dst[8];
  uint16_t got = 0;
  EXPECT_EQ(getKivExtCfgParam(priv(), 0x16, 1, sizeof dst, &got, dst), KIV_IPMI_COMMAND_FAILED);
  // A block handed out together with a failure is given back (TearDown checks).
  lib().script = {Answer{0x10C1, true, {5, 9, 0, 1, 0, 0}}};
  EXPECT_EQ(getKivExtCfgParam(priv(), 0x0A, 0, sizeof dst, &got, dst), KIV_IPMI_COMMAND_FAILED);
  // The first chunk try times out but still hands out a block, which must be released before the
  // retry. The second try delivers the 8 bytes that header(13) announced, since 13 - 5 = 8.
  lib().script = {header(13), Answer{0x10C3, true, {}}, Answer{0, true, {8, 1, 2, 3, 4, 5, 6, 7, 8}}};
  EXPECT_EQ(getKivExtCfgParam(priv(), 0x0A, 0, sizeof dst, &got, dst), 0u);
  EXPECT_EQ(got, 8);
}

TEST_F(ExtCfg, BlocksOfALengthNotAskedForEndTheReadWith10) {
  // A block's first byte is its length, so Bytes(17, 16) is seventeen bytes of value 16: a length
  // of 16 and sixteen payload bytes. A 0-byte chunk has to be refused because it would not advance
  // the offset. With 20 bytes announced, 4 remain after the first chunk, so a block of 5 is too
  // long.
  struct Case {
    const char* what;
    std::deque<Answer> script;
    // Bytes from chunks accepted before the bad block; these stay in the output and are counted.
    uint16_t copied;
  } cases[] = {
      {"header of 3 bytes", {header(25, 3)}, 0},
      {"header of 0 bytes", {header(25, 0)}, 0},
      {"header of 6 bytes", {header(25, 6)}, 0},
      {"total shorter than the header", {header(4)}, 0},
      {"0-byte chunk", {header(25), Answer{0, true, {0}}}, 0},
      {"0-byte second chunk", {header(25), Answer{0, true, Bytes(17, 16)}, Answer{0, true, {0}}}, 16},
      {"chunk of 17", {header(25), Answer{0, true, Bytes(18, 17)}}, 0},
      {"chunk of 5 when 4 remain", {header(25), Answer{0, true, Bytes(17, 16)}, Answer{0, true, Bytes(6, 5)}}, 16},
  };
  for (const auto& c : cases) {
    faketok::reset();
    lib().script = c.script;
    uint8_t dst[20 + 8];
    // The fill pattern reveals writes into the 8 bytes past the capacity of 20 as well as a partly
    // copied bad chunk.
    std::memset(dst, 0xEE, sizeof dst);
    uint16_t got = 0;
    EXPECT_EQ(getKivExtCfgParam(priv(), 0x05, 0, 20, &got, dst), KIV_IPMI_INVALID_LENGTH) << c.what;
    EXPECT_EQ(got, c.copied) << c.what;
    // A wrong length is not retried like a timeout: the request that returned the bad block is the
    // last one.
    EXPECT_EQ(lib().calls.size(), c.script.size()) << c.what << ": the read ends";
    for (size_t i = c.copied; i < sizeof dst; ++i) ASSERT_EQ(dst[i], 0xEE) << c.what << " byte " << i;
  }
}

TEST_F(ExtCfg, NullArgumentsGive4WithoutARequest) {
  uint8_t dst[4];
  uint16_t got = 0;
  EXPECT_EQ(getKivExtCfgParam(nullptr, 1, 0, 4, &got, dst), KIV_IPMI_INVALID_INPUT);
  EXPECT_EQ(getKivExtCfgParam(priv(), 1, 0, 4, &got, nullptr), KIV_IPMI_INVALID_INPUT);
  EXPECT_EQ(setKivExtCfgParam(priv(), 1, 0, 1, 1, 4, nullptr), KIV_IPMI_INVALID_INPUT);
  EXPECT_EQ(setKivExtCfgParam(nullptr, 1, 0, 1, 1, 4, dst), KIV_IPMI_INVALID_INPUT);
  // One check covers all four calls, as the script and token table would have answered had a
  // request gone out.
  EXPECT_TRUE(lib().calls.empty());
}

// ---------------------------------------------------------------- writes

TEST_F(ExtCfg, WriteSendsOneImage) {
  const uint8_t data[] = {0xA1, 0xB2, 0xC3, 0xD4};
  ASSERT_EQ(setKivExtCfgParam(priv(), 0x04, 3, 1, 0x0201, sizeof data, data), 0u);
  ASSERT_EQ(lib().calls.size(), 1u);
  // The image is a 5-byte header and the data. 09 00 is the total, 5 + 4, low byte first; then
  // comes the fourth argument, 01, and the field mask 0x0201 as 01 02.
  EXPECT_EQ(lib().calls[0].image, (Bytes{0x09, 0x00, 0x01, 0x01, 0x02, 0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(lib().calls[0].index, 3);
  EXPECT_EQ(trace().find("A1 B2"), std::string::npos) << "image bytes are not traced";
}

// On 0Eh, 0Fh and 14h, 0x10CB gives 17, where a read of 09h or 16h gives 18. On 2Eh each failure
// tried returns 0 and puts the low byte of its status in pkSshAuthErrorCode, exhausted timeouts
// included: 0x10C3 becomes 0xC3. Token 2Bh does so for 0x1083 but gives 11 for 0x10C1, with the
// field cleared.
TEST_F(ExtCfg, WriteFailuresAreMappedByToken) {
  struct Case {
    uint8_t token;
    std::vector<uint32_t> statuses;
    KivIpmiStatus rc;
    uint32_t code;
  } cases[] = {
      {0x14, {0x10CB}, 17, 0x77},
      {0x0E, {0x10CB}, 17, 0x77},
      {0x0F, {0x10CB}, 17, 0x77},
      {0x0E, {0x10C1}, 11, 0x77},
      {0x0C, {0x10CB}, 11, 0x77},
      {0x2E, {0x10C9}, 0, 0xC9},
      {0x2E, {0x10CB}, 0, 0xCB},
      {0x2B, {0x1083}, 0, 0x83},
      {0x2B, {0x10C1}, 11, 0},
      {0x2E, std::vector<uint32_t>(10, 0x10C3), 0, 0xC3},
      {0x2E, std::vector<uint32_t>(10, 3), 0, 0x03},
      {0x0C, std::vector<uint32_t>(10, 0x10C3), 11, 0x77},
      {0x0C, {0x10C3, 0x10C3, 0}, 0, 0x77},
  };
  for (const auto& c : cases) {
    faketok::reset();
    // Tokens other than 2Bh and 2Eh must leave this value as it is.
    priv()->ext.pkSshAuthErrorCode = 0x77;
    // The script gives no blocks. For a write, status 0 without a block is a success, unlike for a
    // read, which is how the last case ends with 0.
    for (uint32_t s : c.statuses) lib().script.push_back(failing(s));
    uint8_t data[2] = {1, 2};
    EXPECT_EQ(setKivExtCfgParam(priv(), c.token, 0, 1, 1, 2, data), c.rc) << int(c.token) << " " << c.statuses[0];
    EXPECT_EQ(priv()->ext.pkSshAuthErrorCode, c.code) << int(c.token) << " " << c.statuses[0];
    size_t timeouts = 0;
    for (uint32_t s : c.statuses) timeouts += kordiIsTimeout(s);
    // One sleep per timeout and none for other failures, which end the write at once.
    EXPECT_EQ(lib().sleeps.size(), timeouts);
  }
}

TEST_F(ExtCfg, WriteOverTheTotalLengthIsRefusedBeforeSending) {
  // The total in the image is a 16-bit number that includes the 5-byte header. The largest data
  // size fills it to exactly 0xFFFF, and one byte more would wrap it to 0. The oversized length
  // itself still fits in uint16_t, so the cast below does not hide it.
  std::vector<uint8_t> big(KIV_EXT_MAX_DATA + 1, 0x5A);
  EXPECT_EQ(setKivExtCfgParam(priv(), 0x16, 1, 1, 0, uint16_t(big.size()), big.data()), KIV_IPMI_INVALID_INPUT);
  EXPECT_TRUE(lib().calls.empty());
  EXPECT_EQ(setKivExtCfgParam(priv(), 0x16, 1, 1, 0, KIV_EXT_MAX_DATA, big.data()), 0u);
  ASSERT_EQ(lib().calls.size(), 1u);
  EXPECT_EQ(lib().calls[0].image.size(), 0xFFFFu);
}

// ---------------------------------------------------------------- the frame and the caches

TEST_F(ExtCfg, ReadingTwiceSendsOneTokenReadUntilAWrite) {
  // The ports are stored low byte first at offsets 7 and 9: 80, 0 is 80 and 0xBB, 0x01 is 443.
  lib().tokens[{0x0C, 0}] = {1, 4, 0, 0x08, 0x07, 0, 0, 80, 0, 0xBB, 0x01};
  uint8_t rec[11] = {0};
  auto* rec_ = reinterpret_cast<WebServerCfgRecord*>(rec);
  ASSERT_EQ(table()->getKivWebServerCfg(table(), rec_), 0u);
  size_t afterOne = lib().reads();
  // One token read costs two library reads here: the header and a single chunk for 11 bytes.
  EXPECT_EQ(afterOne, 2u);
  ASSERT_EQ(table()->getKivWebServerCfg(table(), rec_), 0u);
  EXPECT_EQ(lib().reads(), afterOne);
  EXPECT_EQ(rec[9], 0xBB);
  // Changes the second port from 0x01BB to 0x01FB, which is the 507 expected in the trace.
  rec[9] = 0xFB;
  ASSERT_EQ(table()->setKivWebServerCfg(table(), 0x20, rec_), 0u);
  ASSERT_EQ(table()->getKivWebServerCfg(table(), rec_), 0u);
  // The write drops the cached record, so the following get costs a full token read again.
  EXPECT_EQ(lib().reads(), 2 * afterOne);
  EXPECT_NE(trace().find("HTTP PORTNUMBER 80 HTTPS PORTNUMBER 507"), std::string::npos);
}

TEST_F(ExtCfg, FailedWriteKeepsTheCacheAndFailedReadServesNothing) {
  lib().tokens[{0x0A, 0}] = {1, 2, 0, 0, 0, 0, 0, 22, 0};
  uint8_t rec[9];
  auto* r = reinterpret_cast<SshCfgRecord*>(rec);
  ASSERT_EQ(table()->getKivSshCfg(table(), r), 0u);
  // A single refusal, used up by the write. The get after it could reach the token table, so the
  // unchanged read count proves that the cache answered.
  lib().script = {failing(0x10C1)};
  EXPECT_EQ(table()->setKivSshCfg(table(), 0x10, r), KIV_IPMI_COMMAND_FAILED);
  size_t reads = lib().reads();
  ASSERT_EQ(table()->getKivSshCfg(table(), r), 0u);
  EXPECT_EQ(lib().reads(), reads) << "served from the cache";

  // A read that fails in a chunk leaves the entry invalid: the next read asks again.
  lib().tokens[{0x0B, 0}] = seq(10);
  // The header announces 10 bytes and then the chunk is refused. Had the entry been marked valid
  // before the last chunk arrived, the second get would return incomplete data.
  lib().script = {header(15), failing(0x10C1)};
  uint8_t tel[10];
  EXPECT_EQ(table()->getKivTelnetCfg(table(), reinterpret_cast<TelnetCfgRecord*>(tel)), KIV_IPMI_COMMAND_FAILED);
  EXPECT_EQ(table()->getKivTelnetCfg(table(), reinterpret_cast<TelnetCfgRecord*>(tel)), 0u);
  EXPECT_EQ(Bytes(tel, tel + 10), seq(10));
  // Two requests for the failed read and two for the repeated one.
  EXPECT_EQ(lib().readsOf(0x0B), 4u);
}

TEST_F(ExtCfg, ShortAnswerOfARecordGroupLeavesTheRestZero) {
  lib().tokens[{0x0D, 0}] = {1, 2, 3};
  uint8_t rec[12];
  // With the 0xEE fill, the nine zeros expected behind the 3 delivered bytes must have been
  // written by the slot.
  std::memset(rec, 0xEE, sizeof rec);
  ASSERT_EQ(table()->getKivCrCfg(table(), reinterpret_cast<CrCfgRecord*>(rec)), 0u);
  EXPECT_EQ(Bytes(rec, rec + 12), (Bytes{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ExtCfg, NotReadyGives8AndSendsNothing) {
  lib().tokens[{0x0A, 0}] = seq(9);
  lib().tokens[{0x0F, 0}] = Bytes(5, 0);
  uint8_t rec[400] = {0};
  // Loads the SSH record into the cache first. The get below still fails with 8, so readiness is
  // tested before the cache is consulted.
  ASSERT_EQ(table()->getKivSshCfg(table(), reinterpret_cast<SshCfgRecord*>(rec)), 0u);
  lib().calls.clear();
  lib().readyFlags = 0x07;
  EXPECT_EQ(table()->getKivSshCfg(table(), reinterpret_cast<SshCfgRecord*>(rec)), KIV_IPMI_NOT_READY);
  EXPECT_EQ(table()->setKivSshCfg(table(), 1, reinterpret_cast<SshCfgRecord*>(rec)), KIV_IPMI_NOT_READY);
  EXPECT_EQ(table()->KivGetKivLocalConfigDisable(table(), reinterpret_cast<CfgDisableRecord*>(rec)), 8u);
  EXPECT_EQ(table()->getKivDnsDdnsGroup(table(), nullptr), KIV_IPMI_NOT_READY) << "output tested after readiness";
  // Without bit 10h in the mask, this slot turns the not-ready code into 11; with the bit set, as
  // in the next call, 8 comes through.
  EXPECT_EQ(table()->setKivVmCfg(table(), 0x01, reinterpret_cast<VmCfgRecord*>(rec)), KIV_IPMI_COMMAND_FAILED);
  EXPECT_EQ(table()->setKivVmCfg(table(), 0x10, reinterpret_cast<VmCfgRecord*>(rec)), KIV_IPMI_NOT_READY);
  uint32_t word = 0;
  EXPECT_EQ(table()->getKivUserPriv(table(), 2, &word), KIV_IPMI_NOT_READY);
  EXPECT_TRUE(lib().calls.empty());
  // The controller information and the initialisation status are read anyway.
  EXPECT_EQ(table()->getKivInfo(table(), reinterpret_cast<KivInfoRecord*>(rec)), 0u);
  lib().tokens[{0x1A, 0}] = {7};
  EXPECT_EQ(getKivInitStatus(table(), &word), 0u);
  EXPECT_EQ(word, 7u);
  std::string tr = trace();
  // All seven refused calls trace the state, including the one that returned 11 and the one with
  // the null output.
  EXPECT_EQ(count(tr, "KIV is in NOT READY State"), 7u);
  // A failed readiness call passes its code on.
  lib().readyRc = 11;
  // This slot ignores a not-ready state but still depends on the readiness call itself succeeding.
  EXPECT_EQ(table()->getKivInfo(table(), reinterpret_cast<KivInfoRecord*>(rec)), 11u);
}

TEST_F(ExtCfg, NullsAndIndexesOutOfRangeGive4WithoutAReadinessCall) {
  uint8_t rec[1100] = {0};
  struct Case {
    const char* what;
    KivIpmiStatus rc;
  };
  auto* ea = reinterpret_cast<EmailAlertCfgRecord*>(rec);
  auto* ud = reinterpret_cast<UdCfgRecord*>(rec);
  // The slots run while this array is being filled, and the loop afterwards only compares the
  // stored codes. The indexes tried lie just outside the ranges: below 1 or above 4 for e-mail
  // alerts, above 5 for role groups, above 16 for IPsec groups and users, above 40 for domains.
  const Case cases[] = {
      {"email 0", table()->getKivEmailAlertCfg(table(), 0, ea)},
      {"email 5", table()->getKivEmailAlertCfg(table(), 5, ea)},
      {"ike 5", table()->getKivIkeGroup(table(), 5, reinterpret_cast<IkeGroupRecord*>(rec))},
      {"ike set 0", table()->setKivIkeGroup(table(), 0, 1, reinterpret_cast<IkeGroupRecord*>(rec))},
      {"role 6", table()->getKivSsadCfg(table(), 6, reinterpret_cast<SsadCfgRecord*>(rec))},
      {"ldap role 6", table()->setKivLDAPRoleGroupCfg(table(), 6, 1, reinterpret_cast<LDAPRoleGroupCfgRecord*>(rec))},
      {"ipsec 17", table()->getKivIPSecGroup(table(), 17, reinterpret_cast<IPSecGroupRecord*>(rec))},
      {"domain 41", table()->setKivUdCfg(table(), 41, 1, ud)},
      {"user 17", table()->getKivUserPriv(table(), 17, reinterpret_cast<uint32_t*>(rec))},
      {"user set 17", table()->setKivUserPriv(table(), 17, 1)},
      {"null output", table()->getKivCrCfg(table(), nullptr)},
      {"null input", table()->setKivCrCfg(table(), 1, nullptr)},
      {"null table", table()->getKivCrCfg(nullptr, reinterpret_cast<CrCfgRecord*>(rec))},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rc, KIV_IPMI_INVALID_INPUT) << c.what;
  EXPECT_EQ(lib().readyCalls, 0);
  EXPECT_TRUE(lib().calls.empty());
  // User 0 and the upper bounds are accepted.
  lib().tokens[{0x04, 0}] = {0xFF, 0x01, 0, 0};
  uint32_t word = 0;
  EXPECT_EQ(table()->getKivUserPriv(table(), 0, &word), 0u);
  EXPECT_EQ(word, 0x1FFu);
  lib().tokens[{0x24, 40}] = {3, 'a', 'b', 'c'};
  EXPECT_EQ(table()->getKivUdCfg(table(), 40, ud), 0u);
  EXPECT_EQ(rec[0], 3);
  // The two successful reads above add no trace of this kind, so the count equals the number of
  // cases.
  EXPECT_EQ(count(trace(), "Return Code"), sizeof cases / sizeof cases[0]) << "one closing trace per failure";
}

TEST_F(ExtCfg, WritingOneIndexDropsOnlyThatIndex) {
  for (uint8_t i = 1; i <= 4; ++i) lib().tokens[{0x08, i}] = {i, 0, 0};
  uint8_t rec[99] = {0};
  auto* r = reinterpret_cast<EmailAlertCfgRecord*>(rec);
  for (uint8_t i = 1; i <= 4; ++i) ASSERT_EQ(table()->getKivEmailAlertCfg(table(), i, r), 0u);
  rec[0] = 1;
  ASSERT_EQ(table()->setKivEmailAlertCfg(table(), 2, 0x1, r), 0u);
  lib().calls.clear();
  for (uint8_t i = 1; i <= 4; ++i) ASSERT_EQ(table()->getKivEmailAlertCfg(table(), i, r), 0u);
  // Four gets but just two library reads, a header and one chunk: three records came from the
  // cache.
  ASSERT_EQ(lib().reads(), 2u);
  EXPECT_EQ(lib().calls[0].index, 2);
}

TEST_F(ExtCfg, UserPrivilegeIsNotCached) {
  lib().tokens[{0x04, 2}] = {0x01, 0, 0, 0};
  uint32_t w = 0;
  ASSERT_EQ(table()->getKivUserPriv(table(), 2, &w), 0u);
  ASSERT_EQ(table()->getKivUserPriv(table(), 2, &w), 0u);
  // Two gets at two reads each. A cached slot would have stopped at 2.
  EXPECT_EQ(lib().readsOf(0x04), 4u);
  ASSERT_EQ(table()->setKivUserPriv(table(), 2, 0x1FF), 0u);
  // The 32-bit value goes out as four bytes, low byte first, after the 5-byte header: 0x1FF
  // becomes FF 01 00 00, for a total of 9.
  EXPECT_EQ(lib().calls.back().image, (Bytes{9, 0, 1, 1, 0, 0xFF, 1, 0, 0}));
}

TEST_F(ExtCfg, TextOverItsLimitGives10AndKeepsTheCache) {
  Bytes payload(1551, 0);
  lib().tokens[{0x09, 0}] = {0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // key size and eight empty texts
  uint8_t rec[1551] = {0};
  auto* r = reinterpret_cast<SslCfgRecord*>(rec);
  ASSERT_EQ(table()->getKivSslCfg(table(), r), 0u);
  size_t reads = lib().reads();
  // Offset of the country text in the unpacked record: 4 bytes in front, then five texts of 257
  // bytes each, a length byte and 256 characters, which gives 1289. The country text takes at most
  // 4 characters.
  uint16_t country = 4 + 5 * 257;
  rec[country] = 5;
  std::memcpy(rec + country + 1, "ABCDE", 5);
  EXPECT_EQ(table()->setKivSslCfg(table(), 0x40, r), KIV_IPMI_INVALID_LENGTH);
  // The length is checked before anything is sent, so the refused record reaches neither the
  // library nor the cache.
  EXPECT_EQ(lib().writes(), 0u);
  rec[country] = 4;
  ASSERT_EQ(table()->getKivSslCfg(table(), r), 0u);
  EXPECT_EQ(lib().reads(), reads) << "the cache entry stays valid";
  // The get above refilled the record from the cache, where the country is empty, so length and
  // text have to be set again.
  rec[country] = 4;
  std::memcpy(rec + country + 1, "ABCD", 4);
  EXPECT_EQ(table()->setKivSslCfg(table(), 0x40, r), 0u);
  EXPECT_EQ(lib().writes(), 1u);
}

TEST_F(ExtCfg, MalformedPayloadIsRefusedWith13AndNotCached) {
  lib().tokens[{0x05, 0}] = {1, 33};  // a 33-byte community name in a 32-byte area
  // The record is 67 bytes: one byte, then two texts of a length byte and 32 characters each. The
  // 8 extra bytes catch writes past its end.
  uint8_t rec[67 + 8];
  std::memset(rec, 0xEE, sizeof rec);
  auto* r = reinterpret_cast<SnmpGroupRecord*>(rec);
  EXPECT_EQ(table()->getKivSnmpGroup(table(), r), KIV_IPMI_INVALID_FORMAT);
  for (uint8_t b : rec) ASSERT_EQ(b, 0xEE) << "the caller's record is untouched";
  // On the wire the texts are packed, with the second length right after the third character. In
  // the record each text has a fixed place, so that length moves to offset 1 + 33 = 34.
  lib().tokens[{0x05, 0}] = {1, 3, 'a', 'b', 'c', 2, 'x', 'y'};
  EXPECT_EQ(table()->getKivSnmpGroup(table(), r), 0u);
  EXPECT_EQ(lib().readsOf(0x05), 4u) << "the refused payload was not cached";
  EXPECT_EQ(rec[1], 3);
  EXPECT_EQ(rec[34], 2);
  EXPECT_EQ(rec[67], 0xEE);
}

// ---------------------------------------------------------------- disable switches

TEST_F(ExtCfg, ConfigurationDisableSlotsShareOneCacheAndSendTwoEqualBytes) {
  lib().tokens[{0x1D, 0}] = {0, 1};
  uint8_t a[2] = {9, 9}, b[2] = {9, 9};
  ASSERT_EQ(table()->KivGetKivLocalConfigDisable(table(), reinterpret_cast<CfgDisableRecord*>(a)), 0u);
  ASSERT_EQ(table()->KivGetKivPostConfigDisable(table(), reinterpret_cast<CfgDisableRecord*>(b)), 0u);
  EXPECT_EQ(lib().readsOf(0x1D), 2u) << "one token read: header and one chunk";
  EXPECT_EQ(Bytes(a, a + 2), (Bytes{0, 1}));
  EXPECT_EQ(Bytes(b, b + 2), (Bytes{0, 1}));
  EXPECT_NE(trace().find("IP/ GET Local Config Disable : 1"), std::string::npos);

  uint8_t local[2] = {0, 1};
  ASSERT_EQ(table()->KivSetKivLocalConfigDisable(table(), 2, reinterpret_cast<CfgDisableRecord*>(local)), 0u);
  // The record {0, 1} is sent as 1, 1, and the post record {1, 0} below goes out as the same two
  // bytes. The mask, 2 here and 1 there, tells the two writes apart.
  EXPECT_EQ(lib().calls.back().image, (Bytes{7, 0, 1, 2, 0, 1, 1}));
  uint8_t post[2] = {1, 0};
  ASSERT_EQ(table()->KivSetKivPostConfigDisable(table(), 1, reinterpret_cast<CfgDisableRecord*>(post)), 0u);
  EXPECT_EQ(lib().calls.back().image, (Bytes{7, 0, 1, 1, 0, 1, 1}));
  ASSERT_EQ(table()->KivGetKivPostConfigDisable(table(), reinterpret_cast<CfgDisableRecord*>(b)), 0u);
  EXPECT_EQ(lib().readsOf(0x1D), 4u) << "the write dropped the cache of both slots";
}

// Unlike the configuration switches, these bytes are not made equal: {0, 1} goes out as 0, 1. The
// local and post slots again share one cache entry, which a write through either name must drop.
TEST_F(ExtCfg, ConsoleRedirectionDisableSendsTheRecordAsItComes) {
  lib().tokens[{0x1E, 0}] = {1, 0};
  uint8_t rec[2];
  ASSERT_EQ(table()->KivGetKivLocalConsredDisable(table(), reinterpret_cast<ConsredDisableRecord*>(rec)), 0u);
  ASSERT_EQ(table()->KivGetKivPostConsRedDisable(table(), reinterpret_cast<ConsredDisableRecord*>(rec)), 0u);
  EXPECT_EQ(lib().readsOf(0x1E), 2u);
  uint8_t post[2] = {0, 1};
  ASSERT_EQ(table()->KivSetKivPostConsRedDisable(table(), 2, reinterpret_cast<ConsredDisableRecord*>(post)), 0u);
  EXPECT_EQ(lib().calls.back().image, (Bytes{7, 0, 1, 2, 0, 0, 1}));
  ASSERT_EQ(table()->KivGetKivLocalConsredDisable(table(), reinterpret_cast<ConsredDisableRecord*>(rec)), 0u);
  EXPECT_EQ(lib().readsOf(0x1E), 4u);
  // The library keeps what was written, so the repeated read returns the new bytes and not the {1,
  // 0} cached before.
  EXPECT_EQ(Bytes(rec, rec + 2), (Bytes{0, 1}));
}

TEST_F(ExtCfg, SmartCardWriteCarriesOnlyTheSelectedField) {
  uint8_t rec[2] = {1, 1};
  ASSERT_EQ(table()->setKivSmartCardCfg(table(), 0x2, reinterpret_cast<SmartCardCfgRecord*>(rec)), 0u);
  // Both fields are 1 in the record, but mask 2 selects the second, so the first is sent as 0.
  EXPECT_EQ(lib().calls.back().image, (Bytes{7, 0, 1, 2, 0, 0, 1}));
  // The temporary buffer lives until the end of the full expression, which includes the slot call.
  // The image is 5 + 12 = 17 bytes although the mask selects one field.
  ASSERT_EQ(table()->setKivCrCfg(table(), 0x1, reinterpret_cast<CrCfgRecord*>(Bytes(12, 3).data())), 0u);
  EXPECT_EQ(lib().calls.back().image.size(), 17u) << "record groups send the whole record";
}

TEST_F(ExtCfg, VirtualMediaFailureWithoutBit10hReports11) {
  lib().script = {failing(0x10CB)};
  uint8_t rec[526] = {0};
  // The same library status gives two results: the specific code passes through when the mask has
  // bit 10h and is replaced by 11 when it has not.
  EXPECT_EQ(table()->setKivVmCfg(table(), 0x10, reinterpret_cast<VmCfgRecord*>(rec)), KIV_IPMI_SD_ABSENT);
  lib().script = {failing(0x10CB)};
  EXPECT_EQ(table()->setKivVmCfg(table(), 0x01, reinterpret_cast<VmCfgRecord*>(rec)), KIV_IPMI_COMMAND_FAILED);
}

TEST_F(ExtCfg, PublicSshKeyCacheIsKeptPerUser) {
  // Users 1 and 17 have no entry and give null, so the result must be tested before use; 2 and 16
  // are the first and last users shown to have one.
  EXPECT_EQ(kivExtPkSshCache(priv(), 1), nullptr);
  EXPECT_EQ(kivExtPkSshCache(priv(), 17), nullptr);
  auto* two = kivExtPkSshCache(priv(), 2);
  auto* sixteen = kivExtPkSshCache(priv(), 16);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(sixteen, nullptr);
  EXPECT_NE(two, sixteen);
  two->valid = 1;
  two->record[0] = 3;
  // Filling the entry of user 2 must not make the key of user 3 look cached.
  EXPECT_EQ(kivExtPkSshCache(priv(), 3)->valid, 0u);
  EXPECT_EQ(sizeof two->record, 4109u);
}

}  // namespace

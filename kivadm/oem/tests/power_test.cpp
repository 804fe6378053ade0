// The power statistics, cap, headroom, readings and power supply operations
// against a scripted raw request double.
#include "raw_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using fakeraw::lib;
using fakeraw::Reply;
using Bytes = std::vector<uint8_t>;

namespace {

// Data bytes 0.. of every answer: 0x10, 0x11, ... so each field is recognisable.
Bytes pattern(size_t n = 26) {
  // Defaults to 26 bytes, the data part of the longest expected response: 29 less network
  // function, command and completion code. The values run from 0x10 to 0x29 without a repeat, so a
  // read from the wrong offset gives a different result.
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(0x10 + i);
  return b;
}

// Assembles a value low byte first: offset 22 and width 2 of the pattern give 0x26 and 0x27, so
// 0x2726. There is no range check, so offset plus width must stay within the data.
uint64_t le(const Bytes& d, size_t off, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint64_t(d[off + i]) << (8 * i);
  return v;
}

struct Fixture : fakeraw::RawTest {};

using Call = std::function<KivIpmiStatus(KivIpmi*, void*)>;

// One read: how to call it, its first request, the expected response length,
// and where its value lies in the data bytes.
struct ReadCase {
  const char* name;
  Call call;
  Bytes request;  // of the first attempt
  // Includes the three bytes before the data, so 16 means 13 data bytes.
  uint32_t rspLen;
  // Counted from the first byte after the completion code.
  uint8_t offset;
  uint8_t width;  // 8: the version text
  // Size of the caller's variable, which may exceed the width on the wire: the supply type is one
  // byte there and two here.
  uint8_t outSize;
};

// These macros wrap a table slot in a lambda with one common signature, so a single loop can drive
// slots whose output types differ. The cast must name the slot's real type, because the void
// pointer hides a mismatch.
#define U16(slot) [](KivIpmi* t, void* o) { return t->slot(t, static_cast<uint16_t*>(o)); }
#define U32(slot) [](KivIpmi* t, void* o) { return t->slot(t, static_cast<uint32_t*>(o)); }
#define U8(slot) [](KivIpmi* t, void* o) { return t->slot(t, static_cast<uint8_t*>(o)); }
// The supply number is fixed at 3, which is why the supply requests in the table end in 0x03.
#define SUP(slot, T) [](KivIpmi* t, void* o) { return t->slot(t, 3, static_cast<T*>(o)); }

// The first byte is the network function shifted left by two: 0x18 is 0x06 and 0xC0 further down
// is 0x30. The fourth byte selects the record: EB averages, EC maxima, ED minima and EA the cap.
const Bytes kAvg = {0x18, 0x59, 0x00, 0xEB, 0x00, 0x00};
const Bytes kMax = {0x18, 0x59, 0x00, 0xEC, 0x00, 0x00};
const Bytes kMin = {0x18, 0x59, 0x00, 0xED, 0x00, 0x00};
const Bytes kCap = {0x18, 0x59, 0x00, 0xEA, 0x00, 0x00};

// Minimum and maximum replies share one layout: power for hour, day and week at 3, 5 and 7, and
// the moments at 13, 17 and 21. A swapped pair of slots therefore shows in the request's fourth
// byte, a wrong period in the offset.
const ReadCase kReads[] = {
    {"LastMinAvg", U16(getKivPowerGetLastMinAvg), kAvg, 16, 1, 2, 2},
    {"LastHourAvg", U16(getKivPowerGetLastHourAvg), kAvg, 16, 3, 2, 2},
    {"LastDayAvg", U16(getKivPowerGetLastDayAvg), kAvg, 16, 5, 2, 2},
    {"LastWeekAvg", U16(getKivPowerGetLastWeekAvg), kAvg, 16, 7, 2, 2},
    {"LastHourMinPower", U16(getKivPowerGetLastHourMinPower), kMin, 28, 3, 2, 2},
    {"LastHourMinTime", U32(getKivPowerGetLastHourMinTime), kMin, 28, 13, 4, 4},
    {"LastHourMaxPower", U16(getKivPowerGetLastHourMaxPower), kMax, 28, 3, 2, 2},
    {"LastHourMaxTime", U32(getKivPowerGetLastHourMaxTime), kMax, 28, 13, 4, 4},
    {"LastDayMinPower", U16(getKivPowerGetLastDayMinPower), kMin, 28, 5, 2, 2},
    {"LastDayMinTime", U32(getKivPowerGetLastDayMinTime), kMin, 28, 17, 4, 4},
    {"LastDayMaxPower", U16(getKivPowerGetLastDayMaxPower), kMax, 28, 5, 2, 2},
    {"LastDayMaxTime", U32(getKivPowerGetLastDayMaxTime), kMax, 28, 17, 4, 4},
    {"LastWeekMinPower", U16(getKivPowerGetLastWeekMinPower), kMin, 28, 7, 2, 2},
    {"LastWeekMinTime", U32(getKivPowerGetLastWeekMinTime), kMin, 28, 21, 4, 4},
    {"LastWeekMaxPower", U16(getKivPowerGetLastWeekMaxPower), kMax, 28, 7, 2, 2},
    {"LastWeekMaxTime", U32(getKivPowerGetLastWeekMaxTime), kMax, 28, 21, 4, 4},
    {"Consumption", U16(getKivPowerGroupConsumption), {0xC0, 0xB3, 0x0A, 0x00}, 11, 0, 2, 2},
    {"ActualAmperage", U16(getKivPowerActualAmperage), {0xC0, 0xB3, 0x0A, 0x00}, 11, 2, 2, 2},
    {"Min", U16(getKivPowerGroupMin), kCap, 16, 6, 2, 2},
    {"Max", U16(getKivPowerGroupMax), kCap, 16, 4, 2, 2},
    {"CapWatts", U16(getKivPowerGroupCapWatts), kCap, 16, 1, 2, 2},
    {"PeakPower", U16(getKivPowerGroupPeakPower), {0xC0, 0x9C, 0x0A, 0x01}, 29, 22, 2, 2},
    {"PeakTime", U32(getKivPowerGroupPeakTime), {0xC0, 0x9C, 0x0A, 0x01}, 29, 18, 4, 4},
    {"CumulPower", U32(getKivPowerCumulPower), {0xC0, 0x9C, 0x0A, 0x01}, 29, 4, 4, 4},
    {"CumulPowTimeStamp", U32(getKivPowerCumulPowTimeStamp), {0xC0, 0x9C, 0x0A, 0x01}, 29, 0, 4, 4},
    {"PeakAmp", U16(getKivPowerPeakAmp), {0xC0, 0x9C, 0x0A, 0x01}, 29, 16, 2, 2},
    {"PeakAmpTimeStamp", U32(getKivPowerPeakAmpTimeStamp), {0xC0, 0x9C, 0x0A, 0x01}, 29, 12, 4, 4},
    {"InstHeadroom", U16(getKivPowerGetInstHeadroom), {0xC0, 0xBB}, 8, 0, 2, 2},
    {"PeakHeadroom", U16(getKivPowerGetPeakHeadroom), {0xC0, 0xBB}, 8, 2, 2, 2},
    {"Available", U16(getKivPowerGroupAvailable), {0xC0, 0xB0, 0x0A, 0x01}, 28, 0, 2, 2},
    {"SupplyMaxInPower", SUP(getKivPowerSupplyMaxInPower, uint16_t), {0xC0, 0xB0, 0x0A, 0x03}, 28, 0, 2, 2},
    {"SupplyMaxOpPower", SUP(getKivPowerSupplyMaxOpPower, uint16_t), {0xC0, 0xB0, 0x0A, 0x03}, 28, 19, 2, 2},
    {"SupplyFwVer", SUP(getKivPowerSupplyFwVer, char), {0xC0, 0xB0, 0x0A, 0x03}, 28, 10, 8, 8},
    {"SupplyStatus", SUP(getKivPowerSupplyStatus, uint8_t), {0xC0, 0xB0, 0x0A, 0x03}, 28, 21, 1, 1},
    {"SupplyCurrDraw", SUP(getKivPowerSupplyCurrDraw, uint16_t), {0xC0, 0xB0, 0x0A, 0x03}, 28, 2, 2, 2},
    {"SupplyType", SUP(getKivPowerSupplyType, uint16_t), {0xC0, 0xB0, 0x0A, 0x03}, 28, 18, 1, 2},
};

}  // namespace

TEST_F(Fixture, EachReadSendsItsRequestAndTakesItsDataBytes) {
  for (const auto& c : kReads) {
    // Runs the fixture's setup again for each case, so that the count of sent requests covers this
    // case only.
    SetUp();
    Bytes data = pattern();
    lib().responder = [&](const KordiCmdBuffer&) { return fakeraw::ok(data); };
    uint8_t out[16];
    std::memset(out, 0xEE, sizeof out);
    ASSERT_EQ(c.call(table(), out), 0u) << c.name;
    // The first instance answers, so even a read that scans must stop after one request.
    ASSERT_EQ(sent(), 1u) << c.name;
    const KordiCmdBuffer& r = lib().requests[0];
    EXPECT_EQ(req(0), c.request) << c.name;
    EXPECT_EQ(r.ReqDataLen, c.request.size()) << c.name;
    EXPECT_EQ(r.RspDataLen, c.rspLen) << c.name;
    EXPECT_EQ(r.ReqType, 11u);
    // 0x20 is the usual IPMI address of the management controller.
    EXPECT_EQ(r.RsSA, 0x20);
    EXPECT_EQ(r.ChannelNumber, 0);
    // The rest of the first 40 buffer bytes must be zero, so no leftover memory travels with the
    // request.
    for (size_t i = c.request.size(); i < 40; ++i) EXPECT_EQ(r.ReqRspBuffer[i], 0) << c.name << " " << i;
    if (c.width == 8) {
      EXPECT_EQ(std::memcmp(out, data.data() + c.offset, 8), 0) << c.name;
      EXPECT_EQ(out[8], 0xEE) << "no terminator added";
    } else {
      // Starting from zero and copying the full output size checks widening as well: the supply
      // type 0x22 must arrive as 0x0022, with its upper byte written.
      uint64_t got = 0;
      std::memcpy(&got, out, c.outSize);
      EXPECT_EQ(got, le(data, c.offset, c.width)) << c.name;
      EXPECT_EQ(out[c.outSize], 0xEE) << c.name << ": wrote past its value";
    }
  }
}

TEST_F(Fixture, StatusAndCapSwitchKeepOnlyBitZero) {
  const struct { uint8_t byte, expect; } cases[] = {{0xFF, 1}, {0xFE, 0}, {0x01, 1}, {0x80, 0}};
  for (const auto& c : cases) {
    SetUp();
    // The bytes after the first are all 0xFF, so a read from a wrong position would give 1 where 0
    // is expected.
    lib().responder = [&](const KordiCmdBuffer&) { return fakeraw::ok({c.byte, 0xFF, 0xFF, 0xFF, 0xFF}); };
    uint8_t state = 0x55, enabled = 0x55;
    EXPECT_EQ(table()->getKivPowerGroupStatus(table(), &state), 0u);
    EXPECT_EQ(table()->getKivPowerGroupEnabled(table(), &enabled), 0u);
    EXPECT_EQ(state, c.expect);
    EXPECT_EQ(enabled, c.expect);
    ASSERT_EQ(sent(), 2u);
    EXPECT_EQ(req(0), (Bytes{0x00, 0x01}));
    // Three leading bytes and five data bytes for the chassis status; the cap switch below has a
    // single data byte, hence 4.
    EXPECT_EQ(lib().requests[0].RspDataLen, 8u);
    // A first data byte of 1 asks for the switch; setting it uses 0 in that place.
    EXPECT_EQ(req(1), (Bytes{0xC0, 0xBA, 0x01, 0xFF}));
    EXPECT_EQ(lib().requests[1].RspDataLen, 4u);
  }
}

TEST_F(Fixture, CapFfffAndMomentZeroPassThrough) {
  // Data bytes 1 and 2 hold the cap. 0xFFFF is handed on as it came and not taken for a missing
  // value.
  lib().responder = [](const KordiCmdBuffer&) { return fakeraw::ok({0x01, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); };
  uint16_t cap = 0;
  EXPECT_EQ(table()->getKivPowerGroupCapWatts(table(), &cap), 0u);
  EXPECT_EQ(cap, 0xFFFF);
  uint32_t moment = 7;
  lib().responder = [](const KordiCmdBuffer&) { return fakeraw::ok(Bytes(25, 0)); };
  EXPECT_EQ(table()->getKivPowerGetLastWeekMaxTime(table(), &moment), 0u);
  // A moment of 0 in a good reply is a plain value; the 7 must be overwritten.
  EXPECT_EQ(moment, 0u);
}

// Scans: which instances are tried, and which answer is used.
TEST_F(Fixture, InstanceScansStartWhereTheirCommandStartsAndTakeTheFirstAnswer) {
  const struct {
    const char* name;
    Call call;
    uint8_t cmd;
    // The power reading command counts instances from 0, the supply commands from 1.
    unsigned first;
  } cases[] = {
      {"Consumption", U16(getKivPowerGroupConsumption), 0xB3, 0},
      {"ActualAmperage", U16(getKivPowerActualAmperage), 0xB3, 0},
      {"PeakPower", U16(getKivPowerGroupPeakPower), 0x9C, 1},
      {"CumulPower", U32(getKivPowerCumulPower), 0x9C, 1},
      {"Available", U16(getKivPowerGroupAvailable), 0xB0, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    // Instances below 5 refuse; 5 and later answer with their own number.
    lib().responder = [](const KordiCmdBuffer& r) {
      uint8_t inst = r.ReqRspBuffer[3];
      if (inst < 5) return fakeraw::refused(0xCB);
      // Each data byte carries the instance number, so whichever offset an operation reads, its
      // low byte names the instance that answered.
      Bytes d(26, inst);
      return fakeraw::ok(d);
    };
    uint32_t v = 0;
    ASSERT_EQ(c.call(table(), &v), 0u) << c.name;
    EXPECT_EQ(v & 0xFF, 5u) << c.name;
    // Instance 5 is the first to answer: from 0 that takes six requests, from 1 it takes five.
    ASSERT_EQ(sent(), 6u - c.first) << c.name;
    for (size_t i = 0; i < sent(); ++i) {
      EXPECT_EQ(lib().requests[i].ReqRspBuffer[1], c.cmd);
      EXPECT_EQ(lib().requests[i].ReqRspBuffer[3], c.first + i) << c.name;
    }
  }
}

TEST_F(Fixture, AllRefusedGivesEachOperationsFailureValue) {
  const struct {
    const char* name;
    Call call;
    // Nine requests mean a scan of instances 0 to 8, eight a scan of 1 to 8, and one an operation
    // that does not scan.
    size_t requests;
    KivIpmiStatus rc;
    // Failures fall into three groups: most reads return 0 and write 0, the cap, limit and state
    // reads return 1 and write nothing, and the available power returns 0 but also writes nothing.
    bool zeroed;  // else unchanged
  } cases[] = {
      {"Consumption", U16(getKivPowerGroupConsumption), 9, 0, true},
      {"ActualAmperage", U16(getKivPowerActualAmperage), 9, 0, true},
      {"PeakPower", U16(getKivPowerGroupPeakPower), 8, 0, true},
      {"PeakTime", U32(getKivPowerGroupPeakTime), 8, 0, true},
      {"CumulPowTimeStamp", U32(getKivPowerCumulPowTimeStamp), 8, 0, true},
      {"PeakAmp", U16(getKivPowerPeakAmp), 8, 0, true},
      {"InstHeadroom", U16(getKivPowerGetInstHeadroom), 8, 0, true},
      {"PeakHeadroom", U16(getKivPowerGetPeakHeadroom), 8, 0, true},
      {"Available", U16(getKivPowerGroupAvailable), 8, 0, false},
      {"LastDayAvg", U16(getKivPowerGetLastDayAvg), 1, 0, true},
      {"LastDayMaxTime", U32(getKivPowerGetLastDayMaxTime), 1, 0, true},
      {"CapWatts", U16(getKivPowerGroupCapWatts), 1, 1, false},
      {"Min", U16(getKivPowerGroupMin), 1, 1, false},
      {"Max", U16(getKivPowerGroupMax), 1, 1, false},
      {"Status", U8(getKivPowerGroupStatus), 1, 1, false},
      {"Enabled", U8(getKivPowerGroupEnabled), 1, 1, false},
      {"SupplyMaxInPower", SUP(getKivPowerSupplyMaxInPower, uint16_t), 1, 0, true},
      {"SupplyMaxOpPower", SUP(getKivPowerSupplyMaxOpPower, uint16_t), 1, 0, true},
      {"SupplyStatus", SUP(getKivPowerSupplyStatus, uint8_t), 1, 0, true},
      {"SupplyCurrDraw", SUP(getKivPowerSupplyCurrDraw, uint16_t), 1, 0, true},
      {"SupplyType", SUP(getKivPowerSupplyType, uint16_t), 1, 0, true},
  };
  for (const auto& c : cases) {
    SetUp();
    lib().responder = [](const KordiCmdBuffer&) { return fakeraw::refused(0xD5); };
    uint8_t out[8];
    std::memset(out, 0xAB, sizeof out);
    EXPECT_EQ(c.call(table(), out), c.rc) << c.name;
    EXPECT_EQ(sent(), c.requests) << c.name;
    EXPECT_EQ(out[0], c.zeroed ? 0 : 0xAB) << c.name;
    // No value here is wider than four bytes, so the fifth byte must survive in each case.
    EXPECT_EQ(out[4], 0xAB) << c.name;
  }
}

TEST_F(Fixture, FailedVersionReadEmptiesTheText) {
  lib().responder = [](const KordiCmdBuffer&) { return fakeraw::refused(0xCB); };
  char v[9] = "ABCDEFGH";
  EXPECT_EQ(table()->getKivPowerSupplyFwVer(table(), 9, v), 0u);
  EXPECT_EQ(v[0], '\0');
  EXPECT_EQ(v[1], 'B') << "only the first byte";
  ASSERT_EQ(sent(), 1u);
  // Supply 9 lies beyond the 1 to 8 that the scans use, yet it is sent; the operation does no
  // range check of its own.
  EXPECT_EQ(req(0), (Bytes{0xC0, 0xB0, 0x0A, 0x09})) << "the supply number travels unchanged";
}

TEST_F(Fixture, CapSetAndSwitchRequestGoldens) {
  lib().responder = [](const KordiCmdBuffer&) { return fakeraw::ok({}); };
  EXPECT_EQ(table()->setKivPowerGroupCapWatts(table(), 0x1234), 0u);
  EXPECT_EQ(table()->enableKivPowerGroupCap(table(), 1), 0u);
  EXPECT_EQ(table()->enableKivPowerGroupCap(table(), 0), 0u);
  ASSERT_EQ(sent(), 3u);
  Bytes cap = {0x18, 0x58, 0xEA, 0x34, 0x12};
  // The request is always 15 bytes: command, selector and the cap low byte first, then zeros.
  // 0x1234 therefore shows as 34 12.
  cap.resize(15, 0);
  EXPECT_EQ(req(0), cap);
  EXPECT_EQ(lib().requests[0].ReqDataLen, 15u);
  EXPECT_EQ(lib().requests[0].RspDataLen, 5u);
  EXPECT_EQ(req(1), (Bytes{0xC0, 0xBA, 0x00, 0x01}));
  EXPECT_EQ(req(2), (Bytes{0xC0, 0xBA, 0x00, 0x00}));
  EXPECT_EQ(lib().requests[2].RspDataLen, 4u);

  lib().responder = [](const KordiCmdBuffer&) { return fakeraw::refused(0xCC); };
  // A refusal of a single request comes back as 1, with no second attempt at another instance.
  EXPECT_EQ(table()->setKivPowerGroupCapWatts(table(), 50), 1u);
  EXPECT_EQ(table()->enableKivPowerGroupCap(table(), 1), 1u);
}

TEST_F(Fixture, CapZeroAndClearsWithoutTheSwitchSendNothing) {
  lib().responder = [](const KordiCmdBuffer&) { return fakeraw::ok({}); };
  EXPECT_EQ(table()->setKivPowerGroupCapWatts(table(), 0), 0u);
  // The clears act on exactly 1; any other value, even 0xFF, counts as not asked for and returns
  // 0.
  for (uint8_t b : {0, 2, 0xFF}) {
    EXPECT_EQ(table()->clearKivPowerData(table(), b), 0u);
    EXPECT_EQ(table()->setPowerPeakPowerClear(table(), b), 0u);
    EXPECT_EQ(table()->setKivPowerCumulPowerClear(table(), b), 0u);
  }
  EXPECT_EQ(sent(), 0u);
  uint16_t pcie = 9;
  EXPECT_EQ(table()->getKivPciePowerAllocation(table(), &pcie), 0u);
  // The read writes 0 over the caller's 9 although no request was sent.
  EXPECT_EQ(pcie, 0);
  EXPECT_EQ(table()->setKivPciePowerAllocation(table(), 300), 0u);
  EXPECT_EQ(sent(), 0u);
  EXPECT_GE(lib().readyCalls, 1) << "the readiness test still runs";
}

TEST_F(Fixture, ClearsScanInstancesWithTheirClearType) {
  const struct {
    const char* name;
    std::function<KivIpmiStatus(KivIpmi*)> call;
    // The types combine as bits: peak 0x02 and cumulative 0x01 together make 0x03 for clearing
    // both.
    uint8_t type;
  } cases[] = {
      {"all", [](KivIpmi* t) { return t->clearKivPowerData(t, 1); }, 0x03},
      {"peak", [](KivIpmi* t) { return t->setPowerPeakPowerClear(t, 1); }, 0x02},
      {"cumulative", [](KivIpmi* t) { return t->setKivPowerCumulPowerClear(t, 1); }, 0x01},
  };
  for (const auto& c : cases) {
    SetUp();
    lib().responder = [](const KordiCmdBuffer& r) {
      // Only instance 3 accepts, so a clear must go through 1 and 2 and then stop, which makes
      // three requests.
      return r.ReqRspBuffer[3] == 3 ? fakeraw::ok({}) : fakeraw::refused(0xC9);
    };
    EXPECT_EQ(c.call(table()), 0u) << c.name;
    ASSERT_EQ(sent(), 3u) << c.name;
    EXPECT_EQ(req(0), (Bytes{0xC0, 0x9D, 0x0A, 0x01, c.type}));
    EXPECT_EQ(req(2), (Bytes{0xC0, 0x9D, 0x0A, 0x03, c.type}));
    EXPECT_EQ(lib().requests[0].RspDataLen, 4u);
    SetUp();
    lib().responder = [](const KordiCmdBuffer&) { return fakeraw::refused(0xC9); };
    EXPECT_EQ(c.call(table()), 1u) << c.name;
    // With every instance refusing, all eight are tried before the clear gives 1, unlike most
    // scanning reads, which return 0.
    EXPECT_EQ(sent(), 8u);
  }
}

TEST_F(Fixture, ReadinessFailuresSendNothingAndWriteNothing) {
  uint16_t v = 0x4242;
  // An error from the readiness call itself is passed on unchanged, so 11 comes out of each
  // operation.
  lib().readyRc = 11;
  EXPECT_EQ(table()->getKivPowerGetLastHourAvg(table(), &v), 11u);
  EXPECT_EQ(table()->getKivPowerGroupConsumption(table(), &v), 11u);
  EXPECT_EQ(table()->setKivPowerGroupCapWatts(table(), 100), 11u);
  lib().readyRc = 0;
  // Bit 3 is missing compared with the ready value 0x0F, and that alone gives the not ready status
  // 8.
  lib().readyFlags = 0x07;
  EXPECT_EQ(table()->getKivPowerGroupCapWatts(table(), &v), 8u);
  EXPECT_EQ(table()->getKivPowerSupplyMaxInPower(table(), 1, &v), 8u);
  EXPECT_EQ(table()->clearKivPowerData(table(), 1), 8u);
  EXPECT_EQ(table()->getKivPciePowerAllocation(table(), &v), 8u);
  // Checked after all the calls, so none of the failed reads may have touched the value.
  EXPECT_EQ(v, 0x4242);
  EXPECT_EQ(sent(), 0u);
  // The flags are ready again, so the 4 below can come only from the null arguments.
  lib().readyFlags = 0x0F;
  EXPECT_EQ(table()->getKivPowerGroupCapWatts(nullptr, &v), 4u);
  EXPECT_EQ(table()->getKivPowerGroupCapWatts(table(), nullptr), 4u);
  EXPECT_EQ(table()->getKivPowerSupplyFwVer(table(), 1, nullptr), 4u);
  EXPECT_EQ(sent(), 0u);
}

// Malformed and edge-case replies: a failed exchange takes the operation's
// failure value; a longer reply than expected is read at its fixed offsets.
TEST_F(Fixture, MalformedRepliesTakeTheFailureValue) {
  // Sets the reported length apart from the bytes supplied, so a reply can claim less or more than
  // it holds.
  auto withLen = [](Bytes d, int32_t len) {
    Reply r = fakeraw::ok(d);
    r.length = len;
    return r;
  };
  // The next three replies carry good data and spoil one field each, so a failure can be traced to
  // that field.
  Reply transport = fakeraw::ok(pattern());
  transport.ret = 0;
  Reply status = fakeraw::ok(pattern());
  status.status = 0x10C3;
  Reply ioctl = fakeraw::ok(pattern());
  ioctl.ioctl = 1;
  const struct {
    const char* name;
    Reply reply;
    bool fails;
  } cases[] = {
      {"transport", transport, true},
      {"status", status, true},
      {"ioctl", ioctl, true},
      {"completion code", fakeraw::ok(pattern(), 0xC3), true},
      {"nothing", withLen({}, 0), true},
      {"netfn and command only", withLen(pattern(), 2), true},
      {"completion code only", fakeraw::refused(0), true},
      {"one byte short", withLen(pattern(), 3 + 22 + 1), true},  // peak power is data bytes 22-23
      {"exact", withLen(pattern(), 3 + 24), false},
      {"longer than expected", fakeraw::ok(pattern(37)), false},
      {"length past the buffer", withLen(pattern(37), 0x7FFFFFF0), false},
  };
  for (const auto& c : cases) {
    SetUp();
    lib().responder = [&](const KordiCmdBuffer&) { return c.reply; };
    uint16_t peak = 0x5A5A;
    EXPECT_EQ(table()->getKivPowerGroupPeakPower(table(), &peak), 0u) << c.name;
    // A good reply gives 0x2726 from data bytes 22 and 23. A reported length of 26 ends at byte 22
    // and fails, while 27 is enough, although 29 were expected: what counts is whether the field
    // itself arrived.
    EXPECT_EQ(peak, c.fails ? 0 : uint16_t(le(pattern(), 22, 2))) << c.name;
    // A malformed reply is treated like a refusal, so the scan goes on through all eight
    // instances.
    EXPECT_EQ(sent(), c.fails ? 8u : 1u) << c.name;
    SetUp();
    lib().responder = [&](const KordiCmdBuffer&) { return c.reply; };
    uint16_t cap = 0x5A5A;
    KivIpmiStatus rc = table()->getKivPowerGroupMin(table(), &cap);  // data bytes 6-7: enough in every long case
    // The reply that is one byte short for the peak still covers bytes 6 and 7, so this read
    // succeeds on it. Every other failing reply gives 1 here, where the scanning read above gave
    // 0.
    EXPECT_EQ(rc, c.fails && std::string(c.name) != "one byte short" ? 1u : 0u) << c.name;
  }
}

TEST_F(Fixture, ShortStatisticsReplyIsAFailedExchange) {
  lib().responder = [](const KordiCmdBuffer&) {
    Reply r = fakeraw::ok(pattern(25));
    // All 25 bytes are in the buffer; only the length says the last four did not arrive. The read
    // must go by the length and not pick up the bytes.
    r.length = 3 + 21;  // data bytes 0-20: the week's moment (21-24) is missing
    return r;
  };
  uint32_t v = 9;
  EXPECT_EQ(table()->getKivPowerGetLastWeekMinTime(table(), &v), 0u);
  EXPECT_EQ(v, 0u);
  uint32_t d = 9;
  EXPECT_EQ(table()->getKivPowerGetLastDayMinTime(table(), &d), 0u);  // bytes 17-20 arrived
  // The day's moment ends at byte 20, the last one reported, so the same reply is long enough here
  // and gives 0x24232221.
  EXPECT_EQ(d, uint32_t(le(pattern(), 17, 4)));
}

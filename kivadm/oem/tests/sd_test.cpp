// The SD card and partition operations against a scripted raw request double:
// request goldens, field extraction, the status word, refusals and malformed
// replies.
#include "raw_fixture.h"
#include "kivcommon/tracelog.h"
#include "oem/kivpowersd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

using fakeraw::lib;
using fakeraw::Reply;
using Bytes = std::vector<uint8_t>;

namespace {

// Runs SD card and partition calls from the KivIpmi table against a fake request library, which
// records the requests it gets and answers them from a scripted responder. A case scripts a reply,
// calls through the table, then checks the return value, the status word, the output values and
// the recorded request bytes. The responder, the request list and the readiness settings are state
// shared through lib(), so a case that loops calls SetUp() or clears the list before it counts
// requests again. The closing cases capture standard output to check the trace text, including
// that of the power reads.
struct Sd : fakeraw::RawTest {};

// A card information reply: status, flags, size, available size.
Bytes cardInfo(uint8_t status, uint8_t flags, uint32_t size = 0, uint32_t avail = 0) {
  // Both sizes go out low byte first: 1024 (400h) becomes 00 04 00 00. The result is 12 bytes
  // long, which with the 3 bytes that precede the data in a response makes the 15 asked for in the
  // card information request.
  return {status,
          flags,
          uint8_t(size),
          uint8_t(size >> 8),
          uint8_t(size >> 16),
          uint8_t(size >> 24),
          uint8_t(avail),
          uint8_t(avail >> 8),
          uint8_t(avail >> 16),
          uint8_t(avail >> 24),
          0,
          0};
}

}  // namespace

// The eight getters send the same request and differ only in which part of the reply they return,
// so one reply serves the whole table. 9Dh and the 62h used after the loop are bitwise
// complements: a one-bit flag that reads 1 from the first must read 0 from the second, as the
// present flag does.
TEST_F(Sd, CardInformationFieldsFromOneRequestEach) {
  const Bytes info = cardInfo(0, 0x9D, 1024, 300);
  const struct {
    const char* name;
    // A pointer to a data member that itself holds a function pointer. The call therefore names
    // the table twice: once to fetch the function from its slot, once as the explicit first
    // argument.
    KivIpmiStatus (*KivIpmi::*slot)(KivIpmi*, uint32_t*, uint32_t*);
    uint32_t expect;
  } cases[] = {
      {"size", &KivIpmi::getKivTapvolSDSize, 1024},
      {"available", &KivIpmi::getKivTapvolSDAvailableSize, 300},
      {"health", &KivIpmi::getKivTapvolSDHealth, 1},
      {"type", &KivIpmi::getKivTapvolSDType, 1},
      {"enabled", &KivIpmi::getKivTapvolSDEnabled, 1},
      {"write protect", &KivIpmi::getKivTapvolSDWriteProtect, 1},
      {"initialised", &KivIpmi::getKivTapvolSDInitialized, 1},
      {"present", &KivIpmi::getKivTapvolSDPresent, 1},
  };
  for (const auto& c : cases) {
    // Starting over empties the request list, so the count of 1 and req(0) below refer to this
    // getter alone.
    SetUp();
    answer(info);
    // Both start with nonzero patterns, so a getter that left its value or the status word
    // unwritten would fail the checks.
    uint32_t v = 0xAAAA, st = 0x5555;
    ASSERT_EQ((table()->*c.slot)(table(), &v, &st), 0u) << c.name;
    EXPECT_EQ(v, c.expect) << c.name;
    EXPECT_EQ(st, 0u) << c.name;
    ASSERT_EQ(sent(), 1u);
    EXPECT_EQ(req(0), (Bytes{0xC0, 0xA4, 0x00, 0x00, 0x00})) << c.name;
    EXPECT_EQ(rspLen(0), 15u);
  }
  // Flags 62h: health 2, nothing else set.
  answer(cardInfo(0, 0x62, 0x00000400));
  // These three calls check only values, not request counts, so they run on the last iteration's
  // double with just the reply replaced.
  uint32_t v = 0, st = 0;
  ASSERT_EQ(table()->getKivTapvolSDHealth(table(), &v, &st), 0u);
  EXPECT_EQ(v, 2u);
  ASSERT_EQ(table()->getKivTapvolSDPresent(table(), &v, &st), 0u);
  EXPECT_EQ(v, 0u);
  ASSERT_EQ(table()->getKivTapvolSDSize(table(), &v, &st), 0u);
  EXPECT_EQ(v, 1024u);
}

// The status word holds the card's status byte in bits 16 to 23 and the completion code in the low
// byte: 1Ah with 81h gives 001A0081h. The call itself returns 0 even when refused, so a caller has
// to look at the word. A nonzero completion code keeps the value from being written; a nonzero
// card status alone does not.
TEST_F(Sd, StatusWordCarriesTheCardCodeAndTheCompletionCode) {
  const struct {
    const char* name;
    Bytes reply;
    uint8_t cc;
    uint32_t word;
    bool written;
  } cases[] = {
      {"clean", cardInfo(0, 0x04), 0, 0, true},
      {"card status only", cardInfo(7, 0x04), 0, 0x00070000, true},  // values still written
      {"card refusal", cardInfo(1, 0x04), 0x01, 0x00010001, false},  // a refusal writes no value
      {"refusal without data", {}, 0xC1, 0x000000C1, false},
      {"module code and card code", {0x1A}, 0x81, 0x001A0081, false},
  };
  for (const auto& c : cases) {
    SetUp();
    answer(c.reply, c.cc);
    // 77h differs from the 1 that flags 04h yield, so an untouched value can be told from a
    // written one.
    uint32_t v = 0x77, st = 0x5555;
    ASSERT_EQ(table()->getKivTapvolSDPresent(table(), &v, &st), 0u) << c.name;
    EXPECT_EQ(st, c.word) << c.name;
    EXPECT_EQ(v, c.written ? 1u : 0x77u) << c.name;
  }
}

TEST_F(Sd, FailedExchangesGiveElevenAndTouchNothing) {
  // Starts from a complete, successful reply and lets the case spoil one field, so the 11 can be
  // traced to that field alone. The flags and sizes are nonzero, so a value written by mistake
  // would show up.
  auto with = [](auto f) {
    Reply r = fakeraw::ok(cardInfo(0, 0xFF, 5, 5));
    f(r);
    return r;
  };
  const struct {
    const char* name;
    Reply reply;
  } cases[] = {
      {"library result", with([](Reply& r) { r.ret = 0; })},
      {"library result 2", with([](Reply& r) { r.ret = 2; })},
      {"response status", with([](Reply& r) { r.status = 1; })},
      {"ioctl status", with([](Reply& r) { r.ioctl = 5; })},
      {"no completion code", with([](Reply& r) { r.length = 2; })},
      {"short with completion code 0", with([](Reply& r) { r.length = 3 + 5; })},  // size needs reply bytes 2-5
  };
  for (const auto& c : cases) {
    SetUp();
    // The length counts 3 bytes ahead of the data, the completion code being the last of them. A
    // length of 2 thus ends before that code, and 3 + 5 ends after data byte 4, one short of the
    // size's last byte.
    lib().responder = [&](const KordiCmdBuffer&) { return c.reply; };
    uint32_t v = 0x77, st = 0x5555;
    EXPECT_EQ(table()->getKivTapvolSDSize(table(), &v, &st), 11u) << c.name;
    EXPECT_EQ(v, 0x77u) << c.name;
    EXPECT_EQ(st, 0x5555u) << c.name;
  }
  // Exactly long enough, and longer than expected (with a length field past
  // the buffer): read at the fixed offsets.
  for (int32_t len : {3 + 6, 40, 0x7FFFFFFF}) {
    SetUp();
    lib().responder = [len](const KordiCmdBuffer&) {
      // Data bytes 2 to 5 are 10 20 00 00, which read low byte first give 2010h. The shortest
      // accepted length is 3 + 6 = 9. The 9s behind the size would change the result if the
      // reported length moved the read position.
      Reply r = fakeraw::ok(Bytes{0, 0, 0x10, 0x20, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
      r.length = len;
      return r;
    };
    uint32_t v = 0, st = 1;
    EXPECT_EQ(table()->getKivTapvolSDSize(table(), &v, &st), 0u) << len;
    EXPECT_EQ(v, 0x2010u);
    EXPECT_EQ(st, 0u);
  }
}

// Pins the order of the checks: arguments, then readiness, then the exchange. Flags 07h give 8,
// while with 0Fh the readiness call's own result, here 11, is passed on. None of these paths sends
// a request or changes an output.
TEST_F(Sd, ReadinessComesFirst) {
  answer(cardInfo(0, 0xFF));
  uint32_t v = 0x77, st = 0x55;
  lib().readyFlags = 0x07;
  EXPECT_EQ(table()->getKivTapvolSDPresent(table(), &v, &st), 8u);
  lib().readyFlags = 0x0F;
  lib().readyRc = 11;
  EXPECT_EQ(table()->getKivTapvolPartitionIndexInfo(table(), nullptr, &st), 4u) << "arguments before readiness";
  uint16_t mask = 0;
  EXPECT_EQ(table()->getKivTapvolPartitionIndexInfo(table(), &mask, &st), 11u);
  EXPECT_EQ(setKivTapvolSDResetBootDevice(table(), &st), 11u);
  EXPECT_EQ(v, 0x77u);
  EXPECT_EQ(st, 0x55u);
  EXPECT_EQ(sent(), 0u);
  // With readiness good again, the null status pointer is what yields 4. The name setter returns 0
  // although no request goes out, so its 0 does not mean that the card was told anything.
  lib().readyRc = 0;
  EXPECT_EQ(table()->getKivTapvolSDPresent(table(), &v, nullptr), 4u);
  EXPECT_EQ(setTapvolPartitionName(table(), 1, "abc", &st), 0u);
  EXPECT_EQ(sent(), 0u);
}

// Compares complete request bytes, because a swapped byte or a wrong length would still get a good
// answer from the double. The 18 zero reply bytes plus the 3 ahead of them cover the longest
// response asked for, 21, so no call fails for a short reply.
TEST_F(Sd, RequestGoldens) {
  answer({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  uint32_t st = 0;
  uint32_t two = 2, many = 0x101;
  // Partitions are numbered from 1 in these masks, so partition n is bit n - 1 and partition 3 is
  // 0004h. Masks travel high byte first: partition 9 is 0100h, sent as 01 00. The partition size
  // goes the other way, 512 being sent as 00 02 00 00.
  uint16_t part3 = 0x0004;
  // Six bytes with no terminator, so the setter has to stop at six and supply the two zero bytes
  // that follow in the request by itself.
  const uint8_t osboot[6] = {0x4F, 0x53, 0x42, 0x4F, 0x4F, 0x54};
  uint32_t zero = 0, three = 3;
  // The lambdas hold references to the locals above and run in the loop below, within the same
  // scope. In the create case the attribute byte A1h is 4 shifted left by five (80h) plus 21h from
  // the two arguments of 1. For the boot partition, index 0 selects by label and sends 01 00,
  // while index 3 sends 00 03; the label goes along in both.
  const struct {
    const char* name;
    std::function<KivIpmiStatus()> call;
    Bytes request;
    uint32_t rsp;
  } cases[] = {
      {"initialise",
       [&] { return table()->setKivTapvolSDEnable(table(), &two, &st); },
       {0xC0, 0xA4, 0x01, 0x02, 0x00, 0x00},
       11},
      {"enable low byte",
       [&] { return table()->setKivTapvolSDEnable(table(), &many, &st); },
       {0xC0, 0xA4, 0x01, 0x01, 0x00, 0x00},
       11},
      {"attach 9",
       [&] { return table()->setTapvolPartitionAttach(table(), 1 << 8, &st); },
       {0xC0, 0xA4, 0x12, 0x01, 0x00, 0x00, 0x00},
       11},
      {"detach 16",
       [&] { return table()->setTapvolPartitionDetach(table(), 1 << 15, &st); },
       {0xC0, 0xA4, 0x13, 0x80, 0x00, 0x00, 0x00},
       11},
      {"delete 1",
       [&] { return table()->TapvolPartitionDelete(table(), 1, &st); },
       {0xC0, 0xA4, 0x23, 0x00, 0x01, 0x00, 0x00},
       7},
      {"access 3 read/write",
       [&] { return table()->setTapvolPartitionAccessType(table(), 1, &part3, &st); },
       {0xC0, 0xA4, 0x22, 0x00, 0x04, 0x01},
       7},
      {"create 2",
       [&] { return table()->TapvolPartitionCreate(table(), 2, "abc\0\0\0", 1, 4, 1, 512, &st); },
       {0xC0, 0xA4, 0x20, 0x02, 0x61, 0x62, 0x63, 0x00, 0x00, 0x00, 0xA1, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00},
       11},
      {"boot by label",
       [&] { return table()->setKivTapvolSDBootPartition(table(), &zero, osboot, &st); },
       {0xC0, 0xA4, 0x14, 0x01, 0x00, 0x4F, 0x53, 0x42, 0x4F, 0x4F, 0x54, 0x00, 0x00},
       7},
      {"boot by index",
       [&] { return table()->setKivTapvolSDBootPartition(table(), &three, osboot, &st); },
       {0xC0, 0xA4, 0x14, 0x00, 0x03, 0x4F, 0x53, 0x42, 0x4F, 0x4F, 0x54, 0x00, 0x00},
       7},
      {"reset boot device",
       [&] { return setKivTapvolSDResetBootDevice(table(), &st); },
       {0xC0, 0xA4, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       7},
      {"index info",
       [&] {
         uint16_t m;
         return table()->getKivTapvolPartitionIndexInfo(table(), &m, &st);
       },
       {0xC0, 0xA4, 0x10, 0x00, 0x00},
       8},
      {"attribute",
       [&] {
         uint32_t v;
         return table()->getTapvolPartitionSize(table(), 7, &v, &st);
       },
       {0xC0, 0xA4, 0x11, 0x07, 0x00, 0x00},
       17},
      {"label",
       [&] {
         // Exactly six characters with no room for a terminator, so the getter may write no more
         // than the label itself.
         char l[6];
         return table()->getTapvolPartitionOSVolLabel(table(), 7, l, &st);
       },
       {0xC0, 0xA4, 0x11, 0x07},
       21},
      {"boot get",
       [&] {
         uint32_t i;
         uint8_t l[8];
         return table()->getKivTapvolSDBootPartition(table(), &i, l, &st);
       },
       {0xC0, 0xA4, 0x15, 0x00, 0x00},
       15},
      {"card progress",
       [&] {
         TapvolStatusEntry e;
         return table()->getKivTapvolSDStatus(table(), &e, &st);
       },
       {0xC0, 0xA4, 0x25, 0x00, 0x00, 0x00},
       17},
      {"partition progress",
       [&] {
         TapvolStatusEntry e;
         return table()->getKivTapvolPartitionStatusIndex(table(), &e, 5, &st);
       },
       {0xC0, 0xA4, 0x25, 0x05, 0x00, 0x00},
       17},
  };
  for (const auto& c : cases) {
    // Only the list is cleared. A full SetUp() would also drop the scripted reply set before the
    // table.
    lib().requests.clear();
    ASSERT_EQ(c.call(), 0u) << c.name;
    ASSERT_EQ(sent(), 1u) << c.name;
    EXPECT_EQ(req(0), c.request) << c.name;
    EXPECT_EQ(lib().requests[0].ReqDataLen, c.request.size()) << c.name;
    EXPECT_EQ(rspLen(0), c.rsp) << c.name;
    EXPECT_EQ(lib().requests[0].ReqType, 11u);
    EXPECT_EQ(lib().requests[0].RsSA, 0x20);
  }
}

TEST_F(Sd, PartitionAttributesAndIndexMask) {
  // status, label "BOOT01", attribute byte 49h, size 2048, format byte 80h
  answer({0, 'B', 'O', 'O', 'T', '0', '1', 0x49, 0x00, 0x08, 0x00, 0x00, 0x80, 0x00, 0xEE, 0xEE, 0xEE, 0xEE});
  uint32_t st = 1, v = 0;
  // The format type sits in the top bits of its byte: 80h shifted right by five is 4. The size
  // bytes 00 08 00 00 are 0800h, which is 2048. The index 4 goes only into the request; nothing in
  // this reply repeats it.
  ASSERT_EQ(table()->getTapvolPartitionEmulationType(table(), 4, &v, &st), 0u);
  EXPECT_EQ(v, 1u);
  ASSERT_EQ(table()->getTapvolPartitionAccessType(table(), 4, &v, &st), 0u);
  EXPECT_EQ(v, 1u);
  ASSERT_EQ(table()->getTapvolPartitionAttachState(table(), 4, &v, &st), 0u);
  EXPECT_EQ(v, 1u);
  ASSERT_EQ(table()->getTapvolPartitionFormatType(table(), 4, &v, &st), 0u);
  EXPECT_EQ(v, 4u);
  ASSERT_EQ(table()->getTapvolPartitionSize(table(), 4, &v, &st), 0u);
  EXPECT_EQ(v, 2048u);
  // The seventh byte is already zero, so the comparison holds whether or not the getter writes a
  // terminator after the six characters.
  char label[7] = "xxxxxx";
  ASSERT_EQ(table()->getTapvolPartitionOSVolLabel(table(), 4, label, &st), 0u);
  EXPECT_STREQ(label, "BOOT01");
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(sent(), 6u) << "one exchange per attribute";

  // Data bytes 80 01 arrive high byte first and give 8001h, the bits of partitions 16 and 1.
  answer({0, 0x80, 0x01, 0, 0});
  uint16_t mask = 0;
  ASSERT_EQ(table()->getKivTapvolPartitionIndexInfo(table(), &mask, &st), 0u);
  EXPECT_EQ(mask, 0x8001);
}

// Unlike the card information getters, this one treats a nonzero card status as a reason to leave
// index and label alone. The return value stays 0, so only the status word, 00080000h for status
// 8, tells the caller that the outputs are old.
TEST_F(Sd, BootPartitionIsWrittenOnlyWhenTheCardAgrees) {
  answer({0, 3, 'O', 'S', 'B', 'O', 'O', 'T', 0, 0, 0, 0});
  uint32_t index = 0, st = 9;
  uint8_t label[8] = {0};
  ASSERT_EQ(table()->getKivTapvolSDBootPartition(table(), &index, label, &st), 0u);
  EXPECT_EQ(index, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(label), 6), "OSBOOT");
  EXPECT_EQ(st, 0u);
  answer({0x08, 3, 'O', 'T', 'H', 'E', 'R', '1', 0, 0, 0, 0});
  index = 77;
  ASSERT_EQ(table()->getKivTapvolSDBootPartition(table(), &index, label, &st), 0u);
  EXPECT_EQ(st, 0x00080000u);
  EXPECT_EQ(index, 77u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(label), 6), "OSBOOT");
}

// A progress record is filled in although its status byte is nonzero, and that status goes into
// the status word too: 26 is 1Ah, giving 001A0000h. The index comes from the caller when one
// partition is asked for and from the reply when the card is.
TEST_F(Sd, ProgressRecords) {
  // status 26 (pending), 40 %, value 01020304h, operation 20h, reply index 9
  answer({26, 40, 0x04, 0x03, 0x02, 0x01, 0x20, 0x09, 0, 0, 0, 0, 0, 0});
  TapvolStatusEntry e{};
  uint32_t st = 0;
  ASSERT_EQ(table()->getKivTapvolPartitionStatusIndex(table(), &e, 5, &st), 0u);
  EXPECT_EQ(e.status, 26);
  EXPECT_EQ(e.percent, 40);
  EXPECT_EQ(e.operation, 0x20);
  EXPECT_EQ(e.index, 5) << "the index asked for";
  EXPECT_EQ(e.value, 0x01020304u);
  EXPECT_EQ(st, 0x001A0000u);
  ASSERT_EQ(table()->getKivTapvolSDStatus(table(), &e, &st), 0u);
  EXPECT_EQ(e.index, 9) << "the card's answer";
}

TEST_F(Sd, AllPartitionsProgressStopsAtTheFirstFailedExchange) {
  lib().responder = [](const KordiCmdBuffer& r) {
    // Byte 3 of the request is the partition number, after C0 A4 25. It lets the reply vary by
    // partition: number 3 reports 15 percent. The EEh in the reply's index place must not reach
    // the records.
    uint8_t i = r.ReqRspBuffer[3];
    Reply rep = fakeraw::ok({0, uint8_t(i * 5), 0, 0, 0, 0, 0x21, 0xEE, 0, 0, 0, 0, 0, 0});
    if (i == 7) rep.ret = 0;
    return rep;
  };
  TapvolStatusEntry e[16];
  std::memset(e, 0xCD, sizeof e);
  uint32_t st = 0x1234;
  // The request for partition 7 fails, so six records are complete, the other ten keep their CDh
  // fill, and the caller's status word is not written even though six exchanges succeeded.
  EXPECT_EQ(table()->getKivTapvolPartitionStatus(table(), e, &st), 11u);
  EXPECT_EQ(sent(), 7u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(e[i].index, i + 1);
    EXPECT_EQ(e[i].percent, (i + 1) * 5);
    EXPECT_EQ(e[i].operation, 0x21);
  }
  for (int i = 6; i < 16; ++i) EXPECT_EQ(e[i].index, 0xCD) << i;
  EXPECT_EQ(st, 0x1234u);

  SetUp();
  lib().responder = [](const KordiCmdBuffer& r) {
    uint8_t i = r.ReqRspBuffer[3];
    if (i == 4) return fakeraw::ok({8}, 0);  // short: a failed exchange too
    return fakeraw::ok({uint8_t(i == 16 ? 8 : 0), 100, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0});
  };
  EXPECT_EQ(table()->getKivTapvolPartitionStatus(table(), e, &st), 11u);
  EXPECT_EQ(sent(), 4u);

  SetUp();
  lib().responder = [](const KordiCmdBuffer& r) {
    uint8_t i = r.ReqRspBuffer[3];
    return fakeraw::ok({uint8_t(i == 16 ? 8 : 0), 100, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0});
  };
  std::memset(e, 0xCD, sizeof e);
  EXPECT_EQ(table()->getKivTapvolPartitionStatus(table(), e, &st), 0u);
  EXPECT_EQ(sent(), 16u);
  EXPECT_EQ(e[15].status, 8);
  EXPECT_EQ(e[15].index, 16);
  EXPECT_EQ(st, 0x00080000u) << "from the sixteenth reply";
}

namespace {

// Runs the call with full tracing and returns what it printed. The capture has to enclose the
// call, and since the test library permits one stdout capture at a time, these calls cannot be
// nested. Level 0 afterwards keeps later cases quiet; the component mask and target stay as set
// here.
std::string traced(const std::function<void()>& f) {
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  TraceLogSetComponent(0xFFFFFFFFu);
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  ::testing::internal::CaptureStdout();
  f();
  std::string out = ::testing::internal::GetCapturedStdout();
  TraceLogSetLevel(0);
  return out;
}

}  // namespace

// The call results are dropped because the text is what counts. The same failure is traced in two
// styles, one for the partition attribute getter and one for the card getter, and both closing
// lines carry the 11 returned.
TEST_F(Sd, TracesNameTheOperationAndTheFailure) {
  Reply down = fakeraw::ok({});
  down.ret = 0;
  lib().responder = [&](const KordiCmdBuffer&) { return down; };
  uint32_t v = 0, st = 0;
  std::string tr = traced([&] { table()->getTapvolPartitionAccessType(table(), 1, &v, &st); });
  EXPECT_NE(tr.find("QZHIPCommand failed."), std::string::npos) << tr;
  EXPECT_NE(tr.find("Felmar Ret Code = 0"), std::string::npos) << tr;
  EXPECT_NE(tr.find("Tolva Completion Code = "), std::string::npos) << tr;
  EXPECT_NE(tr.find("KivExt::getTapvolPartitionAccessTypeExit Return Code: 11 -- "), std::string::npos) << tr;
  tr = traced([&] { table()->getKivTapvolSDPresent(table(), &v, &st); });
  EXPECT_NE(tr.find("Function -------> getKivTapvolSDPresent"), std::string::npos) << tr;
  EXPECT_NE(tr.find("KivIpmi::getKivTapvolSDPresent Return Code: 11"), std::string::npos) << tr;
  answer(cardInfo(0, 0x04));
  tr = traced([&] { table()->getKivTapvolSDPresent(table(), &v, &st); });
  EXPECT_NE(tr.find("Response Value = \n"), std::string::npos) << tr;
  EXPECT_EQ(tr.find("Return Code"), std::string::npos) << "no closing trace on success";
}

// The trace shows ret = 1 with both status values 0, so the exchange went through and only
// completion code C1h marks the refusal. The callers then differ: the weekly average prints no
// closing line, whereas the group maximum closes with code 1.
TEST_F(Sd, PowerTracesTheFailedExchangeAndTheClosingCode) {
  lib().responder = [](const KordiCmdBuffer&) { return fakeraw::refused(0xC1); };
  uint16_t v = 0;
  std::string tr = traced([&] { table()->getKivPowerGetLastWeekAvg(table(), &v); });
  EXPECT_NE(tr.find("QZHIPCommand failed: ret = 1 ESM Status = 0 IOCTL Status = 0 IPMI Completion Code = c1"),
            std::string::npos)
      << tr;
  EXPECT_EQ(tr.find("Return Code"), std::string::npos) << "a statistics read gives 0";
  tr = traced([&] { table()->getKivPowerGroupMax(table(), &v); });
  EXPECT_NE(tr.find("KivIpmi::getKivPowerGroupMax Return Code: 1 -- "), std::string::npos) << tr;
  tr = traced([&] { table()->getKivPowerSupplyCurrDraw(table(), 2, &v); });
  EXPECT_NE(tr.find("ERROR: kivpower.cpp ["), std::string::npos) << tr;
  EXPECT_NE(tr.find("\n IPMI Command Failure....\n"), std::string::npos) << tr;
  // Parentheses make this 13 bytes of 21h; braces would make a list of two bytes.
  lib().responder = [](const KordiCmdBuffer&) { return fakeraw::ok(Bytes(13, 0x21)); };
  tr = traced([&] { table()->getKivPowerGetLastWeekAvg(table(), &v); });
  EXPECT_NE(tr.find("Returned Data = \n"), std::string::npos) << tr;
  EXPECT_NE(tr.find("]:  21\n"), std::string::npos) << tr;
}

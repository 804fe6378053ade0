// The controller interface over a test double of the library: texts, kind,
// readiness test, channel numbers, cache hooks.
#include "fake_kordi.h"
#include "ipmi/texts/ipmi_cslf.h"
#include "ipmi/areas/ipmi_sdr_sel.h"

#include <gtest/gtest.h>

#include <string>

TEST(KivIpmiTexts, StatusTextsAndUnknownCodes) {
  // 16 and 19 lie beside known codes, and 0xFFFFFFFF is the largest value: gaps and far-off codes
  // must both fall to the default text, which a plain lookup by index would not give.
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {{0, "Command successful"},
               {2, "Memory Allocation failed"},
               {3, "Loading of shared library failed"},
               {11, "Command failed"},
               {15, "Function failed"},
               {17, "SD absent and/or SD write protected"},
               {18, "Object Absent"},
               {16, "Unknown status code"},
               {19, "Unknown status code"},
               {0xFFFFFFFF, "Unknown status code"}};
  for (const auto& c : cases) EXPECT_STREQ(KivIpmiGetStatusStr(c.code), c.text) << c.code;
}

TEST(KivIpmiTexts, CompletionCodeRanges) {
  // The codes sit on the range edges: 0x01 to 0x7E is OEM and 0x80 to 0xBE command specific, while
  // 0x7F and 0xBF belong to neither. 0xFF has a text of its own, unlike 0xFE.
  const struct {
    uint8_t code;
    const char* text;
  } cases[] = {
      {0x00, "Command Completed Normally"},
      {0x01, "Device specific (OEM) completion code"},
      {0x7E, "Device specific (OEM) completion code"},
      {0x7F, "Unknown Completion Code"},
      {0x80, "Command Specific completion code"},
      {0xBE, "Command Specific completion code"},
      {0xBF, "Unknown Completion Code"},
      {0xC0, "Node Busy"},
      {0xC1, "Invalid Command"},
      {0xC3, "Timeout while processing command"},
      {0xCC, "Invalid data field in Request"},
      {0xD6, "Parameter is illegal because, sub-function unavailable"},
      {0xD7, "Unknown Completion Code"},
      {0xFE, "Unknown Completion Code"},
      {0xFF, "Unknown Status Code"},
  };
  for (const auto& c : cases) EXPECT_STREQ(getIpmiCompletionCodeStr(c.code), c.text) << int(c.code);
}

TEST(KivIpmiKind, TypeCodeTable) {
  const struct {
    uint16_t code;
    uint32_t kind, specific;
  } cases[] = {{0x81, 1, 1}, {0x8F, 0, 2}, {0x07, 0, 3}, {0x01, 0, 4}, {0x00, 0, 0}, {0x80, 0, 0}, {0xFF, 0, 0}};
  for (const auto& c : cases) {
    g_kivTypeCode = c.code;
    EXPECT_EQ(getKivType(), c.kind) << c.code;
    EXPECT_EQ(getSpecificKivType(), c.specific) << c.code;
  }
  // The code is a global, so it is put back for the tests that follow.
  g_kivTypeCode = 0;
}

TEST(KivIpmiReadiness, AnswerSetsTypeCodeAddressAndWord) {
  fake::reset();
  fake::Table t;
  g_IpmiKivRSSA = 0x26;
  // The third data byte is the type code, 0x81 here. The word is combined and not replaced: 0x10 |
  // 0x0F = 0x1F, so a bit the caller had set survives.
  fake::script().sensor.push_back({0, true, {0x00, 0xC0, 0x81, 0x00}});
  uint32_t word = 0x10;
  EXPECT_EQ(getKivStatus(&t.table, &word), 0u);
  EXPECT_EQ(g_kivTypeCode, 0x81);
  EXPECT_EQ(g_IpmiKivRSSA, 0x20u);
  EXPECT_EQ(word, 0x1Fu);
  EXPECT_EQ(fake::script().blocksOut, 0);
}

TEST(KivIpmiReadiness, FailuresGiveElevenAndStillSetTheWord) {
  const struct {
    fake::TypedReply reply;
  } cases[] = {
      {{0x10C1, false, {}}},           // completion code
      {{0x10CB, true, {1, 2, 3, 4}}},  // a block beside a failure is released
      {{0, false, {}}},                // success without data
  };
  for (const auto& c : cases) {
    fake::reset();
    fake::Table t;
    // 0x26 and 0x55 are values that an answer would replace; finding them unchanged shows that a
    // failure writes neither global, although the word still gets its bits.
    g_IpmiKivRSSA = 0x26;
    g_kivTypeCode = 0x55;
    fake::script().sensor.push_back(c.reply);
    uint32_t word = 0;
    EXPECT_EQ(getKivStatus(&t.table, &word), 11u);
    EXPECT_EQ(word, 0x0Fu);
    EXPECT_EQ(g_IpmiKivRSSA, 0x26u);
    EXPECT_EQ(g_kivTypeCode, 0x55);
    EXPECT_EQ(fake::script().blocksOut, 0);
  }
  fake::Table t;
  EXPECT_EQ(getKivStatus(&t.table, nullptr), 4u);
  uint32_t word = 0;
  EXPECT_EQ(getKivStatus(nullptr, &word), 4u);
  // A null table is refused before the word is touched, unlike a failed reading.
  EXPECT_EQ(word, 0u);
  g_kivTypeCode = 0;
}

namespace {
// The scan goes by the first two bytes: channel number and medium, where 4 is LAN and 5 serial.
fake::TypedReply channel(uint8_t number, uint8_t medium) {
  return {0, true, {number, medium, 1, 0x80, 0xF2, 0x1B, 0, 0, 0}};
}
// This status means that the channel does not exist, and the scan goes on. Another failure, such
// as 0x10C1, ends it.
const fake::TypedReply kNoChannel = {0x10CC, false, {}};
}  // namespace

TEST(KivIpmiChannels, HighestLanAndSerialWinAndLoadOnce) {
  fake::reset();
  fake::Table t;
  auto& q = fake::script().channel;
  // LAN is taken from channel 1, then replaced by 3 and by 5; medium 7 on channel 4 counts as
  // neither LAN nor serial. With no serial channel found, the getter returns success and
  // overwrites the caller's 9 with 0.
  q = {channel(1, 4), kNoChannel, channel(3, 4), channel(4, 7), channel(5, 4), kNoChannel, kNoChannel};
  uint8_t lan = 0, serial = 9, ipmb = 9, present = 0, system = 0;
  EXPECT_EQ(getLanChanNumb(&t.priv, &lan), 0u);
  EXPECT_EQ(lan, 5);
  EXPECT_EQ(fake::script().channelCalls, 7);
  EXPECT_EQ(getSerialChanNumb(&t.priv, &serial), 0u);
  EXPECT_EQ(serial, 0);  // no serial channel
  EXPECT_EQ(getIpmbChanNumb(&t.priv, &ipmb), 0u);
  EXPECT_EQ(ipmb, 0);
  EXPECT_EQ(getPresentChanNumb(&t.priv, &present), 0u);
  EXPECT_EQ(present, 0x0E);
  EXPECT_EQ(getSystemChanNumb(&t.priv, &system), 0u);
  EXPECT_EQ(system, 0x0F);
  EXPECT_EQ(fake::script().channelCalls, 7);  // no second load
  EXPECT_EQ(fake::script().blocksOut, 0);
  EXPECT_EQ(getLanChanNumb(&t.priv, nullptr), 4u);
  EXPECT_EQ(getLanChanNumb(nullptr, &lan), 4u);
}

TEST(KivIpmiChannels, FailureLeavesThemUnloadedForTheNextCall) {
  fake::reset();
  fake::Table t;
  auto& q = fake::script().channel;
  q = {channel(1, 4), {0x10C1, false, {}}};
  uint8_t lan = 77;
  EXPECT_EQ(getLanChanNumb(&t.priv, &lan), 11u);
  EXPECT_EQ(lan, 77);
  EXPECT_EQ(t.priv.chanNumbersLoaded, 0u);
  // The failed scan used up both replies and left chanNumbersLoaded at 0, so this call begins
  // again at channel 1 and needs all seven. Channel 1 is serial now, which shows that nothing of
  // the first scan remains.
  q = {channel(1, 5), channel(2, 4), kNoChannel, kNoChannel, kNoChannel, kNoChannel, kNoChannel};
  EXPECT_EQ(getLanChanNumb(&t.priv, &lan), 0u);
  EXPECT_EQ(lan, 2);
  uint8_t serial = 0;
  EXPECT_EQ(getSerialChanNumb(&t.priv, &serial), 0u);
  EXPECT_EQ(serial, 1);
  EXPECT_EQ(fake::script().blocksOut, 0);
}

TEST(KivIpmiCaches, AttachOnceDetachOnce) {
  fake::reset();
  fake::Table t;
  EXPECT_EQ(attachSelCache(&t.priv), 0u);
  // The flag in the private block decides: attaching twice, or detaching what is not attached,
  // returns 0 without calling the library.
  EXPECT_EQ(attachSelCache(&t.priv), 0u);
  EXPECT_EQ(fake::script().selAttach, 1);
  EXPECT_EQ(t.priv.selCacheAttached, 1u);
  EXPECT_EQ(detachSdrCache(&t.priv), 0u);  // not attached: nothing
  EXPECT_EQ(fake::script().sdrDetach, 0);
  EXPECT_EQ(detachSelCache(&t.priv), 0u);
  EXPECT_EQ(detachSelCache(&t.priv), 0u);
  EXPECT_EQ(fake::script().selDetach, 1);
  EXPECT_EQ(attachSdrCache(nullptr), 4u);
}

TEST(KivIpmiCslf, AttachStoresTheWalkCallbacks) {
  CSLFAttachInfo info = {getFirstSDR, getNextSDR, nullptr};
  CSLFAttach(&info);
  // Detaching leaves the stored callbacks in place, so both getters still return them afterwards.
  CSLFDetach();
  EXPECT_EQ(CSLFGetFirstRecordFn(), &getFirstSDR);
  EXPECT_EQ(CSLFGetNextRecordFn(), &getNextSDR);
}

TEST(KivIpmiKordi, NullRecordAndUnboundUnload) {
  EXPECT_EQ(loadKordi(nullptr), 4u);
  KordiEntryTable k{};
  unloadKordi(&k);  // no handle: nothing
  unloadKordi(nullptr);
  EXPECT_EQ(k.libHandle, nullptr);
}

// Event message texts, time texts and HV_EVT_GetEventMessage.
#include <cstdlib>
#include <ctime>

#include "hvtest.h"

namespace {

// Lays out a 64-byte row as HV_EVT_GetEvent hands it out: class, code, time, device, then the
// sequence number at 12, parameters from 16 and sense from 34. A senseLen of 0xFF stands for the
// real size of sense; another value is written as it is, so a row can claim more sense than it
// holds. Parameters past the fourth and sense past 30 bytes are dropped.
std::vector<uint8_t> row(uint16_t cls, uint16_t code, uint16_t dev, std::vector<uint32_t> p = {},
                         std::vector<uint8_t> sense = {}, uint8_t senseLen = 0xFF) {
  std::vector<uint8_t> r(64, 0);
  wire::putLe16(&r[0], cls);
  wire::putLe16(&r[2], code);
  wire::putLe32(&r[4], 86400 * 365);
  wire::putLe16(&r[8], dev);
  r[10] = 3;
  r[11] = 2;  // adapter
  wire::putLe32(&r[12], 777);
  for (size_t i = 0; i < p.size() && i < 4; ++i) wire::putLe32(&r[16 + 4 * i], p[i]);
  r[32] = senseLen == 0xFF ? uint8_t(sense.size()) : senseLen;
  for (size_t i = 0; i < sense.size() && i < 30; ++i) r[34 + i] = sense[i];
  return r;
}

// The buffer starts full of 'Z', so a text without its terminator is noticed: a zero must lie
// within the 128 bytes, which leaves 127 for the text.
std::string message(const std::vector<uint8_t>& r) {
  char m[128];
  std::memset(m, 'Z', sizeof m);
  fill_event_message(r.data(), m);
  EXPECT_NE(std::memchr(m, 0, sizeof m), nullptr);
  return m;
}

TEST(EventText, SpotChecks) {
  struct Case {
    std::vector<uint8_t> r;
    std::string text;
  } cases[] = {
      {row(1, 26, 3, {40, 0, 0, 1}), "Consistency check on Tandrium 3 is 40% done"},
      {row(1, 26, 3, {40, 0, 0, 0}), "Consistency check on Virtual Disk 3 is 40% done"},
      {row(1, 56, 4, {70}), "Background initialization on virtual disk 4 is 70% done"},
      {row(1, 58, 4), "Background initialization on virtual disk 4 auto paused"},
      {row(1, 78, 4), "Rebuild disk on virtual disk 4 is auto paused"},
      {row(1, 76, 6, {12, 0, 0, 1}), "Initialization data on Tandrium 6 is 12% done"},
      {row(1, 72, 6, {0, 0, 0, 1}), "Rebuild disk on virtual disk 6 paused"},
      {row(1, 71, 6), "Unknown VD event code 71"},
      {row(1, 15, 6), "Unknown VD event code 15"},
      {row(1, 8, 2), "Synchronization on Virtual Disk 2 failed "},
      {row(0, 9, 5, {}, {'A', 'B', 'C', '1', '2', '3'}), "Adapter 5 with serial number ABC123 is detected"},
      {row(0, 9, 5), "Adapter 5 is detected, serial number not available"},
      {row(0, 11, 0, {7, 9}), "Auto dirty data flushed 9/7"},
      {row(0, 65535, 0, {0, 0, 700}), "Event(s) lost. Current seqNum 777, last seqNum 700"},
      {row(2, 4, 2, {}, {0x70, 0x00, 0x05}), "Physical disk 2 read write error.70 00 05 "},
      {row(2, 5, 8), "Physical disk 8  S.M.A.R.T started"},
      {row(2, 36, 9, {0x28, 3, 0x11, 0}),
       "Command [0x28] on physical disk 9 failed. Sense key=0x3, ASC=0x11, ASCQ=0x0"},
      {row(2, 37, 9, {1, 0x20, 8, 0x10}),
       "Bad Sector is detected on disk 9 at LBA 0x100000020, count=8, flag=0x00000010."},
      {row(2, 59, 9, {0x105, 4}), "Spare disk 5 used by disk array 4"},
      {row(2, 59, 9), "Spare disk information changed"},
      {row(1, 100, 3, {0, 0x1234}), "Consistency check/fix on virtual disk 3 found inconsistent LBA 0x1234"},
      {row(1, 100, 3, {2, 0x1234}), "Consistency check/fix on virtual disk 3 found inconsistent LBA 0x200001234"},
      {row(9, 2, 0), "New battery detecte"},
      {row(9, 99, 0), "Unknown battery event code 99"},
      {row(12, 5, 0, {3, 0xBEEF, 2}), "Multi-bit ECC error: count = 3, address = 0xBEEF, module ID = 2"},
      {row(12, 24, 9, {30}), "Rebuild rate has been changed to 30%"},
      {row(15, 8, 9), "Adapter 2 mute is pressed"},
      {row(15, 99, 9), ""},
      {row(13, 9, 9, {}, {0xAB}), "AB "},
      {row(14, 3, 0), "WARNING: Unknown event class 14, code 3"},
      {row(20, 1, 0), "WARNING: Unknown event class 20, code 1"},
      {row(3, 7, 0), "Unknown PM event class: code = 7"},
      {row(2, 13, 1), "Bad block table on physical disk 1 is 80% full"},
      {row(0, 1, 0, {}, std::vector<uint8_t>(30, 0xFF), 45), "SMART has been disabled" +
                                                                 [] {
                                                                   std::string s;
                                                                   // The row claims 45 sense bytes but has room for 30,
                                                                   // and only those may be printed. They give 90
                                                                   // characters, which with the 23 of the text make
                                                                   // 113; that is below 127, so the substr cuts nothing
                                                                   // off here.
                                                                   for (int i = 0; i < 30; ++i) s += "FF ";
                                                                   return s;
                                                                 }()
                                                                     .substr(0, 127 - 23)},
  };
  for (auto& c : cases) EXPECT_EQ(message(c.r), c.text);
  // The sense alone prints as 90 characters, and together with the message it passes the buffer's
  // end: the text is cut at 127 and still terminated.
  std::vector<uint8_t> longRow = row(1, 9, 60000, {60000}, std::vector<uint8_t>(30, 0x12));
  EXPECT_EQ(message(longRow).size(), 127u);
}

// One check over the whole table: every listed class-and-code has its own
// text, every other code its class's fallback (or nothing for 13 and 15).
TEST(EventText, TableCounts) {
  int listed = 0, fallbacks = 0;
  for (uint16_t cls = 0; cls <= 15; ++cls) {
    // Class 14 answers each code with a "WARNING: Unknown event class" text. That does not begin
    // with "Unknown", so all its codes would count as listed.
    if (cls == 14) continue;
    // The counter is wider than the code: a uint16_t would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
      // No sense is given, because sense bytes are printed after the text and would hide the code
      // number the fallback ends with.
      std::vector<uint8_t> r = row(cls, uint16_t(code), 1);
      std::string m = message(r);
      char fb[64];
      std::snprintf(fb, sizeof fb, "%u", code);
      // A fallback begins with "Unknown" and ends with the code in decimal, as in "Unknown VD
      // event code 71". The size is compared first so that the subtraction below cannot wrap on a
      // short text.
      bool isFallback = !m.empty() && m.find("Unknown") == 0 && m.size() >= std::strlen(fb) &&
                        m.compare(m.size() - std::strlen(fb), std::string::npos, fb) == 0;
      if (m.empty() || isFallback) {
        // Counts one fallback for a class, at a code that none of them lists. 65535 would not do:
        // class 0 has a text of its own for it (events lost).
        if (code == 65534 && isFallback) ++fallbacks;
        continue;
      }
      ++listed;
    }
  }
  EXPECT_EQ(listed, 217);
  // Fifteen classes are walked, 0 to 15 without 14, and two of them, 13 and 15, answer an unlisted
  // code with an empty text.
  EXPECT_EQ(fallbacks, 13);
}

// The expected texts are local time, so the zone is set to UTC before the first conversion. The
// form is that of ctime without its newline, with a one-digit day padded by a blank.
TEST(EventText, TimeText) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  std::vector<uint8_t> r = row(2, 1, 1);
  wire::putLe32(&r[4], 1700000000);
  char t[64];
  fill_event_time(r.data(), t);
  EXPECT_STREQ(t, "Tue Nov 14 22:13:20 2023");
  // Zero is a time like any other and prints as the epoch, not as an empty text.
  wire::putLe32(&r[4], 0);
  fill_event_time(r.data(), t);
  EXPECT_STREQ(t, "Thu Jan  1 00:00:00 1970");
}

class EventMessageTest : public hvtest::Fixture {};

// A count of 5 yields four rows and a count of 1 yields none. Rows are 208 bytes long with the
// text at 80. Both event calls move the same read position, so what one has handed out the other
// does not repeat.
TEST_F(EventMessageTest, CountMinusOneRows) {
  uint8_t got = 9;
  std::vector<uint8_t> rows(208 * 10, 0);
  EXPECT_EQ(HV_EVT_GetEventMessage(0, 5, &got, rows.data()), 0u);  // before initialise
  EXPECT_EQ(got, 0);
  auto n = sim().addAdapter("sg0", hvsim::Form::Havrest48xx);
  n->model = std::make_shared<hvsim::DiskModel>();
  // Ten events, told apart by device and sequence number. Their times lie above 30, since the
  // reader drops an event with time 30 (FilterAndRows in events_test.cpp).
  for (uint32_t i = 0; i < 10; ++i) {
    std::vector<uint8_t> e(32, 0);
    wire::putLe32(&e[0], 1000 + i);
    wire::putLe32(&e[4], 50 + i);
    wire::putLe32(&e[8], (2u << 16) | 1);
    wire::putLe16(&e[14], uint16_t(i));
    n->model->events.push_back(e);
  }
  ASSERT_EQ(HV_API_Initialize(), 0u);
  EXPECT_EQ(HV_EVT_GetEventMessage(0, 5, &got, rows.data()), 0u);
  ASSERT_EQ(got, 4);
  EXPECT_EQ(wire::getLe16(&rows[0]), 2);
  EXPECT_EQ(wire::getLe16(&rows[2]), 1);
  // The sequence number is at 4 here, where a row of HV_EVT_GetEvent has the time.
  EXPECT_EQ(wire::getLe32(&rows[4]), 50u);
  EXPECT_STREQ(reinterpret_cast<char*>(&rows[80]), "Physical disk 0 is plugged in");
  EXPECT_STREQ(reinterpret_cast<char*>(&rows[208 * 3 + 80]), "Physical disk 3 is plugged in");
  // the rest: part through the rows of HV_EVT_GetEvent, once each
  std::vector<uint8_t> evrows(64 * 10);
  EXPECT_EQ(HV_EVT_GetEvent(0, 10, &got, evrows.data()), 0u);
  EXPECT_EQ(got, 6);
  // Device 4 comes first: the four message rows used up devices 0 to 3.
  EXPECT_EQ(wire::getLe16(&evrows[8]), 4);
  EXPECT_EQ(HV_EVT_GetEventMessage(0, 1, &got, rows.data()), 0u);
  EXPECT_EQ(got, 0);
  // An adapter that does not exist gives status 0 and no rows, while HV_EVT_GetEvent answers 1 for
  // it.
  EXPECT_EQ(HV_EVT_GetEventMessage(9, 5, &got, rows.data()), 0u);
  EXPECT_EQ(got, 0);
}

}  // namespace

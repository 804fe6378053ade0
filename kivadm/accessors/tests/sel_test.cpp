// The event log accessors against the in-process interface table double.
#include "accessors/sel.h"
#include "ipmi/areas/ipmi_sdr_sel.h"
#include "system_double.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sysdouble::state;

class Sel : public ::testing::Test {
 protected:
  void SetUp() override {
    sysdouble::install();
    for (uint8_t i = 1; i <= 3; ++i) state().sel.push_back(std::vector<uint8_t>(16, i));
  }
  void TearDown() override { sysdouble::uninstall(); }
};

TEST_F(Sel, CountReadAndClear) {
  uint16_t count = 0;
  EXPECT_EQ(SelGetNumberOfEntries(nullptr), 2u);
  ASSERT_EQ(SelGetNumberOfEntries(&count), 0u);
  EXPECT_EQ(count, 3u);

  char description[256], date[64];
  uint8_t severity = 0;
  SELEntry entry{};
  uint16_t next = 0;
  // The record number equal to the count reads the last entry (index count - 1).
  ASSERT_EQ(SelGet(3, &next, description, sizeof description, date, sizeof date, &severity, &entry), 0u);
  EXPECT_STREQ(description, "event 3");
  EXPECT_EQ(std::string(date), state().selDate);
  EXPECT_EQ(severity, 2u);
  EXPECT_EQ(entry.bytes[15], 3u);
  EXPECT_EQ(next, 3u);
  ASSERT_EQ(SelGetTextByIndex(1, description, sizeof description, date, sizeof date, &severity, &entry), 0u);
  EXPECT_STREQ(description, "event 1");

  // Record 0 reaches the slot as index FFFFh, which it refuses.
  state().calls.clear();
  EXPECT_EQ(SelGetTextByIndex(0, description, sizeof description, date, sizeof date, &severity, &entry), 11u);
  EXPECT_EQ(state().calls[0].value, 0xFFFFu);
  EXPECT_EQ(SelGetTextByIndex(4, description, sizeof description, date, sizeof date, &severity, &entry), 11u);
  // A date buffer below 32 bytes fails the conversion; the raw entry is kept.
  entry = SELEntry{};
  EXPECT_EQ(SelGetTextByIndex(2, description, sizeof description, date, 31, &severity, &entry), 11u);
  EXPECT_EQ(entry.bytes[0], 2u);

  EXPECT_EQ(SelGet(1, nullptr, description, 1, date, 1, &severity, &entry), 2u);
  EXPECT_EQ(SelGet(1, &next, nullptr, 1, date, 1, &severity, &entry), 2u);
  EXPECT_EQ(SelGet(1, &next, description, 1, nullptr, 1, &severity, &entry), 2u);
  EXPECT_EQ(SelGet(1, &next, description, 1, date, 1, nullptr, &entry), 2u);
  EXPECT_EQ(SelGet(1, &next, description, 1, date, 1, &severity, nullptr), 2u);

  ASSERT_EQ(SelClear(), 0u);
  ASSERT_EQ(SelGetNumberOfEntries(&count), 0u);
  EXPECT_EQ(count, 0u);
  state().fail[10] = state().fail[14] = true;
  EXPECT_EQ(SelClear(), 11u);
  EXPECT_EQ(SelGetNumberOfEntries(&count), 11u);
}

}  // namespace

// Integrity of the SEL message catalogue: row and entry counts, the texts the
// conversion depends on byte for byte.
#include "ipmi/texts/ipmi_selcatalog.h"
#include "ipmi/texts/ipmi_selstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The counts also guard the fixed indexes used in these tests: index 69 is the last of 70 specific
// rows, 9 the last of 10 general ones. Adding or removing a row means changing both.
TEST(SelCatalogue, CountsAndRows) {
  EXPECT_EQ(g_SpecificTableSize, 70u);
  EXPECT_EQ(g_GeneralTableSize, 10u);
  EXPECT_EQ(g_SensorTypesTableSize, 45u);
  EXPECT_EQ(g_EntityTableSize, 67u);
  EXPECT_EQ(g_PostMessagesSize, 40u);
  EXPECT_EQ(badStringsSize, 31u);
  EXPECT_EQ(replaceTextSize, 33u);
  size_t entries = 0;
  for (size_t i = 0; i < g_SpecificTableSize; ++i) {
    const SelTemplateRow& r = g_SpecificTable[i];
    // Stops the test here, because the loop below reads through this pointer.
    ASSERT_NE(r.entries, nullptr) << i;
    entries += r.count;
    for (uint8_t o = 0; o < r.count; ++o) {
      EXPECT_LE(r.entries[o].assertSeverity, 5) << i;
      EXPECT_LE(r.entries[o].deassertSeverity, 5) << i;
      // At most one "%s" per text.
      for (const char* t : {r.entries[o].assertText, r.entries[o].deassertText}) {
        const char* first = std::strstr(t, "%s");
        // Passes with no "%s" or with one; the second search starts just past the two characters
        // of the first.
        EXPECT_TRUE(!first || !std::strstr(first + 2, "%s")) << i << " " << t;
      }
    }
  }
  // Only a lower bound, so single texts can be added without changing it.
  EXPECT_GT(entries, 300u);
  // First and last rows, and a general row, as listed.
  EXPECT_EQ(g_SpecificTable[0].sensorType, 0x01);
  EXPECT_EQ(g_SpecificTable[0].eventType, 0x01);
  EXPECT_EQ(g_SpecificTable[0].flags, 0x0F);
  EXPECT_EQ(g_SpecificTable[0].count, 12);
  EXPECT_EQ(g_SpecificTable[69].sensorType, 0x2C);
  EXPECT_EQ(g_SpecificTable[69].count, 8);
  EXPECT_EQ(g_GeneralTable[9].eventType, 0x0B);
  EXPECT_EQ(g_GeneralTable[9].flags, 0x01);
  // Compares addresses, not contents: a separate copy of the same texts would fail.
  EXPECT_EQ(g_GeneralTable[0].entries, g_SpecificTable[6].entries) << "one threshold fan array";
  EXPECT_STREQ(g_SpecificTable[0].entries[9].assertText,
               "The %s temperature is greater than the upper critical threshold.");
  EXPECT_STREQ(g_SpecificTable[6].entries[0].assertText,
               "Fan %s RPM is operating less than the lower warning threshold.");
}

TEST(SelCatalogue, BytesThatMatter) {
  // The registered sign is the single Latin-1 byte AEh in the four TXT texts.
  size_t signs = 0;
  for (size_t i = 0; i < g_SpecificTableSize; ++i)
    for (uint8_t o = 0; o < g_SpecificTable[i].count; ++o) {
      std::string t = g_SpecificTable[i].entries[o].assertText;
      // The space ends the hexadecimal escape, so AEh is one byte. Saving the catalogue's text as
      // UTF-8 would turn it into C2h AEh, which the next check catches.
      if (t.find("Intel\xAE Trusted") != std::string::npos) ++signs;
      EXPECT_EQ(t.find("\xC2\xAE"), std::string::npos) << "no UTF-8 form";
    }
  EXPECT_EQ(signs, 4u);
  // The sensor type is the index. The trailing space is part of the text, and 2Ch, which is 44, is
  // the last of the 45 rows.
  EXPECT_STREQ(g_SensorTypesTable[0x21], "Slot ");
  EXPECT_STREQ(g_SensorTypesTable[0x2C], "FRU");
  EXPECT_STREQ(g_EntityTable[66], "baseboard");
  EXPECT_STREQ(g_StatusTable[5], "Non-Recoverable");
  const SelPostMessage* p0c = nullptr;
  // Looked up by code rather than by position, since only the first and last positions are pinned
  // here.
  for (size_t i = 0; i < g_PostMessagesSize; ++i)
    if (g_PostMessages[i].code == 0x0C) p0c = &g_PostMessages[i];
  ASSERT_NE(p0c, nullptr);
  // The text ends in one backslash, written as two in the source.
  EXPECT_STREQ(p0c->text, "Extended Memory test running \\");
  EXPECT_EQ(g_PostMessages[0].code, 0x00);
  EXPECT_EQ(g_PostMessages[39].code, 0xFE);
  EXPECT_EQ(g_PostMessages[39].severity, 4);
  // The outer spaces count: "FAN " ends with one and " Gain" starts with one.
  EXPECT_STREQ(badStrings[0], "FAN ");
  EXPECT_STREQ(badStrings[30], " Gain");
  EXPECT_STREQ(replaceText[0][0], "Machine");
  EXPECT_STREQ(replaceText[0][1], "machine");
  // Misspellings are output and stay.
  bool occured = false;
  for (size_t i = 0; i < g_SpecificTableSize; ++i)
    for (uint8_t o = 0; o < g_SpecificTable[i].count; ++o)
      if (std::strstr(g_SpecificTable[i].entries[o].assertText, "A critical stop occured during OS load."))
        occured = true;
  EXPECT_TRUE(occured);
}

// The name depends on both arguments: 0Bh turns types 04h and 08h into redundancy names, while 01h
// with 01h gives the plain "Temperature".
TEST(SelCatalogue, SensorTypeNames) {
  EXPECT_STREQ(CSSGetSensorTypeStr(0x04, 0x0B), "Fan Redundancy");
  EXPECT_STREQ(CSSGetSensorTypeStr(0x08, 0x0B), "PS Redundancy");
  EXPECT_STREQ(CSSGetSensorTypeStr(0x15, 0x70), "Removable Flash Media");
  EXPECT_STREQ(CSSGetSensorTypeStr(0x01, 0x01), "Temperature");
  EXPECT_STREQ(CSSGetSensorTypeStr(0xC1, 0x70), "OEM");
  // The same type C1h was "OEM" with 70h above; with 6Fh it gets a name of its own.
  EXPECT_STREQ(CSSGetSensorTypeStr(0xC1, 0x6F), "Link Tuning");
  EXPECT_STREQ(CSSGetSensorTypeStr(0xC7, 0x6F), "Memory Riser");
  EXPECT_STREQ(CSSGetSensorTypeStr(0x00, 0x6F), "Unknown");
  // One past the last table index, 2Ch, so this guards the upper bound of the lookup.
  EXPECT_STREQ(CSSGetSensorTypeStr(0x2D, 0x6F), "Unknown");
  EXPECT_STREQ(CSSGetSensorTypeStr(0xE0, 0x71), "OEM");
}

}  // namespace

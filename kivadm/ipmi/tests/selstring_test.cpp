// The SEL text library over an in-memory repository registered through
// CSLFAttach: a golden table of (entry, records) -> (date, description,
// severity), the formatting places, and malformed records.
#include "ipmi/texts/ipmi_cslf.h"
#include "ipmi/areas/ipmi_sdr_sel.h"
#include "ipmi/texts/ipmi_selcatalog.h"
#include "ipmi/texts/ipmi_selstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// These vectors own the record bytes. The walk callbacks hand out raw pointers into them, so a
// pointer from one walk is good only until useRepo replaces the records.
std::vector<Bytes> g_repo;
size_t g_at = 0;
void* first(void*) {
  g_at = 0;
  return g_repo.empty() ? nullptr : g_repo[0].data();
}
// The position lives in g_at and both arguments are ignored, so one walk can run at a time and it
// has to begin with first, which puts g_at back to 0. Past the last record the result is null.
void* next(void*, void*) { return ++g_at < g_repo.size() ? g_repo[g_at].data() : nullptr; }

void useRepo(std::vector<Bytes> records) {
  g_repo = std::move(records);
  CSLFAttachInfo info = {first, next, nullptr};
  CSLFAttach(&info);
}

// Builds a 48-byte sensor record body with the name behind it. Byte 7 is the sensor number that
// events are matched on, bytes 8 and 9 the entity and its instance, and byte 18 the mask that
// decides how a fan deassertion reads.
Bytes full(uint8_t number, uint8_t entity, uint8_t instance, const std::string& name, uint8_t mask = 0x3F) {
  Bytes r(48, 0);
  r[2] = 0x51;
  r[3] = 0x01;
  r[5] = 0x20;
  r[7] = number;
  r[8] = entity;
  r[9] = instance;
  r[18] = mask;
  // The lower five bits carry the name's length, so a name may have at most 31 characters; 32
  // would spill into bit 5 and leave a length of 0.
  r[47] = uint8_t(0xC0 | name.size());
  r.insert(r.end(), name.begin(), name.end());
  // The length byte counts what follows the 5-byte header, so it is set after the name is in.
  // "Inlet Temp" gives 48 + 10 - 5 = 53.
  r[4] = uint8_t(r.size() - 5);
  return r;
}

// One compact record stands for several sensors: numbers base to base + share - 1. With base 10h
// and share 4, event number 12h is at offset 2, which the golden table expects as the 2 in "Zone
// 2".
Bytes compact(uint8_t base, uint8_t share, uint8_t entity, uint8_t instance, const std::string& name) {
  Bytes r(32, 0);
  r[2] = 0x51;
  r[3] = 0x02;
  r[5] = 0x20;
  r[7] = base;
  r[8] = entity;
  r[9] = instance;
  r[23] = share;
  r[31] = uint8_t(0xC0 | name.size());
  r.insert(r.end(), name.begin(), name.end());
  r[4] = uint8_t(r.size() - 5);
  return r;
}

// The entity and instance sit at bytes 12 and 13 here, not at 8 and 9 as in the sensor records.
// They must equal those of a sensor record for this name to replace the entity's own.
Bytes fruLocator(uint8_t entity, uint8_t instance, const std::string& name) {
  Bytes r(16, 0);
  r[2] = 0x51;
  r[3] = 0x11;
  r[12] = entity;
  r[13] = instance;
  r[15] = uint8_t(0xC0 | name.size());
  r.insert(r.end(), name.begin(), name.end());
  r[4] = uint8_t(r.size() - 5);
  return r;
}

// Lays out the 16 entry bytes with the time stamp low byte first. The default 4D2B1E80h is
// 1294671488 seconds, which is 2011-01-10 14:58:08 UTC. Bit 7 of dirType marks a deassertion, so
// 81h is event type 01h going away, and the lower nibble of d1 is the event offset.
SELEntry event(uint8_t type, uint8_t number, uint8_t dirType, uint8_t d1, uint8_t d2 = 0xFF, uint8_t d3 = 0xFF,
               uint32_t t = 0x4D2B1E80, uint8_t recordType = 0x02) {
  SELEntry e{};
  uint8_t b[16] = {0x01, 0x00, recordType, uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24),
                   0x20, 0x00, 0x04,       type,       number,          dirType,          d1,
                   d2,   d3};
  std::memcpy(e.bytes, b, 16);
  return e;
}

// Every row brings its own repository, so rows do not depend on their order. An empty one means
// that the text must come from the entry alone.
struct Golden {
  const char* name;
  SELEntry entry;
  std::vector<Bytes> repo;
  std::string date, description;
  int severity;
};

// In the threshold rows the offset picks the wording: 59h is offset 9, upper critical, and 50h is
// offset 0, lower warning. Time stamps up to 20000000h and from 80000000h on read "System Boot",
// and the rows on both sides of these limits pin them. In the wattage row 2Eh followed by the
// upper nibble of E3h makes 2EEh, which is 750.
TEST(SelText, GoldenTable) {
  // Also used by the "no record" row, where the repository is not empty but holds no sensor 99h,
  // so the text falls back to the bare sensor type.
  const Bytes inlet = full(0x30, 0x07, 0x01, "Inlet Temp");
  const Golden cases[] = {
      {"threshold upper critical",
       event(0x01, 0x30, 0x01, 0x59),
       {inlet},
       "20110110145808.000000",
       "The system board Inlet temperature is greater than the upper critical threshold.",
       4},
      {"processor entity reads as CPU temperature",
       event(0x01, 0x31, 0x01, 0x57),
       {full(0x31, 0x03, 0x02, "CPU1 Temp")},
       "20110110145808.000000",
       "CPU 2 temperature is greater than the upper warning threshold.",
       3},
      {"fan deassertion 9 without bit 3 of the mask",
       event(0x04, 0x40, 0x81, 0x59),
       {full(0x40, 0x1D, 0x01, "FAN1 RPM", 0x01)},
       "20110110145808.000000",
       "Fan 1 RPM is operating within the allowable range.",
       2},
      {"fan deassertion 9 with bit 3",
       event(0x04, 0x40, 0x81, 0x59),
       {full(0x40, 0x1D, 0x01, "FAN1 RPM", 0x08)},
       "20110110145808.000000",
       "Fan 1 RPM is operating greater than the upper warning threshold.",
       3},
      {"POST code 85h", event(0x0F, 0x50, 0x6F, 0x0F, 0x85), {}, "20110110145808.000000", "DMA controller failed.", 4},
      {"POST code 90h",
       event(0x0F, 0x50, 0x6F, 0x0F, 0x90),
       {},
       "20110110145808.000000",
       "POST fatal error detected.",
       2},
      {"POST code 20h", event(0x0F, 0x50, 0x6F, 0x0F, 0x20), {}, "20110110145808.000000", "No POST Code", 2},
      {"POST deassertion",
       event(0x0F, 0x50, 0xEF, 0x0F, 0x85),
       {},
       "20110110145808.000000",
       "DMA controller failed.",
       2},
      {"OEM record DFh",
       event(0, 0, 0, 0, 0, 0, 0x4D2B1E80, 0xDF),
       {},
       "20110110145808.000000",
       "This is an OEM record.",
       2},
      {"OEM record E0h", event(0, 0, 0, 0, 0, 0, 0x4D2B1E80, 0xE0), {}, "Not Applicable", "This is an OEM record.", 2},
      {"OEM diagnostic",
       event(0x01, 0x30, 0x7E, 0x00),
       {},
       "20110110145808.000000",
       "An OEM diagnostic event has occurred.",
       2},
      {"timestamp 20000000h",
       event(0x01, 0x30, 0x7E, 0, 0, 0, 0x20000000),
       {},
       "System Boot",
       "An OEM diagnostic event has occurred.",
       2},
      {"timestamp 20000001h",
       event(0x01, 0x30, 0x7E, 0, 0, 0, 0x20000001),
       {},
       "19870105184833.000000",
       "An OEM diagnostic event has occurred.",
       2},
      {"timestamp 7FFFFFFFh",
       event(0x01, 0x30, 0x7E, 0, 0, 0, 0x7FFFFFFF),
       {},
       "20380119031407.000000",
       "An OEM diagnostic event has occurred.",
       2},
      {"timestamp 80000000h",
       event(0x01, 0x30, 0x7E, 0, 0, 0, 0x80000000),
       {},
       "System Boot",
       "An OEM diagnostic event has occurred.",
       2},
      {"no record",
       event(0x01, 0x99, 0x01, 0x50),
       {inlet},
       "20110110145808.000000",
       "The temperature is less than the lower warning threshold.",
       3},
      {"no template row", event(0x2D, 0x30, 0x6F, 0x05), {}, "20110110145808.000000", "Unknown: unknown event", 2},
      {"compact share offset",
       event(0x01, 0x12, 0x01, 0x50),
       {compact(0x10, 4, 0x1D, 0x01, "Zone")},
       "20110110145808.000000",
       "The fan 1 Zone 2 temperature is less than the lower warning threshold.",
       3},
      {"FRU locator names the entity",
       event(0x01, 0x30, 0x01, 0x50),
       {full(0x30, 0x0A, 0x02, "Inlet"), fruLocator(0x0A, 0x02, "PSU Bay")},
       "20110110145808.000000",
       "The Bay 2 Inlet temperature is less than the lower warning threshold.",
       3},
      {"power supply wattage",
       event(0x08, 0x60, 0x6F, 0xA6, 0x2E, 0xE3),
       {full(0x60, 0x0A, 0x01, "PS1")},
       "20110110145808.000000",
       "A power supply wattage mismatch is detected. Power Supply 1 is rated for 750 watts.",
       4},
  };
  for (const auto& c : cases) {
    useRepo(c.repo);
    char date[32], desc[256];
    // The lengths are passed by address, so they are set anew for each row and nothing a call
    // writes back can reach the next one.
    uint16_t dl = sizeof date, sl = sizeof desc;
    // 99 is no severity the table expects, so a call that leaves the value unset shows up.
    SelSeverity sev = 99;
    EXPECT_EQ(CSLFSELEntryToStr(&c.entry, nullptr, date, &dl, desc, &sl, &sev, nullptr), 0) << c.name;
    EXPECT_EQ(std::string(date), c.date) << c.name;
    EXPECT_EQ(std::string(desc), c.description) << c.name;
    EXPECT_EQ(sev, c.severity) << c.name;
  }
}

TEST(SelText, MakerDecoding) {
  useRepo({full(0x70, 0x20, 0x01, "DIMM"), full(0x71, 0x22, 0x01, "FW")});
  char date[32], desc[256];
  uint16_t dl = sizeof date, sl = sizeof desc;
  SelSeverity sev = 0;
  // The expected text fits 21h as board index 2, which is C, and group 1 of eight modules. Bits 0
  // and 2 of 05h then give 8 + 1 = 9 and 8 + 3 = 11.
  SELEntry mem = event(0x0C, 0x70, 0x6F, 0xA0, 0x21, 0x05);
  EXPECT_EQ(CSLFSELEntryToStr(&mem, nullptr, date, &dl, desc, &sl, &sev, nullptr), 0);
  EXPECT_NE(std::string(desc).find("Memory Board C DIMM9,DIMM11"), std::string::npos) << desc;
  SELEntry ver = event(0x2B, 0x71, 0x6F, 0xA3, 0x1F, 0x45);
  EXPECT_EQ(CSLFSELEntryToStr(&ver, nullptr, date, &dl, desc, &sl, &sev, nullptr), 0);
  // The two spaces after BIOS belong to the expected text, so joining them into one fails here.
  EXPECT_NE(std::string(desc).find("between system BIOS  and Nokiv in slot 5"), std::string::npos) << desc;
  // The sensor name clean-up.
  Bytes mezz = full(0x72, 0x07, 0x01, "MEZZ2_FAB_B Status");
  // The record goes straight to CSSGetProbeName, without the repository. The fabric letter
  // survives, the 2 of MEZZ2 does not appear in the result, and " Status" is dropped.
  char name[64];
  EXPECT_EQ(CSSGetProbeName(mezz.data(), nullptr, name, sizeof name, nullptr), 0);
  EXPECT_STREQ(name, "mezzanine card B1");
}

// CSSFormatString returns the places left over, and 0 when the text did not fit. "abXY." takes 5
// of 6 places and returns 1; with 5 places none is left for the terminator, so the result is 0.
TEST(SelText, FormattingPlaces) {
  char out[64];
  // "%s" followed by text: fits with the formatted length plus 1.
  EXPECT_EQ(CSSFormatString(out, 6, "ab%s.", "XY"), 1);
  EXPECT_STREQ(out, "abXY.");
  EXPECT_EQ(CSSFormatString(out, 5, "ab%s.", "XY"), 0);
  // Ending in "%s": the formatted length plus 2.
  EXPECT_EQ(CSSFormatString(out, 7, "ab %s", "XY"), 1);
  EXPECT_STREQ(out, "ab XY");
  EXPECT_EQ(CSSFormatString(out, 6, "ab %s", "XY"), 0);
  // A text that fails to fit is still terminated, but cut short, so a caller has to look at the
  // result and not at the buffer.
  EXPECT_STREQ(out, "ab X");
  // An empty argument takes the next character; a null one only itself.
  EXPECT_EQ(CSSFormatString(out, 64, "a %s b", ""), 60);
  EXPECT_STREQ(out, "a b");
  EXPECT_GT(CSSFormatString(out, 64, "a %s b", nullptr), 0);
  EXPECT_STREQ(out, "a  b");
  // A doubled percent sign gives one, and a conversion other than "%s" loses its percent sign
  // while its letter stays; "q" is not used.
  EXPECT_GT(CSSFormatString(out, 64, "100%% %x", "q"), 0);
  EXPECT_STREQ(out, "100% x");
  // Without a buffer the size comes back unchanged.
  EXPECT_EQ(CSSFormatString(nullptr, 9, "x", "y"), 9);
  // The conversion's description: one place less fails and reports no severity.
  // Without a sensor record the name is empty: its "%s " still costs the place of its "%".
  useRepo({});
  SELEntry e = event(0x01, 0x99, 0x01, 0x50);
  const std::string want = "The temperature is less than the lower warning threshold.";
  char desc[128];
  // Two places on top of the text: one for the terminator and one for the empty sensor name.
  uint16_t sl = uint16_t(want.size() + 2);
  SelSeverity sev = 99;
  EXPECT_EQ(CSLFSELEntryToStr(&e, nullptr, nullptr, nullptr, desc, &sl, &sev, nullptr), 0);
  EXPECT_EQ(std::string(desc), want);
  sl = uint16_t(want.size() + 1);
  // The call before has stored a severity, so the marker must be set again to show that the
  // failing call leaves it alone.
  sev = 99;
  EXPECT_EQ(CSLFSELEntryToStr(&e, nullptr, nullptr, nullptr, desc, &sl, &sev, nullptr), 2);
  EXPECT_EQ(sev, 99);
  // The date text has 21 characters and would fit, yet 31 places are refused while the 32 used
  // elsewhere are accepted: the limit does not follow the text.
  char date[31];
  uint16_t dl = sizeof date;
  EXPECT_EQ(CSLFSELEntryToStr(&e, nullptr, date, &dl, nullptr, nullptr, &sev, nullptr), 2);
  // Without an entry the call succeeds and reports severity 2, even with every output but the
  // severity missing.
  EXPECT_EQ(CSLFSELEntryToStr(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &sev, nullptr), 0);
  EXPECT_EQ(sev, 2);
}

TEST(SelText, MalformedRecords) {
  char name[64];
  // ID length 31 with a short body: no ID string (1), nothing read past the record.
  Bytes r = full(0x30, 0x07, 0x01, "abc");
  // The record has 51 bytes, but a 31-character name starting at byte 48 would need 79.
  r[47] = 0xC0 | 31;
  EXPECT_EQ(CSSGetProbeName(r.data(), nullptr, name, sizeof name, nullptr), 1);
  // An OEM record whose length byte is 0-2 has no ID string.
  for (uint8_t len : {0, 1, 2}) {
    // The name of such a record starts at byte 10, while these lengths end it at byte 5, 6 or 7. A
    // name length found by subtraction would fall below zero, so this has to be caught first.
    Bytes oem = {0x00, 0x00, 0x51, 0xC0, len, 0, 0, 0, 0, 0};
    EXPECT_EQ(CSSGetProbeName(oem.data(), nullptr, name, sizeof name, nullptr), 1) << int(len);
  }
  // Length 8 ends the record at 5 + 8 = 13 bytes. The "xy" behind it is in the buffer but must not
  // show in the name.
  Bytes oem = {0x00, 0x00, 0x51, 0xC0, 0x08, 0x57, 0x01, 0x00, 0x00, 0x00, 'O', 'E', 'M', 'x', 'y'};
  EXPECT_EQ(CSSGetProbeName(oem.data(), nullptr, name, sizeof name, nullptr), 0);
  EXPECT_STREQ(name, "OEM");  // bytes 10-12: the record ends there
  // Attribute bytes past the record read as 0.
  Bytes shortRec = {0x00, 0x00, 0x51, 0x01, 0x04, 0x20, 0x00, 0x30, 0x07};
  // Attribute numbers are not byte offsets: 15 gives byte 7, the sensor number, and 6 gives byte
  // 8, the entity. Length 4 makes byte 8 the last one of this record.
  EXPECT_EQ(CSSSDRGetAttribute(shortRec.data(), 15, nullptr), 0x30);
  EXPECT_EQ(CSSSDRGetAttribute(shortRec.data(), 6, nullptr), 0x07);
  EXPECT_EQ(CSSSDRGetAttribute(shortRec.data(), 7, nullptr), 0);
  EXPECT_EQ(CSSSDRGetAttribute(shortRec.data(), 14, nullptr), 0);
  EXPECT_EQ(CSSGetProbeName(nullptr, nullptr, name, sizeof name, nullptr), 1);
  // A name that does not fit: 2.
  EXPECT_EQ(CSSGetProbeName(full(1, 1, 1, "0123456789").data(), nullptr, name, 5, nullptr), 2);
  // Compact share count 0 never matches; entity 67 and above names entry 0.
  char date[32], desc[256];
  uint16_t dl = sizeof date, sl = sizeof desc;
  SelSeverity sev = 0;
  useRepo({compact(0x10, 0, 0x1D, 0x01, "Zone")});
  // The event number equals the base, so the share count of 0 alone prevents the match.
  SELEntry e = event(0x01, 0x10, 0x01, 0x50);
  EXPECT_EQ(CSLFSELEntryToStr(&e, nullptr, date, &dl, desc, &sl, &sev, nullptr), 0);
  EXPECT_STREQ(desc, "The temperature is less than the lower warning threshold.");
  useRepo({full(0x30, 0x50, 0x01, "X")});
  e = event(0x01, 0x30, 0x01, 0x50);
  // This text is longer than the one before and sl has not been reset, so a successful call must
  // not shrink sl to the length it wrote.
  EXPECT_EQ(CSLFSELEntryToStr(&e, nullptr, date, &dl, desc, &sl, &sev, nullptr), 0);
  EXPECT_STREQ(desc, "The unspecified 1 X temperature is less than the lower warning threshold.");
  // Sensor type C8h and an offset beyond every row.
  e = event(0xC8, 0x30, 0x6F, 0x05);
  EXPECT_EQ(CSLFSELEntryToStr(&e, nullptr, date, &dl, desc, &sl, &sev, nullptr), 0);
  EXPECT_STREQ(desc, "Unknown: unknown event");
  // Sensor type 01h is known, so its name still leads the fallback text, unlike type C8h above,
  // which reads "Unknown".
  e = event(0x01, 0x30, 0x01, 0x5D);  // threshold offset 13 of 12
  EXPECT_EQ(CSLFSELEntryToStr(&e, nullptr, date, &dl, desc, &sl, &sev, nullptr), 0);
  EXPECT_STREQ(desc, "Temperature: unknown event");
}

TEST(SelText, SmallHelpers) {
  char b[40];
  // The result is the number of characters without the terminator; a minus sign counts, so -42
  // gives 3.
  EXPECT_EQ(CSSlongToAscii(0, b, 10, 0), 1);
  EXPECT_STREQ(b, "0");
  EXPECT_EQ(CSSlongToAscii(255, b, 16, 0), 2);
  EXPECT_STREQ(b, "ff");
  EXPECT_EQ(CSSlongToAscii(-42, b, 10, 1), 3);
  EXPECT_STREQ(b, "-42");
  // Division rounds towards zero and the remainder takes the dividend's sign: -7 = 2 * -3 - 1.
  // Rounding down would give -4 and 1.
  EXPECT_EQ(CSSLongDiv(-7, 2).quotient, -3);
  EXPECT_EQ(CSSLongDiv(-7, 2).remainder, -1);
  // Positions count from 0, so 0 is a valid match and "not found" has to be -1.
  EXPECT_EQ(FindSubString("abcabc", "ca"), 2);
  EXPECT_EQ(FindSubString("abc", "x"), -1);
}

}  // namespace

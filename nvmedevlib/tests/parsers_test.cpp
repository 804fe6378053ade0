// Parsers of the ESXi program outputs, on fixture texts.
#include "OSAL/vmwareOSAL/EsxTextParsers.h"
#include "OSAL/vmwareOSAL/vmwareOSAL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nvmedevlib.h"

using namespace esxtext;

namespace {

// Feeds fixture text to the esxtext parsers and checks both what they extract and what they
// refuse. The tests go from picking a line, to reading fields out of it, to a whole 256-byte
// configuration space and the capability list inside it, and then to malformed text. Dumps are
// generated so that each byte equals its offset, which turns a misplaced byte into a wrong value.
// The last test checks the default waits instead of a parser. The tests share only constant
// fixtures and helpers, so their order does not matter.
const char* kLspciP =
    "0000:00:00.0 8086:2020 1028:0715 255/   /     A V           vmgfx0\n"
    "0000:84:00.0 1ab0:a808 1028:1fbc 11/   /     A V nvme_pcie   vmhba20\n"
    "0000:04:00.0 1ab0:a808 1028:1fa5 10/   /     A V nvme_pcie   vmhba2\n"
    "0000:05:00.0 1ab0:a809 1028:1f98 12/   /     A V nvme        vmhba3\n";

// Values rise by one from firstByte and wrap at 256. A two-digit offset with 16 bytes takes 3 + 16
// * 3 = 51 characters; the buffer has room for counts up to 25 (78 characters and the terminator).
std::string DumpLine(unsigned offset, unsigned firstByte, unsigned count = 16) {
  char buf[80];
  int n = std::snprintf(buf, sizeof buf, "%02x:", offset);
  for (unsigned i = 0; i < count; ++i)
    n += std::snprintf(buf + n, sizeof buf - size_t(n), " %02x", (firstByte + i) & 0xFF);
  return std::string(buf) + "\n";
}

std::string Dump(const std::string& header, unsigned lines = 16) {
  std::string s = header + "\n";
  for (unsigned l = 0; l < lines; ++l) s += DumpLine(l * 16, l * 16);
  return s;
}

}  // namespace

// A character that is no hex digit counts as a zero digit and does not end the number: "1G" is 1 *
// 16 + 0 = 16, where stopping at the G would give 1.
TEST(Hex2Int, DigitsAndOtherCharacters) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"0a", 10}, {"0A", 10}, {"1G", 16}, {"", 0}, {"ff", 255}, {"1fa5", 0x1fa5}, {"zz", 0}, {"  ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(hex2int(c.text), c.value) << c.text;
}

TEST(LineSelection, WholeFieldNeverMatchesALongerName) {
  std::string line;
  // The fixture lists vmhba20 before vmhba2, so a plain substring search would return the 84:00.0
  // line here.
  ASSERT_TRUE(FirstLineWithField(kLspciP, "vmhba2", line));
  EXPECT_NE(line.find("0000:04:00.0"), std::string::npos) << line;
  ASSERT_TRUE(FirstLineWithField(kLspciP, "vmhba20", line));
  EXPECT_NE(line.find("0000:84:00.0"), std::string::npos);
  EXPECT_FALSE(FirstLineWithField(kLspciP, "vmhba", line));
  EXPECT_FALSE(FirstLineWithField(kLspciP, "", line));

  ASSERT_TRUE(FirstLineEndingWithField(kLspciP, "vmhba2", line));
  EXPECT_NE(line.find("0000:04:00.0"), std::string::npos);
  // A blank after the name means the line no longer ends with the field, while the carriage return
  // of a CRLF ending, two checks below, is tolerated.
  EXPECT_FALSE(FirstLineEndingWithField("0000:04:00.0 x nvme vmhba2 \n", "vmhba2", line));
  EXPECT_FALSE(FirstLineEndingWithField("0000:04:00.0 x nvme xvmhba2\n", "vmhba2", line));
  EXPECT_TRUE(FirstLineEndingWithField("0000:04:00.0 x nvme vmhba2\r\n", "vmhba2", line));

  const char* vibs =
      "Name        Version                       Vendor\n"
      "nvme-pcie   1.9.9-1vmw                    VMW\n"
      "nvme        1.2.1.14-1vmw.670.0.0.8169922 VMW  VMwareCertified   2019-01-01\n";
  // The nvme-pcie row comes first, so a prefix match would pick it. The blank in "nvme " tells the
  // two rows apart; rfind with position 0 is a starts-with test.
  ASSERT_TRUE(FirstLineStartingWithField(vibs, "nvme", line));
  EXPECT_EQ(line.rfind("nvme ", 0), 0u) << line;
  ASSERT_TRUE(FirstLineStartingWithField(vibs, "nvme-pcie", line));
  EXPECT_EQ(line.rfind("nvme-pcie", 0), 0u);
  EXPECT_FALSE(FirstLineStartingWithField(vibs, "nvm", line));

  EXPECT_TRUE(FirstLine("only\nsecond\n", line));
  EXPECT_EQ(line, "only");
  EXPECT_FALSE(FirstLine("", line));
}

TEST(LspciLine, AddressIdsAndDriver) {
  // The nines differ from the expected results, so an output left unwritten fails the test.
  uint8_t b = 9, d = 9, f = 9;
  ASSERT_TRUE(ParseBdf("0000:84:1f.7 1ab0:a808 1028:1fbc x nvme vmhba20", b, d, f));
  EXPECT_EQ(b, 0x84);
  EXPECT_EQ(d, 0x1f);
  EXPECT_EQ(f, 7);

  std::string dev = "xxxx", sub = "yyyy";
  // Of each vendor:device pair only the half after the colon is returned.
  ASSERT_TRUE(ParseDeviceIds("0000:04:00.0 1ab0:a808 1028:1fa5 10/ / A V nvme_pcie vmhba2", dev, sub));
  EXPECT_EQ(dev, "a808");
  EXPECT_EQ(sub, "1fa5");

  std::string drv;
  ASSERT_TRUE(ParseDriverName("0000:04:00.0 1ab0:a808 1028:1fa5 10/ / A V nvme vmhba2", "vmhba2", drv));
  EXPECT_EQ(drv, "nvme");
  // The driver is the field just before the adapter name, however many blanks or columns surround
  // it.
  ASSERT_TRUE(ParseDriverName("0000:04:00.0 1ab0:a808 1028:1fa5 A V nvme_pcie     vmhba2", "vmhba2", drv));
  EXPECT_EQ(drv, "nvme_pcie");
}

TEST(LspciLine, DriverVersionIs31Characters) {
  std::string v;
  ASSERT_TRUE(ParseDriverVersion("nvme   1.2.1.14-1vmw.670.0.0.8169922  VMW  VMwareCertified  2019-01-01", v));
  // The copy goes by width, not by field: the version has 29 characters, and the two blanks after
  // it make 31. A line that ends sooner gives a shorter result, as "1.2" shows.
  EXPECT_EQ(v.size(), 31u);
  EXPECT_EQ(v.rfind("1.2.1.14-1vmw", 0), 0u);
  ASSERT_TRUE(ParseDriverVersion("nvme 1.2", v));
  EXPECT_EQ(v, "1.2");
}

TEST(ConfigDump, SixteenLinesAfterTheAdapterHeader) {
  uint8_t cfg[256];
  const std::string text =
      Dump("0000:84:00.0 NVMe controller [vmhba20]") + Dump("0000:04:00.0 NVMe controller [vmhba2]");
  ASSERT_TRUE(ParseConfigDump(text, "vmhba2", cfg, sizeof cfg));
  for (unsigned i = 0; i < 256; ++i) ASSERT_EQ(cfg[i], i) << i;

  // Fifteen lines, or a sixteenth line without a byte, are not a configuration space.
  EXPECT_FALSE(ParseConfigDump(Dump("[vmhba2]", 15), "vmhba2", cfg, sizeof cfg));
  EXPECT_FALSE(ParseConfigDump(Dump("[vmhba2]", 15) + "f0:\n", "vmhba2", cfg, sizeof cfg));
  EXPECT_TRUE(ParseConfigDump(Dump("[vmhba2]", 15) + "f0: 7e\n", "vmhba2", cfg, sizeof cfg));
  EXPECT_EQ(cfg[240], 0x7e);
  // The first parse left 241 here, so zero shows that bytes missing from the last line do not keep
  // old contents.
  EXPECT_EQ(cfg[241], 0);
  EXPECT_FALSE(ParseConfigDump(Dump("[vmhba20]"), "vmhba2", cfg, sizeof cfg));
}

TEST(Capability, WalkAndBoundedCopy) {
  // Capabilities at 40h, 50h, 60h, 70h, 80h, 90h; each id is its position.
  uint8_t cfg[256] = {};
  cfg[0x34] = 0x40;
  for (unsigned k = 0; k < 6; ++k) {
    const unsigned at = 0x40 + 0x10 * k;
    cfg[at] = uint8_t(0x01 + k);
    cfg[at + 1] = k < 5 ? uint8_t(at + 0x10) : 0;
  }
  uint8_t out[48];
  // Id 5 sits at 80h and is found on the fifth look; id 6 at 90h would need a sixth, which the
  // walk does not make.
  EXPECT_EQ(CopyCapability(cfg, 0x05, out, sizeof out), NVME_ORVO_SUCCESS);  // fifth
  EXPECT_EQ(out[0], 0x05);
  EXPECT_EQ(CopyCapability(cfg, 0x06, out, sizeof out), NVME_ORVO_NOT_SUPPORTED);  // sixth
  EXPECT_EQ(CopyCapability(cfg, 0x05, out, 0), NVME_ORVO_NOT_SUPPORTED);
  EXPECT_EQ(CopyCapability(cfg, 0x05, nullptr, 48), NVME_ORVO_NOT_SUPPORTED);

  // A capability whose copy would run past the configuration space.
  uint8_t tail[256] = {};
  tail[0x34] = 0xE0;
  tail[0xE0] = 0x10;
  // E0h + 48 is 272, past the 256 bytes; E0h + 32 is exactly 256 and fits.
  EXPECT_EQ(CopyCapability(tail, 0x10, out, 48), NVME_ORVO_NOT_SUPPORTED);
  EXPECT_EQ(CopyCapability(tail, 0x10, out, 32), NVME_ORVO_SUCCESS);
  // One byte at FFh would fit, yet the entry is refused: its next pointer would lie at offset 256.
  tail[0x34] = 0xFF;
  tail[0xFF] = 0x10;
  EXPECT_EQ(CopyCapability(tail, 0x10, out, 1), NVME_ORVO_NOT_SUPPORTED);
  // A list that points to itself ends after five looks.
  uint8_t loop[256] = {};
  loop[0x34] = 0x40;
  loop[0x40] = 0x01;
  loop[0x41] = 0x40;
  EXPECT_EQ(CopyCapability(loop, 0x10, out, 48), NVME_ORVO_NOT_SUPPORTED);
}

TEST(MalformedInput, ParsersFailCleanly) {
  // The NUL entry passes its length explicitly, because a plain literal would end at the first NUL
  // and repeat the empty string.
  const std::vector<std::string> lines = {
      "",
      ":",
      "::::",
      "0000:04",
      "0000:04:00",
      "0000:04:00.",
      "vmhba2",
      " vmhba2",
      "nvme",
      "nvme ",
      "0000:04:00.0 1ab0:a8",
      "0000:04:00.0 1ab0:a808 1028:1f",
      std::string(300, 'x') + " vmhba2",
      std::string("\0\0\0", 3),
      "\xff\xfe:\x80:\x01.",
  };
  for (const std::string& l : lines) {
    uint8_t b = 0, d = 0, f = 0;
    std::string dev = "old", sub = "old", drv, ver;
    const bool bdf = ParseBdf(l, b, d, f);
    // Both strings start as "old", so a failed parse must clear them and not merely leave them
    // alone.
    if (!ParseDeviceIds(l, dev, sub)) {
      EXPECT_TRUE(dev.empty() && sub.empty()) << "outputs not cleared for: " << l;
    }
    EXPECT_FALSE(ParseDriverName(l, "vmhba2", drv) && drv.size() > kMaxDriverName) << l;
    ParseDriverVersion(l, ver);
    EXPECT_LE(ver.size(), kDriverVersionChars);
    (void)bdf;
  }
  // In the third row the cut-off subsystem id fails only the id parser and the missing adapter
  // name only the driver parser. The version parser accepts it because it takes the second field,
  // whatever that holds.
  const struct {
    const char* line;
    bool bdf;
    bool ids;
    bool driver;
    bool version;
  } table[] = {
      {"", false, false, false, false},
      {"0000:04", false, false, false, false},
      {"0000:04:00.0 1ab0:a808 1028:1f", true, false, false, true},
      {"vmhba2", false, false, false, false},
      {"nvme ", false, false, false, false},
      {"0000:04:00.0 1ab0:a808 1028:1fa5 nvme vmhba2", true, true, true, true},
  };
  for (const auto& c : table) {
    uint8_t b, d, f;
    std::string dev, sub, drv, ver;
    EXPECT_EQ(ParseBdf(c.line, b, d, f), c.bdf) << c.line;
    EXPECT_EQ(ParseDeviceIds(c.line, dev, sub), c.ids) << c.line;
    EXPECT_EQ(ParseDriverName(c.line, "vmhba2", drv), c.driver) << c.line;
    EXPECT_EQ(ParseDriverVersion(c.line, ver), c.version) << c.line;
  }
  // An overlong driver name is refused, not shortened.
  std::string tooLong = "0000:04:00.0 " + std::string(256, 'd') + " vmhba2";
  std::string drv;
  EXPECT_FALSE(ParseDriverName(tooLong, "vmhba2", drv));
  uint8_t cfg[256];
  for (const char* t : {"", "\n\n\n", "[vmhba2]", "[vmhba2]\nzz: zz zz\n", "[vmhba2]\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"})
    EXPECT_FALSE(ParseConfigDump(t, "vmhba2", cfg, sizeof cfg)) << t;
}

// The test build's hooks shorten the listing programs' deadline and the pause
// between lock attempts (tests/test_hooks.h); the delivered library keeps the
// real ones.
TEST(ProgramWaits, TheDeliveredBuildKeepsTheRealWaits) {
  // A fresh object carries the member defaults, so changes the hooks make through osal::Paths() do
  // not reach it.
  const osal::FixedPaths real;
  EXPECT_EQ(real.programDeadlineMs, 30000u);
  EXPECT_EQ(real.lockPauseMs, 3000u);
  EXPECT_EQ(osal::kLockAttempts, 15);
}

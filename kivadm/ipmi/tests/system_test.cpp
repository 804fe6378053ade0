// System interface slots against the simulated system information
// parameters, FRU, watchdog and chassis; the decoders on their own.
#include "areas_fixture.h"
#include "ipmi/areas/ipmi_system.h"

#include <cstring>

namespace areas {
namespace {

// Drives the system slots of the interface table against a simulated controller and compares three
// things: the result code, the decoded output and the request bytes recorded in the journal. A
// step sets stored state or arms a fault, calls a slot through t(), then filters the journal by
// call name. Result 0 means success, 4 a null argument and 11 a failed transfer. State, faults and
// journal live on within a test, so later steps build on earlier ones and their order matters.
const char kGet[] = "QZHIPMGetSystemInfoParameter";
const char kSet[] = "QZHIPMSetSystemInfoParameter";
using Strs = std::vector<std::string>;

// Cycles through 26 letters from first, so a lost or shifted block changes the text: chars(28)
// ends in "zab".
std::string chars(size_t n, char first = 'a') {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(char(first + i % 26));
  return s;
}

// The expected block counts follow from 14 characters in block 0, after the encoding and length
// bytes, and 16 in each later block. 15 characters therefore need 2 blocks, 100 need 1 + 6 = 7,
// and 254 = 14 + 15 * 16 need 16. The OS name stops at 62 = 14 + 3 * 16, which is 4 blocks.
TEST_F(Areas, StringReaderBlockCounts) {
  const struct {
    const char* name;
    uint8_t parameter;
    Bytes value;
    std::function<KivIpmiStatus(KivIpmi*, uint32_t*, char*)> get;
    size_t blocks;
    std::string text;
  } cases[] = {
      {"14 characters", 1, kivsim::sysInfoString(0, chars(14)),
       [](KivIpmi* t, uint32_t* e, char* x) { return t->getBiosVersion(t, e, x); }, 1, chars(14)},
      {"15 characters", 1, kivsim::sysInfoString(0, chars(15)),
       [](KivIpmi* t, uint32_t* e, char* x) { return t->getBiosVersion(t, e, x); }, 2, chars(15)},
      {"254 characters", 1, kivsim::sysInfoString(0, chars(254)),
       [](KivIpmi* t, uint32_t* e, char* x) { return t->getBiosVersion(t, e, x); }, 16, chars(254)},
      {"length byte 255, 254 characters", 1,
       [] {
         Bytes v = kivsim::sysInfoString(0, chars(254));
         // Raises the claimed length to 255 while 254 characters are stored; the reader must still
         // stop at 16 blocks.
         v[1] = 255;
         return v;
       }(),
       [](KivIpmi* t, uint32_t* e, char* x) { return t->getBiosVersion(t, e, x); }, 16, chars(254)},
      {"length byte 0",
       1,
       {0x00, 0x00, 'x', 'y'},
       [](KivIpmi* t, uint32_t* e, char* x) { return t->getBiosVersion(t, e, x); },
       1,
       ""},
      {"length byte 1",
       2,
       {0x00, 0x01, 'x', 'y'},
       [](KivIpmi* t, uint32_t* e, char* x) { return t->getHostname(t, e, x); },
       1,
       "x"},
      {"length byte 2 with a zero inside",
       2,
       {0x00, 0x02, 'x', 0x00, 'z'},
       [](KivIpmi* t, uint32_t* e, char* x) { return t->getHostname(t, e, x); },
       1,
       "x"},
      {"host name of 100", 2, kivsim::sysInfoString(0, chars(100)),
       [](KivIpmi* t, uint32_t* e, char* x) { return t->getHostname(t, e, x); }, 7, chars(100)},
      {"OS name whose length says 100", 4, kivsim::sysInfoString(0, chars(100)),
       [](KivIpmi* t, uint32_t* e, char* x) { return t->getOsName(t, e, x); }, 4, chars(62)},
      {"OS name of 40", 4, kivsim::sysInfoString(0, chars(40)),
       [](KivIpmi* t, uint32_t* e, char* x) { return t->getOsName(t, e, x); }, 3, chars(40)},
  };
  for (const auto& c : cases) {
    setBytes("sysinfo.str." + std::to_string(c.parameter), c.value);
    clearJournal();
    // Starts at a value no case expects, so the check for 0 proves that the slot wrote the
    // encoding.
    uint32_t enc = 9;
    char text[256];
    // The fill leaves no zero in the buffer, so a missing terminator shows up in the comparison.
    std::memset(text, 'Q', sizeof text);
    EXPECT_EQ(c.get(t(), &enc, text), 0u) << c.name;
    EXPECT_EQ(enc, 0u) << c.name;
    EXPECT_EQ(std::string(text), c.text) << c.name;
    Strs reqs = requests(kGet);
    EXPECT_EQ(reqs.size(), c.blocks) << c.name;
    for (size_t i = 0; i < reqs.size(); ++i) {
      char want[16];
      // Request layout: 00, parameter, block number, 00. The third read of parameter 4 is
      // "00040200".
      std::snprintf(want, sizeof want, "00%02X%02X00", c.parameter, unsigned(i));
      EXPECT_EQ(reqs[i], want) << c.name;
    }
    expectNoBlockLeft(c.name);
  }
  // Another encoding: the 254 raw bytes after the length byte, unconverted.
  Bytes raw = {0x01, 0x03, 0xC3, 0xA9, 'x'};
  setBytes("sysinfo.str.1", raw);
  uint32_t enc = 0;
  char text[256];
  std::memset(text, 'Q', sizeof text);
  EXPECT_EQ(t()->getBiosVersion(t(), &enc, text), 0u);
  EXPECT_EQ(enc, 1u);
  // The fourth byte compared is the zero after the three stored ones; with the 'Q' fill it can
  // only come from the slot.
  EXPECT_EQ(Bytes(text, text + 4), (Bytes{0xC3, 0xA9, 'x', 0x00}));
  EXPECT_EQ(text[253], 0);
  // A failed block: 11, and the parameter not supported: 11.
  fault("typed 06 59 - cc C9 1");
  EXPECT_EQ(t()->getHostname(t(), &enc, text), 11u);
  set("sysinfo.str.4", "-");
  EXPECT_EQ(t()->getOsName(t(), &enc, text), 11u);
  // The parameter is still unsupported here, so 4 instead of 11 shows that the null check wins.
  EXPECT_EQ(t()->getOsName(t(), &enc, nullptr), 4u);
}

// The source pointer is work + 1, so the first byte read is the length, followed by 254 text
// bytes, work[2] to work[255]. A length of 255 must be cut to 254, leaving index 254 for the
// terminator. Encodings 0 and 2 obey the same limit.
TEST_F(Areas, CopyStringStaysInsideItsBuffer) {
  uint8_t work[256];
  std::memset(work, 'k', sizeof work);
  work[0] = 0;
  work[1] = 255;  // the length byte claims more than the buffer holds
  char dest[256];
  EXPECT_EQ(copyString(dest, 0, work + 1), 0u);
  EXPECT_EQ(std::strlen(dest), 254u);
  EXPECT_EQ(copyString(dest, 2, work + 1), 0u);
  EXPECT_EQ(dest[253], 'k');
  EXPECT_EQ(dest[254], 0);
  EXPECT_EQ(copyString(nullptr, 0, work + 1), 4u);
  EXPECT_EQ(copyString(dest, 0, nullptr), 4u);
}

TEST_F(Areas, FruFieldDecoding) {
  const struct {
    const char* name;
    // The top two bits select the encoding and the low six the byte count: C3h is 8-bit text of 3
    // bytes, 41h BCD plus of 1, 83h packed 6-bit of 3, 02h binary of 2.
    uint8_t typeLength;
    // Packed forms start at the low bits. BCD 21h gives "12", low nibble first. In 6-bit form A1h
    // has the low bits 21h, plus 20h makes 41h, 'A'; its two remaining bits join the next byte for
    // 'B'.
    Bytes bytes;
    std::string text;
  } cases[] = {
      {"8-bit ASCII", 0xC3, {0x41, 0x42, 0x43}, "ABC"},
      {"BCD plus one byte", 0x41, {0x21}, "12"},
      {"BCD plus with dash", 0x42, {0x21, 0x3B}, "12-3"},
      {"BCD plus space and stop", 0x41, {0xCA}, " ."},
      {"6-bit of 3 bytes", 0x83, {0xA1, 0x38, 0x92}, "ABCD"},
      {"6-bit of 4 bytes", 0x84, {0xA1, 0x38, 0x92, 0x25}, "ABCDE"},
      {"binary", 0x02, {0x30, 0x31}, "01"},
      {"length 0", 0xC0, {}, ""},
      {"BCD plus of 63 bytes: 63 characters, not 126", 0x7F, Bytes(63, 0x21),
       [] {
         std::string s;
         while (s.size() < 63) s += "12";
         // The loop overshoots to 64 characters, so the cut to 63 ends on a "1", half of the last
         // byte's pair.
         return s.substr(0, 63);
       }()},
      {"8-bit of 63 bytes", 0xFF, Bytes(63, 'z'), std::string(63, 'z')},
      {"6-bit of 63 bytes", 0xBF, Bytes(63, 0x00), std::string(63, ' ')},
  };
  for (const auto& c : cases) {
    Bytes field = c.bytes;
    field.resize(64, 'Z');  // bytes past the field must not be read
    char out[64];
    std::memset(out, 'Q', sizeof out);
    fruDecodeField(c.typeLength, field.data(), out);
    EXPECT_EQ(std::string(out), c.text) << c.name;
    // Holds for short texts too: "ABC" ends at index 3, yet the last byte must be cleared over the
    // 'Q' fill.
    EXPECT_EQ(out[63], 0) << c.name;
  }
}

// Runs one record through a chain of states. Each call reads the FRU first, then description, tag
// and revision, and the steps show which failures end the call and what is already filled in by
// then.
TEST_F(Areas, SystemInformationRecord) {
  SysInfoRecord rec;
  EXPECT_EQ(t()->getSysInfo(t(), &rec), 0u);
  EXPECT_STREQ(rec.productManufacturer, "Nokiv");
  EXPECT_STREQ(rec.description, "Rack server K2");
  EXPECT_EQ(rec.descriptionEncoding, 0);
  EXPECT_EQ(std::string(rec.systemTag, 5), "ABC12");
  EXPECT_EQ(rec.systemTag[5], 0);
  EXPECT_EQ(rec.systemRevision, 1);
  // D1h is the description, C5h the tag and F4h the revision; the FRU read uses another call and
  // so is not listed.
  EXPECT_EQ(requests(kGet), (Strs{"00D10000", "00C50000", "00F40000"}));
  // The manufacturer in each FRU encoding, read through the stand-in's walk.
  const struct {
    uint8_t typeLength;
    Bytes field;
    const char* text;
  } fru[] = {{0xC3, {'K', 'i', 'v'}, "Kiv"},
             {0x42, {0x21, 0x3B}, "12-3"},
             {0x83, {0xA1, 0x38, 0x92}, "ABCD"},
             {0x03, {'b', 'i', 'n'}, "bin"}};
  // The last pass leaves "bin" as the stored manufacturer, which the failing tag read further down
  // expects.
  for (const auto& f : fru) {
    setBytes("fru.0", kivsim::fruImage(f.typeLength, f.field));
    EXPECT_EQ(t()->getSysInfo(t(), &rec), 0u) << f.text;
    EXPECT_STREQ(rec.productManufacturer, f.text);
  }
  expectNoBlockLeft("fru encodings");
  // A system tag length byte of 9 stores only 7 characters.
  setBytes("sysinfo.tag", {0x09, 'A', 'B', 'C', 'D', 'E', 'F', 'G'});
  EXPECT_EQ(t()->getSysInfo(t(), &rec), 0u);
  // The explicit length keeps the comparison from relying on a terminator after seven characters.
  EXPECT_EQ(std::string(rec.systemTag, 7), "ABCDEFG");
  EXPECT_EQ(rec.systemRevision, 1);  // the field after the tag is untouched
  // F4h failing: revision FFh, still 0.
  set("sysinfo.revision", "-");
  EXPECT_EQ(t()->getSysInfo(t(), &rec), 0u);
  EXPECT_EQ(rec.systemRevision, 0xFF);
  // C5h failing: the reader's 11, manufacturer and description already there.
  set("sysinfo.tag", "-");
  EXPECT_EQ(t()->getSysInfo(t(), &rec), 11u);
  EXPECT_STREQ(rec.productManufacturer, "bin");
  EXPECT_STREQ(rec.description, "Rack server K2");
  // The previous call had left "ABCDEFG" here, so a zero proves that the record is cleared before
  // it is filled.
  EXPECT_EQ(rec.systemTag[0], 0);
  // The FRU read fails: 11 and the record all zero.
  fault("typed 0A 11 - cc C1 1");
  EXPECT_EQ(t()->getSysInfo(t(), &rec), 11u);
  SysInfoRecord zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&rec, &zero, sizeof rec), 0);
  // A FRU without a product area: the field stays empty.
  Bytes noArea = kivsim::fruImage(0xC3, {'K', 'i', 'v'});
  // Byte 4 of the FRU common header is the product area offset, where 0 means absent. Byte 7 is
  // the checksum that brings the header sum to 0, so adding 1 makes up for an offset byte of 1
  // taken away.
  noArea[4] = 0;
  noArea[7] = uint8_t(noArea[7] + 1);
  setBytes("fru.0", noArea);
  set("sysinfo.tag", kivsim::toHex({0x01, 'T', 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(t()->getSysInfo(t(), &rec), 0u);
  EXPECT_STREQ(rec.productManufacturer, "");
  EXPECT_EQ(t()->getSysInfo(t(), nullptr), 4u);
}

TEST_F(Areas, Ipv6AlertDestinationLayouts) {
  const struct {
    size_t length;
    // After F0h come the block number and the destination. Block 0 then has five header bytes, the
    // second holding the character count plus 3, and 11 characters; later blocks hold up to 16.
    // For 39 characters the count byte is 2Ah = 42 and the split is 11 + 16 + 12.
    Strs writes;  // parameter, set, block, data
    size_t reads;
  } cases[] = {
      {0, {"F000020003000000"}, 1},
      {11, {"F00002000E000000" + hex(Bytes(11, '1'))}, 1},
      {12, {"F00002000F000000" + hex(Bytes(11, '1')), "F00102" + hex(Bytes(1, '1'))}, 2},
      {39,
       {"F00002002A000000" + hex(Bytes(11, '1')), "F00102" + hex(Bytes(16, '1')), "F00202" + hex(Bytes(12, '1'))},
       3},
  };
  for (const auto& c : cases) {
    std::string address(c.length, '1');
    clearJournal();
    EXPECT_EQ(t()->setPetIpv6AlertDest(t(), 2, address.c_str()), 0u) << c.length;
    EXPECT_EQ(requests(kSet), c.writes) << c.length;
    EXPECT_EQ(stored("sysinfo.ipv6alert.2"), Bytes(address.begin(), address.end()));
    char out[40];
    std::memset(out, 0, sizeof out);
    out[0] = c.length ? 0 : 'K';  // an empty address leaves the buffer as it was
    EXPECT_EQ(t()->getPetIpv6AlertDest(t(), 2, out), 0u) << c.length;
    EXPECT_EQ(std::string(out), c.length ? address : "K");
    Strs reads = requests(kGet);
    EXPECT_EQ(reads.size(), c.reads) << c.length;
    for (size_t i = 0; i < reads.size(); ++i) {
      char want[16];
      // Reads put the block before the destination as well: the second block of destination 2 is
      // "00F00102".
      std::snprintf(want, sizeof want, "00F0%02X02", unsigned(i));
      EXPECT_EQ(reads[i], want);
    }
    expectNoBlockLeft(std::to_string(c.length));
  }
  // A real address round trip, and destinations kept apart.
  const char v6[] = "fe80::21e:c9ff:fe12:3456";
  EXPECT_EQ(t()->setPetIpv6AlertDest(t(), 4, v6), 0u);
  char out[40] = {};
  EXPECT_EQ(t()->getPetIpv6AlertDest(t(), 4, out), 0u);
  EXPECT_STREQ(out, v6);
  std::memset(out, 0, sizeof out);
  EXPECT_EQ(t()->getPetIpv6AlertDest(t(), 2, out), 0u);
  // Destination 2 still holds the 39 characters of the last table case, so writing destination 4
  // did not touch it.
  EXPECT_EQ(std::strlen(out), 39u);
  // A failing write: 11.
  fault("typed 06 58 - status 10D5 1");
  EXPECT_EQ(t()->setPetIpv6AlertDest(t(), 3, v6), 11u);
  EXPECT_EQ(t()->setPetIpv6AlertDest(t(), 3, nullptr), 4u);
  EXPECT_EQ(t()->getPetIpv6AlertDest(t(), 3, nullptr), 4u);
}

TEST_F(Areas, BmcWatchdogAndChassis) {
  BmcInfoRecord bmc;
  EXPECT_EQ(t()->getBmcInfo(t(), &bmc), 0u);
  EXPECT_EQ(bmc.deviceId, 0x20);
  EXPECT_EQ(bmc.firmwareRevision1, 0x02);
  EXPECT_EQ(bmc.firmwareRevision2, 0x10);
  EXPECT_EQ(bmc.ipmiVersion, 0x02);
  WatchdogTimerRecord wd;
  setBytes("watchdog", {0x44, 0x13, 0x0A, 0x10, 0x58, 0x02, 0x2C, 0x01});
  EXPECT_EQ(t()->getWatchdogTimer(t(), &wd), 0u);
  EXPECT_EQ(wd.timerActions, 0x13);
  // Counts arrive low byte first: 58h + 02h * 256 = 600, and 2Ch + 01h * 256 = 300.
  EXPECT_EQ(wd.initialCountdown[0] | (wd.initialCountdown[1] << 8), 600);
  EXPECT_EQ(wd.presentCountdown[0] | (wd.presentCountdown[1] << 8), 300);
  ChassisStatusRecord cs;
  EXPECT_EQ(t()->getChassisStatus(t(), &cs), 0u);
  EXPECT_EQ(cs.powerState & 1, 1);
  EXPECT_EQ(t()->executeChassisCtrl(t(), 2), 0u);
  EXPECT_EQ(t()->executeChassisCtrl(t(), 0), 0u);
  // Both controls are logged in call order. Control 0 is the IPMI power down, which is why bit 0
  // of the power state reads 0 afterwards.
  EXPECT_EQ(stored("chassis.controls"), (Bytes{0x02, 0x00}));
  EXPECT_EQ(t()->getChassisStatus(t(), &cs), 0u);
  EXPECT_EQ(cs.powerState & 1, 0);
  // Any byte goes out unchanged; the controller refuses an unknown control.
  clearJournal();
  EXPECT_EQ(t()->executeChassisCtrl(t(), 0x37), 11u);
  EXPECT_EQ(requests("QZHIPMChassisControl"), Strs{"37"});
  // A time-out on every attempt: 11 after four calls.
  g_sleeps = 0;
  fault("typed 00 02 - timeout 0 4");
  EXPECT_EQ(t()->executeChassisCtrl(t(), 1), 11u);
  // The journal was not cleared after the refused control, so one earlier request and four
  // timed-out ones make 5.
  EXPECT_EQ(requests("QZHIPMChassisControl").size(), 5u);
  // Four sleeps for four attempts: the last failed attempt is followed by a sleep too.
  EXPECT_EQ(g_sleeps, 4u);
  fault("typed 06 25 - cc C0 1");
  EXPECT_EQ(t()->getWatchdogTimer(t(), &wd), 11u);
  EXPECT_EQ(t()->getBmcInfo(t(), nullptr), 4u);
  EXPECT_EQ(t()->getWatchdogTimer(nullptr, &wd), 4u);
}

}  // namespace
}  // namespace areas

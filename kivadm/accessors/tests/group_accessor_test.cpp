// The settings group accessors against the in-process interface table double:
// sweeps over every property of the settings tables (each setter sends a
// record zero but for its field with its mask bit alone; getters never write
// past or on failure; values survive a write and a read), then the edge cases
// of each family.
#include "accessors/group_accessors.h"
#include "accessors/syscore.h"
#include "kivcommon/tracelog.h"
#include "table_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using accdouble::Bytes;

namespace {

class Accessors : public ::testing::Test {
 protected:
  void SetUp() override { accdouble::install(); }
  // Misuse is read before uninstall(), while the double is still in place.
  void TearDown() override {
    EXPECT_FALSE(accdouble::misuse());
    accdouble::uninstall();
  }
};

// Reads two digits per byte and drops an odd last digit. Multi-byte numbers in the tables stand
// low byte first: "BB01" gives BB 01, which is 0x01BB or 443.
Bytes hexBytes(const std::string& hex) {
  Bytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

const size_t kCanary = 16;

// A caller buffer of `length` bytes (filled with 'Q') followed by canary bytes.
struct Buffer {
  // Inside the initialisers, length is the parameter. A length of 0 is valid and leaves just the
  // canary bytes.
  explicit Buffer(uint16_t length) : length(length), bytes(length + kCanary, 'Q') {}
  char* data() { return bytes.data(); }
  // Covers the canary as well, so it is the check for refused calls, where not a single byte may
  // change.
  bool untouched() const {
    for (char c : bytes)
      if (c != 'Q') return false;
    return true;
  }
  // Looks only behind the caller's length, for successful calls, which may write in front of it.
  bool canaryIntact() const {
    for (size_t i = length; i < bytes.size(); ++i)
      if (bytes[i] != 'Q') return false;
    return true;
  }
  // Stops at the first NUL, so use it only after a call that succeeded; a buffer still full of 'Q'
  // has no terminator.
  std::string text() const { return std::string(bytes.data()); }
  uint16_t length;
  std::vector<char> bytes;
};

// ---------------------------------------------------------------- sweeps

TEST_F(Accessors, EverySetterSendsOnlyItsFieldWithItsMaskBit) {
  for (const auto& p : accdouble::properties()) {
    // A property may lack a setter or a getter, so each sweep skips what it can't exercise.
    if (!p.set) continue;
    SCOPED_TRACE(p.name);
    accdouble::clearLog();
    // A failed ASSERT ends the whole sweep, so properties after the failing one go unchecked.
    ASSERT_EQ(p.set(p.sample), 0u);
    EXPECT_EQ(accdouble::reads(), 0u) << "no read before a write";
    ASSERT_EQ(accdouble::writes().size(), 1u);
    const auto& w = accdouble::writes()[0];
    EXPECT_EQ(w.slot, p.writeSlot);
    EXPECT_EQ(w.mask, p.mask);
    bool fieldSet = false;
    for (size_t i = 0; i < w.record.size(); ++i) {
      // The field covers p.bytes bytes from p.at on. For a field at 9 with 2 bytes, 9 and 10 may
      // hold anything, while 8 and 11 must be zero.
      if (i >= p.at && i < size_t(p.at) + p.bytes) {
        // At least one field byte must be non-zero, so a sample that encodes to all zeros would
        // fail here. It has to be so: a zero field could not be told from one that was left out.
        fieldSet |= w.record[i] != 0;
        continue;
      }
      EXPECT_EQ(w.record[i], 0) << "byte " << i;
    }
    EXPECT_TRUE(fieldSet);
  }
}

TEST_F(Accessors, EverySetterRefusesANullTextAndAFailedWrite) {
  for (const auto& p : accdouble::properties()) {
    if (!p.set) continue;
    SCOPED_TRACE(p.name);
    accdouble::clearLog();
    EXPECT_EQ(p.set(nullptr), 2u);
    EXPECT_TRUE(accdouble::writes().empty()) << "nothing is sent after a refused argument";
    accdouble::failWrite(p.writeSlot);
    EXPECT_EQ(p.set(p.sample), 11u);
    // Slots are shared between properties, so the failure has to be lifted before the next one is
    // tried.
    accdouble::failWrite(p.writeSlot, false);
  }
}

TEST_F(Accessors, EveryValueSurvivesAWriteAndARead) {
  for (const auto& p : accdouble::properties()) {
    if (!p.set || !p.get) continue;
    SCOPED_TRACE(p.name);
    accdouble::clearLog();
    ASSERT_EQ(p.set(p.sample), 0u);
    // Reads and writes use different slots, so the record is carried over by hand. The test passes
    // only if setter and getter agree on offset and byte order.
    accdouble::stored(p.readSlot) = accdouble::writes().back().record;
    Buffer b(300);
    ASSERT_EQ(p.get(b.data(), b.length), 0u);
    // The sample has to be in the form the getter prints: a hexadecimal sample, for instance,
    // would come back in decimal and fail.
    EXPECT_EQ(b.text(), p.sample);
    EXPECT_TRUE(b.canaryIntact());
  }
}

TEST_F(Accessors, EveryGetterKeepsToTheCallersBuffer) {
  for (const auto& p : accdouble::properties()) {
    if (!p.get) continue;
    SCOPED_TRACE(p.name);
    Bytes& rec = accdouble::stored(p.readSlot);
    // A property without a setter is read from this zeroed record; the others get their sample's
    // record.
    std::fill(rec.begin(), rec.end(), 0);
    if (p.set) {
      ASSERT_EQ(p.set(p.sample), 0u);
      // The log isn't cleared before the setter runs, so the newest entry is taken and not the
      // first.
      rec = accdouble::writes().back().record;
    }
    // The roomy first read finds out how long this value's text is; the exact sizes below follow
    // from it.
    Buffer probe(300);
    ASSERT_EQ(p.get(probe.data(), probe.length), 0u);
    // Text plus terminator. A getter may demand more than that: the mail server address asks for
    // 257 bytes even when the stored text is "abc", so the larger of the two is the real limit.
    uint16_t need = uint16_t(probe.text().size() + 1);
    // Exactly enough room: written, nothing behind.
    uint16_t exact = std::max(need, p.minBuffer);
    Buffer fits(exact);
    EXPECT_EQ(p.get(fits.data(), fits.length), 0u);
    EXPECT_TRUE(fits.canaryIntact());
    // One byte less: refused, nothing written.
    Buffer small(uint16_t(exact - 1));
    // The status is left open because it depends on which check fails: some getters answer 2 here,
    // others 10.
    EXPECT_NE(p.get(small.data(), small.length), 0u);
    EXPECT_TRUE(small.untouched());
    // Below the first check the record is not even read.
    if (p.minBuffer > 1) {
      // Earlier calls in this loop have read the record, so the count must restart for the check
      // on reads() to mean anything.
      accdouble::clearLog();
      Buffer tiny(uint16_t(p.minBuffer - 1));
      EXPECT_EQ(p.get(tiny.data(), tiny.length), 2u);
      EXPECT_TRUE(tiny.untouched());
      EXPECT_EQ(accdouble::reads(), 0u);
    }
    EXPECT_EQ(p.get(nullptr, 300), 2u);
    // A failed read: 11, buffer as it was.
    accdouble::failRead(p.readSlot);
    Buffer failed(300);
    EXPECT_EQ(p.get(failed.data(), failed.length), 11u);
    EXPECT_TRUE(failed.untouched());
    // Left set, the failure would break the next property that reads the same slot.
    accdouble::failRead(p.readSlot, false);
  }
}

// ---------------------------------------------------------------- setters

struct SetCase {
  // The text is an owned string so that long inputs can be built in place. A null text can't be
  // expressed here; the sweep over all setters covers it.
  accdouble::Setter set;
  std::string text;
  AccessorStatus rc;
  uint16_t at;        // where the expected bytes begin (when sent)
  const char* bytes;  // hex; null: nothing sent
  uint16_t mask;
};

std::string chars(size_t n, char c = 'a') { return std::string(n, c); }

// Compares only as many bytes as a case lists, starting at its offset. Zeros elsewhere in the
// record are the sweep's concern, unless a case spells them out.
void runSetCases(const std::vector<SetCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size() > 40 ? c.text.substr(0, 40) + "... (" + std::to_string(c.text.size()) + ")" : c.text);
    accdouble::clearLog();
    EXPECT_EQ(c.set(c.text.c_str()), c.rc);
    if (!c.bytes) {
      EXPECT_TRUE(accdouble::writes().empty());
      continue;
    }
    ASSERT_EQ(accdouble::writes().size(), 1u);
    const auto& w = accdouble::writes()[0];
    EXPECT_EQ(w.mask, c.mask);
    Bytes want = hexBytes(c.bytes);
    // Has to hold before the next line, which would otherwise build a range past the end of the
    // record.
    ASSERT_LE(c.at + want.size(), w.record.size());
    EXPECT_EQ(Bytes(w.record.begin() + c.at, w.record.begin() + c.at + long(want.size())), want);
  }
}

TEST_F(Accessors, WebServerSetters) {
  // Ports outside 1 to 65535 are refused, and hexadecimal is accepted: 0x1BB is 443. The idle
  // timeout keeps 16 bits although its field has four bytes: 70000 less 65536 is 4464, or 0x1170,
  // sent as 70 11 00 00. The long text of zeros ending in 9 is read as decimal, since octal has no
  // digit 9. Text of 64 characters is refused, and the enable setter wants exactly "0" or "1".
  runSetCases({
      {WebserverSetHttpsPortNumber, "0", 2, 0, nullptr, 0},
      {WebserverSetHttpsPortNumber, "65536", 2, 0, nullptr, 0},
      {WebserverSetHttpsPortNumber, "0x1BB", 0, 9, "BB01", 32},
      {WebserverSetHttpsPortNumber, "443", 0, 0,
       "0000000000000000"
       "00BB01",
       32},
      {WebserverSetHttpPortNumber, "65535", 0, 7, "FFFF", 16},
      {WebserverSetMaxConnections, "256", 2, 0, nullptr, 0},
      {WebserverSetMaxConnections, "255", 0, 1, "FF", 2},
      {WebserverSetMaxConnections, "0", 0, 1, "00", 2},
      {WebserverSetIdleTimeout, "70000", 0, 3, "70110000", 8},
      {WebserverSetIdleTimeout, "abc", 0, 3, "00000000", 8},
      {WebserverSetIdleTimeout, chars(64, '1'), 2, 0, nullptr, 0},
      {WebserverSetIdleTimeout, "00000000000000000000000000000000000000000000000000000000000009", 0, 3, "09000000", 8},
      {WebserverSetHttpsPortNumber, chars(64, '4'), 2, 0, nullptr, 0},
      {WebserverEnable, "1 ", 2, 0, nullptr, 0},
      {WebserverEnable, "true", 2, 0, nullptr, 0},
      {WebserverEnable, "", 2, 0, nullptr, 0},
      {WebserverEnable, "0", 0, 0, "00", 1},
  });
}

TEST_F(Accessors, RemoteServiceSetters) {
  // Unlike the web server's ports, these wrap: 70000 is sent as 0x1170, 65537 as 1, and telnet
  // takes 0. SSH refuses values above 32 bits with 14 but cuts 4294967295 to FFFF. Telnet's idle
  // timeout keeps all 32 bits. Connection counts keep the low byte, so 300 becomes 0x2C. The mail
  // server text goes out behind a length byte, whose largest value, 255, is also the limit.
  runSetCases({
      {TelnetSetPortNumber, "0", 0, 7, "0000", 16},
      {TelnetSetPortNumber, "70000", 0, 7, "7011", 16},
      {TelnetSetMaxConnections, "300", 0, 1, "2C", 2},
      {TelnetSetIdleTimeout, "4294967295", 0, 3, "FFFFFFFF", 8},
      {Telnet7fBackspaceEnable, "2", 2, 0, nullptr, 0},
      {SshSetPortNumber, "65537", 0, 7, "0100", 16},
      {SshSetPortNumber, "12345678901234567890", 14, 0, nullptr, 0},
      {SshSetPortNumber, "0x100000000", 14, 0, nullptr, 0},
      {SshSetPortNumber, "4294967295", 0, 7, "FFFF", 16},
      {SshSetMaxConnections, "257", 0, 1, "01", 2},
      {KivadmSetIdleTimeout, "90", 0, 6, "5A000000", 8},
      {KivadmSetMaxConnections, "4", 0, 5, "04", 4},
      {SmtpSetServerIpAddress, chars(255, 'm'), 0, 10, "FF6D6D", 16},
      {SmtpSetServerIpAddress, chars(256, 'm'), 2, 0, nullptr, 0},
      {SmtpSetServerIpAddress, "", 0, 10, "0000", 16},
      {LCDriveEnable, "0", 0, 524, "00", 64},
      {LCDriveEnable, "yes", 2, 0, nullptr, 0},
  });
}

TEST_F(Accessors, ConsoleRedirectionSetters) {
  // The two port cases at the top show 0 accepted and 65536 refused. The access privilege is read
  // as decimal up to the first other character and cut to a byte: 260 gives 4, "0x10" gives 0,
  // "7abc" gives 7 and "-1" gives FF. LocalConsredDisable fills both bytes of its record under
  // mask 1, PostConsredDisable just the second under mask 2.
  runSetCases({
      {ConsredSetKMPortNumber, "0", 0, 3, "0000", 8},
      {ConsredSetKMPortNumber, "65536", 2, 0, nullptr, 0},
      {ConsredSetVideoPortNumber, "5901", 0, 7, "0D17", 64},
      {ConsredSetMaxConnections, "256", 2, 0, nullptr, 0},
      {ConsredIEConsoleUsesJavaEnable, "2", 2, 0, nullptr, 0},
      {ConsredIEConsoleUsesJavaEnable, "x", 2, 0, nullptr, 0},
      {ConsredIEConsoleUsesJavaEnable, "0x1", 2, 0, nullptr, 0},
      {ConsredIEConsoleUsesJavaEnable, "1", 0, 10, "01", 256},
      {ConsredIEConsoleUsesJavaEnable, "0", 0, 10, "00", 256},
      {ConsredSetAccessPriv, "260", 0, 11, "04", 512},
      {ConsredSetAccessPriv, "0x10", 0, 11, "00", 512},
      {ConsredSetAccessPriv, "-1", 0, 11, "FF", 512},
      {ConsredSetAccessPriv, "7abc", 0, 11, "07", 512},
      {ConsredSetAccessPriv, chars(100, '1'), 0, 11, "FF", 512},  // no length check; the reading saturates
      {LocalConsredDisable, "1", 0, 0, "0101", 1},
      {LocalConsredDisable, "0", 0, 0, "0000", 1},
      {PostConsredDisable, "1", 0, 0, "0001", 2},
      {ConsredEncryptionEnable, "10", 2, 0, nullptr, 0},
  });
}

TEST_F(Accessors, VirtualMediaAndFileShareSetters) {
  // VirtMedAttach sends 0 for "3", "yes" and a hundred ones instead of refusing them. Overlong
  // image paths and file names give 9, overlong share texts give 2. The share name has a two-byte
  // length, so 512 is 00 02 in front of the first 's'. Sixty-four ones for the SSL port give 2 and
  // not 14, so length is checked before range. The sharing switch turns "" and "x" into 0 but
  // refuses "10".
  runSetCases({
      {VirtMedAttach, "3", 0, 0, "00", 1},
      {VirtMedAttach, "yes", 0, 0, "00", 1},
      {VirtMedAttach, "2", 0, 0, "02", 1},
      {VirtMedAttach, "1", 0, 0, "01", 1},
      {VirtMedAttach, chars(100, '1'), 0, 0, "00", 1},
      {VirtMedSetImagePath, chars(255, 'p'), 0, 9, "FF7070", 128},
      {VirtMedSetImagePath, chars(256, 'p'), 9, 0, nullptr, 0},
      {VirtMedSetImageFileName, chars(256, 'f'), 9, 0, nullptr, 0},
      {VirtMedSetImageFileName, "a.iso", 0, 266, "05612E69736F", 256},
      {VirtMedSetMaxConnections, "12345678901234567890", 14, 0, nullptr, 0},
      {VirtMedSetMaxConnections, "300", 0, 1, "2C", 2},
      {VirtMedSetPortNumber, "0x1FFFFFFFF", 14, 0, nullptr, 0},
      {VirtMediaSetSslPortNumber, "99999999999", 14, 0, nullptr, 0},
      {VirtMedSetImageType, "99999999999", 14, 0, nullptr, 0},
      {VirtMediaSetSslPortNumber, chars(64, '1'), 2, 0, nullptr, 0},
      {VirtMedBootOnceEnable, "1", 0, 523, "01", 512},
      {VirtMedFloppyEmulEnable, "1", 0, 524, "01", 1024},
      {VMediaSharingSetEnable, "0", 0, 0, "00", 1},
      {VMediaSharingSetEnable, "", 0, 0, "00", 1},
      {VMediaSharingSetEnable, "x", 0, 0, "00", 1},
      {VMediaSharingSetEnable, "10", 2, 0, nullptr, 0},
      {VMediaSharingSetUserName, chars(255, 'u'), 0, 2, "FF75", 4},
      {VMediaSharingSetUserName, chars(256, 'u'), 2, 0, nullptr, 0},
      {VMediaSharingSetPassword, chars(256, 'w'), 2, 0, nullptr, 0},
      {VMediaSharingSetShareName, chars(512, 's'), 0, 514, "000273", 16},
      {VMediaSharingSetShareName, chars(513, 's'), 2, 0, nullptr, 0},
      {BbbCfgDisable, "1", 0, 0, "0100", 1},
      {LocalCfgDisable, "1", 0, 0, "0001", 2},
      {LocalCfgDisable, "01", 2, 0, nullptr, 0},
  });
}

TEST_F(Accessors, SerialShellSetters) {
  // The full escape key covers bytes 13 to 44; the four zeros listed after it are the history
  // buffer size, which must stay clear. The login command takes 129 characters, 0x81. Baud rate
  // and idle timeout have no length limit: seventy nines saturate to FFFFFFFF and eighty zeros are
  // simply 0. The baud rate 12345 is 0x3039, sent as 39 30 00 00.
  runSetCases({
      {SerialSetEscKey, chars(32, 'k'), 0, 12,
       "20"
       "6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B"
       "00000000",
       64},
      {SerialSetEscKey, chars(33, 'k'), 9, 0, nullptr, 0},
      {SerialSetConsoleLoginCommand, chars(129, 'c'), 0, 49, "81", 256},
      {SerialSetConsoleLoginCommand, chars(130, 'c'), 9, 0, nullptr, 0},
      {SerialSetBaudRate, "12345", 0, 7, "39300000", 16},
      {SerialSetBaudRate, chars(70, '9'), 0, 7, "FFFFFFFF", 16},  // no length limit; the conversion saturates
      {SerialSetShellType, "258", 0, 1, "02", 2},
      {SerialSetHistBufferSize, "0x10", 0, 45, "10000000", 128},
      {SerialSetIdleTimeout, chars(80, '0'), 0, 3, "00000000", 8},
      {SerialEnable, "yes", 2, 0, nullptr, 0},
  });
}

// ---------------------------------------------------------------- getters

struct GetCase {
  accdouble::Getter get;
  size_t readSlot;
  uint16_t at;         // where the stored bytes go
  const char* stored;  // hex
  uint16_t length;
  AccessorStatus rc;
  const char* text;  // written on 0; else the buffer stays as it was
};

// A case is labelled by its position, counted from 0, so inserting one renumbers those after it.
void runGetCases(const std::vector<GetCase>& cases) {
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n++));
    Bytes& rec = accdouble::stored(c.readSlot);
    // Cases share records, so bytes of the previous case must go first.
    std::fill(rec.begin(), rec.end(), 0);
    Bytes s = hexBytes(c.stored);
    // The copy has no bounds check: offset plus stored bytes must fit the slot's record.
    std::copy(s.begin(), s.end(), rec.begin() + c.at);
    Buffer b(c.length);
    EXPECT_EQ(c.get(b.data(), b.length), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(b.text(), c.text);
      EXPECT_TRUE(b.canaryIntact());
    } else {
      EXPECT_TRUE(b.untouched());
    }
  }
}

// Gives upper-case digits without separators, so 'k' becomes "6B"; hexBytes turns the result back
// into bytes.
std::string hexOf(const std::string& s) {
  static const char d[] = "0123456789ABCDEF";
  std::string h;
  for (unsigned char c : s) h += {d[c >> 4], d[c & 15]};
  return h;
}

// Several getters demand a fixed minimum, whatever the value: the baud rate needs 11 bytes even
// for "9600", room for ten digits and a terminator. The share name is measured instead: its length
// 14 00 is 20, so 21 bytes do and 20 don't. The escape key answers 10 when the room is short,
// where most others answer 2. Stored switch values other than 1 can read as "0", as 2 does for the
// web server.
TEST_F(Accessors, Getters) {
  const std::string key32 = hexOf(chars(32, 'k'));
  const std::string share20 = hexOf(chars(20, 's'));
  // Some entries point into temporary strings through c_str(). These live until this whole
  // statement ends, so the list must stay inside the call; moved to a named vector, the pointers
  // would dangle.
  runGetCases({
      {WebserverGetHttpsPortNumber, 141, 9, "BB01", 3, 2, nullptr},
      {WebserverGetHttpsPortNumber, 141, 9, "FB20", 4, 2, nullptr},
      {WebserverGetHttpsPortNumber, 141, 9, "FB20", 6, 0, "8443"},
      {WebserverGetIdleTimeout, 141, 3, "FFFFFFFF", 11, 0, "4294967295"},
      {WebserverEnabled, 141, 0, "02", 2, 0, "0"},
      {WebserverEnabled, 141, 0, "01", 2, 0, "1"},
      {WebserverEnabled, 141, 0, "01", 1, 2, nullptr},
      {VirtMedAttached, 149, 0, "02", 2, 0, "2"},
      {VirtMedAttached, 149, 0, "07", 2, 0, "0"},
      {VirtMedAttached, 149, 0, "01", 2, 0, "1"},
      {SmtpGetServerIpAddress, 161, 10, "03616263", 256, 2, nullptr},
      {SmtpGetServerIpAddress, 161, 10, "03616263", 257, 0, "abc"},
      {ConsredGetAccessPriv, 143, 11, "FF", 2, 2, nullptr},
      {ConsredGetAccessPriv, 143, 11, "FF", 4, 0, "255"},
      {ConsredGetKMPortNumber, 143, 3, "0C17", 4, 2, nullptr},
      {ConsredGetKMPortNumber, 143, 3, "0C17", 5, 0, "5900"},
      {LocalConsredDisabled, 147, 0, "0100", 2, 0, "1"},
      {LocalConsredDisabled, 147, 0, "0001", 2, 0, "0"},
      {PostConsredDisabled, 145, 0, "0001", 2, 0, "1"},
      {BbbCfgDisabled, 286, 0, "0001", 2, 0, "0"},
      {LocalCfgDisabled, 288, 0, "0001", 2, 0, "1"},
      {VirtMediaGetSslPortNumber, 149, 6, "0000", 1, 2, nullptr},  // "0" and its NUL need 2
      {VirtMediaGetSslPortNumber, 149, 6, "0000", 0, 2, nullptr},
      {VirtMediaGetSslPortNumber, 149, 6, "0000", 2, 0, "0"},
      {VirtMedGetImageType, 149, 8, "07", 2, 0, "7"},
      {VirtMedGetImagePath, 149, 9, "022F61", 256, 2, nullptr},
      {VirtMedGetImagePath, 149, 9, "022F61", 257, 0, "/a"},
      {VMediaSharingGetShareName, 279, 514, ("1400" + share20).c_str(), 3, 2, nullptr},
      {VMediaSharingGetShareName, 279, 514, ("1400" + share20).c_str(), 21, 0, chars(20, 's').c_str()},
      {VMediaSharingGetShareName, 279, 514, ("1400" + share20).c_str(), 20, 2, nullptr},
      {VMediaSharingGetUserName, 279, 2, "00", 1, 2, nullptr},
      {VMediaSharingGetUserName, 279, 2, "00", 2, 0, ""},
      {VMediaSharingGetEnable, 279, 0, "01", 2, 0, "1"},
      {SerialGetEscKey, 159, 12, ("20" + key32).c_str(), 32, 10, nullptr},
      {SerialGetEscKey, 159, 12, ("20" + key32).c_str(), 33, 0, chars(32, 'k').c_str()},
      {SerialGetEscKey, 159, 12, "00", 0, 10, nullptr},
      {SerialGetEscKey, 159, 12, "00", 1, 0, ""},
      {SerialGetBaudRate, 159, 7, "80250000", 10, 2, nullptr},
      {SerialGetBaudRate, 159, 7, "80250000", 11, 0, "9600"},
      {SerialGetShellType, 159, 1, "FF", 3, 2, nullptr},
      {SerialGetShellType, 159, 1, "FF", 4, 0, "255"},
      {SerialGetConsoleLoginCommand, 159, 49, "026C73", 3, 0, "ls"},
      {SerialGetConsoleLoginCommand, 159, 49, "026C73", 2, 10, nullptr},
  });
}

// A controller answer whose text length runs past its area is refused (15)
// and nothing is copied: the getters never read past the record.
TEST_F(Accessors, TextLengthsBeyondTheirAreaAreRefused) {
  // The first length tried for each field is one more than its area holds: 0x21 is 33 against 32,
  // 0x82 is 130 against 129, and 01 02 is 513 against 512. The buffers are larger than those
  // lengths, so a shortage of room can't be the cause of the refusal.
  runGetCases({
      {SerialGetEscKey, 159, 12, "21", 200, 15, nullptr},
      {SerialGetEscKey, 159, 12, "FF", 300, 15, nullptr},
      {SerialGetConsoleLoginCommand, 159, 49, "82", 300, 15, nullptr},
      {SerialGetConsoleLoginCommand, 159, 49, "FF", 300, 15, nullptr},
      {VMediaSharingGetShareName, 279, 514, "0102", 1000, 15, nullptr},
      {VMediaSharingGetShareName, 279, 514, "FFFF", 1000, 15, nullptr},
      {VMediaSharingGetShareName, 279, 514, "0002", 1000, 0, ""},  // 512 zero characters fit the area
  });
  // The 512-character share name at the very end of the record.
  Bytes& rec = accdouble::stored(279);
  // Low byte first: 00 02 is 0x0200, or 512.
  rec[514] = 0x00;
  rec[515] = 0x02;
  std::fill(rec.begin() + 516, rec.end(), 's');
  // 512 characters and the terminator, with nothing to spare.
  Buffer b(513);
  ASSERT_EQ(VMediaSharingGetShareName(b.data(), b.length), 0u);
  EXPECT_EQ(b.text(), chars(512, 's'));
  EXPECT_TRUE(b.canaryIntact());
}

// ---------------------------------------------------------------- accessors without record

TEST_F(Accessors, FixedAnswersCallNothing) {
  // The buffer is large enough for any check, so these statuses don't depend on its size.
  Buffer b(200);
  EXPECT_EQ(KivadmGetActiveConnections(b.data(), b.length), 2u);
  EXPECT_EQ(KivadmGetActiveConnections(nullptr, 0), 2u);
  EXPECT_EQ(VirtMedEncryptionEnabled(b.data(), b.length), 2u);
  EXPECT_EQ(VirtMedEncryptionEnable("1"), 2u);
  EXPECT_EQ(VirtMedEncryptionEnable("0"), 2u);
  EXPECT_EQ(SerialGetMaxSessions(b.data(), b.length), 1u);
  EXPECT_TRUE(b.untouched());
  EXPECT_EQ(accdouble::reads(), 0u);
  EXPECT_TRUE(accdouble::writes().empty());
}

TEST_F(Accessors, SmclpOnlyChecksItsArguments) {
  // The setters look at form only: 63 letters pass as a connection count, so the text is not
  // converted, while 64 characters are refused. The switch still insists on "0" or "1".
  const struct {
    accdouble::Setter set;
    std::string text;
    AccessorStatus rc;
  } sets[] = {
      {SmclpEnable, "1", 0},
      {SmclpEnable, "0", 0},
      {SmclpEnable, "2", 2},
      {SmclpEnable, "", 2},
      {SmclpSetMaxConnections, "4", 0},
      {SmclpSetMaxConnections, chars(63, 'x'), 0},
      {SmclpSetMaxConnections, chars(64, '1'), 2},
      {SmclpSetIdleTimeout, "60", 0},
      {SmclpSetIdleTimeout, chars(64, '1'), 2},
  };
  for (const auto& s : sets) EXPECT_EQ(s.set(s.text.c_str()), s.rc) << s.text;
  EXPECT_EQ(SmclpEnable(nullptr), 2u);
  EXPECT_EQ(SmclpSetIdleTimeout(nullptr), 2u);
  // The idle timeout getter wants 3 bytes, the others 2. Success leaves the buffer as it was, so a
  // caller can't count on finding a terminated string there.
  const struct {
    accdouble::Getter get;
    uint16_t length;
    AccessorStatus rc;
  } gets[] = {
      {SmclpGetIdleTimeout, 3, 0},    {SmclpGetIdleTimeout, 2, 2},       {SmclpGetMaxConnections, 2, 0},
      {SmclpGetMaxConnections, 1, 2}, {SmclpGetActiveConnections, 2, 0}, {SmclpEnabled, 2, 0},
      {SmclpEnabled, 1, 2},
  };
  for (const auto& g : gets) {
    Buffer b(g.length);
    EXPECT_EQ(g.get(b.data(), b.length), g.rc);
    EXPECT_TRUE(b.untouched()) << "a getter of 0 writes nothing";
  }
  EXPECT_EQ(SmclpGetIdleTimeout(nullptr, 10), 2u);
  EXPECT_EQ(accdouble::reads(), 0u);
  EXPECT_TRUE(accdouble::writes().empty());
}

// ---------------------------------------------------------------- SD card and methods

TEST_F(Accessors, KeyEnableMapsTheStatusWord) {
  // The upper half of the status word decides first: 1 gives 26 even with 0xC1 below it, 3 and 4
  // count as success, and 2 gives 11. With the upper half zero, a non-zero lower half such as 0xC1
  // gives 11. A failed call gives 11 although its status word is 0.
  const struct {
    KivIpmiStatus slotRc;
    uint32_t status;
    AccessorStatus rc;
  } cases[] = {
      {0, 0, 0},         {0, 1u << 16, 26},          {0, 3u << 16, 0}, {0, 4u << 16, 0},
      {0, 2u << 16, 11}, {0, (1u << 16) | 0xC1, 26}, {0, 0xC1, 11},    {11, 0, 11},
  };
  for (const auto& c : cases) {
    // Resetting also empties the request list, so the count below belongs to this case alone.
    accdouble::sd() = accdouble::Sd{};
    accdouble::sd().rc = c.slotRc;
    accdouble::sd().status = c.status;
    EXPECT_EQ(VirtMedKeyEnable("1"), c.rc) << std::hex << c.status;
    ASSERT_EQ(accdouble::sd().requests.size(), 1u);
    EXPECT_EQ(accdouble::sd().requests[0], 1u);
  }
  accdouble::sd() = accdouble::Sd{};
  // 257 is 0x101, so the request is 1. Text that isn't a number is sent as 0 and not refused.
  EXPECT_EQ(VirtMedKeyEnable("257"), 0u);  // the low 8 bits are the request
  EXPECT_EQ(VirtMedKeyEnable("0"), 0u);
  EXPECT_EQ(VirtMedKeyEnable("x"), 0u);
  EXPECT_EQ(accdouble::sd().requests, (std::vector<uint32_t>{1, 0, 0}));
  EXPECT_EQ(VirtMedKeyEnable(nullptr), 2u);
  EXPECT_EQ(accdouble::sd().requests.size(), 3u) << "nothing sent after a refused argument";
}

TEST_F(Accessors, KeyEnabledAndWriteProtectReports) {
  // Both getters follow the same rules on different fields; writeProtect selects the field a case
  // fills in.
  const struct {
    accdouble::Getter get;
    bool writeProtect;
  } getters[] = {{VirtMedKeyEnabled, false}, {VirtMedSDCardRWStatus, true}};
  for (const auto& g : getters) {
    // "1" needs a flag of exactly 1 and a status word of zero. A flag of 2 or any of the non-zero
    // status words here reads as "0" with success, so "0" can also mean that the card reported a
    // problem. Only a failed call is passed on as an error.
    const struct {
      KivIpmiStatus slotRc;
      uint32_t flag, status;
      AccessorStatus rc;
      const char* text;
    } cases[] = {
        {0, 1, 0, 0, "1"},    {0, 0, 0, 0, "0"}, {0, 1, 0x10000, 0, "0"},
        {0, 1, 0xC1, 0, "0"}, {0, 2, 0, 0, "0"}, {11, 1, 0, 11, nullptr},
    };
    for (const auto& c : cases) {
      accdouble::sd() = accdouble::Sd{};
      accdouble::sd().rc = c.slotRc;
      (g.writeProtect ? accdouble::sd().writeProtect : accdouble::sd().enabled) = c.flag;
      accdouble::sd().status = c.status;
      // Just enough for one digit and its terminator.
      Buffer b(2);
      EXPECT_EQ(g.get(b.data(), b.length), c.rc);
      if (c.text) {
        EXPECT_EQ(b.text(), c.text);
        EXPECT_TRUE(b.canaryIntact());
      } else {
        EXPECT_TRUE(b.untouched());
      }
    }
    Buffer b(1);
    EXPECT_EQ(g.get(b.data(), b.length), 2u);
    EXPECT_TRUE(b.untouched());
    EXPECT_EQ(g.get(nullptr, 10), 2u);
  }
}

TEST_F(Accessors, VirtualMediaMethods) {
  // A pattern no case expects as an answer, so it shows whether the call wrote to the word.
  uint32_t word = 0xEEEEEEEE;
  accdouble::sd().status = 0x00030000;
  EXPECT_EQ(VirtMedResetKey(&word), 0u);
  // The status word is handed over as it came, not mapped to a result as VirtMedKeyEnable does.
  EXPECT_EQ(word, 0x00030000u);
  EXPECT_EQ(accdouble::sd().requests, (std::vector<uint32_t>{2}));
  accdouble::sd().rc = 11;
  word = 0xEEEEEEEE;
  EXPECT_EQ(VirtMedResetKey(&word), 11u);
  // On failure the caller's word keeps its old value, so it must not be read without checking the
  // status.
  EXPECT_EQ(word, 0xEEEEEEEEu);
  EXPECT_EQ(VirtMedResetKey(nullptr), 2u);

  EXPECT_EQ(VirtMedDisconnectDevices(), 0u);
  accdouble::sd().disconnectRc = 7;
  // The driver's own code, 7, is not passed on: the failure is reported as 11.
  EXPECT_EQ(VirtMedDisconnectDevices(), 11u);
  EXPECT_EQ(accdouble::sd().disconnects, 2);

  EXPECT_EQ(VirtMedImageServerConnect(), 1u);
  EXPECT_EQ(VirtMedImageServerDisconnect(), 1u);
  EXPECT_EQ(VirtMedAcquireLock(), 0u);
  EXPECT_EQ(VirtMedReleaseLock(), 0u);
  // Still the two calls from above: connecting, disconnecting and locking answer without reaching
  // the controller.
  EXPECT_EQ(accdouble::sd().disconnects, 2);
  EXPECT_TRUE(accdouble::writes().empty());
}

// ---------------------------------------------------------------- trace

TEST_F(Accessors, ThePasswordNeverReachesTheTrace) {
  const char* secret = "Zq7-file-share-pw";
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  TraceLogSetComponent(TRACE_LEVEL_ALL);
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  testing::internal::CaptureStdout();
  // A line of known text, so that the searches below can't pass merely because nothing was traced.
  TraceLogMessage(TRACE_LEVEL_ERROR, "trace is on\n");
  EXPECT_EQ(VMediaSharingSetPassword(secret), 0u);
  // With the write failing, the setter takes its error path, which traces too. The call after it
  // covers the refusal of an overlong password that begins with the same characters.
  accdouble::failWrite(280);
  EXPECT_EQ(VMediaSharingSetPassword(secret), 11u);
  EXPECT_EQ(VMediaSharingSetPassword((std::string(secret) + chars(300, 'x')).c_str()), 2u);
  std::string out = testing::internal::GetCapturedStdout();
  TraceLogSetLevel(0);
  TraceLogSetTarget(0);
  EXPECT_NE(out.find("trace is on"), std::string::npos);
  // Confirms that the failing call really left a message in the captured text.
  EXPECT_NE(out.find("ASSERT FAILED"), std::string::npos);
  // The first three characters are enough to find the password even if it were cut short. The
  // hexadecimal search on the next line looks for 5A7137, upper case and unseparated.
  EXPECT_EQ(out.find("Zq7"), std::string::npos) << out;
  EXPECT_EQ(out.find(hexOf("Zq7")), std::string::npos) << out;
}

// Called while no table is bound, an accessor fails as with a controller that
// is not ready instead of following a null table.
TEST(AccessorsUnbound, FailWithoutATable) {
  // A plain TEST, because the fixture would install a table. It relies on earlier tests having
  // taken theirs down again, and stops here if one is still bound.
  ASSERT_EQ(g_pKivIpmi, nullptr);
  Buffer b(300);
  EXPECT_EQ(WebserverGetHttpPortNumber(b.data(), b.length), 11u);
  EXPECT_EQ(VMediaSharingSetPassword("pw"), 11u);
  EXPECT_EQ(BbbCfgDisable("1"), 11u);
  EXPECT_EQ(VirtMedKeyEnabled(b.data(), b.length), 11u);
  EXPECT_EQ(VirtMedKeyEnable("1"), 11u);
  EXPECT_EQ(VirtMedDisconnectDevices(), 11u);
  uint32_t word = 0;
  EXPECT_EQ(VirtMedResetKey(&word), 11u);
  // One check serves both getters above, as they were given the same buffer.
  EXPECT_TRUE(b.untouched());
}

}  // namespace

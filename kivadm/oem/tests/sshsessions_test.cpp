// Public SSH keys and controller sessions over a scripted library: key pack
// and unpack, the per-user cache, the bounded re-read, the session list parse
// and the session close.
#include "common/byteorder.h"
#include "token_fixture.h"
#include "ipmi/table/ipmi_kind.h"
#include "oem/kivsshsessions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using faketok::Answer;
using faketok::Bytes;
using faketok::lib;

namespace {

// Tests the SSH key, session list and session close calls on a fake token library that holds token
// contents by number and index, takes scripted refusals and logs calls. The key tests fill a flat
// record through setKey(), write or read it through the table, and compare it with the packed form
// from wireKeys(). A record is a selector byte and then slots of 1027 bytes, each a two-byte
// length and up to 1025 bytes of text. Two groups of tests call the parsers directly, without the
// library.
class Ssh : public faketok::TokenTest {
 protected:
  void SetUp() override {
    // The base has to run first, since it prepares the library and table. The zeroed record then
    // means selector 0 and four empty keys, so a case sets only the keys it needs.
    TokenTest::SetUp();
    rec_.assign(KIV_PKSSH_RECORD_SIZE, 0);
  }
  PKSSHRecord* r() { return reinterpret_cast<PKSSHRecord*>(rec_.data()); }
  // The length is not checked against the slot, which lets a case store a key that is too long.
  // Slot 0 starts at byte 1 and slot 1 at 1028, so 1026 characters in slot 0 run one byte into
  // slot 1's length.
  void setKey(size_t k, const std::string& text) {
    size_t at = 1 + k * 1027;
    wire::putLe16(&rec_[at], uint16_t(text.size()));
    std::memcpy(&rec_[at + 2], text.data(), text.size());
  }
  std::string key(size_t k) const {
    size_t at = 1 + k * 1027;
    return std::string(rec_.begin() + long(at + 2), rec_.begin() + long(at + 2 + wire::getLe16(&rec_[at])));
  }
  Bytes rec_;
};

// Unlike the record, the packed form has no padding: a key takes its two length bytes plus its
// text. The keys "", 300 characters, "", "" come to 1 + 2 + 302 + 2 + 2 = 309 bytes.
Bytes wireKeys(uint8_t selector, const std::vector<std::string>& keys) {
  Bytes b{selector};
  for (const auto& k : keys) {
    b.push_back(uint8_t(k.size()));
    b.push_back(uint8_t(k.size() >> 8));
    b.insert(b.end(), k.begin(), k.end());
  }
  return b;
}

TEST_F(Ssh, PackAndUnpackForEveryUser) {
  for (uint8_t user = 2; user <= 16; ++user) {
    SCOPED_TRACE(int(user));
    faketok::reset();
    rec_.assign(KIV_PKSSH_RECORD_SIZE, 0);
    // The letter differs per user, so one user's key cannot pass for another's, and 300 is above
    // 255, so the high length byte is exercised too.
    std::string k2(300, char('a' + user));
    setKey(1, k2);
    uint32_t code = 99;
    ASSERT_EQ(t()->setKivPKSSH(t(), user, 4, r(), &code), 0u);
    EXPECT_EQ(code, 0u);
    ASSERT_EQ(lib().calls.size(), 1u);
    const auto& w = lib().calls[0];
    EXPECT_EQ(w.index, user);
    // The written image carries the mask argument at bytes 3 and 4, low byte first, and the packed
    // keys from byte 5 on.
    EXPECT_EQ(wire::getLe16(&w.image[3]), 4);
    Bytes expected = wireKeys(0, {"", k2, "", ""});
    EXPECT_EQ(expected.size(), 309u);
    EXPECT_EQ(Bytes(w.image.begin() + 5, w.image.end()), expected);

    lib().tokens[{0x2B, user}] = wireKeys(1, {"ssh-rsa A", k2, std::string(1025, 'z'), ""});
    // The EEh fill proves that the read sets the length of an empty key as well; a leftover length
    // would make key(3) wrong.
    rec_.assign(KIV_PKSSH_RECORD_SIZE, 0xEE);
    ASSERT_EQ(t()->getKivPKSSH(t(), user, r(), &code), 0u);
    EXPECT_EQ(rec_[0], 1);
    EXPECT_EQ(key(0), "ssh-rsa A");
    EXPECT_EQ(key(1), k2);
    EXPECT_EQ(key(2), std::string(1025, 'z'));
    EXPECT_EQ(key(3), "");
  }
}

TEST_F(Ssh, DeleteKeyRefusalsAndCache) {
  rec_[0] = 3;
  uint32_t code = 0;
  ASSERT_EQ(t()->setKivPKSSH(t(), 7, 1, r(), &code), 0u);
  // The selector comes from byte 0 of the record, and the four empty keys shrink to two zero bytes
  // apiece, nine bytes in total.
  EXPECT_EQ(Bytes(lib().calls[0].image.begin() + 5, lib().calls[0].image.end()), (Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0}));
  for (uint8_t user : {0, 1, 17}) {
    faketok::reset();
    code = 77;
    EXPECT_EQ(t()->getKivPKSSH(t(), user, r(), &code), KIV_IPMI_INVALID_INPUT);
    EXPECT_EQ(t()->setKivPKSSH(t(), user, 2, r(), &code), KIV_IPMI_INVALID_INPUT);
    EXPECT_EQ(code, 77u) << "argument failures leave the code";
    EXPECT_TRUE(lib().calls.empty());
  }
  faketok::reset();
  setKey(0, std::string(1026, 'k'));
  EXPECT_EQ(t()->setKivPKSSH(t(), 2, 2, r(), &code), KIV_IPMI_INVALID_LENGTH);
  EXPECT_TRUE(lib().calls.empty());

  // Read once, cached; a write drops that user's entry.
  faketok::reset();
  lib().tokens[{0x2B, 4}] = wireKeys(1, {"one"});
  ASSERT_EQ(t()->getKivPKSSH(t(), 4, r(), &code), 0u);
  ASSERT_EQ(t()->getKivPKSSH(t(), 4, r(), &code), 0u);
  // Loading one user's keys costs two library reads, so 2 after two calls means that the second
  // came from the cache. The 4 further down shows that the write forced a new load.
  EXPECT_EQ(lib().readsOf(0x2B), 2u);
  setKey(0, "two");
  ASSERT_EQ(t()->setKivPKSSH(t(), 4, 2, r(), &code), 0u);
  lib().tokens[{0x2B, 4}] = wireKeys(1, {"two"});
  ASSERT_EQ(t()->getKivPKSSH(t(), 4, r(), &code), 0u);
  EXPECT_EQ(lib().readsOf(0x2B), 4u);
  EXPECT_EQ(key(0), "two");

  // A refused write (84h) is a success carrying the code.
  lib().script.push_back(Answer{0x1084, false, {}});
  // The low byte of the library result 1084h is handed over as the code, while the call itself
  // returns 0.
  EXPECT_EQ(t()->setKivPKSSH(t(), 4, 2, r(), &code), 0u);
  EXPECT_EQ(code, 0x84u);
}

// Selector 0 in the reply is accepted at once for kind 1. Other kinds read again until the
// attempts run out, at two library reads per attempt and one sleep between attempts, hence one
// sleep fewer than attempts.
TEST_F(Ssh, ReadRepeatsBoundedForOtherKinds) {
  uint32_t code = 0;
  for (uint16_t typeCode : {uint16_t(0x81), uint16_t(0x01)}) {
    g_kivTypeCode = typeCode;
    bool kindOne = getSpecificKivType() == 1;
    SCOPED_TRACE(kindOne ? "kind 1" : "other kind");

    fresh();
    lib().tokens[{0x2B, 2}] = wireKeys(0, {"k"});  // selector stays 0
    KivIpmiStatus rc = t()->getKivPKSSH(t(), 2, r(), &code);
    if (kindOne) {
      EXPECT_EQ(rc, 0u);
      EXPECT_EQ(lib().readsOf(0x2B), 2u);
    } else {
      EXPECT_EQ(rc, KIV_IPMI_COMMAND_FAILED);
      EXPECT_EQ(lib().readsOf(0x2B), size_t(2 * KIV_PKSSH_READS));
      EXPECT_EQ(lib().sleeps, std::vector<unsigned>(KIV_PKSSH_READS - 1, 1));
    }

    // A refusal ends the read for every kind: an empty record with the code.
    fresh();
    lib().script.push_back(Answer{0x1082, false, {}});
    rec_.assign(KIV_PKSSH_RECORD_SIZE, 0xEE);
    EXPECT_EQ(t()->getKivPKSSH(t(), 3, r(), &code), 0u);
    EXPECT_EQ(code, 0x82u);
    EXPECT_EQ(rec_, Bytes(KIV_PKSSH_RECORD_SIZE, 0));
    EXPECT_EQ(lib().reads(), 1u);
  }
  // The type code is a global that outlives the fixture, so it is put back for the tests that
  // follow.
  g_kivTypeCode = 0;
}

// A payload may end cleanly between keys, but not inside a length or a text. 02 04 is 0402h, or
// 1026, one above the longest key. For the empty payload data() may be null, so a size of 0 has to
// be accepted without reading.
TEST(SshUnpack, MalformedPayloads) {
  const struct {
    Bytes payload;
    KivIpmiStatus rc;
  } cases[] = {
      {{}, 0},
      {{1}, 0},
      {{1, 5}, KIV_IPMI_INVALID_FORMAT},           // half a length
      {{1, 5, 0, 'a'}, KIV_IPMI_INVALID_FORMAT},   // past the bytes
      {{1, 0x02, 0x04}, KIV_IPMI_INVALID_FORMAT},  // 1,026
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9}, 0},      // bytes after the four keys are left
  };
  for (const auto& c : cases) {
    Bytes rec(KIV_PKSSH_RECORD_SIZE, 0);
    EXPECT_EQ(kivPkSshUnpack(c.payload.data(), c.payload.size(), rec.data()), c.rc) << c.payload.size();
  }
}

// Builds one session as received: 11 bytes up to and including the name length, the name, the
// address length and text, then the id, low byte first. With empty texts that is 14 bytes. The
// lengths are single bytes, so neither text may exceed 255.
Bytes entry(uint8_t type, const std::string& user, const std::string& address, uint16_t id) {
  Bytes b{type, 0x10, 0x20, 0x30, 0x40, 192, 0, 2, 7, 3, uint8_t(user.size())};
  b.insert(b.end(), user.begin(), user.end());
  b.push_back(uint8_t(address.size()));
  b.insert(b.end(), address.begin(), address.end());
  b.push_back(uint8_t(id));
  b.push_back(uint8_t(id >> 8));
  return b;
}

TEST(SessionParse, EntriesCapsAndMalformed) {
  Bytes two = entry(2, "root", "", 0x1234);
  Bytes e2 = entry(5, "alice", "", 7);
  two.insert(two.end(), e2.begin(), e2.end());
  EXPECT_EQ(two.size(), 2 * 14 + 9u);
  Bytes list(KIV_SESSION_LIST_SIZE, 0);
  ASSERT_EQ(kivSessionParse(two.data(), two.size(), list.data()), 2);
  // The output list starts with a four-byte count, and its entries repeat every 314 bytes: the
  // first name is at 14, the second at 314 + 14.
  EXPECT_EQ(wire::getLe32(&list[0]), 2u);
  EXPECT_EQ(wire::getLe32(&list[4]), 0x40302010u);
  EXPECT_EQ(Bytes(list.begin() + 8, list.begin() + 12), (Bytes{192, 0, 2, 7}));
  EXPECT_EQ(list[12], 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&list[14])), "root");
  EXPECT_EQ(wire::getLe16(&list[312]), 0x1234);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&list[314 + 14])), "alice");

  Bytes many;
  for (int i = 0; i < 40; ++i) {
    Bytes e = entry(1, "u" + std::to_string(i), "fe80::1", uint16_t(i));
    many.insert(many.end(), e.begin(), e.end());
  }
  EXPECT_EQ(kivSessionParse(many.data(), many.size(), list.data()), 32) << "the entry cap";

  Bytes longAddress = entry(1, "bob", std::string(255, '9'), 1);
  std::fill(list.begin(), list.end(), 0);
  ASSERT_EQ(kivSessionParse(longAddress.data(), longAddress.size(), list.data()), 1);
  // The address text is cut to 39 characters plus a terminator, filling bytes 272 to 311 just
  // before the id at 312. The parser still has to step over all 255 received bytes, or it would
  // take the id from inside the address.
  EXPECT_EQ(list[271], 39);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&list[272])), std::string(39, '9'));
  EXPECT_EQ(list[312], 1) << "the id after the cut address";

  // The smallest entry is 14 bytes, so 13 is one too few. An incomplete entry is not counted at
  // all.
  const Bytes malformed[] = {{}, {1}, Bytes(11, 0), Bytes(13, 0)};
  for (const auto& m : malformed) EXPECT_EQ(kivSessionParse(m.data(), m.size(), list.data()), 0) << m.size();
  Bytes cut = entry(1, "carol", "", 1);
  cut.resize(cut.size() - 1);
  EXPECT_EQ(kivSessionParse(cut.data(), cut.size(), list.data()), 0) << "an entry past the bytes";
  Bytes nameTooLong = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 'x'};
  EXPECT_EQ(kivSessionParse(nameTooLong.data(), nameTooLong.size(), list.data()), 0);
}

TEST_F(Ssh, SessionListAndClose) {
  Bytes two = entry(2, "root", "", 1);
  Bytes e2 = entry(5, "alice", "", 2);
  two.insert(two.end(), e2.begin(), e2.end());
  lib().tokens[{0x17, 0}] = two;
  std::vector<uint8_t> list(KIV_SESSION_LIST_SIZE, 0xEE);
  uint16_t count = 0;
  ASSERT_EQ(t()->getKivSessionInfo(t(), &count, reinterpret_cast<SessionInfoRecord*>(list.data())), 0u);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list[314 * 2], 0) << "the rest zeroed";
  lib().tokens[{0x17, 0}] = {};
  ASSERT_EQ(t()->getKivSessionInfo(t(), &count, reinterpret_cast<SessionInfoRecord*>(list.data())), 0u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(t()->getKivSessionInfo(t(), nullptr, reinterpret_cast<SessionInfoRecord*>(list.data())), 4u);

  // One record holds both ways to name a session: a two-byte number, here FFFFh, and a name with
  // its length. Argument 2 sends the name with the number zeroed, argument 1 sends the number with
  // a name length of 0.
  Bytes sel(KIV_SESSION_CLOSE_SIZE, 0);
  sel[0] = 0xFF;
  sel[1] = 0xFF;
  sel[2] = 5;
  std::memcpy(&sel[3], "alice", 5);
  auto* s = reinterpret_cast<SessionCloseRecord*>(sel.data());
  uint32_t code = 9;
  faketok::reset();
  ASSERT_EQ(t()->setKivSessionClose(t(), 2, s, &code), 0u);
  EXPECT_EQ(code, 0u);
  const auto& w = lib().calls[0];
  EXPECT_EQ(w.token, 0x2E);
  EXPECT_EQ(wire::getLe16(&w.image[3]), 1) << "mask 1 whatever was passed";
  EXPECT_EQ(Bytes(w.image.begin() + 5, w.image.end()), (Bytes{0, 0, 5, 'a', 'l', 'i', 'c', 'e'}));

  faketok::reset();
  ASSERT_EQ(t()->setKivSessionClose(t(), 1, s, &code), 0u);
  EXPECT_EQ(Bytes(lib().calls[0].image.begin() + 5, lib().calls[0].image.end()), (Bytes{0xFF, 0xFF, 0}));

  faketok::reset();
  lib().script.push_back(Answer{0x10D3, false, {}});
  EXPECT_EQ(t()->setKivSessionClose(t(), 1, s, &code), 0u) << "the outcome is the code";
  EXPECT_EQ(code, 0xD3u);
  // The refused close before this left D3h as the stored code. The not-ready call reports that
  // one, replacing the 1 placed in the variable, although it performs no exchange of its own.
  lib().readyFlags = 0x07;
  code = 1;
  EXPECT_EQ(t()->setKivSessionClose(t(), 1, s, &code), KIV_IPMI_NOT_READY);
  EXPECT_EQ(code, 0xD3u) << "the stored code, after the argument checks";
  EXPECT_EQ(t()->setKivSessionClose(nullptr, 1, s, &code), 4u);
}

}  // namespace

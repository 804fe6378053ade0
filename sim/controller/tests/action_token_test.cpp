// The controller's actions (token 14h), firmware update status and rollback
// (token F1h), POST result (F0h), logs (15h), certificates and keys (16h,
// 1Ch), public SSH keys (2Bh) and sessions (17h, 2Eh).
#include "common/testing/temp_dir.h"
#include "sim/controller/controller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

using namespace kivsim;

namespace {

// The offset goes out low byte first. The tests read a token in two steps: 5 bytes at offset 0
// give the header, whose total length counts those 5 bytes too, then the content starts at offset
// 5. A successful answer puts a count byte ahead of the bytes asked for, so the length sits in
// data[1] and data[2].
Response read(State& s, uint8_t token, uint8_t index, uint16_t offset, uint8_t count) {
  return dispatch(s, Request{0x2E, 0x02, {token, index, uint8_t(offset), uint8_t(offset >> 8), count}});
}

// The length is sent twice and covers its second copy (2 bytes), the byte 1, the mask (2 bytes)
// and the data. One data byte 0Eh with mask 1 gives 06 00 06 00 01 01 00 0E after token and index.
Response write(State& s, uint8_t token, uint8_t index, const Bytes& data, uint16_t mask = 1) {
  size_t len = data.size() + 5;
  Bytes req{token, index,         uint8_t(len),      uint8_t(len >> 8), uint8_t(len), uint8_t(len >> 8),
            1,     uint8_t(mask), uint8_t(mask >> 8)};
  req.insert(req.end(), data.begin(), data.end());
  return dispatch(s, Request{0x2E, 0x03, req});
}

// The 16 status bytes: state, amount done, total.
struct FwStatus {
  // When this is not 0, the three numbers are set to 0 and say nothing.
  uint8_t cc;
  uint32_t state, done, total;
};
uint32_t le32(const Bytes& b, size_t at) {
  // The top byte is widened before its shift, since 80h or more moved up by 24 does not fit a
  // signed int. Bytes 09 00 06 40 give 40060009h.
  return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}
FwStatus status(State& s) {
  Response h = read(s, 0xF1, 0, 0, 5);
  if (h.cc) return {h.cc, 0, 0, 0};
  Response c = read(s, 0xF1, 0, 5, 16);
  // 17 is the count byte plus the 16 bytes asked for. A short answer with code 0 comes back as
  // state 0, which no test here expects, so the caller's check of the state fails.
  if (c.cc || c.data.size() != 17) return {c.cc, 0, 0, 0};
  return {0, le32(c.data, 1), le32(c.data, 5), le32(c.data, 9)};
}

}  // namespace

TEST(ActionToken, ActionsAreRecordedAndWrittenOnly) {
  State s = defaultState();
  EXPECT_EQ(write(s, 0x14, 0, {0x01}).cc, 0);
  EXPECT_EQ(write(s, 0x14, 3, {0x09}).cc, 0);
  // Each accepted action adds its code and index, then a blank. The refused writes below must
  // leave this text as it is.
  EXPECT_EQ(s.get("act.done"), "01/00 09/03 ");
  EXPECT_EQ(write(s, 0x14, 5, {0x09}).cc, 0xCB) << "index past the alert destinations";
  EXPECT_EQ(write(s, 0x14, 0, {0x01, 0x02}).cc, 0xCC) << "one byte only";
  EXPECT_EQ(write(s, 0x14, 0, {0x01}, 2).cc, 0xCC) << "mask 1 only";
  EXPECT_EQ(read(s, 0x14, 0, 0, 5).cc, 0xD4);
  EXPECT_EQ(s.get("act.done"), "01/00 09/03 ");
}

TEST(ActionToken, TftpUpdateRunsThroughItsStatesAndRollbackComesBack) {
  State s = defaultState();
  EXPECT_EQ(status(s).state, 0x40060009u) << "no update yet: idle";
  s.setU("fw.tftp_total", 400);
  ASSERT_EQ(write(s, 0x14, 0, {0x0E}).cc, 0);
  // One status() call moves the update on by one step of 100, a quarter of the total, although it
  // sends two reads. At 400 the state changes and then stays.
  const uint32_t expected[][2] = {{0x40060003, 0},   {0x40060003, 100}, {0x40060003, 200},
                                  {0x40060003, 300}, {0x40060006, 400}, {0x40060006, 400}};
  for (const auto& e : expected) {
    FwStatus st = status(s);
    EXPECT_EQ(st.cc, 0);
    EXPECT_EQ(st.state, e[0]);
    EXPECT_EQ(st.done, e[1]);
    EXPECT_EQ(st.total, 400u);
  }

  // Two requests are to be answered busy. The F1h and 0Ch reads below use both up; with one more,
  // status() would get C0h from its header read.
  s.setU("fw.rollback_busy", 2);
  ASSERT_EQ(write(s, 0xF1, 0, {0x01}).cc, 0);
  EXPECT_EQ(s.get("fw.rollback"), "01");
  EXPECT_EQ(read(s, 0xF1, 0, 0, 5).cc, 0xC0);
  EXPECT_EQ(read(s, 0x0C, 0, 0, 5).cc, 0xC0) << "every token request while it restarts";
  FwStatus back = status(s);
  EXPECT_EQ(back.cc, 0);
  EXPECT_EQ(back.state, 0x40060009u) << "idle again";
}

TEST(ActionToken, PostResultIs251Bytes) {
  State s = defaultState();
  Response h = read(s, 0xF0, 0, 0, 5);
  ASSERT_EQ(h.cc, 0);
  // 5 header bytes plus the 251 of the result.
  EXPECT_EQ(unsigned(h.data[1] | h.data[2] << 8), 256u);
  EXPECT_EQ(write(s, 0xF0, 0, {1}).cc, 0xD5);
}

TEST(LogToken, GeneratedAndStoredLogsAndTheClearingAction) {
  State s = defaultState();
  Response h = read(s, 0x15, 1, 0, 5);
  ASSERT_EQ(h.cc, 0);
  unsigned total = unsigned(h.data[1] | h.data[2] << 8);
  EXPECT_GT(total, 5u);
  Response c = read(s, 0x15, 1, 5, 16);
  ASSERT_EQ(c.cc, 0);
  EXPECT_EQ(std::string(c.data.begin() + 1, c.data.end()), "Dec 27 08:00:49 ") << "a syslog line";
  EXPECT_EQ(c.data[0], 16) << "count byte first";

  // The length field has 16 bits, so a log this long must report the largest value it can hold,
  // not one that wrapped round.
  s.setU("log.03.lines", 100000);
  h = read(s, 0x15, 3, 0, 5);
  EXPECT_EQ(unsigned(h.data[1] | h.data[2] << 8), 0xFFFFu) << "a full log";

  // Stored bytes take the place of the generated log: 5 + 2 gives the 7 below.
  s.setBytes("tok.15.01", Bytes{'a', '\n'});
  h = read(s, 0x15, 1, 0, 5);
  EXPECT_EQ(unsigned(h.data[1] | h.data[2] << 8), 7u);
  // Action 05h leaves log 1 readable as a bare header of 5 bytes, while action 06h below makes
  // index 2 absent, so that its read answers CBh.
  ASSERT_EQ(write(s, 0x14, 0, {0x05}).cc, 0);
  h = read(s, 0x15, 1, 0, 5);
  EXPECT_EQ(unsigned(h.data[1] | h.data[2] << 8), 5u) << "cleared";
  EXPECT_EQ(read(s, 0x15, 2, 0, 5).cc, 0) << "a core dump";
  ASSERT_EQ(write(s, 0x14, 0, {0x06}).cc, 0);
  EXPECT_EQ(read(s, 0x15, 2, 0, 5).cc, 0xCB) << "cleared";
  EXPECT_EQ(write(s, 0x15, 1, {1}).cc, 0xD5);
}

TEST(CertToken, StoredAsWrittenAbsentUntilThenAndTheCsr) {
  State s = defaultState();
  EXPECT_EQ(read(s, 0x16, 1, 0, 5).cc, 0xCB) << "no server certificate yet";
  EXPECT_EQ(read(s, 0x1C, 19, 0, 5).cc, 0xCB);
  ASSERT_EQ(write(s, 0x1C, 19, {'p', 'e', 'm'}).cc, 0);
  Response h = read(s, 0x1C, 19, 0, 5);
  ASSERT_EQ(h.cc, 0);
  // 5 + 3 bytes; the low byte of the length is enough for so short a text.
  EXPECT_EQ(h.data[1], 8);
  EXPECT_EQ(write(s, 0x16, 3, {1}).cc, 0xCC) << "the CSR is not written";
  EXPECT_EQ(read(s, 0x16, 8, 0, 5).cc, 0xCB);
  EXPECT_EQ(read(s, 0x1C, 33, 0, 5).cc, 0xCB);

  // The count goes down once per pass of the loop below, not once per read: each pass reads header
  // and content, yet 2 gives two passes with 12.
  s.setU("csr.busy_reads", 2);
  ASSERT_EQ(write(s, 0x14, 0, {0x0A}).cc, 0);
  for (uint8_t expected : {12, 12, 0, 0}) {  // in progress, then generated
    ASSERT_EQ(read(s, 0x16, 4, 0, 5).cc, 0);
    Response c = read(s, 0x16, 4, 5, 1);
    ASSERT_EQ(c.cc, 0);
    EXPECT_EQ(c.data, (Bytes{1, expected}));
  }
  EXPECT_EQ(read(s, 0x16, 3, 0, 5).cc, 0);
}

TEST(SshToken, KeysPerUserRefusalsSelectorZeroAndSessions) {
  State s = defaultState();
  Response c = read(s, 0x2B, 5, 5, 9);
  ASSERT_EQ(c.cc, 0);
  // The count byte 9, a first byte of 1, then four empty keys, each only a two-byte length of 0.
  EXPECT_EQ(c.data, (Bytes{9, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Mask 4 replaces the second key: the length 03 00 before "abc" is the second of the four. The
  // leading 0 is not taken over, as the stored first byte stays 1.
  Bytes key2{0, 0, 0, 3, 0, 'a', 'b', 'c', 0, 0, 0, 0};
  ASSERT_EQ(write(s, 0x2B, 5, key2, 4).cc, 0);
  EXPECT_EQ(s.getBytes("tok.2B.05"), (Bytes{1, 0, 0, 3, 0, 'a', 'b', 'c', 0, 0, 0, 0}));
  // With mask 1 the first byte names the key to delete. Its three letters go and its length
  // returns to 0, so 12 stored bytes become 9 again.
  ASSERT_EQ(write(s, 0x2B, 5, {2, 0, 0, 0, 0, 0, 0, 0, 0}, 1).cc, 0) << "delete key 2";
  EXPECT_EQ(s.getBytes("tok.2B.05"), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(read(s, 0x2B, 1, 0, 5).cc, 0xCB);
  // The refusal holds for one read; the next one is answered normally.
  s.setU("ssh.refuse", 0x83);
  EXPECT_EQ(read(s, 0x2B, 5, 0, 5).cc, 0x83);
  EXPECT_EQ(read(s, 0x2B, 5, 0, 5).cc, 0);
  // The first header and content pass must show 0 as the first byte, the second pass 1 again.
  s.setU("ssh.selector0", 1);
  ASSERT_EQ(read(s, 0x2B, 5, 0, 5).cc, 0);
  EXPECT_EQ(read(s, 0x2B, 5, 5, 1).data, (Bytes{1, 0}));
  ASSERT_EQ(read(s, 0x2B, 5, 0, 5).cc, 0);
  EXPECT_EQ(read(s, 0x2B, 5, 5, 1).data, (Bytes{1, 1}));

  Response h = read(s, 0x17, 0, 0, 5);
  ASSERT_EQ(h.cc, 0);
  // Two sessions are listed, in 18 and 31 bytes after the header. Ending the one named alice takes
  // off the 31, and FFFFh further down ends what is left.
  EXPECT_EQ(unsigned(h.data[1] | h.data[2] << 8), 5u + 18 + 31);
  EXPECT_EQ(write(s, 0x2E, 0, {0, 0, 5, 'a', 'l', 'i', 'c', 'e'}, 1).cc, 0);
  h = read(s, 0x17, 0, 0, 5);
  EXPECT_EQ(unsigned(h.data[1] | h.data[2] << 8), 5u + 18);
  EXPECT_EQ(write(s, 0x2E, 0, {0x02, 0x01, 0}, 1).cc, 0x82) << "no such session";
  EXPECT_EQ(write(s, 0x2E, 0, {0xFF, 0xFF, 0}, 1).cc, 0);
  h = read(s, 0x17, 0, 0, 5);
  EXPECT_EQ(unsigned(h.data[1] | h.data[2] << 8), 5u);
}

TEST(CertToken, TextViewsOfAStoredCertificate) {
  kivtest::TempTemplate dir("kivcertXXXXXX");
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir.str();
  // The serial is given in decimal: 4660 is 1234h, the text the views must show.
  std::string cmd =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 "
      "-subj /C=US/CN=kiv.example.com -set_serial 4660 -keyout '" +
      d + "/k.pem' -out '" + d + "/c.pem' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::FILE* f = std::fopen((d + "/c.pem").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  Bytes pem;
  // An int keeps EOF apart from a byte FFh.
  for (int c; (c = std::fgetc(f)) != EOF;) pem.push_back(uint8_t(c));
  std::fclose(f);
  // The folder can go before the views are read, because the certificate is now held in `pem`.
  ASSERT_EQ(std::system(("rm -rf '" + d + "'").c_str()), 0);

  State s = defaultState();
  EXPECT_EQ(read(s, 0x16, 5, 0, 5).cc, 0xCB) << "no certificate, no view";
  // Token 16h shows the certificate of index 1 as text at index 5, and that of index 2 at index 6.
  // Token 1Ch shows it at the index it is stored under.
  s.setBytes("tok.16.01", pem);
  s.setBytes("tok.1C.03", pem);
  for (auto at : {std::pair<uint8_t, uint8_t>{0x16, 5}, {0x1C, 3}}) {
    Response h = read(s, at.first, at.second, 0, 5);
    ASSERT_EQ(h.cc, 0);
    unsigned total = unsigned(h.data[1] | h.data[2] << 8);
    std::string view;
    // The last read may ask for more than is left: with a total of 30 the offsets are 5 and 21,
    // and only 9 bytes remain at 21. It must still answer code 0.
    for (unsigned off = 5; off < total; off += 16) {
      Response c = read(s, at.first, at.second, uint16_t(off), 16);
      ASSERT_EQ(c.cc, 0);
      view.append(c.data.begin() + 1, c.data.end());
    }
    // Searching backwards from position 0 can match only at the start, so this checks how the view
    // begins.
    EXPECT_EQ(view.rfind("subject=/C=US/CN=kiv.example.com\nissuer=/C=US/CN=kiv.example.com\nserial=1234\n", 0), 0u)
        << view;
    EXPECT_NE(view.find("\nnotBefore="), std::string::npos);
    EXPECT_NE(view.find("\nnotAfter="), std::string::npos);
  }
  s.setBytes("tok.16.02", Bytes{'x'});
  EXPECT_EQ(read(s, 0x16, 6, 0, 5).cc, 0xCB) << "no certificate in the bytes";
}

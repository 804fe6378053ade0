// The pass-through channel judges malformed controller answers over a test
// double of the library: each gives a clear status and nothing is written past
// the caller's buffer. Sleeps are counted, not slept.
#include "fake_kordi.h"
#include "ipmi/transport/passthru/ipmi_passthru_channel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Each test loads scripted answers into the fake library, makes one pass-through call on a fresh
// table and compares the status with the expected one. The small builders lay out the answer
// bytes, so a case needs to name just the fields it bends. The script is shared state, so it is
// reset before a case fills it. Caller buffers are longer than the size passed in and prefilled
// with 55h, which makes a write beyond that size visible.
unsigned g_sleeps = 0;
}

// A definition with C linkage in the test program is linked in place of the C library's, so retry
// pauses cost no time. The 0 returned means the full time was slept.
extern "C" unsigned int sleep(unsigned int) { return ++g_sleeps, 0u; }
extern "C" int usleep(useconds_t) { return ++g_sleeps, 0; }

namespace {

using Bytes = std::vector<uint8_t>;

// A good answer: netfn byte, D2h, completion code 0, then the data bytes.
fake::RawReply answer(const Bytes& data, int lengthDelta = 0) {
  fake::RawReply r;
  r.bytes = {0xC4, 0xD2, 0x00};
  for (uint8_t c : data) r.bytes.push_back(c);
  // The length field is set apart from the bytes, so it can disagree with them. With cmd(0, 4, 0,
  // 1) there are 3 + 6 = 9 bytes; a delta of -1 announces 8 and leaves the id byte outside.
  r.length = uint32_t(int(r.bytes.size()) + lengthDelta);
  return r;
}
fake::RawReply transport(int16_t ret, uint32_t status, uint32_t ioctl) {
  // The bytes themselves are well formed, so a rejection can come only from the three fields set
  // below.
  fake::RawReply r = answer({0, 0, 0, 0, 0, 1});
  r.ret = ret;
  r.status = status;
  r.ioctl = ioctl;
  return r;
}

// Command-layout answer: status, length, offset, id, chunk.
Bytes cmd(uint8_t status, unsigned len, unsigned off, uint8_t id, const std::string& chunk = "") {
  // Length and offset go low byte first: 40 becomes 28h 00h.
  Bytes b = {status, uint8_t(len), uint8_t(len >> 8), uint8_t(off), uint8_t(off >> 8), id};
  for (char c : chunk) b.push_back(uint8_t(c));
  return b;
}
// File-layout answer: status, transfer id, flags, length, offset, chunk.
Bytes fil(uint8_t status, uint8_t tid, uint8_t flags, unsigned len, unsigned off, const Bytes& chunk = {}) {
  Bytes b = {status, tid, flags, uint8_t(len), uint8_t(len >> 8), uint8_t(off), uint8_t(off >> 8)};
  for (uint8_t c : chunk) b.push_back(c);
  return b;
}

}  // namespace

TEST(PassThroughMalformed, CommandAnswers) {
  // 30 characters and the terminator fill exactly the 31 bytes offered to the call.
  const std::string ok30(30, 'r');
  const struct {
    const char* name;
    std::vector<fake::RawReply> script;
    KivIpmiStatus result;
  } cases[] = {
      {"no answer to the header", {}, 11},
      {"header: library returned 0", {transport(0, 0, 0)}, 11},
      {"header: response status", {transport(1, 1, 0)}, 11},
      {"header: data status", {transport(1, 0, 1)}, 11},
      {"header: answer without the id byte", {answer(cmd(0, 4, 0, 1), -1)}, 11},
      {"header: completion code only", {answer({}, 0)}, 11},
      {"chunk: no status byte", {answer(cmd(0, 4, 0, 1)), answer({}, 0)}, 11},
      {"chunk: in progress before the end", {answer(cmd(0, 40, 0, 1)), answer(cmd(0x7E, 32, 0, 1))}, 11},
      {"reply chunk shorter than asked",
       {answer(cmd(0, 4, 0, 1)), answer(cmd(0, 4, 0, 1)), answer(cmd(0, 20, 0, 1)), answer(cmd(0, 20, 0, 1, "short"))},
       11},
      {"reply chunk with a length field past the buffer",
       {answer(cmd(0, 4, 0, 1)), answer(cmd(0, 4, 0, 1)), answer(cmd(0, 30, 0, 1)),
        answer(cmd(0, 30, 0, 1, ok30), 200)},
       0},
      {"busy with an id after three tries",
       {answer(cmd(0xC0, 4, 0, 0)), answer(cmd(0xC0, 4, 0, 0)), answer(cmd(0xFF, 4, 0, 9)), answer(cmd(0, 4, 0, 9)),
        answer(cmd(0, 4, 0, 9)), answer(cmd(0, 4, 0, 9, "wxyz"))},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    for (const auto& r : c.script) fake::script().raw.push_back(r);
    fake::Table t;
    std::vector<char> reply(64, '\x55');
    // The call may use bytes 0 to 30; bytes 31 to 63 are the guard area checked afterwards.
    KivIpmiStatus rc = KcsPtKivProcessCmd(&t.table, "abcd", reply.data(), 31);
    EXPECT_EQ(rc, c.result);
    for (size_t i = 31; i < reply.size(); ++i) ASSERT_EQ(reply[i], '\x55') << "written past the buffer at " << i;
    // This answer sends 3 + 6 + 30 = 39 bytes but announces 239; all 30 characters must still
    // arrive, properly terminated.
    if (std::strcmp(c.name, "reply chunk with a length field past the buffer") == 0) {
      EXPECT_EQ(std::string(reply.data()), ok30);
    }
  }
}

TEST(PassThroughMalformed, FileAnswers) {
  const struct {
    const char* name;
    std::vector<fake::RawReply> script;
    KivIpmiStatus result;
  } cases[] = {
      {"first answer cut before the length", {answer(fil(0, 3, 9, 10, 0), -2)}, 11},
      {"announced longer than the buffer", {answer(fil(0, 3, 9, 40, 0))}, 10},
      {"announced 65535", {answer(fil(0, 3, 9, 0xFFFF, 0))}, 10},
      {"chunk shorter than asked", {answer(fil(0, 3, 9, 20, 0)), answer(fil(0, 3, 13, 20, 0, Bytes(5, 1)))}, 11},
      {"end of file not answered", {answer(fil(0, 3, 9, 2, 0)), answer(fil(0, 3, 13, 2, 0, Bytes(2, 7)))}, 11},
      {"other status, three times",
       {answer(fil(0x81, 0, 9, 0, 0)), answer(fil(0x81, 0, 9, 0, 0)), answer(fil(0x81, 0, 9, 0, 0))},
       0x81},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    for (const auto& r : c.script) fake::script().raw.push_back(r);
    fake::Table t;
    std::vector<uint8_t> file(64, 0x55);
    // The limit is 32, so announced lengths of 40 and 65535 give 10, while 20 and 2 go on to the
    // chunk.
    EXPECT_EQ(KcsPtKivReceiveFile(&t.table, file.data(), 6, 32), c.result);
    for (size_t i = 32; i < file.size(); ++i) ASSERT_EQ(file[i], 0x55) << i;
    // A length over the limit has to be refused before the first byte is stored, so even the
    // permitted 32 bytes stay at 55h.
    if (c.result == 10) {
      EXPECT_EQ(file, std::vector<uint8_t>(64, 0x55)) << "nothing written";
    }
  }
}

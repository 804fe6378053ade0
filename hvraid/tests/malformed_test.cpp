// Malformed adapter input: INQUIRY answers, reply pages and information
// records give a clear answer, never a crash.
#include <random>

#include "hvtest.h"

using hvsim::Form;
using hvtest::Fixture;

namespace {

class MalformedTest : public Fixture {};

// Builds an INQUIRY answer of exactly `total` bytes: eight zero bytes, the vendor from offset 8,
// the product from offset 16, spaces elsewhere. Each copy stops at `total`, so a small value cuts
// the text: a total of 27 just holds the 11 characters of "48xx Config" (16 + 11), and 24 ends
// after "48xx Con".
std::vector<uint8_t> inq(const char* vendor, const char* product, size_t total) {
  std::vector<uint8_t> q(total, ' ');
  for (size_t i = 0; i < 8 && i < total; ++i) q[i] = 0;
  for (size_t i = 0; vendor[i] && 8 + i < total; ++i) q[8 + i] = uint8_t(vendor[i]);
  for (size_t i = 0; product[i] && 16 + i < total; ++i) q[16 + i] = uint8_t(product[i]);
  return q;
}

TEST_F(MalformedTest, InquiryAnswers) {
  std::vector<uint8_t> console = hvsim::inquiryFor(Form::Console);
  std::vector<uint8_t> noHvst = console;
  // One changed byte; the rest stays a valid console answer, so a refusal can only come from this
  // place.
  noHvst[42] = 'X';
  std::vector<uint8_t> bit7Clear = console;
  bit7Clear[37] = 0x7F;
  // Offsets 0 to 39 remain, so offset 42, changed above, is no longer part of the answer.
  std::vector<uint8_t> shortConsole(console.begin(), console.begin() + 40);
  struct {
    const char* what;
    std::vector<uint8_t> answer;
    int expect;
  } cases[] = {
      {"empty", {}, 0},
      {"one byte", {0x03}, 0},
      {"vendor only", inq("Havrest", "", 16), 0},
      {"product cut inside the prefix", inq("Havrest", "48xx Con", 24), 0},
      {"product prefix complete at the end", inq("Havrest", "48xx Config", 27), 1},
      {"vendor differs in case", inq("HAVREST", "48xx Config", 96), 0},
      {"all 0xFF", std::vector<uint8_t>(255, 0xFF), 0},
      {"all zero", std::vector<uint8_t>(96, 0), 0},
      {"console without HVST", noHvst, 0},
      {"console with bit 7 clear", bit7Clear, 0},
      {"console cut before HVST", shortConsole, 0},
      {"longer than asked", std::vector<uint8_t>(400, 'H'), 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim().reset();
    auto n = sim().addAdapter("sg0", Form::Foreign);
    n->inquiry = c.answer.empty() ? std::vector<uint8_t>{} : c.answer;
    if (c.answer.empty()) n->inquiry = {0};  // an answer of one zero byte
    HV_FILE_HANDLE* h = hvtest::openNode("sg0");
    EXPECT_EQ(VmwareATAPIDeviceFileHandle_identify(h), c.expect);
    h->destructor(h);
  }
}

TEST_F(MalformedTest, ReplyPages) {
  // The page code is at offset 0, the status at 24 and the data from 60 on. A reply of 20 bytes
  // therefore lacks the status and fails with 1, one of 25 bytes has the status only, and one of
  // 62 has two data bytes.
  std::vector<uint8_t> wrongCode(4096, 0);
  wrongCode[0] = 0x55;
  wrongCode[24] = 0x09;
  wrongCode[60] = 0xAB;
  struct {
    const char* what;
    int shortReply;
    std::vector<uint8_t> raw;
    HV_STATUS expect;
    uint8_t firstData;
  } cases[] = {
      {"nothing written", 0, {}, 1, 0x11},
      {"header only", 20, {}, 1, 0x11},
      {"status but no data", 25, {}, 0, 0x00},
      {"data cut short", 62, {}, 0, 0x77},
      {"foreign page code", -1, wrongCode, 0x09, 0xAB},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim().reset();
    auto n = sim().addAdapter("sg0", Form::Havrest48xx);
    hvsim::Reply r;
    r.data.assign(16, 0x77);
    n->scripted[0xF044] = r;
    n->shortReply = c.shortReply;
    n->rawReplyPage = c.raw;
    HV_FILE_HANDLE* h = hvtest::openNode("sg0");
    uint8_t data[16];
    // The fill 0x11 differs from every reply, so it tells an untouched buffer from one cleared to
    // 0 because the reply had no data.
    std::memset(data, 0x11, sizeof data);
    uint8_t cdb[16] = {0xF0, 0x44};
    EXPECT_EQ(h->process(h, cdb, data, sizeof data, 1), c.expect);
    if (c.expect == 1)
      EXPECT_EQ(data[0], 0x11);  // a failed exchange copies nothing
    else
      EXPECT_EQ(data[0], c.firstData);
    h->destructor(h);
  }
}

TEST_F(MalformedTest, ShortInformationRecords) {
  for (size_t len : {0u, 1u, 80u, 120u, 303u, 500u}) {
    SCOPED_TRACE(len);
    sim().reset();
    // Ends the state of the previous length, so that the next initialise scans the new node.
    HV_API_Finalize();
    auto n = sim().addAdapter("sg0", Form::Havrest48xx);
    // Shortening keeps the leading bytes of the record; lengthening pads it with 0xFF.
    n->info.resize(len, 0xFF);
    HV_API_Initialize();
    ASSERT_EQ(HV_Adapter_GetCount(), 1);
    _Adapter_Info info[1];
    uint8_t count = 0;
    ASSERT_EQ(HV_Adapter_GetInfo(0, &count, info), 0u);
    const uint8_t* r = reinterpret_cast<const uint8_t*>(info);
    EXPECT_LE(r[90], 128);
    EXPECT_NE(r[86], 0);
  }
}

TEST(MalformedRecords, RandomInformationRecordsKeepTheInvariants) {
  // A fixed seed, so a failing record comes up again in the next run.
  std::mt19937 rng(1234);
  for (int i = 0; i < 2000; ++i) {
    uint8_t r[304];
    for (uint8_t& b : r) b = uint8_t(rng());
    inner_MapAdapterInfo(r);
    ASSERT_LE(r[90], 128);
    ASSERT_NE(r[86], 0);
    // A zero at 77 requires a zero at 90 as well.
    ASSERT_TRUE(r[77] != 0 || r[90] == 0);
    uint32_t f = wire::getLe32(r + 80);
    // The flags form a chain: 0x400000 needs 0x1000, and 0x1000 needs a byte other than 0 at 113.
    ASSERT_TRUE(!(f & 0x400000u) || (f & 0x1000u));
    ASSERT_TRUE(!(f & 0x1000u) || r[113] != 0);
    uint32_t major = wire::getLe32(r);
    // Compared in 64 bits: with a major of 0xFFFFFFFE, adding 3 in 32 bits would wrap to 1.
    for (size_t off : {16u, 24u, 32u}) ASSERT_LE(uint64_t(wire::getLe16(r + off)), uint64_t(major) + 3);
  }
  // A null record must be accepted without a crash.
  inner_MapAdapterInfo(nullptr);
}

}  // namespace

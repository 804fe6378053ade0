// Firmware flash: image trailer and header reads, versions, the self and
// SPC-4 modules against the simulated flash regions, the smaller requests.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "common/testing/temp_dir.h"
#include "hvtest.h"

using hvsim::Form;
using hvsim::InfoSpec;

namespace {

// A piece record is a 12-byte head and up to 32 KiB of image. The head has the data length at 0,
// the piece number at 4 and the mark of the last piece at 6.
constexpr size_t kPieceRecord = 12 + 32768;

// Builds the 72-byte trailer that identifies an image. The fourth version number is spread over
// two bytes as hundreds and rest: b12 = 7 and b13 = 42 are read as 742.
std::vector<uint8_t> trailer(uint8_t type, uint8_t v0, uint8_t v1, uint8_t v2, uint8_t b12, uint8_t b13, uint16_t id) {
  std::vector<uint8_t> t(72, 0);
  std::memcpy(t.data(), "HV_FLASH", 8);
  t[8] = type;
  t[9] = v0;
  t[10] = v1;
  t[11] = v2;
  t[12] = b12;
  t[13] = b13;
  wire::putLe16(&t[18], id);
  return t;
}

class FlashFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kivtest::TempTemplate tmpl("hvt_flash_XXXXXX");
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // The quotes keep the path one word for the shell. The negation uses the result of system, which
  // a plain cast to void may not do for a function whose result must be used.
  void TearDown() override { (void)!std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // A file of size bytes with a trailer ending at byte end (0: none).
  std::string image(const std::string& name, size_t size, size_t end, const std::vector<uint8_t>& t,
                    const std::vector<uint8_t>& head = {}) {
    // The filler cannot be taken for a trailer. end is the offset just after the trailer, so it
    // must be 0 or at least 72; the head is copied last and would overwrite a trailer that it
    // overlaps.
    std::vector<uint8_t> b(size, 0x11);
    if (end) std::memcpy(&b[end - 72], t.data(), 72);
    if (!head.empty()) std::memcpy(b.data(), head.data(), head.size());
    std::string path = dir_ + "/" + name;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(b.data()), std::streamsize(b.size()));
    return path;
  }
  std::string dir_;
};

// The cases pin down the search: a trailer counts only at the end of a 4096-byte block, or of the
// shorter last one, and eleven blocks are tried from the back. In a file of 12 blocks that reaches
// from block 11 to block 1; with 13 blocks it stops at block 2, so a trailer ending block 1 is
// missed. For the 5 MB file the search starts from 2 MB, not from the file's end.
TEST_F(FlashFileTest, TrailerSearchTable) {
  auto t = trailer(3, 5, 1, 2, 7, 42, 0x1234);
  struct {
    const char* what;
    size_t size, end;
    HV_STATUS status;
  } cases[] = {
      {"8192, at the end", 8192, 8192, 0},
      {"8193, trailer ends block 1", 8193, 8192, 0},
      {"8193, trailer at the very end", 8193, 8193, 185},  // the last block holds one byte only
      {"short file", 1000, 1000, 0},
      {"short file without trailer", 1000, 0, 1},
      {"eleven blocks back", 12 * 4096, 2 * 4096, 0},
      {"twelve blocks back", 13 * 4096, 2 * 4096, 185},
      {"5 MB, trailer at the end", 5 << 20, 5 << 20, 185},
      {"5 MB, trailer ending at 2 MB", 5 << 20, 2 << 20, 0},
      {"in block 0 of a long file", 3 * 4096, 200, 185},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = image("img", c.size, c.end, t);
    uint8_t info[16];
    // A known filler shows which fields the call wrote.
    std::memset(info, 0xEE, sizeof info);
    EXPECT_EQ(HV_Flash_GetHeaderInfo2(path.c_str(), info), c.status);
    if (c.status == 0) {
      EXPECT_EQ(wire::getLe16(info), 5);
      EXPECT_EQ(wire::getLe16(info + 6), 742);
      EXPECT_EQ(info[8], 3);
      EXPECT_EQ(wire::getLe16(info + 10), 0x1234);
      EXPECT_EQ(info[12], 0xEE);  // untouched for other image ids
    } else {
      EXPECT_EQ(info[0], 0xEE);  // no field is written without a trailer
    }
  }
}

TEST_F(FlashFileTest, PciIdsPathsAndHeaderInfo) {
  std::vector<uint8_t> head(1024, 0);
  const uint8_t pat[8] = {0x2C, 0x00, 0x03, 0xD0, 0xD3, 0xE7, 0x01, 0x02};
  std::memcpy(&head[12], pat, 8);
  std::string path = image("with blank", 5000, 5000, trailer(1, 2, 3, 4, 0, 9, 0x4857), head);
  uint8_t info[16] = {0};
  EXPECT_EQ(HV_Flash_GetHeaderInfo2(path.c_str(), info), 0u);  // a file named with a blank opens as given
  // Both ids are little endian: the last two bytes of the pattern, 01 02, read as 0x0201. They are
  // filled in for this image id, 0x4857; the table test above sees byte 12 left alone for 0x1234.
  EXPECT_EQ(wire::getLe16(info + 12), 0x0201);
  EXPECT_EQ(wire::getLe16(info + 14), 0xE7D3);
  uint8_t type = 0, version[8];
  uint16_t id = 0;
  EXPECT_EQ(HV_Flash_GetHeaderInfo(path.c_str(), &type, version, &id), 0u);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(id, 0x4857);
  EXPECT_EQ(wire::getLe16(version + 6), 9);
  ::setenv("HVT_FLASH_DIR", dir_.c_str(), 1);
  std::string plain = image("plain", 5000, 5000, trailer(1, 2, 3, 4, 0, 9, 1));
  EXPECT_EQ(HV_Flash_GetHeaderInfo2("$HVT_FLASH_DIR/plain", info), 0u);         // expanded to one word
  EXPECT_EQ(HV_Flash_GetHeaderInfo2("$(echo /etc/passwd)", info), 1u);          // command substitution refused
  // Both words name a good image, so the failure comes from there being two of them.
  EXPECT_EQ(HV_Flash_GetHeaderInfo2((plain + " " + plain).c_str(), info), 1u);  // two words
  EXPECT_EQ(HV_Flash_GetHeaderInfo2((dir_ + "/missing").c_str(), info), 1u);
}

// The version is stored either as four 16-bit numbers or as dotted text, both from byte 6. The
// calls for the two records pass the same arguments, so the form is told from the bytes alone.
TEST(FlashVersions, Table) {
  uint8_t bin[40] = {0};
  wire::putLe16(bin + 6, 3);
  wire::putLe16(bin + 8, 1);
  wire::putLe16(bin + 10, 4);
  wire::putLe16(bin + 12, 159);
  wire::putLe16(bin + 34, 0xBEEF);
  uint16_t v[4], id = 0;
  EXPECT_EQ(HV_Flash_GetVersion(bin, 0, 2, v, &id), 0u);
  EXPECT_EQ(v[3], 159);
  EXPECT_EQ(id, 0xBEEF);
  uint8_t text[40] = {0};
  // Copied without a terminator; the zeros of the array end the text.
  std::memcpy(text + 6, "5.0.2.42", 8);
  EXPECT_EQ(HV_Flash_GetVersion(text, 0, 2, v, &id), 0u);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], 2);
  EXPECT_EQ(v[3], 42);
  EXPECT_EQ(HV_Flash_GetVersion(text, 0, 1, v, &id), 19u);
  auto t = trailer(4, 1, 2, 3, 1, 5, 0x77);
  EXPECT_EQ(HV_Flash_HeadCheck(t.data(), 4), 1);
  EXPECT_EQ(HV_Flash_HeadCheck(t.data(), 5), 0);
  EXPECT_EQ(interGetFirmwareVersion(t.data(), v, &id, 4), 0u);
  // 1 * 100 + 5, from bytes 12 and 13 of the trailer.
  EXPECT_EQ(v[3], 105);
  EXPECT_EQ(id, 0x77);
  t[0] = 'X';
  EXPECT_EQ(interGetFirmwareVersion(t.data(), v, &id, 4), 185u);
}

class FlashTest : public hvtest::Fixture {
 protected:
  // Adapter 0 has feature bit 31 and gets the self module, adapter 1 has 0x80 and gets the SPC-4
  // one; the tests rely on these two indexes. The flash models are attached before the library
  // initialises and can talk to the nodes.
  void start() {
    InfoSpec self;
    self.features = 1u << 31;
    selfNode_ = sim().addAdapter("sg0", Form::Havrest48xx, self);
    selfNode_->flash = std::make_shared<hvsim::FlashModel>();
    InfoSpec spc;
    spc.features = 0x80;
    spcNode_ = sim().addAdapter("sg1", Form::Havrest47xx, spc);
    spcNode_->flash = std::make_shared<hvsim::FlashModel>();
    ASSERT_EQ(HV_API_Initialize(), 0u);
  }
  // Neighbouring bytes differ, as 131 shifted right by 3 is 16, so data that lands one byte off
  // fails the comparison.
  static std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t((i * 131 + seed) >> 3);
    return b;
  }
  // Downloads an image piece by piece, then uploads it back.
  HV_STATUS download(uint8_t adapter, const std::vector<uint8_t>& img) {
    // 70000 bytes go out as pieces 0 and 1 of 32768 bytes and piece 2 of 4464, which alone carries
    // the last mark. The first failing piece ends the download and its status is returned.
    std::vector<uint8_t> piece(kPieceRecord);
    for (size_t at = 0, no = 0; at < img.size(); at += 32768, ++no) {
      size_t n = std::min<size_t>(32768, img.size() - at);
      std::fill(piece.begin(), piece.end(), 0);
      wire::putLe32(&piece[0], uint32_t(n));
      wire::putLe16(&piece[4], uint16_t(no));
      piece[6] = at + n == img.size() ? 1 : 0;
      std::memcpy(&piece[12], &img[at], n);
      std::vector<uint8_t> before = piece;
      HV_STATUS st = HV_Flash_Bin(adapter, 0x0F, 0, piece.data());
      if (st != HV_OK) return st;
      // The SPC-4 path must leave the caller's image data as it was. The head is not compared.
      if (adapter == 1) {
        EXPECT_TRUE(std::equal(piece.begin() + 12, piece.end(), before.begin() + 12));
      }
    }
    return HV_OK;
  }
  std::vector<uint8_t> upload(uint8_t adapter) {
    std::vector<uint8_t> out, piece(kPieceRecord);
    // The library fills in each piece's length and last mark. The bound of 64 pieces (2 MiB) ends
    // the loop if no mark ever comes. A failed call ends it too, and the result is then short,
    // which the caller's comparison shows.
    for (uint16_t no = 0; no < 64; ++no) {
      std::fill(piece.begin(), piece.end(), 0);
      wire::putLe16(&piece[4], no);
      if (HV_Flash_Bin(adapter, 0xF0, 0, piece.data()) != HV_OK) break;
      uint32_t n = wire::getLe32(&piece[0]);
      out.insert(out.end(), piece.begin() + 12, piece.begin() + 12 + n);
      if (piece[6]) break;
    }
    return out;
  }
  std::shared_ptr<hvsim::Node> selfNode_, spcNode_;
};

TEST_F(FlashTest, ModulesAndSmallRequests) {
  start();
  EXPECT_EQ(FlashFunctionMNT_getFlash(0)->flash, inter_Flash_Bin_Self);
  EXPECT_EQ(FlashFunctionMNT_getFlash(1)->flash, inter_Flash_Bin_SPC4);
  // An adapter that does not exist still gets a module, one without a region.
  EXPECT_EQ(FlashFunctionMNT_getFlash(7)->regionIndex, 255);
  uint8_t piece[64] = {0};
  EXPECT_EQ(HV_Flash_Bin(2, 0x0F, 0, piece), 13u);
  EXPECT_EQ(HV_Flash_Bin(0, 0x0E, 0, piece), 156u);
  EXPECT_EQ(HV_Flash_Bin(0, 0x0F, 10, piece), 155u);
  EXPECT_EQ(HV_Flash_Bin(0, 0x0F, 0, nullptr), 1u);
  EXPECT_EQ(HV_Flash_Bin(1, 0x01, 0, piece), 19u);
  EXPECT_EQ(HV_Flash_Bin(0, 0x01, 0, piece), 0u);
  // The log must not grow: a refused region is turned down before anything is sent to the adapter.
  size_t before = selfNode_->log.size();
  EXPECT_EQ(HV_Flash_Erase(0, 2), 156u);
  EXPECT_EQ(selfNode_->log.size(), before);
  EXPECT_EQ(HV_Flash_Erase(0, 254), 0u);
  EXPECT_EQ(selfNode_->log.back().cdb[2], 254);
  uint8_t rec[300] = {0};
  EXPECT_EQ(HV_Flash_Byte(0, 2, rec), 156u);
  EXPECT_EQ(HV_Flash_Byte(0, 0, rec), 1u);  // no data
  wire::putLe16(rec + 4, 5);
  EXPECT_EQ(HV_Flash_Byte(0, 1, rec), 0u);
  EXPECT_EQ(selfNode_->log.back().data.size(), 12u);
  // Longer than the request can carry, so it is refused.
  wire::putLe16(rec + 4, 300);
  EXPECT_EQ(HV_Flash_NVSRAM(0, 0, rec), 1u);
  wire::putLe16(rec + 4, 10);
  wire::putLe16(rec + 6, 0);
  EXPECT_EQ(HV_Flash_NVSRAM(0, 1, rec), 1u);  // nothing read back
  wire::putLe16(rec + 6, 4);
  EXPECT_EQ(HV_Flash_NVSRAM(0, 1, rec), 0u);
  // The request has a fixed size, whatever length the record asks for; here that is 10.
  EXPECT_EQ(selfNode_->log.back().data.size(), 272u);
  EXPECT_EQ(HV_Flash_PreData(0, rec), 0u);
  EXPECT_EQ(HV_Flash_PreData(1, rec), 19u);
}

TEST_F(FlashTest, SelfDownloadAndUpload) {
  start();
  // Fits one piece, which the self module sends as two blocks: 16384 bytes, then the remaining
  // 3616 with the last mark in byte 3.
  std::vector<uint8_t> img = pattern(20000, 1);
  ASSERT_EQ(download(0, img), 0u);
  auto& f = *selfNode_->flash;
  ASSERT_EQ(f.blocks, 2);
  const auto& l = selfNode_->log;
  EXPECT_EQ(wire::getLe16(&l[l.size() - 2].data[0]), 16384);
  EXPECT_EQ(l[l.size() - 2].data[3], 0);
  EXPECT_EQ(wire::getLe16(&l.back().data[0]), 3616);
  EXPECT_EQ(l.back().data[3], 1);
  EXPECT_EQ(f.regions[0], img);
  std::vector<uint8_t> big = pattern(70000, 7);
  ASSERT_EQ(download(0, big), 0u);
  // The second image replaces the first; nothing of it is left in front.
  EXPECT_EQ(f.regions[0], big);
  EXPECT_EQ(upload(0), big);
}

TEST_F(FlashTest, SelfBadReplyLengths) {
  start();
  auto& f = *selfNode_->flash;
  std::vector<uint8_t> img = pattern(20000, 3);
  // The answers are used in turn. 60000 is more than the 16384 bytes sent and counts as all of
  // them; after an empty reply the same data goes out again.
  f.replyLength = {60000, 0, 0, -1};  // too long (taken as sent), then two empty replies
  ASSERT_EQ(download(0, img), 0u);
  EXPECT_EQ(f.regions[0], img);
  // ten empty replies in one call: a failure
  f.replyLength.assign(10, 0);
  f.replyNext = 0;
  EXPECT_EQ(download(0, img), 1u);
  // failed exchanges whose blocks claim they were taken: a failure, not success
  f.replyLength.clear();
  f.failStatus.assign(10, 1);
  f.failNext = 0;
  EXPECT_EQ(download(0, img), 1u);
  // an upload does not append a failed reply again
  f.failStatus = {0, 0};
  f.failNext = 0;
  ASSERT_EQ(download(0, img), 0u);
  // The first two upload exchanges fail and are repeated. The result equals the image, so no
  // failed reply was added to it.
  f.failStatus = {1, 1};
  f.failNext = 0;
  EXPECT_EQ(upload(0), img);
}

// An adapter that takes part of a block is sent the rest in the next blocks:
// the region ends up holding the whole image, once.
TEST_F(FlashTest, SelfPartialTakesAreSentAgain) {
  start();
  auto& f = *selfNode_->flash;
  const struct {
    const char* what;
    size_t size;
    std::vector<int> taken;  // the adapter's answers in turn (-1: all it was sent)
    int blocks;              // blocks the download takes
  } cases[] = {
      {"the first block in part", 20000, {8000}, 2},
      {"every block in part", 20000, {8000, 100, 5000}, 4},
      {"one byte at first", 20000, {1, -1}, 3},
      {"the last block in part", 20000, {-1, 1000}, 3},
      {"a block of the second piece in part", 40000, {-1, -1, 3000}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> img = pattern(c.size, 11);
    // Once the list is used up the adapter takes all it is sent. For {8000, 100, 5000} the rest
    // shrinks from 20000 to 12000, 11900 and 6900, and a fourth block finishes it.
    f.replyLength = c.taken;
    f.replyNext = 0;
    f.blocks = 0;
    ASSERT_EQ(download(0, img), 0u);
    EXPECT_EQ(f.regions[0].size(), img.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both images.
    EXPECT_TRUE(f.regions[0] == img);
    EXPECT_EQ(f.blocks, c.blocks);
    EXPECT_EQ(upload(0), img);
  }
}

TEST_F(FlashTest, Spc4DownloadChunksAndUpload) {
  start();
  auto& f = *spcNode_->flash;
  std::vector<uint8_t> img = pattern(6000, 5);
  // The adapter reports this region size, and the upload ends there.
  f.regionLength = 6000;
  ASSERT_EQ(download(1, img), 0u);
  ASSERT_EQ(f.writeBuffers, 2);
  EXPECT_EQ(f.writeCdbs[0][2], 0x10);
  EXPECT_EQ(f.writeCdbs[1][2], 0x11);
  // Only 1904 bytes of the image are left for the second write, but it is sent at the full 4096.
  // The region therefore grows to 8192 bytes, and the upload returns 6000 without the padding.
  EXPECT_EQ(wire::getBe24(&f.writeCdbs[1][6]), 4096u);
  std::vector<uint8_t>& region = f.regions[0xFF];
  ASSERT_EQ(region.size(), 8192u);
  EXPECT_TRUE(std::equal(img.begin(), img.end(), region.begin()));
  EXPECT_EQ(upload(1), img);
  // a larger image over several pieces, staged across calls
  std::vector<uint8_t> big = pattern(100000, 9);
  f.regionLength = 100000;
  f.writeBuffers = 0;
  HV_API_Finalize();  // the module keeps its region description: new modules read the new one
  ASSERT_EQ(HV_API_Initialize(), 0u);
  ASSERT_EQ(download(1, big), 0u);
  // Rounded up: 24 writes cover 98304 bytes and a 25th takes the last 1696.
  EXPECT_EQ(f.writeBuffers, (100000 + 4095) / 4096);
  std::vector<uint8_t> back = upload(1);
  ASSERT_EQ(back.size(), big.size());
  // Stops at the first wrong byte and names its offset.
  for (size_t i = 0; i < big.size(); ++i) ASSERT_EQ(back[i], big[i]) << i;
  // Set before the restart, since a module that had already read a good description would go on
  // using it.
  f.badDescription = 1;
  HV_API_Finalize();
  ASSERT_EQ(HV_API_Initialize(), 0u);
  uint8_t piece[kPieceRecord] = {0};
  EXPECT_EQ(HV_Flash_Bin(1, 0x0F, 3, piece), 19u);
}

}  // namespace

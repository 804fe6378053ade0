// The CD/DVD drive reader against in-memory drives and the ISO image reader
// against real image files.
#include <gtest/gtest.h>

#include <linux/cdrom.h>

#include <cerrno>
#include <cstring>

#include "LIBCDROM/src/Common/imagereader.h"
#include "LIBCDROM/src/Linux/LinuxMediaReader.h"
#include "tests/fake_media_os.h"
#include "tests/media_images.h"

namespace {

const Status kGood{0, 0, 0, 0};
// SCSI sense key 6 is unit attention, and code 0x28 says that the medium may have changed.
const Status kChanged{1, 6, 0x28, 0};

// Builds a READ TOC command. Bit 0x02 of byte 1 asks for minute, second and frame addresses, and
// the allocation length is big-endian: 804 is sent as 0x03, 0x24.
std::unique_ptr<IUSB_SCSI_PACKET> Toc(uint8_t start, uint16_t allocation, bool msf = false) {
  return Request({0x43, uint8_t(msf ? 0x02 : 0), 0, 0, 0, 0, start, uint8_t(allocation >> 8), uint8_t(allocation)});
}

class IsoTest : public testing::Test {
 protected:
  // Takes the reader through its two start-up answers, an empty success and then a unit attention,
  // so that a test calling this begins with a reader that answers normally.
  void Open(uint32_t blocks) {
    path_ = dir_.File("test.iso");
    WriteFileBytes(path_, IsoBytes(blocks));
    ASSERT_EQ(h_.reader.OpenDevice(path_.c_str(), 0), 0);
    EXPECT_EQ(h_.Run(Request10(0x28, 20, 1)), 0);  // the first command is not carried out
    EXPECT_EQ(h_.len, 0u);
    EXPECT_EQ(StatusOf(*h_.res), kGood);
    EXPECT_EQ(h_.Run(Request({0x00})), -3);
    EXPECT_EQ(StatusOf(*h_.res), kChanged);
  }
  TempDir dir_;
  std::string path_;
  Harness<CCDROMImgFileReader> h_;
};

}  // namespace

TEST_F(IsoTest, CapacityAndReads) {
  Open(1000);
  EXPECT_EQ(h_.Run(Request({0x00})), 0);
  EXPECT_EQ(h_.Run(Request({0x25})), 0);
  // READ CAPACITY reports the last block, not the count: 1000 blocks give 999, which is 0x03E7,
  // followed by the block size 0x0800 = 2048.
  EXPECT_EQ(h_.Data(), (std::vector<uint8_t>{0, 0, 0x03, 0xE7, 0, 0, 0x08, 0x00}));
  // Block 256 needs the second-lowest address byte, so a reader that used only the lowest one
  // would return block 0.
  EXPECT_EQ(h_.Run(Request10(0x28, 256, 2)), 0);
  ASSERT_EQ(h_.len, 4096u);
  EXPECT_STREQ(reinterpret_cast<const char*>(h_.res->Data()), "iso block 256");
  EXPECT_STREQ(reinterpret_cast<const char*>(h_.res->Data() + 2048), "iso block 257");
  // The largest transfer: 128 blocks of 2048 bytes are 262144 bytes. One block more is refused as
  // a whole, not shortened.
  EXPECT_EQ(h_.Run(Request10(0x28, 0, 128)), 0);
  EXPECT_EQ(h_.len, 262144u);
  EXPECT_EQ(h_.Run(Request10(0x28, 0, 129)), -6);
  EXPECT_EQ(StatusOf(*h_.res), (Status{1, 5, 0x26, 0}));
  EXPECT_EQ(h_.Run(Request10(0x28, 999, 2)), -1);  // runs past the end: nothing is read
  EXPECT_EQ(h_.len, 0u);
  // In 32 bits this address plus 1 wraps to 0, so a plain check of the sum would let it through.
  EXPECT_EQ(h_.Run(Request10(0x28, 0xFFFFFFFF, 1)), -1);
  EXPECT_EQ(StatusOf(*h_.res), (Status{1, 5, 0x21, 0}));
  EXPECT_EQ(h_.Run(Request10(0x28, 1000, 1)), -1);
  // START STOP UNIT with the eject bit succeeds for an image, while the drive reader refuses it.
  EXPECT_EQ(h_.Run(Request({0x1B, 0, 0, 0, 0x02})), 0);
  // WRITE and INQUIRY are not commands this reader carries out.
  EXPECT_EQ(h_.Run(Request({0x2A})), -9);
  EXPECT_EQ(h_.Run(Request({0x12})), -9);
}

// Does not use Open, because the start-up answers themselves are under test: they come for READ
// CAPACITY just as for TEST UNIT READY.
TEST_F(IsoTest, UnitAttentionAlsoOnReadCapacity) {
  path_ = dir_.File("a.iso");
  WriteFileBytes(path_, IsoBytes(40));
  ASSERT_EQ(h_.reader.OpenDevice(path_.c_str(), 0), 0);
  EXPECT_EQ(h_.Run(Request({0x25})), 0);
  EXPECT_EQ(h_.len, 0u);
  EXPECT_EQ(h_.Run(Request({0x25})), -3);
  EXPECT_EQ(h_.len, 0u);
  EXPECT_EQ(h_.Run(Request({0x25})), 0);
  EXPECT_EQ(wire::getBe32(h_.res->Data()), 39u);
}

TEST_F(IsoTest, TocVectors) {
  Open(1000);
  struct Case {
    uint8_t start;
    uint16_t allocation;
    bool msf;
    std::vector<uint8_t> data;
  };
  const std::vector<uint8_t> leadOut = {0x00, 0x16, 0xAA, 0x00, 0x00, 0x00, 0x0F, 0x19};
  // The length field does not count its own two bytes: 20 bytes in all give 0x12 = 18. After the
  // first and last track numbers come descriptors of 8 bytes, here track 1 and the lead-out, 0xAA.
  std::vector<uint8_t> full = {0x00, 0x12, 0x01, 0x01, 0x00, 0x14, 0x01, 0x00, 0, 0, 0, 0};
  full.insert(full.end(), leadOut.begin(), leadOut.end());
  std::vector<uint8_t> fullMsf = full;
  // Block 0 lies at 00:02:00 in disc time, so only the seconds byte of track 1 changes; the
  // lead-out bytes are expected to stay the same.
  fullMsf[10] = 0x02;
  std::vector<uint8_t> aa = {0x00, 0x0A, 0x01, 0x01};
  aa.insert(aa.end(), leadOut.begin(), leadOut.end());
  // A large allocation does not pad the answer, and one of 4 leaves the header alone with a length
  // of 2. A start track after the last one, other than 0xAA, succeeds with no data.
  const Case cases[] = {
      {0, 20, false, full},  {1, 100, false, full},  {0, 20, true, fullMsf}, {0, 4, false, {0x00, 0x02, 0x01, 0x01}},
      {0xAA, 12, false, aa}, {0xAA, 804, false, aa}, {2, 20, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.start) << "/" << c.allocation << "/" << c.msf);
    EXPECT_EQ(h_.Run(Toc(c.start, c.allocation, c.msf)), 0);
    EXPECT_EQ(h_.Data(), c.data);
    EXPECT_EQ(StatusOf(*h_.res), kGood);
  }
}

TEST_F(IsoTest, OpenChecks) {
  CCDROMImgFileReader r;
  std::vector<uint8_t> notIso = IsoBytes(40);
  // The volume descriptor starts at block 16, byte 32768, with its signature one byte further on.
  // A single wrong character is enough for -2.
  std::memcpy(&notIso[32768 + 1], "CD002", 5);
  std::string p = dir_.File("not.iso");
  WriteFileBytes(p, notIso);
  EXPECT_EQ(r.OpenDevice(p.c_str(), 0), -2);
  // The file ends 100 bytes into the descriptor, so the read comes up short, which has its own
  // code.
  WriteFileBytes(p, std::vector<uint8_t>(32768 + 100, 0));
  EXPECT_EQ(r.OpenDevice(p.c_str(), 0), -7);
  EXPECT_EQ(r.OpenDevice(dir_.File("none").c_str(), 0), -5);
  EXPECT_EQ(r.OpenDevice(std::string(257, 'i').c_str(), 0), -10);
  Open(40);
  // A reader that is already open refuses a second open, even of the same file.
  EXPECT_EQ(h_.reader.OpenDevice(path_.c_str(), 0), -12);
  EXPECT_EQ(h_.reader.ListCDROMDrives(nullptr, 0), 0);
}

TEST(IsoSignature, SearchStaysInTheDescriptor) {
  std::vector<uint8_t> d(2048, 'X');
  EXPECT_FALSE(HasIsoSignature(d.data(), d.size()));
  std::memcpy(&d[2044], "CD00", 4);  // would need a byte past the end
  EXPECT_FALSE(HasIsoSignature(d.data(), d.size()));
  // 2043 is the last position where all five characters fit, ending at byte 2047.
  std::memcpy(&d[2043], "CD001", 5);
  EXPECT_TRUE(HasIsoSignature(d.data(), d.size()));
  d[100] = 0;  // a zero byte ends the text
  EXPECT_FALSE(HasIsoSignature(d.data(), d.size()));
  std::vector<uint8_t> atZero(2048, 0);
  std::memcpy(&atZero[0], "CD001", 5);  // from byte 1 on only
  EXPECT_FALSE(HasIsoSignature(atZero.data(), atZero.size()));
  // The value is stored low byte first.
  uint8_t le[2] = {0x34, 0x12};
  EXPECT_EQ(get_iso_723(le), 0x1234);
}

TEST_F(IsoTest, FileThatCannotBeOpenedNotReadyThenFirstCommandAgain) {
  Open(40);
  {
    // The fake is installed only for this block. The reader opens the file again for a command, so
    // the failure shows although OpenDevice succeeded earlier.
    FakeMediaOs os;
    os.FailOpen(path_, EACCES, false);
    EXPECT_EQ(h_.Run(Request({0x25})), -5);
    EXPECT_EQ(StatusOf(*h_.res), (Status{1, 2, 0x3A, 0}));
  }
  // After the failure just the empty first answer comes back; the unit attention seen in Open does
  // not follow.
  EXPECT_EQ(h_.Run(Request({0x25})), 0);  // the first command again
  EXPECT_EQ(h_.len, 0u);
  EXPECT_EQ(h_.Run(Request({0x25})), 0);
  EXPECT_EQ(h_.len, 8u);
  h_.reader.CloseDevice();
  EXPECT_EQ(h_.Run(Request({0x00})), -5);
}

// ---- the drive reader ----

namespace {

class CdDriveTest : public testing::Test {
 protected:
  // The drive claims 300000 blocks but only the first 64 hold data; the fake returns zeros for the
  // rest. The toc entries give track, adr, control and start block.
  void SetUp() override {
    FakeDevice& d = os_.AddDevice("/dev/sr0");
    d.discStatus = CDS_DATA_1;
    d.size = uint64_t(300000) * 2048;
    d.data.resize(64 * 2048);
    for (int n = 0; n < 64; ++n) std::snprintf(reinterpret_cast<char*>(&d.data[size_t(n) * 2048]), 32, "cd %d", n);
    d.toc = {{1, 1, 4, 0}, {0xAA, 1, 6, 300000}};
    dev_ = &d;
  }
  // Unlike the image reader, the drive reader has no empty first answer: one unit attention, then
  // ready.
  void Open() {
    ASSERT_EQ(h_.reader.OpenDevice("/dev/sr0", 0), 0);
    EXPECT_EQ(h_.Run(Request({0x00})), -3);  // the block count last seen starts at 0
    EXPECT_EQ(h_.Run(Request({0x00})), 0);
  }
  FakeMediaOs os_;
  FakeDevice* dev_ = nullptr;
  Harness<CLinuxMediaReader> h_;
};

}  // namespace

TEST_F(CdDriveTest, CapacityReadAndLimits) {
  Open();
  EXPECT_EQ(h_.Run(Request({0x25})), 0);
  // The last block is 299999 = 0x000493DF.
  EXPECT_EQ(h_.Data(), (std::vector<uint8_t>{0x00, 0x04, 0x93, 0xDF, 0x00, 0x00, 0x08, 0x00}));
  EXPECT_EQ(h_.Run(Request10(0x28, 5, 2)), 0);
  ASSERT_EQ(h_.len, 4096u);
  EXPECT_STREQ(reinterpret_cast<const char*>(h_.res->Data()), "cd 5");
  EXPECT_EQ(h_.Run(Request10(0x28, 0, 128)), 0);
  EXPECT_EQ(h_.len, 262144u);
  EXPECT_EQ(h_.Run(Request10(0x28, 0, 129)), -6);
  EXPECT_EQ(h_.len, 0u);
  EXPECT_EQ(h_.Run(Request10(0x28, 300000, 1)), -1);
  EXPECT_EQ(h_.Run(Request10(0x28, 299999, 2)), -1);  // runs past the end: nothing is read
  EXPECT_EQ(h_.len, 0u);
  // Address plus count wraps to 1 here, which must not pass as a valid range.
  EXPECT_EQ(h_.Run(Request10(0x28, 0xFFFFFFFF, 2)), -1);
  EXPECT_EQ(StatusOf(*h_.res), (Status{1, 5, 0x21, 0}));
  dev_->readErrno = EIO;
  EXPECT_EQ(h_.Run(Request10(0x28, 0, 1)), -4);
  EXPECT_EQ(h_.Run(Request({0x1B, 0, 0, 0, 0x02})), -9);  // a drive's eject is the drive's
  // The commands close the descriptors they open, including those that failed.
  EXPECT_EQ(os_.OpenFakeFds(), 0);
}

TEST_F(CdDriveTest, AudioSectorsDoNotFitOneAnswer) {
  dev_->discStatus = CDS_AUDIO;
  Open();
  // The limit is in bytes: 128 audio sectors of 2352 are 301056, above 262144. 111 sectors make
  // 261072 and fit, while 112 would not.
  EXPECT_EQ(h_.Run(Request10(0x28, 0, 128)), -6);
  EXPECT_EQ(h_.Run(Request10(0x28, 0, 111)), 0);
  EXPECT_EQ(h_.len, 111u * 2352);
}

TEST_F(CdDriveTest, SectorSizeForEachDiscStatus) {
  struct Case {
    int status;
    uint32_t size;
  } cases[] = {{CDS_AUDIO, 2352},  {CDS_DATA_1, 2048}, {CDS_DATA_2, 2336}, {CDS_XA_2_1, 2048},
               {CDS_XA_2_2, 2328}, {CDS_NO_DISC, 0},   {CDS_MIXED, 0},     {CDS_TRAY_OPEN, 0}};
  ASSERT_EQ(h_.reader.OpenDevice("/dev/sr0", 0), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(SectorSizeForDiscStatus(c.status), c.size);
    dev_->discStatus = c.status;
    int r = h_.Run(Request({0x25}));
    // A size of 0 marks a disc state without readable sectors, for which the command fails and
    // returns no data.
    if (c.size) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(wire::getBe32(h_.res->Data() + 4), c.size);
    } else {
      EXPECT_EQ(r, -5);
      EXPECT_EQ(h_.len, 0u);
    }
  }
  dev_->discStatus = -1;  // the request fails
  EXPECT_EQ(h_.Run(Request({0x00})), -5);
}

TEST_F(CdDriveTest, TocFromTheDriver) {
  Open();
  EXPECT_EQ(h_.Run(Toc(0, 804)), 0);
  ASSERT_EQ(h_.len, 804u);
  std::vector<uint8_t> d = h_.Data();
  std::vector<uint8_t> head(d.begin(), d.begin() + 20);
  // Here the length field holds the allocation itself, 0x0324 = 804, and the answer is padded with
  // zeros to that size, unlike the image reader's. The lead-out is at 300000 = 0x000493E0.
  EXPECT_EQ(head, (std::vector<uint8_t>{0x03, 0x24, 1, 1,    0,    0x14, 1,    0,    0,    0,
                                        0,    0,    0, 0x16, 0xAA, 0,    0x00, 0x04, 0x93, 0xE0}));
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + 20, d.end()), std::vector<uint8_t>(784, 0));

  EXPECT_EQ(h_.Run(Toc(0, 20, true)), 0);
  // Block 300000 plus the 150 lead-in frames is 300150: 66 minutes of 4500 frames leave 3150,
  // which is 42 seconds of 75.
  EXPECT_EQ(h_.Data(),
            (std::vector<uint8_t>{0x00, 0x14, 1, 1, 0, 0x14, 1, 0, 0, 0, 2, 0, 0, 0x16, 0xAA, 0, 0, 66, 42, 0}));
  // From track 1 only the allocation limits the list: the lead-out repeats.
  EXPECT_EQ(h_.Run(Toc(1, 28)), 0);
  // An allocation of 28 holds the 4-byte header and three descriptors of 8. This is the track
  // number in the third.
  EXPECT_EQ(h_.res->Data()[4 + 16 + 2], 0xAA);
  EXPECT_EQ(h_.Run(Toc(0, 2)), 0);
  EXPECT_EQ(h_.Data(), (std::vector<uint8_t>{0x00, 0x02}));
  dev_->tocFails = true;
  EXPECT_EQ(h_.Run(Toc(0, 20)), -7);
  EXPECT_EQ(StatusOf(*h_.res), (Status{1, 3, 0x30, 0x02}));
}

TEST_F(CdDriveTest, DiscChangeAndMissingDevice) {
  Open();
  // A different block count is what reveals a new disc; it is reported once and then accepted.
  dev_->size = uint64_t(1000) * 2048;
  EXPECT_EQ(h_.Run(Request({0x00})), -3);
  EXPECT_EQ(h_.Run(Request({0x00})), 0);
  dev_->statFails = true;
  testing::internal::CaptureStdout();
  EXPECT_EQ(h_.Run(Request({0x00})), -5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Stat return value retrun no_media\n");
  CLinuxMediaReader other;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(other.OpenDevice("/dev/sr9", 0), -5);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CRITICAL][dunacli/LIBCDROM/src/Linux/LinuxMediaReader.cpp:"),
            std::string::npos);
  EXPECT_EQ(other.OpenDevice(std::string(300, 'c').c_str(), 0), -10);
  dev_->statFails = false;
  // The failed commands did not close the reader, so opening it again is still refused.
  EXPECT_EQ(h_.reader.OpenDevice("/dev/sr0", 0), -12);
  h_.reader.CloseDevice();
  EXPECT_EQ(h_.Run(Request({0x00})), -5);
}

TEST_F(CdDriveTest, DriveListFromProcInfo) {
  // Only scd0 exists under the other name, so sr0 is listed as /dev/scd0 while sr1 keeps its own
  // name.
  os_.AddDevice("/dev/scd0");
  os_.SetPipeline("drive name", "sr0\nsr1\nhdc\nverylongdrivename\n");
  char list[256];
  int n = h_.reader.ListCDROMDrives(list, sizeof list);
  ASSERT_EQ(n, 4);
  // Each name ends with a zero byte and one more ends the list, supplied here by the literal's own
  // terminator. The long name is cut to 10 characters after /dev/.
  const char want[] = "/dev/scd0\0/dev/sr1\0/dev/hdc\0/dev/verylongdr\0";
  EXPECT_EQ(std::memcmp(list, want, sizeof want), 0);
  // The first name takes 10 bytes with its zero, and the closing zero is the 11th, so no second
  // name fits and the count is 1.
  char tiny[12];
  EXPECT_EQ(h_.reader.ListCDROMDrives(tiny, sizeof tiny), 1);
  EXPECT_EQ(std::memcmp(tiny, "/dev/scd0\0\0", 11), 0);
}

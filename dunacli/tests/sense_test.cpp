// Result codes to sense data, debug output and the packet record.
#include <gtest/gtest.h>

#include <regex>

#include "LIBCDROM/src/Common/imagereader.h"
#include "LIBFLOPPY/src/Common/floppyimagereader.h"
#include "media/dbgout.h"
#include "media/mediaresult.h"
#include "tests/media_images.h"

using media::Family;

struct SenseRow {
  int result;
  Status floppy;
  Status cd;
};

// The families differ only at -13, -14 and -15. There one of them has a sense of its own, such as
// write protection (7, 0x27) for the floppy at -13, and the other falls back to 5, 0x20. Unknown
// codes such as -99 and 7 get that fallback too. -2 is special in keeping status 0 while still
// setting a sense key.
TEST(SenseTable, EachResultCodeMapsPerFamily) {
  const SenseRow rows[] = {
      {0, {0, 0, 0x00, 0x00}, {0, 0, 0x00, 0x00}},   {-1, {1, 5, 0x21, 0x00}, {1, 5, 0x21, 0x00}},
      {-2, {0, 3, 0x30, 0x01}, {0, 3, 0x30, 0x01}},  {-3, {1, 6, 0x28, 0x00}, {1, 6, 0x28, 0x00}},
      {-4, {1, 3, 0x11, 0x00}, {1, 3, 0x11, 0x00}},  {-5, {1, 2, 0x3A, 0x00}, {1, 2, 0x3A, 0x00}},
      {-6, {1, 5, 0x26, 0x00}, {1, 5, 0x26, 0x00}},  {-7, {1, 3, 0x30, 0x02}, {1, 3, 0x30, 0x02}},
      {-8, {1, 5, 0x53, 0x02}, {1, 5, 0x53, 0x02}},  {-9, {1, 5, 0x20, 0x00}, {1, 5, 0x20, 0x00}},
      {-10, {1, 5, 0x20, 0x00}, {1, 5, 0x20, 0x00}}, {-11, {1, 5, 0x20, 0x00}, {1, 5, 0x20, 0x00}},
      {-12, {1, 5, 0x20, 0x00}, {1, 5, 0x20, 0x00}}, {-13, {1, 7, 0x27, 0x00}, {1, 5, 0x20, 0x00}},
      {-14, {1, 5, 0x20, 0x00}, {1, 6, 0x28, 0x00}}, {-15, {1, 2, 0x3A, 0x00}, {1, 5, 0x20, 0x00}},
      {-16, {1, 5, 0x20, 0x00}, {1, 5, 0x20, 0x00}}, {-17, {1, 5, 0x20, 0x00}, {1, 5, 0x20, 0x00}},
      {-18, {1, 5, 0x20, 0x00}, {1, 5, 0x20, 0x00}}, {-99, {1, 5, 0x20, 0x00}, {1, 5, 0x20, 0x00}},
      {7, {1, 5, 0x20, 0x00}, {1, 5, 0x20, 0x00}},
  };
  // One packet serves all rows, so each call must overwrite all four fields. After -1, for
  // example, the status has to return to 0 for -2.
  auto p = NewPacket();
  for (const SenseRow& row : rows) {
    media::SetSenseStatus(Family::kFloppy, row.result, p.get());
    EXPECT_EQ(StatusOf(*p), row.floppy) << "floppy " << row.result;
    media::SetSenseStatus(Family::kCdrom, row.result, p.get());
    EXPECT_EQ(StatusOf(*p), row.cd) << "cd " << row.result;
  }
}

TEST(DebugOutput, LevelNamesAndSourcePrefix) {
  testing::internal::CaptureStderr();
  // The level's low three bits pick the syslog name: 132 & 7 is 4, WARNING, and 130 & 7 is 2,
  // CRITICAL.
  IDBG_LINUXAPP_DbgOut(132, "hello %d", 7);
  IDBG_LINUXAPP_DbgOut(130, "x");
  IDBG_LINUXAPP_DbgOut(7, "y");
  IDBG_LINUXAPP_DbgEnd();
  // Output must still work after DbgEnd.
  IDBG_LINUXAPP_DbgOut(0, "z");
  std::string out = testing::internal::GetCapturedStderr();
  std::string pid = std::to_string(getpid());
  EXPECT_EQ(out,
            "[" + pid + " WARNING]hello 7\n[" + pid + " CRITICAL]x\n[" + pid + " DEBUG]y\n[" + pid + " EMERGENCY]z\n");
}

TEST(DebugOutput, LongMessageIsCutTo2047Characters) {
  std::string big(5000, 'a');
  testing::internal::CaptureStderr();
  IDBG_LINUXAPP_DbgOut(132, "%s", big.c_str());
  std::string out = testing::internal::GetCapturedStderr();
  // The limit includes the "[pid WARNING]" prefix; the one character more is the line end.
  EXPECT_EQ(out.size(), 2047u + 1);
}

TEST(DebugOutput, ReaderMessagesNameTheSourceRelativeToTheProject) {
  CFloppyImgFileReader floppy;
  CCDROMImgFileReader cd;
  auto req = Request({0x00});
  auto res = NewPacket();
  uint32_t len = 99;
  testing::internal::CaptureStderr();
  // No image has been opened, so the call fails with -5, the code the sense table maps to 2, 0x3A.
  EXPECT_EQ(floppy.ExecuteSCSICmd(req.get(), res.get(), &len), -5);
  EXPECT_EQ(cd.ExecuteSCSICmd(req.get(), res.get(), &len), -5);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(
      std::regex_search(out, std::regex(R"(\[\d+ WARNING\]\[dunacli/LIBFLOPPY/src/Common/floppyimagereader\.cpp:\d+\])"
                                        R"(ExecuteSCSICmd called before using OpenDevice\n\n)")))
      << out;
  EXPECT_NE(out.find("[dunacli/LIBCDROM/src/Common/imagereader.cpp:"), std::string::npos) << out;
  EXPECT_NE(out.find("ExecuteSCSICmd called before using OpenCDROMImage"), std::string::npos);
  // The source path is printed from the project folder on, never with the directory it was built
  // in.
  EXPECT_EQ(out.find(KIV_SOURCE_DIR), std::string::npos) << "build machine path printed";
}

TEST(Packet, FieldsByteOrderAndChecksum) {
  // Only 9 bytes are given; the tenth stays 0 from NewPacket.
  auto p = Request({0x28, 0, 0x00, 0x00, 0x01, 0x00, 0, 0x00, 0x02});
  SCSI_COMMAND_PACKET c = p->Command();
  // Argument 0 reads the field big-endian, so 00 00 01 00 is 256. With 1 the same bytes are taken
  // in host order and give 0x00010000.
  EXPECT_EQ(c.Lba(0), 256u);
  EXPECT_EQ(c.Length(0), 2u);
  EXPECT_EQ(c.Lba(1), 0x00010000u);  // host order on this little-endian machine
  EXPECT_EQ(c.Length(1), 0x0200u);

  // An old checksum must not be counted into the new one.
  p->raw[iusb::kChecksumOffset] = 0x5A;
  p->raw[9] = 0x33;
  p->SetHeaderChecksum();
  unsigned sum = 0;
  for (size_t i = 0; i < iusb::kHeaderSize; ++i) sum += p->raw[i];
  EXPECT_EQ(sum % 256, 0u);

  // The data length is the payload less the 29 fixed bytes: 541 gives 512. A payload shorter than
  // 29 gives 0 instead of wrapping, and a huge one is held to kMaxData, so callers cannot run past
  // the buffer.
  EXPECT_EQ(p->ReceivedDataLength(), 0u);
  p->SetPayloadLength(29 + 512);
  EXPECT_EQ(p->ReceivedDataLength(), 512u);
  p->SetPayloadLength(10);
  EXPECT_EQ(p->ReceivedDataLength(), 0u);
  p->SetPayloadLength(0xFFFFFFFF);
  EXPECT_EQ(p->ReceivedDataLength(), iusb::kMaxData);
  EXPECT_EQ(iusb::kPacketSize, 262206u);
}

TEST(Version, Texts) {
  CFloppyImgFileReader f;
  CCDROMImgFileReader c;
  // Each reader reports a version of its own, so the two texts differ.
  EXPECT_STREQ(f.GetVersion(), "1.9");
  EXPECT_STREQ(c.GetVersion(), "1.8");
}

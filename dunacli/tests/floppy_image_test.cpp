// Floppy image emulation against real image files (and fakes where an error
// must be injected).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "LIBFLOPPY/src/Common/floppyimagereader.h"
#include "tests/fake_media_os.h"
#include "tests/media_images.h"

namespace {

// Checks the reader that presents an image file as a floppy or USB disk, sending it SCSI commands
// and comparing both its answers and the bytes left in the file. OpenImage writes an image, opens
// it and takes the medium changed answer (-3) that meets the first command; tests that use a
// reader of their own must do the same. Most images are real temporary files, and a fake system is
// put in place only where an open or a write has to fail. The last test covers the FAT helper
// functions alone.
const Status kGood{0, 0, 0, 0};
const Status kChanged{1, 6, 0x28, 0};
const Status kInvalid{1, 5, 0x26, 0};

// The directory is declared before the harness, so it is destroyed after the reader that has a
// file in it open.
class FloppyImageTest : public testing::Test {
 protected:
  // Opens the reader on a file and answers the first command (-3).
  void OpenImage(const std::vector<uint8_t>& bytes, const char* name = "floppy.img") {
    path_ = dir_.File(name);
    WriteFileBytes(path_, bytes);
    // An open reader refuses a second open with -12, so a test that calls this again must call
    // CloseDevice first.
    ASSERT_EQ(h_.reader.OpenDevice(path_.c_str(), 0), 0);
    EXPECT_EQ(Run(Request({0x00})), -3);
    EXPECT_EQ(StatusOf(*h_.res), kChanged);
  }
  int Run(std::unique_ptr<IUSB_SCSI_PACKET> req) {
    int r = h_.Run(std::move(req));
    return r;
  }
  std::vector<uint8_t> Data() const { return h_.Data(); }

  TempDir dir_;
  std::string path_;
  Harness<CFloppyImgFileReader> h_;
};

// Builds the same bytes at each call, so tests compare the file with a fresh copy. From block 1
// on, the tests count on each block starting with the text "block" and its number.
std::vector<uint8_t> Floppy144() { return ImageBytes(BootSector(FatKind::kFat12, 2880), 1474560); }

}  // namespace

TEST_F(FloppyImageTest, Floppy144Capacities) {
  OpenImage(Floppy144());
  EXPECT_EQ(Run(Request({0x25})), 0);
  // The last block address 2879 and the block size 512, both big-endian.
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x00, 0x00, 0x0B, 0x3F, 0x00, 0x00, 0x02, 0x00}));
  EXPECT_EQ(Run(Request({0x23})), 0);
  // Here the block count itself, 2880 (0x0B40), comes after the list length 8; the byte 0x02
  // precedes the 3-byte block size.
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 0, 0, 8, 0x00, 0x00, 0x0B, 0x40, 0x02, 0x00, 0x02, 0x00}));
  EXPECT_EQ(Run(Request({0x00})), 0);
  EXPECT_EQ(h_.len, 0u);
  for (uint8_t op : {0x04, 0x1B, 0x1E}) EXPECT_EQ(Run(Request({op})), 0);
  EXPECT_EQ(Run(Request({0x12})), -9);
  EXPECT_EQ(StatusOf(*h_.res), (Status{1, 5, 0x20, 0}));
}

TEST_F(FloppyImageTest, AnswerCopiesTheRequestPrefix) {
  OpenImage(Floppy144());
  auto req = Request({0x25});
  // Each byte holds its own index, so a copy shifted by even one byte would show.
  for (size_t i = 8; i < 41; ++i) req->raw[i] = uint8_t(i);
  req->raw[61] = 0xEE;
  Run(std::move(req));
  for (size_t i = 8; i < 41; ++i) EXPECT_EQ(h_.res->raw[i], uint8_t(i));
  // Byte 41 lies just past the filled range and holds the command code, which the answer repeats.
  EXPECT_EQ(h_.res->raw[41], 0x25);
}

TEST_F(FloppyImageTest, GeometryFromBootSectorOrFileSize) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t blockSize, blockCount;
  };
  std::vector<uint8_t> big32 = BootSector(FatKind::kFat16, 0);
  // 70000 does not fit the 16-bit count, whose 0 sends the reader to the 32-bit count at offset
  // 32.
  wire::putLe32(&big32[32], 70000);  // 16-bit count 0: the 32-bit count counts
  std::vector<uint8_t> noFat(1474560, 0x11);
  noFat[21] = 0x00;
  std::vector<uint8_t> zeroSize = BootSector(FatKind::kFat12, 2880, 0);  // bytes per sector 0
  std::vector<uint8_t> oddSize = BootSector(FatKind::kFat12, 2880, 500);
  std::vector<uint8_t> noCount = BootSector(FatKind::kFat16, 0);
  // A usable boot sector wins over the file size: "count32" reports 70000 blocks from an 8192-byte
  // file. Without one, or with a bad sector size or no count, the size is divided by 512, so 10240
  // bytes give 20 blocks and 1000 bytes give 1, with the rest dropped.
  const Case cases[] = {
      {"fat12", Floppy144(), 512, 2880},
      {"count32", ImageBytes(big32, 8192), 512, 70000},
      {"nofat", noFat, 512, 2880},
      {"bigsector", ImageBytes(BootSector(FatKind::kFat16, 1000, 2048), 8192), 2048, 1000},
      {"zerosize", ImageBytes(zeroSize, 10240), 512, 20},
      {"oddsize", ImageBytes(oddSize, 10240), 512, 20},
      {"nocount", ImageBytes(noCount, 5120), 512, 10},
      {"short", std::vector<uint8_t>(1000, 0), 512, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new reader, because an open one refuses another file.
    CFloppyImgFileReader r;
    std::string path = dir_.File(c.name);
    WriteFileBytes(path, c.bytes);
    ASSERT_EQ(r.OpenDevice(path.c_str(), 0), 0);
    EXPECT_EQ(r.Record().blockSize, c.blockSize);
    EXPECT_EQ(r.Record().blockCount, c.blockCount);
  }
}

TEST_F(FloppyImageTest, OpenErrors) {
  std::string small = dir_.File("small");
  WriteFileBytes(small, std::vector<uint8_t>(100, 0));
  CFloppyImgFileReader r;
  // An image must hold at least one 512-byte sector.
  EXPECT_EQ(r.OpenDevice(small.c_str(), 0), -7);
  EXPECT_EQ(r.OpenDevice(dir_.File("missing").c_str(), 0), -5);
  // No such file exists, yet the code is not -5: the length of the name is checked before the file
  // is looked for.
  EXPECT_EQ(r.OpenDevice(std::string(257, 'a').c_str(), 0), -10);
  OpenImage(Floppy144());
  EXPECT_EQ(h_.reader.OpenDevice(path_.c_str(), 0), -12);
  h_.reader.CloseDevice();
  // After closing, commands are answered with the status for no medium present.
  EXPECT_EQ(Run(Request({0x00})), -5);
  EXPECT_EQ(StatusOf(*h_.res), (Status{1, 2, 0x3A, 0}));
}

TEST_F(FloppyImageTest, ReadLimitsAndEnds) {
  OpenImage(Floppy144());
  EXPECT_EQ(Run(Request10(0x28, 1, 2)), 0);
  ASSERT_EQ(h_.len, 1024u);
  EXPECT_EQ(std::memcmp(h_.res->Data(), "block 1", 7), 0);
  EXPECT_EQ(std::memcmp(h_.res->Data() + 512, "block 2", 7), 0);
  // 256 blocks is the largest request, and it returns 131072 bytes. One more is refused as an
  // invalid field, with no partial answer.
  EXPECT_EQ(Run(Request10(0x28, 0, 256)), 0);
  EXPECT_EQ(h_.len, 256u * 512);
  EXPECT_EQ(Run(Request10(0x28, 0, 257)), -6);
  EXPECT_EQ(StatusOf(*h_.res), kInvalid);
  EXPECT_EQ(h_.len, 0u);
  // A count of 0 at a valid address succeeds and returns nothing.
  EXPECT_EQ(Run(Request10(0x28, 5, 0)), 0);
  EXPECT_EQ(h_.len, 0u);
  EXPECT_EQ(Run(Request10(0x28, 2879, 2)), -1);  // runs past the end: nothing is read
  EXPECT_EQ(h_.len, 0u);
  EXPECT_EQ(Run(Request10(0x28, 2880, 1)), -1);  // starts past the end
  EXPECT_EQ(StatusOf(*h_.res), (Status{1, 5, 0x21, 0}));
}

// A request not wholly on the medium answers LBA out of range and touches
// nothing: the image keeps its size and its bytes. The medium ends where the
// geometry or the file ends, whichever comes first.
TEST_F(FloppyImageTest, RequestsNotWhollyOnTheMediumTouchNothing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    uint8_t op;
    uint32_t lba;
    uint16_t count;
  };
  // The boot sector claims 8388608 blocks but the file holds 65536 / 512 = 128, so block 127 is
  // the last one that can be used.
  const std::vector<uint8_t> large = ImageBytes(BootSector(FatKind::kFat32, 8388608), 64 * 1024);
  const Case cases[] = {
      {"write just past", Floppy144(), 0x2A, 2880, 1},
      {"write across the end", Floppy144(), 0x2A, 2879, 2},
      {"write far out", Floppy144(), 0x2A, 4000000, 1},
      {"write at the last address", Floppy144(), 0x2A, 0xFFFFFFFF, 1},
      {"empty write past", Floppy144(), 0x2A, 2881, 0},
      {"read across the end", Floppy144(), 0x28, 2872, 9},
      {"read at the last address", Floppy144(), 0x28, 0xFFFFFFFF, 2},
      {"write past a short file", large, 0x2A, 128, 1},
      {"read past a short file", large, 0x28, 127, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h_.reader.CloseDevice();
    // Writes the image afresh for each case, so damage done by one cannot hide in the next.
    OpenImage(c.image);
    // The data is complete for the count, which leaves the address as the only ground for refusal.
    EXPECT_EQ(Run(Request10(c.op, c.lba, c.count, std::vector<uint8_t>(size_t(c.count) * 512, 0xEE))), -1);
    EXPECT_EQ(StatusOf(*h_.res), (Status{1, 5, 0x21, 0}));
    EXPECT_EQ(h_.len, 0u);
    EXPECT_TRUE(ReadFileBytes(path_) == c.image);
  }
  // Works on the image of the last case, which must therefore remain the one with 128 blocks. A
  // write to its last block succeeds and does not make the file longer.
  EXPECT_EQ(Run(Request10(0x2A, 127, 1, std::vector<uint8_t>(512, 0xEE))), 0);
  std::vector<uint8_t> after = ReadFileBytes(path_);
  ASSERT_EQ(after.size(), large.size());
  EXPECT_EQ(after[127 * 512], 0xEE);
}

TEST_F(FloppyImageTest, ReadOfMoreThanTheDataAreaIsRefused) {
  // 4096-byte sectors: 64 blocks fill 262144 bytes, 65 do not fit.
  OpenImage(ImageBytes(BootSector(FatKind::kFat16, 100, 4096), 100 * 4096));
  EXPECT_EQ(Run(Request10(0x28, 0, 64)), 0);
  EXPECT_EQ(h_.len, 262144u);
  // 65 is well within the 256-block limit, so the refusal comes from the size, 65 * 4096 = 266240
  // bytes.
  EXPECT_EQ(Run(Request10(0x28, 0, 65)), -6);
}

TEST_F(FloppyImageTest, ByteOrderOtherThanZeroTakesHostOrder) {
  path_ = dir_.File("host.img");
  WriteFileBytes(path_, Floppy144());
  // The second argument selects the byte order and applies to addresses and counts in both
  // commands and answers.
  ASSERT_EQ(h_.reader.OpenDevice(path_.c_str(), 1), 0);
  Run(Request({0x00}));
  EXPECT_EQ(Run(Request({0x25})), 0);
  // The same 2879 and 512 as in the big-endian answer, lowest byte first; the expected bytes hold
  // on a little-endian host.
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x3F, 0x0B, 0, 0, 0x00, 0x02, 0, 0}));
  // Block address 1 and count 1 in host order.
  EXPECT_EQ(Run(Request({0x28, 0, 1, 0, 0, 0, 0, 1, 0})), 0);
  EXPECT_EQ(std::memcmp(h_.res->Data(), "block 1", 7), 0);
}

TEST_F(FloppyImageTest, LargeFat32BootSectorPatchedForHostAndRestoredOnWrite) {
  // A "4 GB" FAT32 disk: the boot sector claims 8388608 sectors.
  std::vector<uint8_t> boot = BootSector(FatKind::kFat32, 8388608, 512, 32, 64, 2048, 0x80);
  OpenImage(ImageBytes(boot, 64 * 1024), "usb.img");
  // The patch depends on the size the boot sector claims, since the file itself has only 64 KB.
  EXPECT_EQ(Run(Request10(0x28, 0, 1)), 0);
  std::vector<uint8_t> seen = Data();
  // Hidden sectors and drive number read as 0 and the geometry as 63 sectors and 255 heads, while
  // the file keeps its own values.
  EXPECT_EQ(wire::getLe32(&seen[28]), 0u);
  EXPECT_EQ(seen[64], 0);
  EXPECT_EQ(wire::getLe16(&seen[24]), 63);
  EXPECT_EQ(wire::getLe16(&seen[26]), 255);

  // The host writes the sector back (with one change of its own).
  seen[100] = 0x77;
  EXPECT_EQ(Run(Request10(0x2A, 0, 1, seen)), 0);
  std::vector<uint8_t> stored = ReadFileBytes(path_);
  // The four patched fields get back the values stored in the image, and the host's own change at
  // byte 100 is kept. Without the restore, a plain read and write back would alter the disk's
  // geometry.
  EXPECT_EQ(wire::getLe32(&stored[28]), 2048u);
  EXPECT_EQ(stored[64], 0x80);
  EXPECT_EQ(wire::getLe16(&stored[24]), 32);
  EXPECT_EQ(wire::getLe16(&stored[26]), 64);
  EXPECT_EQ(stored[100], 0x77);
}

TEST_F(FloppyImageTest, LargeFat16UsesDriveNumberAt36AndSmallMediaAreNotPatched) {
  std::vector<uint8_t> boot = BootSector(FatKind::kFat16, 40000, 512, 32, 16, 63, 0x80);
  OpenImage(ImageBytes(boot, 64 * 1024), "fat16.img");
  EXPECT_EQ(Run(Request10(0x28, 0, 1)), 0);
  // FAT16 keeps the drive number at offset 36, where FAT32 has it at 64.
  EXPECT_EQ(h_.res->Data()[36], 0);
  EXPECT_EQ(wire::getLe16(h_.res->Data() + 26), 255);

  CFloppyImgFileReader small;
  std::string p = dir_.File("small.img");
  // 16064 sectors is one less than 255 * 63 = 16065, a single cylinder of the patched geometry.
  // This image must be shown as it is, with 16 heads and drive number 0x80.
  WriteFileBytes(p, ImageBytes(BootSector(FatKind::kFat16, 16064, 512, 32, 16, 63, 0x80), 64 * 1024));
  ASSERT_EQ(small.OpenDevice(p.c_str(), 0), 0);
  // Uses up the first -3, which is why the result is not checked.
  small.ExecuteSCSICmd(Request({0}).get(), h_.res.get(), &h_.len);
  auto req = Request10(0x28, 0, 1);
  EXPECT_EQ(small.ExecuteSCSICmd(req.get(), h_.res.get(), &h_.len), 0);
  EXPECT_EQ(h_.res->Data()[36], 0x80);
  EXPECT_EQ(wire::getLe16(h_.res->Data() + 26), 16);
}

TEST_F(FloppyImageTest, WriteStoresDataOnlyWhenItWasReceived) {
  OpenImage(Floppy144());
  std::vector<uint8_t> block(512, 0xAB);
  EXPECT_EQ(Run(Request10(0x2A, 3, 1, block)), 0);
  EXPECT_EQ(h_.len, 0u);
  // Serves as the reference for the refused write below, so it must be read after block 3 was
  // stored.
  std::vector<uint8_t> stored = ReadFileBytes(path_);
  EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 3 * 512, stored.begin() + 4 * 512), block);

  // Two blocks announced, one received: nothing is written.
  std::vector<uint8_t> other(512, 0xCD);
  EXPECT_EQ(Run(Request10(0x2A, 5, 2, other)), -6);
  EXPECT_EQ(ReadFileBytes(path_), stored);
  EXPECT_EQ(Run(Request10(0x2A, 0, 257)), -6);
  // A write of no blocks writes nothing.
  EXPECT_EQ(Run(Request10(0x2A, 2, 0)), 0);
}

TEST_F(FloppyImageTest, ReadOnlyImages) {
  OpenImage(Floppy144());
  std::vector<uint8_t> block(512, 1);
  {
    // Stands in only inside this block. The image is not one of its devices, so opens that are not
    // told to fail still reach the real file. Injecting failures after OpenDevice works because
    // the reader opens the image again for each command.
    FakeMediaOs os;
    os.FailOpen(path_, EROFS, true);
    // EROFS means write protected, while EACCES is reported as a failed open.
    EXPECT_EQ(Run(Request10(0x2A, 1, 1, block)), -13);
    EXPECT_EQ(StatusOf(*h_.res), (Status{1, 7, 0x27, 0}));
    os.FailOpen(path_, EACCES, true);
    EXPECT_EQ(Run(Request10(0x2A, 1, 1, block)), -5);
    // Replaces the entry for the same path, and now opens for reading fail too, so even the
    // capacity command cannot be answered.
    os.FailOpen(path_, EACCES, false);
    EXPECT_EQ(Run(Request({0x25})), -5);
  }
  // The fake is gone and the file can be written again, so this refusal comes from the reader's
  // record alone.
  SetImageReadOnly(0, &h_.reader.Record());
  EXPECT_EQ(Run(Request10(0x2A, 1, 1, block)), -13);
  EXPECT_EQ(ReadFileBytes(path_), Floppy144());
}

TEST_F(FloppyImageTest, FailedOrPartialWriteIsAnError) {
  // Destroyed before the fixture's reader, which is why no fake descriptor may be left open at the
  // end.
  FakeMediaOs os;
  FakeDevice& dev = os.AddDevice("/dev/sdz");
  dev.data = Floppy144();
  ASSERT_EQ(h_.reader.OpenDevice("/dev/sdz", 0), 0);
  Run(Request({0}));
  std::vector<uint8_t> blocks(1024, 0x5C);
  // 1024 bytes at 100 per call take 11 calls, the last one for 24 bytes.
  dev.writeLimit = 100;  // short writes are continued
  EXPECT_EQ(Run(Request10(0x2A, 1, 2, blocks)), 0);
  // The last byte of block 2, followed by the first byte of block 3, shows that the continued
  // write stopped exactly where it should.
  EXPECT_EQ(dev.data[512 + 1023], 0x5C);
  EXPECT_EQ(dev.data[512 + 1024], 'b');  // "block 3" untouched
  dev.writeBudget = 700;                 // the medium stops taking data
  // Only 700 of the 1024 bytes are taken, so the write must fail rather than report success for a
  // part.
  EXPECT_EQ(Run(Request10(0x2A, 4, 2, blocks)), -4);
  EXPECT_EQ(StatusOf(*h_.res), (Status{1, 3, 0x11, 0}));
  dev.writeErrno = EIO;
  EXPECT_EQ(Run(Request10(0x2A, 4, 1, blocks)), -4);
  EXPECT_EQ(os.OpenFakeFds(), 0);
}

TEST_F(FloppyImageTest, ModeSensePage5) {
  OpenImage(Floppy144());
  EXPECT_EQ(Run(Request({0x5A, 0, 0x05})), 0);
  std::vector<uint8_t> d = Data();
  ASSERT_EQ(d.size(), 40u);
  std::vector<uint8_t> want(40, 0);
  // The length leaves out its own two bytes: 40 - 2 = 38. The total is an 8-byte header, 2 bytes
  // of page header and the 30 bytes announced by 0x1E.
  want[1] = 38;
  want[2] = 0x94;
  want[8] = 5;
  want[9] = 0x1E;
  // 0x01F4 is the data rate, 500 kbit/s.
  want[10] = 0x01;
  want[11] = 0xF4;
  want[12] = 2;
  want[13] = 18;
  want[14] = 0x02;
  want[15] = 0x00;
  want[16] = 0;
  // 2880 blocks / (2 * 18) = 80 cylinders.
  want[17] = 80;
  want[27] = 5;
  want[28] = 30;
  // 0x012C is 300 revolutions per minute.
  want[36] = 0x01;
  want[37] = 0x2C;
  EXPECT_EQ(d, want);
  EXPECT_EQ(Run(Request({0x5A, 0, 0xC5})), 0);  // page control bits are ignored
  // 0x3F asks for all pages, which is refused like a page the reader does not have.
  EXPECT_EQ(Run(Request({0x5A, 0, 0x3F})), -9);
  EXPECT_EQ(h_.len, 0u);
}

TEST_F(FloppyImageTest, ModeSenseLargeAndZeroGeometry) {
  OpenImage(ImageBytes(BootSector(FatKind::kFat32, 8388608, 512, 32, 64), 8192), "big.img");
  EXPECT_EQ(Run(Request({0x5A, 0, 0x05})), 0);
  std::vector<uint8_t> d = Data();
  EXPECT_EQ(d[2], 0);
  EXPECT_EQ(d[10], 0xF0);
  EXPECT_EQ(d[11], 0x00);
  // A large disk answers with 255 heads and 63 sectors instead of the 64 and 32 in its boot
  // sector, and has no motor delay. The cylinders are rounded down: 8388608 / 16065 = 522.
  EXPECT_EQ(d[12], 255);
  EXPECT_EQ(d[13], 63);
  EXPECT_EQ(wire::getBe16(&d[16]), uint16_t(8388608 / (255 * 63)));
  EXPECT_EQ(d[27], 0);

  CFloppyImgFileReader z;
  std::string p = dir_.File("zero.img");
  // Zero heads and zero sectors would make the cylinder calculation divide by 0. Both count as 1,
  // which gives 1000 / (1 * 1) = 1000 cylinders.
  WriteFileBytes(p, ImageBytes(BootSector(FatKind::kFat12, 1000, 512, 0, 0), 8192));
  ASSERT_EQ(z.OpenDevice(p.c_str(), 0), 0);
  z.ExecuteSCSICmd(Request({0}).get(), h_.res.get(), &h_.len);
  auto req = Request({0x5A, 0, 0x05});
  EXPECT_EQ(z.ExecuteSCSICmd(req.get(), h_.res.get(), &h_.len), 0);
  EXPECT_EQ(h_.res->Data()[12], 1);
  EXPECT_EQ(h_.res->Data()[13], 1);
  EXPECT_EQ(wire::getBe16(h_.res->Data() + 16), 1000);
}

TEST_F(FloppyImageTest, FormatCapacitiesWhenTheImageBecameUnreadable) {
  OpenImage(Floppy144());
  // The file shrinks while the reader has it open; the next command must notice this instead of
  // relying on the size found at opening.
  WriteFileBytes(path_, std::vector<uint8_t>(10, 0));  // cut below one sector
  EXPECT_EQ(Run(Request({0x23})), -7);
  // The capacity list is returned even with the error, its descriptor byte changed from 2 to 3,
  // whereas command 0x25 returns no data.
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 0, 0, 8, 0, 0, 0x0B, 0x40, 0x03, 0x00, 0x02, 0x00}));
  EXPECT_EQ(Run(Request({0x25})), -7);
  EXPECT_EQ(h_.len, 0u);
}

TEST_F(FloppyImageTest, CopyOperations) {
  OpenImage(Floppy144());
  std::string copy = dir_.File("copy.img");
  EXPECT_EQ(h_.reader.CreateFloppyImage(copy.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(copy), Floppy144());
  std::vector<uint8_t> other(1474560, 0x42);
  std::string src = dir_.File("src.img");
  WriteFileBytes(src, other);
  // The source has exactly the size of the open image and replaces all of its bytes.
  EXPECT_EQ(h_.reader.LoadFromImage(src.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(path_), other);
  EXPECT_EQ(h_.reader.LoadFromImage(dir_.File("none").c_str()), -14);
  EXPECT_EQ(h_.reader.CreateFloppyImage((dir_.path() + "/no/such/dir").c_str()), -14);
  CFloppyImgFileReader closed;
  // Without an open image both directions give -5, although the source file exists.
  EXPECT_EQ(closed.LoadFromImage(src.c_str()), -5);
  EXPECT_EQ(closed.CreateFloppyImage(copy.c_str()), -5);
  // An image reader has no drives to list, so a null buffer of size 0 is enough.
  EXPECT_EQ(closed.ListFloppyDrives(nullptr, 0), 0);
}

TEST(FatTests, Fat32AndFat16Marks) {
  std::vector<uint8_t> b(512, 0);
  EXPECT_FALSE(IsFSFAT32(b.data()));
  EXPECT_FALSE(IsFSFAT16(b.data()));
  b[38] = 0x28;
  EXPECT_TRUE(IsFSFAT16(b.data()));
  // The FAT16 mark at byte 38 is still set, but a FAT32 mark at byte 66 takes precedence.
  b[66] = 0x29;
  EXPECT_TRUE(IsFSFAT32(b.data()));
  EXPECT_FALSE(IsFSFAT16(b.data()));
  uint8_t buf[7];
  // Odd offsets exercise access without alignment. The two values overlap in bytes 3 and 4, so the
  // first must be read back before the second is written.
  fd_write_unaligned_int32(buf + 1, 0x11223344);
  EXPECT_EQ(fd_read_unaligned_int32(buf + 1), 0x11223344u);
  fd_write_unaligned_int16(buf + 3, 0xBEEF);
  EXPECT_EQ(fd_read_unaligned_int16(buf + 3), 0xBEEF);
}

// The floppy/USB drive reader against in-memory drives.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "LIBFLOPPY/src/Linux/LinuxFloppyReader.h"
#include "tests/fake_media_os.h"
#include "tests/media_images.h"

namespace {

// Sends SCSI commands and whole-disk copies through the Linux floppy and USB drive reader while
// the drives themselves exist only in memory. The fixture provides one 1.44 MB floppy at /dev/fd0,
// and the tests change its fields between commands to play a disk change, a failing driver or a
// write-protected disk. A command goes through Run, which returns the reader's result code; the
// sense status, answer bytes and length are then read from the harness. The first command after
// opening is answered with medium changed (-3), so command tests begin with OpenDrive, which uses
// up that answer.
const Status kChanged{1, 6, 0x28, 0};

// Splits names that lie end to end, each closed by a NUL, as ListFloppyDrives stores them. The
// count must not exceed the names really stored, because the walk has no other end mark.
std::vector<std::string> Names(const char* list, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    out.emplace_back(list);
    list += out.back().size() + 1;
  }
  return out;
}

// Members are destroyed in reverse order, so the reader in h_ goes before the fake system in os_
// that it runs on.
class FloppyDriveTest : public testing::Test {
 protected:
  void SetUp() override {
    // The drive state is static and outlives a reader, so without this reset a test could start
    // with what an earlier one left behind.
    CLinuxFloppyReader::ResetDriveState();
    FakeDevice& fd0 = os_.AddDevice("/dev/fd0");
    fd0.data = ImageBytes(BootSector(FatKind::kFat12, 2880), 1474560);
    // The pointer stays valid when a test adds more drives, because std::map does not move its
    // elements.
    fd0_ = &fd0;
  }
  // Opens the reader and answers the first command (-3).
  void OpenDrive(const char* path = "/dev/fd0") {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_EQ(h_.reader.OpenDevice(path, 0), 0);
    EXPECT_EQ(Run(Request({0x25})), -3);
    EXPECT_EQ(StatusOf(*h_.res), kChanged);
  }
  int Run(std::unique_ptr<IUSB_SCSI_PACKET> req) {
    int r = h_.Run(std::move(req));
    // Checked after every command, since the reader is to open the device anew for each one and
    // close it on the error paths too.
    EXPECT_EQ(os_.OpenFakeFds(), 0) << "device left open after a command";
    return r;
  }
  std::vector<uint8_t> Data() const { return h_.Data(); }

  FakeMediaOs os_;
  FakeDevice* fd0_ = nullptr;
  Harness<CLinuxFloppyReader> h_;
};

// A 4 GB FAT32 USB disk on /dev/sdb that the drive list names.
FakeDevice& AddUsbDisk(FakeMediaOs& os) {
  FakeDevice& d = os.AddDevice("/dev/sdb");
  // The last four arguments are 32 sectors per track, 64 heads, 2048 hidden sectors and drive
  // number 0x80, the values the boot sector tests look for after a restore.
  d.data = ImageBytes(BootSector(FatKind::kFat32, 8388608, 512, 32, 64, 2048, 0x80), 64 * 1024);
  // The product is 4294967296, one more than 32 bits can hold, so it is computed in 64 bits. Only
  // the first 64 KB have stored bytes.
  d.size = uint64_t(8388608) * 512;
  d.sectors = 8388608;
  // OpenDevice accepts only paths in the drive list, and this output is what puts /dev/sdb there.
  os.SetPipeline("/sys/block", "\nsdb\n");
  return d;
}

}  // namespace

TEST_F(FloppyDriveTest, DriveListFromDriversAndPipelines) {
  os_.AddDevice("/dev/fd1").driveType = "H1200";  // not a 1.44 MB drive
  os_.AddDevice("/dev/fd3");
  os_.SetPipeline("Type: ", "Direct-Access\nCD-ROM\nDirect-Access\nSequential-Access\nDirect-Access\n");
  os_.SetPipeline("Attached: ", "Yes\nYes\nNo\nYes\n");
  os_.SetPipeline("Protocol: ",
                  "/proc/scsi/usb-storage/1:   Protocol: Transparent SCSI\n"
                  "/proc/scsi/usb-storage/2:   Protocol: Uniform Floppy Interface (UFI)\n"
                  "/proc/scsi/usb-storage/3:   Protocol: Uniform Floppy Interface (UFI)\n"
                  "/proc/scsi/usb-storage/4:   Protocol: Uniform Floppy Interface (UFI)\n");
  // The blank lines must not produce names, and sdxyz1 and hda must not be listed either. The
  // drives found here come last in the list, after the fd drives and those from the /proc output.
  os_.SetPipeline("/sys/block", "\nsda\n\n\n\nsdc1\n\nsdd\nsdxyz1\nhda\n");
  char list[1024];
  int n = h_.reader.ListFloppyDrives(list, sizeof list);
  // Line 0 is a disk (letter a), line 1 an attached UFI floppy (sdb), line 2
  // a floppy not attached (nothing), line 3 an attached floppy (sdc).
  EXPECT_EQ(Names(list, n), (std::vector<std::string>{"/dev/fd0", "/dev/fd3", "/dev/sdb", "/dev/sdc", "/dev/sda",
                                                      "/dev/sdc1", "/dev/sdd"}));
}

TEST_F(FloppyDriveTest, DriveListWithoutPipelinesAndWithinTheBuffer) {
  // A pipeline that cannot start costs only its own drives: the message goes to stdout and
  // /dev/fd0 is still listed.
  os_.FailPipeline("/sys/block");
  testing::internal::CaptureStdout();
  char list[1024];
  int n = h_.reader.ListFloppyDrives(list, sizeof list);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error popen\n");
  EXPECT_EQ(Names(list, n), (std::vector<std::string>{"/dev/fd0"}));
  // "/dev/fd0" takes 9 bytes with its NUL and a second name would bring that to 18, so 12 bytes
  // hold one whole name. The count covers only names that were stored.
  char tiny[12];
  os_.AddDevice("/dev/fd1");
  EXPECT_EQ(h_.reader.ListFloppyDrives(tiny, sizeof tiny), 1);  // "/dev/fd1" does not fit too
}

TEST_F(FloppyDriveTest, OpenOnlyListedDrives) {
  testing::internal::CaptureStderr();
  // The name must match a list entry in full, so "fd0" without its directory fails just like a
  // drive that is absent. The 300-character name gets its own code, -10.
  EXPECT_EQ(h_.reader.OpenDevice("fd0", 0), -5);
  EXPECT_EQ(h_.reader.OpenDevice("/dev/fd1", 0), -5);
  EXPECT_EQ(h_.reader.OpenDevice(std::string(300, 'x').c_str(), 0), -10);
  std::string err = testing::internal::GetCapturedStderr();
  // The match stops at the colon before the line number, so edits to the reader's source do not
  // break it.
  EXPECT_NE(err.find("CRITICAL][dunacli/LIBFLOPPY/src/Linux/LinuxFloppyReader.cpp:"), std::string::npos) << err;
  EXPECT_NE(err.find("]Invalid Floppy Device\n"), std::string::npos);
  OpenDrive();
  // The first capture has already been collected; googletest allows only one stderr capture at a
  // time.
  testing::internal::CaptureStderr();
  EXPECT_EQ(h_.reader.OpenDevice("/dev/fd0", 0), -12);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Device is already in open state"), std::string::npos);
}

TEST_F(FloppyDriveTest, FirstCommandAndDiskChangeOrder) {
  OpenDrive();
  EXPECT_EQ(Run(Request({0x00})), 0);
  EXPECT_EQ(Run(Request({0x25})), 0);
  // The answer is big-endian: the last block address 2879 (0x0B3F), not the count 2880, then the
  // block size 512 (0x0200).
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x00, 0x00, 0x0B, 0x3F, 0x00, 0x00, 0x02, 0x00}));
  // A generation other than the one last seen means a new disk. It is reported once, and the
  // following command works normally.
  fd0_->generation = 5;  // the disk was changed
  EXPECT_EQ(Run(Request({0x00})), -3);
  EXPECT_EQ(Run(Request({0x00})), 0);
  h_.reader.CloseDevice();
  EXPECT_EQ(Run(Request({0x00})), -5);
  EXPECT_EQ(StatusOf(*h_.res), (Status{1, 2, 0x3A, 0}));
}

// With bit 2 set the size is 512 whatever the other bits say, so 0x3C gives 512 where 0x38 gives
// 256. Otherwise bits 3 to 5 form a code and the size is 128 << ((code + 2) % 8): 0x28 has code 5,
// which gives 128 << 7 = 16384.
TEST_F(FloppyDriveTest, BlockSizeFromRateByte) {
  struct Case {
    uint8_t rate;
    uint32_t blockSize;
  } cases[] = {{0x04, 512},   {0x00, 512}, {0x08, 1024}, {0x10, 2048},
               {0x28, 16384}, {0x30, 128}, {0x38, 256},  {0x3C, 512}};
  OpenDrive();
  for (const Case& c : cases) {
    // A new rate alone is no disk change, so the command succeeds, and it must report the new size
    // at once rather than a remembered one.
    fd0_->rate = c.rate;
    EXPECT_EQ(Run(Request({0x25})), 0);
    EXPECT_EQ(wire::getBe32(h_.res->Data() + 4), c.blockSize) << int(c.rate);
  }
}

TEST_F(FloppyDriveTest, FormatCapacitiesFailureMakesNextCommandMediumChanged) {
  OpenDrive();
  EXPECT_EQ(Run(Request({0x23})), 0);
  // This answer holds the block count 2880 (0x0B40), unlike command 0x25, which gives the last
  // address.
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 0, 0, 8, 0, 0, 0x0B, 0x40, 0x02, 0, 0x02, 0}));
  fd0_->paramsFail = true;  // no disk in the drive
  EXPECT_EQ(Run(Request({0x23})), -5);
  // The capacity list is delivered although the command fails; its descriptor byte changes from 2
  // to 3.
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 0, 0, 8, 0, 0, 0x0B, 0x40, 0x03, 0, 0x02, 0}));
  fd0_->paramsFail = false;
  // The failure also makes the reader forget the disk, so the next command that finds one reports
  // it as changed.
  EXPECT_EQ(Run(Request({0x00})), -3);
  EXPECT_EQ(Run(Request({0x00})), 0);
  fd0_->pollFails = true;
  EXPECT_EQ(Run(Request({0x25})), -5);
}

TEST_F(FloppyDriveTest, ReadLimits) {
  OpenDrive();
  EXPECT_EQ(Run(Request10(0x28, 7, 1)), 0);
  EXPECT_EQ(std::memcmp(h_.res->Data(), "block 7", 7), 0);
  // One request may carry at most 256 blocks; a count of 0 is valid and returns no data.
  EXPECT_EQ(Run(Request10(0x28, 0, 257)), -6);
  EXPECT_EQ(Run(Request10(0x28, 0, 0)), 0);
  EXPECT_EQ(h_.len, 0u);
  EXPECT_EQ(Run(Request10(0x28, 2879, 2)), -1);  // runs past the end: nothing is read
  EXPECT_EQ(h_.len, 0u);
  EXPECT_EQ(Run(Request10(0x28, 2880, 1)), -1);
  fd0_->readErrno = EIO;
  EXPECT_EQ(Run(Request10(0x28, 1, 1)), -4);
  EXPECT_EQ(Run(Request({0x12})), -9);
  // Reads still fail with EIO at this point, so these three commands must succeed without reading
  // the disk.
  for (uint8_t op : {0x04, 0x1B, 0x1E}) EXPECT_EQ(Run(Request({op})), 0);
  fd0_->rate = 0x18;  // 4096-byte blocks: 65 of them do not fit one answer
  fd0_->readErrno = 0;
  EXPECT_EQ(Run(Request({0x00})), 0);
  // 65 blocks are far below the 256-block limit; it is their 266240 bytes that exceed the data
  // area.
  EXPECT_EQ(Run(Request10(0x28, 0, 65)), -6);
}

TEST_F(FloppyDriveTest, WriteCases) {
  OpenDrive();
  std::vector<uint8_t> block(512, 0xA5);
  EXPECT_EQ(Run(Request10(0x2A, 9, 1, block)), 0);
  EXPECT_EQ(std::vector<uint8_t>(fd0_->data.begin() + 9 * 512, fd0_->data.begin() + 10 * 512), block);
  std::vector<uint8_t> before = fd0_->data;
  // The command announces 1024 bytes but only 512 came with it, so it is refused before anything
  // is written.
  EXPECT_EQ(Run(Request10(0x2A, 9, 2, block)), -6);  // less data than announced
  EXPECT_EQ(Run(Request10(0x2A, 0, 257)), -6);
  // Writes go through 64 bytes at a time until 300 bytes are used up, short of the 512 needed.
  // What was stored by then stays on the disk.
  fd0_->writeLimit = 64;
  fd0_->writeBudget = 300;
  EXPECT_EQ(Run(Request10(0x2A, 10, 1, std::vector<uint8_t>(512, 1))), -4);  // partial write
  fd0_->writeBudget = SIZE_MAX;
  fd0_->readOnly = true;
  // EROFS on opening is reported as write protected, while EACCES below counts as an ordinary open
  // failure (-5).
  EXPECT_EQ(Run(Request10(0x2A, 11, 1, block)), -13);
  EXPECT_EQ(StatusOf(*h_.res), (Status{1, 7, 0x27, 0}));
  fd0_->readOnly = false;
  fd0_->openErrno = EACCES;
  EXPECT_EQ(Run(Request10(0x2A, 11, 1, block)), -5);
  fd0_->openErrno = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    // Skips only the 300 bytes that the partial write may have changed. The snapshot was taken
    // after block 9 was written, so that block is compared too.
    if (i < 10 * 512 || i >= 10 * 512 + 300) {
      ASSERT_EQ(fd0_->data[i], before[i]) << i;
    }
  }
}

// A request not wholly on the medium answers LBA out of range and touches
// nothing, however far out it reaches.
TEST_F(FloppyDriveTest, RequestsNotWhollyOnTheMediumTouchNothing) {
  struct Case {
    uint8_t op;
    uint32_t lba;
    uint16_t count;
  };
  // Adding the count to 0xFFFFFFFF in 32 bits would wrap to a small number and look valid. A count
  // of 0 is refused as well when its address, 2881, lies beyond the end.
  const Case cases[] = {{0x2A, 2880, 1}, {0x2A, 2879, 2}, {0x2A, 4000000, 1}, {0x2A, 0xFFFFFFFF, 1},
                        {0x2A, 2881, 0}, {0x28, 2880, 1}, {0x28, 2872, 9},    {0x28, 0xFFFFFFFF, 2}};
  OpenDrive();
  const std::vector<uint8_t> before = fd0_->data;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.op) << " at " << c.lba << " count " << c.count);
    // The full amount of data is sent, so the -1 cannot be mistaken for the -6 given when data is
    // missing.
    EXPECT_EQ(Run(Request10(c.op, c.lba, c.count, std::vector<uint8_t>(size_t(c.count) * 512, 0xEE))), -1);
    EXPECT_EQ(StatusOf(*h_.res), (Status{1, 5, 0x21, 0}));
    EXPECT_EQ(h_.len, 0u);
  }
  EXPECT_TRUE(fd0_->data == before);
  // The last block itself is on the medium.
  EXPECT_EQ(Run(Request10(0x2A, 2879, 1, std::vector<uint8_t>(512, 0xEE))), 0);
  EXPECT_EQ(fd0_->data[2879 * 512], 0xEE);
}

TEST_F(FloppyDriveTest, UsbDiskBootSectorPatchAndRestore) {
  FakeDevice& sdb = AddUsbDisk(os_);
  OpenDrive("/dev/sdb");
  EXPECT_EQ(Run(Request10(0x28, 0, 1)), 0);
  std::vector<uint8_t> seen = Data();
  // The host sees 255 heads, 63 sectors per track, no hidden sectors and drive number 0 in place
  // of the stored values.
  EXPECT_EQ(wire::getLe16(&seen[26]), 255);
  EXPECT_EQ(wire::getLe16(&seen[24]), 63);
  EXPECT_EQ(wire::getLe32(&seen[28]), 0u);
  EXPECT_EQ(seen[64], 0);
  seen[200] = 0x99;
  EXPECT_EQ(Run(Request10(0x2A, 0, 1, seen)), 0);
  // Writing block 0 puts the disk's own values back into the patched fields and keeps the host's
  // change at byte 200.
  EXPECT_EQ(wire::getLe16(&sdb.data[26]), 64);
  EXPECT_EQ(wire::getLe16(&sdb.data[24]), 32);
  EXPECT_EQ(wire::getLe32(&sdb.data[28]), 2048u);
  EXPECT_EQ(sdb.data[64], 0x80);
  EXPECT_EQ(sdb.data[200], 0x99);

  EXPECT_EQ(Run(Request({0x5A, 0, 0x05})), 0);
  EXPECT_EQ(h_.res->Data()[12], 255);
  EXPECT_EQ(h_.res->Data()[13], 63);
  EXPECT_EQ(h_.res->Data()[2], 0);
}

TEST_F(FloppyDriveTest, WriteOfBlockZeroIsRefusedWhenTheCurrentOneCannotBeRead) {
  FakeDevice& sdb = AddUsbDisk(os_);
  OpenDrive("/dev/sdb");
  EXPECT_EQ(Run(Request10(0x28, 0, 1)), 0);
  std::vector<uint8_t> seen = Data();
  std::vector<uint8_t> before = sdb.data;
  // The values to restore come from the block now on the disk. If it cannot be read, writing would
  // store the patched geometry for good, so the write is refused.
  sdb.readErrno = EIO;
  EXPECT_EQ(Run(Request10(0x2A, 0, 1, seen)), -4);
  EXPECT_EQ(sdb.data, before);
}

TEST_F(FloppyDriveTest, ModeSense144FromBootSector) {
  OpenDrive();
  EXPECT_EQ(Run(Request({0x5A, 0, 0x05})), 0);
  std::vector<uint8_t> d = Data();
  ASSERT_EQ(d.size(), 40u);
  EXPECT_EQ(d[2], 0x94);
  EXPECT_EQ(d[10], 0x01);
  EXPECT_EQ(d[11], 0xF4);
  EXPECT_EQ(d[12], 2);
  EXPECT_EQ(d[13], 18);
  // 2880 blocks / (2 heads * 18 sectors) = 80 cylinders.
  EXPECT_EQ(wire::getBe16(&d[16]), 80);
  EXPECT_EQ(d[27], 5);
  EXPECT_EQ(d[28], 30);
  EXPECT_EQ(Run(Request({0x5A, 0, 0x08})), -9);
  // The geometry in this page is taken from the boot sector, so a read error fails the command.
  fd0_->readErrno = EIO;
  EXPECT_EQ(Run(Request({0x5A, 0, 0x05})), -4);
}

namespace {
// Counts chunks and can ask for a cancel in the middle of a copy.
class CountingReader : public CLinuxFloppyReader {
 public:
  // With cancelAfter at -1 the comparison never matches, because writes counts up from 1.
  int writes = 0, reads = 0, cancelAfter = -1;
  int WriteFloppy(uint32_t lba, uint32_t count, const uint8_t* data) override {
    // The chunk that asks for the cancel is still written, since the base call follows.
    if (++writes == cancelAfter) RequestCancel();
    return CLinuxFloppyReader::WriteFloppy(lba, count, data);
  }
  int ReadFloppy(uint32_t lba, uint32_t count, uint32_t* got, uint8_t* buf) override {
    ++reads;
    return CLinuxFloppyReader::ReadFloppy(lba, count, got, buf);
  }
};
}  // namespace

TEST_F(FloppyDriveTest, CopiesBetweenDriveAndFile) {
  TempDir dir;
  CountingReader r;
  EXPECT_EQ(r.LoadFromImage("x"), -5);
  // The copies run without the first -3 being taken by a command beforehand.
  ASSERT_EQ(r.OpenDevice("/dev/fd0", 0), 0);
  std::string out = dir.File("out.img");
  EXPECT_EQ(r.CreateFloppyImage(out.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(out), fd0_->data);
  // 2880 blocks in 4 reads make chunks of 720 blocks.
  EXPECT_EQ(r.reads, 4);
  EXPECT_EQ(r.Progress(), 100);

  std::vector<uint8_t> image(1474560, 0x3C);
  std::string in = dir.File("in.img");
  WriteFileBytes(in, image);
  EXPECT_EQ(r.LoadFromImage(in.c_str()), 0);
  EXPECT_EQ(fd0_->data, image);
  EXPECT_EQ(r.writes, 4);

  // The counter is not reset between copies: the first one used writes 1 to 4, so write 6 is the
  // second chunk here.
  r.cancelAfter = 6;  // the second chunk of the next copy
  WriteFileBytes(in, std::vector<uint8_t>(1474560, 0x11));
  EXPECT_EQ(r.LoadFromImage(in.c_str()), -18);
  // Two chunks of 720 blocks are done, and dividing by the last block address gives 144000 / 2879
  // = 50.
  EXPECT_EQ(r.Progress(), 1440 * 100 / 2879);

  WriteFileBytes(in, std::vector<uint8_t>(1000, 0));
  EXPECT_EQ(r.LoadFromImage(in.c_str()), -17);
  EXPECT_EQ(r.LoadFromImage(dir.File("none").c_str()), -14);
  EXPECT_EQ(r.CreateFloppyImage((dir.path() + "/no/dir").c_str()), -14);
  fd0_->rate = 0x08;  // 1024-byte blocks
  EXPECT_EQ(r.CreateFloppyImage(out.c_str()), -6);
  fd0_->rate = 0x04;
  fd0_->readErrno = EIO;
  EXPECT_EQ(r.CreateFloppyImage(out.c_str()), -4);
}

TEST_F(FloppyDriveTest, CopiesEndOnTinyMedia) {
  TempDir dir;
  // These sizes strain the progress formula used above: one block would make its divisor 0, and
  // two blocks would give 2 * 100 / 1 = 200. The copy must still finish at 100.
  for (uint32_t blocks : {1u, 2u, 3u, 5u}) {
    SCOPED_TRACE(blocks);
    CLinuxFloppyReader::ResetDriveState();
    // The driver's sector count and the stored bytes are separate fields and must be changed
    // together.
    fd0_->sectors = blocks;
    fd0_->data.assign(blocks * 512, uint8_t(blocks));
    CLinuxFloppyReader r;
    ASSERT_EQ(r.OpenDevice("/dev/fd0", 0), 0);
    std::string out = dir.File("tiny.img");
    EXPECT_EQ(r.CreateFloppyImage(out.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(out), fd0_->data);
    EXPECT_EQ(r.Progress(), 100);
    WriteFileBytes(out, std::vector<uint8_t>(blocks * 512, 0xEE));
    EXPECT_EQ(r.LoadFromImage(out.c_str()), 0);
    EXPECT_EQ(fd0_->data, std::vector<uint8_t>(blocks * 512, 0xEE));
  }
}

// Boot sector and geometry, devices and the device manager, and media access
// against image files and a fake of the drive requests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "common/testing/require.h"
#include "common/byteorder.h"
#include "rovcli/src/BootSector.h"
#include "rovcli/src/Devices.h"
#include "rovcli/src/LinuxVMProvider.h"
#include "rovcli/src/RovError.h"
#include "rovcli/src/RovcliAPP.h"
#include "rovcli/tests/PeerHarness.h"

using namespace rov;

namespace {

// Builds a sector that starts with a jump (EB 3C 90) and holds little-endian 16-bit values at 22,
// 24 and 26. All other bytes stay zero, so there is no 55 AA at the end; the table below still
// expects the kind BPB.
std::vector<uint8_t> bpbSector(int sectorsPerTrack, int heads, int sectorsPerFat = 9) {
  std::vector<uint8_t> s(512, 0);
  s[0] = 0xEB;
  s[1] = 0x3C;
  s[2] = 0x90;
  wire::putLe16(&s[22], uint16_t(sectorsPerFat));
  wire::putLe16(&s[24], uint16_t(sectorsPerTrack));
  wire::putLe16(&s[26], uint16_t(heads));
  return s;
}

// Fills one 16-byte partition entry. The index must be 0 to 3: entry 3 ends at byte 510, where the
// 55 AA mark begins. The mask keeps the two high cylinder bits out of the sector byte, and the
// start head, sector and cylinder stay zero.
void putEntry(std::vector<uint8_t>& s, int index, uint32_t start, uint32_t count, int endHead, int endSector) {
  uint8_t* e = &s[446 + 16 * index];
  e[4] = 0x0C;
  e[5] = uint8_t(endHead);
  e[6] = uint8_t(endSector & 0x3F);
  wire::putLe32(e + 8, start);
  wire::putLe32(e + 12, count);
}

// An MBR with the 55 AA mark and no partitions; putEntry adds them. The first byte is 0x33 and not
// the 0xEB of bpbSector, so the two kinds can be told apart.
std::vector<uint8_t> mbrSector() {
  std::vector<uint8_t> s(512, 0);
  s[0] = 0x33;
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

}  // namespace

TEST(BootSector, GeometryTable) {
  struct Case {
    const char* what;
    std::vector<uint8_t> sector;
    uint64_t countIn;
    bool set;
    Geometry want;
    uint64_t countOut;
    const char* kind;
  };
  auto usb = mbrSector();
  // End head 254 means 255 heads, so the cylinders are (2048 + 7000000) / 255 / 63 = 435, rounded
  // down. Entry 0 stays empty and has to be passed over.
  putEntry(usb, 1, 2048, 7000000, 254, 63);
  auto huge = mbrSector();
  // With 255 heads and 63 sectors this would need 1027 cylinders, more than the 1024 that CHS can
  // address. The expected answer is 16383/16/63 instead, whose product is exactly 16514064.
  putEntry(huge, 0, 63, 16514064, 254, 63);
  auto none = mbrSector();
  auto zeroSectors = mbrSector();
  // The end sector serves as the sectors per track, a divisor, so zero must give no geometry.
  putEntry(zeroSectors, 0, 63, 1000, 15, 0);
  auto negative = mbrSector();
  // 0x80000000 has the top bit set and is negative as a signed 32-bit number.
  putEntry(negative, 0, 0x80000000u, 100, 15, 63);
  // For a BPB the cylinders come from the incoming count: 2880 / 2 / 18 = 80 and 1000000 / 255 /
  // 63 = 62. A FAT size of 300 puts a non-zero value in the second byte at offset 22 too.
  const Case cases[] = {
      {"1.44 MB floppy", bpbSector(18, 2), 2880, true, {80, 2, 18, 0}, 2880, "BPB"},
      {"FAT16, FAT above 255", bpbSector(63, 255, 300), 1000000, true, {62, 255, 63, 0}, 1000000, "BPB"},
      {"USB key, second entry", usb, 9999999, true, {435, 255, 63, 2048}, 7000000, "MBR"},
      {"beyond CHS", huge, 20000000, true, {16383, 16, 63, 63}, 16514064, "MBR"},
      {"NOG", std::vector<uint8_t>(512, 0), 77, false, {}, 77, "NOG"},
      {"BPB without heads", bpbSector(18, 0), 2880, false, {}, 2880, "BPB"},
      {"BPB without sectors", bpbSector(0, 2), 2880, false, {}, 2880, "BPB"},
      {"MBR without partition", none, 100, false, {}, 100, "MBR"},
      {"MBR end sector 0", zeroSectors, 100, false, {}, 100, "MBR"},
      {"MBR negative start", negative, 100, false, {}, 100, "MBR"},
  };
  for (const Case& c : cases) {
    BootSector b(c.sector.data(), TYPE_FLOPPY);
    EXPECT_EQ(b.getKind(), c.kind) << c.what;
    Geometry g;
    // The count goes in as the size of the medium and comes out as the size of the partition when
    // an MBR entry is used. When no geometry is found it must come back unchanged.
    uint64_t count = c.countIn;
    EXPECT_EQ(b.getGeometry(count, g), c.set) << c.what;
    EXPECT_EQ(count, c.countOut) << c.what;
    if (c.set) {
      EXPECT_EQ(g.cylinders, c.want.cylinders) << c.what;
      EXPECT_EQ(g.heads, c.want.heads) << c.what;
      EXPECT_EQ(g.sectors, c.want.sectors) << c.what;
      EXPECT_EQ(g.partitionStart, c.want.partitionStart) << c.what;
    }
  }
}

TEST(BootSector, PartitionEntryFields) {
  uint8_t s[512] = {0};
  // The sector bytes also carry cylinder bits 8 and 9. 0xC2 is sector 2 with high bits 3, so with
  // 0x05 the cylinder is 0x305; 0xFF with 0x10 gives sector 63 and cylinder 0x310. The block
  // numbers are little-endian: 3F 00 00 00 is 63 and 00 10 00 00 is 4096.
  const uint8_t e[16] = {0x80, 1, 0xC2, 0x05, 0x83, 254, 0xFF, 0x10, 0x3F, 0, 0, 0, 0x00, 0x10, 0, 0};
  std::memcpy(s + 446, e, 16);
  PartitionInfo p(s, 446);
  EXPECT_EQ(p.bootable, 1);
  EXPECT_EQ(p.startHead, 1);
  EXPECT_EQ(p.startSector, 2);
  EXPECT_EQ(p.startCylinder, 0x305);
  EXPECT_EQ(p.partitionType, 0x83);
  EXPECT_EQ(p.endSector, 63);
  EXPECT_EQ(p.endCylinder, 0x310);
  EXPECT_EQ(p.startBlock, 63);
  EXPECT_EQ(p.blockCount, 4096);
}

TEST(BootSector, UnreadableSectorThrows) {
  rovtest::TempDir dir;
  rovtest::writeFile(dir.file("short.img"), std::string(300, 'x'));
  int fd = open(dir.file("short.img").c_str(), O_RDONLY);
  try {
    // The open succeeded, so the exception has to come from the short read: the file ends after
    // 300 bytes.
    BootSector b(fd, TYPE_FLOPPY);
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "Drive is not available.");
  }
  LinuxVMProvider p;
  uint8_t buf[512];
  EXPECT_EQ(p.readSectors(fd, 512, 1, 0, buf), -1);  // 300 of 512 bytes
  close(fd);
}

TEST(Devices, RemoteListMerging) {
  DeviceManager dm(nullptr);
  // Notes the list sizes of each callback, so the order and number of notifications can be
  // compared at the end.
  struct Recorder : DeviceManagerListener {
    void localDeviceListChanged() override {}
    void localDeviceAdded() override {}
    void remoteDeviceListChanged(const std::vector<RemoteDevice*>& a, const std::vector<RemoteDevice*>& r) override {
      added.push_back(a.size());
      removed.push_back(r.size());
    }
    void deviceMapped() override {}
    void deviceUnmapped() override {}
    std::vector<size_t> added, removed;
  } rec;
  dm.addListener(&rec);
  // Makes new RemoteDevice objects on each call and hands over their ownership. An unchanged
  // pointer after a second update therefore proves that the manager kept its old object for that
  // id.
  auto list = [&](std::vector<std::pair<int, int>> ids) {
    std::vector<std::unique_ptr<RemoteDevice>> l;
    for (auto [id, type] : ids) l.push_back(std::make_unique<RemoteDevice>(&dm, id, type, 0, "d"));
    return l;
  };
  dm.updateRemoteDeviceList(list({{0, REMOTE_CD_DVD}, {1, REMOTE_FLOPPY}, {2, REMOTE_BLOCK}}));
  LocalDevice local(&dm, 0, TYPE_ISO_IMAGE, "x.iso");
  RemoteDevice* cd = dm.getRemoteDeviceById(0);
  dm.map(&local, cd);
  EXPECT_TRUE(cd->isMapped());
  // The same ids again: nothing added or removed, the mapping stays.
  dm.updateRemoteDeviceList(list({{0, REMOTE_CD_DVD}, {1, REMOTE_FLOPPY}, {2, REMOTE_BLOCK}}));
  EXPECT_EQ(dm.getRemoteDeviceById(0), cd);
  EXPECT_TRUE(cd->isMapped());
  // The mapped disk disappears: unmapped and removed.
  dm.updateRemoteDeviceList(list({{1, REMOTE_FLOPPY}, {2, REMOTE_BLOCK}, {5, REMOTE_CD_DVD}}));
  // The checks go through the local device and a lookup by id, not through cd, which has left the
  // manager's list.
  EXPECT_EQ(local.getMappedRemote(), nullptr);
  EXPECT_EQ(dm.getRemoteDeviceById(0), nullptr);
  EXPECT_NE(dm.getRemoteDeviceById(5), nullptr);
  // One entry per update: three devices new, then nothing, then id 5 in and id 0 out. The second
  // update still notifies the listener, with both lists empty.
  EXPECT_EQ(rec.added, (std::vector<size_t>{3, 0, 1}));
  EXPECT_EQ(rec.removed, (std::vector<size_t>{0, 0, 1}));

  auto types = [&](int local) {
    std::vector<int> t;
    for (RemoteDevice* r : dm.getMatchingRemoteDevices(local)) t.push_back(r->getType());
    return t;
  };
  DeviceManager m2(nullptr);
  std::vector<std::unique_ptr<RemoteDevice>> l;
  for (auto [id, type] : std::vector<std::pair<int, int>>{{0, 201}, {1, 203}, {2, 202}})
    l.push_back(std::make_unique<RemoteDevice>(&m2, id, type, 0, "d"));
  m2.updateRemoteDeviceList(std::move(l));
  auto types2 = [&](int local) {
    std::vector<int> t;
    for (RemoteDevice* r : m2.getMatchingRemoteDevices(local)) t.push_back(r->getType());
    return t;
  };
  // Matches come back in the order of the list, here ids 1 and 2, and not sorted by type number. A
  // block device fits two remote types, a floppy only one of them.
  EXPECT_EQ(types2(TYPE_BLOCK), (std::vector<int>{203, 202}));
  EXPECT_EQ(types2(TYPE_FLOPPY), (std::vector<int>{203}));
  EXPECT_EQ(types2(TYPE_ISO_IMAGE), (std::vector<int>{201}));
  (void)types;
  // The local device above was mapped but not passed to addLocalDevice, so index 0 does not exist.
  EXPECT_THROW(dm.getLocalDeviceAt(0), RovError);
}

TEST(Devices, LocalDeviceSizingAndToc) {
  rovtest::TempDir dir;
  // A floppy image whose sector 0 holds an MBR with its first partition at 63.
  std::vector<uint8_t> img(4096 * 512, 0);
  auto mbr = mbrSector();
  // The partition ends at head 15, sector 63, which gives the 16 heads and 63 sectors expected
  // below.
  putEntry(mbr, 0, 63, 2000, 15, 63);
  std::memcpy(img.data(), mbr.data(), 512);
  rovtest::writeFile(dir.file("part.img"), std::string(img.begin(), img.end()));
  rovtest::writeFile(dir.file("small.iso"), std::string(2048 * 3, 'c'));
  DeviceManager dm(nullptr);
  LocalDevice fl(&dm, 0, TYPE_FLOPPY_IMAGE, dir.file("part.img"));
  dm.addLocalDevice(&fl);
  EXPECT_EQ(fl.getCapacity(), 4096u);
  EXPECT_EQ(fl.getPartitionOffset(), 0u);
  fl.setUsePartition(true);  // mapped to a floppy slot: the partition is lent
  EXPECT_EQ(fl.getCapacity(), 2000u);
  EXPECT_EQ(fl.getPartitionOffset(), 63u);
  EXPECT_EQ(fl.getHeads(), 16);
  EXPECT_EQ(fl.getSectors(), 63);
  // Counts from the start of the disk, not of the partition: 2063 / 16 / 63 = 2 in integer
  // division.
  EXPECT_EQ(fl.getCylinders(), (63 + 2000) / 16 / 63);

  LocalDevice iso(&dm, 0, TYPE_ISO_IMAGE, dir.file("small.iso"));
  EXPECT_FALSE(iso.isWritable());
  EXPECT_EQ(iso.getBlockSize(), 0u);  // marks it initialised: getCapacity does not size it again
  EXPECT_EQ(iso.getCapacity(), 0u);
  dm.addLocalDevice(&iso);
  // Adding the device sizes it even though it already counts as initialised: 6144 bytes / 2048 = 3
  // blocks.
  EXPECT_EQ(iso.getCapacity(), 3u);
  // Four header bytes and two 8-byte entries: 0x0012 is the length of the 18 bytes after it, then
  // come track 1 at address 0 and the lead-out, 0xAA. The lead-out address does not follow the 3
  // blocks of the image.
  EXPECT_EQ(rovtest::hex(iso.getTOC().data(), 20), "0012010100140100000000000014aa00001176e0");
  LocalDevice plain(&dm, 0, TYPE_FLOPPY_IMAGE, "x");
  EXPECT_TRUE(plain.getTOC().empty());
}

// ---- media access with the drive requests replaced ----

class FakeMedia : public OsMedia {
 public:
  // Whatever path is asked for, the backing file is opened, so /dev/sr0 need not exist while reads
  // and closes work on a real descriptor. O_EXCL is dropped because without O_CREAT it is only
  // defined for block devices.
  int open(const char* path, int flags) override {
    opened.push_back(path);
    return ::open(backing.c_str(), (flags & ~(O_EXCL)) | O_CLOEXEC);
  }
  int close(int fd) override { return ::close(fd); }
  int blockSize512(int, uint64_t& s) override {
    s = sectors;
    return sizeOk ? 0 : -1;
  }
  int logicalSectorSize(int, int& size) override {
    size = logical;
    return 0;
  }
  int readOnlyFlag(int, int& f) override {
    f = readOnly;
    return roOk ? 0 : -1;
  }
  // Success is itself the answer: a drive that accepts this request is taken for a floppy drive,
  // and its drive flags then decide.
  int floppyClearParams(int) override { return isFloppy ? 0 : -1; }
  int floppyDriveFlags(int, unsigned long& f) override {
    f = driveFlags;
    return 0;
  }
  // Zero tracks makes the request fail, which stands for a disc without a readable table of
  // contents.
  int tocHeader(int, int& first, int& last) override {
    first = 1;
    last = tracks;
    return tracks ? 0 : -1;
  }
  // Track n starts at n * 1000 and the lead-out, 0xAA, at 100000. Address type 1 and control 4
  // appear packed as 0x14 in the table that is built from them.
  int tocEntry(int, int track, int& adr, int& control, uint32_t& lba) override {
    adr = 1;
    control = 4;
    lba = track == 0xAA ? 100000u : uint32_t(track * 1000);
    return 0;
  }
  int lockDoor(int, bool lock) override {
    calls.push_back(lock ? "lock" : "unlock");
    return 0;
  }
  int eject(int) override {
    calls.push_back("eject");
    // Set on success as well; only a caller that sees -1 has reason to read it.
    errno = EIO;
    return ejectOk ? 0 : -1;
  }
  std::string backing;
  std::vector<std::string> opened, calls;
  uint64_t sectors = 0;
  bool sizeOk = true, roOk = true, isFloppy = false, ejectOk = true;
  int logical = 2048, readOnly = 0, tracks = 3;
  unsigned long driveFlags = 0;
};

TEST(Provider, CdDriveThroughTheRequests) {
  rovtest::TempDir dir;
  rovtest::writeFile(dir.file("disc"), std::string(4096, 'd'));
  FakeMedia media;
  media.backing = dir.file("disc");
  media.sectors = 8000;  // 512-byte sectors: 2000 blocks of 2048
  LinuxVMProvider p(media);
  LocalDevice cd(nullptr, 0, TYPE_CD_DVD, "/dev/sr0");
  p.initialize(cd);
  EXPECT_EQ(cd.getBlockCount(), 2000u);
  EXPECT_EQ(cd.getBlockSize(), 2048u);
  auto toc = cd.getTOC();
  // 4 header bytes plus 8 for each of the 3 tracks and the lead-out make 36. The length field
  // leaves out its own two bytes: 0x22 is 34.
  ASSERT_EQ(toc.size(), 36u);
  EXPECT_EQ(toc[0], 0x00);
  EXPECT_EQ(toc[1], 0x22);
  EXPECT_EQ(rovtest::hex(toc.data() + 28, 8), "0014aa00000186a0");  // lead-out
  EXPECT_GT(cd.getDescriptor(), 0);
  close(cd.getDescriptor());
  // initialize leaves the drive open. The test closes the descriptor itself and clears it here, so
  // the device does not keep a number that may be reused.
  cd.setDescriptor(0);

  media.tracks = 0;
  LocalDevice noToc(nullptr, 0, TYPE_CD_DVD, "/dev/sr0");
  try {
    p.initialize(noToc);
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "Unable to get Table of Contents.");
  }
  // tracks is still 0, so getting the capacity message shows that this failure is reported before
  // the one for the table of contents.
  media.sizeOk = false;
  media.backing = "/nonexistent";
  try {
    p.initialize(noToc);
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "Unable to get Capacity.");
  }

  media.backing = dir.file("disc");
  EXPECT_EQ(p.lockDoor("/dev/sr0"), 0);
  EXPECT_EQ(p.unlockDoor("/dev/sr0"), 0);
  media.ejectOk = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(p.eject("/dev/sr0"), -1);
  // rfind with position 0 tests for a prefix. EIO is 5 on Linux; the text after the number is left
  // open.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("eject error: 5 ", 0), 0u);
  EXPECT_EQ(media.calls, (std::vector<std::string>{"lock", "unlock", "eject"}));
}

TEST(Provider, FloppyWritableTable) {
  rovtest::TempDir dir;
  rovtest::writeFile(dir.file("f"), "x");
  struct Case {
    bool floppy;
    unsigned long flags;
    bool roOk;
    int ro;
    bool writable;
  };
  // The drive flags outrank the read-only flag: a floppy drive without bit 5 is not writable
  // although its flag reads 0. When neither request works, the answer is writable.
  const Case cases[] = {
      {false, 0, true, 1, false},       // USB drive, BLKROGET 1
      {false, 0, true, 0, true},        // USB drive, BLKROGET 0
      {true, 1ul << 5, true, 0, true},  // floppy drive, disk writable
      {true, 0, true, 0, false},        // floppy drive, write protected
      {false, 0, false, 0, true},       // neither (a regular file)
  };
  for (const Case& c : cases) {
    FakeMedia media;
    media.backing = dir.file("f");
    media.isFloppy = c.floppy;
    media.driveFlags = c.flags;
    media.roOk = c.roOk;
    media.readOnly = c.ro;
    LinuxVMProvider p(media);
    // Opened read-only on purpose, so a result of true must come from the requests and not from
    // the mode of the descriptor.
    int fd = ::open(dir.file("f").c_str(), O_RDONLY);
    EXPECT_EQ(p.isFloppyWritable(fd), c.writable);
    ::close(fd);
  }
}

TEST(Provider, WriteOpensAndLocks) {
  rovtest::TempDir dir;
  std::string img = dir.file("a.img"), iso = dir.file("a.iso");
  rovtest::writeFile(img, std::string(2880 * 512, 0));
  rovtest::writeFile(iso, std::string(2048, 0));
  LinuxVMProvider p;
  p.setType(TYPE_ISO_IMAGE);
  EXPECT_EQ(p.openDrive(iso, true, true), -1);
  p.setType(TYPE_FLOPPY_IMAGE);
  // Owner-write bit clear: refused, and the file is left unlocked.
  chmod(img.c_str(), 0444);
  // Root could open a 0444 file for writing, so the refusal has to rest on the mode bit for this
  // to hold under any user.
  EXPECT_EQ(p.openDrive(img, true, true), -1);
  int probe = ::open(img.c_str(), O_RDONLY);
  // flock belongs to the open file description, so a lock left behind would block this second open
  // even within one process. The probe is closed before the next openDrive, which needs the lock
  // itself.
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
  ::close(probe);
  chmod(img.c_str(), 0644);
  int fd = p.openDrive(img, true, true);
  ASSERT_GT(fd, 0);
  // Another process cannot take the lock; its write open fails at once.
  pid_t child = fork();
  if (child == 0) {
    LinuxVMProvider q;
    q.setType(TYPE_FLOPPY_IMAGE);
    // The verdict travels in the exit status, since a failed expectation in the child would not
    // reach the parent. _exit also skips the destructors, among them that of the temporary
    // directory the parent still uses.
    _exit(q.openDrive(img, true, true) == -1 ? 0 : 1);
  }
  int st = 0;
  waitpid(child, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  // ... and openDevice lends it read-only.
  DeviceManager dm(nullptr);
  LocalDevice other(&dm, 0, TYPE_FLOPPY_IMAGE, img);
  child = fork();
  if (child == 0) {
    DeviceManager cm(nullptr);
    LocalDevice d(&cm, 0, TYPE_FLOPPY_IMAGE, img);
    d.openDevice(1);
    _exit(d.isWritable() ? 1 : 0);
  }
  waitpid(child, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  // Closed only after both children have ended, because each of them depends on the lock being
  // held.
  p.closeDrive(fd);
}

TEST(Provider, ReadAndWriteBeyondTwoGiB) {
  rovtest::TempDir dir;
  std::string path = dir.file("big.img");
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
  // 5000001 * 512 is 2560000512, above the 2147483648 where signed 32-bit offsets end. The cast
  // makes the multiplication 64 bits wide.
  ASSERT_EQ(ftruncate(fd, off_t(5000001) * 512), 0);  // sparse
  DeviceManager dm(nullptr);
  LocalDevice d(&dm, 0, TYPE_FLOPPY_IMAGE, path);
  d.setBlockSize(512);
  d.setBlockCount(5000001);
  d.setDescriptor(fd);
  LinuxVMProvider p;
  ASSERT_EQ(p.seekDrive(fd, uint64_t(5000000) * 512), 2560000000ll);
  // A pattern other than zero, since the sparse file and the buffer for reading back both hold
  // zeros.
  std::vector<uint8_t> block(512, 0x5A);
  EXPECT_EQ(p.writeDrive(d, 5000000, 1, block.data()), 512);
  std::vector<uint8_t> back(512, 0);
  EXPECT_EQ(p.readDrive(d, fd, 5000000, 1, back.data()), 512);
  EXPECT_EQ(back, block);
  d.setDescriptor(0);
  ::close(fd);
}

TEST(Provider, LoopDeviceAsFloppyTypeDrive) {
  KIV_REQUIRE_ROOT("needs root for a loop device");
  rovtest::TempDir dir;
  std::string path = dir.file("usb.img");
  std::vector<uint8_t> img(8192 * 512, 0);
  auto mbr = mbrSector();
  // The partition fills the rest of the image: 2048 + 6144 = 8192 sectors.
  putEntry(mbr, 0, 2048, 6144, 3, 32);
  std::memcpy(img.data(), mbr.data(), 512);
  rovtest::writeFile(path, std::string(img.begin(), img.end()));
  FILE* f = popen(("losetup --find --show " + path + " 2>/dev/null").c_str(), "r");
  char dev[64] = {0};
  if (!f || !fgets(dev, sizeof dev, f)) {
    if (f) pclose(f);
    KIV_SKIP_UNLESS_REQUIRED("no loop device can be had here");
  }
  pclose(f);
  std::string loop = dev;
  while (!loop.empty() && (loop.back() == '\n' || loop.back() == ' ')) loop.pop_back();
  // Detaches the loop device however the test ends. It is declared after the temporary directory
  // and before the devices, so it runs once they are gone and while the image still exists.
  struct Detach {
    std::string d;
    ~Detach() {
      int r = std::system(("losetup -d " + d).c_str());
      (void)r;
    }
  } detach{loop};
  // Some hosts hand out read-only loop devices: the read-only flag decides.
  FILE* ro = popen(("blockdev --getro " + loop).c_str(), "r");
  int readOnly = 0;
  if (ro) {
    if (fscanf(ro, "%d", &readOnly) != 1) readOnly = 0;
    pclose(ro);
  }
  DeviceManager dm(nullptr);
  LocalDevice d(&dm, 0, TYPE_FLOPPY, loop);
  dm.addLocalDevice(&d);
  EXPECT_EQ(d.getBlockCount(), 8192u);
  EXPECT_EQ(d.getBlockSize(), 512u);
  d.setUsePartition(true);
  EXPECT_EQ(d.getCapacity(), 6144u);
  EXPECT_EQ(d.getPartitionOffset(), 2048u);
  EXPECT_EQ(d.isWritable(), readOnly == 0);
  d.openDevice(1);
  EXPECT_GT(d.getDescriptor(), 0);
  EXPECT_EQ(d.isWritable(), readOnly == 0);
  d.closeDevice();
  if (readOnly == 0) {
    int r = std::system(("blockdev --setro " + loop).c_str());
    (void)r;
    LinuxVMProvider p;
    p.setType(TYPE_FLOPPY);
    EXPECT_EQ(p.openDrive(loop, true, true), -1);  // read-only flag set: not writable
  }
}

TEST(Classify, MediaPathTable) {
  struct Case {
    const char* path;
    int type;
  };
  // Type 0 means the path is not recognised. Extensions match in any case, and an extension on the
  // file outranks one on a directory. A bare /dev/sd lacks the drive letter and gets 0.
  const Case cases[] = {
      {"/tmp/floppy.img", TYPE_FLOPPY_IMAGE},
      {"/tmp/FLOPPY.IMG", TYPE_FLOPPY_IMAGE},
      {"/tmp/disk.bin", TYPE_FLOPPY_IMAGE},
      {"/tmp/cd.iso", TYPE_ISO_IMAGE},
      {"/tmp/x.iso.d/file", TYPE_ISO_IMAGE},  // no extension: the search runs
      {".iso", 0},                            // at the very first character only
      {"/tmp/x.img.iso", TYPE_ISO_IMAGE},     // the last extension decides
      {"/tmp/a.iso/b.img", TYPE_FLOPPY_IMAGE},
      {"/tmp/disk.raw", 0},
      {"/tmp/noext", 0},
      {"/dev/sdb", TYPE_BLOCK},
      {"/dev/sdb4", TYPE_BLOCK},
      {"/dev/scd0", TYPE_CD_DVD},
      {"/dev/sd", 0},
      {"/dev/loop0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RovcliAPP::classifyMediaPath(c.path), c.type) << c.path;
}

// A process hands on only the low 8 bits of its status. 256 would arrive as 0 and look like
// success, so it becomes 1, while 261 keeps its low byte 5 and -1 turns into 255.
TEST(ExitStatus, LowBitsNeverHideAFailure) {
  EXPECT_EQ(RovcliAPP::processStatus(0), 0);
  EXPECT_EQ(RovcliAPP::processStatus(1), 1);
  EXPECT_EQ(RovcliAPP::processStatus(-1), 255);
  EXPECT_EQ(RovcliAPP::processStatus(-2), 254);
  EXPECT_EQ(RovcliAPP::processStatus(8), 8);
  EXPECT_EQ(RovcliAPP::processStatus(256), 1);
  EXPECT_EQ(RovcliAPP::processStatus(261), 5);
}

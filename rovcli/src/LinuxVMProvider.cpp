/*
 * Opens, sizes, reads and writes the media behind a LocalDevice on Linux. initialize picks the
 * steps by device type and stores block size, count, table of contents or geometry in the device;
 * openDrive later gives the descriptor that the transfer methods use. openDrive depends on type_,
 * so initialize or setType must run before it. Opens, closes and device ioctls go through media_,
 * but flock, fstat, lseek, read and write act on the descriptor directly, so a replacement OsMedia
 * must hand out real descriptors. The low-level calls report failure by their return value, while
 * initialize and getFileSize throw.
 */
#include "rovcli/src/LinuxVMProvider.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <linux/fd.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/byteorder.h"
#include "rovcli/src/ATrace.h"
#include "rovcli/src/BootSector.h"
#include "rovcli/src/Console.h"
#include "rovcli/src/Devices.h"
#include "rovcli/src/RovError.h"

namespace rov {

namespace {

// Each method is one system call. The ones that fill references leave them untouched when the
// request fails.
class SystemMedia : public OsMedia {
 public:
  // O_CLOEXEC keeps a lent medium from staying open in a program started by this process.
  int open(const char* path, int flags) override { return ::open(path, flags | O_CLOEXEC); }
  int close(int fd) override { return ::close(fd); }
  int blockSize512(int fd, uint64_t& sectors) override {
    // BLKGETSIZE writes an unsigned long, so it gets a variable of exactly that type before
    // widening to 64 bits.
    unsigned long n = 0;
    if (ioctl(fd, BLKGETSIZE, &n) != 0) return -1;
    sectors = n;
    return 0;
  }
  int logicalSectorSize(int fd, int& size) override { return ioctl(fd, BLKSSZGET, &size); }
  int readOnlyFlag(int fd, int& flag) override { return ioctl(fd, BLKROGET, &flag); }
  int floppyClearParams(int fd) override { return ioctl(fd, FDCLRPRM, 0); }
  int floppyDriveFlags(int fd, unsigned long& flags) override {
    floppy_drive_struct st;
    std::memset(&st, 0, sizeof st);
    if (ioctl(fd, FDGETDRVSTAT, &st) != 0) return -1;
    flags = st.flags;
    return 0;
  }
  int tocHeader(int fd, int& first, int& last) override {
    cdrom_tochdr h;
    if (ioctl(fd, CDROMREADTOCHDR, &h) != 0) return -1;
    first = h.cdth_trk0;
    last = h.cdth_trk1;
    return 0;
  }
  int tocEntry(int fd, int track, int& adr, int& control, uint32_t& lba) override {
    cdrom_tocentry e;
    std::memset(&e, 0, sizeof e);
    e.cdte_track = uint8_t(track);
    // The format must be chosen before the request, because cdte_addr is a union and lba is valid
    // only for this format.
    e.cdte_format = CDROM_LBA;
    if (ioctl(fd, CDROMREADTOCENTRY, &e) != 0) return -1;
    adr = e.cdte_adr;
    control = e.cdte_ctrl;
    lba = uint32_t(e.cdte_addr.lba);
    return 0;
  }
  int lockDoor(int fd, bool lock) override { return ioctl(fd, CDROM_LOCKDOOR, lock ? 1 : 0); }
  int eject(int fd) override { return ioctl(fd, CDROMEJECT, 0); }
};

const char kTag[] = "LinuxVMProvider";

}  // namespace

OsMedia& systemMedia() {
  // Built on the first call and kept until the program ends, so providers can hold a reference to
  // it.
  static SystemMedia media;
  return media;
}

// Returns a descriptor or -1. A write open takes the flock whatever lock says; for a read-only
// open, lock adds O_EXCL, which makes Linux refuse a block device that is in use, such as a
// mounted one.
int LinuxVMProvider::openDrive(const std::string& path, bool write, bool lock) {
  if (write) {
    if (type_ == TYPE_ISO_IMAGE) return -1;
    int fd = media_.open(path.c_str(), O_RDWR | O_LARGEFILE);
    if (fd < 0) return -1;
    // Never wait for another process's lock: the caller lends read-only instead.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      media_.close(fd);
      return -1;
    }
    if (type_ == TYPE_FLOPPY_IMAGE) {
      struct stat st;
      if (fstat(fd, &st) != 0) return fd;
      // A privileged user can open a file for writing despite its mode, so the owner's write bit
      // is checked as well; an image marked read-only is then lent read-only.
      if (st.st_mode & S_IWUSR) return fd;
      flock(fd, LOCK_UN);
      media_.close(fd);
      return -1;
    }
    // This runs for block devices and block images too; for a regular file it answers true.
    if (!isFloppyWritable(fd)) {
      flock(fd, LOCK_UN);
      media_.close(fd);
      return -1;
    }
    return fd;
  }
  // O_NONBLOCK lets a CD drive open even when no disc is ready.
  int fd = media_.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_LARGEFILE | (lock ? O_EXCL : 0));
  return fd < 0 ? -1 : fd;
}

void LinuxVMProvider::closeDrive(int fd) {
  trace(1, "%s::closeDrive\n", kTag);
  // 0 and -1 both stand for "no descriptor", so callers may pass either.
  if (fd > 0) media_.close(fd);
}

int64_t LinuxVMProvider::seekDrive(int fd, uint64_t offset) {
  off_t r = lseek(fd, off_t(offset), SEEK_SET);
  return r < 0 ? -1 : int64_t(r);
}

// The offset is ignored: data goes to the descriptor's current position, so the caller must seek
// first. count is in blocks, so 8 blocks of 512 make 4096 bytes. The result is the number of bytes
// written, which is less than the total after an error.
int64_t LinuxVMProvider::writeDrive(LocalDevice& device, uint64_t, uint64_t count, const uint8_t* data) {
  uint64_t total = count * device.getBlockSize();
  uint64_t done = 0;
  int fd = device.getDescriptor();
  while (done < total) {
    ssize_t n = ::write(fd, data + done, size_t(total - done));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 also ends the loop, which would otherwise spin without progress.
    if (n <= 0) break;
    done += uint64_t(n);
  }
  if (done < total) sysErr("writeDrive:");
  return int64_t(done);
}

// Makes one read, repeated only when a signal interrupts it, so the result may be shorter than
// length; readSectors is the variant that insists on the full amount.
int64_t LinuxVMProvider::readBytes(int fd, size_t length, uint8_t* buffer) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, length);
  } while (n < 0 && errno == EINTR);
  return n;
}

// Offset and count are in blocks from the start of the medium, and no partition offset is added.
// Block 10 with a block size of 2048 starts at byte 20480. pread leaves the file position alone,
// so it does not disturb a seek made for writeDrive.
int64_t LinuxVMProvider::readDrive(LocalDevice& device, int fd, uint64_t blockOffset, uint64_t blockCount,
                                   uint8_t* buffer) {
  uint64_t size = device.getBlockSize();
  // A range past the end is only traced; the read still goes ahead and may return fewer bytes.
  if (blockOffset + blockCount > device.getBlockCount())
    trace(0, "%s WARNING: Attempting to read past end of device.\n", kTag);
  ssize_t n;
  do {
    n = ::pread(fd, buffer, size_t(blockCount * size), off_t(blockOffset * size));
  } while (n < 0 && errno == EINTR);
  return n;
}

// Moves the file position and treats a short read as failure, so the buffer is complete whenever
// the result is not -1.
int64_t LinuxVMProvider::readSectors(int fd, uint32_t blockSize, uint32_t blockCount, uint64_t blockOffset,
                                     uint8_t* buffer) {
  size_t want = size_t(blockSize) * blockCount;
  if (seekDrive(fd, blockOffset * blockSize) < 0) return -1;
  int64_t n = readBytes(fd, want, buffer);
  if (n != int64_t(want)) {
    trace(0, "%s Error: readSectors failed\n", kTag);
    return -1;
  }
  return n;
}

// what is 0 to unlock, 1 to lock and 2 to eject. The request uses its own short-lived descriptor,
// so the drive need not be open already.
int LinuxVMProvider::doorRequest(const std::string& path, int what) {
  int fd = media_.open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  int r = what == 2 ? media_.eject(fd) : media_.lockDoor(fd, what == 1);
  // Saved at once because the close may overwrite errno before it is printed.
  int e = errno;
  media_.close(fd);
  if (r != 0 && what == 2) {
    char buf[128];
    err("eject error: %i %s\n", e, strerror_r(e, buf, sizeof buf));
  }
  return r == 0 ? 0 : -1;
}

int LinuxVMProvider::lockDoor(const std::string& path) { return doorRequest(path, 1); }
int LinuxVMProvider::unlockDoor(const std::string& path) { return doorRequest(path, 0); }
int LinuxVMProvider::eject(const std::string& path) { return doorRequest(path, 2); }

bool LinuxVMProvider::isFloppyWritable(int fd) {
  // This request succeeds only on a floppy drive. Other block devices are judged by their
  // read-only flag instead.
  if (media_.floppyClearParams(fd) != 0) {
    int flag = 0;
    if (media_.readOnlyFlag(fd, flag) != 0) {
      // Not a block device at all (an image file): its open mode decides.
      struct stat st;
      return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    }
    return flag == 0;
  }
  unsigned long flags = 0;
  if (media_.floppyDriveFlags(fd, flags) != 0) {
    sysErr("ioctl FDGETDRVSTAT");
    return false;
  }
  return (flags & (1ul << 5)) != 0;  // FD_DISK_WRITABLE
}

void LinuxVMProvider::checkReadable(LocalDevice& device) {
  int fd = media_.open(device.getName().c_str(), O_RDONLY);
  if (fd >= 0) {
    media_.close(fd);
    device.setWritable(true);
  } else {
    device.setWritable(errno != EACCES);
  }
}

// Builds the table in the layout of a SCSI READ TOC reply and returns its length, or -1. The
// buffer needs room for kTocSize bytes and is written only on success.
int LinuxVMProvider::getCdToc(LocalDevice& device, uint8_t* buffer) {
  int fd = media_.open(device.getName().c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  int first = 0, last = 0;
  // These bounds limit the disc to 99 tracks, which keeps the entries written below inside toc.
  if (media_.tocHeader(fd, first, last) != 0 || first < 1 || last < first || last > 99) {
    trace(0, "%s Error: ioctl CDROMREADTOCHDR\n", kTag);
    media_.close(fd);
    return -1;
  }
  int tracks = last - first + 1;
  // A 4-byte header plus 8 bytes per track and for the lead-out. Tracks 1 to 3 give 4 + 8 * 4 =
  // 36; the length field then holds 34, since it does not count its own two bytes.
  size_t total = 4 + 8 * size_t(tracks + 1);
  uint8_t toc[LocalDevice::kTocSize] = {0};
  wire::putBe16(toc, uint16_t(total - 2));
  toc[2] = uint8_t(first);
  toc[3] = uint8_t(last);
  size_t at = 4;
  for (int t = first; t <= last + 1; ++t) {
    // The round after the last track asks for the lead-out, which has track number 0xAA and marks
    // where the disc's data ends.
    int track = t > last ? 0xAA : t;
    int adr = 0, control = 0;
    uint32_t lba = 0;
    if (media_.tocEntry(fd, track, adr, control, lba) != 0) {
      trace(0, "%s Error: ioctl CDROMREADTOCENTRY\n", kTag);
      media_.close(fd);
      return -1;
    }
    toc[at] = 0;
    // adr goes in the upper four bits and control in the lower: adr 1 with control 4 gives 0x14.
    toc[at + 1] = uint8_t(((adr & 15) << 4) | (control & 15));
    toc[at + 2] = uint8_t(track);
    toc[at + 3] = 0;
    wire::putBe32(toc + at + 4, lba);
    at += 8;
  }
  media_.close(fd);
  std::memcpy(buffer, toc, total);
  return int(total);
}

// Returns 0, or 1 on failure. count and sectorSize are set to 0 only when the open fails; after a
// failed size request they keep the caller's values.
int LinuxVMProvider::getCdCapacity(LocalDevice& device, uint64_t& count, int& sectorSize) {
  int fd = media_.open(device.getName().c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    count = 0;
    sectorSize = 0;
    return 1;
  }
  uint64_t sectors = 0;
  if (media_.blockSize512(fd, sectors) != 0) {
    // A regular file named as a drive: its size.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      media_.close(fd);
      return 1;
    }
    sectors = uint64_t(st.st_size) / 512;
  }
  // The size so far is in 512-byte units and a CD/DVD block has 2048 bytes: 1200000 units become
  // 300000 blocks.
  if (device.getType() == TYPE_CD_DVD) sectors /= 4;
  count = sectors;
  int size = 0;
  // A missing sector size is not an error; initialize then takes 2048 for a CD/DVD.
  if (media_.logicalSectorSize(fd, size) != 0) size = 0;
  sectorSize = size;
  media_.close(fd);
  return 0;
}

int LinuxVMProvider::getDriveCapacity(LocalDevice& device, uint64_t& count, int& sectorSize) {
  return getCdCapacity(device, count, sectorSize);
}

// The file is opened at its end, so tellg gives its size. An empty file throws like an unreadable
// one, and a partial last block is dropped: 5000 bytes hold 2 blocks of 2048.
uint64_t LinuxVMProvider::getFileSize(const std::string& path, uint32_t blockSize) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f || f.tellg() <= 0) throw PathError{path};
  return uint64_t(f.tellg()) / blockSize;
}

int LinuxVMProvider::openWithFallback(LocalDevice& device) {
  int fd = openDrive(device.getName(), device.isWritable(), true);
  if (fd > 0) return fd;
  fd = openDrive(device.getName(), false, false);
  // Recorded in the device so that openDevice later skips the write attempt.
  if (fd > 0) device.setWritable(false);
  return fd;
}

void LinuxVMProvider::readGeometry(LocalDevice& device, int fd, bool drive) {
  // Closes the descriptor however the method ends, also when an exception leaves it.
  struct Close {
    LinuxVMProvider& p;
    int fd;
    ~Close() { p.closeDrive(fd); }
  } closeAfter{*this, fd};
  device.setBlockSize(512);
  BootSector boot(fd, drive ? TYPE_BLOCK : TYPE_FLOPPY);
  uint64_t count = device.getBlockCount();
  Geometry g;
  if (boot.getGeometry(count, g)) {
    device.setGeometry(g.cylinders, g.heads, g.sectors);
    // The lent range never reaches past the medium.
    uint64_t start = g.partitionStart;
    // On a medium of 2880 blocks, a start of 3000 falls back to the whole medium. A start of 32
    // with count 2880 would end at 2912, so the count is cut to 2848.
    if (start >= device.getBlockCount()) {
      start = 0;
      count = device.getBlockCount();
    } else if (start + count > device.getBlockCount()) {
      count = device.getBlockCount() - start;
    }
    device.setPartitionOffset(start);
  } else {
    // Without a usable geometry the whole medium is lent, starting at block 0.
    device.setGeometry(0, 0, 0);
    device.setPartitionOffset(0);
    count = device.getBlockCount();
  }
  device.setPartitionBlockCount(count);
}

void LinuxVMProvider::initialize(LocalDevice& device) {
  // Comes first because the opens below go through openDrive, which reads type_.
  type_ = device.getType();
  const std::string& path = device.getName();
  switch (type_) {
    case TYPE_CD_DVD: {
      uint64_t count = 0;
      int size = 0;
      // A count of 0 is refused like a failed request, so an empty medium is not added.
      if (getCdCapacity(device, count, size) != 0 || count == 0) throw RovError("Unable to get Capacity.");
      device.setBlockCount(count);
      device.setBlockSizeOnly(uint32_t(size > 0 ? size : 2048));
      uint8_t toc[LocalDevice::kTocSize];
      int n = getCdToc(device, toc);
      if (n <= 0) throw RovError("Unable to get Table of Contents.");
      device.setToc(toc, size_t(n));
      // The descriptor stays open in the device; openDevice closes it before opening the drive
      // again.
      device.setDescriptor(openDrive(path, false, false));
      break;
    }
    case TYPE_ISO_IMAGE:
      device.setBlockSize(2048);
      device.setBlockCount(getFileSize(path, 2048));
      break;
    case TYPE_BLOCK_IMAGE:
      device.setBlockSize(512);
      device.setBlockCount(getFileSize(path, 512));
      break;
    case TYPE_FLOPPY_IMAGE: {
      device.setBlockSize(512);
      device.setBlockCount(getFileSize(path, 512));
      int fd = openWithFallback(device);
      if (fd <= 0) {
        err("Error: Unable to open floppy image file %s\n", path.c_str());
        throw RovError("Unable to open floppy image file");
      }
      // readGeometry takes over fd and closes it, so it must not be used or closed after this
      // call.
      readGeometry(device, fd, false);
      break;
    }
    case TYPE_FLOPPY: {
      uint64_t count = 0;
      int size = 0;
      if (getDriveCapacity(device, count, size) == 0) device.setBlockCount(count);
      int fd = openWithFallback(device);
      if (fd <= 0) throw RovError("Unable to open drive");
      readGeometry(device, fd, true);
      break;
    }
    default:
      break;
  }
}

}  // namespace rov

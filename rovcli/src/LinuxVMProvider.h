// Media access: sizing, opening with the right mode and lock, block reads and
// writes, a CD/DVD's table of contents, door lock and eject, write protection.
// The device ioctls go through OsMedia, so that they can be replaced where no
// such drive exists.
#pragma once

#include <cstdint>
#include <string>

namespace rov {

class LocalDevice;

// The Linux block, floppy and CD-ROM requests the provider makes.
class OsMedia {
 public:
  virtual ~OsMedia() = default;
  virtual int open(const char* path, int flags) = 0;
  virtual int close(int fd) = 0;
  // Size in 512-byte sectors (BLKGETSIZE); 0 or -1.
  virtual int blockSize512(int fd, uint64_t& sectors) = 0;
  virtual int logicalSectorSize(int fd, int& size) = 0;            // BLKSSZGET
  virtual int readOnlyFlag(int fd, int& flag) = 0;                 // BLKROGET
  virtual int floppyClearParams(int fd) = 0;                       // FDCLRPRM
  virtual int floppyDriveFlags(int fd, unsigned long& flags) = 0;  // FDGETDRVSTAT
  virtual int tocHeader(int fd, int& first, int& last) = 0;        // CDROMREADTOCHDR
  // CDROMREADTOCENTRY in LBA format.
  virtual int tocEntry(int fd, int track, int& adr, int& control, uint32_t& lba) = 0;
  virtual int lockDoor(int fd, bool lock) = 0;  // CDROM_LOCKDOOR
  virtual int eject(int fd) = 0;                // CDROMEJECT
};

// The real requests.
OsMedia& systemMedia();

class VMProvider {
 public:
  virtual ~VMProvider() = default;
  virtual int getDriveCapacity(LocalDevice& device, uint64_t& count, int& sectorSize) = 0;
  virtual int openDrive(const std::string& path, bool write, bool lock) = 0;
  virtual void closeDrive(int fd) = 0;
  virtual int64_t seekDrive(int fd, uint64_t offset) = 0;
  virtual int64_t writeDrive(LocalDevice& device, uint64_t offset, uint64_t count, const uint8_t* data) = 0;
  virtual int64_t readBytes(int fd, size_t length, uint8_t* buffer) = 0;
  virtual int64_t readDrive(LocalDevice& device, int fd, uint64_t blockOffset, uint64_t blockCount,
                            uint8_t* buffer) = 0;
  virtual int64_t readSectors(int fd, uint32_t blockSize, uint32_t blockCount, uint64_t blockOffset,
                              uint8_t* buffer) = 0;
  virtual int lockDoor(const std::string& path) = 0;
  virtual int unlockDoor(const std::string& path) = 0;
  virtual int eject(const std::string& path) = 0;
  virtual bool isFloppyWritable(int fd) = 0;
  virtual void checkReadable(LocalDevice& device) = 0;
  virtual int getCdToc(LocalDevice& device, uint8_t* buffer) = 0;
  virtual int getCdCapacity(LocalDevice& device, uint64_t& count, int& sectorSize) = 0;
  virtual void initialize(LocalDevice& device) = 0;
  virtual void setType(int type) = 0;
};

class LinuxVMProvider : public VMProvider {
 public:
  explicit LinuxVMProvider(OsMedia& media = systemMedia()) : media_(media) {}
  int getDriveCapacity(LocalDevice& device, uint64_t& count, int& sectorSize) override;
  // Write opens take the exclusive lock without waiting: held elsewhere, the
  // write open fails (the caller then falls back to read-only).
  int openDrive(const std::string& path, bool write, bool lock) override;
  void closeDrive(int fd) override;
  int64_t seekDrive(int fd, uint64_t offset) override;
  int64_t writeDrive(LocalDevice& device, uint64_t offset, uint64_t count, const uint8_t* data) override;
  int64_t readBytes(int fd, size_t length, uint8_t* buffer) override;
  int64_t readDrive(LocalDevice& device, int fd, uint64_t blockOffset, uint64_t blockCount, uint8_t* buffer) override;
  int64_t readSectors(int fd, uint32_t blockSize, uint32_t blockCount, uint64_t blockOffset, uint8_t* buffer) override;
  int lockDoor(const std::string& path) override;
  int unlockDoor(const std::string& path) override;
  int eject(const std::string& path) override;
  bool isFloppyWritable(int fd) override;
  void checkReadable(LocalDevice& device) override;
  int getCdToc(LocalDevice& device, uint8_t* buffer) override;
  int getCdCapacity(LocalDevice& device, uint64_t& count, int& sectorSize) override;
  void initialize(LocalDevice& device) override;
  void setType(int type) override { type_ = type; }
  int getType() const { return type_; }
  // Blocks of `blockSize` in the file at `path`; throws the path (not a text).
  static uint64_t getFileSize(const std::string& path, uint32_t blockSize);

 private:
  int doorRequest(const std::string& path, int what);
  // A write open with the lock, else a shared read-only one (the device is
  // then not writable); the descriptor or -1.
  int openWithFallback(LocalDevice& device);
  // Geometry and lent range from sector 0; closes the descriptor.
  void readGeometry(LocalDevice& device, int fd, bool drive);

  OsMedia& media_;
  int type_ = 0;
};

// Thrown by getFileSize for a file that cannot be read: not a text exception.
struct PathError {
  std::string path;
};

}  // namespace rov

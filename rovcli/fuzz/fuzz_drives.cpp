// A local drive lent to the controller, as the provider sizes, opens and lets
// go of it: what the drive answers through its ioctl calls (size, sector
// size, write protection, the floppy drive's flags, a CD's table of contents,
// the door) comes from the input through a stand-in of the system's media
// requests; the drive's own bytes (its boot sector) are a file of the run.
//
// Input: [kind: CD/DVD, floppy drive or block drive; bit 4: the medium is
// ejected when let go, as after the controller's release][u16 n][n bytes: the
// drive's contents][the drive's answers, one per request: a byte of 0xF0 or
// more refuses it (for an open: an errno), else the answer's bytes follow]
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/testing/fuzzkit.h"
#include "rovcli/src/Devices.h"
#include "rovcli/src/LinuxVMProvider.h"
#include "rovcli/src/RovError.h"

namespace {

// The drive's answers from the input; an answer the input no longer holds is
// a refusal.
class InputMedia : public rov::OsMedia {
 public:
  void reset(const std::string& drive, const uint8_t* data, size_t size) {
    drive_ = drive;
    data_ = data;
    size_ = size;
    at_ = 0;
  }

  int open(const char*, int flags) override {
    if (refused()) {
      errno = take() & 1 ? EACCES : ENOENT;
      return -1;
    }
    return ::open(drive_.c_str(), (flags & O_ACCMODE) | O_CLOEXEC);
  }
  int close(int fd) override { return ::close(fd); }
  int blockSize512(int, uint64_t& sectors) override {
    if (refused()) return -1;
    sectors = take32();
    return 0;
  }
  int logicalSectorSize(int, int& size) override {
    if (refused()) return -1;
    size = int(take()) << 8 | take();
    return 0;
  }
  int readOnlyFlag(int, int& flag) override {
    if (refused()) return -1;
    flag = take() & 1;
    return 0;
  }
  int floppyClearParams(int) override { return refused() ? -1 : 0; }
  int floppyDriveFlags(int, unsigned long& flags) override {
    if (refused()) return -1;
    flags = take();
    return 0;
  }
  int tocHeader(int, int& first, int& last) override {
    if (refused()) return -1;
    first = take();
    last = take();
    return 0;
  }
  int tocEntry(int, int, int& adr, int& control, uint32_t& lba) override {
    if (refused()) return -1;
    adr = take();
    control = take();
    lba = take32();
    return 0;
  }
  int lockDoor(int, bool) override { return refused() ? -1 : 0; }
  int eject(int) override { return refused() ? -1 : 0; }

 private:
  bool refused() { return at_ >= size_ || take() >= 0xF0; }
  uint8_t take() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t take32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | take();
    return v;
  }

  std::string drive_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0, at_ = 0;
};

const int kKinds[] = {rov::TYPE_CD_DVD, rov::TYPE_FLOPPY, rov::TYPE_BLOCK};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string drive = fuzzkit::privateFolder() + "/drive";
  static InputMedia media;
  if (size < 3) return 0;
  const int kind = kKinds[(data[0] & 0x0F) % 3];
  size_t n = std::min<size_t>(size_t(data[1]) << 8 | data[2], size - 3);
  fuzzkit::writeFile(drive, std::vector<uint8_t>(data + 3, data + 3 + n));
  media.reset(drive, data + 3 + n, size - 3 - n);

  rov::DeviceManager manager(nullptr);
  manager.setProvider(std::make_unique<rov::LinuxVMProvider>(media));
  rov::LocalDevice device(&manager, 0, kind, "/dev/lent-drive");
  device.setKeepMedia(!(data[0] & 0x10));
  try {
    uint64_t blocks = device.getCapacity();
    if (device.getUsePartition() && blocks > device.getBlockCount()) __builtin_trap();
    std::vector<uint8_t> toc = device.getTOC();
    if (toc.size() > rov::LocalDevice::kTocSize) __builtin_trap();
    manager.getProvider()->checkReadable(device);
    device.openDevice(1);
  } catch (const rov::RovError&) {
  } catch (const rov::PathError&) {
  }
  // Whatever was opened is let go: the door is unlocked (and the medium ejected).
  int fd = device.getDescriptor();
  device.closeDevice();
  if (fd > 0 && fcntl(fd, F_GETFD) != -1) __builtin_trap();
  return 0;
}

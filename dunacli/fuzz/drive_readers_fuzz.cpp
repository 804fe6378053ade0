// The drive readers' common parts over fake drives whose answers (results,
// geometry, sectors) come from the input: the image copies to and from a
// floppy drive, and the sense bytes each family sets for a drive's result.
//
// Input: [operation][for an image onto the drive: its blocks, an odd tail][the drives' answers: per call a result byte, then for a
// geometry a block size code and a 16-bit block count, for a read the bytes]
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "LIBCDROM/src/Common/cdromreader.h"
#include "LIBFLOPPY/src/Common/floppyreader.h"
#include "common/testing/fuzzkit.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0, g_at = 0;
std::string g_image, g_copy;

uint8_t take() { return g_at < g_size ? g_data[g_at++] : 0; }
// A drive result: mostly good, else one of the media results.
int result() {
  if (g_at >= g_size) return media::kNotReady;
  uint8_t b = take();
  return b < 0xE0 ? media::kGood : -int(b & 0x1F);
}

// A floppy drive: every answer from the input. Capacities stay within what a
// floppy drive reports (at most 65,535 blocks).
class FakeFloppy : public CFloppyMediaReader {
 public:
  explicit FakeFloppy(bool open) { m_open = open; }
  int OpenDevice(const char*, int) override { return result(); }
  int CloseDevice() override { return 0; }
  int ExecuteSCSICmd(IUSB_SCSI_PACKET*, IUSB_SCSI_PACKET*, uint32_t*) override { return result(); }
  int ListFloppyDrives(char* list, size_t size) override {
    if (size >= 2) list[0] = list[1] = 0;
    return 0;
  }
  int TestUnitReady() override { return result(); }
  int ReadCapacity(uint32_t* blockSize, uint32_t* blockCount) override {
    int r = result();
    static const uint32_t kSizes[4] = {512, 256, 1024, 2048};
    *blockSize = blockSize_ = kSizes[take() & 3];
    *blockCount = uint32_t(take() | take() << 8);
    return r;
  }
  // Blocks of the size the drive reported.
  int ReadFloppy(uint32_t, uint32_t count, uint32_t* bytesRead, uint8_t* buffer) override {
    int r = result();
    uint32_t want = count * blockSize_, got = 0;
    if (take() & 1) want = want / 2;  // a short read
    for (; got < want && g_at < g_size; ++got) buffer[got] = take();
    *bytesRead = got;
    return r;
  }
  int WriteFloppy(uint32_t, uint32_t, const uint8_t*) override { return result(); }

 protected:
  int BeginTransfer(bool) override { return result(); }
  void EndTransfer() override {}

 private:
  uint32_t blockSize_ = 512;
};

// A CD/DVD drive: only its results matter to the common part.
class FakeCdrom : public CCDROMMediaReader {
 public:
  int OpenDevice(const char*, int) override { return result(); }
  int CloseDevice() override { return 0; }
  int ExecuteSCSICmd(IUSB_SCSI_PACKET*, IUSB_SCSI_PACKET*, uint32_t*) override { return result(); }
  int ListCDROMDrives(char* list, size_t size) override {
    if (size >= 2) list[0] = list[1] = 0;
    return 0;
  }
  int TestUnitReady() override { return result(); }
  int ReadActualCapacity(uint32_t*, uint32_t*) override { return result(); }
  int ReadTOC(const SCSI_COMMAND_PACKET&, uint32_t*, uint8_t*) override { return result(); }
  int ReadCDROM(uint32_t, uint32_t, uint32_t*, uint8_t*) override { return result(); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_image = fuzzkit::privateFolder() + "/in.img";
  g_copy = fuzzkit::privateFolder() + "/out.img";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  g_data = data + 1;
  g_size = size - 1;
  g_at = 0;
  static IUSB_SCSI_PACKET answer;
  switch (data[0] % 5) {
    case 0: {  // an image onto the drive: the image is as long as the drive says it is, or not
      size_t blocks = take() % 64;
      size_t odd = (take() & 1) ? 100 : 0;
      std::ofstream(g_image, std::ios::binary) << std::string(blocks * 512 + odd, 'x');
      FakeFloppy f(true);
      (void)f.LoadFromImage(g_image.c_str());
      break;
    }
    case 1: {
      FakeFloppy f(true);
      (void)f.CreateFloppyImage(g_copy.c_str());
      break;
    }
    case 2: {  // a drive that is not open copies nothing
      FakeFloppy f(false);
      (void)f.CreateFloppyImage(g_copy.c_str());
      (void)f.LoadFromImage(g_image.c_str());
      break;
    }
    case 3: {
      FakeFloppy f(true);
      (void)f.GetVersion();
      (void)f.SetErrorStatus(int(int8_t(take())), &answer);
      break;
    }
    default: {
      FakeCdrom c;
      (void)c.GetVersion();
      (void)c.SetErrorStatus(int(int8_t(take())), &answer);
      break;
    }
  }
  return 0;
}

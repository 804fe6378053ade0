// The media service's request loop as the controller drives it: the input is
// what arrives on the connection (IUSB packets, whole or cut), served by the
// image readers over a small ISO image and floppy image; the answers go
// nowhere. Also the acknowledgement text of the first packet read.
//
// Input: [medium: bit 0 floppy, bit 1 the medium is an image (an eject ends
// the run)][the bytes the connection delivers]
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LIBCDROM/src/Common/imagereader.h"
#include "LIBFLOPPY/src/Common/floppyimagereader.h"
#include "common/byteorder.h"
#include "src/redirect.h"
#include "src/state.h"
#include "common/testing/fuzzkit.h"

namespace {

std::string g_dir;

// The connection: reads hand out the input in the sizes asked for, writes
// are taken whole.
class InputChannel : public IusbChannel {
 public:
  InputChannel(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  int Send(const void*, size_t length) override { return int(length); }
  int Receive(void* buffer, size_t length) override {
    size_t n = std::min(length, m_size - m_at);
    std::memcpy(buffer, m_data + m_at, n);
    m_at += n;
    return int(n);
  }

 private:
  const uint8_t* m_data;
  size_t m_size, m_at = 0;
};

bool Setup() {
  g_dir = fuzzkit::privateFolder();
  std::vector<uint8_t> iso(40 * 2048, 0);
  iso[32768] = 1;
  std::memcpy(&iso[32769], "CD001", 5);
  iso[32774] = 1;
  std::vector<uint8_t> floppy(1474560, 0);
  floppy[0] = 0xEB;
  floppy[1] = 0x3C;
  floppy[2] = 0x90;
  wire::putLe16(&floppy[11], 512);
  floppy[13] = 1;
  wire::putLe16(&floppy[14], 1);
  floppy[16] = 2;
  wire::putLe16(&floppy[19], 2880);
  floppy[21] = 0xF0;
  wire::putLe16(&floppy[24], 18);
  wire::putLe16(&floppy[26], 2);
  floppy[38] = 0x29;
  floppy[510] = 0x55;
  floppy[511] = 0xAA;
  fuzzkit::writeFile(g_dir + "/cd.iso", iso);
  fuzzkit::writeFile(g_dir + "/floppy.img", floppy);
  gCDROMReader = new CCDROMImgFileReader();
  gFloppyReader = new CFloppyImgFileReader();
  if (gCDROMReader->OpenDevice((g_dir + "/cd.iso").c_str(), 0) != 0) std::abort();
  if (gFloppyReader->OpenDevice((g_dir + "/floppy.img").c_str(), 0) != 0) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Setup();
  (void)ready;
  if (size < 1) return 0;
  bool floppy = data[0] & 1;
  g_run.cdStopped.store(0);
  g_run.floppyStopped.store(0);
  g_run.cdImageActive.store((data[0] & 2) ? 1 : 0);
  g_run.floppyImageActive.store((data[0] & 2) ? 1 : 0);
  InputChannel channel(data + 1, size - 1);
  int r = floppy ? FloppyProcessiUsbRequests(channel) : CDProcessiUsbRequests(channel);
  if (r != 0 && r != 1) std::abort();
  char text[128];
  size_t n = AckText(floppy ? *FDReqPkt : *CDReqPkt, text, sizeof text);
  if (n >= sizeof text || text[n] != 0) std::abort();
  return 0;
}

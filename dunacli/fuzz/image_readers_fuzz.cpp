// Feeds random SCSI requests (command block, header lengths, write data) to
// both image readers over small image files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/testing/temp_dir.h"
#include "LIBCDROM/src/Common/imagereader.h"
#include "LIBFLOPPY/src/Common/floppyimagereader.h"
#include "common/byteorder.h"
#include "common/testing/fuzzkit.h"

namespace {

std::string g_dir;

std::vector<uint8_t> FloppyImage() {
  std::vector<uint8_t> img(64 * 1024, 0);
  wire::putLe16(&img[11], 512);
  img[21] = 0xF8;
  wire::putLe32(&img[32], 8388608);  // claims a large FAT32 disk
  img[66] = 0x29;
  return img;
}

std::vector<uint8_t> IsoImage() {
  std::vector<uint8_t> img(40 * 2048, 0);
  img[32768] = 1;
  std::memcpy(&img[32769], "CD001", 5);
  return img;
}

struct Readers {
  CFloppyImgFileReader floppy;
  CCDROMImgFileReader cd;
  std::unique_ptr<IUSB_SCSI_PACKET> req = std::make_unique<IUSB_SCSI_PACKET>();
  std::unique_ptr<IUSB_SCSI_PACKET> res = std::make_unique<IUSB_SCSI_PACKET>();
  // TEST UNIT READY: after a reopen it takes the medium-change answer, so the
  // input's own command runs on the image.
  std::unique_ptr<IUSB_SCSI_PACKET> ready = std::make_unique<IUSB_SCSI_PACKET>();
  std::string floppyPath, isoPath;
};

Readers* Setup() {
  kivtest::TempTemplate templ("dunacli-fuzz-XXXXXX");
  if (!mkdtemp(templ)) std::abort();
  g_dir = templ;
  auto* r = new Readers;
  r->floppyPath = g_dir + "/floppy.img";
  r->isoPath = g_dir + "/cd.iso";
  fuzzkit::writeFile(r->floppyPath, FloppyImage());
  fuzzkit::writeFile(r->isoPath, IsoImage());
  std::memset(r->ready->raw, 0, iusb::kFixedSize);
  r->ready->SetSignature();
  std::atexit([] {
    std::string cmd = "rm -rf '" + g_dir + "'";
    if (std::system(cmd.c_str()) != 0) return;
  });
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Readers* r = Setup();
  if (size < 1 + iusb::kCdbSize + 4) return 0;
  // Byte 0: which reader, the byte order, whether to reopen; then the CDB,
  // the payload length and the write data.
  uint8_t control = data[0];
  std::memset(r->req->raw, 0, iusb::kFixedSize);
  r->req->SetSignature();
  std::memcpy(r->req->raw + iusb::kCdbOffset, data + 1, iusb::kCdbSize);
  r->req->SetPayloadLength(wire::getLe32(data + 1 + iusb::kCdbSize));
  size_t rest = size - (1 + iusb::kCdbSize + 4);
  if (rest > iusb::kMaxData) rest = iusb::kMaxData;
  std::memcpy(r->req->Data(), data + 1 + iusb::kCdbSize + 4, rest);
  int byteOrder = (control & 2) ? 1 : 0;
  uint32_t len = 0;
  if (control & 1) {
    if (control & 4) {
      r->cd.CloseDevice();
      r->cd.OpenDevice(r->isoPath.c_str(), byteOrder);
      r->cd.ExecuteSCSICmd(r->ready.get(), r->res.get(), &len);
    }
    r->cd.ExecuteSCSICmd(r->req.get(), r->res.get(), &len);
  } else {
    static const std::vector<uint8_t> kFloppy = FloppyImage();
    if (control & 4) {
      r->floppy.CloseDevice();
      r->floppy.OpenDevice(r->floppyPath.c_str(), byteOrder);
      fuzzkit::writeFile(r->floppyPath, kFloppy);
      r->floppy.ExecuteSCSICmd(r->ready.get(), r->res.get(), &len);
    }
    r->floppy.ExecuteSCSICmd(r->req.get(), r->res.get(), &len);
    // No request writes outside the medium: the image keeps its size.
    struct stat st;
    if (stat(r->floppyPath.c_str(), &st) != 0 || uint64_t(st.st_size) != kFloppy.size()) std::abort();
  }
  if (len > iusb::kMaxData) std::abort();
  return 0;
}

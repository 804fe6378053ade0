/*
 * Builds test inputs in memory and takes answers apart again. A sector from BootSector is the
 * start of an image in ImageBytes, IsoBytes makes a CD image on its own, and WriteFileBytes can
 * put either on disk, for instance under a TempDir. Packets go from Request10 through Request to
 * NewPacket, each adding its part. StatusOf and AnswerData then read a filled answer. The
 * functions share no state, so tests can combine them in any order.
 */
#include "common/testing/temp_dir.h"
#include "tests/media_images.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "common/byteorder.h"

TempDir::TempDir() {
  kivtest::TempTemplate templ("dunacli-test-XXXXXX");
  if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
  // mkdtemp replaces the trailing X's in place, so the path is copied only after the call.
  path_ = templ;
}

TempDir::~TempDir() {
  std::string cmd = "rm -rf '" + path_ + "'";
  // A failed removal is only printed, because throwing from a destructor would end the test
  // program.
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open leaves the stream in a failed state, so this test also catches a path that could
  // not be opened.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> BootSector(FatKind kind, uint32_t total, uint16_t bps, uint16_t spt, uint16_t heads,
                                uint32_t hidden, uint8_t drive) {
  std::vector<uint8_t> b(512, 0);
  b[0] = 0xEB;
  b[1] = 0x3C;
  b[2] = 0x90;
  std::memcpy(&b[3], "MSWIN4.1", 8);
  wire::putLe16(&b[11], bps);
  b[13] = 1;                 // sectors per cluster
  wire::putLe16(&b[14], 1);  // reserved sectors
  b[16] = 2;                 // FATs
  // Only one of the two count fields is filled and the other stays 0: 2880 goes to offset 19,
  // 65536 to offset 32, and FAT32 uses offset 32 whatever the size.
  if (total < 65536 && kind != FatKind::kFat32)
    wire::putLe16(&b[19], uint16_t(total));
  else
    wire::putLe32(&b[32], total);
  b[21] = kind == FatKind::kFat12 && total == 2880 ? 0xF0 : 0xF8;
  wire::putLe16(&b[24], spt);
  wire::putLe16(&b[26], heads);
  wire::putLe32(&b[28], hidden);
  // FAT32's longer parameter block moves these fields 28 bytes on: 36 to 64, 38 to 66 and 54 to
  // 82.
  if (kind == FatKind::kFat32) {
    b[64] = drive;
    b[66] = 0x29;
    std::memcpy(&b[82], "FAT32   ", 8);
  } else {
    b[36] = drive;
    b[38] = 0x29;
    std::memcpy(&b[54], kind == FatKind::kFat12 ? "FAT12   " : "FAT16   ", 8);
  }
  b[510] = 0x55;
  b[511] = 0xAA;
  return b;
}

std::vector<uint8_t> ImageBytes(const std::vector<uint8_t>& boot, size_t size, size_t blockSize) {
  std::vector<uint8_t> img(size, 0);
  std::memcpy(img.data(), boot.data(), std::min(boot.size(), size));
  // Starts at 1 to keep the boot sector. A short last block gets only as much of its text as fits.
  for (size_t n = 1; n * blockSize < size; ++n) {
    char text[32];
    int k = std::snprintf(text, sizeof text, "block %zu", n);
    std::memcpy(&img[n * blockSize], text, std::min<size_t>(size_t(k), size - n * blockSize));
  }
  return img;
}

// Needs at least 18 blocks, since blocks 16 and 17 are written unconditionally.
std::vector<uint8_t> IsoBytes(uint32_t blocks) {
  std::vector<uint8_t> img(size_t(blocks) * 2048, 0);
  for (uint32_t n = 0; n < blocks; ++n) {
    char text[32];
    int k = std::snprintf(text, sizeof text, "iso block %u", n);
    std::memcpy(&img[size_t(n) * 2048], text, size_t(k));
  }
  uint8_t* pvd = &img[16 * 2048];
  // Wipes the "iso block 16" text, whose bytes 7 to 11 would otherwise remain between the fields.
  std::memset(pvd, 0, 2048);
  pvd[0] = 1;
  std::memcpy(pvd + 1, "CD001", 5);
  pvd[6] = 1;
  std::memcpy(pvd + 40, "TESTVOLUME", 10);
  // ISO-9660 stores these numbers twice, little-endian and then big-endian.
  wire::putLe32(pvd + 80, blocks);
  wire::putBe32(pvd + 84, blocks);
  wire::putLe16(pvd + 128, 2048);
  wire::putBe16(pvd + 130, 2048);
  std::memset(&img[17 * 2048], 0, 2048);
  img[17 * 2048] = 0xFF;  // volume descriptor set terminator
  std::memcpy(&img[17 * 2048 + 1], "CD001", 5);
  return img;
}

std::unique_ptr<IUSB_SCSI_PACKET> NewPacket() {
  auto p = std::make_unique<IUSB_SCSI_PACKET>();
  std::memset(p->raw, 0, sizeof p->raw);
  p->SetSignature();
  p->SetPayloadLength(uint32_t(iusb::kFixedSize - iusb::kHeaderSize));
  return p;
}

std::unique_ptr<IUSB_SCSI_PACKET> Request(std::initializer_list<uint8_t> cdb, const std::vector<uint8_t>& data) {
  auto p = NewPacket();
  size_t i = 0;
  for (uint8_t b : cdb) p->raw[iusb::kCdbOffset + i++] = b;
  if (!data.empty()) std::memcpy(p->Data(), data.data(), data.size());
  // Replaces the length set by NewPacket: the fixed part after the header is 29 bytes, so 512
  // bytes of data give 541.
  p->SetPayloadLength(uint32_t(iusb::kFixedSize - iusb::kHeaderSize + data.size()));
  return p;
}

std::unique_ptr<IUSB_SCSI_PACKET> Request10(uint8_t op, uint32_t lba, uint16_t count,
                                            const std::vector<uint8_t>& data) {
  return Request({op, 0, uint8_t(lba >> 24), uint8_t(lba >> 16), uint8_t(lba >> 8), uint8_t(lba), 0,
                  uint8_t(count >> 8), uint8_t(count), 0},
                 data);
}

std::vector<uint8_t> AnswerData(const IUSB_SCSI_PACKET& a, uint32_t length) {
  return std::vector<uint8_t>(a.Data(), a.Data() + length);
}

Status StatusOf(const IUSB_SCSI_PACKET& a) {
  return {a.raw[iusb::kStatusOffset], a.raw[iusb::kSenseKeyOffset], a.raw[iusb::kAscOffset], a.raw[iusb::kAscqOffset]};
}

// Test media: temporary folders, FAT and ISO-9660 images and SCSI request
// packets, built byte by byte from the formats' layouts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/iusbpacket.h"

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

enum class FatKind { kFat12, kFat16, kFat32 };
// A FAT boot sector: bytes per sector, 16-bit or 32-bit total sector count,
// media descriptor, geometry and the extended signature byte at 38 or 66.
std::vector<uint8_t> BootSector(FatKind kind, uint32_t totalSectors, uint16_t bytesPerSector = 512,
                                uint16_t sectorsPerTrack = 18, uint16_t heads = 2, uint32_t hidden = 0,
                                uint8_t driveNumber = 0);
// An image file of the given size whose first bytes are the boot sector and
// whose block n (n > 0) starts with the text "block n".
std::vector<uint8_t> ImageBytes(const std::vector<uint8_t>& boot, size_t size, size_t blockSize = 512);
// An ISO-9660 image of the given block count: a primary volume descriptor at
// byte 32768 and "iso block n" at the start of every other block.
std::vector<uint8_t> IsoBytes(uint32_t blocks);

// A zeroed request packet with signature, a 10-byte CDB and, after it, data.
std::unique_ptr<IUSB_SCSI_PACKET> NewPacket();
std::unique_ptr<IUSB_SCSI_PACKET> Request(std::initializer_list<uint8_t> cdb, const std::vector<uint8_t>& data = {});
// READ(10)/WRITE(10)-shaped command: op, lba (big-endian), count (big-endian).
std::unique_ptr<IUSB_SCSI_PACKET> Request10(uint8_t op, uint32_t lba, uint16_t count,
                                            const std::vector<uint8_t>& data = {});
std::vector<uint8_t> AnswerData(const IUSB_SCSI_PACKET& answer, uint32_t length);

struct Status {
  uint8_t status, key, asc, ascq;
  bool operator==(const Status& o) const {
    return status == o.status && key == o.key && asc == o.asc && ascq == o.ascq;
  }
};
Status StatusOf(const IUSB_SCSI_PACKET& answer);

// One reader and its request and answer packets; Run checks that the data
// length is the same in the answer and in the out-parameter.
template <typename Reader>
struct Harness {
  Reader reader;
  std::unique_ptr<IUSB_SCSI_PACKET> req;
  std::unique_ptr<IUSB_SCSI_PACKET> res = NewPacket();
  uint32_t len = 0;
  int Run(std::unique_ptr<IUSB_SCSI_PACKET> r) {
    req = std::move(r);
    len = 12345;
    int result = reader.ExecuteSCSICmd(req.get(), res.get(), &len);
    EXPECT_EQ(len, res->DataLength());
    return result;
  }
  std::vector<uint8_t> Data() const { return AnswerData(*res, len); }
};

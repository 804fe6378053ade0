// Floppy image emulation: a file (an image, or a block device read as a
// file) served as a removable disk. The work is done by the plain functions
// of the support library; CFloppyImgFileReader is a thin layer over them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "LIBFLOPPY/src/Common/floppyreader.h"
#include "media/iusbpacket.h"

struct FloppyImageRecord {
  char path[257] = {};
  int fd = -1;  // open only while one command runs
  int byteOrder = 0;
  uint32_t blockSize = 0;
  uint32_t blockCount = 0;
  bool firstCommand = false;
  bool open = false;
  bool readOnly = false;
};

int OpenFloppyImage(const char* path, FloppyImageRecord* rec);
int CloseFloppyImage(FloppyImageRecord* rec);
void SetFloppyByteOrder(int byteOrder, FloppyImageRecord* rec);
void SetImageReadOnly(int unused, FloppyImageRecord* rec);
int ExecuteFloppyImageSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength,
                              FloppyImageRecord* rec);

// FAT tests on a 512-byte boot sector.
bool IsFSFAT32(const uint8_t* bootSector);
bool IsFSFAT16(const uint8_t* bootSector);

uint16_t fd_read_unaligned_int16(const void* p);
uint32_t fd_read_unaligned_int32(const void* p);
void fd_write_unaligned_int16(void* p, uint16_t v);
void fd_write_unaligned_int32(void* p, uint32_t v);

// Shared with the drive reader: the geometry that large media show the host
// in their boot sector, and MODE SENSE page 5.
namespace floppy {
constexpr uint32_t kLargeMediumBlocks = 16064;  // more blocks than this: 255 heads, 63 sectors
constexpr size_t kBootSectorBytes = 512;
constexpr size_t kBootFieldsEnd = 67;  // the tests and fields lie below this byte
// Patches a boot sector read by the host (READ of block 0).
void PatchBootSector(uint8_t* data, size_t length, uint32_t blockCount);
// Puts the medium's own fields back into a boot sector the host writes.
void RestoreBootSector(uint8_t* data, size_t length, const uint8_t* current, size_t currentLength, uint32_t blockCount);
// Builds the 40 bytes of MODE SENSE(10) page 5 (80 bytes cleared).
void BuildModeSensePage5(uint8_t* data, uint32_t blockSize, uint32_t blockCount, const uint8_t* bootSector,
                         size_t bootLength);
constexpr uint32_t kModeSenseLength = 40;
// READ FORMAT CAPACITIES data (12 bytes): a formatted medium, or the
// no-medium descriptor when ok is false.
void BuildFormatCapacities(uint8_t* data, bool ok, uint32_t blockSize, uint32_t blockCount, int byteOrder);
constexpr uint32_t kFormatCapacitiesLength = 12;
void BuildReadCapacity(uint8_t* data, uint32_t blockSize, uint32_t blockCount, int byteOrder);
}  // namespace floppy

class CFloppyImgFileReader : public CFloppyReader {
 public:
  CFloppyImgFileReader();
  ~CFloppyImgFileReader() override;
  int OpenDevice(const char* path, int byteOrder) override;
  int CloseDevice() override;
  int ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength) override;
  int ListFloppyDrives(char* list, size_t size) override;
  int CreateFloppyImage(const char* path) override;
  int LoadFromImage(const char* path) override;
  const char* GetVersion() override;

  const FloppyImageRecord& Record() const { return m_image; }
  FloppyImageRecord& Record() { return m_image; }

 private:
  FloppyImageRecord m_image;
};

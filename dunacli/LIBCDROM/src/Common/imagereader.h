// ISO-9660 image emulation: an image file served as a read-only CD with
// 2048-byte blocks. The support library's plain functions do the work;
// CCDROMImgFileReader is a thin layer over them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "LIBCDROM/src/Common/cdromreader.h"
#include "media/iusbpacket.h"

struct CdImageRecord {
  char path[257] = {};
  int fd = -1;  // open only while one command runs
  uint32_t blockCount = 0;
  uint32_t blockSize = 2048;
  int byteOrder = 0;
  bool firstCommand = false;
  bool open = false;
  bool unitAttention = false;
};

int OpenCDROMImage(const char* path, CdImageRecord* rec);
int CloseCDROMImage(CdImageRecord* rec);
void SetByteOrder(int byteOrder, CdImageRecord* rec);
int ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength, CdImageRecord* rec);

uint16_t get_iso_723(const uint8_t* p);
uint16_t cd_read_unaligned_int16(const void* p);
uint32_t cd_read_unaligned_int32(const void* p);
void cd_write_unaligned_int16(void* p, uint16_t v);
void cd_write_unaligned_int32(void* p, uint32_t v);

// True when "CD001" stands in the volume descriptor from byte 1 on, before
// a zero byte and within the descriptor's size.
bool HasIsoSignature(const uint8_t* descriptor, size_t size);

class CCDROMImgFileReader : public CCDROMReader {
 public:
  CCDROMImgFileReader();
  ~CCDROMImgFileReader() override;
  int OpenDevice(const char* path, int byteOrder) override;
  int CloseDevice() override;
  int ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength) override;
  int ListCDROMDrives(char* list, size_t size) override;
  const char* GetVersion() override;

  const CdImageRecord& Record() const { return m_image; }

 private:
  CdImageRecord m_image;
};

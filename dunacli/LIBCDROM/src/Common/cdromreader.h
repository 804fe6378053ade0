// The CD/DVD reader family: the abstract reader and the abstract media
// reader that drives are served through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/iusbpacket.h"
#include "media/mediaresult.h"

class CCDROMReader {
 public:
  CCDROMReader() = default;
  CCDROMReader(const CCDROMReader&) = delete;
  CCDROMReader& operator=(const CCDROMReader&) = delete;
  virtual ~CCDROMReader() = default;

  virtual int OpenDevice(const char* path, int byteOrder) = 0;
  virtual int CloseDevice() = 0;
  virtual int ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength) = 0;
  // Writes the drive names, each ended by a zero byte and one more zero byte
  // after the last, within size bytes; returns their count.
  virtual int ListCDROMDrives(char* list, size_t size) = 0;
  virtual const char* GetVersion() = 0;

 protected:
  int m_byteOrder = 0;
};

class CCDROMMediaReader : public CCDROMReader {
 public:
  const char* GetVersion() override;

  virtual int TestUnitReady() = 0;
  virtual int ReadActualCapacity(uint32_t* sectorSize, uint32_t* blockCount) = 0;
  virtual int ReadTOC(const SCSI_COMMAND_PACKET& command, uint32_t* dataLength, uint8_t* data) = 0;
  virtual int ReadCDROM(uint32_t lba, uint32_t count, uint32_t* bytesRead, uint8_t* buffer) = 0;
  virtual int SetErrorStatus(int result, IUSB_SCSI_PACKET* answer);
};

extern const char kCdromReaderVersion[];

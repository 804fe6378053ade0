// Serves a real CD or DVD drive through the Linux CD-ROM driver.
#pragma once

#include <cstddef>
#include <cstdint>

#include "LIBCDROM/src/Common/cdromreader.h"

class CLinuxMediaReader : public CCDROMMediaReader {
 public:
  CLinuxMediaReader();
  ~CLinuxMediaReader() override;

  int OpenDevice(const char* path, int byteOrder) override;
  int CloseDevice() override;
  int ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength) override;
  int ListCDROMDrives(char* list, size_t size) override;

  int TestUnitReady() override;
  int ReadActualCapacity(uint32_t* sectorSize, uint32_t* blockCount) override;
  int ReadTOC(const SCSI_COMMAND_PACKET& command, uint32_t* dataLength, uint8_t* data) override;
  int ReadCDROM(uint32_t lba, uint32_t count, uint32_t* bytesRead, uint8_t* buffer) override;

 private:
  int OpenForCommand();
  void CloseAfterCommand();
  int SectorSize(uint32_t* size);
  int RunCommand(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* length);

  bool m_open = false;
  uint32_t m_sectorSize = 0;
  uint32_t m_blockCount = 0;
  int m_fd = -1;
  char m_path[257] = {};
};

// Sector size for a disc status of the CD-ROM driver; 0 when the status has
// none (no disc, mixed or unknown disc).
uint32_t SectorSizeForDiscStatus(int status);

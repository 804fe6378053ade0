// Serves a real floppy or USB drive through the Linux floppy and block
// device drivers; only a device named in the drive list can be opened.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "LIBFLOPPY/src/Common/floppyreader.h"

class CLinuxFloppyReader : public CFloppyMediaReader {
 public:
  CLinuxFloppyReader();
  ~CLinuxFloppyReader() override;

  int OpenDevice(const char* path, int byteOrder) override;
  int CloseDevice() override;
  int ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength) override;
  int ListFloppyDrives(char* list, size_t size) override;

  int TestUnitReady() override;
  int ReadCapacity(uint32_t* blockSize, uint32_t* blockCount) override;
  int ReadFloppy(uint32_t lba, uint32_t count, uint32_t* bytesRead, uint8_t* buffer) override;
  int WriteFloppy(uint32_t lba, uint32_t count, const uint8_t* data) override;

  // The process-wide disk-change state (tests start from a clean one).
  static void ResetDriveState();

 protected:
  int BeginTransfer(bool writable) override;
  void EndTransfer() override;

 private:
  int OpenForCommand(bool writable);
  int EnsureBlockSize();
  // Block size known and the device at the block; nothing is set when the
  // count is 0.
  int Position(uint32_t lba, uint32_t count, bool* nothing);
  void CloseAfterCommand();
  int RunCommand(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* length);
  int Write10(IUSB_SCSI_PACKET* request);
  int ModeSense(uint8_t* data, uint32_t* length);

  uint32_t m_blockSize = 0;
  uint32_t m_blockCount = 0;
  bool m_firstCommand = false;
  char m_path[257] = {};
  int m_fd = -1;

  static std::atomic<uint32_t> s_lastGeneration;
  static std::atomic<bool> s_pendingMediumChange;
};

// The names ListFloppyDrives writes, as separate texts (for callers that
// check a path against the list).
bool FloppyListContains(const char* list, int count, const char* path);

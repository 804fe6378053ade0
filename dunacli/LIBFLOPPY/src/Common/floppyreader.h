// The floppy/USB reader family: the abstract reader, the abstract media
// reader that drives are served through, and the copy operations between a
// drive and an image file.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "media/iusbpacket.h"
#include "media/mediaresult.h"

class CFloppyReader {
 public:
  CFloppyReader() = default;
  CFloppyReader(const CFloppyReader&) = delete;
  CFloppyReader& operator=(const CFloppyReader&) = delete;
  virtual ~CFloppyReader() = default;

  virtual int OpenDevice(const char* path, int byteOrder) = 0;
  virtual int CloseDevice() = 0;
  virtual int ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength) = 0;
  // Writes the drive names one after another, each ended by a zero byte,
  // within size bytes; returns their count.
  virtual int ListFloppyDrives(char* list, size_t size) = 0;
  virtual int CreateFloppyImage(const char* path) = 0;
  virtual int LoadFromImage(const char* path) = 0;
  virtual const char* GetVersion() = 0;

  // Copy progress in percent and the cancel request, shared with the thread
  // that watches a copy.
  int Progress() const { return m_progress.load(); }
  void RequestCancel() { m_cancel.store(true); }

 protected:
  int m_byteOrder = 0;
  std::atomic<int> m_progress{0};
  std::atomic<bool> m_cancel{false};
};

class CFloppyMediaReader : public CFloppyReader {
 public:
  int CreateFloppyImage(const char* path) override;
  int LoadFromImage(const char* path) override;
  const char* GetVersion() override;

  virtual int TestUnitReady() = 0;
  virtual int ReadCapacity(uint32_t* blockSize, uint32_t* blockCount) = 0;
  virtual int ReadFloppy(uint32_t lba, uint32_t count, uint32_t* bytesRead, uint8_t* buffer) = 0;
  virtual int WriteFloppy(uint32_t lba, uint32_t count, const uint8_t* data) = 0;
  virtual int SetErrorStatus(int result, IUSB_SCSI_PACKET* answer);

 protected:
  // A copy holds the medium open for its whole run; a drive reader opens its
  // device here (writable for LoadFromImage) and closes it in EndTransfer.
  virtual int BeginTransfer(bool writable) = 0;
  virtual void EndTransfer() = 0;

  bool m_open = false;

 private:
  int Geometry(uint32_t* blockSize, uint32_t* blockCount);
  void SetCopyProgress(uint64_t done, uint64_t total);
};

// Version text of both floppy readers.
extern const char kFloppyReaderVersion[];

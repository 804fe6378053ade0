/*
 * Serves an ISO file as a read-only CD by answering SCSI commands from it. The plain functions
 * work on a CdImageRecord, and the class at the end passes its own record to them. Opening checks
 * the image and stores its path, but the file is closed again; later commands reopen it by path
 * and close it when done. The image must be opened before commands are run, and the byte order set
 * after opening. The result of a command ends up both as the return value and as sense data in the
 * answer.
 */
#include "LIBCDROM/src/Common/imagereader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "media/dbgout.h"
#include "media/mediaos.h"
#include "media/mediaresult.h"

using namespace media;

uint16_t get_iso_723(const uint8_t* p) { return wire::getLe16(p); }
// Copying through memcpy allows a misaligned pointer; the value stays in host byte order, unlike
// get_iso_723, which is fixed to little-endian.
uint16_t cd_read_unaligned_int16(const void* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t cd_read_unaligned_int32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void cd_write_unaligned_int16(void* p, uint16_t v) { std::memcpy(p, &v, 2); }
void cd_write_unaligned_int32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }

namespace {

// Sixteen 2048-byte sectors come before the first volume descriptor: 16 * 2048 = 32768.
constexpr off64_t kVolumeDescriptorOffset = 32768;
constexpr size_t kIsoBlock = 2048;
constexpr uint32_t kMaxReadBlocks = 128;

// Takes the block count from the file's length, not from the descriptor. The descriptor is read
// only to show that the file reaches that far, so a file under 32768 + 2048 = 34816 bytes is
// refused.
int ReadIsoGeometry(CdImageRecord* rec) {
  uint8_t desc[kIsoBlock];
  if (Os().Seek(rec->fd, kVolumeDescriptorOffset, SEEK_SET) < 0) {
    MEDIA_DBG(kDbgCritical, "lseek64 failed for vol desc\n");
    return kReadWriteError;
  }
  if (ReadFull(rec->fd, desc, sizeof desc) != ssize_t(sizeof desc)) {
    MEDIA_DBG(kDbgCritical, "Read failed\n");
    return kIncompatibleFormat;
  }
  off64_t size = Os().Seek(rec->fd, 0, SEEK_END);
  if (size < 0) {
    MEDIA_DBG(kDbgCritical, "Second lseek failed\n");
    return kReadWriteError;
  }
  rec->blockSize = kIsoBlock;
  // A partial block at the end is not counted, and a huge file is capped instead of wrapping.
  rec->blockCount = uint32_t(std::min<uint64_t>(uint64_t(size) / kIsoBlock, UINT32_MAX));
  return kGood;
}

void CloseIsoFile(CdImageRecord* rec) {
  if (rec->fd >= 0) Os().Close(rec->fd);
  rec->fd = -1;
}

// Checks against the block count of the last geometry read, so the range test needs no extra file
// access.
int IsoRead(CdImageRecord* rec, const SCSI_COMMAND_PACKET& cdb, uint8_t* data, uint32_t* len) {
  uint32_t lba = cdb.Lba(rec->byteOrder);
  uint32_t count = cdb.Length(rec->byteOrder);
  if (count > kMaxReadBlocks) return kInvalidField;
  if (!InsideMedium(lba, count, rec->blockCount)) return kLbaOutOfRange;
  if (Os().Seek(rec->fd, off64_t(uint64_t(lba) * kIsoBlock), SEEK_SET) < 0) return kLbaOutOfRange;
  size_t bytes = size_t(count) * kIsoBlock;
  ssize_t got = ReadFull(rec->fd, data, bytes);
  if (got == ssize_t(bytes)) {
    *len = uint32_t(bytes);
    return kGood;
  }
  // Nothing read at all means the file ends before this address; a partial read or an error is a
  // read failure.
  return got == 0 ? kLbaOutOfRange : kReadWriteError;
}

// Fills one 8-byte TOC descriptor for the lead-out. The address is in minutes, seconds and frames,
// at 75 frames a second and with the 150-frame (two-second) lead-in offset: 333000 blocks give n =
// 333150, which is 74:02:00.
void PutLeadOut(uint8_t* d, uint32_t blockCount) {
  uint32_t n = blockCount + 150;
  d[0] = 0;
  d[1] = 0x16;
  d[2] = 0xAA;
  d[3] = 0;
  d[4] = 0;
  d[5] = uint8_t(n / 4500);
  d[6] = uint8_t((n / 75) % 60);
  d[7] = uint8_t(n % 75);
}

// The image is presented as one data track. Starting at track 0 or 1 gives a 4-byte header and two
// descriptors, 4 + 2 * 8 = 20 bytes; starting at 0xAA gives the lead-out alone, 12 bytes. Another
// start succeeds with no data.
int IsoReadToc(CdImageRecord* rec, const SCSI_COMMAND_PACKET& cdb, uint8_t* data, uint32_t* len) {
  uint8_t startTrack = cdb.b[6];
  bool msf = (cdb.b[1] & 0x02) != 0;
  uint32_t allocation = wire::getBe16(cdb.b + 7);
  uint32_t table;
  if (startTrack == 0 || startTrack == 1) {
    data[2] = 1;
    data[3] = 1;
    const uint8_t track1[8] = {0, 0x14, 0x01, 0, 0, 0, uint8_t(msf ? 2 : 0), 0};
    std::memcpy(data + 4, track1, 8);
    PutLeadOut(data + 12, rec->blockCount);
    table = 20;
  } else if (startTrack == 0xAA) {
    data[2] = 1;
    data[3] = 1;
    PutLeadOut(data + 4, rec->blockCount);
    table = 12;
  } else {
    return kGood;
  }
  table = std::min(table, allocation);
  // The length field does not count its own two bytes, so a full table of 20 stores 18. The guard
  // keeps an allocation of 0 or 1 from wrapping.
  wire::putBe16(data, uint16_t(table >= 2 ? table - 2 : 0));
  *len = std::min<uint32_t>(table, cdb.Length(rec->byteOrder));
  return kGood;
}

int IsoCommand(CdImageRecord* rec, IUSB_SCSI_PACKET* req, IUSB_SCSI_PACKET* res, uint32_t* len) {
  SCSI_COMMAND_PACKET cdb = req->Command();
  uint8_t* data = res->Data();
  int r;
  switch (cdb.OpCode()) {
    case kTestUnitReady:
      // The medium change is reported once: the flag is cleared here, and the host's next try goes
      // through to the file.
      if (rec->unitAttention) {
        rec->unitAttention = false;
        return kMediumChanged;
      }
      r = ReadIsoGeometry(rec);
      if (r != kGood) MEDIA_DBG(kDbgWarning, "Unable to read ISO image.\n");
      return r;
    case kStartStopUnit:
      return kGood;
    case kReadCapacity10:
      if (rec->unitAttention) {
        rec->unitAttention = false;
        return kMediumChanged;
      }
      r = ReadIsoGeometry(rec);
      if (r != kGood) return r;
      // The host expects the address of the last block, not the count. A good geometry implies 17
      // blocks or more, so the subtraction does not wrap.
      iusb::PutField32(data, rec->blockCount - 1, rec->byteOrder);
      iusb::PutField32(data + 4, kIsoBlock, rec->byteOrder);
      *len = 8;
      return kGood;
    case kRead10:
      return IsoRead(rec, cdb, data, len);
    case kReadToc:
      return IsoReadToc(rec, cdb, data, len);
    default:
      return kNotSupported;
  }
}

}  // namespace

bool HasIsoSignature(const uint8_t* d, size_t size) {
  static const char kId[] = "CD001";
  // Byte 0 is skipped because it is the descriptor type, which may be zero and would end the
  // search at once. The bound keeps the five-byte compare inside size.
  for (size_t i = 1; i + 5 <= size && d[i] != 0; ++i)
    if (std::memcmp(d + i, kId, 5) == 0) return true;
  return false;
}

int OpenCDROMImage(const char* path, CdImageRecord* rec) {
  if (rec->open) {
    MEDIA_DBG(kDbgWarning, "CloseCDROMImage is not called for previous image file\n");
    return kAlreadyOpen;
  }
  // The record's path has room for 256 characters and the terminator, so strcpy depends on this
  // limit being no larger.
  if (std::strlen(path) > kMaxPathLength) {
    MEDIA_DBG(kDbgWarning, "Image file path is too long.\n");
    return kPathTooLong;
  }
  std::strcpy(rec->path, path);
  rec->fd = Os().Open(rec->path, O_RDONLY);
  if (rec->fd < 0) {
    MEDIA_DBG(kDbgWarning, "Unable to open image file - %s\n", rec->path);
    return kNotReady;
  }
  uint8_t desc[kIsoBlock];
  int r = kGood;
  if (Os().Seek(rec->fd, kVolumeDescriptorOffset, SEEK_SET) < 0)
    r = kReadWriteError;
  else if (ReadFull(rec->fd, desc, sizeof desc) != ssize_t(sizeof desc))
    r = kIncompatibleFormat;
  else if (!HasIsoSignature(desc, sizeof desc))
    r = kUnknownFormat;
  else {
    r = ReadIsoGeometry(rec);
    if (r != kGood) MEDIA_DBG(kDbgWarning, "Unable to read ISO image.\n");
  }
  // The state changes only for an accepted image, so a refused one leaves the record closed. Byte
  // order is reset here, which is why SetByteOrder has to follow.
  if (r == kGood) {
    rec->byteOrder = 1;
    rec->firstCommand = true;
    rec->open = true;
    rec->unitAttention = true;
  }
  CloseIsoFile(rec);
  return r;
}

int CloseCDROMImage(CdImageRecord* rec) {
  // No descriptor stays open between commands, so clearing the flag is enough.
  rec->open = false;
  return 0;
}

void SetByteOrder(int byteOrder, CdImageRecord* rec) { rec->byteOrder = byteOrder; }

int ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength, CdImageRecord* rec) {
  *dataLength = 0;
  answer->CopyPrefixFrom(*request);
  uint32_t len = 0;
  int r;
  if (!rec->open) {
    MEDIA_DBG(kDbgWarning, "ExecuteSCSICmd called before using OpenCDROMImage\n");
    rec->firstCommand = true;
    r = kNotReady;
  } else if ((rec->fd = Os().Open(rec->path, O_RDONLY)) < 0) {
    MEDIA_DBG(kDbgWarning, "Unable to open image file - %s\n", rec->path);
    rec->firstCommand = true;
    r = kNotReady;
  } else if (rec->firstCommand) {
    // The first command after opening is answered as good without being run, whatever its opcode;
    // the pending unit attention is left for a later one.
    rec->firstCommand = false;
    CloseIsoFile(rec);
    r = kGood;
  } else {
    r = IsoCommand(rec, request, answer, &len);
    CloseIsoFile(rec);
  }
  SetSenseStatus(Family::kCdrom, r, answer);
  answer->FinishData(len, dataLength);
  return r;
}

// ---- the class over the support library ----

CCDROMImgFileReader::CCDROMImgFileReader() = default;
CCDROMImgFileReader::~CCDROMImgFileReader() = default;

int CCDROMImgFileReader::OpenDevice(const char* path, int byteOrder) {
  int r = OpenCDROMImage(path, &m_image);
  // Must come after OpenCDROMImage, which sets its own byte order on success.
  SetByteOrder(byteOrder, &m_image);
  return r;
}

int CCDROMImgFileReader::CloseDevice() { return CloseCDROMImage(&m_image); }

int CCDROMImgFileReader::ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength) {
  return ::ExecuteSCSICmd(request, answer, dataLength, &m_image);
}

int CCDROMImgFileReader::ListCDROMDrives(char* list, size_t size) {
  if (size) list[0] = 0;
  return 0;
}

const char* CCDROMImgFileReader::GetVersion() { return kCdromReaderVersion; }

/*
 * Answers SCSI commands from a real drive by translating them into CD-ROM driver ioctls and plain
 * reads. OpenDevice only tries the path and remembers it; ExecuteSCSICmd then opens the drive for
 * one command, lets RunCommand dispatch it and closes the drive again. The methods that do the
 * work use the descriptor in m_fd, so they need OpenForCommand to have succeeded first. Sector
 * size and block count outlive a command, which is how a changed disc is noticed.
 */
#include "LIBCDROM/src/Linux/LinuxMediaReader.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "media/dbgout.h"
#include "media/mediaos.h"

using namespace media;

namespace {
constexpr uint32_t kMaxReadBlocks = 128;
}

uint32_t SectorSizeForDiscStatus(int status) {
  switch (status) {
    case CDS_AUDIO:
      return 2352;
    case CDS_DATA_1:
      return 2048;
    case CDS_DATA_2:
      return 2336;
    case CDS_XA_2_1:
      return 2048;
    case CDS_XA_2_2:
      return 2328;
    // Zero is the signal SectorSize turns into kNotReady, so a status without a single sector size
    // is refused before it can be used as a divisor.
    default:
      return 0;
  }
}

CLinuxMediaReader::CLinuxMediaReader() { m_byteOrder = 0; }

CLinuxMediaReader::~CLinuxMediaReader() { CloseAfterCommand(); }

int CLinuxMediaReader::OpenDevice(const char* path, int byteOrder) {
  if (m_open) {
    MEDIA_DBG(kDbgCritical, "Device is already in open state\n");
    return kAlreadyOpen;
  }
  if (std::strlen(path) > kMaxPathLength) return kPathTooLong;
  std::strcpy(m_path, path);
  m_byteOrder = byteOrder;
  // A trial open: it shows that the device can be reached, and m_open is set only after it
  // succeeds.
  int r = OpenForCommand();
  CloseAfterCommand();
  if (r != kGood) {
    MEDIA_DBG(kDbgCritical, "Invalid CDROM Device\n");
    CloseDevice();
    return r;
  }
  m_open = true;
  return kGood;
}

int CLinuxMediaReader::CloseDevice() {
  m_open = false;
  return kGood;
}

int CLinuxMediaReader::OpenForCommand() {
  // Drops a descriptor left from before, so overwriting m_fd cannot leak it.
  CloseAfterCommand();
  struct stat st;
  if (Os().Stat(m_path, &st) != 0) {
    std::printf("Stat return value retrun no_media\n");
    return kNotReady;
  }
  // O_NONBLOCK lets the open succeed with no disc in the drive, so that the status ioctl can
  // report on the disc.
  m_fd = Os().Open(m_path, O_RDONLY | O_NONBLOCK);
  return m_fd < 0 ? kNotReady : kGood;
}

void CLinuxMediaReader::CloseAfterCommand() {
  if (m_fd >= 0) Os().Close(m_fd);
  m_fd = -1;
}

int CLinuxMediaReader::SectorSize(uint32_t* size) {
  int status = Os().Ioctl(m_fd, CDROM_DISC_STATUS, nullptr);
  *size = status < 0 ? 0 : SectorSizeForDiscStatus(status);
  return *size ? kGood : kNotReady;
}

// Divides the device's length by the sector size of the disc. Both outputs are zeroed first, so a
// failure leaves 0 and 0, which TestUnitReady relies on. 681574400 bytes at 2048 give 332800
// blocks.
int CLinuxMediaReader::ReadActualCapacity(uint32_t* sectorSize, uint32_t* blockCount) {
  *sectorSize = 0;
  *blockCount = 0;
  uint32_t size = 0;
  int r = SectorSize(&size);
  if (r != kGood) return r;
  // A second descriptor without O_NONBLOCK: this open makes the driver check for a disc, which the
  // one in m_fd does not.
  int fd = Os().Open(m_path, O_RDONLY);
  if (fd < 0) return kNotReady;
  off64_t bytes = Os().Seek(fd, 0, SEEK_END);
  Os().Close(fd);
  if (bytes < 0) return kNotReady;
  *sectorSize = size;
  *blockCount = uint32_t(std::min<uint64_t>(uint64_t(bytes) / size, UINT32_MAX));
  return kGood;
}

int CLinuxMediaReader::TestUnitReady() {
  uint32_t size = 0, count = 0;
  int r = ReadActualCapacity(&size, &count);
  // A block count other than the remembered one is taken as a new disc. The values are stored even
  // on failure, so removing a disc resets the count to 0 and the next disc reports a change once:
  // 0 to 332800 gives kMediumChanged, then 332800 again gives kGood.
  if (r == kGood && count != m_blockCount) r = kMediumChanged;
  m_sectorSize = size;
  m_blockCount = count;
  return r;
}

int CLinuxMediaReader::ReadCDROM(uint32_t lba, uint32_t count, uint32_t* bytesRead, uint8_t* buffer) {
  *bytesRead = 0;
  // Zero means not known yet; a failed query leaves it at zero, so the next read asks again.
  if (m_sectorSize == 0) {
    int r = SectorSize(&m_sectorSize);
    if (r != kGood) return r;
  }
  int64_t blocks = WholeBlocks(m_fd, m_sectorSize);
  if (blocks < 0) return kNotReady;
  // Checked against the device's present length, not the remembered m_blockCount, which may be
  // from an earlier disc.
  if (!InsideMedium(lba, count, uint64_t(blocks))) return kLbaOutOfRange;
  if (Os().Seek(m_fd, off64_t(uint64_t(lba) * m_sectorSize), SEEK_SET) < 0) return kLbaOutOfRange;
  ssize_t got = ReadFull(m_fd, buffer, size_t(count) * m_sectorSize);
  // Reading zero blocks is a success; otherwise no data means the address is past the end.
  if (got == 0) return count ? kLbaOutOfRange : kGood;
  if (got < 0) return kReadWriteError;
  *bytesRead = uint32_t(got);
  return kGood;
}

int CLinuxMediaReader::ReadTOC(const SCSI_COMMAND_PACKET& cdb, uint32_t* dataLength, uint8_t* data) {
  *dataLength = 0;
  uint32_t allocation = cdb.Length(m_byteOrder);
  // The whole table the host asked for is sent: nothing stale goes with it.
  std::memset(data, 0, allocation);
  struct cdrom_tochdr header;
  std::memset(&header, 0, sizeof header);
  if (Os().Ioctl(m_fd, CDROMREADTOCHDR, &header) < 0) return kIncompatibleFormat;
  if (allocation > 2) data[2] = header.cdth_trk0;
  if (allocation > 3) data[3] = header.cdth_trk1;

  // Four header bytes, then 8 per descriptor: an allocation of 20 has room for (20 - 4) / 8 = 2.
  // Below 4 the subtraction would wrap, hence the guard.
  uint32_t descriptors = allocation < 4 ? 0 : (allocation - 4) / 8;
  const bool msf = (cdb.b[1] & 0x02) != 0;
  const uint8_t start = cdb.b[6];
  uint32_t track = start;
  if (start == 0) {
    // The lead-out counts as one more entry: tracks 1 to 3 give 3 - 1 + 2 = 4.
    int tracks = int(header.cdth_trk1) - int(header.cdth_trk0) + 2;
    descriptors = std::min<uint32_t>(descriptors, uint32_t(std::max(tracks, 0)));
    track = 1;
  }
  for (uint32_t i = 0; i < descriptors; ++i, ++track) {
    // Numbers past the last track ask for the lead-out, which also covers a host starting at 0xAA.
    uint8_t asked = track > header.cdth_trk1 ? CDROM_LEADOUT : uint8_t(track);
    struct cdrom_tocentry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.cdte_track = asked;
    entry.cdte_format = msf ? CDROM_MSF : CDROM_LBA;
    if (Os().Ioctl(m_fd, CDROMREADTOCENTRY, &entry) < 0) return kIncompatibleFormat;
    uint8_t* d = data + 4 + 8 * i;
    // ADR goes in the high half and control in the low half: 1 and 4 give 0x14.
    d[1] = uint8_t((entry.cdte_adr << 4) | (entry.cdte_ctrl & 0x0F));
    d[2] = asked;
    if (msf) {
      d[4] = 0;
      d[5] = entry.cdte_addr.msf.minute;
      d[6] = entry.cdte_addr.msf.second;
      d[7] = entry.cdte_addr.msf.frame;
    } else {
      wire::putBe32(d + 4, uint32_t(entry.cdte_addr.lba));
    }
  }
  if (allocation >= 2) std::memcpy(data, cdb.b + 7, 2);
  *dataLength = allocation;
  return kGood;
}

int CLinuxMediaReader::RunCommand(IUSB_SCSI_PACKET* req, IUSB_SCSI_PACKET* res, uint32_t* len) {
  SCSI_COMMAND_PACKET cdb = req->Command();
  uint8_t* data = res->Data();
  int r;
  switch (cdb.OpCode()) {
    case kTestUnitReady:
      return TestUnitReady();
    case kReadCapacity10: {
      uint32_t size = 0, count = 0;
      r = ReadActualCapacity(&size, &count);
      if (r != kGood) return r;
      iusb::PutField32(data, count - 1, m_byteOrder);
      iusb::PutField32(data + 4, size, m_byteOrder);
      *len = 8;
      return kGood;
    }
    case kRead10: {
      uint32_t lba = cdb.Lba(m_byteOrder);
      uint32_t count = cdb.Length(m_byteOrder);
      if (count > kMaxReadBlocks) return kInvalidField;
      if (m_sectorSize == 0) {
        r = SectorSize(&m_sectorSize);
        if (r != kGood) return r;
      }
      // The block limit alone is not enough, since sectors can be larger than 2048: 128 * 2352 is
      // 301056 bytes. This must be checked before data is read into the answer.
      if (uint64_t(count) * m_sectorSize > iusb::kMaxData) return kInvalidField;
      uint32_t got = 0;
      r = ReadCDROM(lba, count, &got, data);
      *len = got;
      return r;
    }
    case kReadToc: {
      uint32_t tocLength = 0;
      r = ReadTOC(cdb, &tocLength, data);
      *len = std::min<uint32_t>(tocLength, cdb.Length(m_byteOrder));
      return r;
    }
    default:
      return kNotSupported;
  }
}

int CLinuxMediaReader::ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength) {
  answer->CopyPrefixFrom(*request);
  uint32_t len = 0;
  int r;
  if (!m_open) {
    MEDIA_DBG(kDbgWarning, "ExecuteSCSICmd called before using OpenDevice\n");
    r = kNotReady;
  } else {
    r = OpenForCommand();
    if (r == kGood) r = RunCommand(request, answer, &len);
    CloseAfterCommand();
  }
  // Runs on every path, so a drive that is not open or not ready still yields sense data.
  SetErrorStatus(r, answer);
  answer->FinishData(len, dataLength);
  return r;
}

// The pipeline prints the fields after "drive name:" one per line. Each is turned into a device
// path and packed into list with its zero byte.
int CLinuxMediaReader::ListCDROMDrives(char* list, size_t size) {
  static const char kDrives[] =
      "grep \"drive name\" /proc/sys/dev/cdrom/info | awk '{ for( i = 1; i <= NF; i++ ) { if( i > 2 ) print $i; } }'";
  size_t used = 0;
  int count = 0;
  std::string text;
  if (Os().RunPipeline(kDrives, &text) == 0) {
    ForEachLine(text, [&](const std::string& line) {
      if (line.empty()) return;
      std::string name = line.substr(0, 15);
      char path[32];
      if (name.compare(0, 2, "sr") == 0 && name.size() >= 3) {
        // The scd name is preferred, with sr as the fallback when it does not exist.
        std::snprintf(path, sizeof path, "/dev/scd%c", name[2]);
        struct stat st;
        if (Os().Stat(path, &st) != 0) std::snprintf(path, sizeof path, "/dev/sr%c", name[2]);
      } else {
        std::snprintf(path, sizeof path, "/dev/%.10s", name.c_str());
      }
      size_t n = std::strlen(path) + 1;
      // An entry that does not fit is left out and not counted, but a shorter one after it may
      // still be added.
      if (used + n + 1 > size) return;  // room for the closing zero byte
      std::memcpy(list + used, path, n);
      used += n;
      ++count;
    });
  }
  // Accepted entries leave a byte free, so the closing zero fits; with size 0 nothing is written.
  if (used < size) list[used] = 0;
  return count;
}

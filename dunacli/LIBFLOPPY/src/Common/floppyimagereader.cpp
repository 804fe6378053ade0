/*
 * Serves a disk image file as a removable floppy or larger disk by answering SCSI commands from
 * it. ExecuteFloppyImageSCSICmd opens the file for one command, ImageCommand dispatches it, and
 * the result is turned into sense data. Geometry comes from the boot sector and is read afresh by
 * the commands that need it. On large media some boot sector fields are changed in what the host
 * reads and put back in what it writes, so the two steps must stay in pair. LoadFromImage and
 * CreateFloppyImage copy whole files outside the command path.
 */
#include "LIBFLOPPY/src/Common/floppyimagereader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "media/dbgout.h"
#include "media/mediaos.h"
#include "media/mediaresult.h"

using namespace media;

// memcpy allows a misaligned pointer; the value stays in host byte order.
uint16_t fd_read_unaligned_int16(const void* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t fd_read_unaligned_int32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void fd_write_unaligned_int16(void* p, uint16_t v) { std::memcpy(p, &v, 2); }
void fd_write_unaligned_int32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Looks for the extended boot signature, 0x28 or 0x29, at its FAT32 place.
bool IsFSFAT32(const uint8_t* b) { return b[66] == 0x28 || b[66] == 0x29; }
// FAT32 is ruled out first, because there byte 38 is part of the 32-bit FAT size and could hold
// 0x28 or 0x29 by chance.
bool IsFSFAT16(const uint8_t* b) { return !IsFSFAT32(b) && (b[38] == 0x28 || b[38] == 0x29); }

namespace floppy {

namespace {
// Drive number byte of a FAT32 or FAT16 boot sector, 0 when neither.
size_t DriveNumberOffset(const uint8_t* b) {
  // In both layouts the drive number stands two bytes before the signature: 66 - 2 and 38 - 2.
  if (IsFSFAT32(b)) return 64;
  if (IsFSFAT16(b)) return 36;
  return 0;
}
}  // namespace

// Makes a large medium's boot sector agree with the 255 heads and 63 sectors that
// BuildModeSensePage5 reports for it. Works on the copy going to the host, not on the file. Small
// media, short transfers and sectors without a known signature are left alone.
void PatchBootSector(uint8_t* data, size_t length, uint32_t blockCount) {
  if (length < kBootFieldsEnd || blockCount <= kLargeMediumBlocks) return;
  size_t drive = DriveNumberOffset(data);
  if (!drive) return;
  wire::putLe32(data + 28, 0);    // hidden sectors
  data[drive] = 0;                // drive number
  wire::putLe16(data + 24, 63);   // sectors per track
  wire::putLe16(data + 26, 255);  // heads
}

// Undoes PatchBootSector before a write: the fields it changed are taken from the image's current
// block 0, so a host writing back what it read does not store the made-up values. A host's own
// change to these fields is dropped too. The layout is judged from the new data, since that is the
// sector being written.
void RestoreBootSector(uint8_t* data, size_t length, const uint8_t* current, size_t currentLength,
                       uint32_t blockCount) {
  if (length < kBootFieldsEnd || currentLength < kBootFieldsEnd || blockCount <= kLargeMediumBlocks) return;
  size_t drive = DriveNumberOffset(data);
  if (!drive) return;
  std::memcpy(data + 28, current + 28, 4);
  data[drive] = current[drive];
  std::memcpy(data + 24, current + 24, 2);
  std::memcpy(data + 26, current + 26, 2);
}

void BuildModeSensePage5(uint8_t* data, uint32_t blockSize, uint32_t blockCount, const uint8_t* boot,
                         size_t bootLength) {
  std::memset(data, 0, 80);
  // 2880 * 512 = 1474560 bytes, the common 1.44 MB floppy.
  const bool floppy144 = blockSize == 512 && blockCount == 2880;
  uint32_t heads = 255, sectors = 63;
  if (blockCount <= kLargeMediumBlocks) {
    heads = bootLength > 26 ? boot[26] : 0;
    sectors = bootLength > 24 ? boot[24] : 0;
    // Heads and sectors are divisors below, so a zero from the boot sector, or one too short to
    // hold them, becomes 1.
    if (!heads) heads = 1;
    if (!sectors) sectors = 1;
  }
  // An 8-byte header, 2 bytes of page header and 0x1E = 30 bytes of page make 40; the length
  // leaves out its own two bytes, giving 38.
  wire::putBe16(data, 38);
  data[2] = floppy144 ? 0x94 : 0;
  data[8] = 5;
  data[9] = 0x1E;
  wire::putBe16(data + 10, floppy144 ? 0x01F4 : 0xF000);
  data[12] = uint8_t(heads);
  data[13] = uint8_t(sectors);
  wire::putBe16(data + 14, uint16_t(blockSize));
  // Cylinders follow from the other two: 2880 / (2 * 18) = 80.
  wire::putBe16(data + 16, uint16_t(blockCount / (heads * sectors)));
  if (floppy144) {
    data[27] = 5;
    data[28] = 30;
    wire::putBe16(data + 36, 0x012C);
  }
}

void BuildFormatCapacities(uint8_t* data, bool ok, uint32_t blockSize, uint32_t blockCount, int byteOrder) {
  std::memset(data, 0, 3);
  // One 8-byte capacity descriptor follows the 4-byte header.
  data[3] = 8;
  // Without a geometry the host is still given a floppy's default, 2880 blocks of 512 bytes.
  iusb::PutField32(data + 4, ok ? blockCount : 2880, byteOrder);
  iusb::PutField32(data + 8, ok ? blockSize : 512, byteOrder);
  // Has to come after the block size, whose 32-bit field also covers data[8] and would overwrite
  // this code.
  data[8] = ok ? 0x02 : 0x03;
}

void BuildReadCapacity(uint8_t* data, uint32_t blockSize, uint32_t blockCount, int byteOrder) {
  // The field carries the last block's address: 2880 blocks give 2879.
  iusb::PutField32(data, blockCount - 1, byteOrder);
  iusb::PutField32(data + 4, blockSize, byteOrder);
}

}  // namespace floppy

namespace {

// A geometry is used only when it describes real blocks.
bool PlausibleBlockSize(uint32_t size) { return size >= 128 && size <= 4096 && (size & (size - 1)) == 0; }

// Reads the geometry from the open file: the FAT boot sector's fields when
// it has a sound one, else 512-byte blocks over the file's size.
int ReadGeometry(FloppyImageRecord* rec, uint8_t* boot) {
  if (Os().Seek(rec->fd, 0, SEEK_SET) != 0) return kReadWriteError;
  if (ReadFull(rec->fd, boot, floppy::kBootSectorBytes) != ssize_t(floppy::kBootSectorBytes))
    return kIncompatibleFormat;
  // FAT media descriptor bytes start at 0xF0; a lower value means the fields below are not to be
  // believed.
  if (boot[21] >= 0xF0) {
    uint32_t size = wire::getLe16(boot + 11);
    uint32_t count = wire::getLe16(boot + 19);
    // The 16-bit total is zero when the count does not fit it, as with 100000 sectors, and the
    // 32-bit field holds it instead.
    if (count == 0) count = wire::getLe32(boot + 32);
    if (PlausibleBlockSize(size) && count != 0) {
      rec->blockSize = size;
      rec->blockCount = count;
      return kGood;
    }
  }
  off64_t bytes = Os().Seek(rec->fd, 0, SEEK_END);
  rec->blockSize = 512;
  rec->blockCount = bytes < 0 ? 2880 : uint32_t(std::min<uint64_t>(uint64_t(bytes) / 512, UINT32_MAX));
  return kGood;
}

int OpenImageFile(FloppyImageRecord* rec, int flags) {
  rec->fd = Os().Open(rec->path, flags);
  return rec->fd < 0 ? -1 : 0;
}

void CloseImageFile(FloppyImageRecord* rec) {
  if (rec->fd >= 0) Os().Close(rec->fd);
  rec->fd = -1;
}

// READ(10)/WRITE(10): block address, byte count and the current geometry
// (with block 0's first bytes in boot). The blocks must lie on the medium:
// within the geometry and within the file, which a transfer never grows.
int PrepareTransfer(FloppyImageRecord* rec, const IUSB_SCSI_PACKET* req, uint32_t* lba, uint64_t* bytes,
                    uint8_t* boot) {
  SCSI_COMMAND_PACKET cdb = req->Command();
  *lba = cdb.Lba(rec->byteOrder);
  uint32_t count = cdb.Length(rec->byteOrder);
  if (count > 256) return kInvalidField;
  int r = ReadGeometry(rec, boot);
  if (r != kGood) return r;
  *bytes = uint64_t(count) * rec->blockSize;
  // Needed besides the count limit, because blocks may be as large as 4096 bytes: 256 * 4096 =
  // 1048576.
  if (*bytes > iusb::kMaxData) return kInvalidField;
  int64_t fileBlocks = WholeBlocks(rec->fd, rec->blockSize);
  if (fileBlocks < 0) return kReadWriteError;
  // The boot sector may claim more blocks than the file has, or fewer, so the smaller number is
  // the limit.
  uint64_t blocks = std::min<uint64_t>(rec->blockCount, uint64_t(fileBlocks));
  return InsideMedium(*lba, count, blocks) ? kGood : kLbaOutOfRange;
}

int ImageRead(FloppyImageRecord* rec, IUSB_SCSI_PACKET* req, IUSB_SCSI_PACKET* res, uint32_t* len) {
  uint32_t lba = 0;
  uint64_t bytes = 0;
  uint8_t boot[floppy::kBootSectorBytes];
  int r = PrepareTransfer(rec, req, &lba, &bytes, boot);
  if (r != kGood) return r;
  if (Os().Seek(rec->fd, off64_t(uint64_t(lba) * rec->blockSize), SEEK_SET) < 0) return kLbaOutOfRange;
  ssize_t got = ReadFull(rec->fd, res->Data(), size_t(bytes));
  // No data for a non-empty request means the address is past the end; a partial read is a read
  // error and sends nothing.
  if (bytes && got == 0) return kLbaOutOfRange;
  if (got != ssize_t(bytes)) return kReadWriteError;
  *len = uint32_t(bytes);
  // Only a transfer starting at block 0 contains the boot sector, at the front of the data.
  if (lba == 0) floppy::PatchBootSector(res->Data(), size_t(bytes), rec->blockCount);
  return kGood;
}

int ImageWrite(FloppyImageRecord* rec, IUSB_SCSI_PACKET* req) {
  if (rec->readOnly) return kWriteProtected;
  // The dispatcher opened the file read-only, so it is reopened for writing. The early returns
  // below leave the descriptor to ExecuteFloppyImageSCSICmd, which closes it.
  CloseImageFile(rec);
  if (OpenImageFile(rec, O_RDWR) != 0) {
    // A read-only file system is reported as write protection; other failures count as not ready.
    if (errno == EROFS) return kWriteProtected;
    MEDIA_DBG(kDbgWarning, "Unable to open image file - %s\n", rec->path);
    return kNotReady;
  }
  uint32_t lba = 0;
  uint64_t bytes = 0;
  uint8_t boot[floppy::kBootSectorBytes];
  int r = PrepareTransfer(rec, req, &lba, &bytes, boot);
  if (r != kGood) return r;
  // Write only what the host sent.
  if (bytes > req->ReceivedDataLength()) return kInvalidField;
  if (lba == 0 && bytes) {
    // The boot sector just read is the image's current block 0.
    floppy::RestoreBootSector(req->Data(), size_t(bytes), boot, sizeof boot, rec->blockCount);
  }
  if (Os().Seek(rec->fd, off64_t(uint64_t(lba) * rec->blockSize), SEEK_SET) < 0) return kLbaOutOfRange;
  if (WriteFull(rec->fd, req->Data(), size_t(bytes)) != ssize_t(bytes)) return kReadWriteError;
  return kGood;
}

int ImageCommand(FloppyImageRecord* rec, IUSB_SCSI_PACKET* req, IUSB_SCSI_PACKET* res, uint32_t* len) {
  uint8_t boot[floppy::kBootSectorBytes];
  uint8_t* data = res->Data();
  int r;
  switch (req->OpCode()) {
    case kTestUnitReady:
      // Reading the geometry is the readiness test: it fails when the boot sector cannot be read.
      return ReadGeometry(rec, boot);
    case kFormatUnit:
    case kStartStopUnit:
    case kPreventAllow:
      return kGood;
    case kReadFormatCapacities:
      r = ReadGeometry(rec, boot);
      // Built even when the geometry failed, and sent along with the error, so the length is set
      // in both cases.
      floppy::BuildFormatCapacities(data, r == kGood, rec->blockSize, rec->blockCount, rec->byteOrder);
      *len = floppy::kFormatCapacitiesLength;
      return r;
    case kReadCapacity10:
      r = ReadGeometry(rec, boot);
      if (r != kGood) return r;
      floppy::BuildReadCapacity(data, rec->blockSize, rec->blockCount, rec->byteOrder);
      *len = 8;
      return kGood;
    case kRead10:
      return ImageRead(rec, req, res, len);
    case kWrite10:
      return ImageWrite(rec, req);
    case kModeSense10:
      // The low six bits are the page code; the upper two, the page control, are ignored.
      if ((req->raw[iusb::kCdbOffset + 2] & 0x3F) != 5) return kNotSupported;
      std::memset(data, 0, 80);
      r = ReadGeometry(rec, boot);
      if (r != kGood) return r;
      floppy::BuildModeSensePage5(data, rec->blockSize, rec->blockCount, boot, sizeof boot);
      *len = floppy::kModeSenseLength;
      return kGood;
    default:
      return kNotSupported;
  }
}

}  // namespace

int OpenFloppyImage(const char* path, FloppyImageRecord* rec) {
  if (rec->open) {
    MEDIA_DBG(kDbgWarning, "CloseFloppyImage is not called for previous image file\n");
    return kAlreadyOpen;
  }
  // path must hold the string and its terminator before strcpy copies it.
  if (std::strlen(path) > kMaxPathLength) {
    MEDIA_DBG(kDbgWarning, "Image file path is too long.\n");
    return kPathTooLong;
  }
  std::strcpy(rec->path, path);
  if (OpenImageFile(rec, O_RDONLY) != 0) {
    MEDIA_DBG(kDbgWarning, "Unable to open image file - %s\n", rec->path);
    return kNotReady;
  }
  uint8_t boot[floppy::kBootSectorBytes];
  int r = ReadGeometry(rec, boot);
  // Only a readable image changes the state. Byte order and write protection are reset here, so
  // both setters have to be called after opening.
  if (r == kGood) {
    rec->byteOrder = 0;
    rec->firstCommand = true;
    rec->open = true;
    rec->readOnly = false;
  }
  CloseImageFile(rec);
  return r;
}

int CloseFloppyImage(FloppyImageRecord* rec) {
  rec->open = false;
  return 0;
}

void SetFloppyByteOrder(int byteOrder, FloppyImageRecord* rec) { rec->byteOrder = byteOrder; }

// The first argument is ignored: a call always protects the image, and only a new successful open
// lifts that.
void SetImageReadOnly(int, FloppyImageRecord* rec) { rec->readOnly = true; }

int ExecuteFloppyImageSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength,
                              FloppyImageRecord* rec) {
  answer->CopyPrefixFrom(*request);
  uint32_t len = 0;
  int r;
  if (!rec->open) {
    MEDIA_DBG(kDbgWarning, "ExecuteSCSICmd called before using OpenDevice\n");
    r = kNotReady;
  } else if (rec->firstCommand) {
    // The first command after opening is not run; it reports a medium change, so that the host
    // looks at the new medium again.
    rec->firstCommand = false;
    r = kMediumChanged;
  } else if (OpenImageFile(rec, O_RDONLY) != 0) {
    MEDIA_DBG(kDbgWarning, "Unable to open image file - %s\n", rec->path);
    r = kNotReady;
  } else {
    r = ImageCommand(rec, request, answer, &len);
    CloseImageFile(rec);
  }
  SetSenseStatus(Family::kFloppy, r, answer);
  answer->FinishData(len, dataLength);
  return r;
}

// ---- the class over the support library ----

CFloppyImgFileReader::CFloppyImgFileReader() {
  m_progress.store(0);
  m_cancel.store(false);
}

CFloppyImgFileReader::~CFloppyImgFileReader() = default;

int CFloppyImgFileReader::OpenDevice(const char* path, int byteOrder) {
  int r = OpenFloppyImage(path, &m_image);
  // Follows the open, which resets the byte order to 0.
  SetFloppyByteOrder(byteOrder, &m_image);
  return r;
}

int CFloppyImgFileReader::CloseDevice() { return CloseFloppyImage(&m_image); }

int CFloppyImgFileReader::ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength) {
  return ExecuteFloppyImageSCSICmd(request, answer, dataLength, &m_image);
}

int CFloppyImgFileReader::ListFloppyDrives(char*, size_t) { return 0; }

const char* CFloppyImgFileReader::GetVersion() { return kFloppyReaderVersion; }

namespace {
// Copies one open file into another, byte for byte; a failed write gives
// writeError, a failed read -4.
int CopyFile(int from, int to, int writeError) {
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = Os().Read(from, buf, sizeof buf);
    if (n < 0) {
      // A read interrupted by a signal has moved no data, so it is simply repeated.
      if (errno == EINTR) continue;
      return kReadWriteError;
    }
    if (n == 0) return kGood;
    if (WriteFull(to, buf, size_t(n)) != n) return writeError;
  }
}
}  // namespace

// Copies a file over the image from its start. The image is opened without truncation, so a
// shorter file replaces only the front and the rest stays.
int CFloppyImgFileReader::LoadFromImage(const char* path) {
  if (!m_image.open) return kNotReady;
  int image = Os().Open(m_image.path, O_WRONLY);
  if (image < 0) return kIncompatibleFormat;
  int file = Os().Open(path, O_RDONLY);
  if (file < 0) {
    Os().Close(image);
    return kCopyFileOpen;
  }
  int r = CopyFile(file, image, kReadWriteError);
  Os().Close(file);
  Os().Close(image);
  return r;
}

// The reverse copy: the image goes to a new or emptied file. A failed write has its own result
// here, so the caller can tell a problem with the target from one with the image.
int CFloppyImgFileReader::CreateFloppyImage(const char* path) {
  if (!m_image.open) return kNotReady;
  int image = Os().Open(m_image.path, O_RDONLY);
  if (image < 0) return kIncompatibleFormat;
  int file = Os().Open(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (file < 0) {
    Os().Close(image);
    return kCopyFileOpen;
  }
  int r = CopyFile(image, file, kCopyFileWrite);
  Os().Close(file);
  Os().Close(image);
  return r;
}

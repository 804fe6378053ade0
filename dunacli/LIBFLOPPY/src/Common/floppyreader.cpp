/*
 * Copies a whole medium between a drive and an image file, in chunks of about a quarter of the
 * medium, through the block reads and writes a derived reader supplies. Both directions reset
 * progress and cancel state, open the file, bracket the drive work with BeginTransfer and
 * EndTransfer, and check the geometry before moving data. Progress and cancellation are atomics
 * shared with a watching thread, and a cancel request takes effect between chunks.
 */
#include "LIBFLOPPY/src/Common/floppyreader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>

#include "media/mediaos.h"

using namespace media;

const char kFloppyReaderVersion[] = "1.9";

const char* CFloppyMediaReader::GetVersion() { return kFloppyReaderVersion; }

// Returns 0 whatever the result is, so the return value says nothing about the command; the
// outcome goes into the answer.
int CFloppyMediaReader::SetErrorStatus(int result, IUSB_SCSI_PACKET* answer) {
  SetSenseStatus(Family::kFloppy, result, answer);
  return 0;
}

namespace {

// Closes a descriptor of the media interface when it goes out of scope.
struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0) Os().Close(fd);
  }
};

// Ends the drive access on every return after BeginTransfer has succeeded. EndTransfer is
// protected, so the member functions pass in a lambda that is allowed to call it.
struct TransferGuard {
  CFloppyMediaReader* reader;
  void (*end)(CFloppyMediaReader*);
  ~TransferGuard() { end(reader); }
};

}  // namespace

// The medium's geometry; a disk change reported on the way is taken as seen.
int CFloppyMediaReader::Geometry(uint32_t* blockSize, uint32_t* blockCount) {
  int r = ReadCapacity(blockSize, blockCount);
  if (r == kMediumChanged) r = ReadCapacity(blockSize, blockCount);
  return r;
}

// Percent done after each chunk: blocks done x 100 / (block count - 1), kept
// within 0-100 and defined for media of one block.
void CFloppyMediaReader::SetCopyProgress(uint64_t done, uint64_t total) {
  // The divisor falls back to 1 so that a one-block medium does not divide by zero. With 2880
  // blocks, 720 done gives 72000 / 2879 = 25, and the last chunk gives 288000 / 2879 = 100.
  uint64_t divisor = total > 1 ? total - 1 : 1;
  m_progress.store(int(std::min<uint64_t>(100, done * 100 / divisor)));
}

int CFloppyMediaReader::LoadFromImage(const char* path) {
  if (!m_open) return kNotReady;
  m_progress.store(0);
  m_cancel.store(false);
  FileCloser file{Os().Open(path, O_RDONLY)};
  if (file.fd < 0) return kCopyFileOpen;
  off64_t size = Os().Seek(file.fd, 0, SEEK_END);
  if (size < 0 || Os().Seek(file.fd, 0, SEEK_SET) != 0) return kCopySizeUnknown;

  int r = BeginTransfer(true);
  if (r != kGood) return r;
  TransferGuard guard{this, [](CFloppyMediaReader* self) { self->EndTransfer(); }};
  uint32_t blockSize = 0, blockCount = 0;
  r = Geometry(&blockSize, &blockCount);
  if (r != kGood) return r;
  // The image must fill the medium exactly, as 1474560 bytes do for 2880 blocks. This is settled
  // before the first write, so a mismatch leaves the medium untouched.
  if (blockSize != 512 || size % 512 != 0 || uint64_t(size) / 512 != blockCount) return kCopyMismatch;

  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(blockCount) * 512 + 1]);
  if (!buffer) return kInvalidField;
  // At least one block per pass, or a medium of fewer than four blocks would never advance.
  const uint32_t chunk = std::max<uint32_t>(1, blockCount / 4);
  for (uint32_t done = 0; done < blockCount;) {
    if (m_cancel.load()) return kCopyCancelled;
    uint32_t n = std::min(chunk, blockCount - done);
    uint8_t* at = buffer.get() + size_t(done) * 512;
    if (ReadFull(file.fd, at, size_t(n) * 512) != ssize_t(size_t(n) * 512)) return kReadWriteError;
    r = WriteFloppy(done, n, at);
    if (r != kGood) return r;
    done += n;
    SetCopyProgress(done, blockCount);
  }
  return kGood;
}

int CFloppyMediaReader::CreateFloppyImage(const char* path) {
  if (!m_open) return kNotReady;
  m_progress.store(0);
  m_cancel.store(false);
  FileCloser file{Os().Open(path, O_WRONLY | O_CREAT | O_TRUNC)};
  if (file.fd < 0) return kCopyFileOpen;

  int r = BeginTransfer(false);
  if (r != kGood) return r;
  TransferGuard guard{this, [](CFloppyMediaReader* self) { self->EndTransfer(); }};
  uint32_t blockSize = 0, blockCount = 0;
  r = Geometry(&blockSize, &blockCount);
  if (r != kGood) return r;
  // Smaller blocks are accepted here, unlike in LoadFromImage, so offsets and lengths use
  // blockSize.
  if (blockSize > 512) return kInvalidField;

  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(blockCount) * blockSize + 1]);
  if (!buffer) return kInvalidField;
  const uint32_t chunk = std::max<uint32_t>(1, blockCount / 4);
  for (uint32_t done = 0; done < blockCount;) {
    if (m_cancel.load()) return kCopyCancelled;
    uint32_t n = std::min(chunk, blockCount - done);
    uint8_t* at = buffer.get() + size_t(done) * blockSize;
    uint32_t got = 0;
    r = ReadFloppy(done, n, &got, at);
    if (r != kGood) return r;
    // A short read would leave a hole in the image: the copy is not complete.
    if (got != uint64_t(n) * blockSize) return kReadWriteError;
    if (WriteFull(file.fd, at, got) != ssize_t(got)) return kCopyFileWrite;
    done += n;
    SetCopyProgress(done, blockCount);
  }
  return kGood;
}

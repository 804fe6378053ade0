/*
 * Answers the host's SCSI commands from a Linux block device that is opened for one command and
 * closed again after it. ExecuteSCSICmd first reports any waiting disk change, then opens the
 * device read-only, lets RunCommand pick the handler and turns the result into sense data.
 * OpenDevice only checks the path against the drive list and remembers it. Image copies use the
 * same block functions but keep the device open between BeginTransfer and EndTransfer. The
 * disk-change state is static, so all readers in the process share it.
 */
#include "LIBFLOPPY/src/Linux/LinuxFloppyReader.h"

#include <fcntl.h>
#include <linux/fd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LIBFLOPPY/src/Common/floppyimagereader.h"
#include "media/dbgout.h"
#include "media/mediaos.h"

using namespace media;

// Disk-change counter last seen on a drive. It starts at 0, so a drive whose counter is already
// higher reports a change on its first query.
std::atomic<uint32_t> CLinuxFloppyReader::s_lastGeneration{0};
// Set when READ FORMAT CAPACITIES fails, and used up by the next command that gets as far as
// testing it, on whichever reader that runs.
std::atomic<bool> CLinuxFloppyReader::s_pendingMediumChange{false};

void CLinuxFloppyReader::ResetDriveState() {
  s_lastGeneration.store(0);
  s_pendingMediumChange.store(false);
}

CLinuxFloppyReader::CLinuxFloppyReader() {
  m_byteOrder = 0;
  m_progress.store(0);
  m_cancel.store(false);
  m_open = false;
}

CLinuxFloppyReader::~CLinuxFloppyReader() { CloseAfterCommand(); }

// Steps over each name and its zero byte, 9 bytes for "/dev/fd0". The count ends the walk, so it
// must be the one ListFloppyDrives returned for this list.
bool FloppyListContains(const char* list, int count, const char* path) {
  const char* p = list;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(p, path) == 0) return true;
    p += std::strlen(p) + 1;
  }
  return false;
}

int CLinuxFloppyReader::OpenDevice(const char* path, int byteOrder) {
  if (m_open) {
    MEDIA_DBG(kDbgCritical, "Device is already in open state\n");
    return kAlreadyOpen;
  }
  // The length must be checked before the copy, because m_path has a fixed size.
  if (std::strlen(path) > kMaxPathLength) return kPathTooLong;
  std::strcpy(m_path, path);
  m_byteOrder = byteOrder;
  char list[1024];
  int count = ListFloppyDrives(list, sizeof list);
  // The comparison is exact: another path to the same device, such as a symbolic link, is refused
  // unless it is listed itself.
  if (count <= 0 || !FloppyListContains(list, count, m_path)) {
    MEDIA_DBG(kDbgCritical, "Invalid Floppy Device\n");
    CloseDevice();
    return kNotReady;
  }
  m_open = true;
  // Makes the first command answer with a medium change, so that the host does not rely on what it
  // knew of an earlier disk.
  m_firstCommand = true;
  return kGood;
}

int CLinuxFloppyReader::CloseDevice() {
  m_open = false;
  m_firstCommand = false;
  return kGood;
}

int CLinuxFloppyReader::OpenForCommand(bool writable) {
  // A descriptor may already be open: Write10 gets here while RunCommand's read-only one is in
  // use, and it would leak if it were just overwritten.
  CloseAfterCommand();
  m_fd = Os().Open(m_path, writable ? O_RDWR : O_RDONLY);
  if (m_fd >= 0) return kGood;
  return writable && errno == EROFS ? kWriteProtected : kNotReady;
}

void CLinuxFloppyReader::CloseAfterCommand() {
  if (m_fd >= 0) Os().Close(m_fd);
  // Marks the descriptor as closed, so a second call or the destructor does not close it again.
  m_fd = -1;
}

int CLinuxFloppyReader::BeginTransfer(bool writable) { return OpenForCommand(writable); }
void CLinuxFloppyReader::EndTransfer() { CloseAfterCommand(); }

// Fills the cached geometry that Position relies on; ModeSense is the other place that sets it.
int CLinuxFloppyReader::TestUnitReady() { return ReadCapacity(&m_blockSize, &m_blockCount); }

int CLinuxFloppyReader::ReadCapacity(uint32_t* blockSize, uint32_t* blockCount) {
  struct floppy_drive_struct state;
  std::memset(&state, 0, sizeof state);
  if (Os().Ioctl(m_fd, FDPOLLDRVSTAT, &state) < 0) return kNotReady;
  uint32_t generation = uint32_t(state.generation);
  if (generation != s_lastGeneration.load()) {
    // Stored before returning, so one disk change is reported once and the next call goes on to
    // the geometry. On this path the output values are left as they were.
    s_lastGeneration.store(generation);
    return kMediumChanged;
  }
  struct floppy_struct params;
  std::memset(&params, 0, sizeof params);
  if (Os().Ioctl(m_fd, FDGETPRM, &params) < 0) {
    *blockSize = 0;
    *blockCount = 0;
    return kNotReady;
  }
  // Otherwise the size code sits in bits 3 to 5, offset by 2 and wrapping at 8: rate 0 gives code
  // 2 and 128 << 2 = 512 bytes, while 0x38 gives (7 + 2) % 8 = 1 and 256 bytes.
  if (params.rate & 0x04)
    *blockSize = 512;
  else
    *blockSize = 128u << ((((params.rate & 0x38) >> 3) + 2) % 8);
  *blockCount = params.size;
  return kGood;
}

// Asks the drive only while no size is cached. That query can itself return kMediumChanged, which
// callers pass on as the result of the command.
int CLinuxFloppyReader::EnsureBlockSize() { return m_blockSize ? kGood : TestUnitReady(); }

int CLinuxFloppyReader::Position(uint32_t lba, uint32_t count, bool* nothing) {
  *nothing = true;
  // The geometry must be known before the range check, which compares against m_blockCount.
  int r = EnsureBlockSize();
  if (r != kGood) return r;
  if (!InsideMedium(lba, count, m_blockCount)) return kLbaOutOfRange;
  if (count == 0) return kGood;
  // The product is formed in 64 bits, since block 8388608 of 512 bytes already starts at 2^32.
  if (Os().Seek(m_fd, off64_t(uint64_t(lba) * m_blockSize), SEEK_SET) < 0) return kLbaOutOfRange;
  *nothing = false;
  return kGood;
}

int CLinuxFloppyReader::ReadFloppy(uint32_t lba, uint32_t count, uint32_t* bytesRead, uint8_t* buffer) {
  *bytesRead = 0;
  bool nothing;
  int r = Position(lba, count, &nothing);
  if (r != kGood || nothing) return r;
  ssize_t got = ReadFull(m_fd, buffer, size_t(count) * m_blockSize);
  // Nothing read at a valid position means the medium ends here. A read that is merely short still
  // counts as good, so callers needing full blocks must compare bytesRead.
  if (got == 0) return kLbaOutOfRange;
  if (got < 0) return kReadWriteError;
  *bytesRead = uint32_t(got);
  return kGood;
}

int CLinuxFloppyReader::WriteFloppy(uint32_t lba, uint32_t count, const uint8_t* data) {
  bool nothing;
  int r = Position(lba, count, &nothing);
  if (r != kGood || nothing) return r;
  // The whole transfer or an error: a partial write would leave the medium
  // half written while the host takes it as done.
  size_t bytes = size_t(count) * m_blockSize;
  ssize_t put = WriteFull(m_fd, data, bytes);
  if (put == 0) return kLbaOutOfRange;
  if (put != ssize_t(bytes)) return kReadWriteError;
  return kGood;
}

int CLinuxFloppyReader::Write10(IUSB_SCSI_PACKET* req) {
  // The command began on a read-only descriptor, so the device is reopened for writing; a
  // read-only file system shows up here as kWriteProtected.
  int r = OpenForCommand(true);
  if (r != kGood) return r;
  SCSI_COMMAND_PACKET cdb = req->Command();
  uint32_t lba = cdb.Lba(m_byteOrder);
  uint32_t count = cdb.Length(m_byteOrder);
  if (count > 256) return kInvalidField;
  r = EnsureBlockSize();
  if (r != kGood) return r;
  uint64_t bytes = uint64_t(count) * m_blockSize;
  // The transfer must fit the packet and must have arrived in full before the request's data is
  // used.
  if (bytes > iusb::kMaxData || bytes > req->ReceivedDataLength()) return kInvalidField;
  if (lba == 0 && bytes) {
    // The host saw patched geometry: put the medium's own values back. If
    // block 0 cannot be read, writing would store the patched values.
    std::vector<uint8_t> current(m_blockSize);
    uint32_t got = 0;
    if (ReadFloppy(0, 1, &got, current.data()) != kGood) return kReadWriteError;
    uint32_t size = 0, blocks = 0;
    if (ReadCapacity(&size, &blocks) == kGood)
      floppy::RestoreBootSector(req->Data(), size_t(bytes), current.data(), got, blocks);
  }
  return WriteFloppy(lba, count, req->Data());
}

int CLinuxFloppyReader::ModeSense(uint8_t* data, uint32_t* length) {
  std::memset(data, 0, 80);
  uint32_t size = 0, blocks = 0;
  int r = ReadCapacity(&size, &blocks);
  if (r != kGood) return r;
  // ReadFloppy transfers m_blockSize bytes per block, while the buffer below is sized from the
  // fresh value. Updating the cache first keeps the two equal, or the read could run past the
  // buffer.
  m_blockSize = size;
  m_blockCount = blocks;
  std::vector<uint8_t> boot(size ? size : 1);
  uint32_t got = 0;
  r = ReadFloppy(0, 1, &got, boot.data());
  if (r != kGood) return r;
  floppy::BuildModeSensePage5(data, size, blocks, boot.data(), got);
  *length = floppy::kModeSenseLength;
  return kGood;
}

int CLinuxFloppyReader::RunCommand(IUSB_SCSI_PACKET* req, IUSB_SCSI_PACKET* res, uint32_t* len) {
  uint8_t* data = res->Data();
  SCSI_COMMAND_PACKET cdb = req->Command();
  uint32_t size = 0, blocks = 0;
  int r;
  switch (cdb.OpCode()) {
    case kTestUnitReady:
      return TestUnitReady();
    // These succeed without any action on the drive.
    case kFormatUnit:
    case kStartStopUnit:
    case kPreventAllow:
      return kGood;
    case kReadFormatCapacities:
      r = ReadCapacity(&size, &blocks);
      // The host gets the no-medium descriptor together with the error, and its next command will
      // report a medium change.
      if (r != kGood) s_pendingMediumChange.store(true);
      floppy::BuildFormatCapacities(data, r == kGood, size, blocks, m_byteOrder);
      *len = floppy::kFormatCapacitiesLength;
      return r;
    case kReadCapacity10:
      r = ReadCapacity(&size, &blocks);
      if (r != kGood) return r;
      floppy::BuildReadCapacity(data, size, blocks, m_byteOrder);
      *len = 8;
      return kGood;
    case kRead10: {
      uint32_t lba = cdb.Lba(m_byteOrder);
      uint32_t count = cdb.Length(m_byteOrder);
      if (count > 256) return kInvalidField;
      r = EnsureBlockSize();
      if (r != kGood) return r;
      if (uint64_t(count) * m_blockSize > iusb::kMaxData) return kInvalidField;
      uint32_t got = 0;
      r = ReadFloppy(lba, count, &got, data);
      if (r != kGood) return r;
      *len = got;
      if (lba == 0 && ReadCapacity(&size, &blocks) == kGood) floppy::PatchBootSector(data, got, blocks);
      return kGood;
    }
    case kWrite10:
      return Write10(req);
    case kModeSense10:
      // The low six bits of byte 2 hold the page code and the upper two the page control, so 0x45
      // also asks for page 5.
      if ((cdb.b[2] & 0x3F) != 5) return kNotSupported;
      return ModeSense(data, len);
    default:
      return kNotSupported;
  }
}

int CLinuxFloppyReader::ExecuteSCSICmd(IUSB_SCSI_PACKET* request, IUSB_SCSI_PACKET* answer, uint32_t* dataLength) {
  // Copied first, so that the status and length set below are not overwritten by the request's
  // header.
  answer->CopyPrefixFrom(*request);
  uint32_t len = 0;
  int r = kGood;
  if (!m_open) {
    MEDIA_DBG(kDbgWarning, "ExecuteSCSICmd called before using OpenDevice\n");
    r = kNotReady;
  } else if (m_firstCommand) {
    m_firstCommand = false;
    r = kMediumChanged;
  }
  // The exchange clears the flag as it reads it. It is skipped when an earlier check has already
  // failed, so the pending change stays for a later command.
  if (r == kGood && s_pendingMediumChange.exchange(false)) r = kMediumChanged;
  if (r == kGood) {
    r = OpenForCommand(false);
    if (r == kGood) r = RunCommand(request, answer, &len);
    CloseAfterCommand();
  }
  SetErrorStatus(r, answer);
  answer->FinishData(len, dataLength);
  return r;
}

// ---- the drive list ----

namespace {

const char kScsiTypes[] = "grep \"Type: \" /proc/scsi/scsi | awk '{ print $2 }'";
// This list and the protocol list below are both sorted by file path, so that line n of each
// describes the same device.
const char kUsbAttached[] = "grep -r \"Attached: \" /proc/scsi/usb-storage* 2> /dev/null | sort | awk '{print $3}'";
const char kUsbProtocol[] = "grep -r \"Protocol: \" /proc/scsi/usb-storage* 2> /dev/null | sort ";
// One line per SCSI disk in /sys/block: first an empty line; for a disk not
// on USB one more empty line per partition; for a USB disk its name followed
// by its removable flag when it has partitions, or its name alone.
const char kUsbDisks[] =
    "for d in /sys/block/*sd*; do "
    "[ -e \"$d\" ] || continue; "
    "n=$(basename \"$d\"); echo; "
    "parts=$(ls -d \"$d\"/\"$n\"[0-9]* 2> /dev/null | wc -l); "
    "if readlink -f \"$d\" | grep -q usb || readlink -f \"$d/device\" | grep -q usb; then "
    "if [ \"$parts\" -gt 0 ]; then echo \"$n$(cat \"$d/removable\")\"; else echo \"$n\"; fi; "
    "else i=0; while [ $i -lt \"$parts\" ]; do echo; i=$((i+1)); done; fi; "
    "done";

constexpr int kMaxListEntries = 32;

// Appends one name to the list within its size.
struct DriveList {
  char* list;
  size_t size;
  size_t used = 0;
  int count = 0;
  void Add(const std::string& name) {
    // A name that does not fit with its zero byte is left out and not counted; a shorter one after
    // it may still go in.
    if (used + name.size() + 1 > size) return;
    std::memcpy(list + used, name.c_str(), name.size() + 1);
    used += name.size() + 1;
    ++count;
  }
};

}  // namespace

int CLinuxFloppyReader::ListFloppyDrives(char* list, size_t size) {
  DriveList out{list, size};
  if (size) list[0] = 0;

  // 1. Floppy drives of the 1.44 MB type.
  for (int n = 0; n < 8; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/dev/fd%d", n);
    // Opening without blocking lets the floppy driver accept a drive that has no disk in it.
    int fd = Os().Open(name, O_RDWR | O_NONBLOCK);
    if (fd < 0) continue;
    floppy_drive_name type;
    std::memset(type, 0, sizeof type);
    if (Os().Ioctl(fd, FDGETDRVTYP, type) == 0 && std::strncmp(type, "H1440", sizeof type) == 0) out.Add(name);
    Os().Close(fd);
  }

  // 2. SCSI device types: 1 for a disk, 0 for a CD-ROM.
  std::vector<int> types;
  std::string text;
  if (Os().RunPipeline(kScsiTypes, &text) == 0) {
    ForEachLine(text, [&](const std::string& line) {
      if (types.size() >= kMaxListEntries) return;
      if (line == "Direct-Access")
        types.push_back(1);
      else if (line == "CD-ROM")
        types.push_back(0);
    });
  }

  // 3. USB attachment per storage device.
  int attached[kMaxListEntries];
  // -1 marks a device without a line; only the value 1 counts as attached.
  for (int& a : attached) a = -1;
  if (Os().RunPipeline(kUsbAttached, &text) == 0) {
    int j = 0;
    ForEachLine(text, [&](const std::string& line) {
      if (j < kMaxListEntries) attached[j++] = line.find("Yes") != std::string::npos ? 1 : 0;
    });
  }

  // 4. USB floppies: their letters follow the disks' order.
  if (Os().RunPipeline(kUsbProtocol, &text) == 0) {
    char letter = 'a';
    int j = 0;
    ForEachLine(text, [&](const std::string& line) {
      bool known = j < kMaxListEntries;
      if (line.find("Uniform Floppy Interface") != std::string::npos) {
        if (known && attached[j] == 1) {
          char name[16];
          std::snprintf(name, sizeof name, "/dev/sd%c", letter);
          out.Add(name);
          ++letter;
        }
      } else if (known && size_t(j) < types.size() && types[size_t(j)] == 1) {
        ++letter;
      }
      // Advances on every line, matched or not, to stay in step with attached and types.
      ++j;
    });
  }

  // 5. USB disks.
  if (Os().RunPipeline(kUsbDisks, &text) != 0) {
    // The names found by the earlier steps are kept and still returned.
    std::printf("Error popen\n");
  } else {
    ForEachLine(text, [&](const std::string& line) {
      // Three characters fit a bare name such as sdb, four a name with its flag such as sdb1. The
      // empty lines of the listing fail the test.
      if ((line.size() == 3 || line.size() == 4) && line.compare(0, 2, "sd") == 0) out.Add("/dev/" + line);
    });
  }
  return out.count;
}

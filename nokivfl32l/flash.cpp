// The flash sequence over the IPMI 2.0 session of libipmi.so.1: attach the
// virtual USB medium, find its device, open the session, Init Flash, upload
// the image in blocks, Exit Flash, Start Firmware Update, poll its status,
// wait for the controller and read the versions again.
#include "nokivfl.h"

#include "common/platform/libipmi.h"

#include "common/byteorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Flash information record offsets.
enum : size_t {
  // The record is 48 bytes up to the last option: seven little-endian 32-bit words in bytes 0 to
  // 27, two version bytes, a name of 16 bytes (30 + 16 = 46), then the two option bytes.
  // kFlashParamsSize must cover them all.
  kFlashStart = 0,
  kFlashSize = 4,
  kUsedFlashStart = 8,
  kUsedFlashSize = 12,
  kEnvStart = 16,
  kEnvSize = 20,
  kEraseBlockSize = 24,
  kImageMajor = 28,
  kImageMinor = 29,
  kImageName = 30,
  kImageNameSize = 16,
  kRetainConfig = 46,
  kUpdateUboot = 47,
};

// Upload block record offsets.
enum : size_t { kBlockOffset = 0, kBlockData = 4, kBlockCrc = 4 + kUploadDataSize, kBlockLast = kBlockCrc + 4 };

// Status record offsets.
enum : size_t {
  // Byte 0 is the completion code, the text fills bytes 1 to 60, the progress bytes 61 to 90, and
  // the state is a 32-bit little-endian word at 91, so a status buffer needs at least 95 bytes.
  kStatusCc = 0,
  kStatusText = 1,
  kStatusTextSize = 60,
  kProgress = 61,
  kProgressSize = 30,
  kStatusState = 91
};

enum : uint32_t { kStateComplete = 2 };
const uint8_t kCcHardwareRefused = 0xD6;
const int kSessionRetries = 20;
const int kStatusRounds = 180;
const int kRestartWaitSeconds = 240;
// A relative name, so the file lies in the current directory. finddev.sh gets this same name as
// its argument, and the session retries rewrite the file.
const char kDeviceFile[] = "scsidev";

// Carries only the two option bytes into Init Flash. The reply then replaces the whole record,
// which upload reads for the erase block size and which the reset, exit, start and status commands
// are given.
uint8_t gFlashParams[kFlashParamsSize];
// Set by upload before its first block; percent divides by it.
uint64_t gNewImageSize;
IPMI20_SESSION_T gSession;

// A text field of the controller, printed no further than its field.
std::string field(const uint8_t* p, size_t n) {
  // A name that fills all 16 bytes has no terminator. Printed straight from the record with %s it
  // would run on into the option bytes behind it.
  size_t len = strnlen(reinterpret_cast<const char*>(p), n);
  return std::string(reinterpret_cast<const char*>(p), len);
}

// The device file holds the candidate device for the next attempt: a regular
// file of this user only, never reached through a symbolic link.
bool writeDeviceFile(const std::string& device) {
  // O_TRUNC is left out on purpose of order: nothing is emptied until fstat has shown a regular
  // file. O_NONBLOCK keeps the open from hanging on a FIFO that has no reader.
  int fd = open(kDeviceFile, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st;
  // The mode given to open counts only when the file is created, so fchmod sets 0600 on one that
  // already exists; it also fails for an ordinary user who does not own the file. The checks run
  // left to right and ftruncate comes last.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fchmod(fd, 0600) == 0 && ftruncate(fd, 0) == 0;
  std::string text = device + "\n";
  ok = ok && write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return ok;
}

// Candidates of the session retries: sg0 to sg19.
std::string candidate(int retry) { return "sg" + std::to_string(retry); }

// The way out for failures between Init Flash and Exit Flash. The reset is tried up to three
// times, and the session is closed whether or not it succeeded.
void resetAndClose() {
  for (int i = 0; i < 3; ++i) {
    // Starts as a failure code, so a call that returns 0 without storing a completion code does
    // not count as a successful reset.
    uint8_t cc = 0xFF;
    if (IPMICMD_AMIResetCard(&gSession, gFlashParams, &cc, 5000) == 0 && cc == 0) break;
  }
  LIBIPMI_CloseSession(&gSession);
}

bool openSession() {
  uint8_t privilege = 4;
  return LIBIPMI_Create_IPMI20_Session(&gSession, "", 623, nullptr, nullptr, 0, 0, 0, &privilege, 6, 0xC2, 0x20,
                                       nullptr, 0, 3000) == 0;
}

void printInitFlashReply() {
  const uint8_t* p = gFlashParams;
  DebugPrint("Flash Start address     = 0x%08x\n", wire::getLe32(p + kFlashStart));
  DebugPrint("Flash Size              = 0x%08x\n", wire::getLe32(p + kFlashSize));
  DebugPrint("Used Flash Start address= 0x%08x\n", wire::getLe32(p + kUsedFlashStart));
  DebugPrint("Used Flash Size         = 0x%08x\n", wire::getLe32(p + kUsedFlashSize));
  DebugPrint("Env Start address       = 0x%08x\n", wire::getLe32(p + kEnvStart));
  DebugPrint("Env Size                = 0x%08x\n", wire::getLe32(p + kEnvSize));
  DebugPrint("Erase Block Size        = 0x%08x\n", wire::getLe32(p + kEraseBlockSize));
  DebugPrint("Current Image Major     = 0x%02x\n", unsigned(p[kImageMajor]));
  DebugPrint("Current Image Minor     = 0x%02x\n", unsigned(p[kImageMinor]));
  DebugPrint("Current Image Name      = %s\n", field(p + kImageName, kImageNameSize).c_str());
  DebugPrint("Retain Config           = 0x%02x\n", unsigned(p[kRetainConfig]));
  DebugPrint("UpdateUboot             = 0x%02x\n", unsigned(p[kUpdateUboot]));
}

// The product is formed in 64 bits; in 32 bits it would overflow from about 41 MiB on. Offset
// 0x10000 of an image of 0x40000 bytes gives 25. A size of 0 gives 100 instead of a division by
// zero.
unsigned percent(uint64_t offset) { return unsigned(gNewImageSize ? offset * 100 / gNewImageSize : 100); }

// The upload of every block; false after a failure (the caller resets and
// closes).
bool upload(uint32_t half) {
  DebugPrint("Start Uploading Firmware Image...\n");
  // The bytes the checks passed, never the file as it is now.
  const uint8_t* image = ImageData();
  gNewImageSize = ImageSize();
  if (gNewImageSize == 0) return false;
  static uint8_t block[kUploadBlockSize];
  uint64_t offset = 0;
  for (; offset < gNewImageSize; offset += half) {
    bool sent = false;
    for (int attempt = 0; attempt < 4 && !sent; ++attempt) {
      // The buffer is static and reused, so clearing it drops the sector mark and data of the
      // block before. The whole record is rebuilt for each of the four attempts.
      std::memset(block, 0, sizeof block);
      wire::putLe32(block + kBlockOffset, uint32_t(offset));
      DebugPrint("Seeking to offset 0x%lx in the data file\n", (unsigned long)offset);
      DebugPrint("Seeking to offset 0x%lx in the data file is successful\n", (unsigned long)offset);
      DebugPrint("Reading at offset 0x%lx in the data file of block size 0x%lx\n", (unsigned long)offset,
                 (unsigned long)half);
      // A last block shorter than half: the short read of the image's end.
      if (gNewImageSize - offset < half) return false;
      // Only the first half bytes of the data field are filled. The checksum still sits behind the
      // full field, at kBlockCrc, with zeros in between when half is smaller than the field.
      std::memcpy(block + kBlockData, image + offset, half);
      DebugPrint("Reading at offset 0x%lx in the data file of block size 0x%lx successful\n", (unsigned long)offset,
                 (unsigned long)half);
      uint32_t erase = wire::getLe32(gFlashParams + kEraseBlockSize);
      // Marks the block that ends an erase block. With an erase size of 1024 and half = 512, the
      // blocks at offsets 0 and 1024 stay unmarked, while those at 512 and 1536 are marked. The
      // caller has already refused an erase size below 2, so the modulus is never by zero.
      if ((offset + half) % erase == 0) {
        block[kBlockLast] = 1;
        DebugPrint("This is the last block of current sector\n");
      }
      // Covers the half bytes just copied, not the zero padding, the offset or the sector mark.
      wire::putLe32(block + kBlockCrc, CalculateChksum(block + kBlockData, half));
      // Printed before the block is sent, so it shows the share already accepted: 0 for the first
      // block.
      DebugPrint("Firmware Upgrade in Progress : %u%% done   \r", percent(offset));
      if (gNoXMLOptionFlag) std::printf("Copy File Status : %u Percent   \r", percent(offset));
      std::fflush(stdout);
      if (LIBIPMI_HL_AMIUpgradeBlock(&gSession, block, 10000) == 0) {
        sent = true;
        break;
      }
      DebugPrint("Corrupt data error received\n");
      if (attempt < 3) DebugPrint("Retrying...\n");
    }
    if (!sent) {
      DebugPrint("\nFlash could not be upgraded\n");
      return false;
    }
  }
  DebugPrint("Image Transfer...Done\n");
  // A shorter tail would have ended the upload above, so offset now equals the image size and this
  // prints 100.
  if (gNoXMLOptionFlag) std::printf("Copy File Status : %u Percent\n", percent(offset));
  DebugPrint("Image Uploading Successful\n");
  DebugPrint("Before Exit Upload Image command is issued\n");
  if (gNoXMLOptionFlag) std::printf("Uploading Firmware Image OK\n\n");
  std::fflush(stdout);
  return true;
}

// One of the sequence's fixed waits. On a terminal (text output only) a wait
// longer than 10 s is announced first, so that a silent pause is not taken
// for a hang; files, pipes and the XML output stay as they are.
void announceWait(unsigned seconds, const char* what) {
  if (seconds > 10 && gNoXMLOptionFlag && isatty(STDOUT_FILENO)) {
    std::printf("\nWaiting %u seconds for %s\n", seconds, what);
    std::fflush(stdout);
  }
}

void fixedWait(unsigned seconds, const char* what) {
  announceWait(seconds, what);
  sleep(seconds);
}

void waitForController(const char* format) {
  announceWait(kRestartWaitSeconds, "the controller to restart with the new firmware");
  // Counts from 239 down to 0, one second each, and reports what is left after each second. The
  // format must take exactly one int.
  for (int left = kRestartWaitSeconds - 1; left >= 0; --left) {
    sleep(1);
    DebugPrintScreen(format, left);
  }
}

// Major, minor and build must all match. The caller first reads the controller's versions again
// and runs ConvertImageMinorToBcd; the comparison relies on both.
bool imageEqualsController() {
  return gFlashMajorFirmwareRevision == gImageMajorFirmwareRevision &&
         gFlashMinorFirmwareRevision == gImageMinorFirmwareRevision && gFlashBuildNum == gImageBuildNum;
}

}  // namespace

// Returns 0 when the update is done, -5 when the medium cannot be attached, -1 without a session,
// -2 for a failed flash step or an unconfirmed update, -6 when the hardware is refused, -4 when
// the controller reports another version than the image's, or the nonzero result of
// ReadFirmwareVersions.
int FlashFirmwareImage() {
  bool attached = false;
  for (int i = 0; i < 3 && !attached; ++i) attached = AttachVirtualMedia_KORDI() == 0;
  if (!attached) return -5;

  DebugPrint("Waiting 10 seconds to Virtual Media Attach to take place\n");
  fixedWait(20, "the virtual USB medium to attach");
  const char* const modprobe[] = {"modprobe", "sg", nullptr};
  // The results of both programs are ignored; a device that was not found shows up below as a
  // session that does not open.
  RunProgram(modprobe);
  fixedWait(20, "the USB device to appear");
  std::string finder = std::string(ProgramFolder()) + "/finddev.sh";
  const char* const finddev[] = {finder.c_str(), "-q", kDeviceFile, nullptr};
  RunProgram(finddev);

  if (gPromptFlag) {
    std::printf("Hit Enter Key to start the Flash Update\n");
    std::fflush(stdout);
    std::getchar();
  }
  DebugPrint("Before Creating IPMI Session on USB\n");
  if (gNoXMLOptionFlag) std::printf("\nDetecting USB Device ... ");
  std::fflush(stdout);

  std::memset(&gSession, 0, sizeof gSession);
  // The first attempt uses the device file as it stands after finddev.sh. Only when that fails are
  // sg0 to sg19 written and tried in turn.
  if (!openSession()) {
    bool open = false;
    for (int retry = 0; retry < kSessionRetries && !open; ++retry) {
      if (!writeDeviceFile(candidate(retry))) {
        std::fprintf(stderr, "File %s could not be opened\n", kDeviceFile);
        // No session is open yet, so there is nothing to reset or close.
        return -1;
      }
      open = openSession();
    }
    if (!open) return -1;
    DebugPrintScreen("established USB Session successfully\n");
  }
  DebugPrint("IPMI Session on USB is created successfully\n");
  if (gNoXMLOptionFlag) std::printf("\rDetecting USB Device ... OK\n");
  std::fflush(stdout);

  // Both options must be set before Init Flash, the one command that carries these values: its
  // reply overwrites the record, option bytes included.
  if (gNoPresConfigFlag) {
    gFlashParams[kRetainConfig] = 0;
    DebugPrint("No Preserve Config Option is Selected\n");
  } else {
    gFlashParams[kRetainConfig] = 1;
    DebugPrint("Preserve Config Option is Selected\n");
  }
  if (gUpUbootFlag) {
    gFlashParams[kUpdateUboot] = 1;
    DebugPrint("Update Uboot Option is Selected\n");
  } else {
    gFlashParams[kUpdateUboot] = 0;
    DebugPrint("Don't Update Uboot Option is Selected\n");
  }

  DebugPrint("Before Init Flash Command is Issued\n");
  uint8_t reply[kInitFlashReplySize];
  std::memset(reply, 0, sizeof reply);
  if (IPMICMD_AMIInitFlash(&gSession, gFlashParams, reply, 100000) != 0 || reply[0] != 0) {
    DebugPrint("Error: Init Flash Command Failed...\n");
    resetAndClose();
    return -2;
  }
  DebugPrint("Init Flash Command is Successful\n");
  // Byte 0 of the reply is the completion code, so the record starts at byte 1 and the reply
  // buffer must hold at least kFlashParamsSize + 1 bytes.
  std::memcpy(gFlashParams, reply + 1, kFlashParamsSize);
  printInitFlashReply();
  // Turns the environment's address into an offset from the used flash: 0x10050000 with a used
  // start of 0x10040000 becomes 0x10000. It must run once only, and after the print above, which
  // shows the address as received.
  wire::putLe32(gFlashParams + kEnvStart,
                wire::getLe32(gFlashParams + kEnvStart) - wire::getLe32(gFlashParams + kUsedFlashStart));

  // Half an erase block goes out per upload block: it must fit the record's
  // data field and be at least one byte.
  uint32_t erase = wire::getLe32(gFlashParams + kEraseBlockSize);
  if (erase < 2 || erase > 2 * kUploadDataSize) {
    DebugPrint("Error: Erase Block Size 0x%08x is not supported\n", erase);
    resetAndClose();
    return -2;
  }
  if (!upload(erase / 2)) {
    resetAndClose();
    return -2;
  }

  // Starts at 0 so that a call failing without a completion code ends as -2 and is not taken for
  // the hardware refusal.
  uint8_t cc = 0;
  if (IPMICMD_AMIExitFlash(&gSession, gFlashParams, &cc, 20000) != 0 || cc != 0) {
    if (cc == kCcHardwareRefused) {
      DebugPrint(
          "Error: The hardware configuration requires a current version of Nokiv6 firmware. Firmware "
          "update is aborted !");
    } else {
      DebugPrint("Error: Exit Flash Command Failed\n");
    }
    resetAndClose();
    return cc == kCcHardwareRefused ? -6 : -2;
  }
  DebugPrint("Exit Upload Image command is Successful. That means Uploaded image is good\n");
  DebugPrint("Before Start Firmware Update command is issued\n");

  cc = 0;
  if (IPMICMD_AMIStartFirmwareUpdate(&gSession, gFlashParams, &cc, 3000) != 0 || cc != 0) {
    DebugPrint("Error: Start Firmware Updare Command Failed\n");
    // From this command on a failure only closes the session; no card reset is sent any more.
    LIBIPMI_CloseSession(&gSession);
    return -2;
  }

  bool completed = false;
  // Each round that does not complete costs one of 180, whether the query failed (half a second's
  // pause) or reported progress (one second), so a controller that stops answering cannot hold the
  // loop forever.
  for (int budget = kStatusRounds; budget > 0;) {
    DebugPrint("Before Get Firmware Update Status command is issued\n");
    uint8_t status[kUpdateStatusSize];
    std::memset(status, 0, sizeof status);
    if (IPMICMD_AMIGetFirmwareUpdateStatus(&gSession, gFlashParams, status, 3000) != 0 || status[kStatusCc] != 0) {
      DebugPrint("Error: Get Firmware Update Status command Failed and retrying\n");
      usleep(500000);
    } else {
      DebugPrint("Get Firmware Update command is successful\n");
      if (wire::getLe32(status + kStatusState) == kStateComplete) {
        DebugPrint("\nFlash Update Completed\n");
        if (gNoXMLOptionFlag) std::printf("Firmware Update Status : 100 Percent\n\nChecking New Firmware Version\n");
        std::fflush(stdout);
        completed = true;
        break;
      }
      std::string progress = field(status + kProgress, kProgressSize);
      DebugPrint("%s %s\r", field(status + kStatusText, kStatusTextSize).c_str(), progress.c_str());
      if (gNoXMLOptionFlag) std::printf("Firmware Update Status : %s\r", progress.c_str());
      std::fflush(stdout);
      sleep(1);
    }
    // The completed case prints this heading itself and leaves by break, so it appears once either
    // way.
    if (--budget == 0 && gNoXMLOptionFlag) std::printf("\nChecking New Firmware Version\n");
  }

  if (!completed) DebugPrint("Error: Firmware Update is going on for more than 5 minutes.\n");
  LIBIPMI_CloseSession(&gSession);
  waitForController(completed ? "Waiting for Vyt to be up and running. Wait Left in Seconds %02d\r"
                              : "Update Status, Waiting for Vyt to be up and running. Wait Left in Seconds %02d\r");
  // Also done when the rounds ran out: the update may have finished without its final state being
  // seen, and matching versions then still count as success.
  int r = ReadFirmwareVersions();
  ConvertImageMinorToBcd();
  // Done only when the controller now runs exactly the image's version.
  if (completed) {
    if (r != 0) return r;
    return imageEqualsController() ? 0 : -4;
  }
  return r == 0 && imageEqualsController() ? 0 : -2;
}

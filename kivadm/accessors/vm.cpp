// Virtual media settings: fields of the 526-byte virtual media group and the
// LC drive flag of the miscellaneous group; the virtual media key and SD card
// state through the SD card slots; the virtual media method operations.
#include "accessors/vm.h"

#include "accessors/groups.h"

// Moves virtual media settings between caller text and the controller, one field at a time. The
// constexpr AccField entries tie a place in a settings group to a conversion, and the ACC_GETTER
// and ACC_SETTER lines turn those entries into the public functions. The SD card and disconnect
// functions skip the field entries and call slots of the shared g_pKivIpmi directly, so they test
// that pointer themselves. Failures in these hand-written functions are traced at the public
// caller's site before the status is returned.
const char szVirtMedMaxConnections[64] = "2";
const char szVirtMedActiveConnections[64] = "0";
const char szVirtMedPortNumber[64] = "3668";
const char szVirtMedSslPortNumber[64] = "";
const char szVirtMedImageType[64] = "";

namespace {

constexpr const AccGroup& kVm = accVmGroup;

constexpr AccChoice kAttachStates[] = {{"0", 0}, {"1", 1}, {"2", 2}};

// The fallback covers what the three-entry table does not list: a setter text such as "7" is
// stored as 0, which means detach.
constexpr AccField kAttached = accChoice(kVm, 0, 1, 0x01, kAttachStates, 3).fallback(0, "0");
constexpr AccField kMaxSessions = accNumber(kVm, 1, 1, 0x02, ACC_CONV_U8, szVirtMedMaxConnections).overflow();
// Passes 0 where the writable fields pass a bit of their own, and is bound to a getter only.
constexpr AccField kActiveSessions = accNumber(kVm, 2, 1, 0, ACC_CONV_U32, szVirtMedActiveConnections);
constexpr AccField kPort = accNumber(kVm, 3, 2, 0x08, ACC_CONV_U16, szVirtMedPortNumber).overflow();
constexpr AccField kSslPort = accNumber(kVm, 6, 2, 0x20, ACC_CONV_U16, szVirtMedSslPortNumber).overflow();
constexpr AccField kImageType = accNumber(kVm, 8, 1, 0x40, ACC_CONV_U8, szVirtMedImageType).overflow();
// The two texts lie back to back: 9 + 257 = 266 for the file name, and 266 + 257 = 523 for the
// boot-once flag. Changing one size moves everything after it.
constexpr AccField kImagePath = accText(kVm, 9, 1, 255, 0x80, ACCESSOR_TEXT_TOO_LONG, 257);
constexpr AccField kImageFileName = accText(kVm, 266, 1, 255, 0x100, ACCESSOR_TEXT_TOO_LONG, 257);
constexpr AccField kBootOnce = accFlag(kVm, 523, 0x200);
constexpr AccField kFloppyEmulation = accFlag(kVm, 524, 0x400);
// Has no place in a group: getter and setter both answer with this fixed status.
constexpr AccField kEncryption = accFixed(ACCESSOR_BAD_ARGUMENT);
// Offset 524 is in the miscellaneous group here, so it does not collide with the floppy emulation
// flag at 524 of kVm.
constexpr AccField kLCDrive = accFlag(accMiscGroup, 524, 0x40);

// The SD card key request values and answer bytes.
constexpr uint32_t kKeyInitialise = 2;
// Compared with the upper 16 bits of the status word, not with the whole word.
constexpr uint32_t kAnswerNoCard = 1, kAnswerKeyDone = 3, kAnswerKeyDoneToo = 4;

// "1" when the SD card slot answered with a zero status word and the flag set.
AccessorStatus sdFlag(KivIpmiStatus (*KivIpmi::*slot)(KivIpmi*, uint32_t*, uint32_t*), char* buffer, uint16_t length,
                      AccSite site) {
  AccessorStatus rc = ACCESSOR_SUCCESS;
  uint32_t flag = 0, status = 0;
  // Two bytes are the least that hold one digit and its terminator.
  if (!buffer || length < 2) {
    rc = ACCESSOR_BAD_ARGUMENT;
  } else if (!g_pKivIpmi || (g_pKivIpmi->*slot)(g_pKivIpmi, &flag, &status) != 0) {
    rc = ACCESSOR_INTERFACE_FAILED;
  } else {
    // A non-zero status word is not an error here: flag 1 with status 0x10000 gives "0" and
    // success.
    rc = AccPutText(buffer, length, status == 0 && flag == 1 ? "1" : "0", 1, ACCESSOR_BAD_ARGUMENT);
  }
  if (rc) AccTraceAssert(site);
  return rc;
}

// Passes the status through unchanged and traces only when it is non-zero, so a return statement
// can do both.
AccessorStatus traced(AccessorStatus rc, AccSite site) {
  if (rc) AccTraceAssert(site);
  return rc;
}

}  // namespace

// Each line defines one function declared in vm.h; a getter and its setter must name the same
// field to stay in step.
ACC_GETTER(VirtMedAttached, kAttached)
ACC_SETTER(VirtMedAttach, kAttached)
ACC_GETTER(VirtMedGetMaxConnections, kMaxSessions)
ACC_SETTER(VirtMedSetMaxConnections, kMaxSessions)
ACC_GETTER(VirtMedGetActiveConnections, kActiveSessions)
ACC_GETTER(VirtMedGetPortNumber, kPort)
ACC_SETTER(VirtMedSetPortNumber, kPort)
ACC_GETTER(VirtMediaGetSslPortNumber, kSslPort)
ACC_SETTER(VirtMediaSetSslPortNumber, kSslPort)
ACC_GETTER(VirtMedEncryptionEnabled, kEncryption)
ACC_SETTER(VirtMedEncryptionEnable, kEncryption)
ACC_GETTER(VirtMedGetImagePath, kImagePath)
ACC_SETTER(VirtMedSetImagePath, kImagePath)
ACC_GETTER(VirtMedGetImageFileName, kImageFileName)
ACC_SETTER(VirtMedSetImageFileName, kImageFileName)
ACC_GETTER(VirtMedGetImageType, kImageType)
ACC_SETTER(VirtMedSetImageType, kImageType)
ACC_GETTER(VirtMedBootOnceEnabled, kBootOnce)
ACC_SETTER(VirtMedBootOnceEnable, kBootOnce)
ACC_GETTER(VirtMedFloppyEmulEnabled, kFloppyEmulation)
ACC_SETTER(VirtMedFloppyEmulEnable, kFloppyEmulation)
ACC_GETTER(LCDriveEnabled, kLCDrive)
ACC_SETTER(LCDriveEnable, kLCDrive)

AccessorStatus VirtMedKeyEnable(const char* value) {
  if (!value) return traced(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // Only the low byte is sent, so the number 257 goes out as 1.
  uint32_t request = AccDecimal(value) & 0xFFu, status = 0;
  if (!g_pKivIpmi || g_pKivIpmi->setKivTapvolSDEnable(g_pKivIpmi, &request, &status) != 0)
    return traced(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  if (status == 0) return ACCESSOR_SUCCESS;
  // For example, 0x00030000 gives answer 3, which counts as success although the status word is
  // not zero; 0x00010000 gives 1, no SD card.
  uint32_t answer = status >> 16;
  if (answer == kAnswerKeyDone || answer == kAnswerKeyDoneToo) return ACCESSOR_SUCCESS;
  return traced(answer == kAnswerNoCard ? ACCESSOR_NO_SD_CARD : ACCESSOR_INTERFACE_FAILED, ACC_SITE);
}

AccessorStatus VirtMedKeyEnabled(char* buffer, uint16_t length) {
  return sdFlag(&KivIpmi::getKivTapvolSDEnabled, buffer, length, ACC_SITE);
}

AccessorStatus VirtMedSDCardRWStatus(char* buffer, uint16_t length) {
  return sdFlag(&KivIpmi::getKivTapvolSDWriteProtect, buffer, length, ACC_SITE);
}

// Uses the same slot as VirtMedKeyEnable with the initialise request, but leaves the status word
// undecoded. A return of 0 means only that the call went through; the caller must read the word
// for the outcome. On failure the word is not written.
AccessorStatus VirtMedResetKey(uint32_t* statusWord) {
  if (!statusWord) return traced(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t request = kKeyInitialise, status = 0;
  if (!g_pKivIpmi || g_pKivIpmi->setKivTapvolSDEnable(g_pKivIpmi, &request, &status) != 0)
    return traced(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  *statusWord = status;
  return ACCESSOR_SUCCESS;
}

AccessorStatus VirtMedDisconnectDevices(void) {
  if (!g_pKivIpmi || g_pKivIpmi->kivVmDisconnect(g_pKivIpmi) != 0) return traced(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

AccessorStatus VirtMedImageServerConnect(void) { return traced(ACCESSOR_NOT_SUPPORTED, ACC_SITE); }
AccessorStatus VirtMedImageServerDisconnect(void) { return traced(ACCESSOR_NOT_SUPPORTED, ACC_SITE); }
AccessorStatus VirtMedAcquireLock(void) { return ACCESSOR_SUCCESS; }
AccessorStatus VirtMedReleaseLock(void) { return ACCESSOR_SUCCESS; }

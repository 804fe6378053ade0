// The firmware vendor's IPMI library libipmi.so.1 as this program calls it:
// the IPMI 2.0 session over the controller's virtual USB medium and the flash
// commands. Every call returns 0 for success; calls that take a
// completion-code byte also need that byte to be 0.
//
// The records handed over are byte images in the controller's (little-endian)
// order, built and read with common/byteorder.h:
//   flash information record  48 bytes (kFlashParamsSize)
//   Init Flash reply          completion code, then 48 bytes
//   upload block record       32777 bytes (kUploadBlockSize)
//   update status record      95 bytes (kUpdateStatusSize)
#pragma once

#include <cstddef>
#include <cstdint>

// The session record: reserved by the caller, filled and used only by the
// library.
struct IPMI20_SESSION_T {
  uint8_t opaque[32];
};
static_assert(sizeof(IPMI20_SESSION_T) == 32, "the session record is 32 bytes");

enum : size_t {
  kFlashParamsSize = 48,
  kInitFlashReplySize = 1 + kFlashParamsSize,
  kUploadDataSize = 32768,
  kUploadBlockSize = 4 + kUploadDataSize + 4 + 1,
  kUpdateStatusSize = 1 + 60 + 30 + 4,
};

extern "C" {

uint16_t LIBIPMI_Create_IPMI20_Session(IPMI20_SESSION_T* session, const char* address, uint16_t port,
                                       const char* userName, const char* password, uint8_t option1, uint8_t option2,
                                       uint8_t option3, uint8_t* privilege, uint8_t medium, uint8_t mediumOption,
                                       uint8_t responderAddress, const void* extra, uint32_t extraLength,
                                       int timeoutMs);

uint16_t IPMICMD_AMIInitFlash(IPMI20_SESSION_T* session, uint8_t* flashParams, uint8_t* reply, int timeoutMs);
uint16_t LIBIPMI_HL_AMIUpgradeBlock(IPMI20_SESSION_T* session, uint8_t* block, int timeoutMs);
uint16_t IPMICMD_AMIExitFlash(IPMI20_SESSION_T* session, uint8_t* flashParams, uint8_t* cc, int timeoutMs);
uint16_t IPMICMD_AMIStartFirmwareUpdate(IPMI20_SESSION_T* session, uint8_t* flashParams, uint8_t* cc, int timeoutMs);
uint16_t IPMICMD_AMIGetFirmwareUpdateStatus(IPMI20_SESSION_T* session, uint8_t* flashParams, uint8_t* status,
                                            int timeoutMs);
uint16_t IPMICMD_AMIResetCard(IPMI20_SESSION_T* session, uint8_t* flashParams, uint8_t* cc, int timeoutMs);
uint16_t LIBIPMI_CloseSession(IPMI20_SESSION_T* session);

}  // extern "C"

// Certificates, keys, the certificate signing request and public SSH keys.
// File contents and key texts never reach the trace; a file is read only
// through the descriptor that was checked to be a regular file below its
// size limit (a FIFO or device is refused, a link to a regular file works).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

enum : uint32_t {
  CERT_TYPE_SERVER = 1,  // user transfers: the user's certificate
  CERT_TYPE_CA = 2,      // user transfers: the user's CA certificate
  CERT_TRANSFER_DATA_MAX = 65535,
};

AccessorStatus CertView(char* buffer, uint32_t length, uint8_t type);
// A download cut short removes the file it created (when it is a regular file): 19.
AccessorStatus CertDownload(uint8_t type, const char* path);
AccessorStatus CertUpload(uint8_t type, const char* path);
AccessorStatus UserCertView(char* buffer, uint32_t length, uint8_t type, uint32_t user);
AccessorStatus UserCertUpload(uint8_t type, const char* path, uint32_t user);
AccessorStatus KeyUpload(uint8_t type, const char* path);
AccessorStatus KrbKeytabUpload(const char* path);

// Signing request.
AccessorStatus CsrGenerate(void);
AccessorStatus CsrGetGenStatus(uint32_t* status);
AccessorStatus CsrGetGenStatusMessage(char* buffer, uint32_t length);
// *length: in the buffer's length (at least 65535), out the CSR's byte count.
AccessorStatus CsrDownload(char* buffer, uint32_t* length);
const char* CsrStatusMessage(uint32_t status);

// Signing request subject (1551-byte group, slots 134 / 135).
AccessorStatus CsrGetKeySize(char* buffer, uint16_t length);
AccessorStatus CsrSetKeySize(const char* value);
AccessorStatus CsrGetCommonName(char* buffer, uint16_t length);
AccessorStatus CsrSetCommonName(const char* value);
AccessorStatus CsrGetOrgName(char* buffer, uint16_t length);
AccessorStatus CsrSetOrgName(const char* value);
AccessorStatus CsrGetOrgUnit(char* buffer, uint16_t length);
AccessorStatus CsrSetOrgUnit(const char* value);
AccessorStatus CsrGetLocality(char* buffer, uint16_t length);
AccessorStatus CsrSetLocality(const char* value);
AccessorStatus CsrGetStateName(char* buffer, uint16_t length);
AccessorStatus CsrSetStateName(const char* value);
AccessorStatus CsrGetCountryCode(char* buffer, uint16_t length);
AccessorStatus CsrSetCountryCode(const char* value);
AccessorStatus CsrGetEmailAddress(char* buffer, uint16_t length);
AccessorStatus CsrSetEmailAddress(const char* value);

// Public SSH keys 1 to 4 of users 2 to 16; *status receives the slot's word,
// or 0 when the call is refused before the slot.
AccessorStatus PKSSHKeyView(char* buffer, uint16_t length, uint8_t user, uint8_t key, uint32_t* status);
AccessorStatus PKSSHKeyTextUpload(uint8_t user, uint8_t key, const char* text, uint32_t* status);
AccessorStatus PKSSHKeyFileUpload(uint8_t user, uint8_t key, const char* path, uint32_t* status);
AccessorStatus PKSSHKeyDelete(uint8_t user, uint8_t key, uint32_t* status);

// The certificate signing request: generation and its status, the download,
// and the subject fields of the 1551-byte signing request group.
#include "accessors/certs.h"

#include "accessors/output.h"
#include "common/byteorder.h"

#include <cstdlib>
#include <cstring>

namespace {

// Covers a signing request from its subject to the finished text: the setters fill the subject
// group, CsrGenerate starts the work, CsrGetGenStatus reports on it and CsrDownload fetches the
// result. Callers must keep that order themselves, since no function here checks the status before
// the next step. The subject accessors are field descriptions run by the shared engine, while the
// other calls use g_pKivIpmi directly and treat a null pointer like a failed call.
constexpr AccGroup kSsl =
    accGroup("signing request", 1551, accSlot<&KivIpmi::getKivSslCfg>, accSlot<&KivIpmi::setKivSslCfg>);

// Subject fields made here lie 257 bytes apart, as in 4 + 257 = 261, and the last one ends the
// group exactly: 1294 + 257 = 1551.
constexpr AccField subject(uint16_t offset, uint16_t mask, uint16_t buffer) {
  return accText(kSsl, offset, 1, 255, mask, ACCESSOR_TEXT_TOO_LONG, buffer);
}

constexpr AccField kKeySize = accNumber(kSsl, 0, 4, 0x01, ACC_CONV_U32, "1024").textLimit(0);
constexpr AccField kCommonName = subject(4, 0x02, 257);
constexpr AccField kOrgName = subject(261, 0x04, 257);
constexpr AccField kOrgUnit = subject(518, 0x08, 256);
constexpr AccField kLocality = subject(775, 0x10, 257);
constexpr AccField kState = subject(1032, 0x20, 257);
// Shorter than the other texts: it takes the 5 bytes from 1289 up to the e-mail field at 1294.
constexpr AccField kCountry = accText(kSsl, 1289, 1, 4, 0x40, ACCESSOR_TEXT_TOO_LONG, 5);
constexpr AccField kEmail = subject(1294, 0x80, 257);

struct StatusMessage {
  uint32_t status;
  const char* text;
};
const StatusMessage kMessages[] = {
    {0, "The CSR was generated successfully"},
    {12, "CSR generate operation currently in progress"},
    {13, "An error occurred during the CSR generate operation"},
    {14, "A CSR has not yet been generated"},
};

const size_t kReadSize = 65538;
// The longest message has 51 characters and needs 52 bytes with its NUL. A new message that needs
// more than 65 must raise this minimum, because the copy is not bounded.
const uint32_t kMessageBufferMin = 65;

}  // namespace

// Returns a string literal, never null, so the caller must not free it.
const char* CsrStatusMessage(uint32_t status) {
  for (const StatusMessage& m : kMessages)
    if (m.status == status) return m.text;
  return "CSR status is unknown";
}

// Success says only that the call was accepted; status 12 means the generation is still running.
AccessorStatus CsrGenerate(void) {
  if (!g_pKivIpmi || g_pKivIpmi->kivGenerateCsr(g_pKivIpmi) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

AccessorStatus CsrGetGenStatus(uint32_t* status) {
  if (!status) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // Read into a local first, so *status keeps its old value when the call fails.
  uint32_t value = 0;
  if (!g_pKivIpmi || g_pKivIpmi->getKivCsrStatus(g_pKivIpmi, &value) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  *status = value;
  return ACCESSOR_SUCCESS;
}

AccessorStatus CsrGetGenStatusMessage(char* buffer, uint32_t length) {
  if (!buffer || length < kMessageBufferMin) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t status = 0;
  AccessorStatus rc = CsrGetGenStatus(&status);
  if (rc) return rc;
  std::strcpy(buffer, CsrStatusMessage(status));  // every message is shorter than 65 bytes
  return ACCESSOR_SUCCESS;
}

AccessorStatus CsrDownload(char* buffer, uint32_t* length) {
  // *length is read here as the buffer size and must be at least 65535, which also keeps *length -
  // 1 from wrapping below.
  if (!buffer || !length || *length < CERT_TRANSFER_DATA_MAX) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint8_t* t = static_cast<uint8_t*>(std::calloc(1, kReadSize));
  if (!t) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  if (!g_pKivIpmi || g_pKivIpmi->getKivCsr(g_pKivIpmi, reinterpret_cast<FileTransferBuffer*>(t)) != KIV_IPMI_SUCCESS) {
    std::free(t);
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  }
  uint16_t count = wire::getLe16(t);
  size_t n = strnlen(reinterpret_cast<const char*>(t + 2), count);
  if (n > *length - 1) n = *length - 1;
  std::memcpy(buffer, t + 2, n);
  // The length handed back is the transfer's count, not n. It exceeds the copied text when a NUL
  // comes early or when 65535 characters are cut to 65534.
  buffer[n] = '\0';
  *length = count;
  std::free(t);
  return ACCESSOR_SUCCESS;
}

ACC_GETTER(CsrGetKeySize, kKeySize)
ACC_SETTER(CsrSetKeySize, kKeySize)
ACC_GETTER(CsrGetCommonName, kCommonName)
ACC_SETTER(CsrSetCommonName, kCommonName)
AccessorStatus CsrGetOrgName(char* buffer, uint16_t length) {
  // Tested ahead of the engine so that a short buffer gives ACCESSOR_BUFFER_TOO_SMALL; a null
  // buffer is left for AccGet to judge.
  if (buffer && length < kOrgName.minLength) return AccFail(ACCESSOR_BUFFER_TOO_SMALL, ACC_SITE);
  return AccGet(kOrgName, 0, buffer, length, ACC_SITE);
}
ACC_SETTER(CsrSetOrgName, kOrgName)
ACC_GETTER(CsrGetOrgUnit, kOrgUnit)
ACC_SETTER(CsrSetOrgUnit, kOrgUnit)
ACC_GETTER(CsrGetLocality, kLocality)
ACC_SETTER(CsrSetLocality, kLocality)
ACC_GETTER(CsrGetStateName, kState)
ACC_SETTER(CsrSetStateName, kState)
ACC_GETTER(CsrGetCountryCode, kCountry)
ACC_SETTER(CsrSetCountryCode, kCountry)
ACC_GETTER(CsrGetEmailAddress, kEmail)
ACC_SETTER(CsrSetEmailAddress, kEmail)

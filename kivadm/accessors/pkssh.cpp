// Public SSH keys 1 to 4 of users 2 to 16 in the 4109-byte record of one
// user: byte 0 the key to delete, then per key a 16-bit length and a
// 1025-byte text area.
#include "accessors/certs.h"

#include "accessors/output.h"
#include "accessors/upload.h"
#include "common/byteorder.h"

#include <cstdlib>
#include <cstring>

namespace {

// Stores, deletes and shows a user's public SSH keys by way of a zeroed record that lives for one
// call. Each operation checks its arguments and indexes, allocates the record, and then either
// fills one key's part and sends it with a mask, or fetches the record and copies one key out. The
// caller's status word is cleared by the index check and later replaced by the word from the
// controller call, also when that call fails.
const size_t kRecordSize = 4109;
const size_t kKeyStride = 1027;
const size_t kKeyArea = 1025;
const uint16_t kDeleteMask = 0x01;

// Offsets for a key that is already checked to be 1 to 4. Key 1 has its length at 1 and its text
// at 3; key 4 has them at 3082 and 3084, so its area ends exactly at 4109, the record size.
size_t lengthAt(uint32_t key) { return 1 + (key - 1) * kKeyStride; }
size_t textAt(uint32_t key) { return lengthAt(key) + 2; }
// Keys 1 to 4 give 0x02, 0x04, 0x08 and 0x10, which leaves bit 0 free for kDeleteMask.
uint16_t keyMask(uint32_t key) { return uint16_t(0x02u << (key - 1)); }

// The user and key checks of all four: 0 or 2 (with *status 0).
AccessorStatus checkIndexes(uint32_t user, uint32_t key, uint32_t* status, AccSite site) {
  if (!status) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  *status = 0;
  if (user < 2 || user > 16) {
    TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Invalid User Index specified, expected 2 -16\n\n", site.file,
                    site.line);
    return ACCESSOR_BAD_ARGUMENT;
  }
  if (key < 1 || key > 4) {
    TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Invalid Key Index specified, expected 1 -4\n\n", site.file,
                    site.line);
    return ACCESSOR_BAD_ARGUMENT;
  }
  return ACCESSOR_SUCCESS;
}

// Owns the record buffer. It starts zeroed, so the parts an operation does not fill go out as
// zeros. Allocation may fail, so callers must test bytes before use. Copying is disabled because
// two owners would free the same buffer.
struct Record {
  Record() : bytes(static_cast<uint8_t*>(std::calloc(1, kRecordSize))) {}
  ~Record() {
    if (bytes) std::memset(bytes, 0, kRecordSize);
    std::free(bytes);
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  PKSSHRecord* record() { return reinterpret_cast<PKSSHRecord*>(bytes); }
  uint8_t* bytes;
};

AccessorStatus send(uint32_t user, uint16_t mask, Record& r, uint32_t* status, AccSite site) {
  uint32_t word = 0;
  // Without an interface, word stays 0 and the not-ready code takes the ordinary failure path.
  KivIpmiStatus rc = g_pKivIpmi ? g_pKivIpmi->setKivPKSSH(g_pKivIpmi, uint8_t(user), mask, r.record(), &word)
                                : KivIpmiStatus(KIV_IPMI_INTERFACE_NOT_READY);
  *status = word;
  return rc ? AccFail(ACCESSOR_INTERFACE_FAILED, site) : ACCESSOR_SUCCESS;
}

}  // namespace

AccessorStatus PKSSHKeyTextUpload(uint8_t user, uint8_t key, const char* text, uint32_t* status) {
  if (!text) {
    if (status) *status = 0;
    return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  }
  AccessorStatus rc = checkIndexes(user, key, status, ACC_SITE);
  if (rc) return rc;
  size_t n = std::strlen(text);
  // At most 1024 characters pass, so a zero byte from the cleared record still follows the text in
  // its area.
  if (n >= kKeyArea) return AccFail(ACCESSOR_TEXT_TOO_LONG, ACC_SITE);
  Record r;
  if (!r.bytes) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  wire::putLe16(r.bytes + lengthAt(key), uint16_t(n));
  std::memcpy(r.bytes + textAt(key), text, n);
  return send(user, keyMask(key), r, status, ACC_SITE);
}

AccessorStatus PKSSHKeyFileUpload(uint8_t user, uint8_t key, const char* path, uint32_t* status) {
  if (!path) {
    if (status) *status = 0;
    return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  }
  AccessorStatus rc = checkIndexes(user, key, status, ACC_SITE);
  if (rc) return rc;
  rc = UploadCheckPath(path, kKeyArea, ACCESSOR_TEXT_TOO_LONG, ACC_SITE);
  if (rc) return rc;
  Record r;
  if (!r.bytes) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  size_t n = 0;
  rc = UploadRead(path, kKeyArea, ACCESSOR_TEXT_TOO_LONG, r.bytes + textAt(key), &n, ACC_SITE);
  if (rc) return rc;
  // The length is known only after the read, which puts the text straight into the key's area.
  wire::putLe16(r.bytes + lengthAt(key), uint16_t(n));
  return send(user, keyMask(key), r, status, ACC_SITE);
}

AccessorStatus PKSSHKeyDelete(uint8_t user, uint8_t key, uint32_t* status) {
  AccessorStatus rc = checkIndexes(user, key, status, ACC_SITE);
  if (rc) return rc;
  Record r;
  if (!r.bytes) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  // Deletion needs both the key number in byte 0 and the delete bit in the mask: key 3 sends byte
  // 3 with mask 0x01.
  r.bytes[0] = uint8_t(key);
  return send(user, kDeleteMask, r, status, ACC_SITE);
}

AccessorStatus PKSSHKeyView(char* buffer, uint16_t length, uint8_t user, uint8_t key, uint32_t* status) {
  // The buffer must hold at least 1025 bytes, whatever the length of the stored key.
  if (!buffer || length <= kKeyArea - 1) {
    if (status) *status = 0;
    return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  }
  AccessorStatus rc = checkIndexes(user, key, status, ACC_SITE);
  if (rc) return rc;
  Record r;
  if (!r.bytes) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  uint32_t word = 0;
  KivIpmiStatus got = g_pKivIpmi ? g_pKivIpmi->getKivPKSSH(g_pKivIpmi, uint8_t(user), r.record(), &word)
                                 : KivIpmiStatus(KIV_IPMI_INTERFACE_NOT_READY);
  *status = word;
  if (got) return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  uint16_t n = wire::getLe16(r.bytes + lengthAt(key));
  // A stored length beyond the key's area is a malformed answer.
  if (n > kKeyArea) return AccFail(ACCESSOR_UNKNOWN_VALUE, ACC_SITE);
  rc = AccPutText(buffer, length, reinterpret_cast<const char*>(r.bytes + textAt(key)), n, ACCESSOR_BAD_ARGUMENT);
  return rc ? AccFail(rc, ACC_SITE) : ACCESSOR_SUCCESS;
}

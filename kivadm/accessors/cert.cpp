// Certificates and keys: views, downloads to a file and uploads from a file,
// each moving the whole object in one transfer buffer (a 16-bit count and up
// to 65535 bytes; read slots put a NUL behind the data; user transfers carry
// the user index in the last byte).
#include "accessors/certs.h"

#include "accessors/output.h"
#include "accessors/upload.h"
#include "common/byteorder.h"
#include "kivcommon/wholefile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every public function checks its arguments, gets a zeroed Transfer, calls one slot of g_pKivIpmi
// through a member pointer and turns the slot's status into an AccessorStatus. Uploads read the
// whole file in loadFile before a slot is called, so a refused or unreadable file causes no
// transfer. Views end in copyView, which yields text, while the download writes the raw bytes
// through a WholeFileWriter. No state is kept between calls; the functions share only the
// g_pKivIpmi pointer, which callBuffer and callUser test for null.
const size_t kData = 2;
const size_t kUploadSize = 65537;
// One byte more than an upload buffer: 2 count bytes, 65535 data bytes and the closing NUL at
// index 65537.
const size_t kReadSize = 65538;
// Last index of a kReadSize buffer and one past the end of a kUploadSize buffer, so user transfers
// must allocate kReadSize even when they upload.
const size_t kUserByte = 65537;
const uint32_t kFirstUser = 1, kLastUser = 16;

// The slots are data members of KivIpmi that hold plain function pointers. A slot is therefore
// picked with ->* and still needs the object as its explicit first argument.
typedef KivIpmiStatus (*KivIpmi::*BufferSlot)(KivIpmi*, FileTransferBuffer*);
typedef KivIpmiStatus (*KivIpmi::*UserSlot)(KivIpmi*, uint8_t*);

// One transfer buffer of the call, freed on every path.
struct Transfer {
  // A failed calloc leaves bytes null instead of throwing, so whoever creates a Transfer must test
  // bytes before using it.
  explicit Transfer(size_t size) : bytes(static_cast<uint8_t*>(std::calloc(1, size))) {}
  ~Transfer() { std::free(bytes); }
  // A copy would hold the same pointer and free it a second time.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  FileTransferBuffer* buffer() { return reinterpret_cast<FileTransferBuffer*>(bytes); }
  uint16_t count() const { return wire::getLe16(bytes); }
  uint8_t* bytes;
};

bool validType(uint8_t type) { return type == CERT_TYPE_SERVER || type == CERT_TYPE_CA; }

// Traces the refusal itself under the caller's site, which is why callers return
// ACCESSOR_BAD_ARGUMENT directly and not through AccFail. The test needs the full 32-bit value:
// 257 cut to the one-byte index would become user 1.
bool validUser(uint32_t user, AccSite site) {
  if (user >= kFirstUser && user <= kLastUser) return true;
  TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Invalid index specified, expected 1 -16\n\n", site.file,
                  site.line);
  return false;
}

KivIpmiStatus callBuffer(BufferSlot slot, Transfer& t) {
  if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
  return (g_pKivIpmi->*slot)(g_pKivIpmi, t.buffer());
}
KivIpmiStatus callUser(UserSlot slot, Transfer& t) {
  if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
  return (g_pKivIpmi->*slot)(g_pKivIpmi, t.bytes);
}

// Checks and reads the file into a new transfer buffer of `size` bytes; the
// caller then sends it.
AccessorStatus loadFile(const char* path, Transfer** out, size_t size, AccSite site) {
  // The path is checked before the buffer is allocated, and UploadRead gets the same limit again.
  // That limit keeps the data inside the buffer, as 2 + 65535 bytes fit in the smaller of the two
  // sizes.
  AccessorStatus rc = UploadCheckPath(path, CERT_TRANSFER_DATA_MAX, ACCESSOR_NOT_REGULAR_FILE, site);
  if (rc) return rc;
  Transfer* t = new (std::nothrow) Transfer(size);
  // Either the object or its bytes can be missing; delete accepts both cases, including a null t.
  if (!t || !t->bytes) {
    delete t;
    return AccFail(ACCESSOR_NO_MEMORY, site);
  }
  size_t count = 0;
  rc = UploadRead(path, CERT_TRANSFER_DATA_MAX, ACCESSOR_NOT_REGULAR_FILE, t->bytes + kData, &count, site);
  if (rc) {
    delete t;
    return rc;
  }
  // The cast loses nothing because the read is limited to 65535 bytes. *out is set only after this
  // point, so on failure the caller has nothing to delete.
  wire::putLe16(t->bytes, uint16_t(count));
  *out = t;
  return ACCESSOR_SUCCESS;
}

// Takes the public function's site, so a failure is reported at the accessor that was called. The
// transfer is a raw pointer here and is deleted right after the slot returns, before its status is
// judged.
AccessorStatus upload(BufferSlot slot, const char* path, AccSite site) {
  Transfer* t = nullptr;
  AccessorStatus rc = loadFile(path, &t, kUploadSize, site);
  if (rc) return rc;
  KivIpmiStatus sent = callBuffer(slot, *t);
  delete t;
  return sent ? AccFail(ACCESSOR_INTERFACE_FAILED, site) : ACCESSOR_SUCCESS;
}

// The view text (up to its first NUL) cut to length - 1 characters.
void copyView(const Transfer& t, char* buffer, uint32_t length) {
  // The count bounds the search, so a view without a NUL is not read past its data.
  size_t n = strnlen(reinterpret_cast<const char*>(t.bytes + kData), t.count());
  // Both callers demand a length of at least 65535, so length - 1 cannot wrap. With exactly 65535,
  // a view of 65535 characters loses its last one and the NUL goes to buffer[65534].
  if (n > length - 1) n = length - 1;
  std::memcpy(buffer, t.bytes + kData, n);
  buffer[n] = '\0';
}

}  // namespace

AccessorStatus CertUpload(uint8_t type, const char* path) {
  if (!path || !validType(type)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  return upload(type == CERT_TYPE_SERVER ? &KivIpmi::setKivServerCert : &KivIpmi::setKivCaCert, path, ACC_SITE);
}

// The type has no influence: each key goes to the server key slot.
AccessorStatus KeyUpload(uint8_t, const char* path) {
  if (!path) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  return upload(&KivIpmi::setKivServerKey, path, ACC_SITE);
}

AccessorStatus KrbKeytabUpload(const char* path) {
  if (!path) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  return upload(&KivIpmi::setKrbKeytab, path, ACC_SITE);
}

AccessorStatus UserCertUpload(uint8_t type, const char* path, uint32_t user) {
  if (!path || !validType(type)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!validUser(user, ACC_SITE)) return ACCESSOR_BAD_ARGUMENT;
  Transfer* t = nullptr;
  AccessorStatus rc = loadFile(path, &t, kReadSize, ACC_SITE);
  if (rc) return rc;
  // The largest file fills bytes 2 to 65536, so the index at 65537 never overwrites file data.
  t->bytes[kUserByte] = uint8_t(user);
  KivIpmiStatus sent = callUser(type == CERT_TYPE_SERVER ? &KivIpmi::setKivUserCert : &KivIpmi::setKivUserCaCert, *t);
  delete t;
  return sent ? AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE) : ACCESSOR_SUCCESS;
}

AccessorStatus CertView(char* buffer, uint32_t length, uint8_t type) {
  if (!buffer || length < CERT_TRANSFER_DATA_MAX || !validType(type)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  Transfer t(kReadSize);
  if (!t.bytes) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  KivIpmiStatus rc =
      callBuffer(type == CERT_TYPE_SERVER ? &KivIpmi::getKivServerCertView : &KivIpmi::getKivCaCertView, t);
  // Only this view tells an absent certificate from a failed call; UserCertView and CertDownload
  // report both as ACCESSOR_INTERFACE_FAILED.
  if (rc == KIV_IPMI_OBJECT_ABSENT) return AccFail(ACCESSOR_NO_CERTIFICATE, ACC_SITE);
  if (rc) return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  copyView(t, buffer, length);
  return ACCESSOR_SUCCESS;
}

AccessorStatus UserCertView(char* buffer, uint32_t length, uint8_t type, uint32_t user) {
  if (!buffer || length < CERT_TRANSFER_DATA_MAX || !validType(type)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!validUser(user, ACC_SITE)) return ACCESSOR_BAD_ARGUMENT;
  Transfer t(kReadSize);
  if (!t.bytes) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  // Must be set before the call, because the index travels in the same buffer that receives the
  // view.
  t.bytes[kUserByte] = uint8_t(user);
  if (callUser(type == CERT_TYPE_SERVER ? &KivIpmi::getKivUserCertView : &KivIpmi::getKivUserCaCertView, t))
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  copyView(t, buffer, length);
  return ACCESSOR_SUCCESS;
}

AccessorStatus CertDownload(uint8_t type, const char* path) {
  if (!path || !validType(type)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  Transfer t(kReadSize);
  if (!t.bytes) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  // The certificate is fetched before the file is opened, so a failed call leaves the path
  // untouched.
  if (callBuffer(type == CERT_TYPE_SERVER ? &KivIpmi::getKivServerCert : &KivIpmi::getKivCaCert, t))
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  // The old file stays until the whole certificate is written; a FIFO that
  // nobody reads is refused after a short wait.
  WholeFileWriter out;
  if (!out.open(path, 0644)) {
    TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Unable to open file for writing: %s\n", KIV_FILE, __LINE__,
                    path);
    return ACCESSOR_FILE_OPEN_FAILED;
  }
  // The full count is written, without the cut at the first NUL that copyView makes.
  size_t n = t.count();
  // commit runs only after a complete write. A count of 0 passes the comparison and commits an
  // empty file.
  if (std::fwrite(t.bytes + kData, 1, n, out.stream()) != n || !out.commit()) {
    TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: Unable to write to file\n", KIV_FILE, __LINE__);
    return ACCESSOR_FILE_WRITE_FAILED;
  }
  return ACCESSOR_SUCCESS;
}
